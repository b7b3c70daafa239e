#include "LevelMeter.h"

#include <string>

#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/UMain.h"
#include "platform/headless/HeadlessBackend.h"
#include "sound/USound.h"

namespace {

// One frame of the main loop.
constexpr int kFrameMs = 10;
// Virtual time the backend may run past the limit before it ends the process itself.
constexpr uint32_t kDeadlineMarginMs = 60 * 1000;

// The demonstration ends at the start menu, whether the level was cleared or the last bat lost.
bool RunEnded = false;

const tGameScreens kRecordingScreens = {
    [](const std::string&, const std::string&, const std::string&) {},
    [] { RunEnded = true; },
    [] {},
    [] {},
    [](const std::string&) { return int32_t{0}; },
    [](const std::string&, int32_t) {},
};

} // namespace

tLevelOutcome MeasureLevel(const tMissionLevels& store, int level, uint64_t seed,
                           int32_t limitMs) {
    // The main mode reads the clock when it is made; made on a backend of its own, it leaves
    // the first run the same clock readings as every later one.
    if (!MainMode) {
        InstallHeadlessBackend();
        CreateMainMode();
    }
    // A fresh virtual clock for every run: the game moves by whole milliseconds of it, so a
    // run that started at another fraction of a millisecond would play differently, and over
    // many long runs neither the backend's deadline nor the game clock's range runs out.
    HeadlessBackend::Options options;
    options.deadlineMs = static_cast<uint32_t>(limitMs) + kDeadlineMarginMs;
    HeadlessBackend& backend = InstallHeadlessBackend(options);
    ModeDepth = 0; // the main mode is not on screen, so it draws nothing
    GameScreens = kRecordingScreens;
    PlayGameSound = [](int) {};
    MissionLevels = store;
    Particles.count = 0;
    StaticPatches = tStaticPatches{};
    FullRedraw = 0;
    RunEnded = false;

    SeedRandom(seed);
    GameState = tGameState{};
    NewGame(GameState); // the stock of bats of a new game
    GameState.level = level - 1;
    StartLevel(GameState);
    GameState.demo = 1;
    GameState.now = Clock();
    Playing = 1;

    tLevelOutcome outcome;
    int32_t clearedAt = GameState.cannonsLeft == 0 ? 0 : -1;
    bool batDown = false;
    int32_t elapsed = 0;
    while (!RunEnded && elapsed < limitMs) {
        backend.AdvanceMs(kFrameMs);
        elapsed += kFrameMs;
        MainMode->Idle();
        const bool down = GameState.batX == kBatDestroyed;
        if (down && !batDown) ++outcome.batsLost;
        batDown = down;
        if (clearedAt < 0 && GameState.cannonsLeft == 0) clearedAt = elapsed;
    }
    // A game over leaves the bat destroyed; a settled level never does.
    if (RunEnded && clearedAt >= 0 && GameState.batX != kBatDestroyed) {
        outcome.end = LevelEnd::Cleared;
        outcome.ms = clearedAt;
    } else {
        outcome.end = RunEnded ? LevelEnd::GameOver : LevelEnd::TimeUp;
        outcome.ms = elapsed;
    }

    Playing = 0;
    GameScreens = RealGameScreens;
    PlayGameSound = PlaySound;
    return outcome;
}
