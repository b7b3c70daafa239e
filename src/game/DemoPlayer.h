// The demonstration player: plans the bat's next movement by trial runs on copies of the game
// and follows the plan.
#pragma once

#include <cstdint>

struct tGameState;

// Tries nine bat movements on copies of the game and keeps the best as the new plan.
void Plan();
// Moves the bat along the plan to where it should be now.
void FollowPlan();
// How good the outcome of a trial run is for candidate k (1 .. 9).
int64_t ScoreTrial(const tGameState& st, int k);
