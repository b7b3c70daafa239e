// How hard a level is, measured by letting the demonstration player play it from its start with
// the stock of bats a new game has, on the headless backend's virtual clock: the real game's
// rules, screens replaced by a recorder, no sound.
#pragma once

#include <cstdint>

#include "services/MissionFiles.h"

// How one run ended.
enum class LevelEnd {
    Cleared,  // the last cannon fell and the level settled
    GameOver, // the last bat was lost first
    TimeUp,   // neither within the time allowed
};

struct tLevelOutcome {
    LevelEnd end = LevelEnd::TimeUp;
    // Game time from the level's start to the fall of its last cannon when cleared; otherwise
    // to the end of the run.
    int32_t ms = 0;
    // Bats destroyed by shots, the last one of a game over included.
    int batsLost = 0;
};

// Plays level `level` (from 1) of `store` once. The same store, level, seed and limit always
// give the same outcome, whatever was played before.
tLevelOutcome MeasureLevel(const tMissionLevels& store, int level, uint64_t seed,
                           int32_t limitMs);
