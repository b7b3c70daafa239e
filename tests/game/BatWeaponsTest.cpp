// The bat under the mouse, pushing balls, its loss and replacement, and the cannons' shots.
#include <cmath>
#include <numbers>

#include "support/WorldFixture.h"
#include "game/Bat.h"
#include "game/Weapons.h"

namespace {

// The bat starts at 334. The mouse delta is scaled by 11/10 and clamped to 90 either way.
TEST_F(WorldTest, MouseMovesTheBatByAtMostNinetyPixels) {
    LastMouseX = 300;
    MainMode->MouseMove(500, 300); // 200 * 11 / 10 = 220, clamped to 90
    EXPECT_EQ(GameState.batX, 334 + 90);
    EXPECT_EQ(LastMouseX, 500);

    LastMouseX = 500;
    MainMode->MouseMove(490, 300); // -10 * 11 / 10
    EXPECT_EQ(GameState.batX, 424 - 11);

    LastMouseX = 300;
    // 660 plus 33 would be 693; batX stops at 669.
    GameState.batX = 660;
    MainMode->MouseMove(330, 300);
    EXPECT_EQ(GameState.batX, 669);
}

// The bat moves by (760 - 700) * 11 / 10 = 66, then the pointer is put back to x 400 with its y
// kept, and LastMouseX follows it.
TEST_F(WorldTest, PointerNearTheScreenEdgeGoesBackToTheMiddle) {
    LastMouseX = 700;
    MainMode->MouseMove(760, 250);
    EXPECT_EQ(GameState.batX, 334 + 66);
    EXPECT_EQ(LastMouseX, 400);
    EXPECT_EQ(backend->PointerPosition().x, 400);
    EXPECT_EQ(backend->PointerPosition().y, 250);

    LastMouseX = 60;
    MainMode->MouseMove(40, 250);
    // The bat was at 400 from the first part; (40 - 60) * 11 / 10 = -22.
    EXPECT_EQ(GameState.batX, 400 - 22);
    EXPECT_EQ(LastMouseX, 400);
}

// While the bat is destroyed, a mouse move advances the world by the elapsed 30 ms instead of
// moving anything.
TEST_F(WorldTest, MouseRunsAFrameInsteadWhileTheBatIsGone) {
    GameState.batX = kBatDestroyed;
    GameState.batDeadTimer = 1000;
    Elapse(30);
    LastMouseX = 300;
    MainMode->MouseMove(400, 300);
    EXPECT_EQ(GameState.batX, kBatDestroyed);
    EXPECT_LT(GameState.batDeadTimer, 1000); // the world advanced
}

// The ball's centre at 484 lies inside the span the bat sweeps from 334 to 424, so the move pushes
// it rather than passing it.
TEST_F(WorldTest, FastBatCannotJumpOverABall) {
    tBall& b = PutBall(1, 334 + 150, 497, 0, 400);
    MoveBat(90);
    EXPECT_EQ(GameState.batX, 424);
    EXPECT_EQ(+b.cooldown, 1);
    EXPECT_EQ(+b.lastBatHit, GameState.now);
    EXPECT_LT(+b.vy, 0);
    // Pushed until it is clear of the bat.
    EXPECT_EQ(+b.touching, 0);
}

// The ball is within the bat's span; moving right by 30 gives it a rightward and upward velocity
// and makes a grey ball active.
TEST_F(WorldTest, PushedBallGoesTowardTheBatsTravel) {
    tBall& b = PutBall(1, 334 + 60, 486, 0, 400);
    b.active = 0;
    MoveBat(30);
    EXPECT_EQ(+b.active, 1);
    EXPECT_GT(+b.vx, 0);
    EXPECT_LT(+b.vy, 0);
    EXPECT_EQ(+b.touching, 0);

    // A ball with its cooldown running is not pushed.
    tBall& c = PutBall(1, 364 + 150, 497, 0, 400);
    c.cooldown = 1;
    c.lastBatHit = GameState.now;
    MoveBat(90);
    EXPECT_NEAR(c.vy, 400, 1e-9);
}

// After 1199 of the 1200 ms the bat is still gone; the next millisecond brings a new one at 334,
// takes a spare bat, starts the 2000 ms newBatTimer, clears the plan and asks for a full redraw.
TEST_F(WorldTest, LostBatIsReplacedFromTheSpareBats) {
    GameState.batX = kBatDestroyed;
    GameState.batDeadTimer = 1200;
    GameState.lives = 1;
    GameState.plan[1] = {99, 99};
    EXPECT_FALSE(UpdateBat(1199));
    EXPECT_EQ(GameState.batX, kBatDestroyed);
    EXPECT_FALSE(UpdateBat(1));
    EXPECT_EQ(GameState.batX, 334);
    EXPECT_EQ(GameState.lives, 0);
    EXPECT_EQ(GameState.newBatTimer, 2000);
    EXPECT_EQ(GameState.batDeadTimer, 0);
    EXPECT_EQ(GameState.plan[1].time, 0);
    EXPECT_EQ(FullRedraw, 1);
    EXPECT_FALSE(UpdateBat(500));
    EXPECT_EQ(GameState.newBatTimer, 1500);

    // During a trial run a lost bat stays lost and the game goes on.
    GameState.simulation = 1;
    GameState.batX = kBatDestroyed;
    GameState.batDeadTimer = 100;
    // In a trial the lost bat is not replaced and no notice is shown.
    EXPECT_FALSE(UpdateBat(150));
    EXPECT_EQ(GameState.batX, kBatDestroyed);
    EXPECT_TRUE(Screens.notices.empty());
}

// A still shot of kind 1 at (batX + dx, fy): does it destroy the bat?
bool ShotHits(double dx, double fy, bool trial) {
    // Every field read by the hit test is set here, so the result depends only on the arguments.
    tGameState& st = GameState;
    st.batX = kBatStartX;
    st.batDeadTimer = 0;
    st.newBatTimer = 0;
    st.simulation = trial ? 1 : 0;
    st.shotCount = 1;
    st.Shot(1) = tShot{};
    st.Shot(1).kind = kStraightShot;
    st.Shot(1).fx = kBatStartX + dx;
    st.Shot(1).fy = fy;
    UpdateShots(1);
    return st.batX == kBatDestroyed;
}

// Outside a trial the body spans dx 10 to 90 and fy 495 to 515, and the lower corners reach out to
// dx -1 and 101 near fy 508 to 512. In a trial the bat counts as wider, reaching dx -21 and 121 at
// fy 510.
TEST_F(WorldTest, ShotsHitTheBatsBodyAndItsLowerCorners) {
    struct Case {
        double dx, fy;
        bool trial, hits;
    };
    const Case cases[] = {
        {50, 500, false, true},   {10, 495, false, true},     {90, 515, false, true},
        {9.9, 500, false, false}, {50, 494.9, false, false},  {50, 515.1, false, false},
        {-1, 508, false, true},   {-1.1, 510, false, false},  {5, 507.9, false, false},
        {101, 512, false, true},  {101.1, 512, false, false}, {-10, 500, false, false},
        {-10, 500, true, true},   {-21, 510, true, true},     {-21.5, 510, true, false},
        {121, 510, true, true},   {121.5, 510, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.fy << (c.trial ? " trial" : ""));
        EXPECT_EQ(ShotHits(c.dx, +c.fy, c.trial), c.hits);
    }
}

// The shield takes the first shot handled and clears shieldTimer; the second shot destroys the
// bat, keeping its last x in lastBatX and starting the 1200 ms batDeadTimer.
TEST_F(WorldTest, ShieldAbsorbsOneShotAndANewBatLetsShotsThrough) {
    GameState.shieldTimer = 30000;
    GameState.lives = 1;
    GameState.shotCount = 2;
    for (int i = 1; i <= 2; ++i) {
        GameState.Shot(i).kind = kStraightShot;
        GameState.Shot(i).fx = 384;
        GameState.Shot(i).fy = 500 - i; // shot 2 is handled first
    }
    UpdateShots(1);
    EXPECT_EQ(GameState.batX, kBatDestroyed);
    EXPECT_EQ(GameState.lastBatX, 334);
    EXPECT_EQ(GameState.batDeadTimer, 1200);
    EXPECT_EQ(GameState.shieldTimer, 0);
    EXPECT_EQ(+GameState.Shot(1).fy, 518);
    EXPECT_EQ(+GameState.Shot(2).fy, 518);
    EXPECT_EQ(Sounds, (std::vector<int>{27, 26}));

    // The replacement blinks for 2 seconds, during which shots pass through it.
    UpdateBat(1200);
    ASSERT_EQ(GameState.batX, 334);
    GameState.shotCount = 1;
    GameState.Shot(1).fy = 500;
    UpdateShots(1);
    EXPECT_EQ(GameState.batX, 334);
    UpdateBat(2000);
    UpdateShots(1);
    EXPECT_EQ(GameState.batX, kBatDestroyed);
}

TEST_F(WorldTest, ShotsLeavingTheFieldMakeRoomWithoutHittingAnything) {
    GameState.shotCount = 2;
    // Shot 1 moves out of the field and is removed, and shot 2 takes its slot: 10 ms at vy 100
    // moves it from fy 100 to 101.
    GameState.Shot(1) = tShot{1, 0, 0, 0, 0, 0, 200, 540, 0, 100};
    GameState.Shot(2) = tShot{1, 0, 0, 0, 0, 0, 100, 100, 0, 100};
    UpdateShots(10);
    ASSERT_EQ(GameState.shotCount, 1);
    EXPECT_EQ(+GameState.Shot(1).fx, 100);
    EXPECT_EQ(+GameState.Shot(1).fy, 101);

    // A shot that leaves at the bat's edge is gone, not a danger.
    GameState.batX = 0;
    GameState.shotCount = 1;
    GameState.Shot(1) = tShot{kAimedShot, 0, 0, 0, 0, 0, 0.5, 510, 0, 0};
    UpdateShots(1);
    EXPECT_EQ(GameState.shotCount, 0);
    EXPECT_EQ(GameState.batX, 0);
}

// The homing shot's vx changes from -195 to -200 toward the bat before it moves: fx 500 - 2 and fy
// 100 + 3 after 10 ms.
TEST_F(WorldTest, HomingAndWavyShotsFollowTheirPaths) {
    GameState.batX = 100;
    GameState.shotCount = 2;
    tShot& homing = GameState.Shot(1);
    homing = tShot{kHomingShot, 0, 0, 0, 0, 0, 500, 100, -195, 300};
    tShot& wavy = GameState.Shot(2);
    wavy = tShot{kWavyShot, 100, 0, 0, 0, 0, 100, 100, 50, 300};
    UpdateShots(10);
    EXPECT_EQ(+homing.vx, -200);
    EXPECT_NEAR(homing.fx, 498, 1e-9);
    EXPECT_NEAR(homing.fy, 103, 1e-9);
    EXPECT_EQ(homing.age, 10);
    UpdateShots(190);
    EXPECT_EQ(wavy.age, 200);
    // After 200 ms the wavy shot has drifted 10 at vx 50 and moved 20 sideways, with fy 100 + 300
    // * 0.2 = 160; x is fx minus 5.
    EXPECT_NEAR(wavy.fx, 100 + 10 + 20, 1e-9); // a quarter of the 800 ms weave
    EXPECT_NEAR(wavy.fy, 160, 1e-9);
    EXPECT_EQ(+wavy.x, 125);
}

// Kinds 13 to 15 send shots left (vx -250 to -150) and 16 to 18 right (vx 50 to 150), both at vy
// 200; the others go down at vy 300 with vx from -100 to 100. 50 shots per kind check the whole
// random range.
TEST_F(WorldTest, ShotsLeaveCannonsWithTheirKindsVelocity) {
    struct Case {
        int cellKind, shotKind;
        double vy, vxMin, vxMax;
    };
    const Case cases[] = {
        {7, 2, 300, -100, 100},   {10, 1, 300, -100, 100},  {12, 1, 300, -100, 100},
        {13, 1, 200, -250, -150}, {15, 1, 200, -250, -150}, {16, 1, 200, 50, 150},
        {18, 1, 200, 50, 150},    {19, 2, 300, -100, 100},  {25, 4, 300, -100, 100},
        {8, 4, 300, -100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellKind);
        for (int n = 0; n < 50; ++n) {
            GameState.shotCount = 0;
            FireShot(3, 2, c.shotKind, c.cellKind);
            const tShot& s = GameState.Shot(1);
            ASSERT_EQ(s.kind, c.shotKind);
            ASSERT_EQ(+s.vy, +c.vy);
            ASSERT_GE(+s.vx, c.vxMin);
            ASSERT_LE(+s.vx, c.vxMax);
            // A shot fired from column 3, row 2 starts 1/25 s of its own travel past the point
            // (120, 44).
            ASSERT_DOUBLE_EQ(+s.fx, 120 + s.vx / 25);
            ASSERT_DOUBLE_EQ(+s.fy, 44 + c.vy / 25);
            ASSERT_EQ(s.originX, static_cast<int>(s.fx));
            ASSERT_EQ(+s.x, static_cast<int>(s.fx) - (c.shotKind == 1 ? 4 : 5));
        }
    }
    // A turning cannon aims at the bat's middle, no faster than 400.
    GameState.shotCount = 0;
    // Cell column 8's shot is aimed 24 pixels right and 491 down to the bat's middle; that vector
    // times 0.81 has length about 398.
    FireShot(8, 1, kAimedShot, 22);
    const tShot& aimed = GameState.Shot(1);
    EXPECT_NEAR(aimed.vx, 24 * 0.81, 1e-9);
    EXPECT_NEAR(aimed.vy, 491 * 0.81, 1e-9);
    GameState.batX = kBatDestroyed;
    GameState.shotCount = 0;
    FireShot(8, 1, kAimedShot, 23);
    EXPECT_EQ(+GameState.Shot(1).vx, 0);
    // Trial runs fire nothing.
    GameState.simulation = 1;
    GameState.shotCount = 0;
    FireShot(8, 1, kAimedShot, 23);
    EXPECT_EQ(GameState.shotCount, 0);
}

// Kind 10 cannons at (4, 3) and (5, 3), with the second blocked by the block below it, and a kind
// 25 cannon in the last row; each fire timer is due within the 10 ms update.
TEST_F(WorldTest, CannonsFireOnlyWithAFreeCellBelowAndNotWhileFrozen) {
    SetCell(4, 3, 10);
    SetCell(5, 3, 10);
    SetCell(5, 4, 1); // blocks the second cannon
    SetCell(6, 16, 25);
    for (int col : {4, 5, 6})
        GameState.Cell(col, col == 6 ? 16 : 3).fireTimer = 5;

    GameState.freezeTimer = 100;
    CannonsFire(10);
    EXPECT_EQ(GameState.shotCount, 0);
    EXPECT_EQ(GameState.Cell(4, 3).fireTimer, 5); // frozen cannons keep their time

    GameState.freezeTimer = 0;
    CannonsFire(10);
    ASSERT_EQ(GameState.shotCount, 2);
    EXPECT_EQ(Sounds, (std::vector<int>{401, 404}));
    EXPECT_EQ(GameState.Shot(1).kind, kStraightShot);
    EXPECT_EQ(GameState.Shot(2).kind, kWavyShot);
    // Both kind 10 cannons get a new timer between one and two intervals of 3000, even the blocked
    // one that did not fire.
    for (int col : {4, 5}) {
        EXPECT_GE(GameState.Cell(col, 3).fireTimer, 3000);
        EXPECT_LE(GameState.Cell(col, 3).fireTimer, 6000);
    }
    EXPECT_GE(GameState.Cell(6, 16).fireTimer, 2000);
}

} // namespace
