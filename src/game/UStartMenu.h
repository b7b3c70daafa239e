// The start menu: new game, continue, high scores, options, quit and the demonstration, and the
// saved game that carries a game in progress over to the next start.
#pragma once

#include <cstdint>
#include <string>

#include "game/GameState.h"
#include "game/SavedGame.h"
#include "modes/UWindowedMode.h"

// Buttons of the menu's layout.
constexpr int kNewGameButton = 1;
constexpr int kResumeButton = 2;
constexpr int kHiscoresButton = 3;
constexpr int kOptionsButton = 4;
constexpr int kQuitButton = 5;
constexpr int kUnusedButton = 6;
constexpr int kDemonstrationButton = 7;

constexpr const char* kFirstGameMarkerFile = "inf\\wasinfo.inf";
// Idle time after which the menu starts a demonstration when no game can be continued.
constexpr uint32_t kDemonstrationDelayMs = 8000;

class tStartMenuMode : public tWindowedMode {
  public:
    uint32_t EnterTime = 0;
    // The Y of buttons 1 to 6 as the layout gives them (entry 0 unused).
    int32_t LayoutY[kUnusedButton + 1] = {};

    void ButtonClick(int button) override;
    void Idle() override;
    void Enter() override;
    void Load() override;

  private:
    void RestoreSavedGame();
    void StartFirstGame();
    void StartDemonstration();
    void Quit();
};

extern tStartMenuMode* StartMenuMode;
void CreateStartMenuMode();
// The window closed or the session ended: a game that can be continued is saved as quitting
// would save it.
void SaveGameOnClose();

// Makes the two-entry stack `below` + the current mode and pops to `below`, entering it.
void LandOn(tmode* below);
