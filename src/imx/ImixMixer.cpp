// The mixing core of imx: resampled effect channels and the music, summed with saturation.
#include "imx/ImixMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns the low 32 bits of a 32.32 position into the fraction between two frames, from 0 up to
// just under 1.
constexpr float kFractionScale = 1.0f / 4294967296.0f;
// An unsigned 8-bit value minus 128, times 256, lands in the 16-bit range: 0 gives -32768 and 255
// gives 32512.
constexpr float kEightBitScale = 256.0f;
constexpr int kEightBitSilence = 128;
constexpr float kOutputMax = 32767.0f;
constexpr float kOutputMin = -32768.0f;
// Pan positions either side of the centre; the far side fades out across them.
constexpr float kPanLeftSpan = 127.0f;
// At the centre (128) both sides are at full gain: (255-128)/127 and 128/128 are both 1. Each side
// fades only as the pan moves towards the other end.
constexpr float kPanRightSpan = 128.0f;
constexpr int kMaxPan = 255;

template <int Bytes>
inline float ReadValue(const uint8_t* at) {
    // memcpy reads the 16-bit value without needing the byte buffer to be aligned.
    if constexpr (Bytes == 2) {
        int16_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    } else {
        return static_cast<float>(static_cast<int>(*at) - kEightBitSilence) * kEightBitScale;
    }
}

// Mixes one channel into `sum` for up to `frames` output frames, ramping its gains linearly.
// Frees the channel when its sample has been played to the end.
template <int Bytes, int Channels>
void MixChannelBlock(MixChannel& channel, float* sum, int frames, float gainLeft,
                     float gainRight, float rampLeft, float rampRight) {
    const uint8_t* data = channel.sample->bytes.data();
    const uint32_t count = channel.sample->frames;
    constexpr int kFrameBytes = Bytes * Channels;
    for (int i = 0; i < frames; ++i) {
        // The integer half of the position is the frame to read.
        const uint32_t index = static_cast<uint32_t>(channel.position >> 32);
        // Freeing the channel here leaves the rest of this block without its sound. The frames
        // mixed so far are kept.
        if (index >= count) {
            channel.sample = nullptr;
            return;
        }
        const float fraction = static_cast<float>(static_cast<uint32_t>(channel.position)) *
                               kFractionScale;
        const uint8_t* at = data + size_t{index} * kFrameBytes;
        // Past the last frame the sound heads for silence, so a cut-off sample ends softly.
        const bool hasNext = index + 1 < count;
        const float left0 = ReadValue<Bytes>(at);
        const float left1 = hasNext ? ReadValue<Bytes>(at + kFrameBytes) : 0.0f;
        const float left = left0 + (left1 - left0) * fraction;
        float right = left;
        if constexpr (Channels == 2) {
            const float right0 = ReadValue<Bytes>(at + Bytes);
            const float right1 = hasNext ? ReadValue<Bytes>(at + kFrameBytes + Bytes) : 0.0f;
            right = right0 + (right1 - right0) * fraction;
        }
        sum[2 * i] += left * gainLeft;
        sum[2 * i + 1] += right * gainRight;
        gainLeft += rampLeft;
        gainRight += rampRight;

        channel.position += channel.step;
        if (channel.slideDelay > 0) {
            --channel.slideDelay;
        } else if (channel.slideFrames > 0) {
            // The step moves through a signed value so a glide can lower the frequency. On the
            // last glide frame the step is set exactly to the target, so rounding in stepDelta
            // cannot drift.
            channel.step = static_cast<uint64_t>(static_cast<int64_t>(channel.step) +
                                                 channel.stepDelta);
            if (--channel.slideFrames == 0) channel.step = channel.slideTarget;
        }
    }
}

void TargetGains(const MixerState& state, const MixChannel& channel, float& left, float& right) {
    // With channel volume 128, effect volume 128 and amplification 3, base is 1.5. With separation
    // 50 and pan 255, the pan becomes 128 + 127 × 0.5 = 191.5. That gives left 1.5 × 63.5/127 =
    // 0.75 and right 1.5 × min(1, 1.496) = 1.5.
    const float base = static_cast<float>(channel.volume) / kMixFullVolume *
                       static_cast<float>(state.fxVolume) / kMixFullVolume *
                       static_cast<float>(state.amplification) / kMixUnityAmplification;
    const float pan = kMixCentrePan + static_cast<float>(channel.pan - kMixCentrePan) *
                                          static_cast<float>(state.separation) /
                                          kMixFullSeparation;
    left = base * std::min(1.0f, (kMaxPan - pan) / kPanLeftSpan);
    right = base * std::min(1.0f, pan / kPanRightSpan);
}

void MixOneChannel(MixerState& state, MixChannel& channel, float* sum, int frames) {
    float targetLeft = 0;
    float targetRight = 0;
    TargetGains(state, channel, targetLeft, targetRight);
    // A channel's first block starts straight at its gains, so a new effect does not fade in.
    if (channel.fresh) {
        channel.gainLeft = targetLeft;
        channel.gainRight = targetRight;
        channel.fresh = false;
    }
    // The ramp spreads the change evenly over the block. At the last frame the gain reaches the
    // target, which then becomes the start of the next block.
    const float rampLeft = (targetLeft - channel.gainLeft) / static_cast<float>(frames);
    const float rampRight = (targetRight - channel.gainRight) / static_cast<float>(frames);
    const MixSample& sample = *channel.sample;
    if (sample.bytesPerSample == 2 && sample.channels == 1)
        MixChannelBlock<2, 1>(channel, sum, frames, channel.gainLeft, channel.gainRight, rampLeft,
                              rampRight);
    else if (sample.bytesPerSample == 2)
        MixChannelBlock<2, 2>(channel, sum, frames, channel.gainLeft, channel.gainRight, rampLeft,
                              rampRight);
    else if (sample.channels == 1)
        MixChannelBlock<1, 1>(channel, sum, frames, channel.gainLeft, channel.gainRight, rampLeft,
                              rampRight);
    else
        MixChannelBlock<1, 2>(channel, sum, frames, channel.gainLeft, channel.gainRight, rampLeft,
                              rampRight);
    // The targets are stored even when the channel ended inside the block.
    channel.gainLeft = targetLeft;
    channel.gainRight = targetRight;
}

void MixMusic(MixerState& state, float* sum, int frames) {
    if (state.music == nullptr || state.musicEnded) return;
    const int loops = state.musicLoops ? 0 : 1; // the module player counts 0 as "for ever"
    if (xmp_play_buffer(state.music, state.musicBlock,
                        frames * 2 * static_cast<int>(sizeof(int16_t)), loops) != 0) {
        // A nonzero result marks the music as ended. No later block asks the player again until
        // the flag is cleared.
        state.musicEnded = true;
        return;
    }
    const float target = static_cast<float>(state.musicVolume) / kMixFullVolume;
    if (state.musicFresh) {
        state.musicGain = target;
        state.musicFresh = false;
    }
    float gain = state.musicGain;
    const float ramp = (target - gain) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        sum[2 * i] += state.musicBlock[2 * i] * gain;
        sum[2 * i + 1] += state.musicBlock[2 * i + 1] * gain;
        gain += ramp;
    }
    state.musicGain = target;
}

void MixBlock(MixerState& state, int16_t* out, int frames) {
    float* sum = state.sum;
    // Callers pass at most kMixBlockFrames frames, so 2 × frames fits in sum and musicBlock.
    std::fill(sum, sum + 2 * frames, 0.0f);
    // Music is summed first, then every channel that holds a sample.
    MixMusic(state, sum, frames);
    for (int c = 0; c < state.channelCount; ++c) {
        MixChannel& channel = state.channels[c];
        if (channel.sample != nullptr) MixOneChannel(state, channel, sum, frames);
    }
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(sum[i], kOutputMin, kOutputMax)));
}

} // namespace

uint64_t MixStepFor(uint32_t frequency, int outputRate) {
    // Frequencies above 192000 Hz are cut to that value. For example, 22050 Hz at 44100 gives
    // (22050 << 32) / 44100 = 2^31, which is half a sample frame per output frame.
    return (uint64_t{std::min(frequency, kMixMaxFrequency)} << 32) /
           static_cast<uint64_t>(outputRate);
}

uint32_t MixFrequencyOf(uint64_t step, int outputRate) {
    // Adding 2^31 before the shift rounds to the nearest Hz. For example, step 2^31 at 44100 gives
    // back 22050.
    return static_cast<uint32_t>((step * static_cast<uint64_t>(outputRate) + (1ull << 31)) >> 32);
}

void MixOutput(MixerState& state, int16_t* out, int frames) {
    while (frames > 0) {
        // Long requests are split into blocks the work buffers can hold. For example, 600 frames
        // become 256, 256 and 88.
        const int block = std::min(frames, kMixBlockFrames);
        MixBlock(state, out, block);
        out += 2 * block;
        frames -= block;
    }
}
