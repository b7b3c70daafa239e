// Every shipped mission played level by level by the demonstration player: each level must be
// cleared within a generous bound of game time, so no level ships that cannot be finished.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "platform/kernel.h"
#include "support/Harness.h"

namespace {

constexpr int kFrameMs = 10;
// The demonstration player clears most levels in a few minutes of game time, but the maze
// levels of the last mission take it over twenty; an unfinishable level costs a few seconds of
// real time at this bound.
constexpr int kLevelBoundMs = 40 * 60 * 1000;
// Lost bats are given back, so a level ends only when it is cleared or the bound runs out.
constexpr int kToppedUpLives = 3;
constexpr uint64_t kSeed = 0x5eed1e7e1;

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

class LevelPlayTest : public WorldTest, public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        HeadlessBackend::Options options;
        options.deadlineMs = 24 * 60 * 60 * 1000; // virtual time; the bound below ends a level
        backend = &InstallHeadlessBackend(options);
        home_ = GetCurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectory(RuntimeDir()));
    }
    void TearDown() override {
        SetCurrentDirectory(home_);
        WorldTest::TearDown();
    }

    // Plays level `level` of the loaded mission from its start; returns the game time it took,
    // or -1 when the bound ran out first.
    int PlayLevel(int level) {
        SeedRandom(kSeed + static_cast<uint64_t>(level));
        Screens = ScreenRecord{};
        Particles.count = 0;
        GameState = tGameState{};
        GameState.lives = kToppedUpLives;
        GameState.level = level - 1;
        StartLevel(GameState);
        GameState.demo = 1;
        GameState.now = Clock();
        Playing = 1;
        for (int elapsed = 0; elapsed < kLevelBoundMs; elapsed += kFrameMs) {
            Elapse(kFrameMs);
            MainMode->Idle();
            if (GameState.lives < kToppedUpLives) GameState.lives = kToppedUpLives;
            if (Screens.startMenus > 0) return GameState.cannonsLeft == 0 ? elapsed : -1;
        }
        return -1;
    }

    std::string home_;
};

TEST_P(LevelPlayTest, DemonstrationPlayerClearsEveryLevel) {
    CurrentMission = GetParam();
    LoadMissionLevels();
    ASSERT_GT(MissionLevels.count, 0) << CurrentMission << " has no level";
    for (int level = 1; level <= MissionLevels.count; ++level) {
        const int tookMs = PlayLevel(level);
        EXPECT_GE(tookMs, 0) << CurrentMission << " level " << level << " not cleared within "
                             << kLevelBoundMs / 1000
                             << " s of game time; cannons left:" << RemainingCannons(GameState);
        EXPECT_TRUE(Screens.notices.empty());
        std::printf("%s level %d: %s %d s of game time\n", CurrentMission.c_str(), level,
                    tookMs >= 0 ? "cleared in" : "NOT cleared in",
                    (tookMs >= 0 ? tookMs : kLevelBoundMs) / 1000);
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
