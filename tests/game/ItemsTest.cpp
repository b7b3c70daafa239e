// Falling money and bonuses: drops, the catch, the eight bonuses and full lists.
#include <cmath>
#include <set>
#include <vector>

#include "support/WorldFixture.h"
#include "game/Items.h"
#include "game/Weapons.h"

namespace {

// An item of `kind` resting in the middle of the catch zone.
void PutItem(int kind, double fx = kBatStartX + 50, double fy = 500) {
    // Pre-incrementing `itemCount` puts the new item in the next slot of the 1-based list, so
    // `Item(itemCount)` is always the newest one.
    tFallingItem& item = GameState.Item(++GameState.itemCount);
    // The slot is reset before it is filled because later loops set `itemCount` back to 0 and
    // reuse slots that still hold fields from the previous item.
    item = tFallingItem{};
    item.kind = kind;
    item.fx = fx;
    item.fy = fy;
}

TEST_F(WorldTest, CaughtTimerBonusesStartTheirTimers) {
    struct Case {
        int kind;
        int32_t tGameState::*timer;
        int32_t ms;
    };
    // Each case pairs a bonus kind with a pointer to the `tGameState` timer that its catch should
    // start and the expected length in milliseconds, so one loop covers all four timer bonuses.
    const Case cases[] = {{kFreezeBonus, &tGameState::freezeTimer, 30000},
                          {kShieldBonus, &tGameState::shieldTimer, 40000},
                          {kNuclearBonus, &tGameState::nuclearTimer, 15000},
                          {kFloorBonus, &tGameState::floorTimer, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The quality is zeroed first so that the expected 50 can only come from the catch itself.
        GameState.batHitQuality = 0;
        PutItem(c.kind);
        // The item sits inside the catch zone, so a 1 ms update is enough to catch it and remove
        // it from the list.
        UpdateItems(1);
        EXPECT_EQ(GameState.*c.timer, c.ms);
        EXPECT_EQ(GameState.itemCount, 0);
        EXPECT_EQ(GameState.batHitQuality, 50);
        // The expected sound id is the bonus kind plus 30.
        EXPECT_EQ(Sounds.back(), 30 + c.kind);
    }
}

TEST_F(WorldTest, ExtraBallBonusLaunchesABallAboveTheBat) {
    // There is already one ball in play, so the bonus should make it two; the new ball's speed is
    // checked against 400 below.
    PutBall(1, 300, 200, 0, -400);
    PutItem(kExtraBallBonus, 384, 490);
    UpdateItems(1);
    ASSERT_EQ(GameState.ballCount, 2);
    const tBall& b = GameState.Ball(2);
    EXPECT_EQ(+b.active, 1);
    EXPECT_EQ(+b.cooldown, 1);
    EXPECT_EQ(+b.lastBatHit, GameState.now);
    EXPECT_LT(+b.vy, 0);
    // The new ball is expected to start at fy 480 and to have taken one step already, so its fy
    // has moved by 5 * vy / 10000 from there.
    EXPECT_NEAR(b.fy, 480 + 5 * b.vy / 10000, 1e-9); // one step of 5 ms
    EXPECT_NEAR(std::hypot(b.vx, b.vy), 400, 1e-9);

    // A full list of balls takes no more.
    GameState.ballCount = kMaxBalls;
    PutItem(kExtraBallBonus);
    UpdateItems(1);
    EXPECT_EQ(GameState.ballCount, kMaxBalls);
}

TEST_F(WorldTest, CannonAndBombBonusesDestroyCells) {
    SetCell(3, 3, 12);
    SetCell(9, 9, 25);
    PutItem(kCannonKillBonus);
    UpdateItems(1);
    EXPECT_EQ(GameState.cannonsLeft, 1);
    // The bonus clears exactly one of the two cells; the equality holds only when (3,3) is empty
    // and (9,9) is not, or the other way round. `cannonsLeft` going to 1 shows that both cells
    // were counted.
    EXPECT_EQ(GameState.Cell(3, 3).kind == 0, GameState.Cell(9, 9).kind != 0);

    SetCell(2, 12, kBomb);
    SetCell(2, 13, kBomb);
    SetCell(13, 5, kBomb);
    // The cell at (14,6) is diagonal to the bomb at (13,5) and is expected to be destroyed with
    // it. The cell at (15,15) touches no bomb and must survive.
    SetCell(14, 6, 3);
    SetCell(15, 15, 1);
    const int32_t before = GameState.score;
    PutItem(kBombsBonus);
    UpdateItems(1);
    EXPECT_EQ(GameState.Cell(2, 12).kind, 0);
    EXPECT_EQ(GameState.Cell(2, 13).kind, 0);
    EXPECT_EQ(GameState.Cell(13, 5).kind, 0);
    EXPECT_EQ(GameState.Cell(14, 6).kind, 0);
    EXPECT_EQ(GameState.Cell(15, 15).kind, 1);
    EXPECT_EQ(GameState.score - before, 40);
}

TEST_F(WorldTest, MoneyBlocksBonusConvertsUpToEightSingleHitBlocks) {
    for (int col = 1; col <= 10; ++col)
        SetCell(col, 4, kOneHitBlock);
    PutItem(kMoneyBlocksBonus);
    UpdateItems(1);
    int money = 0, single = 0;
    for (int col = 1; col <= 10; ++col) {
        money += GameState.Cell(col, 4).kind == kMoneyBlock;
        single += GameState.Cell(col, 4).kind == kOneHitBlock;
    }
    EXPECT_EQ(money, 8);
    EXPECT_EQ(single, 2);
    // Each converted cell queues one cell redraw, so 8 conversions give 8 patches.
    EXPECT_EQ(StaticPatches.count, 8);

    // Fewer blocks than eight: all of them, then the search gives up.
    PutItem(kMoneyBlocksBonus);
    UpdateItems(1);
    for (int col = 1; col <= 10; ++col)
        EXPECT_EQ(GameState.Cell(col, 4).kind, kMoneyBlock);
}

TEST_F(WorldTest, CaughtMoneyScoresOneOfFourValuesWithARisingLabel) {
    std::set<int> values;
    for (int n = 0; n < 60; ++n) {
        // The list is emptied on each round so that the label the catch makes is the last
        // particle.
        Particles.count = 0;
        const int32_t before = GameState.score;
        PutItem(kMoneyItem, 400, 495);
        UpdateItems(1);
        const int value = GameState.score - before;
        values.insert(value);
        // The label is the last particle: its type names the value.
        const tParticle& label = Particles[Particles.count];
        // The label's type minus `kFirstLabel` indexes this table. For example, type `kFirstLabel`
        // + 2 must go with a score gain of 250.
        const int types[] = {100, 200, 250, 500};
        ASSERT_EQ(types[label.type - kFirstLabel], value);
        ASSERT_EQ(+label.fx, 417);
        ASSERT_EQ(+label.fy, 534);
        ASSERT_EQ(+label.ix, 397);
        ASSERT_EQ(+label.iy, 526);
        ASSERT_EQ(+label.vy, -100);
        ASSERT_EQ(+label.life, 400);
    }
    // Sixty catches are expected to produce all four values at least once.
    EXPECT_EQ(values, (std::set<int>{100, 200, 250, 500}));
    // Every catch plays sound 24, once per catch.
    EXPECT_EQ(Sounds, std::vector<int>(60, 24));

    // The label rises for 0.4 s and is gone.
    Particles.count = 0;
    PutItem(kMoneyItem, 400, 495);
    UpdateItems(1);
    // Collects the particles whose type falls in the label range from the 1-based particle list.
    const auto labels = [] {
        std::vector<tParticle> found;
        for (int i = 1; i <= Particles.count; ++i)
            if (Particles[i].type >= kFirstLabel && Particles[i].type <= kLastLabel)
                found.push_back(Particles[i]);
        return found;
    };
    // After 200 ms at vy -100, the label has risen 20 pixels: iy goes from 526 to 506, and ix does
    // not change.
    UpdateParticles(Particles, 200);
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_EQ(+labels()[0].iy, 526 - 20);
    EXPECT_EQ(+labels()[0].ix, 397);
    // A second 200 ms brings the total to 400 ms, the label's life, so the label is removed.
    UpdateParticles(Particles, 200);
    EXPECT_TRUE(labels().empty());
}

TEST_F(WorldTest, ItemsFallAndOnlyTheCatchZoneCatchesThem) {
    DropMoney(8, 1);
    DropBonus(2, 3);
    ASSERT_EQ(GameState.itemCount, 2);
    // For column 8 the expected x is 7 * 48 + 24 - 12 = 348.
    EXPECT_EQ(+GameState.Item(1).x, 7 * 48 + 24 - 12);
    EXPECT_EQ(+GameState.Item(2).fx, 72);
    EXPECT_EQ(+GameState.Item(2).fy, 60);
    EXPECT_EQ(+GameState.Item(2).x, 48);
    EXPECT_EQ(+GameState.Item(2).y, 50);
    // In the same 100 ms the money falls 15 pixels and the bonus falls 28, so the two kinds fall
    // at different speeds.
    UpdateItems(100);
    EXPECT_NEAR(GameState.Item(1).fy, 12 + 15, 1e-9);
    EXPECT_NEAR(GameState.Item(2).fy, 60 + 28, 1e-9);

    struct Case {
        double dx, fy;
        bool trial, caught;
    };
    // dx is measured from `kBatStartX`. Normal play catches for dx from -18 to 118 and fy from 486
    // to 532, both ends included. Trial runs catch only for dx from 2 to 98, so -18.5, 1.5 and
    // 98.5 miss, each in its own mode.
    const Case cases[] = {
        {-18, 486, false, true},   {118, 532, false, true},   {-18.5, 500, false, false},
        {50, 485.9, false, false}, {50, 532.1, false, false}, {2, 500, true, true},
        {1.5, 500, true, false},   {98, 500, true, true},     {98.5, 500, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.fy << (c.trial ? " trial" : ""));
        // A `simulation` value of 1 marks a trial run, which uses the narrower zone.
        GameState.simulation = c.trial ? 1 : 0;
        GameState.itemCount = 0;
        // The timer is reset so that every case starts from the same state.
        GameState.freezeTimer = 0;
        PutItem(kFreezeBonus, kBatStartX + c.dx, c.fy);
        // No time passes, so the item does not move and only the catch test decides the case.
        UpdateItems(0);
        EXPECT_EQ(GameState.itemCount == 0, c.caught);
    }
    // Restored so that the loss check below runs as normal play.
    GameState.simulation = 0;

    // Below the field, an item is lost.
    GameState.itemCount = 0;
    // An item at fy 545 is below the field, so it is dropped without scoring.
    PutItem(kMoneyItem, 100, 545);
    UpdateItems(10);
    EXPECT_EQ(GameState.itemCount, 0);
    EXPECT_EQ(GameState.score, 0);
}

TEST_F(WorldTest, ThreeDropsInARowAreAlwaysDifferent) {
    // Level 3 with three single-hit blocks and two bombs lets all eight kinds be offered, as the
    // `seen` check at the end expects.
    GameState.level = 3;
    for (int col = 1; col <= 3; ++col)
        SetCell(col, 2, kOneHitBlock);
    SetCell(5, 5, kBomb);
    SetCell(6, 5, kBomb);
    std::vector<int> kinds;
    std::set<int> seen;
    for (int n = 0; n < 300; ++n) {
        // Emptying the list puts every drop into slot 1.
        GameState.itemCount = 0;
        DropBonus(4, 4);
        kinds.push_back(GameState.Item(1).kind);
        seen.insert(GameState.Item(1).kind);
    }
    // Every window of three consecutive drops must hold three different kinds.
    for (size_t i = 2; i < kinds.size(); ++i) {
        ASSERT_NE(kinds[i], kinds[i - 1]);
        ASSERT_NE(kinds[i], kinds[i - 2]);
        ASSERT_NE(kinds[i - 1], kinds[i - 2]);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(WorldTest, BonusesOfferedOnlyWhereTheyMakeSense) {
    // Level 1, two balls in play, one bomb and one single-hit block: only 1 to 4.
    GameState.level = 1;
    GameState.ballCount = 2;
    SetCell(5, 5, kBomb);
    SetCell(5, 6, kBomb);
    SetCell(1, 1, kOneHitBlock);
    std::set<int> seen;
    for (int n = 0; n < 300; ++n) {
        GameState.itemCount = 0;
        DropBonus(4, 4);
        seen.insert(GameState.Item(1).kind);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    // Kinds outside 1 to 8 are refused.
    for (int k : {0, 9, -1})
        EXPECT_FALSE(AllowedBonus(k));
    GameState.ballCount = 1;
    // Both are cleared so that recent drops cannot bar the kinds checked below.
    GameState.lastBonus = 0;
    GameState.prevBonus = 0;
    EXPECT_TRUE(AllowedBonus(kExtraBallBonus));
    EXPECT_FALSE(AllowedBonus(kBombsBonus)); // two bombs, but level 1
    GameState.level = 2;
    EXPECT_TRUE(AllowedBonus(kBombsBonus));
    EXPECT_TRUE(AllowedBonus(kCannonKillBonus));
    EXPECT_FALSE(AllowedBonus(kMoneyBlocksBonus)); // one single-hit block
}

TEST_F(WorldTest, FullListsIgnoreOneMore) {
    GameState.itemCount = kMaxItems;
    DropMoney(1, 1);
    DropBonus(1, 1);
    EXPECT_EQ(GameState.itemCount, kMaxItems);
    // A refused drop leaves `lastBonus` untouched.
    EXPECT_EQ(GameState.lastBonus, 0);
    GameState.shotCount = kMaxShots;
    FireShot(1, 1, kStraightShot, 10);
    EXPECT_EQ(GameState.shotCount, kMaxShots);
    // A destroyed money block with no room drops nothing but still scores.
    SetCell(2, 2, kMoneyBlock);
    DestroyCell(2, 2, false);
    EXPECT_EQ(GameState.itemCount, kMaxItems);
    // The money block's 10 points are scored even though it could drop no item.
    EXPECT_EQ(GameState.score, 10);
}

TEST_F(WorldTest, BonusTimersRunDownAndTheNuclearBallEndsWithTheLastCannon) {
    GameState.cannonsLeft = 1;
    GameState.freezeTimer = 100;
    GameState.shieldTimer = 50;
    GameState.nuclearTimer = 1000;
    GameState.floorTimer = 0;
    // Each timer drops by the elapsed time and stops at zero: freeze goes 100 → 20, shield goes 50
    // → 0 rather than negative, and a timer already at 0 stays there.
    UpdateBonusTimers(80);
    EXPECT_EQ(GameState.freezeTimer, 20);
    EXPECT_EQ(GameState.shieldTimer, 0);
    EXPECT_EQ(GameState.nuclearTimer, 920);
    EXPECT_EQ(GameState.floorTimer, 0);
    GameState.cannonsLeft = 0;
    // With no cannons left, the nuclear timer ends at once, from 920 to 0, after only 10 ms.
    UpdateBonusTimers(10);
    EXPECT_EQ(GameState.nuclearTimer, 0);
}

} // namespace
