// Mission files that are not what the editor wrote: bytes that name no block kind, a file
// shorter than its level count says, and a file that cannot be read once the list is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"

namespace fs = std::filesystem;

namespace {

// Runs the editor in a child process on mission files written byte by byte, and drives it with
// RunSteps. Each step waits until a given mode is current, then clicks, and may write Note lines
// that the parent reads once the child has exited. The checks cover block kinds above 27, a file
// that ends before the levels its count promises, and a mission file replaced by a folder after
// the list was shown. Colours come from the child's presented frames, and saved files are read
// back with ReadMissionFile.
constexpr int kYesButton = 2;
// Message-mode buttons: 2 is clicked on the message that follows saving, 1 on the read-failure
// notice.
constexpr int kOkButton = 1;

void WriteMissionBytes(const TempFolder& folder, const std::string& name, const void* bytes,
                       size_t size) {
    // The bytes go into Levels/<name>.map unchanged, so a file can be any length, including one
    // cut short.
    WriteTextFile(folder / ("Levels/" + name + ".map"),
                  std::string(static_cast<const char*>(bytes), size));
}

bool Red(uint32_t colour) {
    // Accepts any strongly red colour rather than one exact value.
    return (colour >> 16) > 0xC0 && ((colour >> 8) & 0xFF) < 0x40 && (colour & 0xFF) < 0x40;
}

std::string Shown(int x, int y) {
    // Reads the colour the child presented at (x, y).
    return Red(PresentedColour(ChildBackend(), x, y)) ? "red" : "not red";
}

TEST(EditorDamagedMission, KindsAbove27AreShownMarkedAreNoCannonsAndAreKeptOnSave) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    static tMissionFile file;
    // Zeroed first, so every cell, level slot and header byte not set below is 0.
    std::memset(&file, 0, sizeof file);
    file.order = 1;
    file.store.count = 1;
    file.store.Level(1).marker = kNewLevelMarker;
    // Kinds 28, 100 and 255 are all above 27.
    file.store.Level(1).Cell(2, 2) = 28;
    file.store.Level(1).Cell(3, 3) = 100;
    file.store.Level(1).Cell(4, 4) = 255;
    WriteMissionBytes(folder, "ODD", &file, sizeof file);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        // The left edge of the mark inside cell (row, col), half way down.
        const auto markInCell = [](int row, int col) {
            return Shown(kGridLeft + (col - 1) * kCellWidth + 3,
                         kGridTop + (row - 1) * kCellHeight + kCellHeight / 2);
        };
        RunSteps(backend, {
            {When(MissionListMode), [&b] { ClickMissionRow(b, "ODD"); }},
            {When(MainMode),
             [&b, markInCell] {
                 // The three odd kinds must show the red mark, and an empty cell must not.
                 Note("grid " + markInCell(2, 2) + " " + markInCell(3, 3) + " " +
                      markInCell(4, 4) + " empty cell " + markInCell(6, 6));
                 SaveScreenshot(b, "editor_unknown_kinds");
                 // A cannon above an unknown kind: it is no cannon, so nothing refuses this.
                 ClickKind(b, 12);
                 // Cell (1, 2) sits directly above the odd kind at (2, 2).
                 ClickCell(b, 1, 2);
             }},
            {When(MainMode),
             [&b] {
                 // The noted cell value shows whether kind 12 was placed.
                 Note("cannon above " + std::to_string(EditLevel.Cell(1, 2)));
                 ClickButton(b, MainMode, tMainMode::kSaveButton);
             }},
            {When(SaveLoadMode),
             [&b] {
                 // Cell (3, 3) of the preview, 12 × 6 pixels from (8 + 12 c, 58 + 6 r).
                 Note("preview " + Shown(SaveLoadMode->X + 8 + 12 * 3, SaveLoadMode->Y + 58 + 6 * 3 + 3));
                 // The next step answers the message that follows with yes.
                 ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton);
             }},
            {When(MesMode), [&b] { ClickButton(b, MesMode, kYesButton); }},
            {When(MainMode), [&b] { b.PostClose(); }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "grid"), "red red red empty cell not red");
    EXPECT_EQ(NoteValue(notes, "cannon above"), "12");
    EXPECT_EQ(NoteValue(notes, "preview"), "red");
    // Saving keeps the bytes it does not know: the designer erases them, the editor does not.
    const tMissionFile saved = ReadMissionFile(folder, "ODD");
    // The save still holds one level, with the odd bytes where they were and the cannon at (1, 2).
    EXPECT_EQ(int{saved.store.count}, 1);
    EXPECT_EQ(saved.store.Level(1).Cell(2, 2), 28);
    EXPECT_EQ(saved.store.Level(1).Cell(3, 3), 100);
    EXPECT_EQ(saved.store.Level(1).Cell(4, 4), 255);
    EXPECT_EQ(saved.store.Level(1).Cell(1, 2), 12);
}

TEST(EditorDamagedMission, AShortFileShowsNoLevelsOfTheMissionBeforeAndSavesNone) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // Order byte, header and a level count of 2, and not one level.
    static tMissionFile file;
    std::memset(&file, 0, sizeof file);
    file.order = 1;
    file.store.count = 2;
    WriteMissionBytes(folder, "SHORT", &file, kMissionStoreOffset + 4);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        // TUTORIAL, with more than one level, is loaded before SHORT. Its grid is cleared and cell
        // (5, 5) is drawn, which gives kind 1.
        RunSteps(backend, {
            {When(MissionListMode), [&b] { ClickMissionRow(b, "TUTORIAL"); }},
            {When(MainMode),
             [&b] {
                 Note("tutorial levels " + std::to_string(MissionLevels.count > 1));
                 ClickButton(b, MainMode, tMainMode::kClearButton);
                 ClickCell(b, 5, 5);
                 ClickButton(b, MainMode, tMainMode::kMissionsButton);
             }},
            {When(MissionListMode), [&b] { ClickMissionRow(b, "SHORT"); }},
            {When(MainMode),
             [&b] {
                 // SHORT must load with a level count of 0, neither the two its header claims nor
                 // TUTORIAL's.
                 Note("short levels " + std::to_string(MissionLevels.count));
                 ClickButton(b, MainMode, tMainMode::kSaveButton);
             }},
            {When(SaveLoadMode),
             [&b] { ClickButton(b, SaveLoadMode, tSaveLoadMode::kCarryOutButton); }},
            {When(MainMode), [&b] { b.PostClose(); }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "tutorial levels"), "1");
    EXPECT_EQ(NoteValue(notes, "short levels"), "0");
    const tMissionFile saved = ReadMissionFile(folder, "SHORT");
    // Saving writes only the drawn grid, as level 1.
    EXPECT_EQ(int{saved.store.count}, 1);
    tLevelRecord drawn{kNewLevelMarker, {}};
    // The marker is copied from the saved level, so the comparison covers only the cells.
    drawn.marker = saved.store.Level(1).marker;
    drawn.Cell(5, 5) = 1;
    EXPECT_EQ(LevelText(saved.store.Level(1)), LevelText(drawn));
    // No slot carries a level of the mission opened before.
    for (int level = 2; level <= kMaxMissionLevels; ++level)
        EXPECT_EQ(LevelText(saved.store.Level(level)), LevelText(tLevelRecord{})) << level;
}

TEST(EditorDamagedMission, AFileUnreadableAfterTheListIsShownGivesANoticeAndKeepsTheGrid) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // ORDERED gets 2 levels and order 7, the values checked at the end.
    WriteTestMission(folder.Path(), "ORDERED", 2, 7);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode), [&b] { ClickMissionRow(b, "ORDERED"); }},
            {When(MainMode),
             [&b] {
                 // Drawing cell (5, 5) makes a change that the failed load must not discard.
                 ClickCell(b, 5, 5);
                 ClickButton(b, MainMode, tMainMode::kMissionsButton);
             }},
            {When(MissionListMode),
             [&b] {
                 // Unreadable for anyone, root too: a folder where the file was.
                 fs::remove("Levels/TUTORIAL.map");
                 fs::create_directory("Levels/TUTORIAL.map");
                 ClickMissionRow(b, "TUTORIAL");
             }},
            {When(MesMode),
             [&b] {
                 // The notice's title and first line are noted for the parent.
                 Note("notice " + MesMode->Title + " / " + MesMode->Line1);
                 SaveScreenshot(b, "editor_mission_unreadable");
                 ClickButton(b, MesMode, kOkButton);
             }},
            {When(MissionListMode),
             [&b] { ClickButton(b, MissionListMode, tChooseMode::kCloseButton); }},
            {When(MainMode),
             [&b] {
                 // After the notice and the closed list, ORDERED must still be loaded with its
                 // levels, its order and the drawn cell.
                 Note("after " + CurrentMission + " levels " +
                      std::to_string(MissionLevels.count) + " order " +
                      std::to_string(MissionOrder) + " cell " +
                      std::to_string(EditLevel.Cell(5, 5)));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    // The read failure is handled as a notice, with no fatal report.
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "notice"), "READ FAILED / Can't read mission TUTORIAL");
    EXPECT_EQ(NoteValue(notes, "after"), "ORDERED levels 2 order 7 cell 1");
}

} // namespace
