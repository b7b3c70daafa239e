// The 16-bit pixel layouts a display can have, and the plain conversion between a pixel and its
// red, green and blue components (no gamma: that is the engine's business).
#pragma once

#include <cstdint>

struct PixelFormat {
    uint32_t redMask = 0xF800;
    uint32_t greenMask = 0x07E0;
    uint32_t blueMask = 0x001F;
};

constexpr PixelFormat kFormat565{0xF800, 0x07E0, 0x001F};
constexpr PixelFormat kFormat555{0x7C00, 0x03E0, 0x001F};

// Where one colour channel sits in a pixel, worked out once per format.
class PixelChannel {
  public:
    explicit PixelChannel(uint32_t mask);
    // The channel's bits of an 8-bit component (its high bits).
    uint32_t Pack(uint8_t value) const {
        return static_cast<uint32_t>(value >> (8 - bits_)) << shift_;
    }
    // The 8-bit component of a pixel; the high bits are repeated in the low ones so that full
    // intensity stays 255.
    uint8_t Expand(uint16_t pixel) const {
        const uint32_t value = (pixel & mask_) >> shift_;
        return static_cast<uint8_t>((value << (8 - bits_)) | (value >> (2 * bits_ - 8)));
    }

  private:
    uint32_t mask_;
    int shift_;
    int bits_;
};

struct PixelChannels {
    PixelChannel red, green, blue;
    explicit PixelChannels(const PixelFormat& format)
        : red(format.redMask), green(format.greenMask), blue(format.blueMask) {}
    uint16_t Pack(uint8_t r, uint8_t g, uint8_t b) const {
        return static_cast<uint16_t>(red.Pack(r) | green.Pack(g) | blue.Pack(b));
    }
};
