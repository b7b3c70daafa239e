// EXIT with work on the grid that no mission file has: the question "Save the level first?" and
// its three answers, and the cases that leave without asking.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace {

// Same button indices as the restore question: yes is 2 and no is 3 on "Save the level first?".
constexpr int kYesButton = 2;
constexpr int kNoButton = 3;
constexpr const char* kKeptFile = "inf/unsaved.inf";

// One way of reaching EXIT and what must follow from it. The mode trace's "Message" count is
// checked against `questions`.
struct LeaveCase {
    const char* what;
    std::vector<EditorStep> (*steps)(HeadlessBackend&);
    int questions;   // message boxes shown on the way
    bool stays;      // the editor is still there after the last step
    int savedLevels; // levels of FIRST's file afterwards (it starts with 2)
};

// FIRST is written with 2 levels by the loop below, so opening it puts saved content on the grid.
EditorStep OpenFirst(HeadlessBackend& b) {
    return {When(MissionListMode), [&b] { ClickMissionRow(b, "FIRST"); }};
}

// Cell (5, 5) is where the checks later look for the drawn block (kind 1).
EditorStep DrawAndLeave(HeadlessBackend& b) {
    return {When(MainMode), [&b] {
                ClickCell(b, 5, 5);
                ClickButton(b, MainMode, tMainMode::kLeaveButton);
            }};
}

// The question's first line is noted as "asked" before answering, so the loop can check its
// wording.
EditorStep Answer(HeadlessBackend& b, int button) {
    return {When(MesMode), [&b, button] {
                Note("asked " + MesMode->Line1);
                ClickButton(b, MesMode, button);
            }};
}

TEST(EditorLeaving, ExitAsksFirstOnlyWhenTheGridHoldsUnsavedWork) {
    const LeaveCase cases[] = {
        {"a new mission's empty grid",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             // A new mission's untouched grid counts as nothing to save: no question, and FIRST
             // keeps its 2 levels.
             return {{When(MissionListMode), [&b] { CreateMissionFromList(b, "fresh"); }},
                     {When(MainMode),
                      [&b] { ClickButton(b, MainMode, tMainMode::kLeaveButton); }}};
         },
         0, false, 2},
        {"a level opened and left as it was",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {OpenFirst(b), {When(MainMode), [&b] {
                                        ClickButton(b, MainMode, tMainMode::kLeaveButton);
                                    }}};
         },
         0, false, 2},
        {"a block drawn, then undone",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {OpenFirst(b),
                     {When(MainMode),
                      [&b] {
                          // Drawing and then undoing with Ctrl+Z is expected to ask nothing, so
                          // only what the grid holds decides whether there is unsaved work.
                          ClickCell(b, 5, 5);
                          PressWithControl(b, 'Z');
                      }},
                     {When(MainMode),
                      [&b] { ClickButton(b, MainMode, tMainMode::kLeaveButton); }}};
         },
         0, false, 2},
        {"a block drawn and saved with SAVE",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {OpenFirst(b),
                     {When(MainMode),
                      [&b] {
                          ClickCell(b, 5, 5);
                          ClickButton(b, MainMode, tMainMode::kSaveButton);
                      }},
                     {When(SaveLoadMode),
                      [&b] {
                          // FIRST holds 2 levels, so slot 3 adds a third. That is why this case
                          // and the "yes" case expect savedLevels 3.
                          ClickSlot(b, 3);
                          ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
                      }},
                     {When(MainMode),
                      [&b] { ClickButton(b, MainMode, tMainMode::kLeaveButton); }}};
         },
         0, false, 3},
        {"a block drawn: no leaves without saving",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {OpenFirst(b), DrawAndLeave(b), Answer(b, kNoButton)};
         },
         1, false, 2},
        {"a block drawn: Escape stays with the level",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {OpenFirst(b), DrawAndLeave(b), {When(MesMode), [&b] {
                                                         Note("asked " + MesMode->Line1);
                                                         SaveScreenshot(b, "editor_save_first");
                                                         // Escape (key code 27) dismisses the question
                                                         // without an answer. The editor stays, and the
                                                         // appended step finds cell (5, 5) still 1.
                                                         b.PostKey(VK_ESCAPE, 27);
                                                     }}};
         },
         1, true, 2},
        {"a block drawn: yes opens the save window and leaves once the level is saved",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {OpenFirst(b), DrawAndLeave(b), Answer(b, kYesButton),
                     {When(SaveLoadMode), [&b] {
                          // IsSave is noted so the loop can check that yes opened the window for
                          // saving, value 1, not for loading.
                          Note("window " + std::to_string(SaveLoadMode->IsSave));
                          ClickSlot(b, 3);
                          ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
                      }}};
         },
         1, false, 3},
        {"a block drawn: yes, then the save window closed unsaved, stays",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {OpenFirst(b), DrawAndLeave(b), Answer(b, kYesButton),
                     {When(SaveLoadMode), [&b] {
                          Note("window " + std::to_string(SaveLoadMode->IsSave));
                          // Closing the save window without saving cancels the leave, and FIRST
                          // stays at 2 levels.
                          ClickButton(b, SaveLoadMode, tSaveLoadMode::kCloseButton);
                      }}};
         },
         1, true, 2},
        {"another mission opened over a drawn block asks nothing; undone, the block asks again",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             // Opening SECOND over the drawn block asks nothing. Ctrl+Z then undoes the opening
             // and brings the drawn block back, so EXIT asks. Answering no leaves FIRST unchanged
             // at 2 levels.
             return {OpenFirst(b),
                     {When(MainMode),
                      [&b] {
                          ClickCell(b, 5, 5);
                          ClickButton(b, MainMode, tMainMode::kMissionsButton);
                      }},
                     {When(MissionListMode), [&b] { ClickMissionRow(b, "SECOND"); }},
                     {When(MainMode),
                      [&b] {
                          Note("opened " + CurrentMission);
                          PressWithControl(b, 'Z');
                      }},
                     {When(MainMode),
                      [&b] { ClickButton(b, MainMode, tMainMode::kLeaveButton); }},
                     Answer(b, kNoButton)};
         },
         1, false, 2},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        PrepareProgramFolder(folder);
        // The third argument is the number of levels written into the mission file.
        WriteTestMission(folder.Path(), "FIRST", 2);
        WriteTestMission(folder.Path(), "SECOND", 1);
        const auto steps = c.steps;
        const ChildRun run = RunEditor(folder, [steps](HeadlessBackend& b) {
            TraceModes(b);
            std::vector<EditorStep> all = steps(b);
            // Reached only when the editor is still there.
            all.push_back({When(MainMode), [&b] {
                               Note("stayed cell " + std::to_string(EditLevel.Cell(5, 5)));
                               b.PostClose();
                           }});
            RunSteps(b, std::move(all));
        });
        EXPECT_EQ(run.exitCode, 0);
        // Checked apart from the exit code so a hung run is not taken for a clean one.
        EXPECT_FALSE(run.timedOut);
        const std::vector<std::string> notes = Notes(folder);
        const std::vector<std::string> modes = ModeSequence(notes);
        EXPECT_EQ(std::count(modes.begin(), modes.end(), "Message"), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(NoteValue(notes, "asked"), "Save the level first?");
        }
        // NoteValue yields an empty string when nothing was noted, so this only checks cases that
        // opened the save window.
        if (NoteValue(notes, "window") != "") {
            EXPECT_EQ(NoteValue(notes, "window"), "1");
        }
        // Staying keeps the drawn block on the grid.
        EXPECT_EQ(NoteValue(notes, "stayed cell"), c.stays ? "1" : "");
        const tMissionFile first = ReadMissionFile(folder, "FIRST");
        EXPECT_EQ(int{first.store.count}, c.savedLevels);
        // Only the appended level is looked at. It must hold the drawn kind 1 at (5, 5).
        if (c.savedLevels == 3) {
            EXPECT_EQ(first.store.Level(3).Cell(5, 5), 1);
        }
        // Leaving by EXIT keeps no recovery copy, whatever was answered.
        if (!c.stays) {
            EXPECT_FALSE(PathExists(folder / kKeptFile));
        }
    }
}

} // namespace
