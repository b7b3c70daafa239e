// Whole runs of the game for the menu tests.
#include "menus/MenuFixture.h"

#include "frame/Pellorin.h"
#include "frame/PrMessages.h"
#include "frame/ProgramFrame.h"
#include "game/GameModes.h"
#include "game/Random.h"
#include "resources/data5.h"

ChildRun RunGame(const TempFolder& folder, const std::function<void(HeadlessBackend&)>& script,
                 const std::function<void()>& atMenu) {
    // The game's program body, with the test's folder as the program's folder (the real body
    // takes the folder of the running executable, which is the test program's).
    return RunProgramBody(folder, script, [&folder, &atMenu] {
        InitUnits();
        const WindowHandle window = StartProgramBody(folder.Path(), "Pellorin");
        SeedRandom();
        FirstMode = InitialGameMode();
        DxInit(window);
        if (atMenu) {
            DispatchEnabled = false;
            atMenu();
            DispatchEnabled = true;
        }
        RunMainLoop();
    });
}
