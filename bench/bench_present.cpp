// Cost of showing a frame through the sdl backend: the whole 800 × 600 frame against a small
// changed rectangle. Runs on whatever SDL_VIDEODRIVER says (dummy when unset and there is no
// display); under Xvfb it measures the X11 path players without a GPU take.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/SdlBackend.h"
#include "platform/winapi.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// About what a frame of play changes around a ball.
constexpr int kSmallSide = 64;

SdlBackend& Backend() {
    static SdlBackend* backend = [] {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto* created = new SdlBackend();
        if (!created->CreateMainWindow("Pellorin bench") ||
            !created->SetDisplayMode(kWidth, kHeight, 16))
            std::abort();
        return created;
    }();
    return *backend;
}

std::vector<uint16_t>& Frame() {
    static std::vector<uint16_t> frame(kWidth * kHeight, 0x39E7);
    return frame;
}

void Present(benchmark::State& state, const Rect& changed) {
    SdlBackend& backend = Backend();
    std::vector<uint16_t>& frame = Frame();
    std::vector<Msg> events;
    uint16_t shade = 0;
    for (auto _ : state) {
        frame[static_cast<size_t>(changed.top) * kWidth + changed.left] = ++shade;
        backend.Present(frame.data(), kWidth, kHeight, changed);
        events.clear();
        backend.PumpEvents(events);
    }
}

void BM_PresentFullFrame(benchmark::State& state) {
    Present(state, {0, 0, kWidth, kHeight});
}
BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_PresentSmallRectangle(benchmark::State& state) {
    Present(state, {368, 268, 368 + kSmallSide, 268 + kSmallSide});
}
BENCHMARK(BM_PresentSmallRectangle)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_PresentNothingChanged(benchmark::State& state) {
    Present(state, {0, 0, 0, 0});
}
BENCHMARK(BM_PresentNothingChanged)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
