// The per-frame drawing: the dirty rectangles of the two buffers, the moving things and their
// overlays, the turning cannons, the glow of a destroyed cannon, and a frame pinned by its hash.
#include "render/RenderFixture.h"
#include "support/Png.h"

namespace {

using namespace mainfiles;

// Moving things of every kind, spread over the playfield.
void PutMovingThings() {
    tGameState& st = GameState;
    st.batX = 300;
    st.ballCount = 3;
    for (int i = 1; i <= 3; ++i) {
        tBall& b = st.Ball(i);
        b.x = 100 * i;
        b.y = 300 + 10 * i;
        b.active = i != 3;
    }
    st.itemCount = 2;
    st.Item(1).kind = kMoneyItem;
    st.Item(1).x = 50;
    st.Item(1).y = 420;
    st.Item(2).kind = kShieldBonus;
    st.Item(2).x = 500;
    st.Item(2).y = 430;
    st.shotCount = 1;
    st.Shot(1).kind = kAimedShot;
    st.Shot(1).x = 600;
    st.Shot(1).y = 400;
    EmitParticles(200, 200, 48, 24, 0, 0, 30, 350, kSparkBurst);
}

// Moves everything a little, as a world update would, and lets the clock run.
void Move(HeadlessBackend& backend) {
    tGameState& st = GameState;
    backend.AdvanceMs(20);
    st.now += 20;
    st.batX = (st.batX + 13) % kBatMaxX;
    for (int i = 1; i <= st.ballCount; ++i) {
        st.Ball(i).x += 7;
        st.Ball(i).y -= 5;
    }
    for (int i = 1; i <= st.itemCount; ++i)
        st.Item(i).y += 3;
    st.Shot(1).y += 6;
    UpdateParticles(Particles, 20);
}

void RemoveMovingThings() {
    tGameState& st = GameState;
    st.batX = kBatDestroyed;
    st.ballCount = st.itemCount = st.shotCount = 0;
    Particles.count = 0;
}

TEST_F(RenderTest, MovingThingsLeaveNoTrailInEitherBuffer) {
    SetCell(2, 2, 1);
    SetCell(10, 5, 12);
    PutMovingThings();
    Frame(true);
    for (int n = 0; n < 40; ++n) {
        Move(*backend_);
        Frame();
    }
    RemoveMovingThings();
    Frame();
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
    Frame();
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
}

TEST_F(RenderTest, AfterAFullRedrawBothBuffersGetTheWholeStaticLayer) {
    const uint16_t poison = RGBToPixel(255, 0, 255);
    CurrentColour = poison;
    DxClearSurface(BackBuffer);
    DxClearSurface(PrimarySurface);
    // Whatever either buffer held, its first frame after a full redraw replaces all of it.
    Frame(true);
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
    EXPECT_EQ(DirtyLists[3 - CurrentList].count, kWholeCopy);
    Frame();
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
    // From then on a frame copies only what moved.
    DxClearSurface(BackBuffer);
    Frame();
    EXPECT_EQ(At(PrimarySurface, 400, 300), poison);
}

TEST_F(RenderTest, AFullDirtyListStandsForAWholeCopy) {
    Frame(true);
    Frame();
    Frame();
    CurrentList = 1;
    DirtyLists[1].count = 0;
    for (int i = 0; i < kDirtyListCapacity; ++i)
        AddDirtyRect(i % 700, 10, 4, 4);
    EXPECT_EQ(DirtyLists[1].count, kDirtyListCapacity);
    AddDirtyRect(5, 5, 4, 4);
    EXPECT_EQ(DirtyLists[1].count, kWholeCopy);
    AddDirtyRect(5, 5, 4, 4);
    EXPECT_EQ(DirtyLists[1].count, kWholeCopy) << "stays a whole copy";

    // Rectangles are kept inside the screen; nothing is kept of one wholly outside it.
    DirtyLists[2].count = 0;
    CurrentList = 2;
    AddDirtyRect(-3, 595, 10, 10);
    AddDirtyRect(800, 10, 4, 4);
    ASSERT_EQ(DirtyLists[2].count, 1);
    const tDirtyRect r = DirtyLists[2].rects[0];
    EXPECT_EQ((Rect{r.x1, r.y1, r.x2, r.y2}), (Rect{0, 595, 7, 600}));

    // The buffer whose list overflowed is drawn whole next time it comes round.
    CurrentList = 2;
    CurrentColour = RGBToPixel(255, 0, 255);
    DxClearSurface(BackBuffer);
    Frame();
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
}

struct OverlayCase {
    const char* what;
    int newBatTimer, shieldTimer, floorTimer;
    bool shield, floor;
};

TEST_F(RenderTest, ShieldAndFloorHoldSteadyThenBlinkInTheirLastTwoSeconds) {
    const OverlayCase cases[] = {
        {"nothing", 0, 0, 0, false, false},
        {"long shield and floor", 0, 2001, 2001, true, true},
        {"shield at 2000: even hundreds", 0, 2000, 0, false, false},
        {"shield at 1950: odd hundreds", 0, 1950, 0, true, false},
        {"floor at 150", 0, 0, 150, false, true},
        {"floor at 250", 0, 0, 250, false, false},
        {"new bat blinking on", 100, 0, 0, true, false},
        {"new bat blinking off", 200, 0, 0, false, false},
    };
    GameState.batX = 200;
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameState.newBatTimer = c.newBatTimer;
        GameState.shieldTimer = c.shieldTimer;
        GameState.floorTimer = c.floorTimer;
        Frame(true);
        const int shieldX = 200 + 16, shieldY = 524;
        EXPECT_EQ(At(PrimarySurface, shieldX + 1, shieldY + 1) == Pixel(BonusEffectColour(2)),
                  c.shield);
        EXPECT_EQ(At(PrimarySurface, 12 + 5, 578 + 5) == Pixel(BonusEffectColour(4)), c.floor);
        // The bat shows inside the ring either way.
        EXPECT_EQ(At(PrimarySurface, 200 + 17 + 50, 530 + 10),
                  Pixel(BatColour(1 + GameState.now / 40 % 8)));
    }
}

TEST_F(RenderTest, MovingThingsDrawTheirFramesAtTheirPlaces) {
    PutMovingThings();
    Particles.count = 0;
    tParticle label{};
    label.type = 6;
    label.ix = 700;
    label.iy = 100;
    AddParticle(Particles, label);
    const struct { int32_t now; } clocks[] = {{0}, {45 * 3 + 2}, {70 * 11}, {60 * 7 + 3}};
    for (const auto& [now] : clocks) {
        SCOPED_TRACE(now);
        GameState.now = now;
        GameState.nuclearTimer = now % 2 ? 500 : 0;
        Frame(true);
        const tGameState& st = GameState;
        const int ballFrame = now / 45 % 8;
        // Normal (or nuclear) ball 1, and grey ball 3.
        const int nuclear = st.nuclearTimer > 0 ? 2 : 1;
        EXPECT_EQ(At(PrimarySurface, st.Ball(1).x + 17 + 10, st.Ball(1).y + 40 + 10),
                  Pixel(BallColour(nuclear, ballFrame)));
        EXPECT_EQ(At(PrimarySurface, st.Ball(3).x + 17 + 10, st.Ball(3).y + 40 + 10),
                  Pixel(BallColour(0, ballFrame)));
        EXPECT_EQ(At(PrimarySurface, st.Item(1).x + 17 + 3, st.Item(1).y + 40 + 3),
                  Pixel(MoneyColour(now / 60 % 8 + 1)));
        EXPECT_EQ(At(PrimarySurface, st.Item(2).x + 17 + 3, st.Item(2).y + 40 + 3),
                  Pixel(BonusColour(kShieldBonus, now / 70 % 12)));
        EXPECT_EQ(At(PrimarySurface, st.Item(2).x + 17 + 3, st.Item(2).y + 40 + 20),
                  Background(st.Item(2).x + 17 + 3, st.Item(2).y + 40 + 20))
            << "one 20-row frame of the strip";
        EXPECT_EQ(At(PrimarySurface, st.Shot(1).x + 17 + 5, st.Shot(1).y + 40 + 5),
                  Pixel(WeaponColour(kAimedShot)));
        EXPECT_EQ(At(PrimarySurface, 700 + 39, 100 + 15), Pixel(EffectColour(6)));
    }
}

TEST_F(RenderTest, ThingsAtTheScreenEdgeAreCutNotDropped) {
    tGameState& st = GameState;
    st.itemCount = 1;
    st.Item(1).kind = kMoneyItem;
    st.Item(1).x = 300;
    st.Item(1).y = 600 - 40 - 10; // ten rows still on screen
    tParticle spark{};
    spark.type = 3;
    spark.ix = -2;
    spark.iy = 100;
    AddParticle(Particles, spark);
    Frame(true);
    EXPECT_EQ(At(PrimarySurface, 300 + 17 + 5, 599), Pixel(MoneyColour(st.now / 60 % 8 + 1)));
    EXPECT_EQ(At(PrimarySurface, 0, 101), Pixel(EffectColour(3)));
    // Gone again once they have moved off.
    st.itemCount = 0;
    Particles.count = 0;
    Frame();
    Frame();
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
}

TEST_F(RenderTest, ABonusWithoutItsStripIsSkipped) {
    GameState.itemCount = 1;
    GameState.Item(1).kind = kMissingBonus;
    GameState.Item(1).x = 100;
    GameState.Item(1).y = 100;
    Frame(true);
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
}

TEST_F(RenderTest, TurningCannonsAimAtTheBat) {
    struct AimCase {
        int batX;
        int direction;
    };
    // Cannon in cell (8, 1): its centre is at field (360, 12), 488 rows above the aim line.
    // Ratio (batX + 56 - 360) / 488.
    const AimCase cases[] = {
        {0, 2},   // -0.62
        {-1, 2},  // a destroyed bat still counts from its last place's formula
        {304, 4}, // 0: straight down
        {669, 6}, // 0.75 - a hair: 0.749
        {150, 3}, // -0.31
        {450, 5}, // 0.3
    };
    for (const AimCase& c : cases) {
        GameState = tGameState{};
        GameState.batX = c.batX;
        SetCell(8, 1, 24);
        EXPECT_EQ(CannonTargetDirection(8, 1), c.direction) << c.batX;
    }
    // Anything in the cell below: straight down, wherever the bat is.
    GameState.batX = 0;
    SetCell(8, 2, 1);
    EXPECT_EQ(CannonTargetDirection(8, 1), 4);
}

TEST_F(RenderTest, ATurningCannonTurnsOneStepPerSixtyMilliseconds) {
    SetCell(8, 3, 23); // strength 2
    GameState.batX = 0;
    GameState.now = 1000;
    GameState.Cell(8, 3).cannonDir = 6;
    GameState.Cell(8, 3).lastTurn = 1000;
    const int target = CannonTargetDirection(8, 3);
    ASSERT_LT(target, 4);
    Frame(true);
    EXPECT_EQ(GameState.Cell(8, 3).cannonDir, 6) << "too soon after the last step";
    GameState.now = 1061;
    Frame();
    EXPECT_EQ(GameState.Cell(8, 3).cannonDir, 5);
    EXPECT_EQ(GameState.Cell(8, 3).lastTurn, 1061);
    GameState.now = 1100;
    Frame();
    EXPECT_EQ(GameState.Cell(8, 3).cannonDir, 5);
    for (int step = 1; step <= 10; ++step) {
        GameState.now += 61;
        Frame();
    }
    EXPECT_EQ(GameState.Cell(8, 3).cannonDir, target);

    // Drawn with its strength and direction, its old barrel gone from both buffers.
    Frame();
    const int x = CellX(8), y = CellY(3);
    EXPECT_EQ(At(PrimarySurface, x + 24, y + 5), Pixel(CannonBaseColour(2)));
    EXPECT_EQ(At(PrimarySurface, x + BarrelMarkX(target) + 1, y + kBarrelMarkY + 1),
              Pixel(CannonBarrelColour(target)));
    for (int d = 1; d <= 7; ++d) {
        if (d == target || (BarrelMarkX(d) + 1 >= kStemLeft && BarrelMarkX(d) + 1 < kStemRight))
            continue;
        const int px = x + BarrelMarkX(d) + 1, py = y + kBarrelMarkY + 1;
        EXPECT_EQ(At(PrimarySurface, px, py), Background(px, py)) << d;
        EXPECT_EQ(At(BackBuffer, px, py), Background(px, py)) << d;
    }
}

TEST_F(RenderTest, ADestroyedCannonLightsItsNeighboursForItsGlowsLife) {
    SetCell(5, 5, 10);
    SetCell(4, 5, 1); // left neighbour
    SetCell(5, 4, 2); // above
    // (6, 5) and the other neighbours stay empty.
    Frame(true);
    Frame();
    DestroyCell(5, 5, false);
    // Keep only the glow, so nothing else is drawn over the neighbours.
    tParticle glow{};
    for (int i = 1; i <= Particles.count; ++i)
        if (Particles[i].type == kGlowParticle) glow = Particles[i];
    ASSERT_EQ(glow.type, kGlowParticle);
    ASSERT_EQ(glow.life, 80);
    Particles.count = 0;
    AddParticle(Particles, glow);
    Frame();

    auto lit = [](int x, int y, uint16_t base) {
        const int ax = (x - CellX(5)) - 24, by = (y - CellY(5)) - 12; // offset from the centre
        const int m = GlowTable[100 - ax][100 - by];
        return AddRGBToPixel(base, m * 5 / 4, m, m / 4);
    };
    // Left neighbour: its right edge is lit most, 45 pixels away from the centre nothing.
    const int nearX = CellX(5) - 2, nearY = CellY(5) + 12;
    EXPECT_EQ(At(PrimarySurface, nearX, nearY), lit(nearX, nearY, Block(1)));
    EXPECT_NE(At(PrimarySurface, nearX, nearY), Block(1));
    EXPECT_EQ(At(PrimarySurface, CellX(4) + 5, nearY), Block(1)) << "beyond the glow's reach";
    const int aboveX = CellX(5) + 24, aboveY = CellY(5) - 2;
    EXPECT_EQ(At(PrimarySurface, aboveX, aboveY), lit(aboveX, aboveY, Block(2)));
    // An empty neighbour is not lit.
    const int emptyX = CellX(6) + 2, emptyY = CellY(5) + 12;
    EXPECT_EQ(At(PrimarySurface, emptyX, emptyY), Background(emptyX, emptyY));
    // Black (transparent) pixels of a block are not lit either.
    EXPECT_EQ(At(PrimarySurface, CellX(5) - 1, nearY), Background(CellX(5) - 1, nearY));

    // When the glow has died the neighbours look as before in both buffers.
    Particles.count = 0;
    Frame();
    Frame();
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
    EXPECT_EQ(Mismatches(BackBuffer, StaticSurface), 0);
}

TEST_F(RenderTest, AStateWithValuesOutOfRangeIsDrawnWithoutThem) {
    tGameState& st = GameState;
    st.Cell(1, 1).kind = 200;
    st.Cell(2, 1).kind = -5;
    SetCell(3, 1, 22);
    st.Cell(3, 1).cannonDir = 99;
    st.Cell(3, 1).lastTurn = INT32_MIN;
    st.now = INT32_MAX;
    st.batX = 5000;
    st.itemCount = kMaxItems + 50;
    st.Item(1).kind = 99;
    st.shotCount = -3;
    st.ballCount = kMaxBalls + 1;
    tParticle odd{};
    odd.type = 50;
    AddParticle(Particles, odd);
    Frame(true);
    Frame();
    EXPECT_GE(st.Cell(3, 1).cannonDir, 1);
    EXPECT_LE(st.Cell(3, 1).cannonDir, kCannonDirections);
    EXPECT_EQ(At(StaticSurface, CellX(1) + 5, CellY(1) + 5), Background(CellX(1) + 5, CellY(1) + 5));
}

TEST(GlowTableTest, BrightestInTheMiddleAndDarkFromFortyFivePixels) {
    ComputeGlowTable();
    EXPECT_EQ(GlowTable[100][100], 90);
    EXPECT_EQ(GlowTable[100 + 3][100 + 4], 80); // distance 5
    EXPECT_EQ(GlowTable[100 + 1][100 + 1], 87); // 45 - 1.414.. = 43.58, doubled and cut
    EXPECT_EQ(GlowTable[100 + 45][100], 0);
    EXPECT_EQ(GlowTable[100 - 44][100], 2);
    EXPECT_EQ(GlowTable[0][200], 0);
}

// FNV-1a over the frame's pixels.
uint64_t FrameHash(const std::vector<uint16_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : pixels) {
        h = (h ^ (p & 0xFF)) * 1099511628211ull;
        h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
}

TEST_F(RenderTest, AFixedStateDrawsAFixedFrame) {
    for (int col = 2; col <= 15; ++col)
        SetCell(col, 2, col % 9 + 1);
    SetCell(4, 4, 15);
    SetCell(12, 4, 24);
    SetCell(8, 6, 27);
    GameState.score = 45670;
    GameState.level = 3;
    GameState.lives = 3;
    GameState.now = 4321;
    GameState.shieldTimer = 5000;
    GameState.floorTimer = 5000;
    CurrentMission = "STAR RAID";
    PutMovingThings();
    Frame(true);
    Frame();
    const std::vector<uint16_t> screen = Screen();
    // Left as a picture to look at when the hash below has to change.
    const std::string picture = RuntimeDir() + "/../screenshots/main_fixed_state.png";
    EXPECT_TRUE(WritePng565(picture, screen.data(), kScreenWidth, kScreenHeight));
    // Pinned once the picture was checked by eye; any change to the drawing shows here.
    const uint64_t hash = FrameHash(screen);
    EXPECT_EQ(hash, 0x9fb7374c8d26a87cull) << std::hex << "frame hash 0x" << hash;
}

} // namespace
