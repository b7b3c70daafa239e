// The game's one source of uniform random integers, seeded from the clock at start-up.
#pragma once

#include <cstdint>

// Seeds the generator from the clock (the program body calls this once at start-up).
void SeedRandom();
// Seeds the generator with a fixed value, so a run can be repeated exactly.
void SeedRandom(uint64_t seed);
// A uniform integer from 0 to n - 1; 0 when n is 0 or less.
int RandInt(int n);
