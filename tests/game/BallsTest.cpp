// Ball movement: geometry helpers, walls, blocks, the bat, other balls, grey and nuclear balls.
#include <cmath>
#include <numbers>

#include "support/WorldFixture.h"
#include "display/DxUse.h"
#include "game/Balls.h"
#include "game/ContactGeometry.h"
#include "support/Harness.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = 1e-9;

// Each case is checked with both end orders, so the result must not depend on which end is passed
// first. In the last case the origin lies before end (1, 1) on the line through (1, 1) and (3, 3),
// so the nearest point is that end and the distance is sqrt 2, not the distance to the line.
TEST(Geometry, SegmentDistanceMeasuresToTheSegmentNotTheLine) {
    struct Case {
        tVec p, a, b;
        double expected;
    };
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3},   // above the middle
        {{-3, 4}, {0, 0}, {10, 0}, 5},  // beyond end a
        {{13, -4}, {0, 0}, {10, 0}, 5}, // beyond end b
        {{0, 0}, {0, 0}, {10, 0}, 0},   // on an end
        {{1, 1}, {0, 2}, {2, 0}, 0},    // on a slanted segment
        {{0, 0}, {1, 1}, {3, 3}, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SegmentDistance(c.p, c.a, c.b), c.expected, kTolerance);
        EXPECT_NEAR(SegmentDistance(c.p, c.b, c.a), c.expected, kTolerance);
    }
    // Touches counts a distance exactly equal to the radius as contact: 3 against radius 3
    // touches, 3.01 does not.
    EXPECT_TRUE(Touches({5, 3}, {0, 0}, {10, 0}, 3));
    EXPECT_FALSE(Touches({5, 3.01}, {0, 0}, {10, 0}, 3));
}

// The failing call ends the program, so it runs in a child process and the test checks the child's
// exit code and the report it leaves in its folder.
TEST(Geometry, ZeroLengthSegmentEndsTheProgramWithItsReport) {
    TempFolder folder;
    const ChildRun run = RunInChild(folder.Path(), {}, nullptr, [] {
        SegmentDistance({1, 1}, {4, 5}, {4, 5});
    });
    EXPECT_EQ(run.exitCode, kFatalExitCode);
    EXPECT_EQ(ReadTextFile(folder / "Error.rep"), "dx and dy equal zero\n");
}

// The zero vector gives length 0 and angle 0. Straight down (0, -2) is reported as 1.5 pi, not
// -pi/2.
TEST(Geometry, PolarFormRoundTripsAndReflectsAboutTheAxes) {
    double length = 0, angle = 0;
    ToPolar(0, 0, length, angle);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(angle, 0);
    ToPolar(0, -2, length, angle);
    EXPECT_NEAR(angle, 1.5 * kPi, kTolerance);
    ToPolar(-3, 4, length, angle);
    EXPECT_NEAR(length, 5, kTolerance);
    const tVec v = FromPolar(length, angle);
    EXPECT_NEAR(v.x, -3, kTolerance);
    EXPECT_NEAR(v.y, 4, kTolerance);

    // The vector given to Reflect is the axis of reflection: the velocity component along it is
    // kept and the other is negated, so (0, 1) flips vx and (1, 0) flips vy. Each call also sets
    // the global BounceAgain flag.
    double vx = 120, vy = -300;
    BounceAgain = false;
    Reflect(vx, vy, {0, 1});
    EXPECT_TRUE(BounceAgain);
    EXPECT_NEAR(vx, -120, kTolerance);
    EXPECT_NEAR(vy, -300, kTolerance);
    Reflect(vx, vy, {1, 0});
    EXPECT_NEAR(vx, -120, kTolerance);
    EXPECT_NEAR(vy, 300, kTolerance);
}

// Expected angles: point 50 goes straight up, 25 goes 30 degrees left, 0 and 100 go 60 degrees,
// and points past the ends (-20, 130) stay at 60. The speed is kept and the ball always leaves
// upward.
TEST(Geometry, BatBounceTiltsOneAndAHalfDegreesPerPixelUpToSixty) {
    struct Case {
        int p;
        double degreesFromVertical; // negative: to the left
    };
    const Case cases[] = {{50, 0}, {0, -60}, {100, 60}, {-20, -60}, {130, 60}, {25, -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        double vx = 30, vy = 400; // any direction; only the length is kept
        BounceAgain = false;
        BatBounce(vx, vy, c.p);
        EXPECT_TRUE(BounceAgain);
        EXPECT_NEAR(std::hypot(vx, vy), std::hypot(30.0, 400.0), kTolerance);
        EXPECT_LT(vy, 0);
        // atan2(vx, -vy) measures the angle from straight up, positive to the right.
        EXPECT_NEAR(std::atan2(vx, -vy) * 180 / kPi, c.degreesFromVertical, 1e-9);
    }
}

// Ten steps of 5 ms at 400 pixels per second move the centre 20 pixels, 300 to 320. The integer x
// and y are the centre minus 10, truncated.
TEST_F(WorldTest, FreeBallTravelsFourHundredPixelsPerSecondInTenSteps) {
    tBall& b = PutBall(1, 300, 200, 3, 0); // any speed is brought to 400
    AdvanceBall(1, 50);
    EXPECT_EQ(+b.fx, 320);
    EXPECT_EQ(+b.fy, 200);
    EXPECT_EQ(+b.x, 310);
    EXPECT_EQ(+b.y, 190);
    EXPECT_EQ(+b.touching, 0);

    // PutBall reuses slot 1, so b still names this ball. The direction (30, -40) scaled to length
    // 400 is (240, -320), moved for 0.05 s.
    PutBall(1, 300, 200, 30, -40);
    AdvanceBall(1, 50);
    EXPECT_NEAR(b.fx, 300 + 0.05 * 240, kTolerance);
    EXPECT_NEAR(b.fy, 200 - 0.05 * 320, kTolerance);
    EXPECT_EQ(+b.x, static_cast<int>(b.fx) - 10);
}

// The ball's left edge is past the field's left side and its top edge is inside the wall cell, so
// both reflections happen in one step. Reseeding with 7 before the step lets the test draw the
// same random factor the step applies to vy.
TEST_F(WorldTest, SideWallAndBlockInOneStepSendTheBallAwayFromBoth) {
    SetCell(1, 5, kWall); // covers field y 96 .. 119
    const double diagonal = 400 * std::sqrt(0.5);
    PutBall(1, 7.1, 127.1, -diagonal, -diagonal);
    SeedRandom(7);
    const int jitter = 98 + RandInt(5);
    SeedRandom(7);
    // BallStep(1, 8) covers 0.8 ms: the centre moves by 8 * v / 10000.
    BallStep(1, 8);

    const tBall& b = GameState.Ball(1);
    EXPECT_NEAR(b.vx, diagonal, 1e-9);
    EXPECT_NEAR(b.vy, diagonal * jitter / 100, 1e-9);
    EXPECT_NEAR(b.fx, 7.1 + 8 * diagonal / 10000, 1e-9);
    EXPECT_NEAR(b.fy, 127.1 + 8 * diagonal * jitter / 100 / 10000, 1e-9);
    // x is truncated 7 minus 10, so a ball against the left side can have a negative x.
    EXPECT_EQ(+b.x, -3);
    EXPECT_EQ(+b.y, 117);
    EXPECT_EQ(GameState.Cell(1, 5).kind, kWall);
    EXPECT_EQ(GameState.score, 0);
    EXPECT_EQ(Sounds, (std::vector<int>{201, 203}));
}

// The reflection happens before the move: the ball at 7.1 turns and then moves 0.32 pixels down to
// 7.42.
TEST_F(WorldTest, TopWallAndFarSideWallReflect) {
    PutBall(1, 300, 7.1, 0, -400);
    BallStep(1, 8);
    EXPECT_NEAR(GameState.Ball(1).vy, 400, kTolerance);
    EXPECT_NEAR(GameState.Ball(1).fy, 7.42, kTolerance);

    PutBall(1, 761.9, 200, 400, 0);
    BallStep(1, 8);
    EXPECT_NEAR(GameState.Ball(1).vx, -400, kTolerance);
    EXPECT_NEAR(GameState.Ball(1).fx, 761.58, kTolerance);
}

// The middle case hits above the bat's top line at 490; the end cases hit lower, against the bat's
// ends, and leave at 60 degrees with components 400 sin 60 and 400 cos 60.
TEST_F(WorldTest, BallLeavesTheBatByWhereItLands) {
    struct Case {
        const char* where;
        double relX, relY; // centre relative to (batX, 490), falling straight down
        double vx, vy;     // expected velocity after the step
    };
    const double s = 400 * std::sin(kPi / 3), c = 400 * std::cos(kPi / 3);
    const Case cases[] = {
        {"middle", 50, -4.1, 0, -400},
        {"left end", 0.5, 5.5, -s, -c},
        {"right end", 100.5, 12, s, -c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        // Reset for each case so that 20 is the rating of this contact alone.
        GameState.batHitQuality = 0;
        tBall& b = PutBall(1, GameState.batX + k.relX, 490 + k.relY, 0, 400);
        b.active = 0; // a grey ball is made active by the bat
        AdvanceBall(1, 8);
        EXPECT_NEAR(b.vx, k.vx, 1e-9);
        EXPECT_NEAR(b.vy, k.vy, 1e-9);
        EXPECT_EQ(+b.active, 1);
        EXPECT_EQ(+b.cooldown, 1);
        EXPECT_EQ(+b.lastBatHit, GameState.now);
        EXPECT_EQ(+b.touching, 1);
        EXPECT_EQ(GameState.batHitQuality, 20);
        EXPECT_EQ(Sounds.back(), 102); // the sound of the grey ball it was
        // A bat contact ends the ball's movement for the update: one step, not ten.
        EXPECT_NEAR(b.fy, 490 + k.relY + 8 * k.vy / 10000, 1e-9);
    }
}

// The centre is 22 pixels below the bat's top line, so the ball is not sent upward and the contact
// is rated -100.
TEST_F(WorldTest, BallCaughtLowOnTheBatGoesOnDownward) {
    tBall& b = PutBall(1, GameState.batX + 50, 512, 0, -400);
    BallStep(1, 8);
    EXPECT_GT(+b.vy, 0);
    EXPECT_EQ(GameState.batHitQuality, -100);
}

// With cooldown set and the last contact 40 ms ago, the bat does not bounce the ball, though
// touching is still reported.
TEST_F(WorldTest, BallInCooldownPassesThroughTheBat) {
    tBall& b = PutBall(1, GameState.batX + 50, 485.9, 0, 400);
    b.cooldown = 1;
    b.lastBatHit = GameState.now - 40;
    BallStep(1, 8);
    EXPECT_NEAR(b.vy, 400, kTolerance);
    EXPECT_EQ(+b.touching, 1);
    EXPECT_EQ(+b.cooldown, 1);
    // 80 ms after the last contact the cooldown is over.
    b.lastBatHit = GameState.now - 81;
    // Moved away from the bat so that clearing the cooldown is not followed by a new contact.
    b.fy = 300;
    BallStep(1, 8);
    EXPECT_EQ(+b.cooldown, 0);
}

// The ball reaching the bottom edge turns grey, is reflected, and moves 0.32 pixels back up.
TEST_F(WorldTest, BottomTurnsTheBallGreyAndAGreyBallDamagesNothing) {
    tBall& b = PutBall(1, 200, 542.9, 0, 400);
    BallStep(1, 8);
    EXPECT_EQ(+b.active, 0);
    EXPECT_NEAR(b.vy, -400, kTolerance);
    EXPECT_NEAR(b.fy, 542.58, kTolerance);
    EXPECT_EQ(Sounds, (std::vector<int>{101}));

    // A grey ball still bounces off a block but does not wear it down, score, or make patches or
    // particles.
    SetCell(5, 5, 2);
    PutBall(1, 215, 127.1, 0, -400).active = 0;
    BallStep(1, 8);
    EXPECT_GT(+GameState.Ball(1).vy, 0);
    EXPECT_EQ(GameState.Cell(5, 5).kind, 2);
    EXPECT_EQ(GameState.score, 0);
    EXPECT_TRUE(StaticPatches.count == 0 && Particles.count == 0);
    EXPECT_EQ(Sounds.back(), 104);
}

// With floorTimer running the ball rebounds at 530.9, where without it the ball goes on down.
TEST_F(WorldTest, FloorBonusReboundsEarlierAndMakesTheBallActive) {
    GameState.floorTimer = 1000;
    tBall& b = PutBall(1, 200, 530.9, 0, 400);
    b.active = 0;
    BallStep(1, 8);
    EXPECT_NEAR(b.vy, -400, kTolerance);
    EXPECT_EQ(+b.active, 1);

    // Without the bonus the same ball goes on down.
    GameState.floorTimer = 0;
    PutBall(1, 200, 530.9, 0, 400);
    BallStep(1, 8);
    EXPECT_NEAR(GameState.Ball(1).vy, 400, kTolerance);
}

// The centres are 10 and 5 apart. Both balls get a cooldown and a lastBatHit 10 ms in the past,
// but their velocities are not changed; the meeting only makes 12 particles.
TEST_F(WorldTest, TwoBallsMeetingSparkAndPassThrough) {
    tBall& a = PutBall(1, 300, 200, 400, 0);
    tBall& b = PutBall(2, 310, 205, -400, 0);
    BallStep(1, 8);
    EXPECT_EQ(+a.cooldown, 1);
    EXPECT_EQ(+b.cooldown, 1);
    EXPECT_EQ(+a.lastBatHit, GameState.now - 10);
    EXPECT_EQ(+b.lastBatHit, GameState.now - 10);
    EXPECT_NEAR(a.vx, 400, kTolerance);
    EXPECT_NEAR(a.fx, 300.32, kTolerance);
    EXPECT_EQ(Particles.count, 12);

    // Below field y 400 they do not meet.
    GameState.ballCount = 0;
    Particles.count = 0;
    PutBall(1, 300, 450, 400, 0);
    PutBall(2, 310, 455, -400, 0);
    BallStep(1, 8);
    EXPECT_EQ(+GameState.Ball(1).cooldown, 0);
    EXPECT_EQ(Particles.count, 0);
}

// Each hit turns kind 12 into 11, then 10, then 0, scoring 10, 10 and 25, so 45 in all.
TEST_F(WorldTest, NormalBallWearsAStrongCannonDownForFortyFivePoints) {
    SetCell(5, 5, 12); // field x 192 .. 239, y 96 .. 119
    for (int hit = 1; hit <= 3; ++hit) {
        PutBall(1, 215, 127.1, 0, -400);
        BallStep(1, 8);
        EXPECT_GT(+GameState.Ball(1).vy, 0);
    }
    EXPECT_EQ(GameState.Cell(5, 5).kind, 0);
    EXPECT_EQ(GameState.score, 45);
    EXPECT_EQ(GameState.cannonsLeft, 0);
    EXPECT_EQ(Sounds, (std::vector<int>{205, 205, 206}));
}

// The nuclear hit removes the hit cell and the non-wall cells left, right and above; the wall and
// both diagonal cells stay. Kinds 3, 2 and 12 score 10 each, since a cannon destroyed at once
// scores its current kind.
TEST_F(WorldTest, NuclearBallDestroysTheCellAndItsSideNeighbours) {
    GameState.nuclearTimer = 5000;
    SetCell(5, 5, 3);
    SetCell(4, 5, 2);
    SetCell(6, 5, kWall);
    SetCell(5, 4, 12);
    SetCell(4, 4, 1); // diagonal: untouched
    SetCell(6, 4, 3);
    PutBall(1, 215, 127.1, 0, -400);
    BallStep(1, 8);
    EXPECT_EQ(GameState.Cell(5, 5).kind, 0);
    EXPECT_EQ(GameState.Cell(4, 5).kind, 0);
    EXPECT_EQ(GameState.Cell(5, 4).kind, 0);
    EXPECT_EQ(GameState.Cell(6, 5).kind, kWall);
    EXPECT_EQ(GameState.Cell(4, 4).kind, 1);
    EXPECT_EQ(GameState.Cell(6, 4).kind, 3);
    EXPECT_EQ(GameState.score, 30);
    EXPECT_EQ(GameState.cannonsLeft, 0);
    EXPECT_EQ(Sounds, (std::vector<int>{304, 206}));
    EXPECT_GT(+GameState.Ball(1).vy, 0);
}

// Each part puts a fresh ball in slot 1 and checks one rule of a trial run.
TEST_F(WorldTest, TrialRunsSkipBlocksAndFarBatEnds) {
    GameState.simulation = 1;
    SetCell(5, 5, 2);
    PutBall(1, 215, 127.1, 0, 400);
    // Moving down near a block: blocks are not looked at.
    BallStep(1, 8);
    EXPECT_EQ(GameState.Cell(5, 5).kind, 2);
    // Moving up above y 250: not moved at all.
    tBall& up = PutBall(1, 215, 200, 0, -400);
    BallStep(1, 8);
    EXPECT_EQ(+up.fy, 200);
    // The bat's end does not count during a trial.
    tBall& end = PutBall(1, GameState.batX + 0.5, 495.5, 0, 400);
    BallStep(1, 8);
    EXPECT_NEAR(end.vy, 400, kTolerance);
    EXPECT_EQ(+end.touching, 0);
    // A trial update is one step of ten times the time.
    tBall& one = PutBall(1, 300, 300, 0, 400);
    AdvanceBall(1, 25);
    // In a normal update 25 ms is ten steps of 2.5 ms each; in a trial it is one step of 250,
    // which covers the same 25 ms, 10 pixels at 400.
    EXPECT_NEAR(one.fy, 310, kTolerance);
}

} // namespace
