// The editing screen's tools on the whole grid, through its keys: painting in mirror images,
// flips, shifts, copy and paste. Each case starts from its own grid, acts, and is undone with
// one Ctrl+Z; a refused case shows its notice and changes nothing.
#include <gtest/gtest.h>

#include <map>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace {

using Cells = std::map<std::pair<int, int>, int>; // (row, col) -> kind, the rest empty

// Builds a level with the new-level marker, every cell empty except the listed (row, col) pairs,
// which are counted from 1 and given their kinds.
tLevelRecord LevelOf(const Cells& cells) {
    tLevelRecord level{kNewLevelMarker, {}};
    for (const auto& [cell, kind] : cells) level.Cell(cell.first, cell.second) = uint8_t(kind);
    return level;
}

struct GridCase {
    const char* what;
    Cells start;
    // A plain function pointer, so each case's input is a captureless lambda; it is given the
    // backend so that the steps it returns can capture it.
    std::vector<EditorStep> (*input)(HeadlessBackend&);
    Cells after;
    std::string notice; // "line 1 / line 2" of the refusal, empty when none is shown
    // The editing screen's status line expected after the input; empty means none.
    std::string status = "";
    const char* axes = ""; // the centre lines drawn over the grid: "|", "-", "+" or none
    const char* screenshot = nullptr;
};

// Wraps one action as a single step that waits for the editing screen.
std::vector<EditorStep> OnGrid(std::function<void()> action) {
    return {{When(MainMode), std::move(action)}};
}

// Sends an upper-case letter as the key code with its lower-case character; this is meant only for
// 'A' to 'Z'.
void PressKey(HeadlessBackend& b, char key) { b.PostKey(uint32_t(key), uint8_t(key - 'A' + 'a')); }

// Whether the presented pixel is the light blue of a mirror's centre line.
bool LightBlue(int x, int y) {
    const uint32_t colour = PresentedColour(ChildBackend(), x, y);
    const int r = int(colour >> 16), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
    // The thresholds accept any strong blue with fairly high green and low red, not one exact
    // colour.
    return b >= 200 && g >= 150 && r < 120;
}

std::string Axes() {
    const int middleX = kGridLeft + 8 * kCellWidth;
    const int middleY = kGridTop + 8 * kCellHeight;
    // Samples the line between columns 8 and 9, 5 pixels below the grid's top, and the line
    // between rows 8 and 9, 5 pixels right of its left edge; both lit gives "+", as when M and N
    // are both on.
    const bool vertical = LightBlue(middleX, kGridTop + 5);
    const bool horizontal = LightBlue(kGridLeft + 5, middleY);
    return vertical && horizontal ? "+" : vertical ? "|" : horizontal ? "-" : "";
}

// Runs every case in one editor run, one after another on a new mission; the parent then
// compares what each left.
void RunGridCases(const std::vector<GridCase>& cases) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunEditor(folder, [&cases](HeadlessBackend& b) {
        std::vector<EditorStep> steps = {
            {When(MissionListMode), [&b] { CreateMissionFromList(b, "tools"); }}};
        for (size_t i = 0; i < cases.size(); ++i) {
            const GridCase& c = cases[i];
            // The case index keys every note of the case, as in "after 3", so the parent can pick
            // out each case's values.
            const std::string n = std::to_string(i);
            steps.push_back({When(MainMode), [&c] {
                                 // Both mirrors are switched off and the status cleared here, so a
                                 // case's M or N presses and messages never carry over into the
                                 // next case.
                                 MainMode->MirrorAcrossVertical = false;
                                 MainMode->MirrorAcrossHorizontal = false;
                                 MainMode->Status.clear();
                                 MainMode->ReplaceLevel(LevelOf(c.start));
                                 // History is cleared after loading the starting grid, so that
                                 // loading is no undo step and "steps" counts only what the case's
                                 // input did.
                                 MainMode->History.Clear();
                                 MainMode->Redraw(true);
                             }});
            for (EditorStep& step : c.input(b)) steps.push_back(std::move(step));
            // The notice step is added only for a case that expects a refusal; Space then returns
            // to the editing screen before the record step.
            if (!c.notice.empty())
                steps.push_back({When(MesMode), [&b, n] {
                                     Note("notice " + n + " " + MesMode->Line1 + " / " +
                                          MesMode->Line2);
                                     b.PostKey(VK_SPACE, ' ');
                                 }});
            steps.push_back({When(MainMode), [&b, &c, n] {
                                 if (c.screenshot) SaveScreenshot(b, c.screenshot);
                                 Note("after " + n + " " + LevelText(EditLevel));
                                 Note("status " + n + " " + MainMode->Status);
                                 Note("axes " + n + " " + Axes());
                                 // The undo count is noted before Ctrl+Z, and the level after the
                                 // undo is noted in the next step, once the key has reached the
                                 // screen.
                                 Note("steps " + n + " " +
                                      std::to_string(MainMode->History.UndoSteps()));
                                 PressWithControl(b, 'Z');
                             }});
            steps.push_back(
                {When(MainMode), [n] { Note("undone " + n + " " + LevelText(EditLevel)); }});
        }
        // After the last case the window is closed, which ends the run.
        steps.push_back({When(MainMode), [&b] { b.PostClose(); }});
        RunSteps(b, std::move(steps));
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    for (size_t i = 0; i < cases.size(); ++i) {
        const GridCase& c = cases[i];
        const std::string n = std::to_string(i);
        SCOPED_TRACE(c.what);
        // A case changes the level when its expected grid differs from its start; "H on a level
        // the same both ways" has equal grids, so it expects "0" steps.
        const bool changes = c.after != c.start;
        EXPECT_EQ(NoteValue(notes, "after " + n), LevelText(LevelOf(c.after)));
        // NoteValue gives "" when no notice note was written, which matches a case with no
        // expected notice.
        EXPECT_EQ(NoteValue(notes, "notice " + n), c.notice);
        EXPECT_EQ(NoteValue(notes, "status " + n), c.status);
        EXPECT_EQ(NoteValue(notes, "axes " + n), c.axes);
        // The whole action is one step, and a refused or empty one none.
        EXPECT_EQ(NoteValue(notes, "steps " + n), changes ? "1" : "0");
        // Every case, refused ones included, must be back at its starting grid after one Ctrl+Z.
        EXPECT_EQ(NoteValue(notes, "undone " + n), LevelText(LevelOf(c.start)));
    }
}

// Kinds 12 and 10 both count as cannons under the rules these cases check; kinds 2 and 4 do not.
constexpr int kBlock = 2;
constexpr int kOtherBlock = 4;
constexpr int kCannon = 12;
constexpr int kOtherCannon = 10;
// The second lines of the refusal notices, shared by the flip, shift and paste messages.
const std::string kBottomRow = "in the bottom row.";
const std::string kStacked = "directly above or below another.";

// The mirrored cell of (r, c) is (r, 17 - c) with M and (17 - r, c) with N; with both, each stroke
// touches four cells. Any image that would break a cannon rule is left as it was and counted in
// the status, while the clicked cell still changes.
TEST(EditorMirror, StrokesPaintTheirMirrorImagesAndCannonsKeepTheirRules) {
    RunGridCases({
        {"M: a block and its image across the vertical line", {},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 // M mirrors across the vertical line, so (3, 2) also paints (3, 17 - 2) = (3,
                 // 15).
                 PressKey(b, 'M');
                 ClickKind(b, kBlock);
                 ClickCell(b, 3, 2);
             });
         },
         {{{3, 2}, kBlock}, {{3, 15}, kBlock}}, "", "", "|", "editor_mirror_on"},
        {"M twice: the switch is off again", {},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'M');
                 // A second M turns the mirror off again, so only (3, 2) is painted.
                 PressKey(b, 'M');
                 ClickKind(b, kBlock);
                 ClickCell(b, 3, 2);
             });
         },
         {{{3, 2}, kBlock}}, ""},
        {"N: a right click erases a cell and its image across the horizontal line",
         {{{2, 5}, kOtherBlock}, {{15, 5}, kOtherBlock}, {{2, 12}, kOtherBlock}},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'N');
                 // With N, (2, 5) and its image (15, 5) are both erased; (2, 12) is no image of
                 // (2, 5) and stays.
                 ClickCell(b, 2, 5, true);
             });
         },
         {{{2, 12}, kOtherBlock}}, "", "", "-"},
        {"M and N: a dragged stroke paints four runs", {},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'M');
                 PressKey(b, 'N');
                 ClickKind(b, kOtherBlock);
                 // Row 4, columns 1 to 3, with images in columns 14 to 16 and in row 13: twelve
                 // cells, all in one undo step.
                 DragAlongRow(b, 4, 1, 3);
             });
         },
         {{{4, 1}, kOtherBlock},  {{4, 2}, kOtherBlock},  {{4, 3}, kOtherBlock},
          {{4, 14}, kOtherBlock}, {{4, 15}, kOtherBlock}, {{4, 16}, kOtherBlock},
          {{13, 1}, kOtherBlock}, {{13, 2}, kOtherBlock}, {{13, 3}, kOtherBlock},
          {{13, 14}, kOtherBlock}, {{13, 15}, kOtherBlock}, {{13, 16}, kOtherBlock}},
         "", "", "+"},
        {"N: a cannon's image in the bottom row is left as it was", {{{16, 5}, kBlock}},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'N');
                 ClickKind(b, kCannon);
                 // The image of (1, 5) is (16, 5), in the bottom row, so that cell keeps its block
                 // and the status names it.
                 ClickCell(b, 1, 5);
             });
         },
         {{{1, 5}, kCannon}, {{16, 5}, kBlock}}, "",
         "Mirror cell at row 16, column 5 left as it was: no cannon in the bottom row", "-"},
        {"M and N: the images below the horizontal line would stand under the cannons", {},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'M');
                 PressKey(b, 'N');
                 ClickKind(b, kCannon);
                 // The images of (8, 3) are (8, 14), (9, 3) and (9, 14); the last two would stand
                 // directly below a cannon, so two are left, as the status counts.
                 ClickCell(b, 8, 3);
             });
         },
         {{{8, 3}, kCannon}, {{8, 14}, kCannon}}, "",
         "2 mirror cells left as they were: no cannon directly above or below another", "+"},
        {"M: the image over a cannon already there is left", {{{6, 14}, kOtherCannon}},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'M');
                 ClickKind(b, kCannon);
                 // The image (5, 14) would stand directly above the cannon at (6, 14), so only (5,
                 // 3) is painted.
                 ClickCell(b, 5, 3);
             });
         },
         {{{5, 3}, kCannon}, {{6, 14}, kOtherCannon}}, "",
         "Mirror cell at row 5, column 14 left as it was: no cannon directly above or below "
         "another",
         "|"},
        {"M and N: images left for both rules", {{{2, 14}, kOtherCannon}},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'M');
                 PressKey(b, 'N');
                 ClickKind(b, kCannon);
                 // The images of (1, 3) are (1, 14), above the cannon at (2, 14), plus (16, 3) and
                 // (16, 14) in the bottom row: three cells left under both rules.
                 ClickCell(b, 1, 3);
             });
         },
         {{{1, 3}, kCannon}, {{2, 14}, kOtherCannon}}, "",
         "3 mirror cells left as they were: no cannon in the bottom row nor directly above or "
         "below another",
         "+", "editor_mirror_cells_left"},
        {"N: a click the rules refuse changes neither the cell nor its image", {},
         [](HeadlessBackend& b) {
             return OnGrid([&b] {
                 PressKey(b, 'N');
                 ClickKind(b, kCannon);
                 // Here the clicked cell itself breaks the bottom-row rule, so the notice shows
                 // and neither it nor its image changes.
                 ClickCell(b, 16, 4);
             });
         },
         {}, "You cannot place a cannon / " + kBottomRow, "", "-"},
    });
}

// The cases run in order in one editor run and share the copied grid. The first Ctrl+V finds
// nothing copied. The Ctrl+V after the first Ctrl+C pastes that grid. The final Ctrl+V pastes the
// stacked grid copied just before it. Ctrl+C itself changes nothing and is no step. A flip maps
// (r, c) to (r, 17 - c) with H or (17 - r, c) with V. A shift drops the row or column pushed off
// the edge. A flip or shift is refused when its result would break a cannon rule, even when the
// level already breaks it.
TEST(EditorLevelTools, FlipsShiftsCopyAndPasteRefuseWhatBreaksTheCannonRules) {
    RunGridCases({
        {"H flips left to right", {{{1, 1}, kBlock}, {{5, 3}, kCannon}, {{16, 16}, kOtherBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressKey(b, 'H'); }); },
         {{{1, 16}, kBlock}, {{5, 14}, kCannon}, {{16, 1}, kOtherBlock}}, ""},
        {"H on a level the same both ways is no step", {{{1, 8}, kBlock}, {{1, 9}, kBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressKey(b, 'H'); }); },
         {{{1, 8}, kBlock}, {{1, 9}, kBlock}}, ""},
        {"V flips top to bottom", {{{1, 1}, kBlock}, {{2, 3}, kOtherBlock}, {{15, 9}, kCannon}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressKey(b, 'V'); }); },
         {{{16, 1}, kBlock}, {{15, 3}, kOtherBlock}, {{2, 9}, kCannon}}, ""},
        {"V refuses to take a cannon of row 1 into the bottom row",
         {{{1, 7}, kCannon}, {{4, 4}, kBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressKey(b, 'V'); }); },
         {{{1, 7}, kCannon}, {{4, 4}, kBlock}}, "This flip would put a cannon / " + kBottomRow},
        {"H refuses a level whose cannons already stand one above the other",
         {{{5, 5}, kCannon}, {{6, 5}, kCannon}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressKey(b, 'H'); }); },
         {{{5, 5}, kCannon}, {{6, 5}, kCannon}}, "This flip would put a cannon / " + kStacked},
        {"Ctrl+Right drops column 16", {{{3, 16}, kBlock}, {{3, 1}, kOtherBlock}, {{7, 8}, kCannon}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, VK_RIGHT); }); },
         {{{3, 2}, kOtherBlock}, {{7, 9}, kCannon}}, ""},
        {"Ctrl+Left drops column 1", {{{3, 1}, kBlock}, {{4, 4}, kOtherBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, VK_LEFT); }); },
         {{{4, 3}, kOtherBlock}}, ""},
        {"Ctrl+Up drops row 1", {{{1, 2}, kBlock}, {{16, 2}, kBlock}, {{9, 9}, kCannon}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, VK_UP); }); },
         {{{15, 2}, kBlock}, {{8, 9}, kCannon}}, ""},
        {"Ctrl+Up takes a cannon out of the bottom row", {{{16, 5}, kCannon}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, VK_UP); }); },
         {{{15, 5}, kCannon}}, ""},
        {"Ctrl+Down refuses to take a cannon of row 15 into the bottom row",
         {{{15, 8}, kCannon}, {{1, 1}, kBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, VK_DOWN); }); },
         {{{15, 8}, kCannon}, {{1, 1}, kBlock}}, "This shift would put a cannon / " + kBottomRow},
        {"Ctrl+V before anything was copied", {{{2, 2}, kBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, 'V'); }); },
         {{{2, 2}, kBlock}}, "", "Nothing to paste: Ctrl+C copies the grid first"},
        {"Ctrl+C copies the grid and clears nothing", {{{2, 2}, kBlock}, {{3, 4}, kCannon}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, 'C'); }); },
         {{{2, 2}, kBlock}, {{3, 4}, kCannon}}, "", "Grid copied: Ctrl+V puts it into any level"},
        {"Ctrl+V puts the copied grid in place of another", {{{9, 9}, kOtherBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, 'V'); }); },
         {{{2, 2}, kBlock}, {{3, 4}, kCannon}}, ""},
        {"Ctrl+C of a level whose cannons stand one above the other",
         {{{5, 5}, kCannon}, {{6, 5}, kCannon}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, 'C'); }); },
         {{{5, 5}, kCannon}, {{6, 5}, kCannon}}, "", "Grid copied: Ctrl+V puts it into any level"},
        {"Ctrl+V refuses that grid", {{{1, 1}, kBlock}},
         [](HeadlessBackend& b) { return OnGrid([&b] { PressWithControl(b, 'V'); }); },
         {{{1, 1}, kBlock}}, "Pasting would put a cannon / " + kStacked},
    });
}

TEST(EditorLevelTools, AGridCopiedInOneMissionPastesIntoAnotherAsOneStep) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // OTHER exists before the run starts, so its row is in the list when the source mission is
    // left.
    WriteTestMission(folder.Path(), "OTHER", 1);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& b) {
        RunSteps(b, {
            {When(MissionListMode), [&b] { CreateMissionFromList(b, "source"); }},
            {When(MainMode),
             [&b] {
                 ClickKind(b, kBlock);
                 ClickCell(b, 2, 2);
                 ClickKind(b, kCannon);
                 // The source grid: a block at (2, 2) and a cannon at (4, 6), which the paste must
                 // reproduce exactly.
                 ClickCell(b, 4, 6);
             }},
            {When(MainMode), [&b] { PressWithControl(b, 'C'); }},
            {When(MainMode), [&b] { ClickButton(b, MainMode, tMainMode::kMissionsButton); }},
            {When(MissionListMode), [&b] { ClickMissionRow(b, "OTHER"); }},
            {When(MainMode),
             [&b] {
                 Note("opened " + CurrentMission);
                 // The copy made in the source mission is still held after opening another
                 // mission.
                 PressWithControl(b, 'V');
             }},
            {When(MainMode),
             [&b] {
                 Note("pasted " + LevelText(EditLevel));
                 // A single Ctrl+Z must undo the whole paste.
                 PressWithControl(b, 'Z');
             }},
            {When(MainMode),
             [&b] {
                 Note("undone " + LevelText(EditLevel));
                 b.PostClose();
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_EQ(NoteValue(notes, "opened"), "OTHER");
    EXPECT_EQ(NoteValue(notes, "pasted"), LevelText(LevelOf({{{2, 2}, kBlock}, {{4, 6}, kCannon}})));
    // After the undo, the level must equal level 1 of OTHER as stored in its file, as the parent
    // reads it.
    EXPECT_EQ(NoteValue(notes, "undone"), LevelText(ReadMissionFile(folder, "OTHER").store.Level(1)));
}

} // namespace
