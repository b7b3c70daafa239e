// Bitmaps: pixels in memory at 8 or 32 bits per pixel, stored top-down. 32 bits per pixel is
// blue, green, red and a fourth byte; 8 bits is one value a pixel (the image script's alpha).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelBitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    std::vector<uint8_t> bits;

    PixelBitmap() = default;
    PixelBitmap(int w, int h, int bpp = 32)
        : width(w), height(h), bitsPerPixel(bpp),
          bits(static_cast<size_t>(w) * h * static_cast<size_t>(bpp / 8), 0) {}
    int Stride() const { return width * (bitsPerPixel / 8); }
    uint8_t* Row(int y) { return bits.data() + static_cast<size_t>(y) * Stride(); }
    const uint8_t* Row(int y) const { return bits.data() + static_cast<size_t>(y) * Stride(); }
};
