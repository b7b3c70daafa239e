// Added-font text drawn through a colour ramp onto 16-bit surfaces.
#include "display/RampText.h"

#include <algorithm>
#include <vector>

#include "display/DirectText.h"
#include "display/UColors.h"

namespace {

constexpr int kMaskBytesPerPixel = 1;
constexpr int kDrawingSpacing = 1;
// The coverage mask stores a glyph pixel's coverage (0 .. 15) times 16.
constexpr int kCoverageShift = 4;

bool SelectAddedFont(int addedFont) {
    if (addedFont < 1 || addedFont > AddedFontCount()) return false;
    SelectFont(kAddedFontBase + addedFont);
    SetSpacing(kDrawingSpacing);
    KerningOn = false;
    return true;
}

// The text's coverage, one byte per pixel, drawn by the font engine into a buffer of its own.
struct CoverageMask {
    int width = 0;
    int height = 0;
    int drawn = 0;
    std::vector<uint8_t> bytes;

    explicit CoverageMask(const std::string& text)
        : width(AddedTextWidth(text)), height(AddedFontHeight()) {
        if (width <= 0 || height <= 0) return;
        bytes.assign(static_cast<size_t>(width) * height, 0);
        // The engine narrows the clip window to its target: keep the caller's window aside.
        PushTextClip(0, 0, width, height, 0);
        SetTextTarget(bytes.data(), width, height, width, kMaskBytesPerPixel);
        drawn = DrawAddedTextMask(0, 0, text);
        SetTextTarget(nullptr, width, height, width, kMaskBytesPerPixel);
        PopTextClip();
    }
};

} // namespace

int RampTextWidth(int addedFont, const std::string& text) {
    return SelectAddedFont(addedFont) ? AddedTextWidth(text) : 0;
}

int RampTextHeight(int addedFont) {
    return SelectAddedFont(addedFont) ? AddedFontHeight() : 0;
}

int DxDrawRampText(const Surface& surface, int x, int y, int addedFont, const std::string& text) {
    if (!surface || !SelectAddedFont(addedFont)) return 0;
    const CoverageMask mask(text);
    if (mask.drawn == 0) return 0;

    SurfacePixels desc;
    if (!surface->Lock(desc)) return 0;
    const int firstColumn = std::max(0, -x);
    const int endColumn = std::min(mask.width, desc.width - x);
    const int firstRow = std::max(0, -y);
    const int endRow = std::min(mask.height, desc.height - y);
    for (int row = firstRow; row < endRow; ++row) {
        const uint8_t* coverage = mask.bytes.data() + static_cast<size_t>(row) * mask.width;
        uint16_t* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.bits) +
                                                    static_cast<ptrdiff_t>(y + row) * desc.pitch) +
                        x;
        for (int column = firstColumn; column < endColumn; ++column) {
            const int v = coverage[column] >> kCoverageShift;
            if (v != 0) out[column] = ColourRamp[v];
        }
    }
    surface->Unlock();
    return mask.drawn;
}
