// Particle bursts and motion.
#include "game/Particles.h"

#include "game/GameState.h"
#include "game/Random.h"

// The game screen's one particle list, filled by EmitParticles and AddParticle and thinned by
// UpdateParticles.
tParticleList Particles;

namespace {
constexpr int kAlwaysAddUpTo = 100;
constexpr int kThinningUpTo = 300;
constexpr int kThinningDivisor = 3;
constexpr int kThinnestChance = 30;
constexpr int kPercent = 100;

constexpr int kSpreadX = 101; // vx from -50 .. 50, times 3
constexpr int kSpreadY = 70;  // vy from -35 .. 34, times 3
constexpr int kSpreadScale = 3;
constexpr double kFastSparkScale = 2.5;
constexpr double kSpeckScale = 0.7;
constexpr double kHeadStart = 6; // a new particle starts a sixth of a second along its path

constexpr int kLifeDraw = 1000;
constexpr int kLifeFloor = 2000;
constexpr int kLifeDivisor = 2500;

constexpr double kGravityDivisor = 60; // pixels per second gained per ms
constexpr int kLabelImageDy = 8;

// Chance in percent that a new particle gets a place of its own.
int AddChance(int count) {
    if (count <= kAlwaysAddUpTo) return kPercent;
    if (count <= kThinningUpTo) return kPercent - (count - kAlwaysAddUpTo) / kThinningDivisor;
    return kThinnestChance;
}
} // namespace

void AddParticle(tParticleList& list, const tParticle& particle) {
    if (list.count >= kParticleCapacity) return;
    // The list counts from 1, so raising count first puts the particle in the slot just past the
    // old end.
    list[++list.count] = particle;
}

void EmitParticles(int x, int y, int xs, int ys, int bx, int by, int count, int lifeBase,
                   int kind) {
    if (GameState.simulation) return;
    tParticleList& list = Particles;
    for (int n = 0; n < count; ++n) {
        // Past the burst limit the rest of the loop adds nothing, which leaves the slots above it
        // for AddParticle.
        if (list.count >= kBurstParticleLimit) continue;
        // When the draw fails, count stays put and this particle overwrites the newest one. With
        // count 0 the chance is 100 against 0 .. 99, so slot 0 is never written.
        if (AddChance(list.count) > RandInt(kPercent)) ++list.count;
        tParticle& p = list[list.count];
        // vx spans -150 .. 150 around bx, and vy spans -105 .. 102 around by.
        p.vx = (RandInt(kSpreadX) - kSpreadX / 2) * kSpreadScale + bx;
        p.vy = (RandInt(kSpreadY) - kSpreadY / 2) * kSpreadScale + by;
        if (kind == kFastSparkBurst) {
            p.vx *= kFastSparkScale;
            p.vy *= kFastSparkScale;
        } else if (kind == kSpeckBurst) {
            p.vx *= kSpeckScale;
            p.vy *= kSpeckScale;
        }
        // The start lies inside the rectangle, moved a sixth of a second along the velocity: vx
        // 150 puts it 25 pixels ahead.
        p.fx = x + RandInt(xs + 1) + p.vx / kHeadStart;
        p.fy = y + RandInt(ys + 1) + p.vy / kHeadStart;
        p.ix = static_cast<int16_t>(Truncate(p.fx) - 1);
        p.iy = static_cast<int16_t>(Truncate(p.fy) - 1);
        if (kind == kCatchBurst) {
            p.type = kFirstSpark;
            if (RandInt(2) == 0) p.type = kFirstSpeck;
        } else if (kind == kSparkBurst || kind == kFastSparkBurst) {
            p.type = static_cast<int16_t>(kFirstSpark + RandInt(3));
            if (RandInt(2) == 0) p.type = static_cast<int16_t>(kFirstSpeck + RandInt(2));
        } else if (kind == kSpeckBurst) {
            p.type = static_cast<int16_t>(kFirstSpeck + RandInt(2));
        }
        // With lifeBase 1000 this gives 800 .. 1199 ms.
        p.life = (RandInt(kLifeDraw) + kLifeFloor) * lifeBase / kLifeDivisor;
    }
}

void UpdateParticles(tParticleList& list, int dt) {
    if (GameState.simulation) return;
    // Walking down from the end, a dead particle is replaced by the last one, which was already
    // updated this step and is not aged twice.
    for (int i = list.count; i >= 1; --i) {
        tParticle& p = list[i];
        if (p.type == kFreeParticle) continue;
        p.life -= dt;
        if (p.life <= 0) {
            p = list[list.count];
            list[list.count].type = kFreeParticle;
            --list.count;
            continue;
        }
        if (p.type >= kFirstSpark && p.type <= kLastSpark) {
            // Sparks and specks both gain dt / 60 pixels per second, about 16.7 per second of
            // play. Glows age but never move.
            p.vy += dt / kGravityDivisor;
            p.fx += dt * p.vx / kMsPerSecond;
            p.fy += dt * p.vy / kMsPerSecond;
            p.ix = static_cast<int16_t>(Truncate(p.fx) - 1);
            p.iy = static_cast<int16_t>(Truncate(p.fy) - 1);
        } else if (p.type >= kFirstSpeck && p.type <= kLastSpeck) {
            p.vy += dt / kGravityDivisor;
            p.fx += dt * p.vx / kMsPerSecond;
            p.fy += dt * p.vy / kMsPerSecond;
            p.ix = static_cast<int16_t>(Truncate(p.fx));
            p.iy = static_cast<int16_t>(Truncate(p.fy));
        } else if (p.type >= kFirstLabel && p.type <= kLastLabel) {
            p.fy += dt * p.vy / kMsPerSecond;
            p.iy = static_cast<int16_t>(Truncate(p.fy) - kLabelImageDy);
        }
    }
}
