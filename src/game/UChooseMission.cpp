// The game's mission choice: a chosen mission starts a new game, an empty or unreadable one
// tells so.
#include "game/UChooseMission.h"

#include "game/GameState.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "modes/UMessage.h"
#include "services/Errors.h"
#include "services/Ulog.h"

tChooseMode* ChooseMode = nullptr;

void CreateChooseMode() {
    static tChooseMode instance;
    instance.Create();
    ChooseMode = &instance;
    DragY = kNoDrag;
    CurrentMission.clear();
}

void tChooseMode::Load() {
    Name = "MissionChoose";
    tMissionListMode::Load();
    Buttons[kHiddenButton].Visible = false;
}

void tChooseMode::OpenHotRow() {
    const std::string before = CurrentMission;
    CurrentMission = Missions.Entry(HotRow).name;
    try {
        LoadMissionLevels();
    } catch (const EInOutError& error) {
        // The file went bad after the list was made: the list stays, and so does the game that
        // may be waiting to be continued.
        WriteLog(error.what());
        Notice("READ FAILED", "Can't read mission " + CurrentMission, "");
        CurrentMission = before;
        return;
    }
    if (MissionLevels.count > 0) {
        ScoreTableMission = CurrentMission;
        DiscardSavedGame();
        SetMissionName(GameState, CurrentMission);
        NewGame(GameState);
        GameState.demo = 0;
        GameState.simulation = 0;
        Playing = 1;
        LandOn(MainMode);
        StartMenuMode->Buttons[kResumeButton].Visible = true;
        StartMenuMode->Buttons[kDemonstrationButton].Visible = false;
        return;
    }
    Notice("EMPTY MISSION", "This mission has no levels.", "Create them in the level editor.");
}

void tChooseMode::ButtonClick(int button) {
    if (button != kBackButton) return;
    PopMode();
    PushMode(StartMenuMode);
}
