// The mixer's cost: one second of 44.1 kHz stereo output with 16 resampled effect channels
// and the game's music, rendered through the headless audio device. Run it from the build
// folder (or its bench folder) so it finds runtime/audio/music.imx.
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "imx/Imix.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"

namespace {

constexpr int kEffectChannels = 16;
constexpr int kBufferMs = 50;
constexpr int kRateCode44100 = 8;
constexpr uint32_t kSecondMs = 1000;
constexpr unsigned short kSampleRate = 22050;
constexpr unsigned long kSampleFrames = kSampleRate * 3; // outlasts the second at any pitch used

std::string FindMusic() {
    for (const char* path : {"runtime/audio/music.imx", "../runtime/audio/music.imx"})
        if (FileExists(path)) return path;
    return "";
}

int MakeTone(double hertz) {
    unsigned char* buffer = nullptr;
    const int sample = ImixCreateSample(&buffer, kSampleFrames, kSampleRate, true);
    for (unsigned long i = 0; i < kSampleFrames; ++i) {
        const auto value = static_cast<int16_t>(
            std::lround(8000 * std::sin(6.283185307179586 * hertz * i / kSampleRate)));
        std::memcpy(buffer + 2 * i, &value, sizeof value);
    }
    return sample;
}

// state.range(0): effect channels playing; state.range(1): 1 with the music.
void BM_MixOneSecond(benchmark::State& state) {
    HeadlessBackend::Options options;
    options.deadlineMs = UINT32_MAX; // every iteration moves the virtual clock a second on
    HeadlessBackend& backend = InstallHeadlessBackend(options);
    if (!ImixInit(kEffectChannels, kBufferMs, kRateCode44100) || !ImixStartMixer(1)) {
        state.SkipWithError("the mixer did not start");
        return;
    }
    const bool withMusic = state.range(1) != 0;
    int music = 0;
    if (withMusic) {
        music = ImixLoadModule(FindMusic().c_str(), 0);
        if (music == 0) {
            state.SkipWithError("runtime/audio/music.imx not found; run from the build folder");
            ImixUninit();
            return;
        }
        ImixPlayModule(music, true);
    }
    const int channels = static_cast<int>(state.range(0));
    int samples[kEffectChannels] = {};
    for (int c = 0; c < channels; ++c) samples[c] = MakeTone(220.0 + 37.0 * c);
    for (auto _ : state) {
        state.PauseTiming();
        ImixStopAllSamples();
        // Rates from a third below to two thirds above the samples' own, as the game's table
        // plays them, so every channel resamples.
        for (int c = 0; c < channels; ++c)
            ImixPlaySample(samples[c], 48, static_cast<unsigned char>(c * 16),
                           static_cast<unsigned short>(15000 + 1300 * c));
        backend.ClearAudioOutput();
        state.ResumeTiming();
        backend.AdvanceMs(kSecondMs);
        benchmark::DoNotOptimize(backend.AudioOutput().data());
    }
    state.counters["share of a core"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ImixUninit();
}

BENCHMARK(BM_MixOneSecond)
    ->ArgNames({"effects", "music"})
    ->Args({16, 1})
    ->Args({16, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
