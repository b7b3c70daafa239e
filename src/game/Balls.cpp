// Ball movement: sub-steps and the contacts with walls, blocks, the bat and other balls.
#include "game/Balls.h"

#include <cmath>

#include "game/ContactGeometry.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/World.h"

namespace {
constexpr double kBallSpeed = 400;     // field pixels per second
constexpr double kStepDivisor = 10000; // a step of dt ms moves dt * v / 10000
constexpr int kStepsPerUpdate = 10;
constexpr int kBallSize = 20;
constexpr int kCooldownMs = 80;

// Rebound limits of the ball image's top-left corner.
constexpr int kLeftLimit = -3;
constexpr int kRightLimit = 771;
constexpr int kTopLimit = -3;
constexpr int kBottomLimit = 532;
constexpr int kFloorLimit = 520;

// Two balls closer than this (squared distance of centres) above kBallMeetMaxY spark.
constexpr double kBallMeetDistanceSquared = 350;
constexpr double kBallMeetMaxY = 400;
constexpr int kBallMeetSparks = 12;
constexpr int kBallMeetLife = 80;
constexpr int kBallMeetSpread = 20;
// Set back so that both balls ignore the bat for 70 ms instead of 80.
constexpr int kBallMeetCooldownHeadStart = 10;

constexpr double kBlockContactRadius = 8;
constexpr double kBatContactRadius = 7;
constexpr int kReboundJitterBase = 98; // a block rebound keeps 98 to 102 percent of the speed
constexpr int kReboundJitterDraw = 5;
constexpr int kCrumbleCount = 10;
constexpr int kCrumbleLife = 150;

constexpr double kLowContactY = 509; // a ball caught below the bat's top goes on downward
constexpr int kGoodContact = 20;
constexpr int kBadContact = -100;
// During a trial run only contacts near the bat's middle count.
constexpr double kTrialBatHalfWidth = 45;
constexpr int kTrialStillAboveY = 250;

// A pass that keeps finding contacts (a centre caught inside a block, which the geometry
// does not produce) would never end; after this many passes the step moves on as it is.
constexpr int kMaxBouncePasses = 32;

constexpr int kTrailChance = 200;
constexpr int kTrailJitter = 9;
constexpr int kTrailLifeDraw = 90;
constexpr int kTrailLifeBase = 40;

constexpr tVec kSideWallAxis = {0, 1};
constexpr tVec kTopBottomAxis = {1, 0};

// The four sides of a block, relative to its cell's corner.
constexpr tVec kBlockOutline[5] = {{0, 0}, {47, 0}, {47, 23}, {0, 23}, {0, 0}};

double Jitter() {
    return (kReboundJitterBase + RandInt(kReboundJitterDraw)) / 100.0;
}

// What a block hit by an active ball sounds like, by the ball's class and the block's kind.
int BlockSound(int ballClass, int kind) {
    if (kind == kWall) return kWallBlockSound[ballClass];
    if (ballClass == kNuclearBall)
        return kind < kFirstCannon && kind != kBomb ? kNuclearBlockSound : 0;
    const int next = KindInfo(kind).next;
    if (!DestroyedAtOnce(kind) && next != kEmpty) return kBlockWornSound;
    if (kind < kFirstCannon) return kBlockRemovedSound;
    return 0; // a destroyed cannon sounds through DestroyCell
}

// An active ball hit the block in (col, row).
void HitBlock(int col, int row, int ballClass) {
    tGameState& st = GameState;
    tCellState& cell = st.Cell(col, row);
    const int k = cell.kind;
    if (const int sound = BlockSound(ballClass, k)) RequestSound(sound);
    if (st.nuclearTimer > 0) {
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                if (std::abs(a) + std::abs(b) <= 1 && InsideGrid(col + a, row + b))
                    DestroyCell(col + a, row + b, true);
    } else if (DestroyedAtOnce(k)) {
        DestroyCell(col, row, false);
    } else if (k != kWall) { // a wall wears down to itself: nothing but the sound
        const tKindInfo& info = KindInfo(k);
        if (info.next == kEmpty)
            EmitParticles((col - 1) * kCellWidth + kFieldOriginX,
                          (row - 1) * kCellHeight + kFieldOriginY, kCellWidth, kCellHeight, 0, 0,
                          kCrumbleCount, kCrumbleLife, kSpeckBurst);
        AddScore(info.points);
        cell.kind = info.next;
        QueueCellRedraw(col, row);
    }
}

// Looks for the pass's one block contact around the cell of the new centre and reacts to it.
void BlockContacts(tBall& ball, double nx, double ny, int xi, int yi, int ballClass) {
    constexpr int kOffsets[3] = {0, -1, 1};
    const int col = (xi + kBallRadius) / kCellWidth + 1;
    const int row = (yi + kBallRadius) / kCellHeight + 1;
    for (int dc : kOffsets) {
        for (int dr : kOffsets) {
            const int c = col + dc;
            const int r = row + dr;
            if (!InsideGrid(c, r)) continue;
            const int kind = GameState.Cell(c, r).kind;
            if (kind == kEmpty) continue;
            const tVec corner = {double((c - 1) * kCellWidth), double((r - 1) * kCellHeight)};
            bool contact = false;
            for (int s = 0; s < 4 && !contact; ++s) {
                const tVec a = {corner.x + kBlockOutline[s].x, corner.y + kBlockOutline[s].y};
                const tVec b = {corner.x + kBlockOutline[s + 1].x,
                                corner.y + kBlockOutline[s + 1].y};
                contact = Touches({nx, ny}, a, b, kBlockContactRadius);
            }
            if (!contact) continue;
            if (dc == -1) ball.vx = std::abs(ball.vx) * Jitter();
            if (dc == 1) ball.vx = -std::abs(ball.vx) * Jitter();
            if (dr == -1) ball.vy = std::abs(ball.vy) * Jitter();
            if (dr == 1) ball.vy = -std::abs(ball.vy) * Jitter();
            BounceAgain = true;
            if (ball.active) {
                HitBlock(c, r, ballClass);
            } else {
                RequestSound(kind == kWall ? kWallBlockSound[kGreyBall] : kGreyBlockSound);
            }
            return;
        }
    }
}

// Tests the new centre against the bat; returns whether it touches it.
bool BatContact(tBall& ball, double nx, double ny, int ballClass) {
    tGameState& st = GameState;
    if (st.batX == kBatDestroyed || !TouchesBat({nx, ny}, st.batX, kBatContactRadius)) return false;
    if (st.simulation && std::abs(nx - st.batX - kBatMiddle) >= kTrialBatHalfWidth) return false;
    if (ball.cooldown == 0) {
        RequestSound(kBatSound[ballClass]);
        double vx = ball.vx, vy = ball.vy;
        BatBounce(vx, vy, Truncate(nx - st.batX));
        if (ny > kLowContactY) vy = -vy;
        ball.vx = vx;
        ball.vy = vy;
        st.batHitQuality += vy < 0 ? kGoodContact : kBadContact;
        ball.active = 1;
        ball.lastBatHit = st.now;
        ball.cooldown = 1;
    }
    return true;
}

// Rebounds from the four sides of the field.
void WallContacts(tBall& ball, int xi, int yi) {
    tGameState& st = GameState;
    double vx = ball.vx, vy = ball.vy;
    if (xi < kLeftLimit) {
        Reflect(vx, vy, kSideWallAxis);
        RequestSound(kWallSound[BallClass(ball)]);
    }
    if (xi + kBallSize > kRightLimit) {
        Reflect(vx, vy, kSideWallAxis);
        RequestSound(kWallSound[BallClass(ball)]);
    }
    if (yi < kTopLimit) {
        Reflect(vx, vy, kTopBottomAxis);
        RequestSound(kWallSound[BallClass(ball)]);
    }
    const bool onFloor = yi > kFloorLimit && st.floorTimer > 0 && ball.cooldown == 0 && vy > 0;
    if (yi > kBottomLimit || onFloor) {
        Reflect(vx, vy, kTopBottomAxis);
        ball.active = st.floorTimer > 0 ? 1 : 0;
        ball.cooldown = 0;
        RequestSound(kWallSound[BallClass(ball)]);
    }
    ball.vx = vx;
    ball.vy = vy;
}

// Two balls meeting above the bat's reach spark and pass through each other.
void BallMeetings(int i) {
    tGameState& st = GameState;
    tBall& ball = st.Ball(i);
    if (ball.cooldown != 0 || st.simulation) return;
    for (int j = 1; j <= st.ballCount; ++j) {
        if (j == i) continue;
        tBall& other = st.Ball(j);
        if (other.cooldown != 0) continue;
        const double dx = ball.fx - other.fx;
        const double dy = ball.fy - other.fy;
        if (dx * dx + dy * dy >= kBallMeetDistanceSquared || ball.fy >= kBallMeetMaxY) continue;
        ball.lastBatHit = st.now - kBallMeetCooldownHeadStart;
        other.lastBatHit = st.now - kBallMeetCooldownHeadStart;
        ball.cooldown = 1;
        other.cooldown = 1;
        EmitParticles((ball.x + other.x) / 2 + kFieldOriginX,
                      (ball.y + other.y) / 2 + kFieldOriginY, kBallMeetSpread, kBallMeetSpread, 0,
                      0, kBallMeetSparks, kBallMeetLife, kSparkBurst);
    }
}

void NuclearTrail(const tBall& ball, int dt) {
    const tGameState& st = GameState;
    if (st.simulation || st.nuclearTimer <= 0 || !ball.active) return;
    if (RandInt(kTrailChance) >= dt) return;
    tParticle p{};
    p.type = RandInt(3) == 0 ? kFirstSpark : static_cast<int16_t>(kFirstSpeck + RandInt(2));
    p.fx = ball.fx + kFieldOriginX + RandInt(kTrailJitter) - kTrailJitter / 2;
    p.fy = ball.fy + kFieldOriginY + RandInt(kTrailJitter) - kTrailJitter / 2;
    const int imageOffset = p.type == kFirstSpark ? 1 : 0;
    p.ix = static_cast<int16_t>(Truncate(p.fx) - imageOffset);
    p.iy = static_cast<int16_t>(Truncate(p.fy) - imageOffset);
    p.life = RandInt(kTrailLifeDraw) + kTrailLifeBase;
    AddParticle(Particles, p);
}
} // namespace

int BallClass(const tBall& ball) {
    if (!ball.active) return kGreyBall;
    return GameState.nuclearTimer > 0 ? kNuclearBall : kNormalBall;
}

void AdvanceBall(int i, int dt) {
    tGameState& st = GameState;
    if (st.simulation) {
        BallStep(i, dt * kStepsPerUpdate);
        return;
    }
    for (int step = 0; step < kStepsPerUpdate; ++step) {
        BallStep(i, dt);
        // A bat contact ends the ball's movement for this update.
        if (st.Ball(i).lastBatHit == st.now) return;
    }
}

void BallStep(int i, int dt) {
    tGameState& st = GameState;
    tBall& ball = st.Ball(i);
    if (st.simulation && ball.vy < 0 && ball.y < kTrialStillAboveY) return;
    // Wide enough that a reading near the end of the int range cannot overflow.
    if (static_cast<int64_t>(ball.lastBatHit) + kCooldownMs < st.now) ball.cooldown = 0;

    double length, angle;
    ToPolar(ball.vx, ball.vy, length, angle);
    const tVec v = FromPolar(kBallSpeed, angle);
    ball.vx = v.x;
    ball.vy = v.y;

    bool touching = false;
    int passes = 0;
    do {
        BounceAgain = false;
        const double nx = ball.fx + dt * ball.vx / kStepDivisor;
        const double ny = ball.fy + dt * ball.vy / kStepDivisor;
        const int xi = Truncate(nx) - kBallRadius;
        const int yi = Truncate(ny) - kBallRadius;
        BallMeetings(i);
        WallContacts(ball, xi, yi);
        const int ballClass = BallClass(ball);
        if (!st.simulation) BlockContacts(ball, nx, ny, xi, yi, ballClass);
        if (BatContact(ball, nx, ny, ballClass)) touching = true;
    } while (BounceAgain && ++passes < kMaxBouncePasses);
    BounceAgain = false;

    ball.fx += dt * ball.vx / kStepDivisor;
    ball.fy += dt * ball.vy / kStepDivisor;
    ball.x = Truncate(ball.fx) - kBallRadius;
    ball.y = Truncate(ball.fy) - kBallRadius;
    ball.touching = touching ? 1 : 0;
    NuclearTrail(ball, dt);
}
