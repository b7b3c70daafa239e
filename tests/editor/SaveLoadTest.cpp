// Saving, loading and deleting levels through the save and load window, and what lands in the
// mission file at each step.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace {

constexpr int kNoButton = 3;

// A mission of `levels` levels whose level n has block kind n at cell (n, n): each level can
// be told apart from the others in the file.
void WriteNumberedMission(const TempFolder& folder, const std::string& name, int levels,
                          uint8_t order) {
    WriteTestMission(folder.Path(), name, 0, order);
    std::string bytes = ReadTextFile(folder / ("Levels/" + name + ".map"));
    tMissionFile file{};
    std::memcpy(&file, bytes.data(), sizeof file);
    file.store.count = levels;
    for (int n = 1; n <= levels; ++n) {
        file.store.Level(n).marker = static_cast<uint8_t>(100 + n);
        file.store.Level(n).Cell(n, n) = static_cast<uint8_t>(n);
    }
    bytes.assign(reinterpret_cast<const char*>(&file), sizeof file);
    WriteTextFile(folder / ("Levels/" + name + ".map"), bytes);
}

void NoteSlots(const std::string& key) {
    Note(key + " count " + std::to_string(MissionLevels.count) + " slot " +
         std::to_string(SaveLoadMode->SelectedSlot));
}

TEST(EditorMission, CreatingTypedInLowerCaseAndSavingWritesTheWholeFile) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        RunSteps(backend, {
            {When(MissionListMode), [] { CreateMissionFromList(ChildBackend(), "test"); }},
            {When(MainMode),
             [] {
                 Note("mission " + CurrentMission);
                 ClickKind(ChildBackend(), 5);
                 ClickCell(ChildBackend(), 1, 1);
                 ClickCell(ChildBackend(), 16, 16);
                 ClickKind(ChildBackend(), 12);
                 ClickCell(ChildBackend(), 4, 9);
             }},
            {When(MainMode),
             [] {
                 Note("level " + LevelText(EditLevel));
                 SaveScreenshot(ChildBackend(), "editor_main");
                 ClickButton(ChildBackend(), MainMode, tMainMode::kSaveButton);
             }},
            {When(SaveLoadMode),
             [] {
                 SaveScreenshot(ChildBackend(), "editor_save_level");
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
    ASSERT_EQ(bytes.size(), kMissionFileSize);
    const tMissionFile file = ReadMissionFile(folder, "TEST");
    EXPECT_EQ(int{file.order}, 1);
    EXPECT_EQ(file.header[0], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.header + 1), 7), "Default");
    EXPECT_EQ(int{file.store.count}, 1);
    const tLevelRecord& saved = file.store.levels[0];
    EXPECT_EQ(LevelText(saved), NoteValue(notes, "level"));
    EXPECT_EQ(saved.marker, kNewLevelMarker);
    EXPECT_EQ(saved.Cell(1, 1), 5);
    EXPECT_EQ(saved.Cell(16, 16), 5);
    EXPECT_EQ(saved.Cell(4, 9), 12);
    EXPECT_FALSE(PathExists(folder / "Levels/TEST.map.tmp"));
}

TEST(EditorSaveLoad, AppendReplaceDeleteAndLoad) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    WriteNumberedMission(folder, "THREE", 3, 4);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            // Opening a mission puts its level 1 on the editing screen.
            {When(MissionListMode),
             [&b] { ClickMissionRow(b, "THREE"); }},
            {When(MainMode),
             [&b] {
                 Note("opened " + CurrentMission + " order " + std::to_string(MissionOrder) +
                      " marker " + std::to_string(EditLevel.marker) + " cell " +
                      std::to_string(EditLevel.Cell(1, 1)));
                 ClickKind(b, 9);
                 ClickCell(b, 8, 8);
                 ClickButton(b, MainMode, tMainMode::kSaveButton);
             }},
            // Slot 7 of a mission of three: appended as level 4, slot 4 selected.
            {When(SaveLoadMode),
             [&b] {
                 NoteSlots("first opening");
                 ClickSlot(b, 7);
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MainMode),
             [&b] {
                 NoteSlots("appended");
                 ClickCell(b, 9, 9);
                 ClickButton(b, MainMode, tMainMode::kSaveButton);
             }},
            // The window opens where it was left; slot 3 is taken: the question, then no.
            {When(SaveLoadMode),
             [&b] {
                 NoteSlots("reopened at");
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
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MesMode), [&b] { b.PostKey(VK_RETURN, 13); }},
            {When(MainMode), [&b] { ClickButton(b, MainMode, tMainMode::kLoadButton); }},
            // Delete level 2 of 4, answering yes with a right click on the slot first.
            {When(SaveLoadMode),
             [&b] {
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
                 NoteSlots("deleted");
                 SaveScreenshot(b, "editor_load_empty_slot");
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

} // namespace
