// The game's mission choice: a chosen mission starts a new game, an empty one tells so.
#include "game/UChooseMission.h"

#include "game/GameState.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "modes/UMessage.h"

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
    CurrentMission = Missions.Entry(HotRow).name;
    LoadMissionLevels();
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
    MesMode->Kind = tMesMode::kNoticeWithOk;
    MesMode->Title = "EMPTY MISSION";
    MesMode->Line1 = "This mission has no levels.";
    MesMode->Line2 = "Create them in the level editor.";
    RunModal(MesMode);
}

void tChooseMode::ButtonClick(int button) {
    if (button != kBackButton) return;
    PopMode();
    PushMode(StartMenuMode);
}
