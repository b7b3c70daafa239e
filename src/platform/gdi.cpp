// Device contexts: lines, single pixels and format-converting copies between surfaces and DIBs.
#include "platform/gdi.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ddraw.h"

namespace {

// Counts the zero bits below the mask's lowest set bit, which is where the channel starts; for
// 0xF800 it returns 11, and a zero mask returns 0 because the loop never runs.
int MaskShift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts the run of set bits that begins at the lowest set bit; for 0x07E0 the shift is 5, leaving
// 0x3F, so it returns 6.
int MaskBits(uint32_t mask) {
    int bits = 0;
    for (mask >>= MaskShift(mask); mask & 1; mask >>= 1) ++bits;
    return bits;
}

// Where one colour channel sits in a 16-bit pixel, worked out once per format.
struct Channel {
    uint32_t mask;
    int shift;
    int bits;
    explicit Channel(uint32_t m) : mask(m), shift(MaskShift(m)), bits(MaskBits(m)) {}
    // Keeps the top `bits` bits of an 8-bit value and moves them into place; for 5-bit red at
    // shift 11, 200 >> 3 = 25, and 25 << 11 = 0xC800.
    uint32_t Pack(uint8_t value) const { return static_cast<uint32_t>(value >> (8 - bits)) << shift; }
    // Replicates the high bits into the low ones so full intensity stays 255.
    uint8_t Expand(uint16_t pixel) const {
        const uint32_t value = (pixel & mask) >> shift;
        // For 5 bits, 31 becomes 248 | 7 = 255; for 6 bits, 63 becomes 252 | 3 = 255; 0 stays 0.
        // The second shift needs at least 4 bits in the channel.
        return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
    }
};

struct Channels {
    Channel red, green, blue;
    explicit Channels(const PixelFormat& f) : red(f.redMask), green(f.greenMask), blue(f.blueMask) {}
    uint16_t Pack(uint8_t r, uint8_t g, uint8_t b) const {
        return static_cast<uint16_t>(red.Pack(r) | green.Pack(g) | blue.Pack(b));
    }
};

// Reads the format on every call; GetPixel and SetPixel therefore pay for it once per pixel, and
// BitBlt's converting paths once per call.
Channels SurfaceChannels(const DirectDrawSurface& surface) {
    PixelFormat format;
    surface.GetPixelFormat(format);
    return Channels(format);
}

} // namespace

// Rows are packed with no padding, matching Stride, and the multiply runs in size_t; 640 × 480 at
// 32 bits gives 1,228,800 zeroed bytes.
Dib::Dib(int w, int h, int bpp)
    : width(w), height(h), bitsPerPixel(bpp),
      bits(static_cast<size_t>(w) * h * static_cast<size_t>(bpp / 8), 0) {}

// Each constructor sets one target and leaves the other null; Width, Height, GetPixel and SetPixel
// test surface_ first to choose between them.
DeviceContext::DeviceContext(DirectDrawSurface* surface) : surface_(surface) {}

DeviceContext::DeviceContext(Dib* dib) : dib_(dib) {}

int DeviceContext::Width() const { return surface_ ? surface_->Width() : dib_->width; }

int DeviceContext::Height() const { return surface_ ? surface_->Height() : dib_->height; }

// The style is not kept; LineTo draws with penColour_ alone.
void DeviceContext::SelectPen(int, int width, ColorRef colour) {
    penWidth_ = width;
    penColour_ = colour;
}

void DeviceContext::MoveTo(int x, int y) { position_ = {x, y}; }

void DeviceContext::LineTo(int x, int y) {
    // Bresenham from the current position, leaving out the end point as the system's lines do.
    int x0 = position_.x, y0 = position_.y;
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    // dy is held negative, so one error term covers every direction. From (0,0) to (3,1): dx = 3,
    // dy = -1, error = 2, and the loop sets (0,0), (1,0) and (2,1), then stops on reaching (3,1).
    int error = dx + dy;
    while (x0 != x || y0 != y) {
        SetPixel(x0, y0, penColour_);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
    // Moving to the end point lets the next LineTo start there, so a joint between two segments is
    // drawn once, by the later one.
    position_ = {x, y};
}

ColorRef DeviceContext::GetPixel(int x, int y) const {
    // Reads outside the target give 0, which is black.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    if (surface_) {
        const Channels channels = SurfaceChannels(*surface_);
        const uint16_t pixel = surface_->Row(y)[x];
        return RGB(channels.red.Expand(pixel), channels.green.Expand(pixel),
                   channels.blue.Expand(pixel));
    }
    const uint8_t* row = dib_->Row(y);
    switch (dib_->bitsPerPixel) {
    case 8: {
        // A palette entry that was never filled reads as black, since the palette is
        // zero-initialised.
        const RGBQuad& entry = dib_->palette[row[x]];
        return RGB(entry.red, entry.green, entry.blue);
    }
    case 24: return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    // Any depth other than 8 or 24 is read as 32 bits, in B, G, R, A byte order.
    default: return RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    }
}

void DeviceContext::SetPixel(int x, int y, ColorRef colour) {
    // Writes outside the target are dropped, so LineTo may run off the edges.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    if (surface_) {
        surface_->Row(y)[x] =
            SurfaceChannels(*surface_).Pack(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        return;
    }
    uint8_t* row = dib_->Row(y);
    switch (dib_->bitsPerPixel) {
    case 8: {
        // Nearest palette entry, as the system does for a paletted target.
        int best = 0, bestDistance = 1 << 30;
        // All 256 entries are compared, including unused black ones. The largest squared distance,
        // 3 × 255² = 195075, stays below the starting 1 << 30, and the strict less-than keeps the
        // lowest index on a tie.
        for (int i = 0; i < 256; ++i) {
            const RGBQuad& e = dib_->palette[i];
            const int dr = e.red - GetRValue(colour), dg = e.green - GetGValue(colour),
                      db = e.blue - GetBValue(colour);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) bestDistance = distance, best = i;
        }
        row[x] = static_cast<uint8_t>(best);
        break;
    }
    case 24:
        row[x * 3] = GetBValue(colour);
        row[x * 3 + 1] = GetGValue(colour);
        row[x * 3 + 2] = GetRValue(colour);
        break;
    default:
        row[x * 4] = GetBValue(colour);
        row[x * 4 + 1] = GetGValue(colour);
        row[x * 4 + 2] = GetRValue(colour);
        // The fourth byte is always written as 0.
        row[x * 4 + 3] = 0;
        break;
    }
}

bool DeviceContext::BitBlt(int x, int y, int w, int h, const DeviceContext& source, int sx, int sy,
                           uint32_t rop) {
    // Any raster operation other than SRCCOPY draws nothing and returns false.
    if (rop != SRCCOPY) return false;
    // Clip against both sides, moving the source with the destination.
    if (x < 0) w += x, sx -= x, x = 0;
    if (y < 0) h += y, sy -= y, y = 0;
    if (sx < 0) w += sx, x -= sx, sx = 0;
    if (sy < 0) h += sy, y -= sy, sy = 0;
    // Trims to what is left on both sides after the offsets above.
    w = std::min({w, Width() - x, source.Width() - sx});
    h = std::min({h, Height() - y, source.Height() - sy});
    // A rectangle clipped to nothing still counts as success.
    if (w <= 0 || h <= 0) return true;
    if (surface_ && source.surface_) {
        for (int row = 0; row < h; ++row)
            std::copy_n(source.surface_->Row(sy + row) + sx, w, surface_->Row(y + row) + x);
        return true;
    }
    // The two conversions image loading and the image script make all the time, row by row
    // with the pixel format read once.
    if (surface_ && source.dib_ && source.dib_->bitsPerPixel == 32) {
        const Channels channels = SurfaceChannels(*surface_);
        for (int row = 0; row < h; ++row) {
            const uint8_t* from = source.dib_->Row(sy + row) + sx * 4;
            uint16_t* to = surface_->Row(y + row) + x;
            for (int column = 0; column < w; ++column, from += 4)
                to[column] = channels.Pack(from[2], from[1], from[0]);
        }
        return true;
    }
    if (dib_ && dib_->bitsPerPixel == 32 && source.surface_) {
        const Channels channels = SurfaceChannels(*source.surface_);
        for (int row = 0; row < h; ++row) {
            const uint16_t* from = source.surface_->Row(sy + row) + sx;
            uint8_t* to = dib_->Row(y + row) + x * 4;
            for (int column = 0; column < w; ++column, to += 4) {
                to[0] = channels.blue.Expand(from[column]);
                to[1] = channels.green.Expand(from[column]);
                to[2] = channels.red.Expand(from[column]);
                to[3] = 0;
            }
        }
        return true;
    }
    // Any other pairing goes pixel by pixel through GetPixel and SetPixel. For a surface this
    // re-reads the pixel format on every pixel, and an 8-bit target searches its palette on every
    // pixel.
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            SetPixel(x + column, y + row, source.GetPixel(sx + column, sy + row));
    return true;
}
