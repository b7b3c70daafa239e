// The main game mode: the world advancing frame by frame, the bat under the mouse, pause,
// level and mission ends, game over, and the demonstration player. Its drawing lives apart
// (UMainDraw.cpp); the rules reach it only through the requests declared here.
#pragma once

#include <cstdint>
#include <string>

#include "game/GameState.h"
#include "modes/UModes.h"

// The world advances only while this is 1; a pause clears it, the start menu's resume sets it.
extern uint8_t Playing;
// Set when the whole static layer must be drawn again; the per-frame drawing clears it.
extern uint8_t FullRedraw;

// ---- Requests from the rules to the drawing ----
// Cells and the score whose picture on the static layer is out of date. The rules queue them
// (never during a trial run); the main mode's next partial Redraw applies them in order
// through RedrawCell and DrawScore, and a full redraw drops them.
constexpr int kMaxQueuedCells = 512;
struct tStaticPatches {
    int count = 0;
    uint8_t col[kMaxQueuedCells];
    uint8_t row[kMaxQueuedCells];
    bool overflow = false; // more cells than the queue holds: redraw everything instead
    bool score = false;
};
extern tStaticPatches StaticPatches;
// A cell's block changed (RedrawCell of the rules).
void QueueCellRedraw(int col, int row);
// The score changed without a new spare bat.
void QueueScoreRedraw();

// ---- Screens the game hands over to ----
// Play uses the screens themselves (UMainScreens.cpp); tests put recorders here to follow the
// flow without a display.
struct tGameScreens {
    // The message box as a notice that any key or click closes; returns once it has closed.
    void (*ShowNotice)(const std::string& title, const std::string& line1,
                       const std::string& line2);
    void (*ShowStartMenu)();
    void (*ShowAttention)();
    // The start menu can no longer resume this game and offers the demonstration instead.
    void (*GameFinished)();
    int32_t (*TenthPlaceScore)(const std::string& mission);
    void (*InsertHighScore)(const std::string& mission, int32_t score);
};
extern tGameScreens GameScreens;
extern const tGameScreens RealGameScreens;

// ---- The mode ----
class tMainMode : public tmode {
  public:
    // Rules (UMain.cpp, Bat.cpp).
    void MouseDown(int button, int x, int y) override;  // pause
    void MouseMove(int x, int y) override;              // steers the bat
    void KeyDown(uint32_t key, int character) override; // pause
    void Idle() override;
    void Enter() override;
    void Load() override;
    void Redraw(bool full) override;

    // Drawing (UMainDraw.cpp).
    void DrawBackground() override;
    void DrawControls() override;
    // Loads the game's images after the mode's own files.
    void LoadImages();
    // Patches one cell of the static layer (and the cannon cells above it that reach into it).
    void RedrawCell(int col, int row);
    // Draws the score on the static layer; `patch` when only the score changed.
    void DrawScore(bool patch);

    // What ends a game.
    void GameOver();

  private:
    void MissionEnd();
    void ApplyStaticPatches();
};

extern tMainMode* MainMode;
// Unit initialisation: creates the one instance and gives the game record its first mission.
void CreateMainMode();

// The game clock: real milliseconds, or exactly 25 ms past the last update during a trial run.
int32_t Clock();
// Advances the world by the time since the last update (more than 5 ms, at most 80).
void WorldUpdate();
// Adds points; every multiple of 10000 passed wins a spare bat.
void AddScore(int points);
