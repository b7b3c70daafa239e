// Flips, shifts and mirror images of a level, and the cannon rules over a whole level.
#include "editor/LevelTools.h"

namespace {
// Rows and columns count from 1, so row 1 and kLevelRows swap places, and mirroring twice gives
// back the same cell.
int MirrorRow(int row) { return kLevelRows + 1 - row; }
int MirrorCol(int col) { return kLevelCols + 1 - col; }
bool InsideGrid(int row, int col) {
    return row >= 1 && row <= kLevelRows && col >= 1 && col <= kLevelCols;
}

// A new level whose cell (row, col) is `from`'s cell source(row, col), empty where that lies
// outside the grid.
template <typename Source>
tLevelRecord Remapped(const tLevelRecord& from, Source source) {
    // Keeps `from`'s marker and value-initialises every cell, so a cell whose source lies outside
    // the grid stays zero.
    tLevelRecord to{from.marker, {}};
    for (int row = 1; row <= kLevelRows; ++row)
        for (int col = 1; col <= kLevelCols; ++col) {
            const tCell cell = source(row, col);
            if (InsideGrid(cell.Row, cell.Col)) to.Cell(row, col) = from.Cell(cell.Row, cell.Col);
        }
    return to;
}
} // namespace

tLevelRecord FlippedLeftRight(const tLevelRecord& level) {
    return Remapped(level, [](int row, int col) { return tCell{row, MirrorCol(col)}; });
}

tLevelRecord FlippedTopBottom(const tLevelRecord& level) {
    return Remapped(level, [](int row, int col) { return tCell{MirrorRow(row), col}; });
}

// Each cell reads the cell `rows` above and `cols` to its left. For example, with rows = 1, row 1
// reads row 0 and stays zero, row 2 gets the old row 1, and the old last row is dropped.
tLevelRecord Shifted(const tLevelRecord& level, int rows, int cols) {
    return Remapped(level, [rows, cols](int row, int col) { return tCell{row - rows, col - cols}; });
}

// The clicked cell is always entry 0, and PaintMirrorImages skips that entry. There are four cells
// with both switches on, two with one and one with none.
std::vector<tCell> MirroredCells(tCell cell, bool acrossVertical, bool acrossHorizontal) {
    std::vector<tCell> cells{cell};
    if (acrossVertical) cells.push_back({cell.Row, MirrorCol(cell.Col)});
    if (acrossHorizontal) cells.push_back({MirrorRow(cell.Row), cell.Col});
    if (acrossVertical && acrossHorizontal)
        cells.push_back({MirrorRow(cell.Row), MirrorCol(cell.Col)});
    return cells;
}

// Every cannon is judged against the level exactly as given. A default result means Allowed, with
// cell {0, 0}.
tCannonRuleBreak FindCannonRuleBreak(const tLevelRecord& level) {
    for (int row = 1; row <= kLevelRows; ++row)
        for (int col = 1; col <= kLevelCols; ++col) {
            if (!IsCannonKind(level.Cell(row, col))) continue;
            const CannonPlacement rule = CheckCannonPlacement(level, row, col);
            if (rule != CannonPlacement::Allowed) return {rule, {row, col}};
        }
    return {};
}
