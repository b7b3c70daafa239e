// The demonstration player: planning by trial runs, following the plan, and a long soak of the
// computer playing whole levels.
#include <cmath>
#include <cstring>

#include "support/WorldFixture.h"
#include "game/DemoPlayer.h"

namespace {

// A busy level: blocks of every strength, bombs, walls, money and bonus blocks, cannons of
// every family, a cannon above a cannon and one in the last row.
void BusyLevel(tMissionLevels& store, int level, int variant) {
    for (int row = 1; row <= 16; ++row) {
        for (int col = 1; col <= 16; ++col) {
            const int n = (row * 7 + col * 13 + variant * 5) % 29;
            uint8_t kind = 0;
            if (row <= 3)
                kind = n < 18 ? static_cast<uint8_t>(10 + n) : 0;
            else if (row <= 9)
                kind = n < 10 ? static_cast<uint8_t>(n) : 0;
            if ((row + col + variant) % 4 == 0 && row > 3) kind = 0; // room to fly
            LevelCell(store, level, row, col) = kind;
        }
    }
    LevelCell(store, level, 16, 8 + variant) = 22;
    LevelCell(store, level, 4, 2) = 11;
    LevelCell(store, level, 5, 2) = 20;
}

class DemoTest : public WorldTest {
  protected:
    void StartDemoLevel(int level) {
        GameState = tGameState{};
        GameState.lives = 2;
        GameState.level = level - 1;
        StartLevel(GameState);
        GameState.demo = 1;
        GameState.now = Clock();
        Playing = 1;
    }
};

TEST_F(DemoTest, PlanningLeavesTheGameAsItWasExceptPlanAndClock) {
    MissionLevels.count = 1;
    BusyLevel(MissionLevels, 1, 0);
    StartDemoLevel(1);
    // Play a little so shots, items and particles exist.
    for (int frame = 0; frame < 400; ++frame) {
        Elapse(10);
        MainMode->Idle();
    }
    GameState.batHitQuality = 0;
    Particles.count = 3;
    StaticPatches = tStaticPatches{};
    FullRedraw = 0;
    Screens = ScreenRecord{};
    Sounds.clear();
    const tGameState before = GameState;
    const int particlesBefore = Particles.count;

    Plan();

    tGameState after = GameState;
    EXPECT_GE(after.now, before.now);
    std::memcpy(after.plan, before.plan, sizeof after.plan);
    after.now = before.now;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
    EXPECT_EQ(Particles.count, particlesBefore);
    EXPECT_EQ(StaticPatches.count, 0);
    EXPECT_FALSE(StaticPatches.score);
    EXPECT_EQ(FullRedraw, 0);
    EXPECT_TRUE(Screens.notices.empty());
    EXPECT_EQ(Screens.startMenus, 0);
    EXPECT_TRUE(Sounds.empty());
}

TEST_F(DemoTest, PlanPicksOneOfTheNineMovesAndRepeatsForTheSameSeed) {
    MissionLevels.count = 1;
    BusyLevel(MissionLevels, 1, 1);
    StartDemoLevel(1);
    PutBall(1, 200, 420, 200, 300);
    const tGameState start = GameState;

    SeedRandom(99);
    Plan();
    const tGameState first = GameState;
    GameState = start;
    SeedRandom(99);
    Plan();
    EXPECT_EQ(std::memcmp(first.plan, GameState.plan, sizeof first.plan), 0);

    const tPlanPoint* p = GameState.plan;
    const int move = p[1].x - p[0].x;
    const int duration = p[1].time - p[0].time;
    EXPECT_EQ(+p[0].x, start.batX);
    EXPECT_EQ(+p[2].x, +p[1].x);
    EXPECT_EQ(p[2].time, p[1].time + 50);
    const bool known =
        (duration == 300 && (move == 300 || move == -300 || move == 200 || move == -200)) ||
        (duration == 250 && (move == 100 || move == -100 || move == 50 || move == -50)) ||
        (duration == 150 && move == 0);
    EXPECT_TRUE(known) << move << " in " << duration << " ms";
}

TEST_F(DemoTest, PlanDodgesAShotThatWouldHitTheBat) {
    MissionLevels.count = 1; // an empty level
    StartDemoLevel(1);
    GameState.cannonsLeft = 1; // keep the level going
    PutBall(1, 300, 100, 0, -400);
    GameState.shotCount = 1;
    GameState.Shot(1) = tShot{kStraightShot, 384, 0, 0, 0, 0, 384, 440, 0, 300};

    Plan();
    EXPECT_NE(+GameState.plan[1].x, GameState.batX); // staying put would lose the bat
    for (int frame = 0; frame < 50; ++frame) {
        Elapse(10);
        MainMode->Idle();
    }
    EXPECT_NE(GameState.batX, kBatDestroyed);
    EXPECT_EQ(GameState.shotCount, 0);

    // A lost bat weighs about 100000 in a trial's score.
    tGameState alive = GameState;
    alive.batX = 334;
    tGameState lost = alive;
    lost.batX = kBatDestroyed;
    const int64_t gap = ScoreTrial(alive, 9) - ScoreTrial(lost, 9);
    EXPECT_GE(gap, 99000);
    EXPECT_LE(gap, 101000);
}

TEST_F(DemoTest, BatFollowsThePlanToItsTargetAndHoldsIt) {
    MissionLevels.count = 1;
    StartDemoLevel(1);
    GameState.cannonsLeft = 1;
    PutBall(1, 300, 100, 0, -400);
    const int32_t t0 = Clock();
    GameState.plan[0] = {t0, 334};
    GameState.plan[1] = {t0 + 300, 234};
    GameState.plan[2] = {t0 + 350, 234};
    backend->AdvanceMs(150);
    FollowPlan();
    EXPECT_NEAR(GameState.batX, 284, 1);
    backend->AdvanceMs(170); // between the target time and the end of the hold
    FollowPlan();
    EXPECT_EQ(GameState.batX, 234);
    backend->AdvanceMs(100); // past the plan: the bat stays
    FollowPlan();
    EXPECT_EQ(GameState.batX, 234);
}

// The computer plays every level of a test mission for minutes of game time; the world must
// stay sound throughout: lists within bounds, balls inside the field and always moving.
TEST_F(DemoTest, SoakPlaysEveryLevelWithoutStuckBallsOrOverflow) {
    HeadlessBackend::Options options;
    options.deadlineMs = 60 * 60 * 1000;
    backend = &InstallHeadlessBackend(options);
    constexpr int kLevels = 4;
    constexpr int kLevelMs = 90 * 1000;
    constexpr int kFrameMs = 10;
    MissionLevels.count = kLevels;
    for (int level = 1; level <= kLevels; ++level)
        BusyLevel(MissionLevels, level, level);
    SeedRandom(4242);

    int levelsEnded = 0;
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE(level);
        Screens = ScreenRecord{};
        Particles.count = 0;
        StartDemoLevel(level);
        // Distance each ball travelled in the current second; balls that join during a second
        // are judged from the next one on.
        double travelled[kMaxBalls + 1] = {};
        tBall last[kMaxBalls + 1];
        std::memcpy(last + 1, GameState.balls, sizeof GameState.balls);
        int seen = GameState.ballCount;
        int judged = seen;
        int windowMs = 0;
        for (int elapsed = 0; elapsed < kLevelMs && Screens.startMenus == 0; elapsed += kFrameMs) {
            Elapse(kFrameMs);
            MainMode->Idle();
            const tGameState& st = GameState;
            ASSERT_GE(st.ballCount, 1);
            ASSERT_LE(st.ballCount, kMaxBalls);
            ASSERT_LE(st.shotCount, kMaxShots);
            ASSERT_LE(st.itemCount, kMaxItems);
            ASSERT_LE(Particles.count, kParticleCapacity);
            ASSERT_EQ(st.simulation, 0);
            for (int i = 1; i <= st.ballCount; ++i) {
                const tBall& b = st.Ball(i);
                ASSERT_TRUE(std::isfinite(b.fx) && std::isfinite(b.fy)) << "ball " << i;
                ASSERT_GT(+b.fx, -20);
                ASSERT_LT(+b.fx, 800);
                ASSERT_GT(+b.fy, -20);
                ASSERT_LT(+b.fy, 560);
                if (i <= seen) travelled[i] += std::hypot(b.fx - last[i].fx, b.fy - last[i].fy);
                last[i] = b;
            }
            seen = st.ballCount;
            windowMs += kFrameMs;
            if (windowMs == 1000) {
                // 400 pixels per second; bat contacts cut an update short now and then.
                for (int i = 1; i <= judged; ++i)
                    ASSERT_GT(travelled[i], 200) << "ball " << i << " is stuck";
                std::fill(std::begin(travelled), std::end(travelled), 0.0);
                judged = seen;
                windowMs = 0;
            }
        }
        if (Screens.startMenus > 0) ++levelsEnded;
        EXPECT_TRUE(Screens.notices.empty());
        EXPECT_TRUE(Screens.highScores.empty());
    }
    RecordProperty("levelsEnded", levelsEnded);
}

// The computer plays one fixed level from one seed for 3000 frames; the game state it ends in
// is pinned, so any change to the rules, the physics or the player's choices shows here.
TEST_F(DemoTest, PinnedReplayOfAFixedLevelEndsInTheSameState) {
    constexpr int kFrames = 3000;
    constexpr int kFrameMs = 20;
    constexpr uint64_t kPinnedHash = 0x5643B0422250D2D8ull;
    MissionLevels.count = 2;
    BusyLevel(MissionLevels, 1, 1);
    BusyLevel(MissionLevels, 2, 3);
    SeedRandom(20261215);
    StartDemoLevel(2);
    int frames = 0;
    for (; frames < kFrames && Screens.startMenus == 0; ++frames) {
        Elapse(kFrameMs);
        MainMode->Idle();
    }
    // FNV-1a over the whole record.
    uint64_t hash = 0xCBF29CE484222325ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&GameState);
    for (size_t i = 0; i < sizeof GameState; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    EXPECT_EQ(frames, kFrames) << "the demonstration ended early";
    EXPECT_EQ(hash, kPinnedHash) << std::hex << hash << " after " << std::dec << frames
                                 << " frames, score " << GameState.score << ", cannons left "
                                 << GameState.cannonsLeft << ", lives " << GameState.lives;
}

} // namespace
