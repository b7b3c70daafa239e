// Reproducible random bytes for tests of decoders and packers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// `size` bytes drawn from the first `alphabet` byte values; the same seed gives the same bytes.
inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed, int alphabet = 256) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(random() % alphabet);
    return bytes;
}
