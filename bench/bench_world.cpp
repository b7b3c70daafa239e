// Cost of the game world: one world update on a busy level, and one plan of the demonstration
// player (nine trial runs on copies of the game).
#include <benchmark/benchmark.h>

#include "game/DemoPlayer.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Items.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/UMain.h"
#include "game/Weapons.h"
#include "platform/headless/HeadlessBackend.h"
#include "services/MissionFiles.h"

namespace {

constexpr int kFrameMs = 16;

// Quiet stand-ins for the screens and the sound manager: the benchmark measures the rules.
const tGameScreens kSilentScreens = {
    [](const std::string&, const std::string&, const std::string&) {},
    [] {},
    [] {},
    [] {},
    [](const std::string&) { return int32_t{0}; },
    [](const std::string&, int32_t) {},
};

// A level full of blocks with a row of cannons of every family, two balls, 30 shots in
// flight, 20 falling items and 500 particles.
tGameState BusyGame() {
    InstallHeadlessBackend();
    if (!MainMode) CreateMainMode();
    GameScreens = kSilentScreens;
    PlayGameSound = [](int) {};
    SeedRandom(1);
    MissionLevels = tMissionLevels{};
    MissionLevels.count = 1;
    for (int row = 1; row <= 9; ++row)
        for (int col = 1; col <= 16; ++col) {
            const int n = (row * 7 + col * 13) % 29;
            uint8_t kind =
                row <= 2 ? static_cast<uint8_t>(10 + n % 18) : static_cast<uint8_t>(n % 10);
            if ((row + col) % 4 == 0) kind = 0;
            LevelCell(MissionLevels, 1, row, col) = kind;
        }
    GameState = tGameState{};
    GameState.lives = 2;
    StartLevel(GameState);
    Playing = 1;
    GameState.now = Clock();

    GameState.ballCount = 2;
    GameState.Ball(2) = GameState.Ball(1);
    GameState.Ball(2).fx = 600;
    GameState.Ball(2).fy = 300;
    GameState.Ball(2).vx = -200;
    for (int i = 0; i < 30; ++i)
        FireShot(1 + i % 16, 3 + i % 5, 1 + i % 4, i % 2 ? 19 : 25);
    for (int i = 0; i < 20; ++i) {
        if (i % 2)
            DropMoney(1 + i % 16, 4 + i % 5);
        else
            DropBonus(1 + i % 16, 4 + i % 5);
    }
    Particles.count = 0;
    for (int i = 0; i < 500; ++i) {
        tParticle p{};
        p.type = static_cast<int16_t>(1 + i % 10);
        p.fx = 100 + i % 600;
        p.fy = 100 + i % 300;
        p.vx = (i % 21) - 10;
        p.vy = -50;
        p.life = 1000000;
        AddParticle(Particles, p);
    }
    return GameState;
}

void BM_WorldUpdate(benchmark::State& state) {
    const tGameState start = BusyGame();
    const tParticleList particles = Particles;
    for (auto _ : state) {
        state.PauseTiming();
        GameState = start;
        Particles = particles;
        GameState.now = Clock() - kFrameMs;
        state.ResumeTiming();
        WorldUpdate();
        benchmark::DoNotOptimize(GameState.score);
    }
}
BENCHMARK(BM_WorldUpdate);

void BM_Plan(benchmark::State& state) {
    tGameState start = BusyGame();
    start.demo = 1;
    for (auto _ : state) {
        state.PauseTiming();
        GameState = start;
        GameState.now = Clock();
        state.ResumeTiming();
        Plan();
        benchmark::DoNotOptimize(GameState.plan[1].x);
    }
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMicrosecond);

} // namespace
