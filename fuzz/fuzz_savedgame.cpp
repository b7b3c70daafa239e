// Fuzz target for the saved game "inf\game.inf": the bytes (padded with zeros to the record's
// size) go through the same check and settling as at the start menu; a record that passes is
// played and drawn for four seconds over a two-level mission, steered by its own bytes.
// Run it from a scratch folder; it works in "fuzz_savedgame_work" below it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzGame.h"
#include "game/SavedGame.h"
#include "services/MissionFiles.h"

namespace {
constexpr int kFrames = 4000 / fuzzgame::kFrameMs;
constexpr uint64_t kSeed = 11;
constexpr int kMissionLevelsHeld = 2;

// The mission every record plays: a few blocks, a bomb, a bonus block and three cannons.
void MakeMission() {
    MissionLevels = tMissionLevels{};
    MissionLevels.count = kMissionLevelsHeld;
    for (int level = 1; level <= kMissionLevelsHeld; ++level) {
        LevelCell(MissionLevels, level, 3, 2) = 12;
        LevelCell(MissionLevels, level, 5, 8) = 22;
        LevelCell(MissionLevels, level, 4, 14) = 25;
        LevelCell(MissionLevels, level, 6, 4) = 6;
        LevelCell(MissionLevels, level, 6, 5) = 4;
        LevelCell(MissionLevels, level, 7, 9) = 3;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (fuzzgame::Prepare("fuzz_savedgame_work"), MakeMission(), true);
    (void)prepared;
    if (size > sizeof(tGameState)) return 0;
    static tGameState record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, data, size);
    if (!SavedGameUsable(record)) return 0;
    SettleSavedGame(record);
    GameState = record;
    SeedRandom(kSeed);
    fuzzgame::BeginPlay();
    fuzzgame::PlayFrames(kFrames, data, std::min<size_t>(size, 64));
    return 0;
}
