// The main game mode: the world shown frame by frame, the bat under the mouse, pause, level
// and mission ends, game over, and the demonstration played through it. Its drawing lives
// apart (UMainDraw.cpp); the rules (World.h) report to it and never call it.
#pragma once

#include <cstdint>
#include <string>

#include "game/GameState.h"
#include "game/World.h"
#include "modes/UModes.h"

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
// Unit initialisation: creates the one instance, gives the game record its first mission and
// takes the rules' reports.
void CreateMainMode();
