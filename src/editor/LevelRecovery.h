// The designer's unsaved level when the editor ends without being asked to (the window closed,
// the session ended, the display lost): kept in a file of its own, never in a mission, and
// offered back at the next start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/MissionFiles.h"

constexpr const char* kKeptLevelFile = "inf\\unsaved.inf";

#pragma pack(push, 1)
// The file's image: a tag, the mission the level belongs to (empty when none was current) with
// its order byte, and the level as the grid held it.
struct tKeptLevel {
    char tag[8];
    uint8_t order;
    uint8_t mission[256]; // short string
    tLevelRecord level;
};
#pragma pack(pop)
static_assert(sizeof(tKeptLevel) == 522);

// Writes the grid to the kept-level file when it holds unsaved work (the program's closing
// hook); otherwise writes nothing. A failure is logged: the editor is ending either way.
void KeepUnsavedLevel();
// When a kept level waits, asks "Restore the level you were editing?". Yes makes its mission
// the edited one again and puts the level on the grid, still unsaved; no leaves the grid as it
// is. The file goes either way, and nothing is written into a mission.
void OfferKeptLevel();
