// The game screen's drawing state: its images, the dirty rectangles of the two back buffers,
// the glow table, and the helpers the per-frame drawing is made of. The main mode's own drawing
// methods are declared with tMainMode in UMain.h.
#pragma once

#include <cstdint>

#include "platform/Surface.h"

// ---- Images of the game screen ----
constexpr int kBatFrames = 8;
constexpr int kCannonStrengths = 3; // turning cannon kinds 22 .. 24
constexpr int kCannonDirections = 7;
constexpr int kBlockImages = 27;
constexpr int kEffectImages = 10;
constexpr int kWeaponImages = 4;
constexpr int kMoneyFrames = 8;
constexpr int kBonusImages = 8;
constexpr int kBonusEffectImages = 4;

// Every surface lives here for the whole run: the video-memory cache writes into these
// variables when it evicts a copy, so they must never move. Lists count from 1, like the
// game's other lists.
struct tMainImages {
    Surface Bat[kBatFrames + 1];
    Surface BallGray;
    Surface BallNormal;
    Surface BallNuclear;
    Surface Cannon[kCannonStrengths + 1][kCannonDirections + 1];
    Surface Block[kBlockImages + 1];
    Surface Effect[kEffectImages + 1];
    Surface Weapon[kWeaponImages + 1];
    Surface Money[kMoneyFrames + 1];
    Surface BitaSmall;
    Surface Bonus[kBonusImages + 1]; // empty where the resource does not exist
    Surface BonusEffect[kBonusEffectImages + 1];
};
extern tMainImages MainImages;

// ---- Dirty rectangles ----
// One list per buffer of the flip chain: what the last frame drawn into that buffer covered
// with moving things, to be copied back from the static layer before the next one.
constexpr int kDirtyListCapacity = 4096;
// A count that stands for "copy the whole static layer".
constexpr int32_t kWholeCopy = -1;
struct tDirtyRect {
    int32_t x1, y1, x2, y2; // right and bottom exclusive
};
struct tDirtyList {
    int32_t count = kWholeCopy;
    tDirtyRect rects[kDirtyListCapacity];
};
// Lists 1 and 2; entry 0 is unused.
extern tDirtyList DirtyLists[3];
// The list of the buffer being drawn (1 or 2).
extern int CurrentList;

// Adds (x, y, x + w, y + h), limited to the screen, to list CurrentList. A list with no room
// left stands for a whole copy from then on.
void AddDirtyRect(int x, int y, int w, int h);
// The same for both lists: the static layer changed there, so both buffers are out of date.
void AddDirtyRectToBoth(int x, int y, int w, int h);

// ---- Glow of destroyed cannons ----
constexpr int kGlowReach = 100; // offsets -100 .. 100
constexpr int kGlowSide = 2 * kGlowReach + 1;
// Brightness by offset from the glow's centre: GlowTable[a + 100][b + 100].
extern int32_t GlowTable[kGlowSide][kGlowSide];
// Fills GlowTable; done once at unit initialisation.
void ComputeGlowTable();
// Lights the block of cell (col, row) on BackBuffer (already locked as `back`) from a glow
// centred at (cx, cy) relative to the cell's top-left corner.
void Glow(const SurfacePixels& back, int col, int row, int cx, int cy);

// ---- Turning cannons ----
// The direction (1 .. 7) the cannon of cell (col, row) turns toward to face the bat.
int CannonTargetDirection(int col, int row);

// ---- Texts of the top line ----
// Where the score's digits and what they cover lie: the patch restored and marked dirty when
// only the score changed.
Rect ScoreArea();
