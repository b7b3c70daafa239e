// Part of DxUse (DxUse.h), which declares it: the software mouse cursor, drawn straight onto the
// visible screen over a saved background, so it follows the mouse at once even while a mode is busy
// between frames.
#include <algorithm>
#include <string>
#include <vector>

#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "platform/kernel.h"

int MouseX = 0;
int MouseY = 0;
bool CursorVisible = false;

namespace {

constexpr int kCursorSize = 48;        // the part of a cursor image that is drawn
constexpr int kCursorSurfaceSize = 64; // the composition and background-save surfaces
constexpr int kDefaultHotspot = 16;
constexpr int kFirstArrowSlot = 1;
constexpr int kLastLoadedSlot = 9; // slot 10 exists but no file is ever loaded into it
constexpr int kRestoreAttempts = 5;
constexpr uint32_t kRestorePauseMs = 50;
// Hotspots further out than this would put the whole image off the screen anyway.
constexpr int kHotspotLimit = 4096;
constexpr char kHotspotFile[] = "mouse\\mouse.inf";
// Eleven short lines are all it needs.
constexpr size_t kMaxHotspotFileSize = 64 << 10;
constexpr char kHandFile[] = "Mouse\\hand.bmp";

Surface CursorImages[kCursorSlots];
Point Hotspots[kCursorSlots];
Surface CursorComposition;
Surface CursorBackground;
int CurrentCursorImage = 1;
// The rectangles of the last drawing, so that hiding restores exactly that area.
Rect SavedSource{};
Rect SavedDest{};
// The pointer's pixels are on the screen now. Hiding it twice would put an old background over
// whatever was drawn there since.
bool CursorOnScreen = false;

std::string CursorFile(int slot) {
    return slot == kHandCursor ? kHandFile : "Mouse\\mouse" + std::to_string(slot) + ".bmp";
}

// One line of "mouse\mouse.inf": slot, x, y; false for a line that does not start that way.
bool ParseHotspotLine(const std::string& line, int values[3]) {
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const bool negative = at < line.size() && line[at] == '-';
        if (negative || (at < line.size() && line[at] == '+')) ++at;
        const size_t digits = at;
        long value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            value = std::min<long>(value * 10 + (line[at] - '0'), kHotspotLimit);
            ++at;
        }
        if (at == digits) return false;
        values[i] = static_cast<int>(negative ? -value : value);
    }
    return true;
}

void ReadHotspots() {
    std::vector<uint8_t> bytes;
    if (!FileExists(kHotspotFile) || !ReadWholeFile(kHotspotFile, bytes, kMaxHotspotFileSize))
        return;
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        int values[3];
        if (ParseHotspotLine(text.substr(start, end - start), values) && values[0] >= 0 &&
            values[0] < kCursorSlots)
            Hotspots[values[0]] = {values[1], values[2]};
        start = end + 1;
    }
}

// Clears the composition surface and copies the current image into it.
void RenderCursorImage() {
    const Surface& image = CursorImages[CurrentCursorImage];
    if (!CursorComposition || !image) return;
    CurrentColour = 0;
    DxClearSurface(CursorComposition);
    const Rect from{0, 0, std::min(image->Width(), kCursorSurfaceSize),
                    std::min(image->Height(), kCursorSurfaceSize)};
    CursorComposition->Copy(0, 0, image, &from, Keying::Keyed);
}

bool HandWanted() {
    return CursorImages[kHandCursor] && ProgramHooks.PointerOnHandButton &&
           ProgramHooks.PointerOnHandButton();
}

// Sleeps and restores until the surface is back; false when the last attempt failed too.
bool RestoreWithPauses(const Surface& surface, bool rerender) {
    if (!surface || !surface->IsLost()) return true;
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        Sleep(kRestorePauseMs);
        const bool restored = surface->Restore();
        if (rerender) RenderCursorImage();
        if (restored) return true;
    }
    return false;
}

} // namespace

void InitCursor(void (*loadImage)(const std::string& name, Surface& surface)) {
    for (int slot = kHandCursor; slot <= kLastLoadedSlot; ++slot) {
        CursorImages[slot].reset();
        if (slot != kHandCursor && slot < kFirstArrowSlot) continue;
        const std::string file = CursorFile(slot);
        if (!FileExists(file)) continue;
        loadImage(file, CursorImages[slot]);
        if (CursorImages[slot]) CursorImages[slot]->SetColourKey(kBlackKey);
    }
    CursorImages[kCursorSlots - 1].reset();
    std::fill(std::begin(Hotspots), std::end(Hotspots), Point{kDefaultHotspot, kDefaultHotspot});
    ReadHotspots();
    CursorComposition = DxCreateVideoSurface(kCursorSurfaceSize, kCursorSurfaceSize);
    if (CursorComposition) CursorComposition->SetColourKey(kBlackKey);
    CursorBackground = DxCreateVideoSurface(kCursorSurfaceSize, kCursorSurfaceSize);
    SavedSource = SavedDest = Rect{};
    CursorOnScreen = false;
    RenderCursorImage();
}

void SetCursorImage(int index) {
    if (index < 0 || index >= kCursorSlots || !CursorImages[index]) return;
    HideCursor(PrimarySurface);
    CurrentCursorImage = index;
    RenderCursorImage();
    DrawCursor(PrimarySurface);
}

void MoveCursor(int x, int y) {
    if (!CursorTracking) {
        MouseX = x;
        MouseY = y;
        return;
    }
    HideCursor(PrimarySurface);
    MouseX = x;
    MouseY = y;
    DrawCursor(PrimarySurface);
}

void DrawCursor(const Surface& surface) {
    const bool hand = HandWanted();
    const Surface& image = hand ? CursorImages[kHandCursor] : CursorComposition;
    const Point hotspot = Hotspots[hand ? kHandCursor : CurrentCursorImage];
    if (!CursorVisible || !surface || !image) return;
    const int width = std::min(kCursorSize, image->Width());
    const int height = std::min(kCursorSize, image->Height());
    Rect source{0, 0, width, height};
    Rect dest{MouseX - hotspot.x, MouseY - hotspot.y, MouseX - hotspot.x + width,
              MouseY - hotspot.y + height};
    if (dest.top < 0) source.top -= dest.top, dest.top = 0;
    if (dest.left < 0) source.left -= dest.left, dest.left = 0;
    if (dest.bottom > kScreenHeight)
        source.bottom -= dest.bottom - kScreenHeight, dest.bottom = kScreenHeight;
    if (dest.right > kScreenWidth)
        source.right -= dest.right - kScreenWidth, dest.right = kScreenWidth;
    if (dest.Empty() || source.Empty()) {
        SavedSource = SavedDest = Rect{};
        return;
    }
    SavedSource = source;
    SavedDest = dest;
    if (CursorBackground) CursorBackground->Copy(source.left, source.top, surface, &dest);
    surface->Copy(dest.left, dest.top, image, &source, Keying::Keyed);
    if (surface == PrimarySurface) CursorOnScreen = true;
}

Point CursorHotspot(int slot) {
    return slot >= 0 && slot < kCursorSlots ? Hotspots[slot]
                                            : Point{kDefaultHotspot, kDefaultHotspot};
}

void HideCursor(const Surface& surface) {
    if (!surface || !CursorBackground || SavedDest.Empty()) return;
    if (surface == PrimarySurface) {
        if (!CursorOnScreen) return;
        CursorOnScreen = false;
    } else if (!CursorVisible) {
        return;
    }
    surface->Copy(SavedDest.left, SavedDest.top, CursorBackground, &SavedSource);
}

bool RestoreCursorSurfaces() {
    const bool lost = (CursorComposition && CursorComposition->IsLost()) ||
                      (CursorBackground && CursorBackground->IsLost());
    if (!RestoreWithPauses(CursorComposition, true) || !RestoreWithPauses(CursorBackground, false))
        return false;
    if (lost) {
        // What the background surface held went with the screen it came from: draw afresh.
        SavedSource = SavedDest = Rect{};
        CursorOnScreen = false;
        DrawCursor(PrimarySurface);
    }
    return true;
}

void ReleaseCursorSurfaces() {
    for (int slot = kFirstArrowSlot; slot < kCursorSlots; ++slot)
        CursorImages[slot].reset();
    CursorImages[kHandCursor].reset();
    CursorBackground.reset();
    CursorComposition.reset();
    SavedSource = SavedDest = Rect{};
    CursorOnScreen = false;
    CurrentCursorImage = 1;
}
