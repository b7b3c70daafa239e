// A game world on the headless backend with the other screens replaced by a recorder, so the
// rules can be driven step by step and their hand-overs observed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/UMain.h"
#include "platform/headless/HeadlessBackend.h"
#include "services/MissionFiles.h"
#include "sound/USound.h"

// What the game handed over to the other screens.
struct ScreenRecord {
    struct Notice {
        std::string title, line1, line2;
    };
    std::vector<Notice> notices;
    int startMenus = 0;
    int attentions = 0;
    int gameFinished = 0;
    int32_t tenthPlace = 500;
    std::vector<std::pair<std::string, int32_t>> highScores;
};
inline ScreenRecord Screens;
// Effects the rules asked for, in order.
inline std::vector<int> Sounds;

inline const tGameScreens RecordingScreens = {
    [](const std::string& t, const std::string& l1, const std::string& l2) {
        Screens.notices.push_back({t, l1, l2});
    },
    [] { ++Screens.startMenus; },
    [] { ++Screens.attentions; },
    [] { ++Screens.gameFinished; },
    [](const std::string&) { return Screens.tenthPlace; },
    [](const std::string& m, int32_t s) { Screens.highScores.emplace_back(m, s); },
};

class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &InstallHeadlessBackend();
        if (!MainMode) CreateMainMode();
        ModeDepth = 0; // the main mode is not on screen: its redraws draw nothing
        GameState = tGameState{};
        Particles.count = 0;
        StaticPatches = tStaticPatches{};
        FullRedraw = 0;
        Playing = 1;
        Screens = ScreenRecord{};
        GameScreens = RecordingScreens;
        Sounds.clear();
        PlayGameSound = [](int id) { Sounds.push_back(id); };
        MissionLevels = tMissionLevels{};
        SeedRandom(20240611);
        GameState.now = Clock();
        GameState.batX = kBatStartX;
        GameState.maxBalls = 2;
    }
    void TearDown() override {
        GameScreens = RealGameScreens;
        PlayGameSound = PlaySound;
    }

    // Ball i (counted from 1) at centre (fx, fy) with velocity (vx, vy); active, no cooldown.
    tBall& PutBall(int i, double fx, double fy, double vx, double vy) {
        if (GameState.ballCount < i) GameState.ballCount = i;
        tBall& b = GameState.Ball(i);
        b = tBall{};
        b.fx = fx;
        b.fy = fy;
        b.vx = vx;
        b.vy = vy;
        b.x = static_cast<int>(fx) - 10;
        b.y = static_cast<int>(fy) - 10;
        b.active = 1;
        b.lastBatHit = GameState.now - 1000;
        return b;
    }

    void SetCell(int col, int row, int kind) {
        GameState.Cell(col, row).kind = kind;
        if (IsCannon(kind)) ++GameState.cannonsLeft;
    }

    // Lets real time pass so that the next world update advances by `ms`.
    void Elapse(uint32_t ms) { backend->AdvanceMs(ms); }

    std::vector<std::pair<int, int>> QueuedCells() const {
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < StaticPatches.count; ++i)
            cells.emplace_back(StaticPatches.col[i], StaticPatches.row[i]);
        return cells;
    }

    HeadlessBackend* backend = nullptr;
};
