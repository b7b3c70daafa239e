// The game screen's frame during play, the demonstration player at the bat: the per-frame
// drawing (DrawControls) and the flip, timed one frame at a time, with the world advanced by
// 16 ms between frames outside the timing. Reports the median frame and the frames per second
// it allows beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../tests/support/DisplayUnits.h"
#include "../tests/support/MainModeFiles.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/UMain.h"
#include "modes/PrMessages.h"
#include "modes/UModes.h"
#include "platform/headless/HeadlessBackend.h"
#include "resources/data5.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"

namespace {

constexpr int kFrameMs = 16;
constexpr int kFramesBetweenExplosions = 12;
constexpr int kExplosionGlowMs = 80;
constexpr int kExplosionSparks = 60;
constexpr int kExplosionSparkLife = 1000;
constexpr const char* kScratchFolder = "/tmp/pellorin-bench-render";
// Where the build leaves the game's own files, seen from the build folder or from its bench
// folder; without them the test files stand in.
constexpr const char* kRuntimeCandidates[] = {"runtime", "../runtime"};
constexpr const char* kAddedFonts[] = {"techno13", "techno15", "aksent16", "eden12b", "dots13"};

bool DemonstrationStopped = false;

const tGameScreens kSilentScreens = {
    [](const std::string&, const std::string&, const std::string&) {},
    [] { DemonstrationStopped = true; },
    [] {},
    [] {},
    [](const std::string&) { return int32_t{0}; },
    [](const std::string&, int32_t) {},
};

// A level like the demonstration's missions: cannons of every family over rows of blocks,
// turning cannons among them.
void BenchLevel() {
    MissionLevels = tMissionLevels{};
    MissionLevels.count = 1;
    for (int col = 1; col <= kGridColumns; ++col) {
        LevelCell(MissionLevels, 1, 2, col) =
            static_cast<uint8_t>(col % 4 == 0 ? 24 : 10 + col % 18);
        for (int row = 4; row <= 9; ++row)
            LevelCell(MissionLevels, 1, row, col) = static_cast<uint8_t>(1 + (row * 5 + col) % 9);
    }
}

void StartDemonstration() {
    SeedRandom(1);
    NewGame(GameState);
    SetMissionName(GameState, CurrentMission);
    GameState.demo = 1;
    Playing = 1;
    GameState.now = Clock();
    DemonstrationStopped = false;
    MainMode->DrawBackground();
}

void CopyFolder(const std::string& from, const std::string& to) {
    CreateDirectory(to);
    for (const DirectoryEntry& entry : ListDirectory(from)) {
        const std::string source = from + "/" + entry.name, target = to + "/" + entry.name;
        if (entry.isDirectory) {
            CopyFolder(source, target);
            continue;
        }
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(source, bytes)) WriteFileAtomically(target, bytes.data(), bytes.size());
    }
}

// The folder of the game's own files, absolute, or empty when the build has not made them.
std::string FindRuntime() {
    const std::string here = GetCurrentDirectory();
    for (const char* candidate : kRuntimeCandidates) {
        const std::string folder = here + "/" + candidate;
        if (DirectoryExists(folder + "/Modes/Main") && DirectoryExists(folder + "/Fonts"))
            return folder;
    }
    return "";
}

void RegisterRuntimeFonts() {
    for (const char* name : kAddedFonts) {
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(std::string("Fonts\\") + name + ".fnt", bytes))
            RegisterFont(std::move(bytes));
    }
}

struct RenderBench {
    HeadlessBackend* backend = nullptr;
    std::string runtime;

    RenderBench() {
        HeadlessBackend::Options options;
        options.deadlineMs = UINT32_MAX;
        backend = &InstallHeadlessBackend(options);
        runtime = FindRuntime();
        // One folder per kind of data: loose test images would hide the packed ones.
        const std::string scratch =
            kScratchFolder + std::string(runtime.empty() ? "-test" : "-game");
        if (!runtime.empty()) {
            CopyFolder(runtime + "/Modes", scratch + "/Modes");
            CopyFolder(runtime + "/Fonts", scratch + "/Fonts");
            std::vector<uint8_t> shared; // pictures several screens use
            if (ReadWholeFile(runtime + "/game.dat", shared))
                WriteFileAtomically(scratch + "/game.dat", shared.data(), shared.size());
        }
        CreateDirectory(scratch);
        SetCurrentDirectory(scratch);
        InitDisplayUnits();
        DxInit(MakeTestWindow());
        if (runtime.empty()) {
            mainfiles::WriteMainModeFiles();
            mainfiles::RegisterFonts();
        } else {
            RegisterRuntimeFonts();
        }

        CreateMainMode();
        MainMode->Load();
        ModeDepth = 1;
        ModeStack[1] = MainMode;
        GameScreens = kSilentScreens;
        PlayGameSound = [](int) {};
        CurrentMission = "STAR RAID";
        BenchLevel();
        StartDemonstration();
        MainMode->DrawControls();
        DxFlip();
    }

    // One game frame without its drawing: the demonstration plans and moves, the world
    // advances, and the static layer takes the changes the rules asked for.
    void Advance() {
        backend->AdvanceMs(kFrameMs);
        DrawingEnabled = false;
        MainMode->Idle();
        DrawingEnabled = true;
        if (DemonstrationStopped || GameState.demo != 1) StartDemonstration();
        if (FullRedraw) MainMode->DrawBackground();
    }
};

double Median(std::vector<double>& values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// A cannon blowing up: its glow on the blocks around it and a burst of sparks.
void Explosion(int n) {
    const int col = 2 + n % 14, row = 4 + n % 5;
    const int x = (col - 1) * kCellWidth + kFieldOriginX,
              y = (row - 1) * kCellHeight + kFieldOriginY;
    tParticle glow{};
    glow.type = kGlowParticle;
    glow.ix = static_cast<int16_t>(x);
    glow.iy = static_cast<int16_t>(y);
    glow.fx = x;
    glow.fy = y;
    glow.life = kExplosionGlowMs;
    AddParticle(Particles, glow);
    EmitParticles(x, y, kCellWidth, kCellHeight, 0, 0, kExplosionSparks, kExplosionSparkLife,
                  kSparkBurst);
}

// Argument 0: the demonstration as it plays. Argument 1: a cannon explodes every 200 ms on top
// of it, so the glow and a few hundred sparks are drawn most of the time.
void BM_MainModeFrame(benchmark::State& state) {
    static RenderBench bench;
    const bool explosions = state.range(0) != 0;
    std::vector<double> frames, draws, flips;
    int64_t particles = 0;
    int frame = 0;
    for (auto _ : state) {
        bench.Advance();
        if (explosions && ++frame % kFramesBetweenExplosions == 0) Explosion(frame);
        particles += Particles.count;
        const auto start = std::chrono::steady_clock::now();
        MainMode->DrawControls();
        const auto drawn = std::chrono::steady_clock::now();
        DxFlip();
        const auto flipped = std::chrono::steady_clock::now();
        const std::chrono::duration<double> took = flipped - start;
        state.SetIterationTime(took.count());
        frames.push_back(took.count());
        draws.push_back(std::chrono::duration<double>(drawn - start).count());
        flips.push_back(std::chrono::duration<double>(flipped - drawn).count());
    }
    const double median = Median(frames);
    state.counters["median_us"] = median * 1e6;
    state.counters["fps_at_median"] = median > 0 ? 1 / median : 0;
    state.counters["draw_median_us"] = Median(draws) * 1e6;
    state.counters["flip_median_us"] = Median(flips) * 1e6;
    state.SetLabel(bench.runtime.empty() ? "test images" : "the game's images");
    state.counters["particles"] =
        benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_MainModeFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
