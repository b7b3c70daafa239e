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
#include "game/UStartMenu.h"
#include "modes/UEffects.h"
#include "modes/UModes.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "sound/USound.h"

void InitUnits(const std::string& programFolder) {
    InitDirectText();
    CreateLog();
    // The log belongs to the folder the program was started from; every other file (gamma,
    // options, score tables, missions, "inf") to the program's own folder, which the units
    // below read at once.
    SetCurrentDirectory(programFolder);
    GammaInit();
    InitMessages();
    InitEffects();
    InitModes();
    CreateGameModes();
    ProgramHooks.WindowClosing = SaveGameOnClose;
    ProgramHooks.PlaySound = PlaySound;
    ProgramHooks.ShutdownSound = [] {
        StopMusic();
        ShutdownSound();
    };
    InitDisplayUnit();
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
