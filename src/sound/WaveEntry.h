// The wave entries of the sound archive: their header fields, read at fixed offsets without
// trusting them past the entry, and the mixer sample made from them.
#pragma once

#include <cstddef>
#include <cstdint>

struct WaveEntryFormat {
    bool stereo = false;
    bool sixteenBit = false;
    uint16_t rate = 0;
    size_t dataOffset = 0; // where the samples start
    size_t dataBytes = 0;  // their length, as the data chunk gives it
};

// Reads the wave header fields at their fixed offsets. False when a field or the samples lie
// beyond the entry's bytes, the data chunk claims more than the entry holds, or the rate is
// not one the mixer takes (1 to 65535 Hz).
bool ReadWaveEntry(const uint8_t* entry, size_t size, WaveEntryFormat& format);

// A mixer sample holding the entry's samples (a stereo entry gives its left channel); 0 when
// the entry cannot be read, holds no whole frame, or the mixer refuses it.
int SampleFromWaveEntry(const uint8_t* entry, size_t size);
