// The level meter on levels small enough to know the answer: how a run ends, what it reports
// and that a run repeats exactly.
#include <gtest/gtest.h>

#include "LevelMeter.h"
#include "services/MissionFiles.h"

namespace {

constexpr int32_t kLimitMs = 10 * 60 * 1000;
constexpr int kNewGameBats = 3; // the bat in play and two spares

// Level 1: one block and nothing to shoot. Level 2: one cannon in a patch of blocks. Level 3: a
// row of homing cannons above a row of walls, which no ball can pass and no bat outlasts; the
// row between them is open, as a cannon holds its fire over a block.
tMissionLevels SmallMission() {
    tMissionLevels store{};
    store.count = 3;
    LevelCell(store, 1, 5, 8) = 1;
    for (int row = 4; row <= 7; ++row)
        for (int col = 5; col <= 12; ++col)
            LevelCell(store, 2, row, col) = 1;
    LevelCell(store, 2, 6, 8) = 10;
    for (int col = 1; col <= kLevelCols; ++col) {
        LevelCell(store, 3, 1, col) = 19;
        LevelCell(store, 3, 3, col) = 9;
    }
    return store;
}

TEST(LevelMeter, EachWayARunEndsIsReportedWithItsTimeAndBats) {
    const tMissionLevels store = SmallMission();

    const tLevelOutcome empty = MeasureLevel(store, 1, 1, kLimitMs);
    EXPECT_EQ(empty.end, LevelEnd::Cleared);
    EXPECT_EQ(empty.ms, 0);
    EXPECT_EQ(empty.batsLost, 0);

    const tLevelOutcome patch = MeasureLevel(store, 2, 1, kLimitMs);
    EXPECT_EQ(patch.end, LevelEnd::Cleared);
    EXPECT_GT(patch.ms, 0);
    EXPECT_LT(patch.ms, kLimitMs);

    const tLevelOutcome shut = MeasureLevel(store, 3, 1, kLimitMs);
    EXPECT_EQ(shut.end, LevelEnd::GameOver);
    EXPECT_EQ(shut.batsLost, kNewGameBats);
    EXPECT_GT(shut.ms, 0);
    EXPECT_LT(shut.ms, kLimitMs);

    const int32_t shortLimitMs = 1000;
    const tLevelOutcome cut = MeasureLevel(store, 3, 1, shortLimitMs);
    EXPECT_EQ(cut.end, LevelEnd::TimeUp);
    EXPECT_EQ(cut.ms, shortLimitMs);
}

// Before and after a change to a level are compared seed by seed, so a run may depend on
// nothing but its level and seed: not on the runs before it, nor on being the first run of the
// process (each case runs in a process of its own), which once played on other clock readings.
TEST(LevelMeter, ARunRepeatsExactlyWhateverRanBefore) {
    const tMissionLevels store = SmallMission();
    const tLevelOutcome first = MeasureLevel(store, 2, 7, kLimitMs);
    MeasureLevel(store, 3, 3, kLimitMs);
    const tLevelOutcome again = MeasureLevel(store, 2, 7, kLimitMs);
    EXPECT_EQ(again.end, first.end);
    EXPECT_EQ(again.ms, first.ms);
    EXPECT_EQ(again.batsLost, first.batsLost);

    const tLevelOutcome otherSeed = MeasureLevel(store, 2, 8, kLimitMs);
    EXPECT_NE(otherSeed.ms, first.ms);
}

} // namespace
