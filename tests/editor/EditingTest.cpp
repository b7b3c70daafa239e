// Editing on the grid through the mouse and keys: the cannon rules and their messages, erasing,
// painting by dragging, and undo and redo across a Clear.
#include <gtest/gtest.h>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace {

// Reads the kinds of the listed columns of one row of EditLevel as the child holds them when the
// note is made, joined by single spaces; after the painting below, Cells(2, {1, 2, 3, 4}) gives "4
// 0 0 4".
std::string Cells(int row, std::initializer_list<int> cols) {
    std::string text;
    for (const int col : cols) text += (text.empty() ? "" : " ") + std::to_string(EditLevel.Cell(row, col));
    return text;
}

// Each step builds on the one before it. The refusals leave the grid unchanged, the later strokes
// build rows 2 and 4, and the undos and redos then walk back through exactly those strokes and the
// Clear. Adding or removing a step shifts every later expectation.
TEST(EditorEditing, CannonRulesEraseDragPaintingAndUndoAcrossClear) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode), [&b] { CreateMissionFromList(b, "paint"); }},
            {When(MainMode),
             [&b] {
                 // Kind 12 is the kind the cannon refusals name, and row 16 is the bottom row, so
                 // this click brings up the notice instead of changing the cell.
                 ClickKind(b, 12);
                 ClickCell(b, 16, 3);
             }},
            {When(MesMode),
             [&b] {
                 Note("last row " + MesMode->Line1 + " / " + MesMode->Line2);
                 SaveScreenshot(b, "editor_cannon_refused");
                 // Space dismisses the notice, and the next step waits for the editing screen
                 // again.
                 b.PostKey(VK_SPACE, ' ');
             }},
            {When(MainMode),
             [&b] {
                 Note("row 16 " + Cells(16, {3}));
                 // Cannons at (15, 3) and (15, 4) stand side by side and are allowed; (14, 3) then
                 // stands directly above (15, 3) and is refused.
                 ClickCell(b, 15, 3);
                 ClickCell(b, 15, 4);
                 ClickCell(b, 14, 3);
             }},
            {When(MesMode),
             [&b] {
                 Note("stacked " + MesMode->Title + " / " + MesMode->Line1 + " / " + MesMode->Line2);
                 b.PostKey(VK_SPACE, ' ');
             }},
            {When(MainMode),
             [&b] {
                 Note("cannons " + Cells(15, {3, 4}) + " above " + Cells(14, {3}));
                 ClickKind(b, 2);
                 // A block is allowed in the bottom row and above a cannon, so (16, 3) and (14, 3)
                 // both take kind 2; the right click on (15, 4) then empties that cannon's cell.
                 ClickCell(b, 16, 3);
                 ClickCell(b, 14, 3);
                 ClickCell(b, 15, 4, true);
                 // Outside the grid and the palette a right click changes nothing.
                 b.PostButtonDown(PointerButton::Right, 125, 595);
                 b.PostButtonUp(PointerButton::Right, 125, 595);
             }},
            {When(MainMode),
             [&b] {
                 Note("blocks " + Cells(16, {3}) + " " + Cells(14, {3}) + " erased " +
                      Cells(15, {4}));
                 ClickKind(b, 4);
                 // The left drag fills row 2, columns 1 to 4, with kind 4, and the right drag
                 // empties columns 2 and 3. The kind 11 drag is expected to fill only its first
                 // cell, giving "11 0 0".
                 DragAlongRow(b, 2, 1, 4, false);
                 DragAlongRow(b, 2, 2, 3, true);
                 ClickKind(b, 11);
                 DragAlongRow(b, 4, 1, 3, false);
             }},
            {When(MainMode),
             [&b] {
                 Note("painted " + Cells(2, {1, 2, 3, 4}) + " cannon drag " + Cells(4, {1, 2, 3}));
                 // Records the whole level before the Clear, so the first undo can be compared
                 // with it in full.
                 Note("before clear " + LevelText(EditLevel));
                 ClickButton(b, MainMode, tMainMode::kClearButton);
             }},
            {When(MainMode),
             [&b] {
                 Note("cleared " + LevelText(EditLevel));
                 PressWithControl(b, 'Z');
             }},
            {When(MainMode),
             [&b] {
                 Note("undo clear " + LevelText(EditLevel));
                 // Each Ctrl+Z removes one stroke, in reverse order: first the Clear, then the
                 // kind 11 drag, then the right drag, as the expectations below show.
                 PressWithControl(b, 'Z');
             }},
            {When(MainMode),
             [&b] {
                 Note("undo cannon " + Cells(4, {1}) + " row 2 " + Cells(2, {1, 2, 3, 4}));
                 PressWithControl(b, 'Z');
             }},
            {When(MainMode),
             [&b] {
                 Note("undo right drag " + Cells(2, {1, 2, 3, 4}));
                 PressWithControl(b, 'Y');
             }},
            // One key per step: a key reaches the screen when the pump is idle, so a second press
            // already waiting would take the first one's place.
            {When(MainMode), [&b] { PressWithControl(b, 'Y'); }},
            {When(MainMode),
             [&b] {
                 Note("redo twice " + Cells(2, {1, 2, 3, 4}) + " cannon " + Cells(4, {1}));
                 // With Shift, Ctrl+Z redoes the way Ctrl+Y does. After the two redos, the next
                 // redo is the Clear, so the level ends empty again.
                 PressWithControl(b, 'Z', true);
             }},
            {When(MainMode),
             [&b] {
                 Note("redo clear " + LevelText(EditLevel));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "last row"), "You cannot place a cannon / in the bottom row.");
    EXPECT_EQ(NoteValue(notes, "row 16"), "0");
    EXPECT_EQ(NoteValue(notes, "stacked"),
              "NOT ALLOWED / You cannot place a cannon / directly above or below another.");
    EXPECT_EQ(NoteValue(notes, "cannons"), "12 12 above 0");
    EXPECT_EQ(NoteValue(notes, "blocks"), "2 2 erased 0");
    EXPECT_EQ(NoteValue(notes, "painted"), "4 0 0 4 cannon drag 11 0 0");
    // An empty level as text is the new-level marker followed by every cell at zero; this is what
    // Clear leaves, and what redoing the Clear gives back.
    const std::string empty = LevelText(tLevelRecord{kNewLevelMarker, {}});
    EXPECT_EQ(NoteValue(notes, "cleared"), empty);
    EXPECT_EQ(NoteValue(notes, "undo clear"), NoteValue(notes, "before clear"));
    EXPECT_EQ(NoteValue(notes, "undo cannon"), "0 row 2 4 0 0 4");
    EXPECT_EQ(NoteValue(notes, "undo right drag"), "4 4 4 4");
    EXPECT_EQ(NoteValue(notes, "redo twice"), "4 0 0 4 cannon 11");
    EXPECT_EQ(NoteValue(notes, "redo clear"), empty);
}

TEST(EditorScreens, FullLevelOnTheEditingScreen) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode),
             [&b] {
                 SaveScreenshot(b, "editor_mission_list");
                 ClickMissionRow(b, "FORTRESS");
             }},
            {When(MainMode),
             [&b] {
                 int filled = 0;
                 for (const uint8_t cell : EditLevel.cells) filled += cell != kEmptyKind;
                 // to_string of the bool writes "1" when any cell of the opened mission is filled
                 // and "0" when none is.
                 Note("filled " + std::to_string(filled > 0));
                 ClickKind(b, 14);
             }},
            {When(MainMode),
             [&b] {
                 SaveScreenshot(b, "editor_main_fortress");
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(NoteValue(Notes(folder), "filled"), "1");
}

} // namespace
