// Changes to a whole level that the editing screen's tools make: flips, shifts by one cell, the
// mirror images of a cell, and the first cannon that breaks the rules where cannons may stand.
// Each returns a new level and keeps the marker byte.
#pragma once

#include <vector>

#include "services/MissionFiles.h"

// Column c goes to column 17 - c.
tLevelRecord FlippedLeftRight(const tLevelRecord& level);
// Row r goes to row 17 - r.
tLevelRecord FlippedTopBottom(const tLevelRecord& level);
// Every cell moves `rows` down and `cols` right (negative: up, left); what leaves the grid is
// dropped and what comes in is empty.
tLevelRecord Shifted(const tLevelRecord& level, int rows, int cols);

struct tCell {
    int Row;
    int Col;
    bool operator==(const tCell&) const = default;
};
// The cells a click on (row, col) changes with the mirror switches: the cell itself first,
// then its image across the vertical centre line (column 17 - col), across the horizontal one
// (row 17 - row), and across both. No cell is its own image: the grid has an even width and
// height.
std::vector<tCell> MirroredCells(tCell cell, bool acrossVertical, bool acrossHorizontal);

// A cannon that stands where no cannon may: in the bottom row, or directly above another.
struct tCannonRuleBreak {
    CannonPlacement Rule = CannonPlacement::Allowed;
    tCell Cell{0, 0};
    bool Broken() const { return Rule != CannonPlacement::Allowed; }
};
// The first such cannon, row by row from the top; Rule is Allowed when there is none.
tCannonRuleBreak FindCannonRuleBreak(const tLevelRecord& level);
