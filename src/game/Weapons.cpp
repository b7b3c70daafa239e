// The cannons' fire and the four kinds of shot: their flight, the bat's hit zones and the shield.
#include "game/Weapons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/World.h"

namespace {

// Launch velocities by the firing cell's kind.
constexpr int kDropSpeed = 300;
constexpr int kDropSpread = 201; // vx from -100 .. 100
constexpr int kDriftSpeed = 200;
constexpr int kDriftSpread = 101;
// Cannons 13-15 send shots left at vx -250 to -150 px/s and cannons 16-18 send them right at 50 to
// 150, since RandInt(101) draws 0 to 100.
constexpr int kDriftLeftBase = -250;
constexpr int kDriftRightBase = 50;
constexpr int kFirstLeftCannon = 13;
constexpr int kLastLeftCannon = 15;
constexpr int kFirstRightCannon = 16;
constexpr int kLastRightCannon = 18;
constexpr int kAimY = 503;
// An aimed shot faster than 400 px/s is slowed in 10% steps, keeping its direction, until its
// speed is at most this.
constexpr double kMaxAimedSpeed = 400;
constexpr double kAimedSlowdown = 0.9;
constexpr double kLaunchLead = 25; // a shot leaves a 25th of a second ahead of the muzzle
constexpr int kMuzzleDy = 20;

constexpr int kHomingMaxVx = 200;
constexpr double kWaveAmplitude = 20;
constexpr double kWaveHalfPeriodMs = 400;

// Distances at or beyond these count as no near shot: the measures are reset to them each update,
// and only smaller distances replace them.
constexpr int kNearShot100 = 100;
constexpr int kNearShot150 = 150;
constexpr int kBatCornerLeft = 15;
constexpr int kBatCornerRight = 85;
constexpr int kBatCornerTop = 495;
constexpr int kBatCornerBottom = 520;

// Shots leave the field here (image position).
constexpr int kShotBottom = 530;
constexpr int kShotLeft = -5;
constexpr int kShotRight = 771;

// The bat's three hit zones: its body, and its two lower corners.
constexpr double kBodyTop = 495;
constexpr double kCornerTop = 508;
constexpr double kZoneBottom = 515;
constexpr int kBodyLeft = 10;
constexpr int kBodyRight = 90;
constexpr int kLeftCornerLeft = -1;
constexpr int kRightCornerRight = 101;
// In a trial run every zone grows by 20 px on each side, so a trial also counts near misses as
// hits.
constexpr int kTrialZoneWidening = 20;
// This lies below the zones' bottom of 515, so a shot that has just hit fails every later hit test
// while it falls on out of the field.
constexpr double kPastHitZoneY = 518;

// During a trial run only shots that can still reach the bat soon are moved.
constexpr double kTrialShotMinY = 200;
constexpr double kTrialShotMaxDistance = 450;

constexpr int kShieldSparks = 30;
constexpr int kShieldSparkLife = 300;
constexpr int kShieldSparkHeight = 3;
constexpr int kBatSparks = 100;
constexpr int kBatSparkLife = 700;
constexpr int kBatSparkHeight = 26;
constexpr int kBatSparkWidth = 100;
constexpr int kBatImageDx = 17;
constexpr int kBatImageY = 530;
constexpr int kBatDeadMs = 1200;

constexpr int kTrailChance = 30;
constexpr int kTrailJitter = 9;
constexpr int kTrailLifeDraw = 100;
constexpr int kTrailLifeBase = 40;
constexpr int16_t kTrailTypes[3] = {3, 9, 10}; // a spark or one of the two specks

// Turns the exact centre into the image's top-left corner: the truncated centre less 4 for a
// straight shot, and less 5 for the others.
void PlaceShotImage(tShot& shot) {
    const int half = shot.kind == kStraightShot ? 4 : 5;
    shot.x = Truncate(shot.fx) - half;
    shot.y = Truncate(shot.fy) - half;
}

void LaunchVelocity(int col, int row, int cellKind, double& vx, double& vy) {
    const tGameState& st = GameState;
    if (cellKind >= kFirstLeftCannon && cellKind <= kLastLeftCannon) {
        vy = kDriftSpeed;
        vx = RandInt(kDriftSpread) + kDriftLeftBase;
    } else if (cellKind >= kFirstRightCannon && cellKind <= kLastRightCannon) {
        vy = kDriftSpeed;
        vx = RandInt(kDriftSpread) + kDriftRightBase;
    } else if (IsTurningCannon(cellKind)) {
        // Without the cap, the velocity equals the offset from the cell centre to the aim point
        // (the bat's middle, y 503), so the shot arrives in one second. With the bat destroyed, vx
        // is 0. Example: an offset of (300, 400) has speed 500; three slowdowns leave (218.7,
        // 291.6), speed 364.5.
        vy = kAimY - ((row - 1) * kCellHeight + kCellHeight / 2);
        vx = st.batX == kBatDestroyed
                 ? 0
                 : st.batX + kBatMiddle - ((col - 1) * kCellWidth + kCellWidth / 2);
        while (std::sqrt(vx * vx + vy * vy) > kMaxAimedSpeed) {
            vx *= kAimedSlowdown;
            vy *= kAimedSlowdown;
        }
    } else { // blocks 7 and 8, cannons 10-12, 19-21 and 25-27
        vy = kDropSpeed;
        vx = RandInt(kDropSpread) - kDropSpread / 2;
    }
}

// The body spans y 495-515 and x batX+10 to +90. The corners cover only the lower band, y 508-515,
// at x batX-1 to +10 and +90 to +101. With batX 200, the body covers x 210-290 and the left corner
// 199-210.
bool HitsBat(const tShot& shot) {
    const tGameState& st = GameState;
    const int w = st.simulation ? kTrialZoneWidening : 0;
    const double fx = shot.fx, fy = shot.fy;
    const int b = st.batX;
    const bool body =
        fy >= kBodyTop && fy <= kZoneBottom && fx >= b + kBodyLeft - w && fx <= b + kBodyRight + w;
    const bool lowRow = fy >= kCornerTop && fy <= kZoneBottom;
    const bool leftCorner = lowRow && fx >= b + kLeftCornerLeft - w && fx <= b + kBodyLeft + w;
    const bool rightCorner = lowRow && fx >= b + kBodyRight - w && fx <= b + kRightCornerRight + w;
    return body || leftCorner || rightCorner;
}

// Steps 8 and 9 of a shot's update: the bat hit and the homing shot's trail.
void HitAndTrail(tShot& shot, int dt) {
    tGameState& st = GameState;
    // There is no hit while the bat is destroyed or while newBatTimer runs.
    if (st.batX != kBatDestroyed && st.newBatTimer == 0 && HitsBat(shot)) {
        // An active shield takes the hit and is used up, and the bat survives.
        if (st.shieldTimer > 0) {
            RequestSound(kShieldHitSound);
            EmitParticles(st.batX + kBatImageDx, kBatImageY, kBatSparkWidth, kShieldSparkHeight, 0,
                          0, kShieldSparks, kShieldSparkLife, kSparkBurst);
            st.shieldTimer = 0;
        } else {
            RequestSound(kBatDestroyedSound);
            EmitParticles(st.batX + kBatImageDx, kBatImageY, kBatSparkWidth, kBatSparkHeight, 0, 0,
                          kBatSparks, kBatSparkLife, kSparkBurst);
            // lastBatX keeps the lost bat's place, because batX now becomes the destroyed marker.
            st.lastBatX = st.batX;
            st.batX = kBatDestroyed;
            st.batDeadTimer = kBatDeadMs;
        }
        shot.fy = kPastHitZoneY;
    }
    // Trails appear only in real play, with a chance of dt in 30 per update: 50% at dt 15, and
    // every update once dt reaches 30.
    if (shot.kind == kHomingShot && !st.simulation && RandInt(kTrailChance) < dt) {
        tParticle p{};
        p.type = kTrailTypes[RandInt(3)];
        // Particles use screen coordinates, hence the field origin; the jitter is -4 to 4 px on
        // each axis.
        p.fx = shot.fx + kFieldOriginX + RandInt(kTrailJitter) - kTrailJitter / 2;
        p.fy = shot.fy + kFieldOriginY + RandInt(kTrailJitter) - kTrailJitter / 2;
        // Spark types place their image one pixel up and left of the point.
        const int imageOffset = p.type <= kLastSpark ? 1 : 0;
        p.ix = static_cast<int16_t>(Truncate(p.fx) - imageOffset);
        p.iy = static_cast<int16_t>(Truncate(p.fy) - imageOffset);
        p.life = RandInt(kTrailLifeDraw) + kTrailLifeBase;
        AddParticle(Particles, p);
    }
}

// Keeps the smallest distance from the shot to four points around the bat, separately below 100
// and below 150. A shot 120 px from the nearest point lowers only nearShot150.
void MeasureNearShot(const tShot& shot) {
    tGameState& st = GameState;
    const int corners[4][2] = {{st.batX + kBatCornerLeft, kBatCornerTop},
                               {st.batX + kBatCornerRight, kBatCornerTop},
                               {st.batX + kBatCornerLeft, kBatCornerBottom},
                               {st.batX + kBatCornerRight, kBatCornerBottom}};
    for (const auto& corner : corners) {
        const double dx = shot.fx - corner[0];
        const double dy = shot.fy - corner[1];
        const int d = Truncate(std::sqrt(dx * dx + dy * dy));
        if (d < kNearShot100 && d < st.nearShot100) st.nearShot100 = d;
        if (d < kNearShot150 && d < st.nearShot150) st.nearShot150 = d;
    }
}
} // namespace

void CannonsFire(int dt) {
    tGameState& st = GameState;
    if (st.simulation) return;
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= kGridRows; ++row) {
            tCellState& cell = st.Cell(col, row);
            const tKindInfo& info = KindInfo(cell.kind);
            // A freeze stops every cannon's countdown, not just its firing.
            if (info.shotKind == 0 || st.freezeTimer != 0) continue;
            cell.fireTimer -= dt;
            if (cell.fireTimer > 0) continue;
            // A cannon with a block below it keeps its rhythm but holds its fire.
            if (row == kGridRows || st.Cell(col, row + 1).kind == kEmpty)
                FireShot(col, row, info.shotKind, cell.kind);
            // The next shot comes after interval to twice interval ms, for example 2000-4000 for
            // an interval of 2000. How far the timer went below zero is dropped, not carried over.
            cell.fireTimer = info.interval + RandInt(info.interval + 1);
        }
    }
}

void FireShot(int col, int row, int shotKind, int cellKind) {
    tGameState& st = GameState;
    if (st.simulation) return;
    // A full list (256 shots) lets the shot go unfired; cannons fire every few seconds, so
    // play never comes near it.
    if (st.shotCount >= kMaxShots) return;
    RequestSound(kShotSoundBase + shotKind);
    // Shots are numbered from 1, so the new shot takes the slot just past the old count.
    tShot& shot = st.Shot(++st.shotCount);
    shot = tShot{};
    shot.kind = shotKind;
    double vx = 0, vy = 0;
    LaunchVelocity(col, row, cellKind, vx, vy);
    shot.vx = vx;
    shot.vy = vy;
    // The shot starts where it would be 40 ms after leaving the muzzle, which sits at the cell's
    // centre column, 20 px below the cell's top. For example, vx 300 puts it 12 px aside.
    shot.fx = (col - 1) * kCellWidth + kCellWidth / 2 + vx / kLaunchLead;
    shot.fy = (row - 1) * kCellHeight + kMuzzleDy + vy / kLaunchLead;
    PlaceShotImage(shot);
    // originX is the base line from which a wavy shot's sideways path is computed.
    shot.originX = Truncate(shot.fx);
    shot.age = 0;
}

void UpdateShots(int dt) {
    tGameState& st = GameState;
    // Reset on every update, so the measures describe only the shots as they are now.
    st.nearShot100 = kNearShot100;
    st.nearShot150 = kNearShot150;
    // Walking down from the last shot lets a removal move the last shot into the freed slot
    // without skipping any shot not yet visited.
    for (int i = st.shotCount; i >= 1; --i) {
        tShot& shot = st.Shot(i);
        if (st.simulation &&
            !(shot.fy > kTrialShotMinY && std::abs(shot.fx - st.batX) < kTrialShotMaxDistance))
            continue;
        shot.age += dt;
        if (shot.kind == kHomingShot) {
            // A homing shot's vx changes by dt each update, which is 1000 px/s per second toward
            // the bat's middle, and it stays within ±200 px/s.
            if (st.batX + kBatMiddle > shot.fx) shot.vx += dt;
            if (st.batX + kBatMiddle < shot.fx) shot.vx -= dt;
            shot.vx = std::clamp<double>(shot.vx, -kHomingMaxVx, kHomingMaxVx);
        }
        // Velocities are in px per second, and dt is in ms.
        shot.fx += dt * shot.vx / kMsPerSecond;
        shot.fy += dt * shot.vy / kMsPerSecond;
        // A wavy shot's x discards the step above and is rebuilt from originX: a straight drift
        // plus a 20 px sine wave that repeats every 800 ms.
        if (shot.kind == kWavyShot)
            shot.fx = shot.originX + shot.age * shot.vx / kMsPerSecond +
                      kWaveAmplitude * std::sin(shot.age * std::numbers::pi / kWaveHalfPeriodMs);
        PlaceShotImage(shot);
        MeasureNearShot(shot);
        // A shot leaves the field once its image passes y 530, or reaches x -5 or x 771.
        if (shot.y > kShotBottom || shot.x <= kShotLeft || shot.x >= kShotRight) {
            shot = st.Shot(st.shotCount);
            --st.shotCount;
            // The shot moved into this place has had its flight this update; it still gets
            // its hit test and trail here. When this was the last place, nothing is left.
            if (i > st.shotCount) continue;
        }
        HitAndTrail(shot, dt);
    }
}
