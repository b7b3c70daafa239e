// Small fonts and canvases made inside the tests: glyphs are written as rows of pixel values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "display/DirectText.h"

// A start-up font file; glyph rows are strings of '0'–'3', one character per pixel.
struct StartupFontSpec {
    int cellWidth = 8;
    int height = 3;
    int glyphBytes = -1; // -1: exactly the glyph's rows
    std::map<uint8_t, int> widths;
    std::map<uint8_t, std::vector<std::string>> glyphs;

    int RowBytes() const { return cellWidth / 4; }
    int GlyphBytes() const { return glyphBytes >= 0 ? glyphBytes : RowBytes() * height; }

    std::vector<uint8_t> Bytes() const {
        const int bytesPerGlyph = GlyphBytes();
        std::vector<uint8_t> file(kStartupHeaderSize + kStartupGlyphCount * bytesPerGlyph, 0);
        file[kStartupCellWidthAt] = static_cast<uint8_t>(cellWidth);
        file[kStartupHeightAt] = static_cast<uint8_t>(height);
        file[kStartupGlyphBytesAt] = static_cast<uint8_t>(bytesPerGlyph);
        for (const auto& [code, width] : widths)
            file[kStartupWidthsAt + code - kStartupFirstCode] = static_cast<uint8_t>(width);
        for (const auto& [code, rows] : glyphs) {
            uint8_t* glyph = &file[kStartupHeaderSize + (code - kStartupFirstCode) * bytesPerGlyph];
            for (size_t row = 0; row < rows.size(); ++row)
                for (size_t column = 0; column < rows[row].size(); ++column)
                    glyph[row * RowBytes() + column / 4] |= (rows[row][column] - '0')
                                                            << (2 * (column % 4));
        }
        return file;
    }
};

// An added font image; glyph rows are strings of hexadecimal coverage digits '0'–'f'. Glyphs
// are numbered 1, 2, ... in code order; glyph 0 is empty.
struct AddedFontSpec {
    int cellWidth = 8;
    int height = 3;
    int64_t glyphBytes = -1; // -1: exactly the glyph's rows
    std::map<uint8_t, int> widths;
    std::map<uint8_t, std::vector<std::string>> glyphs;

    int RowBytes() const { return cellWidth / 2; }
    uint32_t GlyphBytes() const {
        return static_cast<uint32_t>(glyphBytes >= 0 ? glyphBytes : RowBytes() * height);
    }

    std::vector<uint8_t> Image() const {
        const uint32_t bytesPerGlyph = GlyphBytes();
        std::vector<uint8_t> image(kAddedGlyphsAt + (glyphs.size() + 1) * bytesPerGlyph, 0);
        image[kAddedHeightAt] = static_cast<uint8_t>(height);
        image[kAddedCellWidthAt] = static_cast<uint8_t>(cellWidth);
        for (int i = 0; i < 4; ++i)
            image[kAddedGlyphBytesAt + i] = static_cast<uint8_t>(bytesPerGlyph >> (8 * i));
        for (const auto& [code, width] : widths)
            image[kAddedWidthsAt + code] = static_cast<uint8_t>(width);
        int number = 1;
        for (const auto& [code, rows] : glyphs) {
            image[code] = static_cast<uint8_t>(number);
            uint8_t* glyph = &image[kAddedGlyphsAt + number * bytesPerGlyph];
            for (size_t row = 0; row < rows.size(); ++row)
                for (size_t column = 0; column < rows[row].size(); ++column)
                    glyph[row * RowBytes() + column / 2] |=
                        std::stoi(std::string(1, rows[row][column]), nullptr, 16)
                        << (4 * (column % 2));
            ++number;
        }
        return image;
    }
};

// A pixel buffer used as the text target, with the top row first or (bottomUp) last in memory.
template <typename Pixel> struct Canvas {
    int width;
    int height;
    std::vector<Pixel> pixels;

    Canvas(int w, int h, Pixel fill = 0) : width(w), height(h), pixels(w * h, fill) {}

    void MakeTarget(bool bottomUp = false) {
        const int stride = width * static_cast<int>(sizeof(Pixel));
        if (bottomUp)
            SetTextTarget(&pixels[(height - 1) * width], width, height, -stride, sizeof(Pixel));
        else
            SetTextTarget(pixels.data(), width, height, stride, sizeof(Pixel));
    }
    // Row y of the picture (top row 0), whatever the memory order was.
    Pixel& At(int x, int y, bool bottomUp = false) {
        return pixels[(bottomUp ? height - 1 - y : y) * width + x];
    }
    // One character per pixel: the legend's character for known values, '?' otherwise.
    std::string Row(int y, const std::map<Pixel, char>& legend, bool bottomUp = false) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const auto found = legend.find(At(x, y, bottomUp));
            row += found == legend.end() ? '?' : found->second;
        }
        return row;
    }
};
