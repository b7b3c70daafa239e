// The editor's mission list: opening a mission, and the way to a new one.
#include "editor/UChooseMission.h"

#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "editor/USaveLoad.h"

tChooseMode* MissionListMode = nullptr;

void CreateMissionListMode() {
    // Function-local static: one instance for the program's life, so the pointer never dangles.
    static tChooseMode instance;
    instance.Create();
    MissionListMode = &instance;
    DragY = kNoDrag;
    // With no mission, the editing screen's Idle pushes this list again until one is chosen.
    CurrentMission.clear();
}

void tChooseMode::Load() {
    Name = "MissionEdit";
    tMissionListMode::Load();
    Buttons[kNewMissionButton].HandCursor = true;
}

void tChooseMode::OpenHotRow() {
    // A failed load leaves the list open. Otherwise level 1, if the mission has any levels, goes
    // onto the grid and counts as saved.
    if (!LoadMission(Missions.Entry(HotRow).name)) return;
    if (MissionLevels.count > 0) {
        MainMode->ReplaceLevel(MissionLevels.Level(1));
        MainMode->MarkLevelSaved();
    }
    PopMode();
}

void tChooseMode::ButtonClick(int button) {
    switch (button) {
    case kNewMissionButton:
        PopMode();
        RunModal(NewMissionMode);
        break;
    case kCloseButton:
        PopMode();
        break;
    default:
        break;
    }
}
