// The bat: moving pixel by pixel and pushing balls, losing it to a shot and replacing it from
// the stock of spare bats.
#include "game/Bat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/Balls.h"
#include "game/ContactGeometry.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/World.h"

namespace {
constexpr int kMaxBatStep = 90;

constexpr double kPushContactRadius = 8;
constexpr double kPushLowContactY = 510;
constexpr double kPushLead = 3; // a moving bat adds a third of its step to the contact point
constexpr int kPushStepMs = 5;
// A pushed ball is stepped until it is clear of the bat; each step moves it 0.2 pixels, so
// this allows 200 pixels of travel before giving up on a ball that cannot get free.
constexpr int kMaxPushSteps = 1000;

constexpr int kNewBatGraceMs = 2000;

} // namespace

void MoveBat(int delta) {
    tGameState& st = GameState;
    if (st.batX == kBatDestroyed) return;
    delta = std::clamp(delta, -kMaxBatStep, kMaxBatStep);
    const int x0 = st.batX;
    const int steps = std::abs(delta);
    for (int s = 1; s <= steps; ++s) {
        st.batX = x0 + delta * s / steps;
        for (int i = 1; i <= st.ballCount; ++i) {
            tBall& ball = st.Ball(i);
            if (ball.cooldown != 0 || !TouchesBat({ball.fx, ball.fy}, st.batX, kPushContactRadius))
                continue;
            RequestSound(kBatSound[BallClass(ball)]);
            double vx = ball.vx, vy = ball.vy;
            BatBounce(vx, vy, static_cast<int>(ball.fx - st.batX + delta / kPushLead));
            if (ball.fy > kPushLowContactY) vy = -vy;
            ball.vx = vx;
            ball.vy = vy;
            ball.lastBatHit = st.now;
            ball.cooldown = 1;
            ball.touching = 1;
            ball.active = 1;
        }
    }
    for (int i = 1; i <= st.ballCount; ++i)
        for (int n = 0; n < kMaxPushSteps && st.Ball(i).touching == 1; ++n)
            BallStep(i, kPushStepMs);
    WorldUpdate();
    if (PlayScreen.ShowBatMove) PlayScreen.ShowBatMove();
}

bool UpdateBat(int dt) {
    tGameState& st = GameState;
    st.newBatTimer = std::max(0, st.newBatTimer - dt);
    if (st.batDeadTimer <= 0) return false;
    st.batDeadTimer -= dt;
    if (st.batDeadTimer > 0 || st.simulation) return false;
    st.batDeadTimer = 0;
    std::memset(st.plan, 0, sizeof st.plan);
    if (st.lives > 0) {
        --st.lives;
        FullRedraw = 1;
        st.newBatTimer = kNewBatGraceMs;
        st.batX = kBatStartX;
        return false;
    }
    if (PlayScreen.GameOver) PlayScreen.GameOver();
    return true;
}
