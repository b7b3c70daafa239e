// Windowed modes: the photograph of the screen below, dimming, the drop shadow and the window.
#include "modes/UWindowedMode.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "display/DxUse.h"
#include "display/UColors.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/LayoutNumbers.h"
#include "services/Ulog.h"

int WindowOffsetY = 0;

namespace {
constexpr int kAboveCentre = 30;
constexpr int kDimPercentLost = 25;
constexpr int kShadowDarkening = 56;
constexpr int kShadowRight = 8;   // columns of the strip along the right edge
constexpr int kShadowBottom = 6;  // rows of the strip along the bottom edge
constexpr int kShadowDrop = 5;    // the right strip starts this far down
constexpr int kShadowInset = 7;   // the bottom strip starts this far in

// Applies `change` to every pixel of the rectangle, clipped to the surface: a window near the
// screen's edge must not darken memory past it.
template <typename Change>
void ChangePixels(const Surface& surface, int left, int top, int right, int bottom,
                  Change change) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, surface->Width());
    bottom = std::min(bottom, surface->Height());
    if (left >= right || top >= bottom) return;
    SurfacePixels desc;
    if (!surface->Lock(desc)) return;
    auto* base = static_cast<uint8_t*>(desc.bits);
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(y) * desc.pitch);
        for (int x = left; x < right; ++x) row[x] = change(row[x]);
    }
    surface->Unlock();
}

// Every windowed mode needs its size, and the window cannot be drawn without it: the program
// ends with the reason, as for an image that cannot be loaded.
[[noreturn]] void BadSizeFile(const std::string& message) {
    WriteLog(message);
    DxClose(message);
}
} // namespace

void tWindowedMode::ReadWindowSize() {
    const std::string file = "Modes\\" + Name + "\\size.inf";
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, kMaxLayoutFileSize)) BadSizeFile("Can't read " + file);
    LayoutNumbers numbers(bytes);
    const std::optional<int> width = numbers.Next(kLayoutExtent);
    const std::optional<int> height = numbers.Next(kLayoutExtent);
    if (!width || !height) BadSizeFile("No window size in " + file);
    if (*width <= 0 || *height <= 0) BadSizeFile("Window size out of range in " + file);
    // A window larger than the screen is placed at 0 anyway; nothing beyond the screen shows.
    Width = std::min(*width, kScreenWidth);
    Height = std::min(*height, kScreenHeight);
    if (const std::optional<int> third = numbers.Next(kLayoutExtent)) {
        Grab = *third != 0;
        Transparent = *third == 0;
    } else {
        Grab = false;
        Transparent = false;
    }
}

void tWindowedMode::Load() {
    if (!Loaded) {
        Shadow = true;
        ReadWindowSize();
        X = std::max(0, (kScreenWidth - Width) / 2);
        Y = std::max(0, (kScreenHeight - Height) / 2 - kAboveCentre + WindowOffsetY);
        WindowSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
        SpareSurface.reset();
    }
    WindowOffsetY = 0;
    tmode::Load();
    if (Transparent && Background) Background->SetColourKey(kBlackKey);
}

void tWindowedMode::DrawShadow() {
    const auto darken = [](uint16_t pixel) {
        return static_cast<uint16_t>(DarkenPixel(pixel, kShadowDarkening));
    };
    ChangePixels(WindowSurface, X + Width, Y + kShadowDrop, X + Width + kShadowRight,
                 Y + Height + kShadowDrop + 1, darken);
    ChangePixels(WindowSurface, X + kShadowInset, Y + Height, X + Width,
                 Y + Height + kShadowBottom, darken);
}

void tWindowedMode::ComposeWindowSurface() {
    WindowSurface->Copy(0, 0, PrimarySurface);
    HideCursor(WindowSurface);
    if (Darken)
        ChangePixels(WindowSurface, 0, 0, kScreenWidth, kScreenHeight, [](uint16_t pixel) {
            return static_cast<uint16_t>(ScalePixel(pixel, kDimPercentLost));
        });
    if (Grab) {
        SpareSurface = DxCreateSystemSurface(Width, Height);
        const Rect area{X, Y, X + Width, Y + Height};
        if (SpareSurface) SpareSurface->Copy(0, 0, WindowSurface, &area);
        Load();
        Shadow = false;
    }
    if (Shadow) DrawShadow();
}

void tWindowedMode::Enter() {
    if (!Loaded) Load();
    if (ModeDepth >= 2 && ModeStack[ModeDepth - 1] == PreviousMode && WindowSurface) {
        if (LastChangeWasPush) ComposeWindowSurface();
        const Rect window{0, 0, Width, Height};
        WindowSurface->Copy(X, Y, Background, &window,
                            Transparent ? Keying::Keyed : Keying::Opaque);
    }
    tmode::Enter();
}

void tWindowedMode::DrawBackground() {
    if (StaticSurface && WindowSurface) StaticSurface->Copy(0, 0, WindowSurface);
}
