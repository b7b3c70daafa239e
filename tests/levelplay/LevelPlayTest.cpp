// Every shipped mission played level by level by the demonstration player with a new game's
// bats: each level must be cleared within a generous bound of game time in one of a few tries,
// so no level ships that cannot be finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "LevelMeter.h"
#include "game/GameState.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "support/Harness.h"

namespace {

// The demonstration player clears most levels in a few minutes of game time, the maze levels
// in up to twenty; an unfinishable level costs a few seconds of real time at this bound.
constexpr int32_t kLevelBoundMs = 40 * 60 * 1000;
// A try can fail through no fault of the level: the computer meets a ball that goes straight up
// with the middle of the bat, over and over, and the ball never leaves its column.
constexpr int kTries = 3;

// The shipped missions, as the mission list would show them.
std::vector<std::string> ShippedMissions() {
    const std::string here = GetCurrentDirectory();
    std::vector<std::string> names;
    if (SetCurrentDirectory(RuntimeDir())) {
        tMissionsInfo list;
        ScanMissions(list);
        for (const tMissionEntry& entry : list.entries)
            names.push_back(entry.name);
        SetCurrentDirectory(here);
    }
    return names;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The cannons still standing, as "kind at column,row" (both counted from 1).
std::string RemainingCannons(const tGameState& st) {
    std::ostringstream out;
    for (int row = 1; row <= kGridRows; ++row)
        for (int col = 1; col <= kGridColumns; ++col)
            if (IsCannon(st.Cell(col, row).kind))
                out << " kind " << st.Cell(col, row).kind << " at column " << col << ", row " << row
                    << ";";
    out << "\nthe field as left (kinds in hex, '.' empty, '#' wall):";
    for (int row = 1; row <= kGridRows; ++row) {
        out << "\n";
        for (int col = 1; col <= kGridColumns; ++col) {
            const int kind = st.Cell(col, row).kind;
            char cell[4];
            std::snprintf(cell, sizeof cell, "%2x", kind);
            out << ' ' << (kind == kEmpty ? " ." : kind == kWall ? " #" : cell);
        }
    }
    return out.str();
}

class LevelPlayTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        home_ = GetCurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectory(RuntimeDir()));
    }
    void TearDown() override { SetCurrentDirectory(home_); }

    std::string home_;
};

TEST_P(LevelPlayTest, DemonstrationPlayerClearsEveryLevel) {
    tMissionLevels store{};
    ASSERT_TRUE(ReadMission(GetParam(), store));
    ASSERT_GT(store.count, 0) << GetParam() << " has no level";
    for (int level = 1; level <= store.count; ++level) {
        tLevelOutcome outcome;
        int seed = 1;
        for (; seed <= kTries; ++seed) {
            outcome = MeasureLevel(store, level, seed, kLevelBoundMs);
            if (outcome.end == LevelEnd::Cleared) break;
        }
        const bool cleared = outcome.end == LevelEnd::Cleared;
        EXPECT_TRUE(cleared) << GetParam() << " level " << level << " not cleared in " << kTries
                             << " tries of at most " << kLevelBoundMs / 1000
                             << " s of game time; the last try "
                             << (outcome.end == LevelEnd::GameOver ? "lost every bat" : "ran out of time")
                             << ", cannons left:" << RemainingCannons(GameState);
        if (cleared)
            std::printf("%s level %d: cleared in %d s of game time (seed %d, %d bats lost)\n",
                        GetParam().c_str(), level, outcome.ms / 1000, seed, outcome.batsLost);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedMissions, LevelPlayTest, ::testing::ValuesIn(ShippedMissions()),
                         TestName);

// An empty scan would leave the table above with nothing to play.
TEST(LevelPlay, TheMissionsAreFoundWhereTheGameLooks) {
    const std::vector<std::string> missions = ShippedMissions();
    EXPECT_GE(missions.size(), 2u);
    EXPECT_NE(std::find(missions.begin(), missions.end(), "TUTORIAL"), missions.end());
}

} // namespace
