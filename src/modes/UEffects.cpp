// Screen transitions: two pixel dissolves driven by threshold maps, and three geometric slides,
// all drawn straight onto the visible screen.
#include "modes/UEffects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/DxUse.h"
#include "modes/UModes.h"

uint8_t NoiseMap[kEffectPixels];
uint8_t FadeMap[kEffectPixels];
uint8_t WorkMap[kEffectPixels];
bool EditorTransitions = false;

namespace {

constexpr int kNoiseLevels = 200;
constexpr int kCentreX = kEffectWidth / 2;
constexpr int kCentreY = kEffectHeight / 2;
// Weights of noise and cross pattern in the fade map.
constexpr int kFadeNoiseWeight = 1;
constexpr int kFadeCrossWeight = 3;
constexpr int kPercent = 100;
constexpr int kHighestLevel = 254;
constexpr int kLastColumn = kEffectWidth - 1;
constexpr int kLastRow = kEffectHeight - 1;
constexpr int kCombRowsPerGroup = 4;
constexpr int kCombStepPixels = 8;
constexpr int kBytesPerPixel = 2;

// Durations in milliseconds of the transitions each program chooses.
constexpr int kGameSwitchMs = 250;
constexpr int kEditorMissionEditMs = 100;
constexpr int kEditorMessageMs = 300;
constexpr int kEditorInitMs = 500;
constexpr int kEditorWindowOpensMs = 250;
constexpr int kEditorFullScreenMs = 300;
constexpr int kEditorWindowClosesMs = 300;

// The noise must be the same in every run, whatever the program later seeds its own random
// generator with, so the maps have a generator of their own.
class MapRandom {
  public:
    int Next(int range) {
        seed_ = seed_ * 134775813u + 1u;
        return static_cast<int>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(range)) >>
                                32);
    }

  private:
    uint32_t seed_ = 0;
};

constexpr int kDissolveLanes = 16;

// A select instead of a branch: the loop vectorises, and a dissolve step costs the same whether
// few or many pixels switch.
inline void DissolveBlock(uint16_t* __restrict screen, const uint16_t* __restrict next,
                          uint8_t* __restrict work, int count, uint8_t threshold) {
    for (int i = 0; i < count; ++i) {
        const uint16_t mask = static_cast<uint16_t>(-static_cast<int>(work[i] <= threshold));
        screen[i] = static_cast<uint16_t>((next[i] & mask) | (screen[i] & ~mask));
        work[i] = static_cast<uint8_t>(work[i] | mask);
    }
}

// Elapsed share of the duration, in `scale` steps (a zero duration is over at once).
int Progress(uint32_t start, int duration, int scale) {
    if (duration <= 0) return scale;
    const uint64_t elapsed = MsTimer() - start;
    return static_cast<int>(std::min<uint64_t>(elapsed * scale / duration, 1u << 30));
}

// Makes what was written into the locked screen reach the display at the next refresh: a real
// screen shows its memory continuously, ours is shown where the display presents.
void ShowScreen() {
    if (!MainDisplay || !PrimarySurface) return;
    SurfacePixels desc;
    PrimarySurface->Unlock();
    PrimarySurface->Lock(desc);
    DxWaitForNextFrame();
}

void WaitForBlank() {
    DxWaitForNextFrame();
}

// Copies `from` of `source` to (x, y) of `dest`, leaving out what lies off either surface: the
// geometry comes from a window's layout and may reach past the screen.
void CopyArea(const Surface& dest, int x, int y, const Surface& source, Rect from) {
    if (!dest || !source) return;
    const int dx = x - from.left, dy = y - from.top;
    from.left = std::max({from.left, 0, -dx});
    from.top = std::max({from.top, 0, -dy});
    from.right = std::min({from.right, source->Width(), dest->Width() - dx});
    from.bottom = std::min({from.bottom, source->Height(), dest->Height() - dy});
    if (from.Empty()) return;
    dest->Copy(from.left + dx, from.top + dy, source, &from);
}

void CopyWhole(const Surface& dest, const Surface& source) {
    if (dest && source) CopyArea(dest, 0, 0, source, Rect{0, 0, source->Width(), source->Height()});
}

// Both full-screen surfaces locked for direct pixel work; `ok` is false when either lock failed
// (the display was lost), and the effect then only lets its time pass.
struct LockedScreens {
    SurfacePixels next, screen;
    bool nextLocked = false, screenLocked = false;
    bool ok = false;
    LockedScreens() {
        nextLocked = NewScreenSurface && NewScreenSurface->Lock(next);
        screenLocked = PrimarySurface && PrimarySurface->Lock(screen);
        ok = nextLocked && screenLocked && next.width >= kEffectWidth &&
             next.height >= kEffectHeight && screen.width >= kEffectWidth &&
             screen.height >= kEffectHeight;
    }
    ~LockedScreens() {
        if (nextLocked) NewScreenSurface->Unlock();
        if (screenLocked) PrimarySurface->Unlock();
    }
    const uint16_t* NextRow(int y) const {
        return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(next.bits) +
                                                 static_cast<ptrdiff_t>(y) * next.pitch);
    }
    // ShowScreen relocks the screen between passes; its memory stays where it is.
    uint16_t* ScreenRow(int y) const {
        return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen.bits) +
                                           static_cast<ptrdiff_t>(y) * screen.pitch);
    }
};

void Dissolve(const uint8_t* map, int duration) {
    std::memcpy(WorkMap, map, kEffectPixels);
    HideCursor(PrimarySurface);
    const uint32_t start = MsTimer();
    const LockedScreens screens;
    for (;;) {
        const int level = std::min(Progress(start, duration, kDissolveFullLevel), kHighestLevel);
        if (screens.ok) {
            for (int y = 0; y < kEffectHeight; ++y)
                DissolveRow(screens.ScreenRow(y), screens.NextRow(y),
                            WorkMap + static_cast<ptrdiff_t>(y) * kEffectWidth, kEffectWidth,
                            level);
            ShowScreen();
        }
        if (level >= kDissolveFullLevel) break;
    }
}

struct Geometry {
    int x, y, width, height;
};
// A window's place on the screen; without a mode, the whole screen.
Geometry WindowGeometry(const tmode* window) {
    if (!window) return {0, 0, kEffectWidth, kEffectHeight};
    return {window->X, window->Y, window->Width, window->Height};
}

// The current mode is the window being opened; its top edge travels from above the screen
// down to its place.
void WindowDropsIn(int duration) {
    const auto [X, Y, W, H] = WindowGeometry(CurrentMode());
    const uint32_t start = MsTimer();
    CopyWhole(BackBuffer, NewScreenSurface);
    CopyWhole(PrimarySurface, OldScreenSurface);
    int previousTop = -1;
    for (;;) {
        WaitForBlank();
        const int p = std::min(Progress(start, duration, kPercent), kPercent);
        int top = p * (Y + H) / kPercent - H;
        int sourceTop = Y;
        if (top < 0) {
            sourceTop = Y - top;
            top = 0;
        }
        CopyArea(PrimarySurface, X, top, BackBuffer, Rect{X, sourceTop, X + W, Y + H});
        // The strip the window has just left shows the new screen behind it.
        if (top > 0 && previousTop >= 0)
            CopyArea(PrimarySurface, X, previousTop, BackBuffer, Rect{X, previousTop, X + W, top});
        previousTop = top;
        if (p >= kPercent) break;
    }
    CopyWhole(PrimarySurface, BackBuffer);
}

// PreviousMode is the window that closes; it slides down out of the screen and uncovers the
// new screen behind it.
void WindowSlidesOut(int duration) {
    const auto [X, Y, W, H] = WindowGeometry(PreviousMode);
    const uint32_t start = MsTimer();
    CopyWhole(BackBuffer, OldScreenSurface);
    CopyWhole(PrimarySurface, NewScreenSurface);
    int uncovered = Y;
    for (;;) {
        WaitForBlank();
        const int p = std::min(Progress(start, duration, kPercent), kPercent);
        const int edge = Y + p * (kEffectHeight - Y) / kPercent;
        const int h = edge + H > kLastRow ? kLastRow - edge : H;
        if (edge < kEffectHeight && h > 0)
            CopyArea(PrimarySurface, X, edge, BackBuffer, Rect{X, Y, X + W, Y + h});
        if (edge > uncovered)
            CopyArea(PrimarySurface, X, uncovered, NewScreenSurface,
                     Rect{X, uncovered, X + W, edge});
        uncovered = std::max(uncovered, edge);
        if (p >= kPercent) break;
    }
}

// The shift of the comb's rows, accelerating over the four quarters of the duration.
int CombShift(int p) {
    int steps;
    if (p < 25)
        steps = 2 * p / 5;
    else if (p < 50)
        steps = (p - 25) * 4 / 5 + 10;
    else if (p < 75)
        steps = (p - 50) * 6 / 5 + 30;
    else
        steps = (p - 75) * 8 / 5 + 60;
    return std::min(steps * kCombStepPixels, kLastColumn);
}

void CombSlide(int duration) {
    HideCursor(PrimarySurface);
    const uint32_t start = MsTimer();
    const LockedScreens screens;
    for (;;) {
        const int p = Progress(start, duration, kPercent);
        const int s = CombShift(p);
        const size_t bytes = static_cast<size_t>(s + 1) * kBytesPerPixel;
        if (screens.ok) {
            for (int y = 0; y < kEffectHeight; ++y) {
                const bool fromLeft = y % kCombRowsPerGroup < kCombRowsPerGroup / 2;
                if (fromLeft)
                    std::memcpy(screens.ScreenRow(y), screens.NextRow(y) + kLastColumn - s, bytes);
                else
                    std::memcpy(screens.ScreenRow(y) + kLastColumn - s, screens.NextRow(y), bytes);
            }
            ShowScreen();
        }
        if (p >= kPercent) break;
    }
}

} // namespace

void DissolveRow(uint16_t* screen, const uint16_t* next, uint8_t* work, int count, int level) {
    const uint8_t threshold = static_cast<uint8_t>(std::clamp(level, 0, 255));
    // Fixed-size blocks let the compiler vectorise the step at the project's optimisation level;
    // the rest of the row takes the same step one pixel at a time.
    int i = 0;
    for (; i + kDissolveLanes <= count; i += kDissolveLanes)
        DissolveBlock(screen + i, next + i, work + i, kDissolveLanes, threshold);
    DissolveBlock(screen + i, next + i, work + i, count - i, threshold);
}

void InitEffects() {
    MapRandom random;
    for (int i = 0; i < kEffectPixels; ++i)
        NoiseMap[i] = static_cast<uint8_t>(random.Next(kNoiseLevels));
    int lowest = 255, highest = 0;
    for (int y = 0; y < kEffectHeight; ++y) {
        for (int x = 0; x < kEffectWidth; ++x) {
            const int i = y * kEffectWidth + x;
            // Small along the screen's central cross, growing towards the corners' diagonals.
            const int cross = std::min(std::abs(x - kCentreX), std::abs(y - kCentreY)) / 2;
            const int value = (kFadeNoiseWeight * NoiseMap[i] + kFadeCrossWeight * cross) /
                              (kFadeNoiseWeight + kFadeCrossWeight);
            FadeMap[i] = static_cast<uint8_t>(value);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    // Scaled by the maximum rather than the range, as the fade was tuned with.
    const int divisor = std::max(highest, 1);
    for (uint8_t& value : FadeMap)
        value = static_cast<uint8_t>((value - lowest) * kDissolveFullLevel / divisor);
}

void PlayTransition(int kind, int durationMs) {
    HideCursor(OldScreenSurface);
    switch (kind) {
    case kNoiseDissolve:
        Dissolve(NoiseMap, durationMs);
        break;
    case kPatternedDissolve:
        Dissolve(FadeMap, durationMs);
        break;
    case kWindowDropsIn:
        WindowDropsIn(durationMs);
        break;
    case kWindowSlidesOut:
        WindowSlidesOut(durationMs);
        break;
    case kCombSlide:
        CombSlide(durationMs);
        break;
    default:
        break;
    }
    DrawCursor(PrimarySurface);
}

void ChooseTransition(const std::string& previousName, const std::string& newName) {
    if (!EditorTransitions) {
        PlayTransition(kNoiseDissolve, kGameSwitchMs);
        return;
    }
    auto either = [&](const char* name) { return previousName == name || newName == name; };
    const tmode* current = CurrentMode();
    if (either("MissionEdit"))
        PlayTransition(kNoiseDissolve, kEditorMissionEditMs);
    else if (either("Message"))
        PlayTransition(kNoiseDissolve, kEditorMessageMs);
    else if (newName == "Init")
        PlayTransition(kCombSlide, kEditorInitMs);
    else if (current && current->X >= 1)
        PlayTransition(kWindowDropsIn, kEditorWindowOpensMs);
    else if (!PreviousMode || PreviousMode->X < 1)
        PlayTransition(kNoiseDissolve, kEditorFullScreenMs);
    else
        PlayTransition(kWindowSlidesOut, kEditorWindowClosesMs);
}
