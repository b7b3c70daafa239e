// The bat: moving it pixel by pixel and pushing the balls it meets, and replacing a destroyed
// bat. Works on GameState; the mouse reaches it through the main mode's MouseMove.
#pragma once

// Moves the bat by up to 90 pixels, pixel by pixel, pushing the balls it meets.
void MoveBat(int delta);
// Counts the bat's timers down and replaces a destroyed bat. Returns true when the game has
// ended (the last bat was lost).
bool UpdateBat(int dt);
// The bat speed setting of the options, 1 .. 9.
int CurrentBatSpeed();
