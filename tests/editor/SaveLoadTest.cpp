// Saving, loading, deleting, moving and inserting levels through the save and load window, and
// what lands in the mission file at each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace {

namespace fs = std::filesystem;

// Drives the editor in a child run through a headless backend. Each step fires when its mode
// becomes active: the mission list, the main screen, the save and load window or the message box.
// The step posts clicks or keys, and the child writes notes as "key value" lines that the parent
// reads back after the run. The tests then check those notes and the mission file on disk, byte
// for byte where a change is undone. kOkButton and kNoButton index the message box's buttons.
constexpr int kOkButton = 1;
constexpr int kNoButton = 3;

// A mission of `levels` levels whose level n has marker byte 100 + n and, up to level 16, block
// kind n at cell (n, n): each level can be told apart from the others in the file.
void WriteNumberedMission(const TempFolder& folder, const std::string& name, int levels,
                          uint8_t order) {
    // Starts from a real zero-level mission with the given order byte, so header and layout come
    // from the editor's own writer; only the level store is patched.
    WriteTestMission(folder.Path(), name, 0, order);
    std::string bytes = ReadTextFile(folder / ("Levels/" + name + ".map"));
    tMissionFile file{};
    std::memcpy(&file, bytes.data(), sizeof file);
    file.store.count = levels;
    for (int n = 1; n <= levels; ++n) {
        file.store.Level(n).marker = static_cast<uint8_t>(100 + n);
        // Cell (n, n) exists only up to kLevelRows, so later levels differ by marker alone.
        if (n <= kLevelRows) file.store.Level(n).Cell(n, n) = static_cast<uint8_t>(n);
    }
    bytes.assign(reinterpret_cast<const char*>(&file), sizeof file);
    WriteTextFile(folder / ("Levels/" + name + ".map"), bytes);
}

void NoteSlots(const std::string& key) {
    // The note reads "key count N slot S", so NoteValue(notes, key) yields "count N slot S": the
    // store's level count and the selected slot.
    Note(key + " count " + std::to_string(MissionLevels.count) + " slot " +
         std::to_string(SaveLoadMode->SelectedSlot));
}

TEST(EditorMission, CreatingTypedInLowerCaseAndSavingWritesTheWholeFile) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // The lambda runs in the editor's child; steps fire in order once their mode is active, and
    // ChildBackend() reaches the same backend from lambdas that capture nothing.
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        RunSteps(backend, {
            {When(MissionListMode), [] { CreateMissionFromList(ChildBackend(), "test"); }},
            {When(MainMode),
             [] {
                 Note("mission " + CurrentMission);
                 // Kind 5 stays selected for the first and last grid cells before kind 12 goes to
                 // (4, 9).
                 ClickKind(ChildBackend(), 5);
                 ClickCell(ChildBackend(), 1, 1);
                 ClickCell(ChildBackend(), 16, 16);
                 ClickKind(ChildBackend(), 12);
                 ClickCell(ChildBackend(), 4, 9);
             }},
            {When(MainMode),
             [] {
                 // Noted before saving, so the file's level 1 can be compared with exactly this
                 // grid after the run.
                 Note("level " + LevelText(EditLevel));
                 SaveScreenshot(ChildBackend(), "editor_main");
                 ClickButton(ChildBackend(), MainMode, tMainMode::kSaveButton);
             }},
            {When(SaveLoadMode),
             [] {
                 SaveScreenshot(ChildBackend(), "editor_save_level");
                 // A new mission has no levels and slot 1 is selected, so Carry out saves the grid
                 // as level 1 and returns to the main screen.
                 ClickButton(ChildBackend(), SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MainMode),
             [] {
                 NoteSlots("saved");
                 ClickButton(ChildBackend(), MainMode, tMainMode::kLoadButton);
             }},
            {When(SaveLoadMode),
             [] {
                 SaveScreenshot(ChildBackend(), "editor_load_level");
                 ChildBackend().PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "mission"), "TEST");
    EXPECT_EQ(NoteValue(notes, "saved"), "count 1 slot 1");
    const std::vector<uint8_t> bytes = MissionBytes(folder, "TEST");
    // Even with one level the file has the full fixed size.
    ASSERT_EQ(bytes.size(), kMissionFileSize);
    const tMissionFile file = ReadMissionFile(folder, "TEST");
    EXPECT_EQ(int{file.order}, 1);
    // The header is a length byte followed by that many characters, here 7 and "Default".
    EXPECT_EQ(file.header[0], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.header + 1), 7), "Default");
    EXPECT_EQ(int{file.store.count}, 1);
    const tLevelRecord& saved = file.store.levels[0];
    EXPECT_EQ(LevelText(saved), NoteValue(notes, "level"));
    EXPECT_EQ(saved.marker, kNewLevelMarker);
    EXPECT_EQ(saved.Cell(1, 1), 5);
    EXPECT_EQ(saved.Cell(16, 16), 5);
    EXPECT_EQ(saved.Cell(4, 9), 12);
    // No temporary file may be left beside the mission after saving.
    EXPECT_FALSE(PathExists(folder / "Levels/TEST.map.tmp"));
}

TEST(EditorSaveLoad, AppendReplaceDeleteAndLoad) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // Levels with markers 101 to 103, order byte 4.
    WriteNumberedMission(folder, "THREE", 3, 4);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            // Opening a mission puts its level 1 on the editing screen.
            {When(MissionListMode),
             [&b] { ClickMissionRow(b, "THREE"); }},
            {When(MainMode),
             [&b] {
                 // Marker 101 and cell (1, 1) = 1 show level 1 of the file was loaded into the
                 // grid.
                 Note("opened " + CurrentMission + " order " + std::to_string(MissionOrder) +
                      " marker " + std::to_string(EditLevel.marker) + " cell " +
                      std::to_string(EditLevel.Cell(1, 1)));
                 // Kind 9 at (8, 8) marks the grid wherever it is saved; level 1's own cell (1, 1)
                 // stays in it.
                 ClickKind(b, 9);
                 ClickCell(b, 8, 8);
                 ClickButton(b, MainMode, tMainMode::kSaveButton);
             }},
            // Slot 7 of a mission of three: appended as level 4, slot 4 selected.
            {When(SaveLoadMode),
             [&b] {
                 NoteSlots("first opening");
                 // Slot 7 lies past the third level, so the grid is appended as level 4 and the
                 // selection moves to slot 4.
                 ClickSlot(b, 7);
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MainMode),
             [&b] {
                 NoteSlots("appended");
                 // Kind 9 is still selected, so (9, 9) tells the two saves apart: the appended
                 // level has only (8, 8), the replacing one both.
                 ClickCell(b, 9, 9);
                 ClickButton(b, MainMode, tMainMode::kSaveButton);
             }},
            // The window opens where it was left; slot 3 is taken: the question, then no.
            {When(SaveLoadMode),
             [&b] {
                 NoteSlots("reopened at");
                 // Slot 3 holds a level, so Carry out asks first; No leaves level 3 with cell (3,
                 // 3) = 3 but leaves slot 3 selected.
                 ClickSlot(b, 3);
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MesMode),
             [&b] {
                 Note("question " + MesMode->Title + " / " + MesMode->Line1 + " / " +
                      MesMode->Line2);
                 SaveScreenshot(b, "editor_replace_question");
                 ClickButton(b, MesMode, kNoButton);
             }},
            {When(SaveLoadMode),
             [&b] {
                 NoteSlots("after no");
                 Note("level 3 cell " + std::to_string(MissionLevels.Level(3).Cell(3, 3)));
                 // Carry out asks again and Return accepts, so level 3 becomes the grid and the
                 // window closes.
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MesMode), [&b] { b.PostKey(VK_RETURN, 13); }},
            {When(MainMode), [&b] { ClickButton(b, MainMode, tMainMode::kLoadButton); }},
            // Delete level 2 of 4, answering yes with a right click on the slot first.
            {When(SaveLoadMode),
             [&b] {
                 // Middle of slot 2: slots start at offset (238, 82) and are 36 by 24, hence 238 +
                 // 36 + 18 and 82 + 12.
                 const int x = SaveLoadMode->X + 238 + 36 + 18;
                 const int y = SaveLoadMode->Y + 82 + 12;
                 b.PostMouseMove(x, y);
                 b.PostButtonDown(PointerButton::Right, x, y);
                 b.PostButtonUp(PointerButton::Right, x, y);
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kDeleteButton);
             }},
            {When(MesMode),
             [&b] {
                 Note("delete " + MesMode->Title + " / " + MesMode->Line1);
                 b.PostKey(VK_RETURN, 13);
             }},
            // Slot 4 is now empty: loading it tells so and the window stays.
            {When(SaveLoadMode),
             [&b] {
                 // With level 2 gone, levels 3 and 4 move down one, so the count is 3 and selected
                 // slot 4 is now empty.
                 NoteSlots("deleted");
                 SaveScreenshot(b, "editor_load_empty_slot");
                 // Loading an empty slot raises a notice of kind 1 and the window stays open
                 // instead of returning to the main screen.
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MesMode),
             [&b] {
                 Note("load " + MesMode->Title + " / " + MesMode->Line1 + " kind " +
                      std::to_string(MesMode->Kind));
                 SaveScreenshot(b, "editor_nothing_to_load");
                 b.PostKey(VK_RETURN, 13);
             }},
            {When(SaveLoadMode),
             [&b] {
                 ClickSlot(b, 1);
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MainMode),
             [&b] {
                 Note("loaded " + LevelText(EditLevel));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "opened"), "THREE order 4 marker 101 cell 1");
    EXPECT_EQ(NoteValue(notes, "first opening"), "count 3 slot 1");
    EXPECT_EQ(NoteValue(notes, "appended"), "count 4 slot 4");
    EXPECT_EQ(NoteValue(notes, "reopened at"), "count 4 slot 4");
    EXPECT_EQ(NoteValue(notes, "question"), "REPLACE LEVEL / Replace the level in this slot? / ");
    EXPECT_EQ(NoteValue(notes, "after no"), "count 4 slot 3");
    EXPECT_EQ(NoteValue(notes, "level 3 cell"), "3");
    EXPECT_EQ(NoteValue(notes, "delete"), "DELETE LEVEL / Really delete this level?");
    EXPECT_EQ(NoteValue(notes, "deleted"), "count 3 slot 4");
    EXPECT_EQ(NoteValue(notes, "load"), "EMPTY SLOT / There is no level in this slot. kind 1");

    // On disk: level 1, then the replaced level 3 and the appended level in slots 2 and 3.
    const tMissionFile file = ReadMissionFile(folder, "THREE");
    ASSERT_EQ(MissionBytes(folder, "THREE").size(), kMissionFileSize);
    EXPECT_EQ(int{file.order}, 4);
    EXPECT_EQ(int{file.store.count}, 3);
    // Level 2 is the grid that replaced old level 3, with (8, 8) and (9, 9) set and (3, 3) gone;
    // level 3 is the grid appended before (9, 9) was set.
    EXPECT_EQ(file.store.Level(1).Cell(1, 1), 1);
    EXPECT_EQ(file.store.Level(2).Cell(8, 8), 9);
    EXPECT_EQ(file.store.Level(2).Cell(9, 9), 9);
    EXPECT_EQ(file.store.Level(2).Cell(3, 3), 0);
    EXPECT_EQ(file.store.Level(3).Cell(8, 8), 9);
    EXPECT_EQ(file.store.Level(3).Cell(9, 9), 0);
    // Record 20 keeps its bytes; record 4 took the old record 5.
    EXPECT_EQ(file.store.Level(4).marker, 0);
    // Loading copies the whole record, marker byte included.
    EXPECT_EQ(NoteValue(notes, "loaded"), LevelText(file.store.Level(1)));
}

// The levels of a store by number, "G" for the grid the editor drew (kind 9 at (8, 8)).
std::string Order(const tMissionLevels& store) {
    // Marker 100 + n prints as n, so "1 3 2 4" means levels 2 and 3 swapped; a numbered level's
    // cell (8, 8) is at most 8, so 9 there only comes from the editor's grid.
    std::string order;
    // Clamping the count keeps the walk inside the store even when the count byte is out of range.
    for (int n = 1; n <= std::clamp(int{store.count}, 0, kMaxMissionLevels); ++n) {
        const tLevelRecord& level = store.Level(n);
        order += (order.empty() ? "" : " ") +
                 (level.Cell(8, 8) == 9 ? std::string("G") : std::to_string(level.marker - 100));
    }
    return order;
}

// "1 2 ... levels": a numbered mission in its first order.
std::string Numbered(int levels) {
    std::string order;
    for (int n = 1; n <= levels; ++n) order += (n == 1 ? "" : " ") + std::to_string(n);
    return order;
}

std::string FileOrder() {
    tMissionLevels store{};
    try {
        // Reads mission ORDER through the editor's own reader; a throw gives "unreadable", which
        // matches no expected order.
        ReadMission("ORDER", store);
    } catch (const std::exception&) {
        return "unreadable";
    }
    return Order(store);
}

TEST(EditorSaveWindow, MovesAndInsertsRewriteTheMissionFile) {
    struct Case {
        const char* what;
        int levels;
        int slot;
        int button;
        std::string order;    // the file's levels afterwards
        int selected;         // the slot selected afterwards
        bool closes;          // the window closes (the grid is then saved)
        std::string notice;   // title / line 1 of a notice, empty when none
        bool blocked = false; // a folder stands in the file's way while the window is open
    };
    // A move swaps the selected level with its neighbour and the selection follows: slot 3 earlier
    // turns 1 2 3 4 into 1 3 2 4 with slot 2 selected. Insert puts the grid before the selected
    // slot and closes the window; before empty slot 9 of four levels it lands as level 5. Moves at
    // either end, from an empty slot, into a full mission or onto a blocked file leave order and
    // selection unchanged.
    const Case cases[] = {
        {"slot 3 one earlier", 4, 3, tSaveLoadMode::kEarlierButton, "1 3 2 4", 2, false, ""},
        {"slot 2 one later", 4, 2, tSaveLoadMode::kLaterButton, "1 3 2 4", 3, false, ""},
        {"the first level earlier stays", 4, 1, tSaveLoadMode::kEarlierButton, "1 2 3 4", 1,
         false, ""},
        {"the last level later stays", 4, 4, tSaveLoadMode::kLaterButton, "1 2 3 4", 4, false,
         ""},
        {"an empty slot has nothing to move", 4, 7, tSaveLoadMode::kLaterButton, "1 2 3 4", 7,
         false, ""},
        {"the grid inserted before slot 2", 4, 2, tSaveLoadMode::kInsertButton, "1 G 2 3 4", 2,
         true, ""},
        {"the grid inserted before slot 1", 4, 1, tSaveLoadMode::kInsertButton, "G 1 2 3 4", 1,
         true, ""},
        {"inserted before an empty slot, the grid follows the last level", 4, 9,
         tSaveLoadMode::kInsertButton, "1 2 3 4 G", 5, true, ""},
        {"a full mission takes no insert", 20, 5, tSaveLoadMode::kInsertButton,
         Numbered(20), 5, false,
         "MISSION FULL / A mission holds 20 levels."},
        {"a move the file cannot take leaves the order as it was", 4, 3,
         tSaveLoadMode::kEarlierButton, "1 2 3 4", 3, false, "SAVE FAILED / Can't save mission ORDER",
         true},
        {"an insert the file cannot take leaves the mission as it was", 4, 2,
         tSaveLoadMode::kInsertButton, "1 2 3 4", 2, false,
         "SAVE FAILED / Can't save mission ORDER", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder and child run, so no case sees another's file.
        TempFolder folder;
        PrepareProgramFolder(folder);
        WriteNumberedMission(folder, "ORDER", c.levels, 3);
        // The starting bytes, to show that a move and its reverse restore the file exactly.
        const std::vector<uint8_t> before = MissionBytes(folder, "ORDER");
        const ChildRun run = RunEditor(folder, [&c](HeadlessBackend& b) {
            TraceModes(b);
            // Removes the folder standing at the file's path and puts the kept file back, so later
            // reads and moves see the real mission.
            const auto unblock = [&c] {
                if (c.blocked) {
                    fs::remove_all("Levels/ORDER.map");
                    fs::rename("Levels/ORDER.kept", "Levels/ORDER.map");
                }
            };
            std::vector<EditorStep> steps = {
                {When(MissionListMode), [&b] { ClickMissionRow(b, "ORDER"); }},
                {When(MainMode),
                 [&b] {
                     ClickKind(b, 9);
                     ClickCell(b, 8, 8);
                     ClickButton(b, MainMode, tMainMode::kSaveButton);
                 }},
                {When(SaveLoadMode), [&b, &c] {
                     // The file is moved aside and a folder takes its name while the window is
                     // open, so the save that a move or insert triggers cannot write it.
                     if (c.blocked) {
                         fs::rename("Levels/ORDER.map", "Levels/ORDER.kept");
                         fs::create_directories("Levels/ORDER.map");
                     }
                     ClickSlot(b, c.slot);
                     ClickButton(b, SaveLoadMode, c.button);
                 }}};
            // Only cases with a notice expect the message box; it is noted and closed with OK
            // before the next step.
            if (!c.notice.empty())
                steps.push_back({When(MesMode), [&b] {
                                     Note("notice " + MesMode->Title + " / " + MesMode->Line1);
                                     ClickButton(b, MesMode, kOkButton);
                                 }});
            if (c.closes) {
                // The grid went into the mission: leaving asks nothing.
                steps.push_back({When(MainMode), [&b] {
                                     // The selection is read from SaveLoadMode although the main
                                     // screen is active.
                                     Note("selected " + std::to_string(SaveLoadMode->SelectedSlot));
                                     Note("memory " + Order(MissionLevels));
                                     ClickButton(b, MainMode, tMainMode::kLeaveButton);
                                 }});
            } else {
                // A move is taken back by the move the other way, to the byte.
                steps.push_back({When(SaveLoadMode), [&b, &c, unblock] {
                                     // Restored before FileOrder reads it; in the blocked cases
                                     // memory must still hold 1 2 3 4, the move or insert dropped
                                     // with the failed save.
                                     unblock();
                                     Note("selected " + std::to_string(SaveLoadMode->SelectedSlot));
                                     Note("memory " + Order(MissionLevels));
                                     Note("order " + FileOrder());
                                     // Only a move that changed the order is reversed, with the
                                     // opposite button on the selection that followed the level.
                                     if (c.order != Numbered(c.levels))
                                         ClickButton(b, SaveLoadMode,
                                                     c.button == tSaveLoadMode::kEarlierButton
                                                         ? tSaveLoadMode::kLaterButton
                                                         : tSaveLoadMode::kEarlierButton);
                                 }});
                steps.push_back({When(SaveLoadMode), [&b] {
                                     Note("back " + FileOrder());
                                     b.PostClose();
                                 }});
            }
            RunSteps(b, std::move(steps));
        });
        EXPECT_EQ(run.exitCode, 0);
        const std::vector<std::string> notes = Notes(folder);
        EXPECT_EQ(NoteValue(notes, "notice"), c.notice);
        EXPECT_EQ(NoteValue(notes, "selected"), std::to_string(c.selected));
        EXPECT_EQ(NoteValue(notes, "memory"), c.order);
        const tMissionFile file = ReadMissionFile(folder, "ORDER");
        ASSERT_EQ(MissionBytes(folder, "ORDER").size(), kMissionFileSize);
        // Moves and inserts rewrite levels only; the order byte written at the start survives.
        EXPECT_EQ(int{file.order}, 3);
        if (c.closes) {
            EXPECT_EQ(Order(file.store), c.order);
            const std::vector<std::string> modes = ModeSequence(notes);
            // TraceModes noted every mode, so no Message entry means the insert raised neither a
            // question nor a notice.
            EXPECT_EQ(std::count(modes.begin(), modes.end(), "Message"), 0);
        } else {
            EXPECT_EQ(NoteValue(notes, "order"), c.order);
            EXPECT_EQ(NoteValue(notes, "back"), Numbered(c.levels));
            // Compared in full, not by order alone: the reverse move must restore every byte,
            // markers and unused records included.
            EXPECT_EQ(MissionBytes(folder, "ORDER"), before);
        }
        EXPECT_FALSE(PathExists(folder / "Levels/ORDER.map.tmp"));
    }
}

} // namespace
