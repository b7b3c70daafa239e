// The module file the music is stored in (the extended tracker format, version 1.04): the
// structures a song is arranged into, and the writer that lays them out as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kXmMaxVolume = 64;
inline constexpr uint8_t kXmKeyOff = 97;
inline constexpr uint8_t kXmEffectSetPanning = 0x08;
inline constexpr uint8_t kXmVolumeColumnSet = 0x10; // + volume 0 to 64

struct XmInstrument {
    std::string name;
    std::vector<int16_t> sample;
    int rateAtMiddleC = 8363;  // the sample's rate when note C-4 plays
    uint32_t loopStart = 0;    // frames
    uint32_t loopLength = 0;   // frames; 0: played once
    int volume = kXmMaxVolume; // 0 to 64
    int pan = 128;
    // Volume envelope points (tick, level 0 to 64); empty: none. The sustain point holds until
    // the key is released.
    std::vector<std::pair<int, int>> envelope;
    int sustainPoint = -1;
    int fadeout = 0;
    int vibratoSweep = 0;
    int vibratoDepth = 0;
    int vibratoRate = 0;
};

struct XmCell {
    uint8_t note = 0; // 1 = C-0 … 96, kXmKeyOff
    uint8_t instrument = 0;
    uint8_t volume = 0; // the volume column
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells; // rows × channels, row by row
};

struct XmModule {
    std::string title;
    int channels = 2;
    int speed = 6; // ticks per row
    int bpm = 125;
    int restart = 0;
    std::vector<int> order; // pattern numbers in play order
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// The module as file bytes; throws std::runtime_error when it breaks a limit of the format.
std::vector<uint8_t> WriteXm(const XmModule& module);
