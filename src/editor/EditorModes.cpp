// The editor's screens created in the order their units initialise, and the first one shown.
#include "editor/EditorModes.h"

#include "editor/UChooseMission.h"
#include "editor/UInit.h"
#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"

void CreateEditorModes() {
    CreateMessageMode();
    CreateSaveLoadMode();
    CreateNewMissionMode();
    CreateMissionListMode();
    CreateMainMode();
    CreateInitMode();
}

tmode* InitialEditorMode() { return InitMode; }
