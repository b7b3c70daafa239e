// Falling money and bonuses: dropping them, their fall, the catch and the eight bonuses.
#include "game/Items.h"

#include <algorithm>
#include <cmath>

#include "game/Balls.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/World.h"

namespace {
// Speeds are in pixels per second. UpdateItems moves items by dt * v / 1000, so a bonus falls 7 px
// in a 25 ms update.
constexpr int kBonusFallSpeed = 280;
constexpr int kMoneyFallSpeed = 150;
constexpr int kMoneyHalfSize = 12;  // image 24 x 24
constexpr int kBonusHalfWidth = 24; // image 48 x 20
constexpr int kBonusHalfHeight = 10;

// Items leave the field here (image position).
constexpr int kItemBottom = 530;
// An item leaves once its image top passes 530 or its left edge reaches -10 or 773.
constexpr int kItemLeft = -10;
constexpr int kItemRight = 773;

// The catch zone.
constexpr double kCatchTop = 486;
// Relative to batX: with the bat at 334, centres from 316 to 452 across and 486 to 532 down are
// caught.
constexpr double kCatchBottom = 532;
constexpr int kCatchLeft = -18;
constexpr int kCatchRight = 118;
// Trial runs shrink the zone by 20 on each side (336 to 432 in that example), so the planner
// counts only catches with that margin.
constexpr int kTrialZoneNarrowing = 20;

// Items are measured from the point (batX + 50, 500), the bat's middle.
constexpr int kItemMeasureY = 500;
// Added to batHitQuality, which ScoreTrial weighs by 10, so a catch is worth 500 in a trial's
// score.
constexpr int kCatchQuality = 50;

constexpr int kCatchSparks = 20;
constexpr int kCatchSparkLife = 200;
constexpr int kCatchSparkSpread = 24;
constexpr int kCatchSparkRise = -25;

// Chosen by RandInt(4). The label particle's type is kFirstLabel plus the same index.
constexpr int kMoneyValues[4] = {100, 200, 250, 500};
constexpr int kLabelDx = 17;
constexpr int kLabelDy = 39;
constexpr int kLabelImageDx = 20;
constexpr int kLabelImageDy = 8;
constexpr int kLabelRise = -100;
constexpr int kLabelLife = 400;

// Durations in ms, counted down by UpdateBonusTimers.
constexpr int kFreezeMs = 30000;
constexpr int kShieldMs = 40000;
constexpr int kNuclearMs = 15000;
constexpr int kFloorMs = 40000;

constexpr int kNewBallRise = -50;
constexpr int kNewBallSpread = 81; // vx from -40 .. 40
constexpr int kNewBallAbove = 10;
// BallStep runs once for 5 ms right after the ball is placed.
constexpr int kNewBallStepMs = 5;

// These bound the random searches. When no matching cell is drawn in time, the bonus does nothing
// or converts fewer blocks.
constexpr int kCannonSearchDraws = 10000;
constexpr int kMoneyBlockConversions = 8;
constexpr int kMoneyBlockSearchDraws = 100000;

// Sets the image's top-left corner from the truncated centre: money is 24 x 24, bonuses 48 x 20.
void PlaceItemImage(tFallingItem& item) {
    if (item.kind == kMoneyItem) {
        item.x = Truncate(item.fx) - kMoneyHalfSize;
        item.y = Truncate(item.fy) - kMoneyHalfSize;
    } else {
        item.x = Truncate(item.fx) - kBonusHalfWidth;
        item.y = Truncate(item.fy) - kBonusHalfHeight;
    }
}

// A new item at the end of the list, or none when the list is full (256 items: far more than
// the blocks of a level can drop at once).
tFallingItem* NewItem() {
    tGameState& st = GameState;
    // Callers must check for null. DropBonus instead tests the count itself first.
    if (st.itemCount >= kMaxItems) return nullptr;
    tFallingItem& item = st.Item(++st.itemCount);
    // Zeroed, so vx starts at 0 and items fall straight down.
    item = tFallingItem{};
    return &item;
}

int CountKind(int kind) {
    int n = 0;
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= kGridRows; ++row)
            if (GameState.Cell(col, row).kind == kind) ++n;
    return n;
}

// A random cell, column drawn first.
tCellState& RandomCell(int& col, int& row) {
    col = RandInt(kGridColumns) + 1;
    row = RandInt(kGridRows) + 1;
    return GameState.Cell(col, row);
}

void AddExtraBall(const tFallingItem& item) {
    tGameState& st = GameState;
    // A full list (16 balls) gives no ball; the bonus is offered only below two balls.
    if (st.ballCount >= kMaxBalls) return;
    const int i = ++st.ballCount;
    tBall& ball = st.Ball(i);
    ball = tBall{};
    ball.fx = item.fx;
    ball.fy = item.fy - kNewBallAbove;
    ball.vy = kNewBallRise;
    ball.vx = RandInt(kNewBallSpread) - kNewBallSpread / 2;
    // The ball starts with bat contacts ignored and its last bat contact dated now, since it
    // appears just above the bat that caught the bonus.
    ball.lastBatHit = st.now;
    ball.cooldown = 1;
    ball.active = 1;
    BallStep(i, kNewBallStepMs);
}

void ApplyBonus(const tFallingItem& item) {
    tGameState& st = GameState;
    // The sound is 30 plus the kind, so a shield catch asks for 32. Trials stay silent.
    RequestSound(kBonusSoundBase + item.kind);
    switch (item.kind) {
    case kFreezeBonus:
        st.freezeTimer = kFreezeMs;
        break;
    case kShieldBonus:
        st.shieldTimer = kShieldMs;
        break;
    case kNuclearBonus:
        st.nuclearTimer = kNuclearMs;
        break;
    case kFloorBonus:
        st.floorTimer = kFloorMs;
        break;
    case kExtraBallBonus:
        AddExtraBall(item);
        break;
    // Destroys the first cannon a random draw finds, as if by an explosion. AllowedBonus does not
    // check that any cannon is left.
    case kCannonKillBonus: {
        int col = 0, row = 0;
        for (int n = 0; n < kCannonSearchDraws; ++n) {
            if (IsCannon(RandomCell(col, row).kind)) {
                DestroyCell(col, row, true);
                break;
            }
        }
        break;
    }
    // Bombs emptied by an earlier bomb's blast no longer match, so each bomb goes off once.
    case kBombsBonus:
        for (int col = 1; col <= kGridColumns; ++col)
            for (int row = 1; row <= kGridRows; ++row)
                if (st.Cell(col, row).kind == kBomb) DestroyCell(col, row, true);
        break;
    case kMoneyBlocksBonus:
        // Up to 8 one-hit blocks become money blocks. A search that draws 100000 cells without
        // finding one ends the conversions.
        for (int made = 0; made < kMoneyBlockConversions; ++made) {
            bool found = false;
            int col = 0, row = 0;
            for (int n = 0; n < kMoneyBlockSearchDraws && !found; ++n) {
                tCellState& cell = RandomCell(col, row);
                if (cell.kind == kOneHitBlock) {
                    cell.kind = kMoneyBlock;
                    QueueCellRedraw(col, row);
                    found = true;
                }
            }
            if (!found) break;
        }
        break;
    default:
        break;
    }
}

void CatchMoney(const tFallingItem& item) {
    tGameState& st = GameState;
    RequestSound(kMoneySound);
    const int v = RandInt(4);
    AddScore(kMoneyValues[v]);
    // The score and sound count in trials too; only the floating value label is left out.
    if (st.simulation) return;
    tParticle label{};
    label.type = static_cast<int16_t>(kFirstLabel + v);
    label.fx = item.fx + kLabelDx;
    label.fy = item.fy + kLabelDy;
    label.ix = static_cast<int16_t>(Truncate(label.fx) - kLabelImageDx);
    label.iy = static_cast<int16_t>(Truncate(label.fy) - kLabelImageDy);
    label.vy = kLabelRise;
    label.life = kLabelLife;
    AddParticle(Particles, label);
}

// Moves the last item into slot i, so removal takes constant time and the list order changes. When
// i is the last slot, it only shrinks the count.
void RemoveItem(int i) {
    tGameState& st = GameState;
    st.Item(i) = st.Item(st.itemCount);
    --st.itemCount;
}

// Steps 3 and 4 of an item's update: the demonstration measure and the catch.
void MeasureAndCatch(int i) {
    tGameState& st = GameState;
    // A copy, since RemoveItem below overwrites slot i.
    const tFallingItem item = st.Item(i);
    const double dx = item.fx - st.batX - kBatMiddle;
    const double dy = item.fy - kItemMeasureY;
    // Example: an item at (400, 380) with the bat at 334 gives dx 16, dy -120 and d = 121. Money
    // makes it 181.
    int d = Truncate(std::sqrt(dx * dx + dy * dy));
    if (item.kind == kMoneyItem) d = d * 3 / 2; // money counts at half again its distance
    // nearItem keeps the smallest distance under 600 in this update. UpdateItems resets it to 600
    // first.
    if (d < kFarMeasure && d < st.nearItem) st.nearItem = d;

    const int w = st.simulation ? kTrialZoneNarrowing : 0;
    // A destroyed bat catches nothing.
    const bool caught = st.batX != kBatDestroyed && item.fy >= kCatchTop &&
                        item.fy <= kCatchBottom && item.fx >= st.batX + kCatchLeft + w &&
                        item.fx <= st.batX + kCatchRight - w;
    if (!caught) return;
    st.batHitQuality += kCatchQuality;
    EmitParticles(item.x + kFieldOriginX, item.y + kFieldOriginY, kCatchSparkSpread,
                  kCatchSparkSpread, 0, kCatchSparkRise, kCatchSparks, kCatchSparkLife,
                  kCatchBurst);
    if (item.kind == kMoneyItem)
        CatchMoney(item);
    else
        ApplyBonus(item);
    // Removed last, after the catch effects have read the item.
    RemoveItem(i);
}
} // namespace

// A bonus matching either of the last two dropped is never offered again straight away. The other
// conditions depend on balls, level and remaining blocks.
bool AllowedBonus(int kind) {
    const tGameState& st = GameState;
    if (kind == st.lastBonus || kind == st.prevBonus) return false;
    switch (kind) {
    case kFreezeBonus:
    case kShieldBonus:
    case kNuclearBonus:
    case kFloorBonus:
        return true;
    case kExtraBallBonus:
        return st.ballCount < st.maxBalls;
    case kCannonKillBonus:
        return st.level > 1;
    case kBombsBonus:
        return CountKind(kBomb) > 1 && st.level != 1;
    case kMoneyBlocksBonus:
        return CountKind(kOneHitBlock) > 1;
    default:
        return false;
    }
}

void DropBonus(int col, int row) {
    tGameState& st = GameState;
    // Checked before drawing, so the bonus history stays unchanged and NewItem below cannot return
    // null.
    if (st.itemCount >= kMaxItems) return;
    int k = 0;
    do {
        // Draws until a kind is allowed. Kinds 1 .. 4 have no other condition, and the history
        // excludes at most two of them, so the loop ends.
        k = RandInt(kBonusKinds) + 1;
    } while (!AllowedBonus(k));
    st.prevBonus = st.lastBonus;
    st.lastBonus = k;
    tFallingItem& item = *NewItem();
    item.kind = k;
    // Both kinds of drop sit at the cell's centre: column 3, row 2 gives (120, 36).
    item.fx = col * kCellWidth - kCellWidth / 2;
    item.fy = row * kCellHeight - kCellHeight / 2;
    item.vy = kBonusFallSpeed;
    PlaceItemImage(item);
}

void DropMoney(int col, int row) {
    tFallingItem* item = NewItem();
    if (!item) return;
    item->kind = kMoneyItem;
    item->fx = (col - 1) * kCellWidth + kCellWidth / 2;
    item->fy = (row - 1) * kCellHeight + kCellHeight / 2;
    item->vy = kMoneyFallSpeed;
    PlaceItemImage(*item);
}

void UpdateItems(int dt) {
    tGameState& st = GameState;
    st.nearItem = kFarMeasure;
    // Runs backward, so an item moved into a removed slot has already been updated. A catch's
    // removal in MeasureAndCatch relies on the same.
    for (int i = st.itemCount; i >= 1; --i) {
        tFallingItem& item = st.Item(i);
        item.fx += dt * item.vx / kMsPerSecond;
        item.fy += dt * item.vy / kMsPerSecond;
        PlaceItemImage(item);
        if (item.y > kItemBottom || item.x <= kItemLeft || item.x >= kItemRight) {
            RemoveItem(i);
            // The item moved into this place has fallen already this update; it is still
            // measured and may be caught here. When this was the last place, nothing is left.
            if (i > st.itemCount) continue;
        }
        MeasureAndCatch(i);
    }
}

void UpdateBonusTimers(int dt) {
    tGameState& st = GameState;
    // Each timer stops at zero rather than going negative.
    st.freezeTimer = std::max(0, st.freezeTimer - dt);
    st.shieldTimer = std::max(0, st.shieldTimer - dt);
    st.nuclearTimer = std::max(0, st.nuclearTimer - dt);
    st.floorTimer = std::max(0, st.floorTimer - dt);
    // The nuclear timer ends as soon as no cannon is left.
    if (st.cannonsLeft == 0) st.nuclearTimer = 0;
}
