// The world's clock, its update in the order the rules depend on, the score, and the report to
// the screen.
#include "game/World.h"

#include <algorithm>
#include <cmath>

#include "display/DxUse.h"
#include "game/Balls.h"
#include "game/Bat.h"
#include "game/GameState.h"
#include "game/Items.h"
#include "game/Particles.h"
#include "game/Weapons.h"

uint8_t Playing = 0;
uint8_t FullRedraw = 0;
tStaticPatches StaticPatches;
tPlayScreen PlayScreen{};

namespace {
constexpr int kTrialStepMs = 25;
constexpr int kMinUpdateMs = 5; // the world advances in steps of more than this
constexpr int kMaxUpdateMs = 80;
constexpr int kBallMeasureY = 505;
constexpr double kBallMeasureYScale = 4;
constexpr int kPointsPerSpareBat = 10000;

// The game clock counts from the start of the program, not from whenever the system clock's
// origin lies, so it stays far from the end of its 32-bit range however long the machine runs.
uint32_t ClockOrigin = 0;
} // namespace

int32_t WrapAdd(int32_t reading, int64_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(reading) + static_cast<uint32_t>(delta));
}

int32_t Clock() {
    if (GameState.simulation) return WrapAdd(GameState.now, kTrialStepMs);
    return static_cast<int32_t>(MsTimer() - ClockOrigin);
}

void StartClock() {
    ClockOrigin = MsTimer();
}

void WorldUpdate() {
    tGameState& st = GameState;
    if (Playing == 0) return;
    const int32_t t = Clock();
    const int64_t elapsed = static_cast<int64_t>(t) - st.now;
    if (elapsed <= kMinUpdateMs) return;
    const int dt = static_cast<int>(std::min<int64_t>(elapsed, kMaxUpdateMs));
    st.now = t;

    st.nearBall = kFarMeasure;
    for (int i = 1; i <= st.ballCount; ++i) {
        AdvanceBall(i, dt);
        const tBall& ball = st.Ball(i);
        const double dx = ball.fx - st.batX - kBatMiddle;
        const double dy = ball.fy - kBallMeasureY;
        const int d = static_cast<int>(std::sqrt(dx * dx + dy * dy / kBallMeasureYScale)) * i;
        if (d < kFarMeasure && d < st.nearBall) st.nearBall = d;
    }
    if (UpdateBat(dt)) return;
    UpdateBonusTimers(dt);
    UpdateItems(dt);
    UpdateShots(dt);
    CannonsFire(dt);
    if (!st.simulation) UpdateParticles(Particles, dt);
}

void AddScore(int points) {
    tGameState& st = GameState;
    if (st.simulation) return;
    const int64_t before = st.score;
    const int64_t after = before + points;
    st.score = static_cast<int32_t>(after);
    if (before / kPointsPerSpareBat != after / kPointsPerSpareBat) {
        ++st.lives;
        FullRedraw = 1;
    } else {
        QueueScoreRedraw();
    }
}

void QueueCellRedraw(int col, int row) {
    if (GameState.simulation) return;
    tStaticPatches& q = StaticPatches;
    if (q.count >= kMaxQueuedCells) {
        q.overflow = true;
        return;
    }
    q.col[q.count] = static_cast<uint8_t>(col);
    q.row[q.count] = static_cast<uint8_t>(row);
    ++q.count;
}

void QueueScoreRedraw() {
    if (GameState.simulation) return;
    StaticPatches.score = true;
}
