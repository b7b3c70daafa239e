// The ".cas" sample file of the mixer: a 16-byte header followed by raw PCM.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the sample files are little-endian");

// Layout, all integers little-endian:
//
//   offset size field
//        0    4 magic "CAS1"
//        4    4 sample rate in Hz, kCasMinRate to kCasMaxRate
//        8    2 bits per sample: 8 (unsigned, 128 is silence, as in wave files) or 16 (signed)
//       10    2 channels: 1, or 2 with left and right interleaved
//       12    4 frame count, 1 to kCasMaxFrames
//       16    … frames × channels × bits ÷ 8 bytes of samples
//
// A file holds exactly one header and the samples it announces. A file that is shorter or
// longer than announced is refused rather than guessed at: the mixer never plays bytes that
// were not meant as sound.
#pragma pack(push, 1)
struct CasHeader {
    char magic[4];
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
    uint32_t frames;
};
#pragma pack(pop)
static_assert(sizeof(CasHeader) == 16);
static_assert(offsetof(CasHeader, magic) == 0);
static_assert(offsetof(CasHeader, rate) == 4);
static_assert(offsetof(CasHeader, bits) == 8);
static_assert(offsetof(CasHeader, channels) == 10);
static_assert(offsetof(CasHeader, frames) == 12);

inline constexpr char kCasMagic[4] = {'C', 'A', 'S', '1'};
// The mixer takes sample rates as 16-bit values.
inline constexpr uint32_t kCasMinRate = 1000;
inline constexpr uint32_t kCasMaxRate = 65535;
// About six minutes at 44.1 kHz: far beyond any effect, small enough to refuse absurd headers
// before anything is allocated.
inline constexpr uint32_t kCasMaxFrames = 1u << 24;

// The number of sample bytes the header announces, or 0 when the header is not a valid one.
inline size_t CasSampleBytes(const CasHeader& header) {
    if (std::memcmp(header.magic, kCasMagic, sizeof kCasMagic) != 0) return 0;
    if (header.rate < kCasMinRate || header.rate > kCasMaxRate) return 0;
    if (header.bits != 8 && header.bits != 16) return 0;
    if (header.channels != 1 && header.channels != 2) return 0;
    if (header.frames == 0 || header.frames > kCasMaxFrames) return 0;
    return size_t{header.frames} * header.channels * (header.bits / 8);
}
