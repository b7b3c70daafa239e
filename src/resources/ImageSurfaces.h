// What the image decoders share: a new surface for a decoded image in the display's pixel format,
// filling it row by row, and the colour lookups with the near-black rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "display/UColors.h"
#include "platform/Surface.h"

// Components this dark or darker are made exact black, the transparent key colour.
constexpr int kNearBlack = 12;
constexpr int kBytesPerDisplayPixel = 2;

// Every colour routine set packs its channels independently, so a pixel is the OR of one lookup
// per component; the tables are built from RGBToPixel itself, gamma included.
struct ChannelTables {
    std::array<uint16_t, 256> red, green, blue;
    ChannelTables() {
        for (int i = 0; i < 256; ++i) {
            red[i] = RGBToPixel(i, 0, 0);
            green[i] = RGBToPixel(0, i, 0);
            blue[i] = RGBToPixel(0, 0, i);
        }
    }
    uint16_t NearBlackRule(uint8_t r, uint8_t g, uint8_t b) const {
        const bool dark = r <= kNearBlack && g <= kNearBlack && b <= kNearBlack;
        const uint16_t pixel = red[r] | green[g] | blue[b];
        return dark ? uint16_t{0} : pixel;
    }
};

// A system-memory surface for an image of that size; a size out of range is a corrupt file
// (EFormatError).
Surface NewImageSurface(int width, int height);

// Locks the surface and hands each row to `fill` (row index, first pixel); false when the lock
// failed and nothing was written.
template <typename Fill> bool FillRows(const Surface& surface, Fill fill) {
    SurfacePixels desc;
    if (!surface->Lock(desc)) return false;
    const int stride = desc.pitch / kBytesPerDisplayPixel;
    uint16_t* base = static_cast<uint16_t*>(desc.bits);
    for (int y = 0; y < desc.height; ++y)
        fill(y, base + static_cast<ptrdiff_t>(y) * stride);
    surface->Unlock();
    return true;
}
