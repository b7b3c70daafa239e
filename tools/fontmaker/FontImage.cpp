// Writes cell fonts in the two ".fnt" layouts the font engine reads.
#include "FontImage.h"

#include <algorithm>
#include <map>

#include "display/DirectText.h"

namespace fontmaker {

namespace {

constexpr int kBlank = 32;
constexpr int kBlankWidening = 2;
constexpr int kMaxStartupValue = 3;
constexpr int kMaxAddedValue = 15;
constexpr int kMaxByte = 255;
// Bytes 0–11 of a start-up font are free; ours say what made the file.
constexpr char kStartupSignature[] = "PellorinFont";
// Byte 14 of a start-up font is free too; it keeps the baseline row for tools that want it.
constexpr int kStartupBaselineAt = 14;

std::string CheckCells(const CellFont& font, int maxValue) {
    if (font.height <= 0 || font.height > kMaxByte) return "height out of range";
    if (font.cellWidth <= 0) return "cell width out of range";
    for (int code = 0; code < 256; ++code) {
        const CellGlyph& glyph = font.glyphs[code];
        if (!glyph.present) continue;
        if (glyph.width < 0 || glyph.width > kMaxByte) return "advance out of range";
        if (glyph.pixels.size() != static_cast<size_t>(font.cellWidth) * font.height)
            return "glyph of the wrong size";
        if (std::any_of(glyph.pixels.begin(), glyph.pixels.end(),
                        [&](uint8_t v) { return v > maxValue; }))
            return "pixel value out of range";
    }
    return {};
}

} // namespace

std::string CheckStartupFont(const CellFont& font) {
    if (font.cellWidth % 4 != 0 || font.cellWidth > kStartupMaxRowPixels)
        return "start-up cells must be 4, 8, 12 or 16 pixels wide";
    if (font.cellWidth / 4 * font.height > kMaxByte) return "glyphs larger than 255 bytes";
    return CheckCells(font, kMaxStartupValue);
}

std::string CheckAddedFont(const CellFont& font) {
    if (font.cellWidth % 2 != 0 || font.cellWidth > kMaxByte)
        return "added cells must be an even number of pixels wide";
    return CheckCells(font, kMaxAddedValue);
}

std::vector<uint8_t> StartupFontFile(const CellFont& font) {
    const int rowBytes = font.cellWidth / 4;
    const int glyphBytes = rowBytes * font.height;
    std::vector<uint8_t> file(kStartupHeaderSize + kStartupGlyphCount * glyphBytes, 0);
    std::copy_n(kStartupSignature, kStartupCellWidthAt, file.begin());
    file[kStartupCellWidthAt] = static_cast<uint8_t>(font.cellWidth);
    file[kStartupHeightAt] = static_cast<uint8_t>(font.height);
    file[kStartupBaselineAt] = static_cast<uint8_t>(font.baseline);
    file[kStartupGlyphBytesAt] = static_cast<uint8_t>(glyphBytes);
    for (int code = kStartupFirstCode; code < 256; ++code) {
        const CellGlyph& glyph = font.glyphs[code];
        if (!glyph.present) continue;
        const int width = code == kBlank ? std::max(0, glyph.width - kBlankWidening) : glyph.width;
        file[kStartupWidthsAt + code - kStartupFirstCode] = static_cast<uint8_t>(width);
        uint8_t* out = file.data() + kStartupHeaderSize + (code - kStartupFirstCode) * glyphBytes;
        for (int row = 0; row < font.height; ++row)
            for (int column = 0; column < font.cellWidth; ++column) {
                const uint8_t value = glyph.pixels[row * font.cellWidth + column];
                out[row * rowBytes + column / 4] |= value << (2 * (column % 4));
            }
    }
    return file;
}

std::vector<uint8_t> AddedFontImage(const CellFont& font) {
    const int rowBytes = font.cellWidth / 2;
    const size_t glyphBytes = static_cast<size_t>(rowBytes) * font.height;
    // Glyph 0 is empty: the blank, the control codes and every code the font lacks use it.
    std::vector<std::vector<uint8_t>> packed{std::vector<uint8_t>(glyphBytes, 0)};
    std::map<std::vector<uint8_t>, int> numbers{{packed[0], 0}};
    std::vector<uint8_t> image(kAddedGlyphsAt, 0);

    for (int code = kStartupFirstCode; code < 256; ++code) {
        const CellGlyph& glyph = font.glyphs[code];
        if (!glyph.present) continue;
        std::vector<uint8_t> bytes(glyphBytes, 0);
        for (int row = 0; row < font.height; ++row)
            for (int column = 0; column < font.cellWidth; ++column) {
                const uint8_t value = glyph.pixels[row * font.cellWidth + column];
                bytes[row * rowBytes + column / 2] |= value << (4 * (column % 2));
            }
        auto [where, added] = numbers.try_emplace(bytes, static_cast<int>(packed.size()));
        if (added) packed.push_back(bytes);
        image[code] = static_cast<uint8_t>(where->second);
        image[kAddedWidthsAt + code] = static_cast<uint8_t>(glyph.width);
    }
    // The advance widths of the control codes share their bytes with the glyph numbers of the
    // codes 224 to 255, which the loop above has already written; the header fields take the
    // bytes of the codes 20, 21 and 24 to 27, which no text uses.
    image[kAddedHeightAt] = static_cast<uint8_t>(font.height);
    image[kAddedCellWidthAt] = static_cast<uint8_t>(font.cellWidth);
    for (int i = 0; i < 4; ++i)
        image[kAddedGlyphBytesAt + i] = static_cast<uint8_t>(glyphBytes >> (8 * i));
    for (const std::vector<uint8_t>& bytes : packed)
        image.insert(image.end(), bytes.begin(), bytes.end());
    return image;
}

} // namespace fontmaker
