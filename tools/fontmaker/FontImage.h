// A font laid out in fixed cells, and its two file forms: the 2-bit start-up font and the
// 16-level added font.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fontmaker {

struct CellGlyph {
    bool present = false;
    int width = 0;               // stored advance width in pixels
    std::vector<uint8_t> pixels; // cellWidth × height, row by row: 0–3 or 0–15
};

struct CellFont {
    int cellWidth = 0;
    int height = 0;
    int baseline = 0; // the row the letters stand on
    std::array<CellGlyph, 256> glyphs;

    uint8_t& At(int code, int column, int row) {
        return glyphs[code].pixels[static_cast<size_t>(row) * cellWidth + column];
    }
};

// Start-up font: values 0–3, cells at most 16 pixels wide. The stored blank is 2 pixels
// narrower than `glyphs[32].width`, since the loader widens it again.
std::vector<uint8_t> StartupFontFile(const CellFont& font);
// Added font: values 0–15; identical glyphs are stored once.
std::vector<uint8_t> AddedFontImage(const CellFont& font);

// Checks what the writers need (cell sizes, value ranges); an empty text means usable.
std::string CheckStartupFont(const CellFont& font);
std::string CheckAddedFont(const CellFont& font);

} // namespace fontmaker
