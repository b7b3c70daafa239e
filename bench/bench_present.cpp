// Cost of showing a frame through the sdl backend on each of its two paths (the renderer's
// texture, the window surface with only the changed rectangles): a frame of play where only a
// ball and the bat moved, a whole-screen change, and nothing changed. Runs on whatever
// SDL_VIDEODRIVER says (dummy when unset and there is no display); under Xvfb it measures the
// X11 path players without a GPU take. The window is full screen, so the frame is scaled.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/SdlBackend.h"
#include "platform/Window.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRenderer = 0;
constexpr int kSurface = 1;
constexpr const char* kPathNames[] = {"renderer", "surface"};

// A ball of 20 pixels that moved 4 pixels, and the 80 × 16 bat that moved 6.
constexpr Rect kBall{300, 250, 324, 274};
constexpr Rect kBat{350, 560, 436, 576};

SdlBackend& Backend(int path) {
    static SdlBackend* backends[2] = {};
    if (!backends[path]) {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("PELLORIN_PRESENT", kPathNames[path], 1);
        auto* created = new SdlBackend();
        if (!created->CreateMainWindow("Pellorin bench") ||
            !created->SetDisplayMode(kWidth, kHeight, 16))
            std::abort();
        backends[path] = created;
    }
    return *backends[path];
}

void Present(benchmark::State& state, const std::vector<Rect>& changed) {
    SdlBackend& backend = Backend(static_cast<int>(state.range(0)));
    state.SetLabel(kPathNames[state.range(0)]);
    std::vector<uint16_t> frame(kWidth * kHeight, 0x39E7);
    std::vector<BackendEvent> events;
    backend.Present(frame.data(), kWidth, kHeight, {{0, 0, kWidth, kHeight}});
    uint16_t shade = 0;
    for (auto _ : state) {
        ++shade;
        for (const Rect& area : changed)
            frame[static_cast<size_t>(area.top) * kWidth + area.left] = shade;
        backend.Present(frame.data(), kWidth, kHeight, changed);
        events.clear();
        backend.PumpEvents(events);
    }
}

void BM_PresentBallAndBat(benchmark::State& state) {
    Present(state, {kBall, kBat});
}
BENCHMARK(BM_PresentBallAndBat)
    ->Arg(kRenderer)
    ->Arg(kSurface)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

void BM_PresentWholeScreen(benchmark::State& state) {
    Present(state, {{0, 0, kWidth, kHeight}});
}
BENCHMARK(BM_PresentWholeScreen)
    ->Arg(kRenderer)
    ->Arg(kSurface)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

void BM_PresentNothingChanged(benchmark::State& state) {
    Present(state, {});
}
BENCHMARK(BM_PresentNothingChanged)
    ->Arg(kRenderer)
    ->Arg(kSurface)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

} // namespace
