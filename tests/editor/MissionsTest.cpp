// The mission list and the new-mission window: scrolling a long list, opening missions, the
// order byte, names that cannot be file names, existing names, and files that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace fs = std::filesystem;

namespace {

// Message-box buttons: yes 2 and no 3 for questions, OK 1 for a box with one button.
constexpr int kYesButton = 2;
constexpr int kNoButton = 3;
constexpr int kOkButton = 1;
// Presses this close after a click that closed a window, near it, are its second half.
constexpr uint32_t kDoubleClickMs = 500;

// ScrollPos is in pixels, 22 per row. FirstShown() is 0-based, so 1 is added. Example: scroll 198
// is 9 rows, so the first shown is M10.
void NoteList(const std::string& key) {
    Note(key + " scroll " + std::to_string(MissionListMode->ScrollPos) + " first " +
         std::to_string(MissionListMode->FirstShown() + 1));
}

// A program folder whose list holds the missions M01 to M30 and nothing else.
void PrepareThirtyMissions(const TempFolder& folder) {
    // The prepared Levels folder is removed first so only the thirty written missions are listed.
    // The zero padding keeps M01 to M09 sorted before M10.
    PrepareProgramFolder(folder);
    fs::remove_all(folder / "Levels");
    for (int i = 1; i <= 30; ++i)
        WriteTestMission(folder.Path(), (i < 10 ? "M0" : "M") + std::to_string(i), 1);
}

// Traced scroll values: Page Down moves 198 pixels (9 rows). End stops at 462 = 21 × 22, leaving
// M22 to M30 shown. Home followed by numpad 2 steps one row to 22. One wheel notch down adds 66 (3
// rows), giving 88.
TEST(EditorMissionList, ThirtyMissionsScrollByKeysWheelAndThumb) {
    TempFolder folder;
    PrepareThirtyMissions(folder);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode),
             [&b] {
                 Note("count " + std::to_string(MissionListMode->Missions.Count()) + " thumb " +
                      std::to_string(MissionListMode->Missions.ThumbSize) + " margin " +
                      std::to_string(MissionListMode->Missions.ListMargin));
                 // Key code 0 as the character, since paging keys carry no character.
                 b.PostKey(VK_NEXT, 0);
             }},
            {When(MissionListMode),
             [&b] {
                 NoteList("page down");
                 SaveScreenshot(b, "editor_mission_list_scrolled");
                 b.PostKey(VK_END, 0);
             }},
            {When(MissionListMode),
             [&b] {
                 NoteList("end");
                 b.PostKey(VK_HOME, 0);
             }},
            {When(MissionListMode), [&b] { b.PostKey(VK_NUMPAD0 + 2, 0); }},
            {When(MissionListMode),
             [&b] {
                 NoteList("home and down");
                 b.PostMouseMove(400, 300);
                 b.PostWheel(-1);
             }},
            {When(MissionListMode),
             [&b] {
                 NoteList("wheel");
                 // Drag the thumb 50 pixels down: 30 × 50 × 22 / 200 = 165 pixels of list.
                 const int y = MissionListMode->ThumbTop() + 10;
                 Note("thumb top " + std::to_string(MissionListMode->ThumbTop()));
                 b.PostMouseMove(510, y);
                 b.PostButtonDown(PointerButton::Left, 510, y);
                 b.PostMouseMove(510, y + 50, kLeftHeld);
                 b.PostButtonUp(PointerButton::Left, 510, y + 50);
             }},
            {When(MissionListMode),
             [&b] {
                 // The 50-pixel drag adds 165 to 88, giving 253 = 11.5 rows. The first shown is
                 // M13, so half a row rounds up to the next row.
                 NoteList("dragged");
                 const int y = MissionListMode->ThumbTop() + 10;
                 b.PostButtonDown(PointerButton::Left, 510, y);
                 // 400 pixels would run far past the end. The expected scroll stops at 462, the
                 // same place End reaches.
                 b.PostMouseMove(510, y + 400, kLeftHeld);
                 b.PostButtonUp(PointerButton::Left, 510, y + 400);
             }},
            {When(MissionListMode),
             [&b] {
                 NoteList("far drag");
                 // M25 is only reachable after the far drag left M22 to M30 on screen.
                 ClickMissionRow(b, "M25");
             }},
            {When(MainMode),
             [&b] {
                 Note("opened " + CurrentMission + " cell " +
                      std::to_string(EditLevel.Cell(1, 8)));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "count"), "30 thumb 60 margin 9");
    EXPECT_EQ(NoteValue(notes, "page down"), "scroll 198 first 10");
    EXPECT_EQ(NoteValue(notes, "end"), "scroll 462 first 22");
    EXPECT_EQ(NoteValue(notes, "home and down"), "scroll 22 first 2");
    EXPECT_EQ(NoteValue(notes, "wheel"), "scroll 88 first 5");
    EXPECT_EQ(NoteValue(notes, "thumb top"), "226");
    EXPECT_EQ(NoteValue(notes, "dragged"), "scroll 253 first 13");
    EXPECT_EQ(NoteValue(notes, "far drag"), "scroll 462 first 22");
    EXPECT_EQ(NoteValue(notes, "opened"), "M25 cell 10");
}

// From the top, the 50-pixel drag gives 165 = 7.5 rows, and the first shown rounds up to M9. The
// click on M14 must hit the row drawn under the pointer at that pixel offset, not a row counted
// from the rounded first row.
TEST(EditorMissionList, AClickAfterDraggingTheThumbOpensTheNameDrawnUnderIt) {
    TempFolder folder;
    PrepareThirtyMissions(folder);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode),
             [&b] {
                 // 50 pixels of thumb are 165 pixels of list: half a row past a row's start.
                 const int y = MissionListMode->ThumbTop() + 10;
                 b.PostMouseMove(510, y);
                 b.PostButtonDown(PointerButton::Left, 510, y);
                 b.PostMouseMove(510, y + 50, kLeftHeld);
                 b.PostButtonUp(PointerButton::Left, 510, y + 50);
             }},
            {When(MissionListMode),
             [&b] {
                 NoteList("dragged");
                 ClickMissionRow(b, "M14");
             }},
            {When(MainMode),
             [&b] {
                 Note("opened " + CurrentMission);
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "dragged"), "scroll 165 first 9");
    EXPECT_EQ(NoteValue(notes, "opened"), "M14");
}

TEST(EditorNewMission, NamesTheListWouldHideAreRefusedWithTheReason) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        const auto typeAndCreate = [&b](const std::string& name) {
            // Twenty Backspaces clear whatever the field holds before each name is typed.
            for (int i = 0; i < 20; ++i) b.PostKey(VK_BACK, 8);
            Type(b, name);
            ClickButton(b, NewMissionMode, tnewmissionmode::kCreateButton);
        };
        const auto noteRefusal = [&b](const std::string& key) {
            // The mission is noted too, so a refusal can be shown to have chosen no mission.
            Note(key + " " + MesMode->Title + " / " + MesMode->Line1 + " / " + MesMode->Line2 +
                 " mission [" + CurrentMission + "]");
            ClickButton(b, MesMode, kOkButton);
        };
        RunSteps(backend, {
            {When(MissionListMode),
             [&b] { ClickButton(b, MissionListMode, tChooseMode::kNewMissionButton); }},
            {When(NewMissionMode), [typeAndCreate] { typeAndCreate("custom1"); }},
            {When(MesMode), [noteRefusal] { noteRefusal("custom1"); }},
            {When(NewMissionMode), [typeAndCreate] { typeAndCreate("Levels 2"); }},
            {When(MesMode), [noteRefusal] { noteRefusal("Levels 2"); }},
            // Only the start of a name hides it.
            {When(NewMissionMode), [typeAndCreate] { typeAndCreate("my custom"); }},
            {When(MainMode),
             [&b] {
                 Note("created " + CurrentMission);
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    // Line1 and Line2 of the box appear joined by " / " inside this text.
    const std::string refusal =
        "INVALID NAME / Names starting with CUSTOM or LEVELS / are never listed. Choose another. "
        "mission []";
    EXPECT_EQ(NoteValue(notes, "custom1"), refusal);
    EXPECT_EQ(NoteValue(notes, "Levels 2"), refusal);
    // "my custom" is accepted because the name only starts with "my". It becomes the mission MY
    // CUSTOM, upper-cased with its space kept.
    EXPECT_EQ(NoteValue(notes, "created"), "MY CUSTOM");
}

TEST(EditorNewMission, UnsafeNamesRefusedExistingNamesAsked) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const std::vector<uint8_t> tutorial = MissionBytes(folder, "TUTORIAL");
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            // Seven missions: no scroll bar, and the scrolling keys do nothing.
            {When(MissionListMode),
             [&b] {
                 // With seven missions the list has no scroll bar, and these keys are expected to
                 // leave the scroll at 0.
                 b.PostKey(VK_NEXT, 0);
                 b.PostKey(VK_END, 0);
             }},
            {When(MissionListMode),
             [&b] {
                 Note("short list margin " +
                      std::to_string(MissionListMode->Missions.ListMargin) + " scroll " +
                      std::to_string(MissionListMode->ScrollPos));
                 ClickButton(b, MissionListMode, tChooseMode::kNewMissionButton);
             }},
            {When(NewMissionMode),
             [&b] {
                 // ".." is refused outright. The check below makes sure no "...map" file was made
                 // from it.
                 Type(b, "..");
                 ClickButton(b, NewMissionMode, tnewmissionmode::kCreateButton);
             }},
            {When(MesMode),
             [&b] {
                 Note("refused " + MesMode->Title + " / " + MesMode->Line1 + " mission [" +
                      CurrentMission + "]");
                 SaveScreenshot(b, "editor_name_refused");
                 ClickButton(b, MesMode, kOkButton);
             }},
            // Back in the field; the first Backspace empties it.
            {When(NewMissionMode),
             [&b] {
                 b.PostKey(VK_BACK, 8);
                 Type(b, "tutorial");
             }},
            {When(NewMissionMode),
             [&b] {
                 SaveScreenshot(b, "editor_new_mission");
                 // Return works like CREATE. The name matches an existing mission regardless of
                 // case, so the replace question appears.
                 b.PostKey(VK_RETURN, 13);
             }},
            {When(MesMode),
             [&b] {
                 Note("exists " + MesMode->Title + " / " + MesMode->Line1 + " / " +
                      MesMode->Line2);
                 SaveScreenshot(b, "editor_mission_exists");
                 // No goes back to the window with the typed name kept and no mission chosen.
                 ClickButton(b, MesMode, kNoButton);
             }},
            {When(NewMissionMode),
             [&b] {
                 Note("after no [" + NewMissionMode->Fields[1].Text + "] mission [" +
                      CurrentMission + "]");
                 // CREATE lies near NO: clicked sooner, it would be the second half of a double
                 // click on NO.
                 b.At(b.NowMs() + kDoubleClickMs,
                      [&b] { ClickButton(b, NewMissionMode, tnewmissionmode::kCreateButton); });
             }},
            {When(MesMode), [&b] { ClickButton(b, MesMode, kYesButton); }},
            {When(MainMode),
             [&b] {
                 // Yes makes TUTORIAL current with 0 levels. Its file on disk is checked below to
                 // be byte for byte what it was.
                 Note("after yes " + CurrentMission + " count " +
                      std::to_string(MissionLevels.count));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "short list margin"), "15 scroll 0");
    EXPECT_EQ(NoteValue(notes, "refused"),
              "INVALID NAME / This name cannot be a mission name. mission []");
    EXPECT_EQ(NoteValue(notes, "exists"),
              "MISSION EXISTS / Mission TUTORIAL already exists. / Replace it?");
    EXPECT_EQ(NoteValue(notes, "after no"), "[tutorial] mission []");
    EXPECT_EQ(NoteValue(notes, "after yes"), "TUTORIAL count 0");
    EXPECT_FALSE(PathExists(folder / "Levels/...map"));
    // Nothing is written before the first save.
    EXPECT_EQ(MissionBytes(folder, "TUTORIAL"), tutorial);
}

TEST(EditorMission, UnwritableFileShowsTheReasonKeepsEverythingAndSavesLater) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // The fourth argument is the mission's order byte. Both missions get 7, which the new mission
    // FULL is expected to inherit.
    WriteTestMission(folder.Path(), "ORDERED", 2, 7);
    WriteTestMission(folder.Path(), "EMPTY", 0, 7);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode), [&b] { ClickMissionRow(b, "ORDERED"); }},
            {When(MainMode),
             [&b] {
                 ClickCell(b, 5, 5);
                 ClickButton(b, MainMode, tMainMode::kMissionsButton);
             }},
            // A mission without levels leaves the level on the screen as it was.
            {When(MissionListMode), [&b] { ClickMissionRow(b, "EMPTY"); }},
            {When(MainMode),
             [&b] {
                 // EMPTY has no levels, so the block drawn in ORDERED is still at (5, 5) with kind
                 // 1, while the order byte becomes EMPTY's 7.
                 Note("empty opened " + CurrentMission + " cell " +
                      std::to_string(EditLevel.Cell(5, 5)) + " order " +
                      std::to_string(MissionOrder));
                 ClickButton(b, MainMode, tMainMode::kMissionsButton);
             }},
            {When(MissionListMode), [&b] { CreateMissionFromList(b, "full"); }},
            {When(MainMode),
             [&b] {
                 // Something in the way of the file's replacement: its name is taken by a
                 // folder, as a full disk or a locked folder would refuse the write.
                 fs::create_directories("Levels/FULL.map");
                 ClickCell(b, 6, 6);
                 ClickButton(b, MainMode, tMainMode::kSaveButton);
             }},
            {When(SaveLoadMode),
             [&b] { ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton); }},
            {When(MesMode),
             [&b] {
                 // The reason for the failure is expected on the third line of the box.
                 Note("failed " + MesMode->Title + " / " + MesMode->Line1 + " / " +
                      MesMode->Line2);
                 SaveScreenshot(b, "editor_save_failed");
                 ClickButton(b, MesMode, kOkButton);
             }},
            {When(SaveLoadMode),
             [&b] {
                 // After OK the save window is still open, and nothing is lost: MissionLevels is
                 // still empty, slot 1 is still selected and the drawn cell is still 1.
                 Note("still open count " + std::to_string(MissionLevels.count) + " slot " +
                      std::to_string(SaveLoadMode->SelectedSlot) + " cell " +
                      std::to_string(EditLevel.Cell(6, 6)));
                 // With the folder gone, the same carry-out is expected to write the file.
                 fs::remove_all("Levels/FULL.map");
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MainMode),
             [&b] {
                 Note("saved count " + std::to_string(MissionLevels.count));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    // The failed save must be shown only in the message box and leave no Error.rep behind.
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "empty opened"), "EMPTY cell 1 order 7");
    EXPECT_EQ(NoteValue(notes, "failed"),
              "SAVE FAILED / Can't save mission FULL / a folder has the file's name");
    EXPECT_EQ(NoteValue(notes, "still open count"), "0 slot 1 cell 1");
    EXPECT_EQ(NoteValue(notes, "saved count"), "1");
    const tMissionFile file = ReadMissionFile(folder, "FULL");
    // ASSERT stops the test here if the file is not the full mission size, before its fields are
    // checked.
    ASSERT_EQ(MissionBytes(folder, "FULL").size(), kMissionFileSize);
    // The new mission took the order byte of the mission opened before it.
    EXPECT_EQ(int{file.order}, 7);
    EXPECT_EQ(int{file.store.count}, 1);
    // Level 1 holds the block drawn before the failed save, so the retry saved the grid as it was.
    EXPECT_EQ(file.store.Level(1).Cell(6, 6), 1);
}

} // namespace
