// The main game mode: a frame, the bat steered by the mouse, pause, level and mission ends,
// game over.
#include "game/UMain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/DxUse.h"
#include "game/Balls.h"
#include "game/Bat.h"
#include "game/DemoPlayer.h"
#include "game/GameSounds.h"
#include "game/Items.h"
#include "game/Particles.h"
#include "game/UMainDraw.h"
#include "game/Weapons.h"
#include "platform/Window.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"

tMainMode* MainMode = nullptr;

namespace {
constexpr const char* kFirstGameMarker = "inf\\wasinfo.inf";
constexpr const char* kFirstMission = "TUTORIAL";
constexpr const char* kCongratulations = "CONGRATULATIONS!";
constexpr int kBatSpeedOffset = 4; // the mouse moves the bat by (speed + 4) / 10 of its travel
constexpr int kBatSpeedDivisor = 10;
// The pointer is kept away from the screen's side edges so it never stops at them.
constexpr int kPointerLeftLimit = 50;
constexpr int kPointerRightLimit = 750;
constexpr int kPointerHomeX = 400;

// Also how a demonstration ends: the world under the menu stands still, and entering the main
// mode again later never counts as the start of the player's first game.
void Pause() {
    GameState.demo = 0;
    Playing = 0;
    GameScreens.ShowStartMenu();
}

// Times kept in the record are game-clock readings; when the clock jumps (a pause, a message,
// a game saved by an earlier run) they move with it, so cooldowns and turn steps keep the
// length they had left.
void ResumeGameClock() {
    tGameState& st = GameState;
    const int32_t t = Clock();
    const int64_t shift = static_cast<int64_t>(t) - st.now;
    const int balls = std::clamp<int>(st.ballCount, 0, kMaxBalls);
    for (int i = 1; i <= balls; ++i)
        st.Ball(i).lastBatHit = WrapAdd(st.Ball(i).lastBatHit, shift);
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= kGridRows; ++row)
            st.Cell(col, row).lastTurn = WrapAdd(st.Cell(col, row).lastTurn, shift);
    st.now = t;
}

// The attention notice, once per installation, before the first real game.
void ShowAttentionOnce() {
    if (Playing != 1 || GameState.demo != 0 || FileExists(kFirstGameMarker)) return;
    WriteFileAtomically(kFirstGameMarker, "", 0);
    GameScreens.ShowAttention();
}

bool LevelSettled() {
    const tGameState& st = GameState;
    return st.cannonsLeft == 0 && st.batDeadTimer == 0 && Particles.count == 0 &&
           st.itemCount == 0 && !st.simulation;
}
} // namespace

void CreateMainMode() {
    WriteLog("Main initializing");
    static tMainMode instance;
    instance.Create();
    MainMode = &instance;
    StartClock();
    PlayScreen.ShowBatMove = [] { MainMode->Redraw(FullRedraw != 0); };
    PlayScreen.GameOver = [] { MainMode->GameOver(); };
    SetMissionName(GameState, kFirstMission);
    ComputeGlowTable();
    WriteLog("Main done");
}

// ---- tMainMode ----

void tMainMode::MouseDown(int, int, int) {
    Pause();
}

void tMainMode::KeyDown(uint32_t, int) {
    Pause();
}

void tMainMode::MouseMove(int x, int y) {
    tGameState& st = GameState;
    if (st.demo == 1 || st.batX == kBatDestroyed) {
        Idle();
        return;
    }
    int newX =
        st.batX + (x - LastMouseX) * (CurrentBatSpeed() + kBatSpeedOffset) / kBatSpeedDivisor;
    if (x > kPointerRightLimit || x < kPointerLeftLimit) {
        LastMouseX = kPointerHomeX;
        MovePointer(kPointerHomeX, y);
        tmode::MouseMove(x, y);
        LastMouseX = kPointerHomeX;
    } else {
        tmode::MouseMove(x, y);
    }
    newX = std::clamp(newX, 0, kBatMaxX);
    MoveBat(newX - st.batX);
}

void tMainMode::Enter() {
    tmode::Enter();
    ResumeGameClock();
    ShowAttentionOnce();
}

void tMainMode::Load() {
    Name = "Main";
    tmode::Load();
    LoadImages();
}

void tMainMode::Redraw(bool full) {
    if (GameState.simulation || CurrentMode() != this) return;
    if (full) {
        StaticPatches = tStaticPatches{};
    } else if (StaticPatches.overflow) {
        StaticPatches = tStaticPatches{};
        full = true;
    } else {
        ApplyStaticPatches();
    }
    tmode::Redraw(full);
}

void tMainMode::ApplyStaticPatches() {
    const tStaticPatches patches = StaticPatches;
    StaticPatches = tStaticPatches{};
    for (int i = 0; i < patches.count; ++i)
        RedrawCell(patches.col[i], patches.row[i]);
    if (patches.score) DrawScore(true);
}

void tMainMode::Idle() {
    tGameState& st = GameState;
    if (st.demo == 1) DemonstrationStep();
    if (st.missionComplete == 1 && !st.simulation) {
        MissionEnd();
        return;
    }
    if (LevelSettled()) {
        if (st.demo == 1) {
            Pause();
            return;
        }
        tGameState next = st;
        StartLevel(next);
        if (next.missionComplete == 1) {
            st.missionComplete = 1;
            Idle();
            return;
        }
        RequestSound(kLevelClearedSound);
        const std::string line = "You have completed level " + std::to_string(st.level);
        st = next;
        GameScreens.ShowNotice(kCongratulations, line, "");
    }
    WorldUpdate();
    Redraw(FullRedraw != 0);
}

void tMainMode::MissionEnd() {
    tGameState& st = GameState;
    // A demonstration mission too short to leave a level after the first ends like a cleared
    // demonstration level: back to the start menu, no messages, no score table.
    if (st.demo == 1) {
        Pause();
        return;
    }
    RequestSound(kMissionCompleteSound);
    StartLevel(st);
    GameScreens.ShowNotice(kCongratulations, "You have completed", CurrentMission);
    GameScreens.GameFinished();
    GameScreens.InsertHighScore(MissionNameOf(st), st.score);
}

void tMainMode::GameOver() {
    tGameState& st = GameState;
    if (st.demo == 1) {
        Pause();
        return;
    }
    GameScreens.GameFinished();
    Redraw(false);
    const std::string mission = MissionNameOf(st);
    if (st.score > GameScreens.TenthPlaceScore(mission)) {
        GameScreens.InsertHighScore(mission, st.score);
        return;
    }
    RequestSound(kGameOverSound);
    GameScreens.ShowNotice("GAME OVER", "You scored " + std::to_string(st.score) + " points", "");
    GameScreens.ShowStartMenu();
}
