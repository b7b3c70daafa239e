// Pictures for looking at the shipped art: display surfaces turned into RGB, composed with the
// game's colour key, and written as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Surface.h"

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), rgb(size_t(w) * h, fill) {}
    uint32_t& At(int x, int y) { return rgb[size_t(y) * width + x]; }
    uint32_t At(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// The 5-6-5 surface as RGB.
Picture FromSurface(const Surface& surface);
// Copies `source` (or its rectangle sx, sy, w, h) to (x, y) of `target`, skipping the pixels
// whose 5-6-5 value is at most `keyHigh` when `keyed` (black, as the game's colour keys do).
void Put(const Surface& target, const Surface& source, int x, int y, bool keyed = true,
         int keyHigh = 0, int sx = 0, int sy = 0, int w = -1, int h = -1);
// Darkens a rectangle by `steps` of a 5-bit channel (twice that of the 6-bit green), as a
// window's drop shadow does.
void Darken(const Surface& target, int x, int y, int w, int h, int steps);
// A picture of the RGB pixels `from` as a contact sheet cell.
void Place(Picture& target, const Picture& from, int x, int y);
// Every pixel repeated `factor` times across and down: a crisp enlargement.
Picture Enlarge(const Picture& picture, int factor);
// An uncompressed PNG (stored deflate blocks); false when the file cannot be written.
bool WritePng(const Picture& picture, const std::string& path);
