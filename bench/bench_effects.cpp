// Dissolve passes over a full 800 × 600 screen: the engine's select form against the same step
// written with a branch per pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "modes/UEffects.h"

namespace {

struct Screens {
    std::vector<uint16_t> screen = std::vector<uint16_t>(kEffectPixels, 0x1111);
    std::vector<uint16_t> next = std::vector<uint16_t>(kEffectPixels, 0x2222);
    std::vector<uint8_t> work = std::vector<uint8_t>(kEffectPixels);
    Screens() { InitEffects(); }
    void Reset() { std::copy(NoiseMap, NoiseMap + kEffectPixels, work.begin()); }
};

// The step as it reads most naturally; kept here only to measure against.
void DissolveRowBranching(uint16_t* screen, const uint16_t* next, uint8_t* work, int count,
                          int level) {
    for (int i = 0; i < count; ++i) {
        if (work[i] <= level) {
            screen[i] = next[i];
            work[i] = kSwitchedPixel;
        }
    }
}

// One pass at the level of the argument (0..200): the share of pixels that switch in the pass
// decides how unpredictable the branch is.
template <void (*Row)(uint16_t*, const uint16_t*, uint8_t*, int, int)>
void BM_DissolvePass(benchmark::State& state) {
    static Screens screens;
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        screens.Reset();
        state.ResumeTiming();
        for (int y = 0; y < kEffectHeight; ++y) {
            const size_t at = static_cast<size_t>(y) * kEffectWidth;
            Row(screens.screen.data() + at, screens.next.data() + at, screens.work.data() + at,
                kEffectWidth, level);
        }
        benchmark::DoNotOptimize(screens.screen.data());
    }
    state.SetItemsProcessed(state.iterations() * kEffectPixels);
}

// A whole dissolve of a fixed number of passes, each at a rising level, as a transition runs it.
template <void (*Row)(uint16_t*, const uint16_t*, uint8_t*, int, int)>
void BM_DissolveWhole(benchmark::State& state) {
    static Screens screens;
    const int passes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        screens.Reset();
        state.ResumeTiming();
        for (int pass = 1; pass <= passes; ++pass) {
            const int level = pass * kDissolveFullLevel / passes;
            for (int y = 0; y < kEffectHeight; ++y) {
                const size_t at = static_cast<size_t>(y) * kEffectWidth;
                Row(screens.screen.data() + at, screens.next.data() + at, screens.work.data() + at,
                    kEffectWidth, level);
            }
        }
        benchmark::DoNotOptimize(screens.screen.data());
    }
}

} // namespace

BENCHMARK_TEMPLATE(BM_DissolvePass, DissolveRow)
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DissolvePass, DissolveRowBranching)
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DissolveWhole, DissolveRow)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DissolveWhole, DissolveRowBranching)->Arg(25)->Unit(benchmark::kMillisecond);
