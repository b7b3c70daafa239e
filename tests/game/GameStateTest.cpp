// The game record's byte layout, the kinds table, laying out levels and destroying cells.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "support/WorldFixture.h"
#include "platform/kernel.h"
#include "support/Harness.h"

namespace {

// memcpy reads a value at any offset, such as 0x1033, without an unaligned access.
template <typename T> T ReadAt(const std::vector<uint8_t>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The record is written to a file, read back as raw bytes, and each field is checked at its fixed
// offset in the 31916-byte image.
TEST_F(WorldTest, RecordImageHasEveryFieldAtItsOffsetAndReadsBackEqual) {
    tGameState& st = GameState;
    st.batX = 123;
    SetMissionName(st, "STAR RAID");
    st.plan[0] = {1000, 10};
    st.plan[2] = {1350, 668};
    PutBall(2, 55.5, 66.25, 1, -2).lastBatHit = 777;
    st.Shot(1).kind = kWavyShot;
    st.Shot(1).fy = 123.5;
    st.Cell(3, 2).kind = 12;
    st.Item(256).vy = 280;
    st.simulation = 1;

    TempFolder folder;
    const std::string path = folder / "game.inf";
    ASSERT_TRUE(WriteFileAtomically(path, &st, sizeof st));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    ASSERT_EQ(bytes.size(), 31916u);

    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x7B40), 123);
    // The mission name is stored as a length byte, 9, followed by its characters.
    EXPECT_EQ(bytes[0x7B5C], 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x7B5D]), 9), "STAR RAID");
    // Plan points are 8 bytes each, time then x, so plan[2] is 16 bytes after plan[0].
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x7C94), 1000);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x7C98), 10);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x7CA4), 1350);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x7CA8), 668);
    // Ball 2 starts at 0x1000 + 51: x, y, lastBatHit, reserved, then the doubles.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x1033), 45);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x1033 + 8), 777);
    EXPECT_EQ(ReadAt<double>(bytes, 0x1033 + 16), 55.5);
    EXPECT_EQ(ReadAt<double>(bytes, 0x1033 + 24), 66.25);
    EXPECT_EQ(bytes[0x1033 + 48], 1); // active
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0x1330), kWavyShot);
    EXPECT_EQ(ReadAt<double>(bytes, 0x1330 + 32), 123.5);
    // Cells are column-major: (3, 2) at (3 - 1) * 256 + (2 - 1) * 16.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 2 * 256 + 16), 12);
    // Items start at 0x4B30, 48 bytes each; item 256 is at 255 * 48 with vy 40 bytes into it.
    EXPECT_EQ(ReadAt<double>(bytes, 0x4B30 + 255 * 48 + 40), 280.0);
    EXPECT_EQ(bytes[0x7C7A], 1);

    // Comparing all bytes, padding included, checks that the image round-trips exactly.
    tGameState back{};
    std::memcpy(&back, bytes.data(), bytes.size());
    EXPECT_EQ(std::memcmp(&back, &st, sizeof st), 0);
}

// next is the kind a cell becomes when hit; 9 becomes itself. Cannon families share a shot kind
// and interval: 10 to 18 fire shot kind 1 every 3000 ms, 19 to 21 kind 2 every 3500, 22 to 24 kind
// 3 every 2500, 25 to 27 kind 4 every 2000.
TEST(KindsTable, FamiliesWearDownAndScoreByKind) {
    struct Row {
        int kind, next, shot, interval, points;
    };
    const std::vector<Row> rows = {
        {0, 0, 0, 0, 0},       {1, 0, 0, 0, 10},      {2, 1, 0, 0, 10},      {3, 2, 0, 0, 10},
        {4, 0, 0, 0, 10},      {5, 0, 0, 0, 10},      {6, 0, 0, 0, 10},      {7, 0, 0, 0, 10},
        {8, 0, 0, 0, 10},      {9, 9, 0, 0, 0},       {10, 0, 1, 3000, 25},  {11, 10, 1, 3000, 10},
        {12, 11, 1, 3000, 10}, {13, 0, 1, 3000, 25},  {14, 13, 1, 3000, 10}, {15, 14, 1, 3000, 10},
        {16, 0, 1, 3000, 25},  {17, 16, 1, 3000, 10}, {18, 17, 1, 3000, 10}, {19, 0, 2, 3500, 50},
        {20, 19, 2, 3500, 20}, {21, 20, 2, 3500, 20}, {22, 0, 3, 2500, 50},  {23, 22, 3, 2500, 20},
        {24, 23, 3, 2500, 20}, {25, 0, 4, 2000, 40},  {26, 25, 4, 2000, 20}, {27, 26, 4, 2000, 20},
    };
    ASSERT_EQ(rows.size(), size_t(kKindCount));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(KindTable[r.kind].next, r.next);
        EXPECT_EQ(KindTable[r.kind].shotKind, r.shot);
        EXPECT_EQ(KindTable[r.kind].interval, r.interval);
        EXPECT_EQ(KindTable[r.kind].points, r.points);
    }
    std::vector<int> atOnce;
    for (int k = 0; k < kKindCount; ++k)
        if (DestroyedAtOnce(k)) atOnce.push_back(k);
    // Kinds 4 to 8 and the weakest kind of each cannon family are destroyed at once.
    EXPECT_EQ(atOnce, (std::vector<int>{4, 5, 6, 7, 8, 10, 13, 16, 19, 22, 25}));
    // Unknown kinds from outside count as empty.
    EXPECT_EQ(KindInfo(200).points, 0);
    EXPECT_EQ(KindInfo(-1).next, 0);
}

// A mission of two levels: level 1 has a cannon at row 2, column 3 and a wall; level 2 none.
void TwoLevelMission() {
    MissionLevels = tMissionLevels{};
    MissionLevels.count = 2;
    // LevelCell takes row then column while Cell takes column then row, so this cell is Cell(3,
    // 2).
    LevelCell(MissionLevels, 1, 2, 3) = 19; // row 2, column 3
    LevelCell(MissionLevels, 1, 16, 1) = 9;
    LevelCell(MissionLevels, 1, 5, 5) = 200; // not a kind
    LevelCell(MissionLevels, 2, 1, 1) = 1;
}

// Laying out level 1 copies the cells, turns the unknown kind 200 into empty, counts the one
// cannon, and resets items, shots, shield, bonus and particles.
TEST_F(WorldTest, StartLevelLaysOutTheNextLevelAndMarksTheEndOfTheMission) {
    TwoLevelMission();
    tGameState& st = GameState;
    st.level = 0;
    st.itemCount = 3;
    st.shotCount = 4;
    st.shieldTimer = 100;
    st.lastBonus = 5;
    Particles.count = 7;
    StartLevel(st);
    EXPECT_EQ(st.level, 1);
    EXPECT_EQ(st.Cell(3, 2).kind, 19);
    EXPECT_EQ(st.Cell(2, 3).kind, 0);
    EXPECT_EQ(st.Cell(1, 16).kind, 9);
    EXPECT_EQ(st.Cell(5, 5).kind, 0);
    EXPECT_EQ(st.cannonsLeft, 1);
    // Fire timers of a 3500 ms cannon: 1750 .. 5250.
    EXPECT_GE(st.Cell(3, 2).fireTimer, 1750);
    EXPECT_LE(st.Cell(3, 2).fireTimer, 5250);
    EXPECT_EQ(st.Cell(1, 16).fireTimer, 0);
    EXPECT_EQ(st.Cell(3, 2).cannonDir, 3);
    EXPECT_EQ(st.ballCount, 1);
    EXPECT_EQ(st.maxBalls, 2);
    EXPECT_EQ(st.batX, 334);
    EXPECT_EQ(st.itemCount, 0);
    EXPECT_EQ(st.shotCount, 0);
    EXPECT_EQ(st.shieldTimer, 0);
    EXPECT_EQ(st.lastBonus, 0);
    EXPECT_EQ(Particles.count, 0);

    StartLevel(st);
    EXPECT_EQ(st.level, 2);
    EXPECT_EQ(st.Cell(1, 1).kind, 1);
    EXPECT_EQ(st.cannonsLeft, 0);
    EXPECT_EQ(st.missionComplete, 0);

    // Starting past the last level keeps the level at 2 and its layout, sets missionComplete and
    // clears batDeadTimer.
    st.batDeadTimer = 500;
    StartLevel(st);
    EXPECT_EQ(st.level, 2);
    EXPECT_EQ(st.missionComplete, 1);
    EXPECT_EQ(st.batDeadTimer, 0);
    EXPECT_EQ(st.Cell(1, 1).kind, 1); // the last level stays laid out
}

// 200 random starts check the first ball's box, a speed of 95 to 105, and a rise over run between
// 1/3 and 3, that is 18.4 to 71.6 degrees.
TEST_F(WorldTest, FirstBallLeavesUpwardBetweenEighteenAndSeventyTwoDegrees) {
    MissionLevels.count = 1;
    for (int n = 0; n < 200; ++n) {
        GameState.level = 0;
        StartLevel(GameState);
        const tBall& b = GameState.Ball(1);
        ASSERT_GE(+b.x, 134);
        ASSERT_LE(+b.x, 533);
        ASSERT_GE(+b.y, 380);
        ASSERT_LE(+b.y, 419);
        ASSERT_EQ(+b.fx, +b.x + 10);
        ASSERT_EQ(+b.fy, +b.y + 10);
        ASSERT_LE(+b.vy, 0);
        const double speed = std::hypot(b.vx, b.vy);
        ASSERT_GE(speed, 95);
        ASSERT_LE(speed, 105);
        const double degrees = std::atan2(-b.vy, std::abs(b.vx)) * 180 / std::numbers::pi;
        ASSERT_GE(degrees, 18.4);
        ASSERT_LE(degrees, 71.6);
        ASSERT_EQ(+b.active, 1);
        ASSERT_EQ(+b.cooldown, 0);
    }
}

TEST_F(WorldTest, NewGameStartsWithTwoSpareBatsAndNoPlan) {
    TwoLevelMission();
    GameState.score = 999;
    GameState.lives = 7;
    GameState.level = 5;
    GameState.missionComplete = 1;
    GameState.plan[1] = {5, 5};
    NewGame(GameState);
    EXPECT_EQ(GameState.lives, 2);
    EXPECT_EQ(GameState.score, 0);
    EXPECT_EQ(GameState.level, 1);
    EXPECT_EQ(GameState.missionComplete, 0);
    EXPECT_EQ(GameState.plan[1].time, 0);
    EXPECT_EQ(+GameState.plan[1].x, 0);
}

// The first bomb reaches the diagonal (4, 4) and the second bomb at (6, 5); that bomb's neighbours
// (6, 6) and (7, 5) are handled before the first bomb's remaining ones. The wall at (5, 6) stays
// and (8, 8) is out of reach.
TEST_F(WorldTest, BombChainsResolveDepthFirstAndWallsStay) {
    SetCell(5, 5, kBomb);
    SetCell(6, 5, kBomb);
    SetCell(4, 4, 1);
    SetCell(7, 5, 2);
    SetCell(6, 6, kBonusBlock);
    SetCell(5, 6, kWall);
    SetCell(8, 8, 1); // out of reach
    DestroyCell(5, 5, false);

    // Each destroyed cell is redrawn when it is removed: the second bomb's neighbours come
    // before the rest of the first bomb's.
    EXPECT_EQ(QueuedCells(),
              (std::vector<std::pair<int, int>>{{5, 5}, {4, 4}, {6, 5}, {6, 6}, {7, 5}}));
    EXPECT_EQ(GameState.score, 50);
    EXPECT_EQ(GameState.Cell(5, 6).kind, kWall);
    EXPECT_EQ(GameState.Cell(7, 5).kind, 0);
    EXPECT_EQ(GameState.Cell(8, 8).kind, 1);
    EXPECT_EQ(GameState.itemCount, 1); // the bonus block's bonus
    EXPECT_GT(GameState.Item(1).kind, 0);
    EXPECT_GT(Particles.count, 0);
    EXPECT_EQ(Sounds, (std::vector<int>{501, 207, 207})); // bonus block, then the two bombs
}

// Each case starts from a fresh record with one cannon counted and destroys the cell at (4, 6). A
// wall survives even an explosion; kind 12 destroyed by an explosion scores 10 while kind 10 hit
// directly scores 25.
TEST_F(WorldTest, DestroyingCellsScoresDropsAndReleasesShots) {
    struct Case {
        int kind;
        bool byExplosion;
        int points, cannons, items, shots, afterKind;
    };
    const std::vector<Case> cases = {
        {0, false, 0, 0, 0, 0, 0}, // empty: nothing
        {kWall, true, 0, 0, 0, 0, kWall},
        {12, true, 10, -1, 0, 0, 0}, // a strong cannon blown up scores its current kind
        {10, false, 25, -1, 0, 0, 0},
        {kMoneyBlock, false, 10, 0, 1, 0, 0},
        {kHomingShotBlock, false, 10, 0, 0, 1, 0},
        {kWavyShotBlock, true, 10, 0, 0, 1, 0},
        {3, true, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GameState = tGameState{};
        GameState.batX = kBatStartX;
        GameState.cannonsLeft = 1;
        GameState.Cell(4, 6).kind = c.kind;
        DestroyCell(4, 6, c.byExplosion);
        EXPECT_EQ(GameState.score, c.points);
        EXPECT_EQ(GameState.cannonsLeft, 1 + c.cannons);
        EXPECT_EQ(GameState.itemCount, c.items);
        EXPECT_EQ(GameState.shotCount, c.shots);
        EXPECT_EQ(GameState.Cell(4, 6).kind, c.afterKind);
    }
    // Money falls from the cell's centre; the released shots have their kinds.
    GameState = tGameState{};
    GameState.Cell(2, 3).kind = kMoneyBlock;
    GameState.Cell(9, 4).kind = kHomingShotBlock;
    DestroyCell(2, 3, false);
    DestroyCell(9, 4, false);
    // The money item starts at the centre of column 2, row 3: (2 - 1) * 48 + 24 and (3 - 1) * 24 +
    // 12.
    EXPECT_EQ(+GameState.Item(1).fx, 72);
    EXPECT_EQ(+GameState.Item(1).fy, 60);
    EXPECT_EQ(+GameState.Item(1).vy, 150);
    EXPECT_EQ(GameState.Shot(1).kind, kHomingShot);
}

// Destroying the cannon redraws its cell and the cell below it, and adds a glow particle at (2 *
// 48 + 17, 3 * 24 + 40) with life 80.
TEST_F(WorldTest, DestroyedCannonGlowsAndItsLowerNeighbourIsRedrawn) {
    SetCell(3, 4, 22);
    DestroyCell(3, 4, false);
    EXPECT_EQ(QueuedCells(), (std::vector<std::pair<int, int>>{{3, 4}, {3, 5}}));
    bool glow = false;
    for (int i = 1; i <= Particles.count; ++i)
        if (Particles[i].type == kGlowParticle) {
            glow = true;
            EXPECT_EQ(+Particles[i].ix, 2 * 48 + 17);
            EXPECT_EQ(+Particles[i].iy, 3 * 24 + 40);
            EXPECT_EQ(+Particles[i].life, 80);
        }
    EXPECT_TRUE(glow);

    // A cannon in the last row has no cell below to redraw.
    StaticPatches = tStaticPatches{};
    // A cannon in row 16 queues only its own cell.
    SetCell(3, 16, 10);
    DestroyCell(3, 16, false);
    EXPECT_EQ(QueuedCells(), (std::vector<std::pair<int, int>>{{3, 16}}));
}

} // namespace
