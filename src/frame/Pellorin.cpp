// The game's program body: its units initialised in order, then the shared start-up frame.
#include "frame/Pellorin.h"

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "frame/PrMessages.h"
#include "frame/ProgramFrame.h"
#include "frame/Ulog.h"
#include "game/Random.h"
#include "game/GameModes.h"
#include "modes/UEffects.h"
#include "modes/UModes.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "sound/USound.h"

void InitUnits() {
    InitDirectText();
    CreateLog();
    GammaInit();
    InitMessages();
    InitEffects();
    InitModes();
    CreateGameModes();
    ProgramHooks.PlaySound = PlaySound;
    ProgramHooks.ShutdownSound = [] {
        StopMusic();
        ShutdownSound();
    };
    InitDisplayUnit();
}

void PellorinBody(const std::string& programFolder) {
    InitUnits();
    const WindowHandle window = StartProgramBody(programFolder, "Pellorin");
    SoundProgramFolder = programFolder;
    SeedRandom();
    FirstMode = InitialGameMode();
    DxInit(window);
    RunMainLoop();
}
