// The record of a game in progress: the playfield's cells, balls, shots, falling items, bat,
// score and timers in one fixed layout that is copied whole (level end, look-ahead) and saved
// byte for byte, and the operations that lay out a level and destroy a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/structs.h"

// ---- Playfield geometry (field coordinates; the screen adds the field origin) ----
constexpr int kGridColumns = 16;
constexpr int kGridRows = 16;
constexpr int kCellWidth = 48;
constexpr int kCellHeight = 24;
constexpr int kFieldOriginX = 17;
constexpr int kFieldOriginY = 40;

// ---- List capacities ----
constexpr int kMaxBalls = 16;
constexpr int kMaxShots = 256;
constexpr int kMaxItems = 256;

// ---- Block kinds ----
constexpr int kKindCount = 28; // 0 .. 27
constexpr int kEmpty = 0;
constexpr int kOneHitBlock = 1;
constexpr int kBonusBlock = 4;
constexpr int kMoneyBlock = 5;
constexpr int kBomb = 6;
constexpr int kHomingShotBlock = 7;
constexpr int kWavyShotBlock = 8;
constexpr int kWall = 9;
constexpr int kFirstCannon = 10;
constexpr int kFirstTurningCannon = 22;
constexpr int kLastTurningCannon = 24;
constexpr int kLastKind = 27;

// ---- Shot kinds ----
constexpr int kStraightShot = 1;
constexpr int kHomingShot = 2;
constexpr int kAimedShot = 3;
constexpr int kWavyShot = 4;

// ---- Falling items: kind 0 is money, 1 .. 8 the bonuses ----
constexpr int kMoneyItem = 0;
constexpr int kFreezeBonus = 1;
constexpr int kShieldBonus = 2;
constexpr int kNuclearBonus = 3;
constexpr int kFloorBonus = 4;
constexpr int kExtraBallBonus = 5;
constexpr int kCannonKillBonus = 6;
constexpr int kBombsBonus = 7;
constexpr int kMoneyBlocksBonus = 8;
constexpr int kBonusKinds = 8;

// ---- Balls ----
constexpr int kBallRadius = 10; // the ball image is 20 x 20 around the centre

// ---- The bat ----
constexpr int kBatDestroyed = -1;
constexpr int kBatStartX = 334;
constexpr int kBatMaxX = 669;
constexpr int kBatTop = 490;   // field y of the bat image's top edge
constexpr int kBatMiddle = 50; // from the bat's left edge

// Distances measured for the demonstration player start from here.
constexpr int kFarMeasure = 600;

constexpr double kMsPerSecond = 1000; // speeds are in pixels per second, times in ms

// Truncation toward zero, as every position of the game is taken from its exact value.
inline int Truncate(double value) {
    return static_cast<int>(value);
}

#pragma pack(push, 1)

struct tCellState {
    int32_t kind;
    int32_t fireTimer; // ms until the cannon's next shot
    int32_t cannonDir; // drawn direction 1..7 of a turning cannon
    int32_t lastTurn;  // game clock of its last turn step
};

struct tBall {
    int32_t x; // image position: truncated centre - 10
    int32_t y;
    int32_t lastBatHit; // game clock of the last bat contact
    int32_t reserved;
    double fx; // centre
    double fy;
    double vx;
    double vy;
    uint8_t active;   // 0: a grey ball that damages nothing
    uint8_t touching; // the ball overlaps the bat after its last step
    uint8_t cooldown; // bat contacts are ignored
};

struct tShot {
    int32_t kind;
    int32_t originX; // truncated fx at launch
    int32_t age;     // ms since launch
    int32_t x;       // image position
    int32_t y;
    int32_t reserved;
    double fx;
    double fy;
    double vx;
    double vy;
};

struct tFallingItem {
    int32_t kind; // 0 money, 1..8 bonus
    int32_t x;    // image position
    int32_t y;
    int32_t reserved;
    double fx;
    double fy;
    double vx;
    double vy;
};

struct tPlanPoint {
    int32_t time; // game clock
    int32_t x;    // bat x
};

// Four-byte alignment keeps every 32-bit field of the record naturally aligned (the size is a
// multiple of four, so the layout does not change).
struct alignas(4) tGameState {
    tCellState cells[kGridColumns][kGridRows]; // column-major
    tBall balls[kMaxBalls];
    tShot shots[kMaxShots];
    tFallingItem items[kMaxItems];
    int32_t shotCount;
    int32_t ballCount;
    int32_t maxBalls;
    int32_t itemCount;
    int32_t batX;
    int32_t lastBatX;
    int32_t lives;
    int32_t level;
    int32_t score;
    int32_t batHitQuality;
    int32_t cannonsLeft;
    uint8_t missionName[256]; // short string
    int32_t now;              // game clock at the last world update
    int32_t batDeadTimer;
    int32_t newBatTimer;
    int32_t freezeTimer;
    int32_t shieldTimer;
    int32_t nuclearTimer;
    int32_t floorTimer;
    uint8_t missionComplete;
    uint8_t demo;
    uint8_t simulation;
    uint8_t reserved;
    int32_t lastBonus;
    int32_t prevBonus;
    int32_t nearShot100;
    int32_t nearShot150;
    int32_t nearBall;
    int32_t nearItem;
    tPlanPoint plan[3];

    // Lists and cells are counted from 1, as everywhere in the game's rules.
    tCellState& Cell(int col, int row) { return cells[col - 1][row - 1]; }
    const tCellState& Cell(int col, int row) const { return cells[col - 1][row - 1]; }
    tBall& Ball(int i) { return balls[i - 1]; }
    const tBall& Ball(int i) const { return balls[i - 1]; }
    tShot& Shot(int i) { return shots[i - 1]; }
    const tShot& Shot(int i) const { return shots[i - 1]; }
    tFallingItem& Item(int i) { return items[i - 1]; }
    const tFallingItem& Item(int i) const { return items[i - 1]; }
};

#pragma pack(pop)

static_assert(sizeof(tCellState) == 16);
static_assert(offsetof(tCellState, kind) == 0);
static_assert(offsetof(tCellState, fireTimer) == 4);
static_assert(offsetof(tCellState, cannonDir) == 8);
static_assert(offsetof(tCellState, lastTurn) == 12);

static_assert(sizeof(tBall) == 51);
static_assert(offsetof(tBall, x) == 0);
static_assert(offsetof(tBall, y) == 4);
static_assert(offsetof(tBall, lastBatHit) == 8);
static_assert(offsetof(tBall, reserved) == 12);
static_assert(offsetof(tBall, fx) == 16);
static_assert(offsetof(tBall, fy) == 24);
static_assert(offsetof(tBall, vx) == 32);
static_assert(offsetof(tBall, vy) == 40);
static_assert(offsetof(tBall, active) == 48);
static_assert(offsetof(tBall, touching) == 49);
static_assert(offsetof(tBall, cooldown) == 50);

static_assert(sizeof(tShot) == 56);
static_assert(offsetof(tShot, kind) == 0);
static_assert(offsetof(tShot, originX) == 4);
static_assert(offsetof(tShot, age) == 8);
static_assert(offsetof(tShot, x) == 12);
static_assert(offsetof(tShot, y) == 16);
static_assert(offsetof(tShot, reserved) == 20);
static_assert(offsetof(tShot, fx) == 24);
static_assert(offsetof(tShot, fy) == 32);
static_assert(offsetof(tShot, vx) == 40);
static_assert(offsetof(tShot, vy) == 48);

static_assert(sizeof(tFallingItem) == 48);
static_assert(offsetof(tFallingItem, kind) == 0);
static_assert(offsetof(tFallingItem, x) == 4);
static_assert(offsetof(tFallingItem, y) == 8);
static_assert(offsetof(tFallingItem, reserved) == 12);
static_assert(offsetof(tFallingItem, fx) == 16);
static_assert(offsetof(tFallingItem, fy) == 24);
static_assert(offsetof(tFallingItem, vx) == 32);
static_assert(offsetof(tFallingItem, vy) == 40);

static_assert(sizeof(tPlanPoint) == 8);

static_assert(sizeof(tGameState) == 31916);
static_assert(alignof(tGameState) == 4);
static_assert(offsetof(tGameState, cells) == 0x0000);
static_assert(offsetof(tGameState, balls) == 0x1000);
static_assert(offsetof(tGameState, shots) == 0x1330);
static_assert(offsetof(tGameState, items) == 0x4B30);
static_assert(offsetof(tGameState, shotCount) == 0x7B30);
static_assert(offsetof(tGameState, ballCount) == 0x7B34);
static_assert(offsetof(tGameState, maxBalls) == 0x7B38);
static_assert(offsetof(tGameState, itemCount) == 0x7B3C);
static_assert(offsetof(tGameState, batX) == 0x7B40);
static_assert(offsetof(tGameState, lastBatX) == 0x7B44);
static_assert(offsetof(tGameState, lives) == 0x7B48);
static_assert(offsetof(tGameState, level) == 0x7B4C);
static_assert(offsetof(tGameState, score) == 0x7B50);
static_assert(offsetof(tGameState, batHitQuality) == 0x7B54);
static_assert(offsetof(tGameState, cannonsLeft) == 0x7B58);
static_assert(offsetof(tGameState, missionName) == 0x7B5C);
static_assert(offsetof(tGameState, now) == 0x7C5C);
static_assert(offsetof(tGameState, batDeadTimer) == 0x7C60);
static_assert(offsetof(tGameState, newBatTimer) == 0x7C64);
static_assert(offsetof(tGameState, freezeTimer) == 0x7C68);
static_assert(offsetof(tGameState, shieldTimer) == 0x7C6C);
static_assert(offsetof(tGameState, nuclearTimer) == 0x7C70);
static_assert(offsetof(tGameState, floorTimer) == 0x7C74);
static_assert(offsetof(tGameState, missionComplete) == 0x7C78);
static_assert(offsetof(tGameState, demo) == 0x7C79);
static_assert(offsetof(tGameState, simulation) == 0x7C7A);
static_assert(offsetof(tGameState, reserved) == 0x7C7B);
static_assert(offsetof(tGameState, lastBonus) == 0x7C7C);
static_assert(offsetof(tGameState, prevBonus) == 0x7C80);
static_assert(offsetof(tGameState, nearShot100) == 0x7C84);
static_assert(offsetof(tGameState, nearShot150) == 0x7C88);
static_assert(offsetof(tGameState, nearBall) == 0x7C8C);
static_assert(offsetof(tGameState, nearItem) == 0x7C90);
static_assert(offsetof(tGameState, plan) == 0x7C94);

constexpr size_t kGameStateSize = sizeof(tGameState);

// The one game of the program.
extern tGameState GameState;

// ---- Block kinds table ----
struct tKindInfo {
    int next;     // the kind a hit wears it down to
    int shotKind; // 0 for kinds that do not shoot
    int interval; // ms between shots
    int points;
};
extern const tKindInfo KindTable[kKindCount];

// A kind read from outside (a level or a saved game) that is not a known kind counts as empty,
// so no table is ever read past its end.
inline int ValidKind(int kind) {
    return kind >= 0 && kind <= kLastKind ? kind : kEmpty;
}
inline const tKindInfo& KindInfo(int kind) {
    return KindTable[ValidKind(kind)];
}
inline bool IsCannon(int kind) {
    return kind >= kFirstCannon;
}
inline bool IsTurningCannon(int kind) {
    return kind >= kFirstTurningCannon && kind <= kLastTurningCannon;
}
// Kinds that a normal ball removes at once instead of wearing them down.
bool DestroyedAtOnce(int kind);
inline bool InsideGrid(int col, int row) {
    return col >= 1 && col <= kGridColumns && row >= 1 && row <= kGridRows;
}

// Short-string access to the mission name.
std::string MissionNameOf(const tGameState& state);
void SetMissionName(tGameState& state, const std::string& name);

// Starts a game: two spare bats, score 0, the first level of MissionLevels.
void NewGame(tGameState& state);
// Moves on to the next level of MissionLevels, or marks the mission complete after the last.
void StartLevel(tGameState& state);
// Removes a cell's block with its points, drops, sound and effects; bombs take their
// neighbours with them, depth first.
void DestroyCell(int col, int row, bool byExplosion);
