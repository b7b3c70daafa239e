// The wave entries of the sound archive: header fields at fixed offsets, checked against the
// entry's length before anything is read, and the mixer sample made from the samples.
#include "sound/WaveEntry.h"

#include <cstring>

#include "imx/Imix.h"

namespace {

// Wave header fields, at their offsets in an archive entry. The data chunk is taken to follow
// the format chunk directly, whatever length that chunk gives itself.
constexpr size_t kFormatLengthOffset = 16;
constexpr size_t kChannelsOffset = 22;
constexpr size_t kRateOffset = 24;
constexpr size_t kBitsOffset = 34;
constexpr size_t kDataLengthBase = 24; // + format length
constexpr size_t kSamplesBase = 28;    // + format length
constexpr uint8_t kStereoChannels = 2;
constexpr uint8_t kSixteenBits = 16;
constexpr uint32_t kMaxRate = 65535;

uint32_t ReadU32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

bool ReadWaveEntry(const uint8_t* entry, size_t size, WaveEntryFormat& format) {
    if (entry == nullptr || size <= kBitsOffset) return false;
    const uint64_t formatLength = ReadU32(entry + kFormatLengthOffset);
    const uint64_t samplesAt = kSamplesBase + formatLength;
    if (samplesAt > size) return false;
    const uint64_t dataBytes = ReadU32(entry + kDataLengthBase + formatLength);
    if (dataBytes > size - samplesAt) return false;
    const uint32_t rate = ReadU32(entry + kRateOffset);
    if (rate == 0 || rate > kMaxRate) return false;
    format.stereo = entry[kChannelsOffset] == kStereoChannels;
    format.sixteenBit = entry[kBitsOffset] == kSixteenBits;
    format.rate = static_cast<uint16_t>(rate);
    format.dataOffset = static_cast<size_t>(samplesAt);
    format.dataBytes = static_cast<size_t>(dataBytes);
    return true;
}

int SampleFromWaveEntry(const uint8_t* entry, size_t size) {
    WaveEntryFormat format;
    if (!ReadWaveEntry(entry, size, format)) return 0;
    const size_t bytesPerSample = format.sixteenBit ? 2 : 1;
    const size_t channels = format.stereo ? 2 : 1;
    const size_t frames = format.dataBytes / (bytesPerSample * channels);
    unsigned char* buffer = nullptr;
    const int sample = ImixCreateSample(&buffer, static_cast<unsigned long>(frames), format.rate,
                                        format.sixteenBit);
    if (sample == 0 || buffer == nullptr) return 0;
    const uint8_t* from = entry + format.dataOffset;
    for (size_t frame = 0; frame < frames; ++frame)
        std::memcpy(buffer + frame * bytesPerSample, from + frame * bytesPerSample * channels,
                    bytesPerSample);
    return sample;
}
