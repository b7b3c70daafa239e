// Device contexts over surfaces and device-independent bitmaps: BitBlt, solid pens and lines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

class DirectDrawSurface;

// A red-green-blue value as GDI keeps it: 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef RGB(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}
constexpr uint8_t GetRValue(ColorRef c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GetGValue(ColorRef c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GetBValue(ColorRef c) { return static_cast<uint8_t>(c >> 16); }

struct RGBQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};

// A device-independent bitmap, stored top-down. 32 bits per pixel is B, G, R, A bytes;
// 8 bits per pixel indexes `palette`.
struct Dib {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    std::vector<uint8_t> bits;
    std::array<RGBQuad, 256> palette{};

    Dib() = default;
    Dib(int w, int h, int bpp = 32);
    int Stride() const { return width * (bitsPerPixel / 8); }
    uint8_t* Row(int y) { return bits.data() + static_cast<size_t>(y) * Stride(); }
    const uint8_t* Row(int y) const { return bits.data() + static_cast<size_t>(y) * Stride(); }
};

enum : uint32_t { SRCCOPY = 0x00CC0020 };
enum : int { PS_SOLID = 0 };

// Draws into a surface's 16-bit pixels or a DIB's pixels, in place.
class DeviceContext {
  public:
    explicit DeviceContext(DirectDrawSurface* surface);
    explicit DeviceContext(Dib* dib);

    int Width() const;
    int Height() const;

    // Selects a solid pen; width 1 is all the engine uses.
    void SelectPen(int style, int width, ColorRef colour);
    void MoveTo(int x, int y);
    // Draws from the current position towards (x, y); the end point itself is not set.
    void LineTo(int x, int y);

    ColorRef GetPixel(int x, int y) const;
    void SetPixel(int x, int y, ColorRef colour);

    // Copies w × h pixels from `source` at (sx, sy) to (x, y), converting pixel formats;
    // the rectangles are clipped to both sides.
    bool BitBlt(int x, int y, int w, int h, const DeviceContext& source, int sx, int sy,
                uint32_t rop);

  private:
    DirectDrawSurface* surface_ = nullptr;
    Dib* dib_ = nullptr;
    ColorRef penColour_ = 0;
    int penWidth_ = 1;
    Point position_{};
};
