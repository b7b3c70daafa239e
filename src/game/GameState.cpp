// The game record, the block kinds, laying out a level and destroying a cell.
#include "game/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/GameSounds.h"
#include "game/Items.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/Weapons.h"
#include "game/World.h"
#include "services/MissionFiles.h"
#include "sound/USound.h"

tGameState GameState;

const tKindInfo KindTable[kKindCount] = {
    {0, 0, 0, 0},      // 0 empty
    {0, 0, 0, 10},     // 1 block, one hit
    {1, 0, 0, 10},     // 2 two hits
    {2, 0, 0, 10},     // 3 three hits
    {0, 0, 0, 10},     // 4 bonus block
    {0, 0, 0, 10},     // 5 money block
    {0, 0, 0, 10},     // 6 bomb
    {0, 0, 0, 10},     // 7 releases a homing shot
    {0, 0, 0, 10},     // 8 releases a wavy shot
    {9, 0, 0, 0},      // 9 wall
    {0, 1, 3000, 25},  // 10 spreading cannon, last hit
    {10, 1, 3000, 10}, // 11
    {11, 1, 3000, 10}, // 12
    {0, 1, 3000, 25},  // 13 cannon drifting left
    {13, 1, 3000, 10}, // 14
    {14, 1, 3000, 10}, // 15
    {0, 1, 3000, 25},  // 16 cannon drifting right
    {16, 1, 3000, 10}, // 17
    {17, 1, 3000, 10}, // 18
    {0, 2, 3500, 50},  // 19 homing cannon
    {19, 2, 3500, 20}, // 20
    {20, 2, 3500, 20}, // 21
    {0, 3, 2500, 50},  // 22 turning cannon
    {22, 3, 2500, 20}, // 23
    {23, 3, 2500, 20}, // 24
    {0, 4, 2000, 40},  // 25 wavy cannon
    {25, 4, 2000, 20}, // 26
    {26, 4, 2000, 20}, // 27
};

namespace {
constexpr int kStartLives = 2;
constexpr int kStartMaxBalls = 2;
constexpr int kStartCannonDir = 3;

// The first ball starts somewhere in the lower middle and leaves upward at 18 to 72 degrees.
constexpr int kBallStartXBase = 134;
constexpr int kBallStartXRange = 400;
constexpr int kBallStartYBase = 380;
constexpr int kBallStartYRange = 40;
constexpr int kStartVxRange = 800;
constexpr int kStartVxOffset = 400;
constexpr int kStartVyRange = 400;
constexpr double kStartSpeedMin = 95;
constexpr double kStartSpeedMax = 105;

// Effects of a destroyed cell.
constexpr int kGlowLife = 80;
constexpr int kBlastCount = 20;
constexpr int kBlastLife = 350;
constexpr int kCrumbleCount = 10;
constexpr int kCrumbleLife = 150;

void StartBall(tBall& ball) {
    ball.x = RandInt(kBallStartXRange) + kBallStartXBase;
    ball.y = RandInt(kBallStartYRange) + kBallStartYBase;
    ball.fx = ball.x + kBallRadius;
    ball.fy = ball.y + kBallRadius;
    ball.cooldown = 0;
    ball.active = 1;
    for (;;) {
        const int vx = RandInt(kStartVxRange) - kStartVxOffset;
        const int vy = -RandInt(kStartVyRange);
        const double length = std::sqrt(double(vx) * vx + double(vy) * vy);
        const bool steepEnough = 3 * std::abs(vx) >= std::abs(vy);
        const bool flatEnough = std::abs(vx) / 3.0 <= std::abs(vy);
        if (steepEnough && flatEnough && length >= kStartSpeedMin && length <= kStartSpeedMax) {
            ball.vx = vx;
            ball.vy = vy;
            return;
        }
    }
}
} // namespace

// The special blocks and a cannon's last strength go at once; everything else wears down.
bool DestroyedAtOnce(int kind) {
    if (kind >= kBonusBlock && kind <= kWavyShotBlock) return true;
    return IsCannon(kind) && KindInfo(kind).next == kEmpty;
}

std::string MissionNameOf(const tGameState& state) {
    return ReadShortString(state.missionName);
}

void SetMissionName(tGameState& state, const std::string& name) {
    WriteShortString(state.missionName, name);
}

void NewGame(tGameState& state) {
    state.lives = kStartLives;
    state.level = 0;
    state.score = 0;
    StartLevel(state);
    // Cleared after the level is laid out, so a game begun on a store that held no level
    // (the demonstration loads its mission only afterwards) is not already complete.
    state.missionComplete = 0;
    std::memset(state.plan, 0, sizeof state.plan);
}

void StartLevel(tGameState& state) {
    state.batDeadTimer = 0;
    state.newBatTimer = 0;
    ++state.level;
    // A file may claim more levels than its 20 slots or a negative count; only the slots
    // that exist are ever played.
    const int count = std::clamp<int>(MissionLevels.count, 0, kMaxMissionLevels);
    if (state.level > count) {
        state.missionComplete = 1;
        --state.level;
        return;
    }
    state.cannonsLeft = 0;
    for (int row = 1; row <= kGridRows; ++row) {
        for (int col = 1; col <= kGridColumns; ++col) {
            tCellState& cell = state.Cell(col, row);
            cell.kind = ValidKind(LevelCell(MissionLevels, state.level, row, col));
            const int interval = KindTable[cell.kind].interval;
            cell.fireTimer = RandInt(interval + 1) + interval / 2;
            cell.cannonDir = kStartCannonDir;
            cell.lastTurn = 0;
            if (IsCannon(cell.kind)) ++state.cannonsLeft;
        }
    }
    state.ballCount = 1;
    state.maxBalls = kStartMaxBalls;
    StartBall(state.Ball(1));
    state.batX = kBatStartX;
    state.shotCount = 0;
    state.itemCount = 0;
    Particles.count = 0;
    state.freezeTimer = 0;
    state.shieldTimer = 0;
    state.nuclearTimer = 0;
    state.floorTimer = 0;
    state.lastBonus = 0;
    state.prevBonus = 0;
}

void DestroyCell(int col, int row, bool byExplosion) {
    tGameState& st = GameState;
    const int k = st.Cell(col, row).kind;
    AddScore(KindInfo(k).points);
    if (IsCannon(k)) --st.cannonsLeft;
    if (k == kEmpty || k == kWall) return;

    st.Cell(col, row).kind = kEmpty;
    QueueCellRedraw(col, row);
    // A cannon's image reaches into the cell below.
    if (IsCannon(k) && row < kGridRows) QueueCellRedraw(col, row + 1);

    if (k == kBomb) {
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                if ((a != 0 || b != 0) && InsideGrid(col + a, row + b))
                    DestroyCell(col + a, row + b, true);
    }

    switch (k) {
    case kBonusBlock:
        DropBonus(col, row);
        break;
    case kMoneyBlock:
        DropMoney(col, row);
        break;
    case kHomingShotBlock:
        FireShot(col, row, kHomingShot, k);
        break;
    case kWavyShotBlock:
        FireShot(col, row, kWavyShot, k);
        break;
    default:
        break;
    }

    if (k == kBonusBlock)
        RequestSound(kBonusBlockSound);
    else if (k == kBomb)
        RequestSound(kBombSound);
    else if (IsCannon(k))
        RequestSound(kCannonDestroyedSound);

    const int px = (col - 1) * kCellWidth + kFieldOriginX;
    const int py = (row - 1) * kCellHeight + kFieldOriginY;
    if (k == kBomb || IsCannon(k) || byExplosion) {
        if (IsCannon(k) && !st.simulation) {
            tParticle glow{};
            glow.type = kGlowParticle;
            glow.ix = static_cast<int16_t>(px);
            glow.iy = static_cast<int16_t>(py);
            glow.fx = px;
            glow.fy = py;
            glow.life = kGlowLife;
            AddParticle(Particles, glow);
        }
        EmitParticles(px, py, kCellWidth, kCellHeight, 0, 0, kBlastCount, kBlastLife, kSparkBurst);
    } else {
        EmitParticles(px, py, kCellWidth, kCellHeight, 0, 0, kCrumbleCount, kCrumbleLife,
                      kSpeckBurst);
    }
}

void (*PlayGameSound)(int id) = PlaySound;

void RequestSound(int id) {
    if (GameState.simulation) return;
    PlayGameSound(id);
}
