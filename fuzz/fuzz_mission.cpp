// Fuzz target for mission files: the bytes become "Levels\FUZZ.map", are read the way the game
// reads a mission, and every level it holds is laid out and played for a few hundred frames
// with the bat steered by the file's own bytes, drawing included. Run it from a scratch folder;
// it works in "fuzz_mission_work" below it.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"
#include "services/MissionFiles.h"

namespace {
constexpr int kFramesPerLevel = 200;
constexpr uint64_t kSeed = 7;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (fuzzgame::Prepare("fuzz_mission_work"), true);
    (void)prepared;
    if (size > kMissionFileSize) return 0;
    WriteFileAtomically("Levels\\FUZZ.map", data, size);
    CurrentMission = "FUZZ";
    LoadMissionLevels();
    SeedRandom(kSeed);
    for (int level = 1; level <= MissionLevels.count; ++level) {
        GameState = tGameState{};
        NewGame(GameState);
        SetMissionName(GameState, CurrentMission);
        // Laid out as the demonstration lays out a level after the first.
        GameState.level = level - 1;
        StartLevel(GameState);
        fuzzgame::BeginPlay();
        fuzzgame::PlayFrames(kFramesPerLevel, data, size);
    }
    return 0;
}
