// Fuzz target for mission files: the bytes become "Levels\FUZZ.map" and are read the way the
// game reads a mission. Every level the file holds is laid out, and one of them is played for
// four seconds, going on to the next level when it is cleared, with the bat steered by the
// file's own bytes and the drawing done. The order byte, which only the mission list reads,
// picks the level played: every level is within reach, and an input costs one level's play.
// Run it from a scratch folder; it works in "fuzz_mission_work" below it.
#include <cstddef>
#include <cstdint>

#include "FuzzFiles.h"
#include "FuzzGame.h"
#include "services/MissionFiles.h"

namespace {
constexpr char kMissionName[] = "FUZZ";
constexpr int kFramesPerLevel = 4000 / fuzzgame::kFrameMs;
constexpr uint64_t kSeed = 7;

// Laid out as the demonstration lays out a level after the first.
void LayOut(int level) {
    GameState.level = level - 1;
    StartLevel(GameState);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared =
        (fuzzgame::Prepare("fuzz_mission_work"), CreateDirectory(kMissionFolder), true);
    (void)prepared;
    if (size > kMissionFileSize) return 0;
    WriteScratchFile(MissionFilePath(kMissionName), data, size);
    // A short file leaves the rest of the store as it was; each input starts from an empty one.
    MissionLevels = tMissionLevels{};
    CurrentMission = kMissionName;
    LoadMissionLevels();
    if (MissionLevels.count == 0) return 0;
    SeedRandom(kSeed);
    GameState = tGameState{};
    NewGame(GameState);
    SetMissionName(GameState, CurrentMission);
    for (int level = 1; level <= MissionLevels.count; ++level)
        LayOut(level);
    const uint8_t order = size > kMissionOrderOffset ? data[kMissionOrderOffset] : 0;
    LayOut(1 + order % MissionLevels.count);
    fuzzgame::BeginPlay();
    fuzzgame::PlayFrames(kFramesPerLevel, data, size);
    return 0;
}
