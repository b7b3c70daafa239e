// The main game mode's rules: the clock, the world update, a frame, score, pause, level and
// mission ends, game over.
#include "game/UMain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/DxUse.h"
#include "game/Balls.h"
#include "game/Bat.h"
#include "game/DemoPlayer.h"
#include "game/GameSounds.h"
#include "game/Items.h"
#include "game/Particles.h"
#include "game/UMainDraw.h"
#include "game/Weapons.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"

uint8_t Playing = 0;
uint8_t FullRedraw = 0;
tStaticPatches StaticPatches;
tMainMode* MainMode = nullptr;

namespace {
constexpr int kTrialStepMs = 25;
constexpr int kMinUpdateMs = 5; // the world advances in steps of more than this
constexpr int kMaxUpdateMs = 80;
constexpr int kBallMeasureY = 505;
constexpr double kBallMeasureYScale = 4;
constexpr int kPointsPerSpareBat = 10000;

constexpr const char* kFirstGameMarker = "inf\\wasinfo.inf";
constexpr const char* kFirstMission = "TUTORIAL";
constexpr const char* kCongratulations = "CONGRATULATIONS!";

// The game clock counts from the start of the program, not from whenever the system clock's
// origin lies, so it stays far from the end of its 32-bit range however long the machine runs.
uint32_t ClockOrigin = 0;

int32_t WrapAdd(int32_t value, int64_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

// Also how a demonstration ends: the world under the menu stands still, and entering the main
// mode again later never counts as the start of the player's first game.
void Pause() {
    GameState.demo = 0;
    Playing = 0;
    GameScreens.ShowStartMenu();
}

// Times kept in the record are game-clock readings; when the clock jumps (a pause, a message,
// a game saved by an earlier run) they move with it, so cooldowns and turn steps keep the
// length they had left.
void ResumeGameClock() {
    tGameState& st = GameState;
    const int32_t t = Clock();
    const int64_t shift = static_cast<int64_t>(t) - st.now;
    const int balls = std::clamp<int>(st.ballCount, 0, kMaxBalls);
    for (int i = 1; i <= balls; ++i)
        st.Ball(i).lastBatHit = WrapAdd(st.Ball(i).lastBatHit, shift);
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= kGridRows; ++row)
            st.Cell(col, row).lastTurn = WrapAdd(st.Cell(col, row).lastTurn, shift);
    st.now = t;
}

// The attention notice, once per installation, before the first real game.
void ShowAttentionOnce() {
    if (Playing != 1 || GameState.demo != 0 || FileExists(kFirstGameMarker)) return;
    WriteFileAtomically(kFirstGameMarker, "", 0);
    GameScreens.ShowAttention();
}

bool LevelSettled() {
    const tGameState& st = GameState;
    return st.cannonsLeft == 0 && st.batDeadTimer == 0 && Particles.count == 0 &&
           st.itemCount == 0 && !st.simulation;
}
} // namespace

int32_t Clock() {
    if (GameState.simulation) return WrapAdd(GameState.now, kTrialStepMs);
    return static_cast<int32_t>(MsTimer() - ClockOrigin);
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

void CreateMainMode() {
    WriteLog("Main initializing");
    static tMainMode instance;
    instance.Create();
    MainMode = &instance;
    ClockOrigin = MsTimer();
    SetMissionName(GameState, kFirstMission);
    ComputeGlowTable();
    WriteLog("Main done");
}

// ---- tMainMode ----

void tMainMode::MouseDown(int, int, int) {
    Pause();
}

void tMainMode::KeyDown(uint32_t, int) {
    Pause();
}

void tMainMode::Enter() {
    tmode::Enter();
    ResumeGameClock();
    ShowAttentionOnce();
}

void tMainMode::Load() {
    Name = "Main";
    tmode::Load();
    LoadImages();
}

void tMainMode::Redraw(bool full) {
    if (GameState.simulation || CurrentMode() != this) return;
    if (full) {
        StaticPatches = tStaticPatches{};
    } else if (StaticPatches.overflow) {
        StaticPatches = tStaticPatches{};
        full = true;
    } else {
        ApplyStaticPatches();
    }
    tmode::Redraw(full);
}

void tMainMode::ApplyStaticPatches() {
    const tStaticPatches patches = StaticPatches;
    StaticPatches = tStaticPatches{};
    for (int i = 0; i < patches.count; ++i)
        RedrawCell(patches.col[i], patches.row[i]);
    if (patches.score) DrawScore(true);
}

void tMainMode::Idle() {
    tGameState& st = GameState;
    if (st.demo == 1) {
        if (!st.simulation && st.now > st.plan[1].time) Plan();
        FollowPlan();
    }
    if (st.missionComplete == 1 && !st.simulation) {
        MissionEnd();
        return;
    }
    if (LevelSettled()) {
        if (st.demo == 1) {
            Pause();
            return;
        }
        tGameState next = st;
        StartLevel(next);
        if (next.missionComplete == 1) {
            st.missionComplete = 1;
            Idle();
            return;
        }
        RequestSound(kLevelClearedSound);
        const std::string line = "You have completed level " + std::to_string(st.level);
        st = next;
        GameScreens.ShowNotice(kCongratulations, line, "");
    }
    WorldUpdate();
    Redraw(FullRedraw != 0);
}

void tMainMode::MissionEnd() {
    tGameState& st = GameState;
    // A demonstration mission too short to leave a level after the first ends like a cleared
    // demonstration level: back to the start menu, no messages, no score table.
    if (st.demo == 1) {
        Pause();
        return;
    }
    RequestSound(kMissionCompleteSound);
    StartLevel(st);
    GameScreens.ShowNotice(kCongratulations, "You have completed", CurrentMission);
    GameScreens.GameFinished();
    GameScreens.InsertHighScore(MissionNameOf(st), st.score);
}

void tMainMode::GameOver() {
    tGameState& st = GameState;
    if (st.demo == 1) {
        Pause();
        return;
    }
    GameScreens.GameFinished();
    Redraw(false);
    const std::string mission = MissionNameOf(st);
    if (st.score > GameScreens.TenthPlaceScore(mission)) {
        GameScreens.InsertHighScore(mission, st.score);
        return;
    }
    RequestSound(kGameOverSound);
    GameScreens.ShowNotice("GAME OVER", "You scored " + std::to_string(st.score) + " points", "");
    GameScreens.ShowStartMenu();
}
