// The game screen's drawing: its images, the static layer (background, blocks, top line) that
// is patched cell by cell, and the per-frame drawing of everything that moves.
#include "game/UMainDraw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "display/DxUse.h"
#include "display/RampText.h"
#include "display/UColors.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/UMain.h"
#include "resources/data5.h"
#include "resources/Files.h"
#include "resources/ImageScript.h"
#include "services/MissionFiles.h"
#include "services/MyServis.h"
#include "services/Ulog.h"

tMainImages MainImages;
tDirtyList DirtyLists[3];
int CurrentList = 2;
int32_t GlowTable[kGlowSide][kGlowSide];

namespace {

// ---- Images ----
constexpr const char* kImageFolder = "Modes\\Main\\";
// Video-memory priorities: what is drawn most often keeps its place longest.
constexpr int kBatPriority = 90;
constexpr int kBallPriority = 90;
constexpr int kNuclearBallPriority = 80;
constexpr int kEffectPriority = 70;
constexpr int kWeaponPriority = 80;
constexpr int kMoneyPriority = 80;
constexpr int kCannonPriority = 50;
constexpr int kBonusPriority = 80;
constexpr int kBonusEffectPriority = 80;
constexpr int kSystemMemoryOnly = 0;
// The script variables through which the cannon script learns what to draw.
constexpr int kCannonStrengthVariable = 1;
constexpr int kCannonDirectionVariable = 2;
constexpr int kFirstTurningStrength = kFirstTurningCannon - 1; // kind - this = strength

// ---- Top line ----
constexpr int kMissionX = 105;
constexpr int kMissionY = 9;
constexpr int kMissionFont = 4;
constexpr uint32_t kMissionColour = PackRGB(100, 200, 255);
constexpr int kLevelX = 334;
constexpr int kLevelY = 7;
constexpr int kLevelFont = 5;
constexpr uint32_t kLevelColour = PackRGB(120, 255, 120);
constexpr int kScoreRight = 795; // the last digit's centre lies one pitch left of this
constexpr int kScorePitch = 12;
constexpr int kScoreY = 7;
constexpr int kScoreFont = 5;
constexpr uint32_t kScoreColour = PackRGB(64, 240, 64);
// The top line's texts fade from this dark grey, the colour of their panels, to their own
// colour.
constexpr uint32_t kTextPanelColour = PackRGB(32, 32, 32);
// The score's place on the background, restored before the digits are drawn again; it grows
// to take in digits reaching past it.
constexpr Rect kScorePatch{720, 8, 791, 26};
constexpr int kMaxSpareBatIcons = 5;
constexpr int kSpareBatX = 467;
constexpr int kSpareBatPitch = 32;
constexpr int kSpareBatY = 10;

// ---- Moving things (screen coordinates) ----
constexpr int kBatY = kFieldOriginY + kBatTop;
constexpr int kBatWidth = 100;
constexpr int kBatHeight = 28;
constexpr int kBatFrameMs = 40;
constexpr int kShieldDx = kFieldOriginX - 1;
constexpr int kShieldY = 524;
constexpr int kShieldWidth = 102;
constexpr int kShieldHeight = 34;
constexpr int kBlinkMs = 100;          // overlays blink on for 100 ms, off for 100 ms
constexpr int kSteadyOverlayMs = 2000; // and stop blinking while more than this is left
constexpr int kShieldEffect = 2;
constexpr int kFloorEffect = 4;
constexpr int kFloorX = 12;
constexpr int kFloorY = 578;
constexpr int kFloorWidth = 780;
constexpr int kFloorHeight = 12;
constexpr int kMoneySize = 24;
constexpr int kMoneyFrameMs = 60;
constexpr int kBonusWidth = 48;
constexpr int kBonusHeight = 20;
constexpr int kBonusFrames = 12;
constexpr int kBonusFrameMs = 70;
constexpr int kShotSize = 12;
constexpr int kBallSize = 20;
constexpr int kBallFrames = 8;
constexpr int kBallFrameMs = 45;

struct tParticleSize {
    int width, height;
};
// Drawn size of each particle type; type 0 is a free place.
constexpr tParticleSize kParticleSizes[kLastSpeck + 1] = {
    {0, 0},   {48, 24}, {4, 4},   {4, 4}, {4, 4}, {40, 16},
    {40, 16}, {40, 16}, {40, 16}, {2, 2}, {2, 2},
};

// ---- Turning cannons ----
constexpr int kCannonTurnMs = 60; // at most one step per this
constexpr int kStraightDown = 4;
constexpr int kAimBatMiddle = 56; // bat x + this is where the cannons aim
constexpr int kAimLineY = 500;
// Ratio limits between the seven directions, from far left to far right.
constexpr double kAimLimits[kCannonDirections - 1] = {-0.75, -0.45, -0.15, 0.15, 0.45, 0.75};

// ---- Glow ----
constexpr double kGlowRadius = 45;
constexpr double kGlowScale = 2;
constexpr int kGlowMaximum = 255;

int ScreenX(int col) {
    return (col - 1) * kCellWidth + kFieldOriginX;
}
int ScreenY(int row) {
    return (row - 1) * kCellHeight + kFieldOriginY;
}

// Kinds drawn into the static layer; the turning cannons are drawn every frame instead.
bool StaticKind(int kind) {
    return kind > kEmpty && kind <= kLastKind && !IsTurningCannon(kind);
}
// Kinds whose image reaches into the cell below.
bool TallKind(int kind) {
    return StaticKind(kind) && IsCannon(kind);
}

// Non-negative remainder, so that a clock read before its origin still picks a valid frame.
int Cycle(int64_t value, int length) {
    const int64_t r = value % length;
    return static_cast<int>(r < 0 ? r + length : r);
}

// ---- Blits, cut to the target ----

// Cuts `dest` to the target and moves the source corner by what was cut; false when nothing
// is left.
bool CutToTarget(const Surface& target, Rect& dest, int& sourceX, int& sourceY) {
    const Rect bounds{0, 0, target->Width(), target->Height()};
    const int left = std::max(dest.left, bounds.left);
    const int top = std::max(dest.top, bounds.top);
    sourceX += left - dest.left;
    sourceY += top - dest.top;
    dest =
        Rect{left, top, std::min(dest.right, bounds.right), std::min(dest.bottom, bounds.bottom)};
    return !dest.Empty();
}

// Draws `part` of `image` with its top-left corner at (x, y), black transparent.
void DrawKeyed(const Surface& target, int x, int y, const Surface& image, const Rect& part) {
    if (!target || !image) return;
    const Rect inside{std::max(part.left, 0), std::max(part.top, 0),
                      std::min(part.right, image->Width()), std::min(part.bottom, image->Height())};
    x += inside.left - part.left;
    y += inside.top - part.top;
    Rect dest{x, y, x + inside.Width(), y + inside.Height()};
    int sx = inside.left, sy = inside.top;
    if (inside.Empty() || !CutToTarget(target, dest, sx, sy)) return;
    const Rect from{sx, sy, sx + dest.Width(), sy + dest.Height()};
    target->Copy(dest.left, dest.top, image, &from, Keying::Keyed);
}

void DrawKeyed(const Surface& target, int x, int y, const Surface& image) {
    if (image) DrawKeyed(target, x, y, image, Rect{0, 0, image->Width(), image->Height()});
}

// Copies `area` of `source` to the same place on `target`, as far as both reach.
void CopySame(const Surface& target, const Surface& source, const Rect& area) {
    if (!target || !source) return;
    const Rect common{std::max(area.left, 0), std::max(area.top, 0),
                      std::min({area.right, target->Width(), source->Width()}),
                      std::min({area.bottom, target->Height(), source->Height()})};
    if (!common.Empty()) target->Copy(common.left, common.top, source, &common);
}

// ---- Loading ----

void LoadImage(const std::string& name, Surface& surface, int priority) {
    loadsurface(kImageFolder + name, surface);
    if (!surface) return; // a script may decline to make an image
    surface->SetColourKey(kBlackKey);
    if (priority != kSystemMemoryOnly) MoveToVideoMemory(surface, priority);
}

void LoadCannons() {
    const std::string strength = ScriptVariables[kCannonStrengthVariable];
    const std::string direction = ScriptVariables[kCannonDirectionVariable];
    for (int s = 1; s <= kCannonStrengths; ++s)
        for (int d = 1; d <= kCannonDirections; ++d) {
            SetScriptVariable(kCannonStrengthVariable, std::to_string(s));
            SetScriptVariable(kCannonDirectionVariable, std::to_string(d));
            LoadImage("Cannon", MainImages.Cannon[s][d], kCannonPriority);
        }
    // Nothing else asked for these values: give the variables back as they were.
    SetScriptVariable(kCannonStrengthVariable, strength);
    SetScriptVariable(kCannonDirectionVariable, direction);
}

// ---- Static layer ----

// Paints one cell of the static layer from the background and its block.
void PaintCell(const Surface& background, int col, int row) {
    const int x = ScreenX(col), y = ScreenY(row);
    CopySame(StaticSurface, background, Rect{x, y, x + kCellWidth, y + kCellHeight});
    const int kind = GameState.Cell(col, row).kind;
    if (StaticKind(kind)) DrawKeyed(StaticSurface, x, y, MainImages.Block[kind]);
}

void AddCellToBoth(int col, int row) {
    AddDirtyRectToBoth(ScreenX(col), ScreenY(row), kCellWidth + 1, kCellHeight + 1);
}

std::string ScoreText() {
    return std::to_string(GameState.score);
}

// Left edge of the score's digit `i`, counted from the right from 1: centred on its place.
int ScoreDigitX(int i, const std::string& digit) {
    return kScoreRight - kScorePitch * i - RampTextWidth(kScoreFont, digit) / 2;
}

// The text of the top line as the player reads it: the fonts hold code page 866.
std::string ForFont(std::string text) {
    for (char& c : text)
        c = static_cast<char>(Win1251ToCp866(static_cast<uint8_t>(c)));
    return text;
}

// ---- Per frame ----

void CopyBackDirtyRects() {
    CurrentList = 3 - CurrentList;
    tDirtyList& list = DirtyLists[CurrentList];
    if (list.count == kWholeCopy) {
        BackBuffer->Copy(0, 0, StaticSurface);
    } else {
        for (int i = 0; i < list.count; ++i) {
            const tDirtyRect& r = list.rects[i];
            CopySame(BackBuffer, StaticSurface, Rect{r.x1, r.y1, r.x2, r.y2});
        }
    }
    list.count = 0;
}

void DrawGlows() {
    bool locked = false;
    SurfacePixels back;
    for (int p = 1; p <= Particles.count; ++p) {
        const tParticle& particle = Particles[p];
        if (particle.type != kGlowParticle) continue;
        if (!locked) {
            if (!BackBuffer->Lock(back)) return;
            locked = true;
        }
        const int c = (particle.ix - kFieldOriginX) / kCellWidth + 1;
        const int r = (particle.iy - kFieldOriginY) / kCellHeight + 1;
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                if (InsideGrid(c + a, r + b) && GameState.Cell(c + a, r + b).kind > kEmpty)
                    Glow(back, c + a, r + b, kCellWidth / 2 - kCellWidth * a,
                         kCellHeight / 2 - kCellHeight * b);
    }
    if (locked) BackBuffer->Unlock();
}

void DrawTurningCannons() {
    tGameState& st = GameState;
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= kGridRows; ++row) {
            tCellState& cell = st.Cell(col, row);
            if (!IsTurningCannon(cell.kind)) continue;
            const int target = CannonTargetDirection(col, row);
            cell.cannonDir = std::clamp(cell.cannonDir, 1, kCannonDirections);
            const int64_t sinceTurn = static_cast<int64_t>(st.now) - cell.lastTurn;
            if (sinceTurn > kCannonTurnMs && cell.cannonDir != target) {
                cell.cannonDir += cell.cannonDir < target ? 1 : -1;
                cell.lastTurn = st.now;
            }
            const int x = ScreenX(col), y = ScreenY(row);
            // The cell and the one below it, which the image reaches into, show the static
            // layer again before the cannon is drawn in its new direction.
            CopySame(BackBuffer, StaticSurface, Rect{x, y, x + kCellWidth, y + 2 * kCellHeight});
            DrawKeyed(BackBuffer, x, y,
                      MainImages.Cannon[cell.kind - kFirstTurningStrength][cell.cannonDir]);
        }
}

void DrawParticles() {
    for (int p = 1; p <= Particles.count; ++p) {
        const tParticle& particle = Particles[p];
        if (particle.type < kGlowParticle || particle.type > kLastSpeck) continue;
        const tParticleSize size = kParticleSizes[particle.type];
        DrawKeyed(BackBuffer, particle.ix, particle.iy, MainImages.Effect[particle.type]);
        AddDirtyRect(particle.ix, particle.iy, size.width, size.height);
    }
}

// Odd hundreds of milliseconds: the blinking overlays' "on" half.
bool BlinkOn(int timer) {
    return (timer / kBlinkMs) % 2 != 0;
}

void DrawBat() {
    const tGameState& st = GameState;
    if (st.batX == kBatDestroyed) return;
    const int x = st.batX + kFieldOriginX;
    DrawKeyed(BackBuffer, x, kBatY, MainImages.Bat[Cycle(st.now / kBatFrameMs, kBatFrames) + 1]);
    if (BlinkOn(st.newBatTimer) || st.shieldTimer > kSteadyOverlayMs || BlinkOn(st.shieldTimer)) {
        DrawKeyed(BackBuffer, st.batX + kShieldDx, kShieldY, MainImages.BonusEffect[kShieldEffect]);
        AddDirtyRect(st.batX + kShieldDx, kShieldY, kShieldWidth, kShieldHeight);
    } else {
        AddDirtyRect(x, kBatY, kBatWidth, kBatHeight);
    }
}

void DrawFloor() {
    const int timer = GameState.floorTimer;
    if (timer <= kSteadyOverlayMs && !BlinkOn(timer)) return;
    DrawKeyed(BackBuffer, kFloorX, kFloorY, MainImages.BonusEffect[kFloorEffect]);
    AddDirtyRect(kFloorX, kFloorY, kFloorWidth, kFloorHeight);
}

void DrawItems() {
    const tGameState& st = GameState;
    const int count = std::clamp(st.itemCount, 0, kMaxItems);
    for (int i = 1; i <= count; ++i) {
        const tFallingItem& item = st.Item(i);
        const int x = item.x + kFieldOriginX, y = item.y + kFieldOriginY;
        if (item.kind == kMoneyItem) {
            DrawKeyed(BackBuffer, x, y,
                      MainImages.Money[Cycle(st.now / kMoneyFrameMs, kMoneyFrames) + 1]);
            AddDirtyRect(x, y, kMoneySize, kMoneySize);
        } else if (item.kind >= 1 && item.kind <= kBonusImages) {
            const int top = Cycle(st.now / kBonusFrameMs, kBonusFrames) * kBonusHeight;
            DrawKeyed(BackBuffer, x, y, MainImages.Bonus[item.kind],
                      Rect{0, top, kBonusWidth, top + kBonusHeight});
            AddDirtyRect(x, y, kBonusWidth, kBonusHeight);
        }
    }
}

void DrawShots() {
    const tGameState& st = GameState;
    const int count = std::clamp(st.shotCount, 0, kMaxShots);
    for (int i = 1; i <= count; ++i) {
        const tShot& shot = st.Shot(i);
        if (shot.kind < 1 || shot.kind > kWeaponImages) continue;
        const int x = shot.x + kFieldOriginX, y = shot.y + kFieldOriginY;
        DrawKeyed(BackBuffer, x, y, MainImages.Weapon[shot.kind]);
        AddDirtyRect(x, y, kShotSize, kShotSize);
    }
}

void DrawBalls() {
    const tGameState& st = GameState;
    const int count = std::clamp(st.ballCount, 0, kMaxBalls);
    const int left = Cycle(st.now / kBallFrameMs, kBallFrames) * kBallSize;
    const Rect frame{left, 0, left + kBallSize, kBallSize};
    for (int i = 1; i <= count; ++i) {
        const tBall& ball = st.Ball(i);
        const Surface& strip = !ball.active          ? MainImages.BallGray
                               : st.nuclearTimer > 0 ? MainImages.BallNuclear
                                                     : MainImages.BallNormal;
        const int x = ball.x + kFieldOriginX, y = ball.y + kFieldOriginY;
        DrawKeyed(BackBuffer, x, y, strip, frame);
        AddDirtyRect(x, y, kBallSize, kBallSize);
    }
}

} // namespace

// ---- Dirty rectangles ----

void AddDirtyRect(int x, int y, int w, int h) {
    tDirtyList& list = DirtyLists[CurrentList];
    if (list.count == kWholeCopy) return;
    const tDirtyRect r{std::max(x, 0), std::max(y, 0), std::min(x + w, kScreenWidth),
                       std::min(y + h, kScreenHeight)};
    if (r.x2 <= r.x1 || r.y2 <= r.y1) return;
    if (list.count >= kDirtyListCapacity) {
        list.count = kWholeCopy;
        return;
    }
    list.rects[list.count++] = r;
}

void AddDirtyRectToBoth(int x, int y, int w, int h) {
    const int current = CurrentList;
    for (int list = 1; list <= 2; ++list) {
        CurrentList = list;
        AddDirtyRect(x, y, w, h);
    }
    CurrentList = current;
}

// ---- Glow ----

void ComputeGlowTable() {
    for (int a = -kGlowReach; a <= kGlowReach; ++a)
        for (int b = -kGlowReach; b <= kGlowReach; ++b) {
            const double level = std::trunc((kGlowRadius - std::sqrt(a * a + b * b)) * kGlowScale);
            GlowTable[a + kGlowReach][b + kGlowReach] =
                static_cast<int32_t>(std::clamp(level, 0.0, double{kGlowMaximum}));
        }
}

void Glow(const SurfacePixels& back, int col, int row, int cx, int cy) {
    const int kind = GameState.Cell(col, row).kind;
    if (kind <= kEmpty || kind > kLastKind) return;
    const Surface& image = MainImages.Block[kind];
    if (!image) return;
    SurfacePixels block;
    if (!image->Lock(block)) return;
    const int x = ScreenX(col), y = ScreenY(row);
    const int rows = std::min({kCellHeight, block.height, back.height - y});
    const int columns = std::min({kCellWidth, block.width, back.width - x});
    for (int i = 0; i < rows; ++i) {
        const uint16_t* source = reinterpret_cast<const uint16_t*>(
            static_cast<const uint8_t*>(block.bits) + static_cast<ptrdiff_t>(i) * block.pitch);
        uint16_t* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(back.bits) +
                                                    static_cast<ptrdiff_t>(y + i) * back.pitch) +
                        x;
        const int b = cy - i;
        if (b < -kGlowReach || b > kGlowReach) continue;
        for (int j = 0; j < columns; ++j) {
            const uint16_t h = source[j];
            const int a = cx - j;
            if (h == 0 || a < -kGlowReach || a > kGlowReach) continue;
            const int m = GlowTable[a + kGlowReach][b + kGlowReach];
            if (m > 0) out[j] = AddRGBToPixel(h, m * 5 / 4, m, m / 4);
        }
    }
    image->Unlock();
    AddDirtyRect(x, y, kCellWidth, kCellHeight);
}

// ---- Turning cannons ----

int CannonTargetDirection(int col, int row) {
    const tGameState& st = GameState;
    if (row < kGridRows && st.Cell(col, row + 1).kind != kEmpty) return kStraightDown;
    const double q =
        static_cast<double>(st.batX + kAimBatMiddle - ((col - 1) * kCellWidth + kCellWidth / 2)) /
        (kAimLineY - ((row - 1) * kCellHeight + kCellHeight / 2));
    int direction = 1;
    while (direction < kCannonDirections && q >= kAimLimits[direction - 1])
        ++direction;
    return direction;
}

// ---- Top line ----

Rect ScoreArea() {
    const std::string text = ScoreText();
    Rect area = kScorePatch;
    const int count = static_cast<int>(text.size());
    for (int i = 1; i <= count; ++i) {
        const std::string digit(1, text[count - i]);
        const int left = ScoreDigitX(i, digit);
        area.left = std::min(area.left, left);
        area.right = std::max(area.right, left + RampTextWidth(kScoreFont, digit));
    }
    area.top = std::min(area.top, kScoreY);
    area.bottom = std::max(area.bottom, kScoreY + RampTextHeight(kScoreFont));
    return area;
}

// ---- tMainMode ----

void tMainMode::LoadImages() {
    MainImages = tMainImages{};
    for (int n = 1; n <= kBatFrames; ++n)
        LoadImage("bita0" + std::to_string(n), MainImages.Bat[n], kBatPriority);
    LoadImage("ballgray", MainImages.BallGray, kBallPriority);
    LoadImage("ballnormal", MainImages.BallNormal, kBallPriority);
    LoadImage("ballnuclear", MainImages.BallNuclear, kNuclearBallPriority);
    LoadCannons();
    for (int k = 1; k <= kBlockImages; ++k)
        LoadImage("Block" + std::to_string(k), MainImages.Block[k], kSystemMemoryOnly);
    for (int t = 1; t <= kEffectImages; ++t)
        LoadImage("Effect" + std::to_string(t), MainImages.Effect[t], kEffectPriority);
    WriteLog("Effects loaded");
    for (int k = 1; k <= kWeaponImages; ++k)
        LoadImage("Weapon" + std::to_string(k), MainImages.Weapon[k], kWeaponPriority);
    WriteLog("Weapons loaded");
    for (int n = 1; n <= kMoneyFrames; ++n)
        LoadImage("Money" + std::to_string(n), MainImages.Money[n], kMoneyPriority);
    WriteLog("Money loaded");
    LoadImage("BitaSmall", MainImages.BitaSmall, kSystemMemoryOnly);
    for (int k = 1; k <= kBonusImages; ++k) {
        const std::string name = "aBonus" + std::to_string(k);
        if (ResourceExists(kImageFolder + name))
            LoadImage(name, MainImages.Bonus[k], kBonusPriority);
    }
    WriteLog("Bonuses loaded");
    for (int k = 1; k <= kBonusEffectImages; ++k)
        LoadImage("BonusEffect" + std::to_string(k), MainImages.BonusEffect[k],
                  kBonusEffectPriority);
}

void tMainMode::DrawBackground() {
    const tGameState& st = GameState;
    CopySame(StaticSurface, Background, Rect{0, 0, kScreenWidth, kScreenHeight});
    // Blocks first, then the cannons, whose images lie over the cells below them.
    for (const bool cannons : {false, true})
        for (int col = 1; col <= kGridColumns; ++col)
            for (int row = 1; row <= kGridRows; ++row) {
                const int kind = st.Cell(col, row).kind;
                if (StaticKind(kind) && IsCannon(kind) == cannons)
                    DrawKeyed(StaticSurface, ScreenX(col), ScreenY(row), MainImages.Block[kind]);
            }
    ColourRamp16(kMissionColour, kTextPanelColour);
    DxDrawRampText(StaticSurface, kMissionX, kMissionY, kMissionFont, ForFont(CurrentMission));
    ColourRamp16(kLevelColour, kTextPanelColour);
    DxDrawRampText(StaticSurface, kLevelX, kLevelY, kLevelFont, std::to_string(st.level));
    DrawScore(false);
    const int icons = std::clamp(st.lives, 0, kMaxSpareBatIcons);
    for (int i = 1; i <= icons; ++i)
        DrawKeyed(StaticSurface, kSpareBatX + (i - 1) * kSpareBatPitch, kSpareBatY,
                  MainImages.BitaSmall);
    DirtyLists[1].count = kWholeCopy;
    DirtyLists[2].count = kWholeCopy;
    CurrentList = 2;
}

void tMainMode::DrawScore(bool patch) {
    const Rect area = ScoreArea();
    if (patch) CopySame(StaticSurface, Background, area);
    ColourRamp16(kScoreColour, kTextPanelColour);
    const std::string text = ScoreText();
    const int count = static_cast<int>(text.size());
    for (int i = 1; i <= count; ++i) {
        const std::string digit(1, text[count - i]);
        DxDrawRampText(StaticSurface, ScoreDigitX(i, digit), kScoreY, kScoreFont, digit);
    }
    if (patch) AddDirtyRectToBoth(area.left, area.top, area.Width(), area.Height());
}

void tMainMode::RedrawCell(int col, int row) {
    if (GameState.simulation || !InsideGrid(col, row)) return;
    // A cannon's image reaches into the cell below: that cell is painted afresh first, so
    // nothing of an earlier, larger image stays there.
    if (row < kGridRows && TallKind(GameState.Cell(col, row).kind)) {
        PaintCell(Background, col, row + 1);
        AddCellToBoth(col, row + 1);
    }
    PaintCell(Background, col, row);
    AddCellToBoth(col, row);
    if (row > 1 && TallKind(GameState.Cell(col, row - 1).kind)) RedrawCell(col, row - 1);
}

void tMainMode::DrawControls() {
    if (!BackBuffer || !StaticSurface) return;
    CopyBackDirtyRects();
    DrawGlows();
    DrawTurningCannons();
    DrawParticles();
    DrawBat();
    DrawFloor();
    DrawItems();
    DrawShots();
    DrawBalls();
    FullRedraw = 0;
}
