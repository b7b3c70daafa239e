// The game's program body: its units initialised in order, then the shared start-up frame.
#include "game/Pellorin.h"

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "frame/ProgramFrame.h"
#include "game/GameModes.h"
#include "game/GameState.h"
#include "game/Random.h"
#include "game/UStartMenu.h"
#include "modes/PrMessages.h"
#include "modes/UEffects.h"
#include "modes/UModes.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Ulog.h"
#include "sound/USound.h"

void InitUnits(const std::string& programFolder) {
    InitDirectText();
    CreateLog(programFolder);
    // Every file (gamma, options, score tables, missions, "inf") is the program folder's, which
    // the units below read at once.
    SetCurrentDirectory(programFolder);
    GammaInit();
    InitMessages();
    InitEffects();
    InitModes();
    CreateGameModes();
    InstallGameHooks();
    InitDisplayUnit();
}

void InstallGameHooks() {
    ProgramHooks.WindowClosing = SaveGameOnClose;
    ProgramHooks.PlaySound = PlaySound;
    ProgramHooks.SoundSilenced = [] { return GameState.simulation != 0; };
    ProgramHooks.ShutdownSound = [] {
        StopMusic();
        ShutdownSound();
    };
}

const tProgramStart& GameStart() {
    static const tProgramStart start{"Pellorin", "Program started"};
    return start;
}

void PellorinBody(const std::string& programFolder) {
    InitUnits(programFolder);
    const WindowHandle window = StartProgramBody(programFolder, GameStart());
    SoundProgramFolder = programFolder;
    SeedRandom();
    FirstMode = InitialGameMode();
    DxInit(window);
    RunMainLoop();
}
