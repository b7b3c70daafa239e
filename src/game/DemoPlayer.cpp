// The demonstration player: it steers the bat by trying nine short movements on copies of the
// game, run silently and invisibly with a fixed time step, and following the best one.
#include "game/DemoPlayer.h"

#include <algorithm>
#include <cstdlib>

#include "display/DxUse.h"
#include "game/Bat.h"
#include "game/GameState.h"
#include "game/World.h"

namespace {
constexpr int kCandidates = 9;
// Candidate k moves the bat by kOffsets[k - 1]: left and right pairs of falling size, then
// standing still. From batX 600, candidate 2 aims at 900, which the clamp below turns into 668.
constexpr int kOffsets[kCandidates] = {-300, 300, -200, 200, -100, 100, -50, 50, 0};
constexpr int kLongMoveMs = 300;   // candidates 1 .. 4
constexpr int kMediumMoveMs = 250; // candidates 5 .. 8
constexpr int kShortMoveMs = 150;  // candidate 9
constexpr int kHoldMs = 50;
constexpr int kMinTarget = 1;
constexpr int kMaxTarget = 668;
// A trial spans at most 350 ms of game time, 25 ms per update; a trial that does not advance
// (the world standing still) ends here instead of never.
constexpr int kMaxTrialFrames = 1000;

// Weights of the outcome.
constexpr int64_t kPointWeight = 10;
// One life outweighs 10000 points of score.
constexpr int64_t kLifeWeight = 100000;
constexpr int kNearShot100 = 100;
constexpr int kNearShot150 = 150;
constexpr int64_t kShot100Weight = 30;
constexpr int64_t kShot150Weight = 15;
constexpr int64_t kItemWeight = 2;
constexpr int kMiddleX = 334;
constexpr int kCloseBall = 200;
// The thresholds stack. A 100-shot measure of 30 costs (100 - 30) * 30 = 2100 through the base
// term, plus (50 + 30 + 10) * 30 = 2700 here.
constexpr int kCloseShotThresholds[3] = {80, 60, 40};
constexpr int64_t kLostBatPenalty = 100000;
constexpr int64_t kShieldHeldBonus = 1000;
constexpr int64_t kLongestMovePenalty = 600; // candidates 1 and 2
constexpr int64_t kLongMovePenalty = 200;    // candidates 3 and 4

int MoveTime(int k) {
    if (k <= 4) return kLongMoveMs;
    if (k <= 8) return kMediumMoveMs;
    return kShortMoveMs;
}
} // namespace

// Higher is better. Long moves pay 600 (k 1, 2) or 200 (k 3, 4), so they win only with a clear
// gain.
int64_t ScoreTrial(const tGameState& st, int k) {
    int64_t s = (int64_t(st.score) + st.batHitQuality) * kPointWeight +
                int64_t(st.lives) * kLifeWeight -
                int64_t(kNearShot100 - st.nearShot100) * kShot100Weight -
                int64_t(kNearShot150 - st.nearShot150) * kShot150Weight - st.nearBall -
                int64_t(st.nearItem) * kItemWeight - std::abs(kMiddleX - st.batX);
    // Together with the base term, a ball measure d below 200 adds 200 - 2d in all: 50 gives +100,
    // and 150 gives -100.
    if (st.nearBall < kCloseBall) s += kCloseBall - st.nearBall;
    for (int threshold : kCloseShotThresholds) {
        if (st.nearShot100 < threshold) s -= int64_t(threshold - st.nearShot100) * kShot100Weight;
        if (st.nearShot150 < threshold) s -= int64_t(threshold - st.nearShot150) * kShot150Weight;
    }
    if (st.batX == kBatDestroyed) s -= kLostBatPenalty;
    if (st.shieldTimer > 0) s += kShieldHeldBonus;
    if (k < 3)
        s -= kLongestMovePenalty;
    else if (k < 5)
        s -= kLongMovePenalty;
    return s;
}

void Plan() {
    tGameState& st = GameState;
    const uint32_t t0 = MsTimer();
    // Cleared before the snapshot, so every trial starts at zero and scores only its own catches
    // and hits.
    st.batHitQuality = 0;
    // Each trial runs on GameState itself, and this copy restores it afterwards. The restore also
    // brings back the simulation flag as it was here.
    const tGameState saved = st;
    tPlanPoint best[3] = {};
    // Candidate 1 always sets it. A later candidate replaces the best only with a strictly higher
    // score, so ties keep the earlier one.
    int64_t bestScore = 0;
    for (int k = 1; k <= kCandidates; ++k) {
        st.simulation = 1;
        tPlanPoint* plan = st.plan;
        plan[0] = {Clock(), st.batX};
        const int target = std::clamp(st.batX + kOffsets[k - 1], kMinTarget, kMaxTarget);
        plan[1] = {plan[0].time + MoveTime(k), target};
        plan[2] = {plan[1].time + kHoldMs, target};
        // Kept apart because the restore below overwrites st.plan.
        const tPlanPoint tried[3] = {plan[0], plan[1], plan[2]};
        // A trial plays until the game clock passes the plan's end, which is 350, 300 or 200 ms
        // ahead.
        for (int frame = 0; frame < kMaxTrialFrames && Clock() <= tried[2].time; ++frame) {
            if (st.demo == 1) DemonstrationStep();
            WorldUpdate();
        }
        const int64_t s = ScoreTrial(st, k);
        if (k == 1 || s > bestScore) {
            bestScore = s;
            std::copy(tried, tried + 3, best);
        }
        st = saved;
    }
    std::copy(best, best + 3, st.plan);
    // The real milliseconds spent planning move the recorded clock of the last update forward. The
    // unsigned sum wraps instead of overflowing.
    st.now = static_cast<int32_t>(static_cast<uint32_t>(st.now) + (MsTimer() - t0));
}

void DemonstrationStep() {
    tGameState& st = GameState;
    // Replans once the move part has run out, so the hold segment is followed only until then. A
    // zeroed plan, as NewGame leaves it, replans at once.
    if (!st.simulation && st.now > st.plan[1].time) Plan();
    FollowPlan();
}

void FollowPlan() {
    tGameState& st = GameState;
    const int64_t t = Clock();
    for (int s = 0; s < 2; ++s) {
        const tPlanPoint from = st.plan[s];
        const tPlanPoint to = st.plan[s + 1];
        // The half-open intervals do not overlap, so at most one segment moves the bat per call,
        // and outside both nothing moves. A segment of zero length never matches, so the division
        // never sees zero.
        if (from.time <= t && t < to.time) {
            // From x 334 at 1000 to 634 at 1300, t = 1150 gives 484. MoveBat gets the difference
            // from the current batX.
            const int64_t target = from.x + (t - from.time) * (int64_t(to.x) - from.x) /
                                                (int64_t(to.time) - from.time);
            MoveBat(static_cast<int>(target - st.batX));
        }
    }
}
