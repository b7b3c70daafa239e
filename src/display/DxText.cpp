// Part of DxUse (DxUse.h), which declares it: text on display surfaces. Each operation locks the
// surface, draws into it with the font engine and unlocks it again.
#include <algorithm>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "platform/kernel.h"

namespace {

constexpr int kSurfaceBytesPerPixel = 2;
constexpr int kDrawingSpacing = 1;
constexpr int kShadowOffset = 1;
// Mode 10 sets digits at a fixed pitch so that a changing number does not jitter.
constexpr int kFixedPitch = 9;
constexpr int kFixedPitchFirstOffset = 8;

enum ShadowTextMode {
    kShadowLeft = 1,
    kShadowCentred = 2,
    kShadowRight = 3,
    kShadowFixedPitch = 10,
};

// The whole surface locked as the text target for one drawing. On unlock the target keeps its
// size (and so its clip window) but loses its memory, so no later call can draw through a
// pointer the surface no longer vouches for.
class SurfaceTextTarget {
  public:
    explicit SurfaceTextTarget(const Surface& surface) : surface_(surface) {
        if (!surface_ || !surface_->Lock(desc_)) return;
        locked_ = true;
        SetTextTarget(desc_.bits, desc_.width, desc_.height, desc_.pitch, kSurfaceBytesPerPixel);
    }
    ~SurfaceTextTarget() {
        if (!locked_) return;
        SetTextTarget(nullptr, desc_.width, desc_.height, desc_.pitch, kSurfaceBytesPerPixel);
        surface_->Unlock();
    }
    SurfaceTextTarget(const SurfaceTextTarget&) = delete;
    SurfaceTextTarget& operator=(const SurfaceTextTarget&) = delete;

    bool Locked() const { return locked_; }

  private:
    const Surface& surface_;
    SurfacePixels desc_;
    bool locked_ = false;
};

// Draws the text once in the shadow colour one pixel right and down, then in the face colour.
template <typename Draw> int DrawWithShadow(uint32_t faceColour, uint32_t shadowColour, Draw draw) {
    AddedTextColour = shadowColour;
    draw(kShadowOffset);
    AddedTextColour = faceColour;
    return draw(0);
}

} // namespace

int DxDrawText(const Surface& surface, int x, int y, int font, const std::string& text,
               bool centred) {
    SurfaceTextTarget locked(surface);
    if (!locked.Locked()) return 0;
    SelectFont(font);
    SetSpacing(kDrawingSpacing);
    KerningOn = true;
    return centred ? DrawTextCentred(x, y, text) : DrawText(x, y, text);
}

int DxDrawAddedText(const Surface& surface, int x, int y, int addedFont, const std::string& text) {
    SurfaceTextTarget locked(surface);
    if (!locked.Locked()) return 0;
    SelectFont(kAddedFontBase + addedFont);
    SetSpacing(kDrawingSpacing);
    KerningOn = false;
    return DrawAddedText(x, y, text);
}

int DxDrawShadowText(const Surface& surface, int x, int y, int addedFont, uint32_t faceColour,
                     uint32_t shadowColour, const std::string& text, int mode) {
    SurfaceTextTarget locked(surface);
    if (!locked.Locked()) return 0;
    SelectFont(kAddedFontBase + addedFont);
    KerningOn = false;

    if (mode == kShadowFixedPitch) {
        const int count = static_cast<int>(text.size());
        DrawWithShadow(faceColour, shadowColour, [&](int offset) {
            for (int k = 0; k < count; ++k) {
                const int column = x - kFixedPitchFirstOffset - kFixedPitch * k;
                DrawAddedText(column + offset, y + offset, text.substr(count - 1 - k, 1));
            }
            return count;
        });
        return count;
    }

    if (mode == kShadowCentred) x -= AddedTextWidth(text) / 2;
    if (mode == kShadowRight) x -= AddedTextWidth(text);
    x = std::max(x, CurrentTextClip().left);
    return DrawWithShadow(faceColour, shadowColour,
                          [&](int offset) { return DrawAddedText(x + offset, y + offset, text); });
}

void LoadAddedFontOrClose(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, kMaxAddedFontFileSize) || RegisterFont(std::move(bytes)) == 0)
        DxClose("Can't load font " + path);
}
