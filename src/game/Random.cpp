// A small, fast, repeatable generator behind RandInt: the demonstration player draws thousands
// of numbers per plan, and tests replay whole games from one seed.
#include "game/Random.h"

#include "display/DxUse.h"
#include "platform/kernel.h"

namespace {
// xoshiro256** state; never all zero once seeded.
uint64_t State[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1};

uint64_t RotateLeft(uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

uint64_t NextRaw() {
    const uint64_t result = RotateLeft(State[1] * 5, 7) * 9;
    const uint64_t t = State[1] << 17;
    State[2] ^= State[0];
    State[3] ^= State[1];
    State[1] ^= State[2];
    State[0] ^= State[3];
    State[2] ^= t;
    State[3] = RotateLeft(State[3], 45);
    return result;
}

// Spreads one seed over the whole state, so neighbouring seeds give unrelated sequences.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

void SeedRandom(uint64_t seed) {
    for (uint64_t& word : State)
        word = SplitMix(seed);
}

void SeedRandom() {
    uint64_t counter = 0;
    if (!QueryPerformanceCounter(counter) || counter == 0) counter = GetTickCount();
    SeedRandom(counter ^ (static_cast<uint64_t>(MsTimer()) << 32));
}

int RandInt(int n) {
    if (n <= 0) return 0;
    // Multiply-shift maps 32 random bits onto 0 .. n - 1 without the bias of a plain modulo
    // worth worrying about for the small ranges the game draws from.
    const uint64_t bits = NextRaw() >> 32;
    return static_cast<int>((bits * static_cast<uint64_t>(n)) >> 32);
}
