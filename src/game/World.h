// The world's clock and its update, the score, and what the rules report to the screen that
// shows them: the cells and the score whose picture is out of date, a whole picture to draw
// anew, the bat moved between frames, the game over. The rules know no screen; the main game
// screen reads the report and installs what it does for the rest.
#pragma once

#include <cstdint>

// The world advances only while this is 1; a pause clears it, the start menu's resume sets it.
extern uint8_t Playing;

// The game clock: real milliseconds since the world began, or exactly 25 ms past the last
// update during a trial run.
int32_t Clock();
// Starts the game clock at zero now (unit initialisation).
void StartClock();
// A game-clock reading moved by `delta`, wrapping round as the 32-bit clock does.
int32_t WrapAdd(int32_t reading, int64_t delta);
// Advances the world by the time since the last update (more than 5 ms, at most 80).
void WorldUpdate();
// Adds points; every multiple of 10000 passed wins a spare bat.
void AddScore(int points);

// ---- What the rules report ----
// Set when the whole static layer must be drawn again; the screen's drawing clears it.
extern uint8_t FullRedraw;
// Cells and the score whose picture on the static layer is out of date. The rules queue them
// (never during a trial run); the screen applies them in order, and a full redraw drops them.
constexpr int kMaxQueuedCells = 512;
struct tStaticPatches {
    int count = 0;
    uint8_t col[kMaxQueuedCells];
    uint8_t row[kMaxQueuedCells];
    bool overflow = false; // more cells than the queue holds: redraw everything instead
    bool score = false;
};
extern tStaticPatches StaticPatches;
// A cell's block changed.
void QueueCellRedraw(int col, int row);
// The score changed without a new spare bat.
void QueueScoreRedraw();

// What the rules hand to the screen at the moment it happens. An empty entry does nothing,
// which is what a run of the rules with no screen wants.
struct tPlayScreen {
    // The bat moved between frames (the mouse or the demonstration): show the world now.
    void (*ShowBatMove)();
    // The last bat is lost: the game is over.
    void (*GameOver)();
};
extern tPlayScreen PlayScreen;
