// The start of the game: the log, the init screen's time and the first game.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/DxUse.h"
#include "game/UAttention.h"
#include "game/UChooseMission.h"
#include "game/UInit.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"

namespace {

// Runs the game in a child process on the headless backend, presses every menu button while
// loading is still under way, and then checks the log, the order of the modes and the init
// screen's timing from the notes the child leaves behind.
TEST(Start, LogOrderInitScreenTimeAndInputDuringLoadingIgnored) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        Note("start at " + std::to_string(backend.NowMs()));
        TraceModes(backend);
        // Once the menu is loaded but the init screen still shows, press every menu button.
        static std::function<void()> pressEarly;
        pressEarly = [&backend] {
            // Checks again every 5 ms of backend time until the init mode is current and the start
            // menu has finished loading. Only in that window are the presses "during loading".
            if (CurrentMode() != InitMode || !StartMenuMode->Loaded) {
                backend.At(backend.NowMs() + 5, pressEarly);
                return;
            }
            SaveScreenshot(backend, "init");
            // Buttons are numbered from 1 to ButtonCount. Index 0 is never pressed here.
            for (int i = 1; i <= StartMenuMode->ButtonCount; ++i) {
                ClickButton(backend, StartMenuMode, i);
                const uint32_t key = StartMenuMode->Buttons[i].HotKey;
                // A hot key of 0 means the button has none, so nothing is posted for it.
                if (key != 0) backend.PostKey(key, static_cast<uint8_t>(key));
            }
            // The last key waits for its character when loading ends.
            backend.PostKey('N', 0, false);
        };
        // The first check runs right away. From then on the callback keeps itself going.
        backend.At(backend.NowMs(), pressEarly);
        WhenCurrent(backend, StartMenuMode, [&backend] {
            Note("menu settled at " + std::to_string(backend.NowMs()));
            // ModeStack[1] is the mode just under the current one. The expected note "below Init
            // depth 2" means the menu was pushed on top of the init mode.
            Note("below " + ModeStack[1]->Name + " depth " + std::to_string(ModeDepth));
            SaveScreenshot(backend, "start_menu");
            // If any early press were still queued and acted on later, the mode would have changed
            // by this point. The note must still read StartMenu.
            backend.At(backend.NowMs() + 1000, [&backend] {
                Note("after a second " + CurrentMode()->Name);
                backend.PostClose();
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(PathExists(folder / "Error.rep"));

    const std::vector<std::string> log = ReadLines(folder / "Log.txt");
    // The log may contain other lines between these. The filter below keeps only these lines, in
    // the order they appear. The comparison therefore checks both their order and that each
    // appears exactly once, because a duplicate would make seen longer.
    const std::vector<std::string> documented = {"Game log:",
                                                 "Main initializing",
                                                 "Main done",
                                                 "Program started",
                                                 "Init loading",
                                                 "StartMenu loading",
                                                 "MissionChoose loading",
                                                 "Main loading",
                                                 "Hiscores loading",
                                                 "NewName loading",
                                                 "Message loading",
                                                 "Options loading",
                                                 "DxClose launched"};
    std::vector<std::string> seen;
    for (const std::string& line : log)
        if (std::find(documented.begin(), documented.end(), line) != documented.end())
            seen.push_back(line);
    EXPECT_EQ(seen, documented) << ReadTextFile(folder / "Log.txt");
    // Closing the display must be the very last thing logged.
    EXPECT_EQ(log.back(), "DxClose launched");

    const std::vector<std::string> notes = Notes(folder);
    // The presses made during loading open no screen: the init screen, then the menu, only.
    EXPECT_EQ(ModeSequence(notes), (std::vector<std::string>{"Init", "StartMenu"}))
        << ReadTextFile(folder / "notes.txt") << ReadTextFile(folder / "notes.txt");
    // The init screen's time counts from the start of loading, which follows the start of the
    // program at once; the menu then comes in with its transition.
    const uint32_t start = static_cast<uint32_t>(std::stoul(notes.at(0).substr(9)));
    // The time noted when StartMenu became current. The start time comes from the first note,
    // after the nine characters of "start at ".
    const uint32_t menu = ModeTime(notes, "StartMenu");
    // The init screen stays up for at least its minimum. The menu then arrives within one more
    // second, which leaves room for the transition.
    EXPECT_GE(menu - start, kInitScreenMinimumMs);
    EXPECT_LT(menu - start, kInitScreenMinimumMs + 1000);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "below Init depth 2"), notes.end());
    // The menu is still current one second after it settled, so the presses made during loading
    // opened nothing.
    EXPECT_NE(std::find(notes.begin(), notes.end(), "after a second StartMenu"), notes.end());
}

// Plays a first game from a fresh program folder, then returns to the menu and starts a new game
// again, recording what each screen shows along the way.
TEST(Start, FirstGamePlaysTheTutorialWithTheNoticeOnceThenNewGameOpensTheChoice) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        TraceModes(backend);
        WhenCurrent(backend, StartMenuMode, [&backend] {
            // Visible flags are written as 0 or 1. Before any game, the expected note is "continue
            // 0 demo 1": there is no resume button and the demonstration button is shown.
            Note("continue " + std::to_string(StartMenuMode->Buttons[kResumeButton].Visible) +
                 " demo " + std::to_string(StartMenuMode->Buttons[kDemonstrationButton].Visible));
            ClickButton(backend, StartMenuMode, kNewGameButton);
            WhenCurrent(backend, AttentionMode, [&backend] {
                // On the first New Game, the expected note is "notice over Main playing TUTORIAL
                // marker 1 cursor 0". The notice sits over the main mode, the tutorial is loaded,
                // the first-game marker file already exists and the cursor is hidden.
                Note("notice over " + ModeStack[ModeDepth - 1]->Name + " playing " +
                     CurrentMission + " marker " +
                     std::to_string(FileExists(kFirstGameMarkerFile)) + " cursor " +
                     std::to_string(CursorVisible));
                SaveScreenshot(backend, "attention");
                // Space dismisses the notice and hands control to the game.
                backend.PostKey(VK_SPACE, ' ');
                WhenCurrent(backend, MainMode, [&backend] {
                    Note("game " + std::to_string(Playing) + " demo " +
                         std::to_string(GameState.demo) + " level " +
                         std::to_string(GameState.level));
                    // Escape from the game brings back the start menu with the game still
                    // underneath. The menu now shows "continue 1 demo 0".
                    backend.PostKey(VK_ESCAPE, 27);
                    WhenCurrent(backend, StartMenuMode, [&backend] {
                        Note("continue " +
                             std::to_string(StartMenuMode->Buttons[kResumeButton].Visible) +
                             " demo " +
                             std::to_string(StartMenuMode->Buttons[kDemonstrationButton].Visible));
                        SaveScreenshot(backend, "start_menu_over_game");
                        // Because the marker file exists, this second New Game opens the mission
                        // choice instead of the notice. That is why Attention must appear exactly
                        // once.
                        ClickButton(backend, StartMenuMode, kNewGameButton);
                        WhenCurrent(backend, ChooseMode, [&backend] {
                            SaveScreenshot(backend, "mission_choice");
                            backend.PostClose();
                        });
                    });
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    const std::vector<std::string> modes = ModeSequence(notes);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), "Attention"), 1)
        << ReadTextFile(folder / "notes.txt");
    // The assertion stops the test here, so back() is never called on an empty vector.
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back(), "MissionChoose");
    const auto has = [&notes](const std::string& line) {
        return std::find(notes.begin(), notes.end(), line) != notes.end();
    };
    EXPECT_TRUE(has("continue 0 demo 1")) << ReadTextFile(folder / "notes.txt");
    EXPECT_TRUE(has("notice over Main playing TUTORIAL marker 1 cursor 0"));
    EXPECT_TRUE(has("game 1 demo 0 level 1"));
    EXPECT_TRUE(has("continue 1 demo 0"));
}

// Deletes one font the start needs. The child must then end with the fatal exit code, write a
// report naming the font with backslashes in its path, and never reach the start menu.
TEST(Start, AMissingFontEndsTheStartWithAReportNamingIt) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    std::remove((folder / "Fonts/dots13.fnt").c_str());
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) { TraceModes(backend); });
    EXPECT_EQ(run.exitCode, kFatalExitCode);
    EXPECT_EQ(ReadTextFile(folder / "Error.rep"), "Can't load font Fonts\\dots13.fnt\n");
    const std::vector<std::string> modes = ModeSequence(Notes(folder));
    EXPECT_EQ(std::count(modes.begin(), modes.end(), "StartMenu"), 0);
}

} // namespace
