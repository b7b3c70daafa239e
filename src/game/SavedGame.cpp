// Checking and settling a saved game record, and writing and discarding its file.
#include "game/SavedGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"

namespace {
// Far beyond anywhere play moves a ball, shot or item (field pixels), and beyond any speed it
// gives them (pixels per second); inside these, no step of the game leaves the int range.
constexpr double kPositionLimit = 4000;
constexpr double kSpeedLimit = 100000;
// Longer than any bonus or wait of the game; a timer beyond it is cut to it.
constexpr int32_t kTimerLimitMs = 3600000;
// Below 2^31 by more than any single award, so adding points never overflows.
constexpr int32_t kScoreLimit = 2000000000;
// More spare bats than any score can win.
constexpr int32_t kLivesLimit = 1000000;
// Distances the look-ahead starts from when nothing is near.
constexpr int32_t kFarShot100 = 100;
constexpr int32_t kFarShot150 = 150;

bool InRange(int64_t value, int64_t low, int64_t high) {
    return value >= low && value <= high;
}

bool PositionUsable(double value) {
    return std::isfinite(value) && std::fabs(value) <= kPositionLimit;
}

bool SpeedUsable(double value) {
    return std::isfinite(value) && std::fabs(value) <= kSpeedLimit;
}

bool ImageUsable(int32_t x, int32_t y) {
    return std::abs(static_cast<int64_t>(x)) <= kPositionLimit &&
           std::abs(static_cast<int64_t>(y)) <= kPositionLimit;
}

bool MotionUsable(double fx, double fy, double vx, double vy) {
    return PositionUsable(fx) && PositionUsable(fy) && SpeedUsable(vx) && SpeedUsable(vy);
}

bool BallsUsable(const tGameState& state) {
    for (int i = 1; i <= state.ballCount; ++i) {
        const tBall& ball = state.Ball(i);
        if (!MotionUsable(ball.fx, ball.fy, ball.vx, ball.vy) || !ImageUsable(ball.x, ball.y))
            return false;
    }
    return true;
}

bool ShotsUsable(const tGameState& state) {
    for (int i = 1; i <= state.shotCount; ++i) {
        const tShot& shot = state.Shot(i);
        if (!InRange(shot.kind, kStraightShot, kWavyShot) ||
            !MotionUsable(shot.fx, shot.fy, shot.vx, shot.vy) || !ImageUsable(shot.x, shot.y) ||
            !ImageUsable(shot.originX, 0))
            return false;
    }
    return true;
}

bool ItemsUsable(const tGameState& state) {
    for (int i = 1; i <= state.itemCount; ++i) {
        const tFallingItem& item = state.Item(i);
        if (!InRange(item.kind, kMoneyItem, kBonusKinds) ||
            !MotionUsable(item.fx, item.fy, item.vx, item.vy) || !ImageUsable(item.x, item.y))
            return false;
    }
    return true;
}

bool CellsUsable(const tGameState& state) {
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= kGridRows; ++row)
            if (!InRange(state.Cell(col, row).kind, kEmpty, kLastKind)) return false;
    return true;
}

// While a bat is destroyed its replacement timer runs; a destroyed bat with no timer would
// never come back.
bool BatUsable(const tGameState& state) {
    if (state.batX == kBatDestroyed) return state.batDeadTimer > 0;
    return InRange(state.batX, 0, kBatMaxX);
}

// By value: fields of the packed ball records are not aligned for a reference.
int32_t ClampedTimer(int32_t timer) {
    return std::clamp(timer, 0, kTimerLimitMs);
}

// A clock reading far from the game clock (another run's, or made up) becomes "just now".
int32_t ClampedReading(int32_t reading, int32_t now) {
    const int64_t distance = static_cast<int64_t>(now) - reading;
    return InRange(distance, -kTimerLimitMs, kTimerLimitMs) ? reading : now;
}
} // namespace

bool SavedGameUsable(const tGameState& state) {
    if (!InRange(state.ballCount, 0, kMaxBalls) || !InRange(state.maxBalls, 0, kMaxBalls) ||
        !InRange(state.shotCount, 0, kMaxShots) || !InRange(state.itemCount, 0, kMaxItems) ||
        !InRange(state.level, 1, kMaxMissionLevels) || !InRange(state.lives, 0, kLivesLimit) ||
        !InRange(state.score, 0, kScoreLimit) || !BatUsable(state))
        return false;
    if (!CellsUsable(state) || !BallsUsable(state) || !ShotsUsable(state) || !ItemsUsable(state))
        return false;
    return IsValidMissionName(MissionNameOf(state));
}

void SettleSavedGame(tGameState& state) {
    state.cannonsLeft = 0;
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= kGridRows; ++row) {
            tCellState& cell = state.Cell(col, row);
            if (IsCannon(cell.kind)) ++state.cannonsLeft;
            cell.fireTimer = ClampedTimer(cell.fireTimer);
            cell.lastTurn = ClampedReading(cell.lastTurn, state.now);
        }
    }
    for (int i = 1; i <= state.ballCount; ++i)
        state.Ball(i).lastBatHit = ClampedReading(state.Ball(i).lastBatHit, state.now);
    for (int i = 1; i <= state.shotCount; ++i)
        state.Shot(i).age = ClampedTimer(state.Shot(i).age);
    for (int32_t* timer : {&state.batDeadTimer, &state.newBatTimer, &state.freezeTimer,
                           &state.shieldTimer, &state.nuclearTimer, &state.floorTimer})
        *timer = ClampedTimer(*timer);
    // A saved game is always the player's own, never a demonstration or one of its trials.
    state.demo = 0;
    state.simulation = 0;
    std::memset(state.plan, 0, sizeof state.plan);
    state.batHitQuality = 0;
    state.nearShot100 = kFarShot100;
    state.nearShot150 = kFarShot150;
    state.nearBall = kFarMeasure;
    state.nearItem = kFarMeasure;
}

bool SaveGameState() {
    if (WriteFileAtomically(kSavedGameFile, &GameState, sizeof GameState)) return true;
    WriteLog("Can't save the game in progress: " + LastSaveFailure());
    return false;
}

void DiscardSavedGame() {
    DeleteFile(kSavedGameFile);
}
