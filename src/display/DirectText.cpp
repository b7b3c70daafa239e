// Bitmap fonts: checking font files, measuring with kerning, fitting text into the clip window,
// and drawing glyphs into 1-, 2- and 4-byte pixel buffers.
#include "display/DirectText.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/DxUse.h"
#include "display/UColors.h"
#include "platform/kernel.h"
#include "services/Ulog.h"

uint32_t TextColours[3] = {};
uint32_t AddedTextColour = 0;
int TextSpacing = 1;
bool KerningOn = false;

namespace {

constexpr int kInitialSpacing = 1;
constexpr int kBlankWidening = 2;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kHyphen = '-';
// A word cut further back than this is hyphenated instead of wrapped.
constexpr int kMaxWrapLookBack = 8;
constexpr int kMaxByteValue = 255;

// Start-up kerning: cells wider than this may close up by two columns, others by one.
constexpr int kNarrowCell = 8;
// Start-up kerning: each overlapping pixel pair costs 8 − va − vb; a shift costing this much
// would make the letters touch.
constexpr int kStartupPairBase = 8;
constexpr int kStartupShiftLimit = 16;
// Added kerning: pairs cost 32 − va − vb; the limit grows with the height of the font.
constexpr int kAddedPairBase = 32;
constexpr int kAddedShiftLimitBase = 15;
constexpr int kAddedCellMargin = 3;
constexpr int kAddedCellPerShift = 5;

constexpr int kFullCoverage = 15;
constexpr int kCoverageShift = 4;
constexpr int kMaskScale = 16;

constexpr uint8_t kCapitalYo = 168;
constexpr uint8_t kSmallYo = 184;
constexpr uint8_t kFirstHighLetter = 192;

// Letters whose shapes may be closed up; everything else keeps its full advance.
constexpr std::array<bool, 256> kKerningLetters = [] {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = true;
    for (int c = kFirstHighLetter; c <= kMaxByteValue; ++c)
        table[c] = true;
    table[kCapitalYo] = table[kSmallYo] = true;
    for (const char* c = "()/?@[]{}"; *c; ++c)
        table[static_cast<uint8_t>(*c)] = true;
    return table;
}();

bool BothKerningLetters(uint8_t a, uint8_t b) {
    return kKerningLetters[a] && kKerningLetters[b];
}

// Word wrapping cuts after a blank, so the next line starts with the next word, and after these
// marks.
bool BreaksAfter(uint8_t c) {
    return c == kBlank || c == '!' || c == '+' || c == ',' || c == '-' || c == '.' || c == '=';
}

// Kerning compares two glyphs pixel by pixel for every shift, and text is measured and drawn
// pair by pair again and again (fitting, centring, drawing): each font keeps the shift it has
// worked out for each pair of codes. A font's glyphs never change, so neither do its shifts.
class KerningShifts {
  public:
    template <typename Work> int Get(uint8_t a, uint8_t b, Work work) const {
        if (shifts_.empty()) shifts_.assign(kPairs, kUnknown);
        uint8_t& shift = shifts_[a * kCodes + b];
        if (shift == kUnknown) shift = static_cast<uint8_t>(work());
        return shift;
    }

  private:
    static constexpr size_t kCodes = 256;
    static constexpr size_t kPairs = kCodes * kCodes;
    // Shifts stay far below it: at most a fifth of a cell of at most 255 pixels.
    static constexpr uint8_t kUnknown = 255;
    mutable std::vector<uint8_t> shifts_;
};

struct StartupFont {
    int cellWidth = 0;
    int height = 0;
    int rowBytes = 0;
    int rowPixels = 0;
    uint32_t rowMask = 0;
    int glyphBytes = 0;
    std::array<uint8_t, 256> widths{}; // codes below 32 have no glyph and no width
    // The glyphs of the codes 32 to 255, with room behind the last row to read a whole word.
    std::vector<uint8_t> glyphs;
    KerningShifts kerning;

    const uint8_t* Glyph(uint8_t code) const {
        if (code < kStartupFirstCode) return nullptr;
        return glyphs.data() + static_cast<size_t>(code - kStartupFirstCode) * glyphBytes;
    }
    // One glyph row, pixel k in bits 2k and 2k + 1.
    static uint32_t Row(const uint8_t* glyph, int rowBytes, uint32_t mask, int row) {
        uint32_t word;
        std::memcpy(&word, glyph + row * rowBytes, sizeof word);
        return word & mask;
    }
    int Pixel(uint8_t code, int row, int column) const {
        const uint8_t* glyph = Glyph(code);
        if (!glyph || column < 0 || column >= rowPixels) return 0;
        return (Row(glyph, rowBytes, rowMask, row) >> (2 * column)) & 3;
    }
};

struct AddedFont {
    std::vector<uint8_t> image;
    int height = 0;
    int cellWidth = 0;
    int rowBytes = 0;
    int rowPixels = 0;
    size_t glyphBytes = 0;
    size_t glyphCount = 0; // glyphs wholly inside the image; higher numbers draw nothing
    KerningShifts kerning;

    int Width(uint8_t code) const { return image[kAddedWidthsAt + code]; }
    const uint8_t* Glyph(uint8_t code) const {
        const size_t glyph = image[code];
        if (glyph >= glyphCount) return nullptr;
        return image.data() + kAddedGlyphsAt + glyph * glyphBytes;
    }
    int Pixel(const uint8_t* glyph, int row, int column) const {
        if (!glyph || column < 0 || column >= rowPixels) return 0;
        const uint8_t byte = glyph[row * rowBytes + column / 2];
        return (column & 1) ? byte >> kCoverageShift : byte & kFullCoverage;
    }
};

StartupFont startupFonts[kMaxStartupFonts];
int startupCount = 0;
int currentStartup = -1;
AddedFont addedFonts[kMaxAddedFonts];
int addedCount = 0;
int currentAdded = -1;

struct TextTarget {
    uint8_t* base = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bytesPerPixel = 0;
};
TextTarget target;

const TextClipWindow kInitialClip{0, 0, kScreenWidth, kScreenHeight, 0};
TextClipWindow clip = kInitialClip;
TextClipWindow clipStack[kTextClipStackDepth];
int clipDepth = 0;

const StartupFont* CurrentStartup() {
    return currentStartup >= 0 ? &startupFonts[currentStartup] : nullptr;
}
const AddedFont* CurrentAdded() {
    return currentAdded >= 0 ? &addedFonts[currentAdded] : nullptr;
}

// The part of the clip window that lies on the target.
struct Box {
    int left, top, right, bottom;
};
Box DrawableBox() {
    return {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, target.width),
            std::min(clip.bottom, target.height)};
}

uint8_t* PixelAddress(int x, int y) {
    return target.base + static_cast<ptrdiff_t>(y) * target.stride +
           static_cast<ptrdiff_t>(x) * target.bytesPerPixel;
}

void Refuse(const std::string& what, const std::string& reason) {
    WriteLog(what + " refused: " + reason);
}

// ---- Measuring and fitting ----

// How one kind of font measures: the advance to a successor, and a character's own width.
struct Measure {
    int (*advance)(uint8_t, uint8_t);
    int (*width)(uint8_t);
};

int StartupWidth(uint8_t c) {
    const StartupFont* font = CurrentStartup();
    return font ? font->widths[c] : 0;
}
int AddedWidth(uint8_t c) {
    const AddedFont* font = CurrentAdded();
    return font ? font->Width(c) : 0;
}
const Measure kStartupMeasure{CharAdvance, StartupWidth};
const Measure kAddedMeasure{AddedCharAdvance, AddedWidth};

uint8_t At(const std::string& text, size_t i) {
    return static_cast<uint8_t>(text[i]);
}

// Sum of the advances of every character to its successor, plus the last one's own width.
int MeasureText(const std::string& text, const Measure& measure) {
    if (text.empty()) return 0;
    int width = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        width += measure.advance(At(text, i), At(text, i + 1));
    return width + measure.width(At(text, text.size() - 1));
}

struct Fit {
    int count = 0;       // characters of the text that are drawn
    bool hyphen = false; // a "-" follows them
};

// The longest prefix of `count` characters after which a "-" still fits before `right`.
Fit Hyphenate(int x, const std::string& text, int count, int right, const Measure& measure) {
    std::vector<int> start(count + 1);
    start[0] = x;
    for (int i = 1; i <= count; ++i)
        start[i] = start[i - 1] + measure.advance(At(text, i - 1), At(text, i));
    const int hyphenWidth = measure.width(kHyphen);
    for (int j = count; j >= 1; --j) {
        const int hyphenAt = start[j - 1] + measure.advance(At(text, j - 1), kHyphen);
        if (hyphenAt + hyphenWidth <= right) return {j, true};
    }
    return {};
}

// How much of the text fits between x and the clip window's right edge, cut where the wrap
// mode allows.
Fit FitText(int x, const std::string& text, const Measure& measure) {
    const int count = static_cast<int>(text.size());
    int position = x;
    int lastBreak = 0; // characters before the last allowed cut; 0 = none yet
    for (int i = 0; i < count; ++i) {
        const uint8_t c = At(text, i);
        if (i > 0) {
            const uint8_t previous = At(text, i - 1);
            if (clip.wrapMode == 1 && previous > kBlank) lastBreak = i;
            if (clip.wrapMode == 2 && BreaksAfter(previous)) lastBreak = i;
        }
        const int advance = i + 1 < count ? measure.advance(c, At(text, i + 1)) : measure.width(c);
        if (position + advance > clip.right) {
            if (clip.wrapMode == 2 && (lastBreak == 0 || i - lastBreak > kMaxWrapLookBack))
                return Hyphenate(x, text, i, clip.right, measure);
            return {lastBreak, false};
        }
        position += advance;
        if (clip.wrapMode != 1 && clip.wrapMode != 2) lastBreak = i + 1;
    }
    return {count, false};
}

// Runs the drawer over the fitted part of the text and reports how much of it was used.
template <typename DrawRun>
int DrawFitted(int x, const std::string& text, const Measure& measure, DrawRun drawRun) {
    const Fit fit = FitText(x, text, measure);
    if (fit.hyphen) {
        drawRun(text.substr(0, fit.count) + static_cast<char>(kHyphen));
    } else if (fit.count == static_cast<int>(text.size())) {
        drawRun(text);
    } else {
        drawRun(text.substr(0, fit.count));
    }
    return fit.count;
}

// ---- Start-up glyphs ----

template <typename Pixel>
void DrawStartupGlyph(const StartupFont& font, uint8_t code, int x, int y, const Box& box) {
    const uint8_t* glyph = font.Glyph(code);
    if (!glyph) return;
    const int firstColumn = std::max(0, box.left - x);
    const int endColumn = std::min(font.rowPixels, box.right - x);
    // Rows are limited by the target only: the clip window cuts text sideways.
    const int firstRow = std::max(0, -y);
    const int endRow = std::min(font.height, target.height - y);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const Pixel colours[4] = {0, static_cast<Pixel>(TextColours[0]),
                              static_cast<Pixel>(TextColours[1]),
                              static_cast<Pixel>(TextColours[2])};
    for (int row = firstRow; row < endRow; ++row) {
        uint32_t word =
            StartupFont::Row(glyph, font.rowBytes, font.rowMask, row) >> (2 * firstColumn);
        Pixel* out = reinterpret_cast<Pixel*>(PixelAddress(x + firstColumn, y + row));
        for (int column = firstColumn; column < endColumn && word; ++column, word >>= 2, ++out)
            if (word & 3) *out = colours[word & 3];
    }
}

template <typename Pixel> void DrawStartupRun(int x, int y, const std::string& text) {
    const StartupFont& font = *CurrentStartup();
    const Box box = DrawableBox();
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = At(text, i);
        DrawStartupGlyph<Pixel>(font, c, x, y, box);
        if (i + 1 < text.size()) x += CharAdvance(c, At(text, i + 1));
    }
}

// ---- Added glyphs ----

// Colour blending for each kind of target; `Apply` receives the pixel's address and a
// coverage of 0 to 15.
struct Blend32 {
    uint8_t channels[4];
    uint32_t full;
    Blend32() : full(AddedTextColour & 0xFFFFFF) { std::memcpy(channels, &full, sizeof channels); }
    void Apply(uint8_t* pixel, int coverage) const {
        if (coverage == 0) return;
        if (coverage == kFullCoverage) {
            std::memcpy(pixel, &full, sizeof full);
            return;
        }
        for (int i = 0; i < 4; ++i) {
            const int t = pixel[i];
            pixel[i] = static_cast<uint8_t>(std::clamp(
                t + (((channels[i] - t) * coverage) >> kCoverageShift), 0, kMaxByteValue));
        }
    }
};

// 16-bit pixels with red and blue of 5 bits and green of GreenBits, green above blue.
template <int GreenBits> struct Blend16 {
    static constexpr int kBlueShift = 0;
    static constexpr int kGreenShift = 5;
    static constexpr int kRedShift = 5 + GreenBits;
    static constexpr int kGreenMax = (1 << GreenBits) - 1;
    static constexpr int kFiveBitMax = 31;
    int red, green, blue;
    uint16_t full;
    Blend16()
        : red(PackedRed(AddedTextColour)), green(PackedGreen(AddedTextColour)),
          blue(PackedBlue(AddedTextColour)),
          full(static_cast<uint16_t>(((red >> 3) << kRedShift) |
                                     ((green >> (8 - GreenBits)) << kGreenShift) | (blue >> 3))) {}
    static int Mix(int t, int c, int coverage) {
        return std::clamp(t + (((c - t) * coverage) >> kCoverageShift), 0, kMaxByteValue);
    }
    void Apply(uint8_t* address, int coverage) const {
        if (coverage == 0) return;
        uint16_t* pixel = reinterpret_cast<uint16_t*>(address);
        if (coverage == kFullCoverage) {
            *pixel = full;
            return;
        }
        const int p = *pixel;
        const int r = Mix(((p >> kRedShift) & kFiveBitMax) << 3, red, coverage);
        const int g = Mix(((p >> kGreenShift) & kGreenMax) << (8 - GreenBits), green, coverage);
        const int b = Mix((p & kFiveBitMax) << 3, blue, coverage);
        *pixel = static_cast<uint16_t>(((r >> 3) << kRedShift) |
                                       ((g >> (8 - GreenBits)) << kGreenShift) | (b >> 3));
    }
};

// The alpha map of the image script: coverage as a byte, empty pixels included.
struct BlendMask {
    void Apply(uint8_t* pixel, int coverage) const {
        *pixel = static_cast<uint8_t>(coverage * kMaskScale);
    }
};

template <typename Blender>
void DrawAddedGlyph(const AddedFont& font, uint8_t code, int x, int y, const Box& box,
                    const Blender& blender) {
    const uint8_t* glyph = font.Glyph(code);
    if (!glyph) return;
    const int columns = std::min(font.Width(code), font.rowPixels);
    const int firstColumn = std::max(0, box.left - x);
    const int endColumn = std::min(columns, box.right - x);
    // Rows are limited by the target only: the clip window cuts text sideways.
    const int firstRow = std::max(0, -y);
    const int endRow = std::min(font.height, target.height - y);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    for (int row = firstRow; row < endRow; ++row) {
        const uint8_t* source = glyph + row * font.rowBytes;
        uint8_t* out = PixelAddress(x + firstColumn, y + row);
        for (int column = firstColumn; column < endColumn; ++column, out += target.bytesPerPixel) {
            const uint8_t byte = source[column >> 1];
            blender.Apply(out, (column & 1) ? byte >> kCoverageShift : byte & kFullCoverage);
        }
    }
}

template <typename Blender> void DrawAddedRun(int x, int y, const std::string& text) {
    const AddedFont& font = *CurrentAdded();
    const Box box = DrawableBox();
    const Blender blender;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = At(text, i);
        DrawAddedGlyph(font, c, x, y, box, blender);
        if (i + 1 < text.size()) x += AddedCharAdvance(c, At(text, i + 1));
    }
}

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace

// ---- Fonts ----

void InitDirectText() {
    for (StartupFont& font : startupFonts)
        font = StartupFont{};
    for (AddedFont& font : addedFonts)
        font = AddedFont{};
    startupCount = addedCount = 0;
    currentStartup = currentAdded = -1;
    TextColours[0] = TextColours[1] = TextColours[2] = 0;
    AddedTextColour = 0;
    TextSpacing = kInitialSpacing;
    KerningOn = false;
    target = TextTarget{};
    clip = kInitialClip;
    clipDepth = 0;
}

void LoadFont(const std::string& path, int offset) {
    if (startupCount >= kMaxStartupFonts) return;
    HostFile file;
    if (!file.Open(path, HostFile::Mode::Read)) return;
    const std::string what = "Font " + path;
    uint8_t header[kStartupHeaderSize];
    if (offset < 0 || !file.Seek(offset) || file.Read(header, sizeof header) != sizeof header)
        return Refuse(what, "no header");

    StartupFont font;
    font.cellWidth = header[kStartupCellWidthAt];
    font.height = header[kStartupHeightAt];
    font.glyphBytes = header[kStartupGlyphBytesAt];
    font.rowBytes = font.cellWidth / 4;
    font.rowPixels = font.rowBytes * 4;
    if (font.cellWidth > kStartupMaxRowPixels) return Refuse(what, "cells wider than 16 pixels");
    if (font.rowBytes * font.height > font.glyphBytes)
        return Refuse(what, "glyphs smaller than their rows");
    font.rowMask = font.rowPixels == kStartupMaxRowPixels ? ~0u : (1u << (2 * font.rowPixels)) - 1;

    const size_t glyphData = static_cast<size_t>(kStartupGlyphCount) * font.glyphBytes;
    font.glyphs.assign(glyphData + sizeof(uint32_t), 0);
    if (file.Read(font.glyphs.data(), glyphData) != glyphData)
        return Refuse(what, "glyphs cut short");

    std::copy_n(header + kStartupWidthsAt, kStartupGlyphCount,
                font.widths.begin() + kStartupFirstCode);
    font.widths[kBlank] =
        static_cast<uint8_t>(std::min(font.widths[kBlank] + kBlankWidening, kMaxByteValue));

    startupFonts[startupCount] = std::move(font);
    currentStartup = startupCount++;
}

int RegisterFont(std::vector<uint8_t> fontImage) {
    if (addedCount >= kMaxAddedFonts) return 0;
    if (fontImage.size() < static_cast<size_t>(kAddedGlyphsAt)) {
        Refuse("Added font", "shorter than its tables");
        return 0;
    }
    AddedFont font;
    font.height = fontImage[kAddedHeightAt];
    font.cellWidth = fontImage[kAddedCellWidthAt];
    font.rowBytes = font.cellWidth / 2;
    font.rowPixels = font.rowBytes * 2;
    font.glyphBytes = ReadLittleEndian32(&fontImage[kAddedGlyphBytesAt]);
    if (static_cast<size_t>(font.rowBytes) * font.height > font.glyphBytes) {
        Refuse("Added font", "glyphs smaller than their rows");
        return 0;
    }
    const size_t glyphArea = fontImage.size() - kAddedGlyphsAt;
    font.glyphCount =
        font.glyphBytes == 0 ? 256 : std::min<size_t>(256, glyphArea / font.glyphBytes);
    font.image = std::move(fontImage);

    addedFonts[addedCount] = std::move(font);
    currentAdded = addedCount++;
    return kAddedFontBase + addedCount;
}

void SelectFont(int identifier) {
    if (identifier >= 1 && identifier <= startupCount) {
        currentStartup = identifier - 1;
    } else if (identifier > kAddedFontBase && identifier <= kAddedFontBase + addedCount) {
        currentAdded = identifier - kAddedFontBase - 1;
    }
}

int StartupFontCount() {
    return startupCount;
}
int AddedFontCount() {
    return addedCount;
}

// ---- Target, clip window and spacing ----

void SetTextTarget(void* base, int width, int height, int stride, int bytesPerPixel) {
    const bool usable = base && width > 0 && height > 0 &&
                        (bytesPerPixel == 1 || bytesPerPixel == 2 || bytesPerPixel == 4);
    target = TextTarget{usable ? static_cast<uint8_t*>(base) : nullptr, std::max(width, 0),
                        std::max(height, 0), stride, bytesPerPixel};
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, target.width);
    clip.bottom = std::min(clip.bottom, target.height);
}

void PushTextClip(int left, int top, int right, int bottom, int wrapMode) {
    // A full stack keeps its depth: the newest saved window makes room for this one.
    if (clipDepth < kTextClipStackDepth) {
        clipStack[clipDepth++] = clip;
    } else {
        clipStack[kTextClipStackDepth - 1] = clip;
    }
    clip = TextClipWindow{left, top, right, bottom, wrapMode};
}

void PopTextClip() {
    if (clipDepth > 0) clip = clipStack[--clipDepth];
}

TextClipWindow CurrentTextClip() {
    return clip;
}

void SetSpacing(int pixels) {
    TextSpacing = pixels;
}

// ---- Measuring ----

namespace {

// How far letter b may move left under letter a: the largest shift of at most maxShift
// columns whose overlapping inked pixels cost less than `limit`, each pair costing
// pairBase − va − vb. The last `shift` columns of a's advance are compared with b's first.
template <typename PixelA, typename PixelB>
int KerningShift(int widthA, int height, int maxShift, int pairBase, int limit, PixelA pixelA,
                 PixelB pixelB) {
    int accepted = 0;
    for (int shift = 1; shift <= maxShift; ++shift) {
        int cost = 0;
        for (int row = 0; row < height; ++row)
            for (int k = 0; k < shift; ++k) {
                const int va = pixelA(row, widthA - shift + k);
                const int vb = pixelB(row, k);
                if (va && vb) cost += pairBase - va - vb;
            }
        if (cost >= limit) break;
        accepted = shift;
    }
    return accepted;
}

} // namespace

int CharAdvance(uint8_t a, uint8_t b) {
    const StartupFont* font = CurrentStartup();
    if (!font) return 0;
    const int width = font->widths[a];
    if (!KerningOn || !BothKerningLetters(a, b)) return width + TextSpacing;
    const int maxShift = font->cellWidth > kNarrowCell ? 2 : 1;
    const int shift = font->kerning.Get(a, b, [&] {
        return KerningShift(
            width, font->height, maxShift, kStartupPairBase, kStartupShiftLimit,
            [&](int row, int column) { return font->Pixel(a, row, column); },
            [&](int row, int column) { return font->Pixel(b, row, column); });
    });
    return width - shift + TextSpacing;
}

int AddedCharAdvance(uint8_t a, uint8_t b) {
    const AddedFont* font = CurrentAdded();
    if (!font) return 0;
    const int width = font->Width(a);
    if (!KerningOn || !BothKerningLetters(a, b)) return width + TextSpacing;
    const int shift = font->kerning.Get(a, b, [&] {
        const uint8_t* glyphA = font->Glyph(a);
        const uint8_t* glyphB = font->Glyph(b);
        return KerningShift(
            width, font->height, (font->cellWidth - kAddedCellMargin) / kAddedCellPerShift,
            kAddedPairBase, font->height / 2 + kAddedShiftLimitBase,
            [&](int row, int column) { return font->Pixel(glyphA, row, column); },
            [&](int row, int column) { return font->Pixel(glyphB, row, column); });
    });
    // Kerned pairs get one pixel more, so letters that cannot close up stand a little apart.
    return width - shift + TextSpacing + 1;
}

// The trailing pixel leaves room for the shadow colour the start-up fonts draw at the right.
int TextWidth(const std::string& text) {
    return MeasureText(text, kStartupMeasure) + 1;
}

int FontHeight() {
    const StartupFont* font = CurrentStartup();
    return font ? font->height : 0;
}

int AddedTextWidth(const std::string& text) {
    return MeasureText(text, kAddedMeasure);
}

int AddedFontHeight() {
    const AddedFont* font = CurrentAdded();
    return font ? font->height : 0;
}

// ---- Drawing ----

int DrawText(int x, int y, const std::string& text) {
    if (!CurrentStartup() || !target.base) return 0;
    return DrawFitted(x, text, kStartupMeasure, [&](const std::string& run) {
        switch (target.bytesPerPixel) {
        case 1:
            return DrawStartupRun<uint8_t>(x, y, run);
        case 2:
            return DrawStartupRun<uint16_t>(x, y, run);
        default:
            return DrawStartupRun<uint32_t>(x, y, run);
        }
    });
}

int DrawTextCentred(int x, int y, const std::string& text) {
    return DrawText(x - TextWidth(text) / 2, y, text);
}

int DrawAddedText(int x, int y, const std::string& text) {
    if (!CurrentAdded() || !target.base || target.bytesPerPixel == 1) return 0;
    return DrawFitted(x, text, kAddedMeasure, [&](const std::string& run) {
        if (target.bytesPerPixel == 4) return DrawAddedRun<Blend32>(x, y, run);
        if (Green5Bits) return DrawAddedRun<Blend16<5>>(x, y, run);
        return DrawAddedRun<Blend16<6>>(x, y, run);
    });
}

int DrawAddedTextMask(int x, int y, const std::string& text) {
    if (!CurrentAdded() || !target.base || target.bytesPerPixel != 1) return 0;
    return DrawFitted(x, text, kAddedMeasure,
                      [&](const std::string& run) { DrawAddedRun<BlendMask>(x, y, run); });
}
