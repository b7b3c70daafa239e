// The whole-level tools without a screen: where flips and shifts take each cell, which cells a
// mirrored click reaches, and which cannon a level's rules catch first.
#include <gtest/gtest.h>

#include <map>

#include "editor/LevelTools.h"

namespace {

using Cells = std::map<std::pair<int, int>, int>; // (row, col) -> kind, the rest empty

// Cells not listed are left as the value-initialised `{}` array gives them. The marker defaults to
// kNewLevelMarker.
tLevelRecord LevelOf(const Cells& cells, uint8_t marker = kNewLevelMarker) {
    tLevelRecord level{marker, {}};
    for (const auto& [cell, kind] : cells) level.Cell(cell.first, cell.second) = uint8_t(kind);
    return level;
}

// Rows and columns are 1-based. Only non-empty cells are kept, so two levels compare equal exactly
// when their blocks match.
Cells CellsOf(const tLevelRecord& level) {
    Cells cells;
    for (int row = 1; row <= kLevelRows; ++row)
        for (int col = 1; col <= kLevelCols; ++col)
            if (level.Cell(row, col) != kEmptyKind) cells[{row, col}] = level.Cell(row, col);
    return cells;
}

// On the 16 × 16 grid a left-right flip sends column c to 17 − c, so (8, 8) lands on (8, 9). A
// shift drops what passes the edge instead of wrapping it: shifting right loses the 3 at (1, 16),
// and shifting up loses both row-1 blocks.
TEST(LevelTools, FlipsAndShiftsMoveEveryCellAndDropWhatLeaves) {
    constexpr int kCannon = 12;
    constexpr int kUnknown = 40; // a byte no block stands for moves like any other
    const Cells start = {{{1, 1}, 2}, {{1, 16}, 3}, {{8, 8}, kCannon}, {{16, 9}, kUnknown}};
    struct Case {
        const char* what;
        tLevelRecord (*tool)(const tLevelRecord&);
        Cells after;
    };
    const Case cases[] = {
        {"flip left-right", FlippedLeftRight,
         {{{1, 16}, 2}, {{1, 1}, 3}, {{8, 9}, kCannon}, {{16, 8}, kUnknown}}},
        {"flip top-bottom", FlippedTopBottom,
         {{{16, 1}, 2}, {{16, 16}, 3}, {{9, 8}, kCannon}, {{1, 9}, kUnknown}}},
        {"shift right", [](const tLevelRecord& l) { return Shifted(l, 0, 1); },
         {{{1, 2}, 2}, {{8, 9}, kCannon}, {{16, 10}, kUnknown}}},
        {"shift left", [](const tLevelRecord& l) { return Shifted(l, 0, -1); },
         {{{1, 15}, 3}, {{8, 7}, kCannon}, {{16, 8}, kUnknown}}},
        {"shift up", [](const tLevelRecord& l) { return Shifted(l, -1, 0); },
         {{{7, 8}, kCannon}, {{15, 9}, kUnknown}}},
        {"shift down", [](const tLevelRecord& l) { return Shifted(l, 1, 0); },
         {{{2, 1}, 2}, {{2, 16}, 3}, {{9, 8}, kCannon}}},
    };
    for (const Case& c : cases) {
        // Marker 7 goes in so each tool can be shown to keep the level's marker unchanged.
        const tLevelRecord after = c.tool(LevelOf(start, 7));
        EXPECT_EQ(CellsOf(after), c.after) << c.what;
        EXPECT_EQ(after.marker, 7) << c.what;
    }
    // Flipping twice gives the level back.
    EXPECT_EQ(CellsOf(FlippedLeftRight(FlippedLeftRight(LevelOf(start)))), start);
    EXPECT_EQ(CellsOf(FlippedTopBottom(FlippedTopBottom(LevelOf(start)))), start);
}

// A vertical mirror sends column c to 17 − c and a horizontal one sends row r to 17 − r. Cells
// come back in this order: the click, its column image, its row image, then both images. For (3,
// 2) that is (3, 15), (14, 2) and (14, 15).
TEST(LevelTools, MirroredCellsOfAClick) {
    struct Case {
        tCell cell;
        bool vertical, horizontal;
        std::vector<tCell> cells;
    };
    const Case cases[] = {
        {{3, 2}, false, false, {{3, 2}}},
        {{3, 2}, true, false, {{3, 2}, {3, 15}}},
        {{3, 2}, false, true, {{3, 2}, {14, 2}}},
        {{3, 2}, true, true, {{3, 2}, {3, 15}, {14, 2}, {14, 15}}},
        // Beside the centre lines the image is the neighbour across them.
        {{8, 9}, true, true, {{8, 9}, {8, 8}, {9, 9}, {9, 8}}},
        {{16, 16}, true, true, {{16, 16}, {16, 1}, {1, 16}, {1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MirroredCells(c.cell, c.vertical, c.horizontal), c.cells)
            << c.cell.Row << "," << c.cell.Col << " " << c.vertical << c.horizontal;
}

// Rules as the cases show them. A cannon in row 16 breaks LastRow. A cannon directly above another
// breaks Stacked and is reported at the upper one. A cannon above a plain block is allowed. Kinds
// 10, 11 and 27 count as cannons; 28 and 99 do not.
TEST(LevelTools, FirstCannonThatBreaksTheRules) {
    constexpr int kCannon = 10;
    struct Case {
        const char* what;
        Cells cells;
        CannonPlacement rule;
        tCell at;
    };
    const Case cases[] = {
        {"empty level", {}, CannonPlacement::Allowed, {0, 0}},
        {"cannons side by side", {{{5, 5}, kCannon}, {{5, 6}, kCannon}}, CannonPlacement::Allowed,
         {0, 0}},
        {"cannon over a block", {{{5, 5}, kCannon}, {{6, 5}, 3}, {{16, 5}, 3}},
         CannonPlacement::Allowed, {0, 0}},
        {"cannon in the bottom row", {{{16, 4}, kCannon + 17}}, CannonPlacement::LastRow, {16, 4}},
        {"cannon above another", {{{3, 9}, kCannon}, {{4, 9}, kCannon + 1}},
         CannonPlacement::Stacked, {3, 9}},
        {"the top one first", {{{16, 1}, kCannon}, {{2, 2}, kCannon}, {{3, 2}, kCannon}},
         CannonPlacement::Stacked, {2, 2}},
        {"a byte no block stands for is no cannon", {{{15, 1}, 99}, {{16, 1}, 28}},
         CannonPlacement::Allowed, {0, 0}},
    };
    for (const Case& c : cases) {
        // Broken() must agree with Rule. Cell is only compared when a rule is broken, since
        // Allowed cases carry {0, 0}.
        const tCannonRuleBreak found = FindCannonRuleBreak(LevelOf(c.cells));
        EXPECT_EQ(found.Rule, c.rule) << c.what;
        EXPECT_EQ(found.Broken(), c.rule != CannonPlacement::Allowed) << c.what;
        if (found.Broken()) {
            EXPECT_EQ(found.Cell, c.at) << c.what;
        }
    }
}

} // namespace
