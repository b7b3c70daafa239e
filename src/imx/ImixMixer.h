// The mixing core of imx: effect channels with resampling and glides, the music stream, and
// the sum that goes to the device. Knows nothing of files, handles or devices.
#pragma once

#include <cstdint>
#include <vector>

#include <xmp.h>

// Sample data as the channels read it.
struct MixSample {
    int handle = 0; // what the library gave out for it
    std::vector<uint8_t> bytes;
    uint32_t frames = 0;
    uint32_t rate = 0;
    int bytesPerSample = 2; // 1: unsigned 8-bit, 2: signed 16-bit
    int channels = 1;       // 1 or 2 interleaved
};

struct MixChannel {
    const MixSample* sample = nullptr; // null: the channel is free
    int id = 0;                        // what ImixPlaySample returned for this playing
    uint64_t position = 0;             // in frames of the sample, 32.32 fixed point
    uint64_t step = 0;                 // sample frames per output frame, 32.32 fixed point
    // A glide: after `slideDelay` output frames, `step` moves by `stepDelta` per output frame
    // for `slideFrames` frames and then lands exactly on `slideTarget`.
    uint32_t slideDelay = 0;
    uint32_t slideFrames = 0;
    int64_t stepDelta = 0;
    uint64_t slideTarget = 0;
    uint32_t slideTargetHz = 0;
    uint8_t volume = 0;
    uint8_t pan = 128;
    // The gains the last block ended at; the next block ramps from them to the new ones so that
    // volume changes do not click.
    float gainLeft = 0;
    float gainRight = 0;
    bool fresh = true; // starts at its gains instead of ramping up from silence
};

inline constexpr int kMixMaxChannels = 32;
inline constexpr int kMixBlockFrames = 256;
inline constexpr int kMixFullVolume = 128;
inline constexpr int kMixCentrePan = 128;
inline constexpr int kMixUnityAmplification = 2;
inline constexpr int kMixMaxAmplification = 8;
inline constexpr int kMixFullSeparation = 100;
inline constexpr uint32_t kMixMaxFrequency = 192000;

// Everything the audio callback reads. The program's thread changes it only while holding the
// device lock, and never for longer than a few assignments.
struct MixerState {
    int channelCount = 0;
    int outputRate = 44100;
    int separation = kMixFullSeparation;
    int amplification = kMixUnityAmplification;
    int fxVolume = kMixFullVolume;
    int musicVolume = kMixFullVolume;
    MixChannel channels[kMixMaxChannels];

    xmp_context music = nullptr; // the module playing, or null
    bool musicLoops = true;
    bool musicEnded = false;
    float musicGain = 0;
    bool musicFresh = true;

    // Work buffers, kept here so the callback allocates nothing.
    float sum[kMixBlockFrames * 2] = {};
    int16_t musicBlock[kMixBlockFrames * 2] = {};
};

// The 32.32 step that plays `frequency` Hz at `outputRate`.
uint64_t MixStepFor(uint32_t frequency, int outputRate);
// The frequency a step stands for (rounded), for reports.
uint32_t MixFrequencyOf(uint64_t step, int outputRate);

// Fills `frames` interleaved stereo frames of `out`. Runs in the audio callback.
void MixOutput(MixerState& state, int16_t* out, int frames);
