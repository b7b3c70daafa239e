// Two tiny fonts for the image script's tests and fuzzing: one start-up font and one added font,
// built in memory with shapes simple enough to predict every pixel they draw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/DirectText.h"

// The start-up test font: cells 8 pixels wide and 5 rows high. The capital letters advance 4
// pixels and fill their first three columns with colour 1; the blank advances 2 (4 once
// loaded); every other character advances 0 and draws nothing.
constexpr int kTestFontHeight = 5;
constexpr int kTestLetterAdvance = 4;
constexpr int kTestLetterInk = 3;

inline std::vector<uint8_t> MakeStartupTestFont() {
    constexpr int kCellWidth = 8, kRowBytes = kCellWidth / 4;
    constexpr int kGlyphBytes = kRowBytes * kTestFontHeight;
    std::vector<uint8_t> font(kStartupHeaderSize + kStartupGlyphCount * kGlyphBytes, 0);
    font[kStartupCellWidthAt] = kCellWidth;
    font[kStartupHeightAt] = kTestFontHeight;
    font[kStartupGlyphBytesAt] = kGlyphBytes;
    font[kStartupWidthsAt + (' ' - kStartupFirstCode)] = 2;
    for (int c = 'A'; c <= 'Z'; ++c) {
        font[kStartupWidthsAt + (c - kStartupFirstCode)] = kTestLetterAdvance;
        uint8_t* glyph = font.data() + kStartupHeaderSize + (c - kStartupFirstCode) * kGlyphBytes;
        for (int row = 0; row < kTestFontHeight; ++row)
            glyph[row * kRowBytes] = 0x15; // 1, 1, 1
    }
    return font;
}

// The added test font: 4 × 4 glyphs. "A" and "B" advance 4 and cover their whole box fully; the
// blank advances 3 and covers nothing.
constexpr int kAddedTestHeight = 4;
constexpr int kAddedTestAdvance = 4;

inline std::vector<uint8_t> MakeAddedTestFont() {
    constexpr int kCellWidth = 4, kGlyphBytes = kCellWidth / 2 * kAddedTestHeight;
    std::vector<uint8_t> font(kAddedGlyphsAt + 2 * kGlyphBytes, 0);
    font[kAddedHeightAt] = kAddedTestHeight;
    font[kAddedCellWidthAt] = kCellWidth;
    font[kAddedGlyphBytesAt] = kGlyphBytes;
    font['A'] = font['B'] = 1;
    font[kAddedWidthsAt + 'A'] = font[kAddedWidthsAt + 'B'] = kAddedTestAdvance;
    font[kAddedWidthsAt + ' '] = 3;
    std::fill_n(font.data() + kAddedGlyphsAt + kGlyphBytes, kGlyphBytes, 0xFF);
    return font;
}
