// The demonstration player: plans the bat's next movement by trial runs on copies of the game
// and follows the plan.
#pragma once

#include <cstdint>

struct tGameState;

// The demonstration's part of a frame: a new plan once the last one has run out (never inside a
// trial run), then the bat moved along the plan.
void DemonstrationStep();
// Tries nine bat movements on copies of the game and keeps the best as the new plan. Each trial
// plays frames as the main game screen does while a simulation runs: the demonstration's step
// and the world update, nothing drawn and no level or mission ended.
void Plan();
// Moves the bat along the plan to where it should be now.
void FollowPlan();
// How good the outcome of a trial run is for candidate k (1 .. 9).
int64_t ScoreTrial(const tGameState& st, int k);
