// fontmaker: renders a TrueType/OpenType font with FreeType, or a dot pattern file, into one
// of the game's ".fnt" formats for code page 866.
//
//   fontmaker startup FONT HEIGHT OUTPUT [options]   2-bit face + drop shadow, cells <= 16 wide
//   fontmaker added   FONT HEIGHT OUTPUT [options]   16 coverage levels
//   fontmaker dots    PATTERNS HEIGHT OUTPUT [--dot-pitch N] [--dot-glow N]
//
// HEIGHT is the line height in pixels; the largest type size whose real glyph boxes (accented
// capitals included) fit it is chosen unless --pixel-size says otherwise. Options:
//   --pixel-size N      type size in pixels per em
//   --hinting MODE      auto (FreeType's own auto-hinter, the default), native (the font's
//                       instructions) or none
//   --embolden N        thicken outlines by N/64 pixel
//   --gamma G           added fonts: coverage^(1/G), so G > 1 darkens thin strokes
//   --widths MODE       advance (the font's advances, the default) or ink (tight boxes)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cp866.h"
#include "FontImage.h"
#include "platform/kernel.h"

using namespace fontmaker;

namespace {

constexpr int kFirstCode = 32;
constexpr uint8_t kBlankCode = 32;
constexpr uint8_t kNoBreakSpace = 255;
constexpr int kMaxStartupCell = 16;
// The drop shadow lies one pixel right of and below each face pixel, so it adds one row to the
// line height and one column to the cell.
constexpr int kShadowOffset = 1;
// In start-up cells face pixels get value 1 and shadow pixels value 2, and the file holds two bits
// per pixel.
constexpr int kFaceValue = 1;
constexpr int kShadowValue = 2;
constexpr int kFullCoverage = 15;
// Mono rendering gives coverage 0 or 255 (see Render), so this threshold turns it into face or
// empty.
constexpr int kMonoThreshold = 128;
// FreeType's 26.6 fixed point: 64 units per pixel.
constexpr int kSubpixelsPerPixel = 64;
// Smallest type size tried when searching a scalable font.
constexpr int kSmallestPixelSize = 4;
// Some technical faces have blanks too narrow to part words at a few pixels per em.
constexpr double kMinimumBlankPerEm = 0.3;
// Engine spacing added after every character: the stored advances leave it out.
constexpr int kEngineSpacing = 1;

// Startup goes to the start-up file; Added and Dots both end in the added file format.
enum class Kind { Startup, Added, Dots };
enum class Hinting { Auto, Native, None };

// pixelSize 0 means ChoosePixelSize picks the size; gamma 1 keeps coverage linear.
struct Options {
    Kind kind = Kind::Added;
    std::string source;
    int height = 0;
    std::string output;
    int pixelSize = 0;
    Hinting hinting = Hinting::Auto;
    int embolden = 0;
    double gamma = 1.0;
    bool inkWidths = false;
    int dotPitch = 2;
    int dotGlow = 0;
};

// Every error goes through here as an exception; main prints it and exits with 1.
[[noreturn]] void Fail(const std::string& message) {
    throw std::runtime_error(message);
}

// Rejects empty text, trailing characters and values outside ±1000; "12px" fails because end stops
// on the p.
int ParseInt(const std::string& text, const char* what) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < -1000 || value > 1000) Fail(std::string("bad ") + what);
    return static_cast<int>(value);
}

Options ParseOptions(int argc, char** argv) {
    if (argc < 5) Fail("usage: fontmaker startup|added|dots SOURCE HEIGHT OUTPUT [options]");
    Options options;
    const std::string kind = argv[1];
    if (kind == "startup")
        options.kind = Kind::Startup;
    else if (kind == "added")
        options.kind = Kind::Added;
    else if (kind == "dots")
        options.kind = Kind::Dots;
    else
        Fail("unknown kind " + kind);
    options.source = argv[2];
    options.height = ParseInt(argv[3], "height");
    options.output = argv[4];
    if (options.height < 4 || options.height > 64) Fail("height must be 4 to 64 pixels");
    // Options come as name and value pairs, so a name at the end of the line with no value fails;
    // every option is accepted for every kind, and any --widths value other than ink keeps advance
    // widths.
    for (int i = 5; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) Fail("missing value for " + name);
        const std::string value = argv[++i];
        if (name == "--pixel-size")
            options.pixelSize = ParseInt(value, "pixel size");
        else if (name == "--embolden")
            options.embolden = ParseInt(value, "embolden");
        else if (name == "--dot-pitch")
            options.dotPitch = ParseInt(value, "dot pitch");
        else if (name == "--dot-glow")
            options.dotGlow = ParseInt(value, "dot glow");
        else if (name == "--gamma")
            options.gamma = std::atof(value.c_str());
        else if (name == "--widths")
            options.inkWidths = value == "ink";
        else if (name == "--hinting") {
            if (value == "auto")
                options.hinting = Hinting::Auto;
            else if (value == "native")
                options.hinting = Hinting::Native;
            else if (value == "none")
                options.hinting = Hinting::None;
            else
                Fail("unknown hinting " + value);
        } else {
            Fail("unknown option " + name);
        }
    }
    // Also rejects a --gamma that atof could not read, since it yields 0.
    if (options.gamma <= 0) Fail("gamma must be positive");
    // The glow is written as a pixel level of the 16-level added font, hence 0–15.
    if (options.dotPitch < 1 || options.dotGlow < 0 || options.dotGlow > kFullCoverage)
        Fail("bad dot settings");
    return options;
}

// A rendered glyph: its coverage box relative to the pen position and the baseline.
struct InkGlyph {
    bool present = false;
    int left = 0; // columns right of the pen
    int top = 0;  // rows above the baseline
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage; // 0–255, width × rows

    // Columns the glyph is moved right so that nothing lies left of the pen.
    int Shift() const { return std::max(0, -left); }
    // Right edge of the ink after the shift, 0 for a glyph with no bitmap: left 1 and width 5 give
    // 6, and left -2 and width 5 give 2 - 2 + 5 = 5.
    int InkRight() const { return width ? Shift() + left + width : 0; }
    // Signed row of the lowest ink relative to the baseline: top 9 with 12 rows gives -3, a
    // descender of three rows.
    int Bottom() const { return top - rows; }
};

// FreeType with every setting that changes the output fixed here, so that the result does not
// depend on the environment (FREETYPE_PROPERTIES, distribution defaults).
class Renderer {
  public:
    // Every property is set on the library before the face is opened: TrueType interpreter, CFF
    // hinting engine, stem darkening and the auto-hinter's script are all pinned.
    Renderer(const std::string& path, const Options& options) : options_(options) {
        if (FT_Init_FreeType(&library_)) Fail("FreeType did not start");
        FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
        FT_Property_Set(library_, "truetype", "interpreter-version", &interpreter);
        FT_UInt engine = FT_HINTING_ADOBE;
        FT_Property_Set(library_, "cff", "hinting-engine", &engine);
        FT_Bool noDarkening = 1;
        FT_Property_Set(library_, "cff", "no-stem-darkening", &noDarkening);
        FT_Property_Set(library_, "autofitter", "no-stem-darkening", &noDarkening);
        FT_UInt script = FT_AUTOHINTER_SCRIPT_LATIN;
        FT_Property_Set(library_, "autofitter", "default-script", &script);
        if (FT_New_Face(library_, path.c_str(), 0, &face_)) Fail("cannot open font " + path);
        // Characters are looked up by the Unicode code points that Cp866ToUnicode gives.
        if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE)) Fail("font has no Unicode map");
    }
    ~Renderer() {
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    // The destructor frees the face and the library, so a copy would free them twice.
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Sets the type size; `pixelWidth` narrows the glyphs without changing their height.
    void SetSize(int pixelSize, int pixelWidth = 0) {
        // Scalable faces take width and height separately: SetSize(14, 12) keeps 14-pixel-high
        // type but narrows it as if set at 12.
        if (FT_IS_SCALABLE(face_)) {
            if (FT_Set_Pixel_Sizes(face_, pixelWidth ? pixelWidth : pixelSize, pixelSize))
                Fail("cannot set size");
            return;
        }
        // Bitmap faces can only pick an existing strike; y_ppem is in 1/64 pixel, so (y_ppem + 32)
        // / 64 rounds it, e.g. 840 gives 13. pixelWidth has no effect here.
        for (int i = 0; i < face_->num_fixed_sizes; ++i)
            if ((face_->available_sizes[i].y_ppem + 32) / kSubpixelsPerPixel == pixelSize) {
                FT_Select_Size(face_, i);
                return;
            }
        Fail("bitmap font has no strike of " + std::to_string(pixelSize) + " pixels");
    }
    bool Scalable() const { return FT_IS_SCALABLE(face_); }
    std::vector<int> StrikeSizes() const {
        std::vector<int> sizes;
        for (int i = 0; i < face_->num_fixed_sizes; ++i)
            sizes.push_back((face_->available_sizes[i].y_ppem + 32) / kSubpixelsPerPixel);
        return sizes;
    }

    InkGlyph Render(char32_t codePoint, bool mono) {
        InkGlyph glyph;
        const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        // Index 0 means the face lacks the character; a glyph that fails to load or render is
        // likewise returned as not present, and callers skip it.
        if (index == 0) return glyph;
        if (FT_Load_Glyph(face_, index, LoadFlags(mono))) return glyph;
        FT_GlyphSlot slot = face_->glyph;
        // Emboldening works on outlines only, so bitmap strikes ignore --embolden.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && options_.embolden)
            FT_Outline_Embolden(&slot->outline, options_.embolden);
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.present = true;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        // The advance grows by the emboldening (both in 1/64 pixel) and is rounded to whole
        // pixels: 620 becomes (620 + 32) / 64 = 10.
        glyph.advance = static_cast<int>(
            (slot->advance.x + options_.embolden + kSubpixelsPerPixel / 2) / kSubpixelsPerPixel);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        for (int y = 0; y < glyph.rows; ++y) {
            // Rows are stepped by pitch, which FreeType may make negative for bottom-up bitmaps.
            const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < glyph.width; ++x) {
                uint8_t value;
                // Mono bitmaps pack eight pixels per byte, high bit first; they are expanded to 0
                // or 255 so both modes yield the same coverage form.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    value = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                else
                    value = row[x];
                glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
            }
        }
        return glyph;
    }

  private:
    FT_Int32 LoadFlags(bool mono) const {
        FT_Int32 flags = FT_LOAD_DEFAULT;
        // Embedded bitmaps are skipped in scalable fonts so every glyph comes from the hinted
        // outline.
        if (Scalable()) flags |= FT_LOAD_NO_BITMAP;
        switch (options_.hinting) {
        case Hinting::Auto:
            flags |= FT_LOAD_FORCE_AUTOHINT;
            break;
        case Hinting::Native:
            flags |= FT_LOAD_NO_AUTOHINT;
            break;
        case Hinting::None:
            flags |= FT_LOAD_NO_HINTING;
            break;
        }
        // The hinting target follows the render mode: mono for start-up fonts, light for
        // auto-hinted grey, normal otherwise.
        if (mono)
            flags |= FT_LOAD_TARGET_MONO;
        else if (options_.hinting == Hinting::Auto)
            flags |= FT_LOAD_TARGET_LIGHT;
        else
            flags |= FT_LOAD_TARGET_NORMAL;
        return flags;
    }

    // Held by reference: the Options passed in must outlive the Renderer.
    const Options& options_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// top and bottom come only from glyphs that have rows and that SizesTheCell accepts; with none,
// both stay 0.
struct RenderedSet {
    std::array<InkGlyph, 256> glyphs;
    int top = 0;    // highest row above the baseline among the sizing glyphs
    int bottom = 0; // lowest (negative below the baseline)
};

// With ink widths a glyph with a bitmap is placed flush at the pen, so Shift is 0 and InkRight
// equals its width.
InkGlyph RenderCode(Renderer& renderer, int code, const Options& options, bool mono) {
    InkGlyph glyph = renderer.Render(Cp866ToUnicode(static_cast<uint8_t>(code)), mono);
    // Tight widths drop the side bearings; the engine's spacing alone separates the letters.
    if (options.inkWidths && glyph.width) glyph.left = 0;
    return glyph;
}

// Renders codes 32–255 at the size already set on the renderer; pixelSize only sets the minimum
// blank. The first sizing glyph seeds top and bottom, and later ones widen them.
RenderedSet RenderAll(Renderer& renderer, const Options& options, bool mono, int pixelSize) {
    RenderedSet set;
    bool any = false;
    for (int code = kFirstCode; code < 256; ++code) {
        InkGlyph& glyph = set.glyphs[code];
        glyph = RenderCode(renderer, code, options, mono);
        if (!glyph.present || !glyph.rows || !SizesTheCell(static_cast<uint8_t>(code))) continue;
        set.top = any ? std::max(set.top, glyph.top) : glyph.top;
        set.bottom = any ? std::min(set.bottom, glyph.Bottom()) : glyph.Bottom();
        any = true;
    }
    InkGlyph& blank = set.glyphs[kBlankCode];
    // At 13 pixels per em the blank is at least ceil(3.9) = 4 pixels.
    blank.advance =
        std::max(blank.advance, static_cast<int>(std::ceil(pixelSize * kMinimumBlankPerEm)));
    // Code 255 is the no-break space; a font without one gets a copy of the widened blank.
    if (!set.glyphs[kNoBreakSpace].present) set.glyphs[kNoBreakSpace] = blank;
    return set;
}

// The largest size whose letters, with the shadow row, fit the line height.
int ChoosePixelSize(Renderer& renderer, const Options& options, int shadow, bool mono) {
    // An explicit --pixel-size is returned without measuring.
    if (options.pixelSize) return options.pixelSize;
    std::vector<int> sizes;
    if (renderer.Scalable()) {
        // Scalable faces are tried from twice the height down to 4 pixels, bitmap strikes from
        // largest to smallest, and the first that fits wins, so the result is the largest fit.
        for (int size = options.height * 2; size >= kSmallestPixelSize; --size)
            sizes.push_back(size);
    } else {
        sizes = renderer.StrikeSizes();
        std::sort(sizes.rbegin(), sizes.rend());
    }
    for (int size : sizes) {
        renderer.SetSize(size);
        const RenderedSet set = RenderAll(renderer, options, mono, size);
        // With height 12 and the start-up shadow of 1, top 9 and bottom -3 need 13 rows, so the
        // next smaller size is tried.
        if (set.top - set.bottom + shadow <= options.height) return size;
    }
    Fail("no size of this font fits " + std::to_string(options.height) + " rows");
}

// Advance stored in the file: the engine adds its spacing after every character, and the
// start-up fonts' drop shadow falls into that spacing.
int StoredWidth(const InkGlyph& glyph, const Options& options) {
    // Ink widths give just the ink's right edge. Otherwise the larger of the ink and the advance
    // less the engine spacing: advance 8, no shift and ink to 7 store 7, and the engine's 1
    // restores 8.
    if (options.inkWidths && glyph.width) return glyph.InkRight();
    return std::max(glyph.InkRight(), glyph.advance + glyph.Shift() - kEngineSpacing);
}

// Places every rendered glyph into a cell with the baseline at a common row.
// `shadow` is the drop shadow's reach below and right of the ink.
CellFont LayOut(const RenderedSet& set, const Options& options, int cellWidth, int shadow,
                const std::function<uint8_t(uint8_t)>& level) {
    CellFont font;
    font.height = options.height;
    font.cellWidth = cellWidth;
    // Unused rows are split with the smaller half above: height 16, top 11, bottom -3 and shadow 1
    // leave spare 1 and baseline row 11, so a glyph with top 11 starts at row 0.
    const int spare = options.height - (set.top - set.bottom + shadow);
    font.baseline = set.top + spare / 2;
    for (int code = kFirstCode; code < 256; ++code) {
        const InkGlyph& ink = set.glyphs[code];
        CellGlyph& cell = font.glyphs[code];
        if (!ink.present) continue;
        cell.present = true;
        cell.pixels.assign(static_cast<size_t>(cellWidth) * font.height, 0);
        const int firstRow = font.baseline - ink.top;
        // Never negative, because Shift cancels a negative left.
        const int firstColumn = ink.Shift() + ink.left;
        for (int y = 0; y < ink.rows; ++y)
            for (int x = 0; x < ink.width; ++x) {
                const int row = firstRow + y, column = firstColumn + x;
                // Ink beyond the cell's bottom or right edge is dropped; this is where glyphs that
                // SizesTheCell leaves out, such as box drawing, are clipped to the cell.
                if (row < 0 || row >= font.height || column >= cellWidth) continue;
                cell.pixels[row * cellWidth + column] = level(ink.coverage[y * ink.width + x]);
            }
        // Clamped to 0–255, the range CheckCells accepts and the writers store in one byte.
        cell.width = std::clamp(StoredWidth(ink, options), 0, 255);
    }
    return font;
}

// Rounds up to a multiple of step: RoundUp(10, 4) is 12.
int RoundUp(int value, int step) {
    return (value + step - 1) / step * step;
}

CellFont MakeStartupFont(const Options& options) {
    Renderer renderer(options.source, options);
    // Sizes are measured with mono rendering and one shadow row, as the final glyphs are drawn.
    const int size = ChoosePixelSize(renderer, options, kShadowOffset, true);
    renderer.SetSize(size);
    RenderedSet set = RenderAll(renderer, options, true, size);
    // The widest letters (Ш, Щ, Ж, W, ...) are narrowed, never cut, to keep within the cell.
    for (int code = kFirstCode; code < 256; ++code) {
        InkGlyph& glyph = set.glyphs[code];
        // A glyph whose ink plus shadow overruns 16 columns is re-rendered one pixel narrower at a
        // time, down to half the type size: at size 14, widths 13 to 7 are tried. The full size is
        // set again before the next code.
        for (int width = size - 1;
             glyph.InkRight() + kShadowOffset > kMaxStartupCell && width >= size / 2; --width) {
            renderer.SetSize(size, width);
            glyph = RenderCode(renderer, code, options, true);
        }
        renderer.SetSize(size);
    }
    int widest = 0;
    for (const InkGlyph& glyph : set.glyphs)
        widest = std::max(widest, glyph.InkRight());
    // Cell width is ink plus shadow rounded up to a multiple of 4 and capped at 16: widest 9 gives
    // 12.
    const int cellWidth = std::min(RoundUp(widest + kShadowOffset, 4), kMaxStartupCell);
    CellFont font = LayOut(set, options, cellWidth, kShadowOffset,
                           [](uint8_t c) { return c >= kMonoThreshold ? kFaceValue : 0; });
    // A one-pixel drop shadow right and below every face pixel, in the second colour.
    for (CellGlyph& glyph : font.glyphs) {
        if (!glyph.present) continue;
        // Shadows are read from the unshadowed pixels and written to a copy, so a shadow casts no
        // further shadow; only empty pixels take it, and row 0 and column 0 never do.
        std::vector<uint8_t> shaded = glyph.pixels;
        for (int row = kShadowOffset; row < font.height; ++row)
            for (int column = kShadowOffset; column < cellWidth; ++column) {
                uint8_t& pixel = shaded[row * cellWidth + column];
                if (!pixel &&
                    glyph.pixels[(row - kShadowOffset) * cellWidth + column - kShadowOffset] ==
                        kFaceValue)
                    pixel = kShadowValue;
            }
        glyph.pixels = std::move(shaded);
    }
    std::fprintf(stderr, "%s: %d px type, cells %d x %d, baseline row %d\n", options.output.c_str(),
                 size, cellWidth, font.height, font.baseline);
    return font;
}

CellFont MakeAddedFont(const Options& options) {
    Renderer renderer(options.source, options);
    // Added fonts render in grey and have no shadow row.
    const int size = ChoosePixelSize(renderer, options, 0, false);
    renderer.SetSize(size);
    const RenderedSet set = RenderAll(renderer, options, false, size);
    int widest = 0;
    for (const InkGlyph& glyph : set.glyphs)
        widest = std::max(widest, glyph.InkRight());
    // An even width of at least 2, since AddedFontImage packs two pixels per byte.
    const int cellWidth = std::max(2, RoundUp(widest, 2));
    const double exponent = 1.0 / options.gamma;
    // Coverage maps to 0–15 through the gamma: 128 gives lround(15 × 0.502) = 8 at gamma 1 and
    // lround(15 × 0.709) = 11 at gamma 2.
    CellFont font = LayOut(set, options, cellWidth, 0, [&](uint8_t c) {
        return static_cast<uint8_t>(std::lround(kFullCoverage * std::pow(c / 255.0, exponent)));
    });
    std::fprintf(stderr, "%s: %d px type, cells %d x %d, baseline row %d\n", options.output.c_str(),
                 size, cellWidth, font.height, font.baseline);
    return font;
}

// ---- Dot patterns ----

// A pattern file holds, for each character, a line ":" + the character (or ":space"), then
// one line per dot row of "#" (lit) and "." (dark); lines starting with "//" are comments.
struct DotPattern {
    std::vector<std::string> rows;
};

// dotRows receives the row count shared by all defined characters.
std::array<DotPattern, 256> ReadDotPatterns(const std::string& path, int& dotRows) {
    std::ifstream in(path);
    if (!in) Fail("cannot open " + path);
    std::array<DotPattern, 256> patterns;
    DotPattern* current = nullptr;
    dotRows = 0;
    std::string line;
    int lineNumber = 0;
    const auto where = [&] { return path + ":" + std::to_string(lineNumber) + ": "; };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Strips a carriage return so files with CRLF endings read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind with position 0 tests whether the line starts with //.
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (line[0] == ':') {
            const std::string name = line.substr(1);
            char32_t codePoint = U' ';
            if (name != "space") {
                size_t at = 0;
                codePoint = DecodeUtf8(name, at);
                // The whole name must decode to a single character, so ":ab" is rejected.
                if (at != name.size()) Fail(where() + "one character per pattern");
            }
            const int code = UnicodeToCp866(codePoint);
            if (code < 0) Fail(where() + "character not in code page 866");
            current = &patterns[code];
            // A second header for a character that already has rows fails.
            if (!current->rows.empty()) Fail(where() + "character defined twice");
            continue;
        }
        if (!current) Fail(where() + "dots before the first character line");
        if (line.find_first_not_of("#.") != std::string::npos) Fail(where() + "only # and .");
        // Each row must match the length of that character's first row; different characters may
        // have different widths.
        if (!current->rows.empty() && current->rows[0].size() != line.size())
            Fail(where() + "rows of one character differ in length");
        current->rows.push_back(line);
    }
    for (const DotPattern& pattern : patterns) {
        if (pattern.rows.empty()) continue;
        // The first defined character in code order sets the row count every other one must match.
        if (dotRows == 0) dotRows = static_cast<int>(pattern.rows.size());
        if (static_cast<int>(pattern.rows.size()) != dotRows)
            Fail(path + ": every character needs the same number of rows");
    }
    // A file with headers but no rows also ends here.
    if (dotRows == 0) Fail(path + ": no characters");
    return patterns;
}

CellFont MakeDotFont(const Options& options) {
    int dotRows = 0;
    const std::array<DotPattern, 256> patterns = ReadDotPatterns(options.source, dotRows);
    const int pitch = options.dotPitch;
    // Dots stand pitch pixels apart, so 7 rows at pitch 2 span 13 pixels.
    const int span = (dotRows - 1) * pitch + 1;
    if (span > options.height) Fail("the dots do not fit the height");
    size_t widestPattern = 0;
    for (const DotPattern& pattern : patterns)
        if (!pattern.rows.empty()) widestPattern = std::max(widestPattern, pattern.rows[0].size());
    CellFont font;
    font.height = options.height;
    // The widest pattern sets the cell for all: five columns at pitch 2 give (5 - 1) × 2 + 2 = 10,
    // already even.
    font.cellWidth = RoundUp(static_cast<int>(widestPattern - 1) * pitch + 2, 2);
    // The dots are centred vertically and the baseline is the row below the last dot row: height
    // 16 and span 13 give first row 1 and baseline 14.
    const int firstRow = (options.height - span) / 2;
    font.baseline = firstRow + span;
    for (int code = kFirstCode; code < 256; ++code) {
        const DotPattern& pattern = patterns[code];
        if (pattern.rows.empty()) continue;
        CellGlyph& glyph = font.glyphs[code];
        glyph.present = true;
        glyph.pixels.assign(static_cast<size_t>(font.cellWidth) * font.height, 0);
        const int columns = static_cast<int>(pattern.rows[0].size());
        // Writes are clipped to the cell and only raise a pixel, so glow never dims a lit dot or a
        // brighter neighbour's glow.
        const auto light = [&](int row, int column, int level) {
            if (row < 0 || row >= font.height || column < 0 || column >= font.cellWidth) return;
            uint8_t& pixel = font.At(code, column, row);
            pixel = static_cast<uint8_t>(std::max<int>(pixel, level));
        };
        for (int r = 0; r < dotRows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (pattern.rows[r][c] != '#') continue;
                // Dot r, c sits at row firstRow + r × pitch and column c × pitch, so the leftmost
                // dots are at column 0.
                const int row = firstRow + r * pitch, column = c * pitch;
                light(row, column, kFullCoverage);
                if (options.dotGlow) {
                    light(row - 1, column, options.dotGlow);
                    light(row + 1, column, options.dotGlow);
                    light(row, column - 1, options.dotGlow);
                    light(row, column + 1, options.dotGlow);
                }
            }
        // With the engine's spacing this leaves one dark dot column between characters.
        glyph.width = (columns - 1) * pitch + 1 + pitch;
    }
    // As with rendered fonts, the no-break space falls back to a copy of the blank when no pattern
    // names it.
    if (!font.glyphs[kNoBreakSpace].present) font.glyphs[kNoBreakSpace] = font.glyphs[kBlankCode];
    return font;
}

// The text from LastSaveFailure is added to the message.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!WriteFileAtomically(path, bytes.data(), bytes.size()))
        Fail("cannot write " + path + ": " + LastSaveFailure());
}

} // namespace

// Fonts are checked before any bytes are written, so a failed check throws before WriteFile is
// reached.
int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        std::vector<uint8_t> bytes;
        if (options.kind == Kind::Startup) {
            const CellFont font = MakeStartupFont(options);
            if (const std::string problem = CheckStartupFont(font); !problem.empty()) Fail(problem);
            bytes = StartupFontFile(font);
        } else {
            const CellFont font =
                options.kind == Kind::Dots ? MakeDotFont(options) : MakeAddedFont(options);
            if (const std::string problem = CheckAddedFont(font); !problem.empty()) Fail(problem);
            bytes = AddedFontImage(font);
        }
        WriteFile(options.output, bytes);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fontmaker: %s\n", error.what());
        return 1;
    }
}
