// Whole runs of the game for the menu tests.
#include "menus/MenuFixture.h"

#include "display/DxUse.h"
#include "frame/ProgramFrame.h"
#include "game/GameModes.h"
#include "game/Pellorin.h"
#include "game/Random.h"
#include "game/UAttention.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "modes/PrMessages.h"
#include "modes/UModes.h"
#include "resources/data5.h"

ChildRun RunGame(const TempFolder& folder, const std::function<void(HeadlessBackend&)>& script,
                 const std::function<void()>& atMenu, const std::string& startFolder) {
    // The game's program body, with the test's folder as the program's folder (the real body
    // takes the folder of the running executable, which is the test program's).
    return RunProgramBody(folder, script, [&folder, &atMenu] {
        InitUnits(folder.Path());
        const WindowHandle window = StartProgramBody(folder.Path(), GameStart());
        SeedRandom();
        FirstMode = InitialGameMode();
        DxInit(window);
        if (atMenu) {
            DispatchEnabled = false;
            atMenu();
            DispatchEnabled = true;
        }
        RunMainLoop();
    }, startFolder);
}

void StartFirstGame(HeadlessBackend& backend, std::function<void()> inGame) {
    WhenCurrent(backend, StartMenuMode, [&backend, inGame] {
        ClickButton(backend, StartMenuMode, kNewGameButton);
        WhenCurrent(backend, AttentionMode, [&backend, inGame] {
            backend.PostKey(VK_SPACE, ' ');
            WhenCurrent(backend, MainMode, inGame);
        });
    });
}
