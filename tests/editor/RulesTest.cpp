// The editing rules that need no screen: where a click lands, where cannons may stand, what a
// typed name becomes, and how far undo reaches.
#include <gtest/gtest.h>

#include "editor/LevelHistory.h"
#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "editor/USaveLoad.h"

namespace {

// Checks the editor rules that need no window against tables of cases: screen points mapped to
// grid cells, palette kinds and window slots, cannon refusals with their two message lines, how a
// typed mission name is normalised and judged as a file name, and how far tLevelHistory undoes.
// Each failure prints its input, so a wrong boundary names itself.
TEST(EditorGeometry, GridCellEdges) {
    struct Case {
        int x, y;
        bool inside;
        int row, col;
    };
    // x 17 and y 40 open cell (1, 1), (64, 63) is still inside it and (65, 64) is already (2, 2),
    // so a cell is 48 pixels wide and 24 tall; sixteen of them end at (784, 423), and one pixel
    // beyond on either axis is outside.
    const Case cases[] = {
        {17, 40, true, 1, 1},     {16, 40, false, 0, 0},    {17, 39, false, 0, 0},
        {64, 63, true, 1, 1},     {65, 64, true, 2, 2},     {784, 423, true, 16, 16},
        {785, 423, false, 0, 0},  {784, 424, false, 0, 0},  {-40, -30, false, 0, 0},
    };
    for (const Case& c : cases) {
        // row and col are compared only for inside points; what GridCellAt leaves in them
        // otherwise is ignored.
        int row = 0, col = 0;
        EXPECT_EQ(GridCellAt(c.x, c.y, row, col), c.inside) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_EQ(std::make_pair(row, col), std::make_pair(c.row, c.col));
        }
    }
}

TEST(EditorGeometry, PaletteEdges) {
    struct Case {
        int x, y, kind;
    };
    // The palette begins at (247, 441) and ends at x 750; kinds run 1, 2, 3 down a column before
    // the next column starts at x 303 with kind 4, and 0 means no kind.
    const Case cases[] = {
        {246, 441, 0}, {247, 441, 1}, {247, 440, 0}, {302, 491, 1}, {302, 492, 2}, {303, 441, 4},
        {247, 493, 2}, {247, 545, 3}, {750, 595, 27}, {751, 441, 0}, {300, 597, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PaletteKindAt(c.x, c.y), c.kind) << c.x << "," << c.y;
}

TEST(EditorPlacement, CannonRulesAndTheirMessages) {
    constexpr int kCannon = 10;
    constexpr int kBlock = 3;
    const std::string lastLine = "in the bottom row.";
    const std::string stacked = "directly above or below another.";
    struct Case {
        const char* what;
        int kind, row, col;
        std::vector<std::pair<int, int>> cannons; // cells already holding a cannon
        std::string line2;                        // empty: allowed
    };
    // The bottom-row message wins: a cannon in row 16 under one in row 15 still reads as the
    // bottom row. Side neighbours don't count, kBlock passes in row 16 or touching a cannon, and
    // kind kCannon + 5 may take a cell that already holds a cannon.
    const Case cases[] = {
        {"cannon in row 16", kCannon, 16, 5, {}, lastLine},
        {"cannon over a cannon in row 16", kCannon, 16, 5, {{16, 5}}, lastLine},
        {"cannon in row 16 under a cannon", kCannon, 16, 5, {{15, 5}}, lastLine},
        {"cannon below a cannon", kCannon, 5, 5, {{4, 5}}, stacked},
        {"cannon above a cannon", kCannon, 5, 5, {{6, 5}}, stacked},
        {"cannon beside a cannon", kCannon, 5, 5, {{5, 4}, {5, 6}}, ""},
        {"cannon replaces a lone cannon", kCannon + 5, 5, 5, {{5, 5}}, ""},
        {"cannon in row 1 over a cannon", kCannon, 1, 5, {{2, 5}}, stacked},
        {"cannon in row 1 alone", kCannon, 1, 5, {}, ""},
        {"cannon in row 15", kCannon, 15, 5, {}, ""},
        {"block in row 16", kBlock, 16, 5, {}, ""},
        {"block under a cannon", kBlock, 5, 5, {{4, 5}}, ""},
        {"block over a cannon", kBlock, 5, 5, {{6, 5}}, ""},
    };
    for (const Case& c : cases) {
        tLevelRecord level{};
        // A zeroed record is the empty grid; only the listed cells get kCannon.
        for (const auto& [row, col] : c.cannons) level.Cell(row, col) = kCannon;
        const tPlacementRefusal refusal = CheckPlacement(level, c.row, c.col, c.kind);
        EXPECT_EQ(refusal.Refused(), !c.line2.empty()) << c.what;
        if (!c.line2.empty()) {
            EXPECT_EQ(refusal.Line1, "You cannot place a cannon") << c.what;
            EXPECT_EQ(refusal.Line2, c.line2) << c.what;
        }
    }
}

TEST(EditorGeometry, SlotTable) {
    struct Case {
        int dx, dy, slot;
    };
    // Slots are 36 by 24 pixels from offset (238, 82), five to a row and numbered along rows:
    // (274, 82) is slot 2, (238, 106) slot 6, (417, 177) slot 20; outside that block gives 0.
    const Case cases[] = {{238, 82, 1},  {237, 82, 0},  {238, 81, 0},   {273, 105, 1},
                          {274, 82, 2},  {417, 82, 5},  {418, 82, 0},   {238, 106, 6},
                          {417, 177, 20}, {417, 178, 0}, {-500, -500, 0}};
    for (const Case& c : cases) EXPECT_EQ(SlotAt(c.dx, c.dy), c.slot) << c.dx << "," << c.dy;
}

TEST(EditorNames, TypedNamesAndWhichCanBeFiles) {
    struct Case {
        std::string typed;
        std::string name;
        bool valid;
    };
    // Names lose outer spaces and are upper-cased, inner spaces kept; a slash, backslash, colon or
    // control character, an empty result, "..", or more than 251 characters makes a name unusable
    // as a file.
    const Case cases[] = {
        {"test", "TEST", true},
        {"  My Levels 2 ", "MY LEVELS 2", true},
        {"..\\..\\x", "..\\..\\X", false},
        {"../x", "../X", false},
        {"/", "/", false},
        {"\\", "\\", false},
        {"c:x", "C:X", false},
        {"a\tb", "A\tB", false},
        {std::string("a\x01", 2), std::string("A\x01", 2), false},
        {"   ", "", false},
        {"..", "..", false},
        {std::string(252, 'a'), std::string(252, 'A'), false},
        {std::string(251, 'a'), std::string(251, 'A'), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedMissionName(c.typed), c.name) << c.typed;
        EXPECT_EQ(IsValidMissionName(TypedMissionName(c.typed)), c.valid) << c.typed;
    }
}

TEST(LevelHistory, UndoRedoOrderDepthAndNewChangesDropRedo) {
    tLevelHistory history;
    tLevelRecord level{};
    // 300 changes: each step writes its number into the first cell.
    for (int step = 1; step <= 300; ++step) {
        // Record keeps the level as it stands before the change, so undoing step n brings back
        // what step n - 1 wrote; the uint8_t cast wraps past 255, and the expectations share that
        // wrap.
        history.Record(level);
        level.cells[0] = static_cast<uint8_t>(step);
    }
    int undone = 0;
    while (history.Undo(level)) ++undone;
    // Only kDepth snapshots survive, so undo stops after kDepth steps at the value step 300 -
    // kDepth wrote.
    EXPECT_EQ(undone, static_cast<int>(tLevelHistory::kDepth));
    EXPECT_GE(undone, 200);
    EXPECT_EQ(level.cells[0], static_cast<uint8_t>(300 - tLevelHistory::kDepth));
    ASSERT_TRUE(history.Redo(level));
    EXPECT_EQ(level.cells[0], static_cast<uint8_t>(300 - tLevelHistory::kDepth + 1));
    // A new change after an undo makes the undone future unreachable.
    history.Record(level);
    level.cells[0] = 77;
    // Recording before 77 was written cleared the redo side, so Redo fails and leaves the level as
    // it is; Undo then returns that last snapshot.
    EXPECT_FALSE(history.Redo(level));
    EXPECT_EQ(level.cells[0], 77);
    ASSERT_TRUE(history.Undo(level));
    EXPECT_EQ(level.cells[0], static_cast<uint8_t>(300 - tLevelHistory::kDepth + 1));
}

} // namespace
