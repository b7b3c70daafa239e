// Pictures for looking at the shipped art: conversion, composition and PNG files.
#include "Pictures.h"

#include <algorithm>
#include <array>

#include "platform/kernel.h"

namespace {

// Repeats each channel's top bits below it so full scale becomes 255: red 31 gives 248 | 7 = 255,
// green 32 gives 128 | 2 = 130.
uint32_t Expand565(uint16_t p) {
    const uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// The CRC-32 of PNG chunks, from a table built on the first call; inverting on entry and exit lets
// an earlier result passed as `crc` continue the sum over more bytes.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    Put32(png, uint32_t(data.size()));
    // The checksum covers the type and data but not the length field, so it starts after the
    // length is written.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, Crc(png.data() + start, png.size() - start));
}

} // namespace

Picture FromSurface(const Surface& surface) {
    Picture p(surface->Width(), surface->Height());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.At(x, y) = Expand565(surface->Row(y)[x]);
    return p;
}

// Negative w or h run to the source's edge from sx, sy. Only target coordinates are clipped, pixel
// by pixel; the source rectangle is read as given.
void Put(const Surface& target, const Surface& source, int x, int y, bool keyed, int keyHigh,
         int sx, int sy, int w, int h) {
    if (w < 0) w = source->Width() - sx;
    if (h < 0) h = source->Height() - sy;
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const int tx = x + col, ty = y + row;
            if (tx < 0 || ty < 0 || tx >= target->Width() || ty >= target->Height()) continue;
            const uint16_t p = source->Row(sy + row)[sx + col];
            // Compares the whole 5-6-5 value, so keyHigh 31 skips every pixel with zero red and
            // green, whatever its blue.
            if (keyed && p <= keyHigh) continue;
            target->Row(ty)[tx] = p;
        }
    }
}

// Clipped on all four sides. Green, with one bit more, drops twice as far; each channel stops at
// 0, so steps 4 turns white into 27, 55, 27.
void Darken(const Surface& target, int x, int y, int w, int h, int steps) {
    for (int row = std::max(0, y); row < y + h && row < target->Height(); ++row)
        for (int col = std::max(0, x); col < x + w && col < target->Width(); ++col) {
            uint16_t& p = target->Row(row)[col];
            const int r = std::max(0, (p >> 11) - steps);
            const int g = std::max(0, (p >> 5 & 63) - 2 * steps);
            const int b = std::max(0, (p & 31) - steps);
            p = uint16_t(r << 11 | g << 5 | b);
        }
}

void Place(Picture& target, const Picture& from, int x, int y) {
    // Clipped only at the right and bottom, so x and y must not be negative.
    for (int row = 0; row < from.height; ++row)
        for (int col = 0; col < from.width; ++col)
            if (x + col < target.width && y + row < target.height)
                target.At(x + col, y + row) = from.At(col, row);
}

Picture Enlarge(const Picture& picture, int factor) {
    Picture out(picture.width * factor, picture.height * factor);
    // Integer division picks the source pixel: with factor 3, (5, 7) reads (1, 2).
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.At(x, y) = picture.At(x / factor, y / factor);
    return out;
}

bool WritePng(const Picture& picture, const std::string& path) {
    // Rows of filter byte 0 and RGB, wrapped in stored deflate blocks.
    std::vector<uint8_t> raw;
    // Each row is filter byte 0, then three bytes per pixel, so a 2 by 1 picture gives 7 bytes.
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.At(x, y);
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    // zlib header for no compression; stored deflate blocks hold at most 65535 bytes each.
    std::vector<uint8_t> z = {0x78, 0x01};
    constexpr size_t kBlock = 65535;
    // `at == 0` still emits one empty final block for an empty picture, and the break ends the
    // loop there.
    for (size_t at = 0; at < raw.size() || at == 0; at += kBlock) {
        const size_t n = std::min(kBlock, raw.size() - at);
        // Final-block flag, then the length and its one's complement, low byte first.
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        if (raw.empty()) break;
    }
    // Adler-32 of the uncompressed rows, written high byte first after the blocks.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, b << 16 | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(picture.width));
    Put32(header, uint32_t(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return WriteFileAtomically(path, png.data(), png.size());
}
