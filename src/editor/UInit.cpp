// The editor's init screen and the loading it covers.
#include "editor/UInit.h"

#include "display/DxUse.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "editor/USaveLoad.h"
#include "modes/PrMessages.h"
#include "modes/UMessage.h"
#include "services/Ulog.h"
#include "sound/USound.h"

tInitMode* InitMode = nullptr;

namespace {
// The added fonts, numbered 1 to 4 in this order by the text routines.
constexpr const char* kAddedFonts[] = {"Fonts\\techno13.fnt", "Fonts\\techno15.fnt",
                                       "Fonts\\aksent16.fnt", "Fonts\\eden12b.fnt"};
constexpr int kLoadingDoneSound = 1;
constexpr int kNormalCursor = 1;
} // namespace

void CreateInitMode() {
    static tInitMode instance;
    instance.Create();
    InitMode = &instance;
    WriteLog("init");
}

void tInitMode::Load() {
    Name = "EditInit";
    tmode::Load();
}

void tInitMode::Enter() {
    PreviousMode = this;
    for (const char* font : kAddedFonts)
        LoadAddedFontOrClose(font);
    InitSound();
    Load();
    MainMode->Load();
    MesMode->Load();
    SaveLoadMode->Load();
    MissionListMode->Load();
    NewMissionMode->Load();
    PlaySound(kLoadingDoneSound);
    tmode::Enter();
    PlayMusic();
    // Presses made while loading belong to no screen, a key still waiting for its character
    // included.
    InputCount = 0;
    PendingKey = 0;
    CursorVisible = true;
    SetCursorImage(kNormalCursor);
    SetMode(MainMode);
}
