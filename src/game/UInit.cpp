// The init screen and the loading it covers.
#include "game/UInit.h"

#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "game/UChooseMission.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UNewName.h"
#include "game/UOptions.h"
#include "game/UStartMenu.h"
#include "modes/PrMessages.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "sound/USound.h"

tInitMode* InitMode = nullptr;

namespace {
// The added fonts, numbered 1 to 5 in this order by the text routines.
constexpr const char* kAddedFonts[] = {"Fonts\\techno13.fnt", "Fonts\\techno15.fnt",
                                       "Fonts\\aksent16.fnt", "Fonts\\eden12b.fnt",
                                       "Fonts\\dots13.fnt"};
constexpr int kLoadingDoneSound = 1;
constexpr int kNormalCursor = 1;
} // namespace

void CreateInitMode() {
    static tInitMode instance;
    instance.Create();
    InitMode = &instance;
}

void tInitMode::Load() {
    Name = "Init";
    tmode::Load();
}

void tInitMode::DrawBackground() {
    tmode::DrawBackground();
}

void tInitMode::Enter() {
    if (Loaded) {
        tmode::Enter();
        return;
    }
    LoadEverything();
}

void tInitMode::LoadEverything() {
    const uint32_t t0 = MsTimer();
    PreviousMode = this;
    for (const char* font : kAddedFonts)
        LoadAddedFontOrClose(font);
    InitSound();
    // The settings and tables were read before the program made its own folder current; read
    // them again from there.
    LoadOptions();
    LoadScoreTables();
    SetEffectsVolume(Options.SoundVolume);
    SetMusicVolume(Options.MusicVolume);
    PlayMusic();
    Load();
    tmode::Enter();

    StartMenuMode->Load();
    ChooseMode->Load();
    PlaySound(kLoadingDoneSound);
    MainMode->Load();
    HiScoresMode->Load();
    NewNameMode->Load();
    MesMode->Load();
    OptionsMode->Load();

    while (MsTimer() - t0 <= kInitScreenMinimumMs) {
        ProcessMessages();
        DxWaitForNextFrame();
    }
    // Presses made while loading belong to no screen, a key still waiting for its character
    // included: the pump would hand it to the menu at its first idle moment.
    InputCount = 0;
    PendingKey = 0;
    CursorVisible = true;
    SetCursorImage(kNormalCursor);
    PushMode(StartMenuMode);
}
