// The game screen on the headless display with the test files of MainModeFiles.h: the main
// mode loaded and current, the other screens replaced by recorders, and helpers to read what
// was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/DisplayFixture.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/UMain.h"
#include "game/UMainDraw.h"
#include "support/MainModeFiles.h"
#include "resources/ImageScript.h"
#include "services/MissionFiles.h"
#include "sound/USound.h"

// What the rules handed to the other screens; the tests here only need them to go nowhere.
inline int StartMenusShown = 0;
inline const tGameScreens SilentScreens = {
    [](const std::string&, const std::string&, const std::string&) {},
    [] { ++StartMenusShown; },
    [] {},
    [] {},
    [](const std::string&) { return int32_t{0}; },
    [](const std::string&, int32_t) {},
};

// Screen position of cell (col, row).
inline int CellX(int col) {
    return (col - 1) * kCellWidth + kFieldOriginX;
}
inline int CellY(int row) {
    return (row - 1) * kCellHeight + kFieldOriginY;
}

inline uint16_t Pixel(uint32_t rgb) {
    return RGBToPixel(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                      static_cast<int>(rgb & 0xFF));
}

class RenderTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        realData_ = WantsRuntimeData() && PathExists(RuntimeDir() + "/Modes/Main");
        if (realData_) {
            CopyTree(RuntimeDir(), folder_.Path());
        } else {
            mainfiles::WriteMainModeFiles();
        }
        StartDisplay();
        if (realData_) {
            RegisterRuntimeFonts();
        } else {
            mainfiles::RegisterFonts();
        }
        if (!MainMode) CreateMainMode();
        MainMode->Loaded = false;
        MainMode->Load();
        ModeDepth = 1;
        ModeStack[1] = MainMode;
        GameScreens = SilentScreens;
        PlayGameSound = [](int) {};
        SeedRandom(7);
        GameState = tGameState{};
        Particles.count = 0;
        StaticPatches = tStaticPatches{};
        FullRedraw = 0;
        Playing = 1;
        CurrentMission = "TEST";
        GameState.batX = kBatDestroyed;
        GameState.now = Clock();
    }
    void TearDown() override {
        GameScreens = RealGameScreens;
        PlayGameSound = PlaySound;
        ModeDepth = 0;
        DisplayTest::TearDown();
    }

    // The game's own files from the build's runtime folder, where it has made them, in place of
    // the test files.
    virtual bool WantsRuntimeData() const { return false; }
    bool realData_ = false;

    // The added fonts in the order the init screen registers them.
    static void RegisterRuntimeFonts() {
        for (const char* name : {"techno13", "techno15", "aksent16", "eden12b", "dots13"}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(ReadWholeFile(std::string("Fonts\\") + name + ".fnt", bytes)) << name;
            ASSERT_NE(RegisterFont(std::move(bytes)), 0) << name;
        }
    }

    // Puts a kind into a cell as a level would.
    static void SetCell(int col, int row, int kind) {
        GameState.Cell(col, row).kind = kind;
        GameState.Cell(col, row).cannonDir = 3;
        if (IsCannon(kind)) ++GameState.cannonsLeft;
    }

    static uint16_t At(const Surface& s, int x, int y) { return s->Row(y)[x]; }
    static uint16_t Background(int x, int y) { return Pixel(mainfiles::BackgroundColour(x, y)); }
    static uint16_t Block(int kind) { return Pixel(mainfiles::BlockColour(kind)); }

    // Pixels of `area` on `s` that differ from `expected`; 0 when the area shows exactly that.
    static int Mismatches(const Surface& s, const Rect& area, const Surface& expected) {
        int bad = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                bad += At(s, x, y) != At(expected, x, y);
        return bad;
    }
    static int Mismatches(const Surface& s, const Surface& expected) {
        return Mismatches(s, Rect{0, 0, kScreenWidth, kScreenHeight}, expected);
    }

    // One frame as the mode draws it in play.
    static void Frame(bool full = false) { MainMode->Redraw(full); }

    // The whole screen as the player sees it after the last flip.
    static std::vector<uint16_t> Screen() {
        std::vector<uint16_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        for (int y = 0; y < kScreenHeight; ++y)
            std::copy(PrimarySurface->Row(y), PrimarySurface->Row(y) + kScreenWidth,
                      pixels.begin() + static_cast<ptrdiff_t>(y) * kScreenWidth);
        return pixels;
    }
};
