// The editor's start: the log, the mission list over the editing screen, presses made while
// loading, and the list that comes back until a mission is chosen.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/DxUse.h"
#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UInit.h"
#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace {

TEST(EditorStart, LogListOverEditingScreenAndPressesWhileLoadingDiscarded) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    WriteTextFile(folder / "Error.rep", "stale\n");
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        TraceModes(backend);
        // While the init screen loads: the list's and the editing screen's hot keys, and a
        // click on the grid.
        static std::function<void()> pressEarly;
        // The function is static so the lambda can schedule itself again; it captures the backend
        // by reference, which stays valid for the whole run.
        pressEarly = [&backend] {
            if (CurrentMode() != InitMode) {
                // Retries one millisecond later until the init screen is the current mode, so the
                // presses land while it is loading.
                backend.At(backend.NowMs() + 1, pressEarly);
                return;
            }
            backend.PostKey('N', 'n');
            backend.PostKey('C', 'c');
            ClickCell(backend, 3, 3);
            backend.PostKey('O', 0, false);
        };
        backend.At(backend.NowMs(), pressEarly);
        RunSteps(backend, {
            {When(MissionListMode),
             [] {
                 // The expected note is "EditMain MissionEdit depth 2": the mission list sits
                 // above the editing screen.
                 Note("stack " + ModeStack[1]->Name + " " + ModeStack[2]->Name + " depth " +
                      std::to_string(ModeDepth));
                 // The expected note is "0 marker 1 kind 1": the grid click made while loading
                 // left cell (3,3) at zero.
                 Note("cell " + std::to_string(EditLevel.Cell(3, 3)) + " marker " +
                      std::to_string(EditLevel.marker) + " kind " + std::to_string(SelectedKind));
                 SaveScreenshot(ChildBackend(), "editor_mission_list_empty");
                 // Closing the list without choosing a mission should bring the list back rather
                 // than let editing start.
                 ClickButton(ChildBackend(), MissionListMode, tChooseMode::kCloseButton);
             }},
            // Closed without a choice, the list comes back: nothing can be edited yet.
            {When(MissionListMode),
             [] {
                 Note("list again depth " + std::to_string(ModeDepth));
                 // Closing the window ends the run; the test then expects exit code 0.
                 ChildBackend().PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    // The stale report written before the run must be gone after a clean start and exit.
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "stack"), "EditMain MissionEdit depth 2");
    EXPECT_EQ(NoteValue(notes, "cell"), "0 marker 1 kind 1");
    EXPECT_EQ(NoteValue(notes, "list again depth"), "2");
    const std::vector<std::string> modes = ModeSequence(notes);
    // No NewMission mode means the 'N' pressed while loading was discarded.
    EXPECT_EQ(std::count(modes.begin(), modes.end(), "NewMission"), 0);
    EXPECT_EQ(modes, (std::vector<std::string>{"EditInit", "EditMain", "MissionEdit", "EditMain",
                                               "MissionEdit"}));

    const std::vector<std::string> log = ReadLines(folder / "Log.txt");
    const std::vector<std::string> documented = {
        "saveload",         "main",           "init",
        "Editor started",   "EditInit loading", "EditMain loading",
        "Message loading",  "SaveLoad loading", "MissionEdit loading",
        "NewMission loading", "DxClose launched"};
    // Only the documented lines are kept, in the order they appear, so other log lines may come
    // between them while the order is still checked.
    std::vector<std::string> seen;
    for (const std::string& line : log)
        if (std::find(documented.begin(), documented.end(), line) != documented.end())
            seen.push_back(line);
    EXPECT_EQ(seen, documented) << ReadTextFile(folder / "Log.txt");
}

} // namespace
