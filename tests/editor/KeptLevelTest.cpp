// The unsaved level at an end nobody asked for (the window closed, the session ended, the
// display lost): kept beside the missions, never in one, and offered back at the next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"
#include "platform/Backend.h"

namespace {

// Button indices as ClickButton takes them for the message box: the restore question answers yes
// with 2 and no with 3.
constexpr int kYesButton = 2;
constexpr int kNoButton = 3;
// Inside an editor run the path is checked bare; from the test process it is joined to the
// temporary folder.
constexpr const char* kKeptFile = "inf/unsaved.inf";

using Ending = std::function<void(HeadlessBackend&)>;

// Creates the mission KEPT, places kind 5 at (2, 2) and a cannon at (4, 9), notes the level
// and ends the editor with `end`.
ChildRun DrawAndEnd(const TempFolder& folder, const Ending& end) {
    // The level is noted before `end` runs, so the second start can be compared against exactly
    // what was on the grid when the editor went away.
    return RunEditor(folder, [&end](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode), [&b] { CreateMissionFromList(b, "kept"); }},
            {When(MainMode),
             [&b] {
                 ClickKind(b, 5);
                 ClickCell(b, 2, 2);
                 // Kind 12 is the cannon, placed at (4, 9) the same way: pick a kind, then click a
                 // cell.
                 ClickKind(b, 12);
                 ClickCell(b, 4, 9);
             }},
            {When(MainMode),
             [&b, &end] {
                 Note("drawn " + LevelText(EditLevel));
                 // The ending can be a closed window, a signal the process sends itself or a lost
                 // display. Each one is expected to end the run with exit code 0.
                 end(b);
             }},
        });
    });
}

// Matches a whole log line exactly. A line that only contains `line` does not count.
bool LogHas(const TempFolder& folder, const std::string& line) {
    const std::vector<std::string> log = ReadLines(folder / "Log.txt");
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(EditorKeptLevel, AnUnaskedEndKeepsTheGridAndYesAtTheNextStartBringsItBack) {
    const struct {
        const char* what;
        Ending end;
    } endings[] = {
        {"window closed", [](HeadlessBackend& backend) { backend.PostClose(); }},
        {"SIGTERM", [](HeadlessBackend&) { ::kill(::getpid(), SIGTERM); }},
        {"SIGHUP", [](HeadlessBackend&) { ::kill(::getpid(), SIGHUP); }},
        {"display lost", [](HeadlessBackend&) { DisplayLost(); }},
    };
    // Each ending gets a fresh program folder, so a kept file left by one ending cannot be
    // restored by the next.
    for (const auto& e : endings) {
        SCOPED_TRACE(e.what);
        TempFolder folder;
        PrepareProgramFolder(folder);
        ChildRun run = DrawAndEnd(folder, e.end);
        EXPECT_EQ(run.exitCode, 0);
        // Every ending is expected to leave a kept file of the same fixed size, 522 bytes.
        EXPECT_EQ(ReadTextFile(folder / kKeptFile).size(), 522u);
        // The logged path uses a backslash even though kKeptFile uses a slash, so the text must
        // match character for character.
        EXPECT_TRUE(LogHas(folder, "Unsaved level kept in inf\\unsaved.inf"));
        // Nothing went into a mission.
        EXPECT_TRUE(MissionBytes(folder, "KEPT").empty());
        // Read from the first run's notes before the second run adds its own to the same folder.
        const std::string drawn = NoteValue(Notes(folder), "drawn");

        // The second start in the same folder must show the question before anything else, since
        // its first step waits for the message mode.
        run = RunEditor(folder, [](HeadlessBackend& backend) {
            auto& b = backend;
            RunSteps(backend, {
                {When(MesMode),
                 [&b] {
                     // The question's two lines are joined with " / ". The second line names the
                     // mission the kept level belongs to.
                     Note("asked " + MesMode->Line1 + " / " + MesMode->Line2);
                     SaveScreenshot(b, "editor_restore_question");
                     ClickButton(b, MesMode, kYesButton);
                 }},
                {When(MainMode),
                 [&b] {
                     // After yes the mission name and grid are back. Both files are expected
                     // absent at this point: the kept file is consumed, and the mission was never
                     // written.
                     Note("restored " + CurrentMission + " " + LevelText(EditLevel));
                     Note("kept file " + std::to_string(PathExists(kKeptFile)) +
                          " mission file " + std::to_string(PathExists("Levels/KEPT.map")));
                     // Saving with the default slot writes the restored level as level 1 of KEPT,
                     // as the checks on `saved` below expect.
                     ClickButton(b, MainMode, tMainMode::kSaveButton);
                 }},
                {When(SaveLoadMode),
                 [&b] { ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton); }},
                // Saved, the level is no longer unsaved work: closing keeps nothing.
                {When(MainMode), [&b] { b.PostClose(); }},
            });
        });
        EXPECT_EQ(run.exitCode, 0);
        const std::vector<std::string> notes = Notes(folder);
        EXPECT_EQ(NoteValue(notes, "asked"), "Restore the level you were editing? / Mission KEPT");
        EXPECT_EQ(NoteValue(notes, "restored"), "KEPT " + drawn);
        EXPECT_EQ(NoteValue(notes, "kept file"), "0 mission file 0");
        const tMissionFile saved = ReadMissionFile(folder, "KEPT");
        // Exactly one level, and it matches the grid drawn in the first run.
        EXPECT_EQ(int{saved.store.count}, 1);
        EXPECT_EQ(LevelText(saved.store.Level(1)), drawn);
        // The final close after saving must not write the kept file again.
        EXPECT_FALSE(PathExists(folder / kKeptFile));
    }
}

// Answering no removes the kept file and goes on to the mission list. The grid is expected to be
// all empty and no mission chosen.
TEST(EditorKeptLevel, NoDropsTheKeptLevelAndTheListComesAsUsual) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // The run's result is ignored here; only the files it leaves in the folder matter.
    DrawAndEnd(folder, [](HeadlessBackend& backend) { backend.PostClose(); });
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MesMode), [&b] { ClickButton(b, MesMode, kNoButton); }},
            {When(MissionListMode),
             [&b] {
                 // std::all_of over every cell: 1 only if each holds kEmptyKind.
                 Note("list over an empty grid " + std::to_string(std::all_of(
                     std::begin(EditLevel.cells), std::end(EditLevel.cells),
                     [](uint8_t cell) { return cell == kEmptyKind; })) +
                      " mission [" + CurrentMission + "] kept file " +
                      std::to_string(PathExists(kKeptFile)));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(NoteValue(Notes(folder), "list over an empty grid"), "1 mission [] kept file 0");
    EXPECT_FALSE(PathExists(folder / kKeptFile));
    EXPECT_TRUE(MissionBytes(folder, "KEPT").empty());
}

// Three ways of ending that are expected to leave no kept file: an untouched mission, a saved
// level, and leaving with the editor's own button.
TEST(EditorKeptLevel, OnlyUnsavedWorkIsKept) {
    const struct {
        const char* what;
        std::vector<EditorStep> (*steps)(HeadlessBackend&);
    } cases[] = {
        {"a mission opened and left as it was",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             // TUTORIAL is expected in the prepared program folder; it is opened and closed
             // unchanged.
             return {{When(MissionListMode), [&b] { ClickMissionRow(b, "TUTORIAL"); }},
                     {When(MainMode), [&b] { b.PostClose(); }}};
         }},
        {"a level drawn and saved",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {{When(MissionListMode), [&b] { CreateMissionFromList(b, "done"); }},
                     {When(MainMode),
                      [&b] {
                          ClickCell(b, 3, 3);
                          ClickButton(b, MainMode, tMainMode::kSaveButton);
                      }},
                     {When(SaveLoadMode),
                      [&b] { ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton); }},
                     {When(MainMode), [&b] { b.PostClose(); }}};
         }},
        {"a level drawn and the editor left by its own button",
         [](HeadlessBackend& b) -> std::vector<EditorStep> {
             return {{When(MissionListMode), [&b] { CreateMissionFromList(b, "left"); }},
                     {When(MainMode),
                      [&b] {
                          ClickCell(b, 3, 3);
                          ClickButton(b, MainMode, tMainMode::kLeaveButton);
                      }}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        PrepareProgramFolder(folder);
        // Copied out of the loop variable so the editor lambda captures the function pointer by
        // value.
        const auto steps = c.steps;
        const ChildRun run =
            RunEditor(folder, [steps](HeadlessBackend& backend) { RunSteps(backend, steps(backend)); });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(PathExists(folder / kKeptFile));
    }
}

// A 600-byte file of 'x' at the kept path is not a kept level. It is expected to be deleted and
// logged as damaged, and no message box may appear before the mission list.
TEST(EditorKeptLevel, AKeptLevelFileThatIsNotOneIsRefusedWithoutAQuestion) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    WriteTextFile(folder / kKeptFile, std::string(600, 'x'));
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        // TraceModes writes each mode change into the notes, which ModeSequence reads back to
        // count the "Message" entries.
        TraceModes(backend);
        WhenCurrent(backend, MissionListMode, [&backend] { backend.PostClose(); });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> modes = ModeSequence(Notes(folder));
    EXPECT_EQ(std::count(modes.begin(), modes.end(), "Message"), 0);
    EXPECT_FALSE(PathExists(folder / kKeptFile));
    EXPECT_TRUE(LogHas(folder, "Kept level refused: inf\\unsaved.inf is damaged"));
}

} // namespace
