// Part of ImageScript (its run state in ImageScriptRun.h): the text and effect commands. Printing
// with the program's fonts, blur, emboss, drop shadow and outer glow over the source, the canvas
// and the alpha map.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/DirectText.h"
#include "resources/data5.h"
#include "resources/filters.h"
#include "resources/ImageScriptRun.h"
#include "services/Ulog.h"

namespace {

constexpr int kCanvasBytesPerPixel = 4;
constexpr int kMaskBytesPerPixel = 1;
// An added font's printed box is this much wider than its text.
constexpr int kAddedPrintExtraWidth = 2;
// Blur passes beyond this change nothing a player could see, and only cost load time.
constexpr int kMaxBlurPasses = 255;
// How far shadows and glows may spread beyond the shape they follow.
constexpr int kMaxEffectSpread = 512;
// Emboss strengths and offsets are signed bytes.
constexpr int kSignedByteMin = -128;
constexpr int kSignedByteMax = 127;
constexpr int kDefaultEmbossRadius = 1;
// Text positions beyond this lie far outside any canvas; keeping them here keeps the font
// engine's arithmetic in range.
constexpr int64_t kTextCoordinateLimit = int64_t{1} << 24;
constexpr int kFullCoverage = 255;
constexpr int kColourChannels = 3;

std::vector<std::string> SplitValues(const std::string& value) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        parts.push_back(value.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// One to `most` comma-separated integers.
std::vector<int> ParseInts(const std::string& value, size_t most) {
    const std::vector<std::string> parts = SplitValues(value);
    if (parts.size() > most) throw EScriptError("too many values: " + value);
    std::vector<int> numbers;
    for (const std::string& part : parts)
        numbers.push_back(ParseScriptInt(part));
    return numbers;
}

int OrDefault(int setting, int fallback) {
    return setting == kUnsetEffect ? fallback : setting;
}

int ClampedInt(int64_t value, int64_t limit) {
    return static_cast<int>(std::clamp<int64_t>(value, -limit, limit));
}

bool AddedFont(const TLayer& p) {
    return p.Font <= -1;
}

// Selects the line's font and applies its spacing and kerning.
void PrepareFont(const TLayer& p) {
    if (AddedFont(p)) {
        SelectFont(p.Font >= -kMaxAddedFonts ? kAddedFontBase - p.Font : 0);
    } else {
        SelectFont(p.Font);
    }
    SetSpacing(p.Spacing);
    KerningOn = p.Kerning;
}

int MeasureText(const TLayer& p) {
    return AddedFont(p) ? AddedTextWidth(p.Text) : TextWidth(p.Text);
}

// The font engine is shared with every screen: the script draws into its own bitmaps and leaves
// the colours, spacing, kerning, clip window and target as it found them, so no screen draws
// with a script's colours or into a script's released bitmap.
class TextEngineScope {
  public:
    TextEngineScope() : addedColour_(AddedTextColour), spacing_(TextSpacing), kerning_(KerningOn) {
        std::copy(std::begin(TextColours), std::end(TextColours), colours_);
    }
    ~TextEngineScope() {
        if (pushed_) {
            SetTextTarget(nullptr, 0, 0, 0, kCanvasBytesPerPixel);
            PopTextClip();
        }
        std::copy(std::begin(colours_), std::end(colours_), TextColours);
        AddedTextColour = addedColour_;
        TextSpacing = spacing_;
        KerningOn = kerning_;
    }
    TextEngineScope(const TextEngineScope&) = delete;
    TextEngineScope& operator=(const TextEngineScope&) = delete;

    // Draws into `bitmap` (the whole bitmap as the clip window).
    void Target(PixelBitmap& bitmap, int bytesPerPixel) {
        PushTextClip(0, 0, bitmap.width, bitmap.height, 0);
        pushed_ = true;
        SetTextTarget(bitmap.bits.data(), bitmap.width, bitmap.height, bitmap.Stride(),
                      bytesPerPixel);
    }

  private:
    uint32_t colours_[3];
    uint32_t addedColour_;
    int spacing_;
    bool kerning_;
    bool pushed_ = false;
};

void SetStartupColours(const TLayer& p) {
    std::copy(std::begin(p.TextColour), std::end(p.TextColour), TextColours);
}

// ---- Blurs ----

int BlurPasses(const TLayer& p) {
    return std::clamp(p.BlurSecond, 0, kMaxBlurPasses);
}

// Runs the line's blur setting over a rectangle of 32-bit or 8-bit pixels; `beforePass` runs
// before each pass of the kernel blurs.
template <typename Pixel, typename BeforePass>
void RunBlurSetting(const TLayer& p, Pixel* firstRow, int stride, const FilterRect& rect,
                    BeforePass beforePass) {
    switch (p.BlurKind) {
    case kBlur48:
        for (int pass = 0; pass < BlurPasses(p); ++pass) {
            beforePass();
            Blur48(firstRow, stride, rect);
        }
        break;
    case kBlur04:
        for (int pass = 0; pass < BlurPasses(p); ++pass) {
            beforePass();
            Blur04(firstRow, stride, rect);
        }
        break;
    case kBlurDraft:
        BoxBlurH(firstRow, stride, rect, p.BlurFirst);
        BoxBlurV(firstRow, stride, rect, p.BlurSecond);
        break;
    default:
        break;
    }
}

bool BlurSet(const TLayer& p) {
    return p.BlurKind >= kBlur48 && p.BlurKind <= kBlurDraft;
}

// How far the line's blur setting can move coverage.
int BlurSpread(const TLayer& p) {
    switch (p.BlurKind) {
    case kBlur48:
    case kBlur04:
        return BlurPasses(p);
    case kBlurDraft:
        return std::clamp(std::max(p.BlurFirst, p.BlurSecond), 0, kMaxEffectSpread);
    default:
        return 0;
    }
}

// A rectangle given by corners that may lie anywhere, cut to a bitmap.
FilterRect ClampedRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const PixelBitmap& bitmap) {
    return FilterRect{static_cast<int>(std::max<int64_t>(x1, 0)),
                      static_cast<int>(std::max<int64_t>(y1, 0)),
                      static_cast<int>(std::min<int64_t>(x2, bitmap.width - 1)),
                      static_cast<int>(std::min<int64_t>(y2, bitmap.height - 1))};
}

uint32_t* ColourBits(PixelBitmap& bitmap) {
    return reinterpret_cast<uint32_t*>(bitmap.bits.data());
}

// ---- Shadow and glow ----

// A piece of the alpha map with an empty margin around it, so an effect can spread past the
// shape; (left, top) is where its first pixel lies on the canvas.
struct EffectMask {
    int64_t left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> values;
    FilterRect Whole() const { return {0, 0, width - 1, height - 1}; }
};

EffectMask CutMask(PixelBitmap& alpha, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int margin) {
    EffectMask mask;
    const FilterRect area = ClampedRect(x1, y1, x2, y2, alpha);
    if (area.x2 < area.x1 || area.y2 < area.y1) return mask;
    mask.left = area.x1 - margin;
    mask.top = area.y1 - margin;
    mask.width = area.x2 - area.x1 + 1 + 2 * margin;
    mask.height = area.y2 - area.y1 + 1 + 2 * margin;
    mask.values.assign(static_cast<size_t>(mask.width) * mask.height, 0);
    CopyMask(alpha.bits.data(), alpha.Stride(), area,
             mask.values.data() + static_cast<size_t>(margin) * mask.width + margin, mask.width);
    return mask;
}

// Blends `colour` into the canvas through the mask placed at (left, top). Where the shape itself
// is (the alpha map at that canvas pixel), the effect gives way, so a shadow or glow stays
// behind the shape whether it is drawn before or after it.
void PaintThroughMask(PixelBitmap& canvas, const PixelBitmap& shape, const EffectMask& mask,
                      int64_t left, int64_t top, uint32_t colour) {
    for (int my = 0; my < mask.height; ++my) {
        const int64_t y = top + my;
        if (y < 0 || y >= canvas.height) continue;
        uint32_t* row = PixelRow(canvas, static_cast<int>(y));
        const uint8_t* covered = shape.Row(static_cast<int>(y));
        const uint8_t* values = mask.values.data() + static_cast<size_t>(my) * mask.width;
        for (int mx = 0; mx < mask.width; ++mx) {
            const int64_t x = left + mx;
            if (x < 0 || x >= canvas.width || values[mx] == 0) continue;
            const int weight = values[mx] * (kFullCoverage - covered[x]) / kFullCoverage;
            if (weight == 0) continue;
            uint32_t& d = row[x];
            uint32_t result = 0;
            for (int c = 0; c < kColourChannels; ++c) {
                const int dc = static_cast<int>((d >> (8 * c)) & 0xFF);
                const int cc = static_cast<int>((colour >> (8 * c)) & 0xFF);
                result |= static_cast<uint32_t>(dc + weight * (cc - dc) / kFullCoverage) << (8 * c);
            }
            d = result;
        }
    }
}

} // namespace

bool ScriptRun::RunTextParameter(const std::string& name, const std::string& value) {
    if (name == "TEXT") {
        p.Text = value;
        std::replace(p.Text.begin(), p.Text.end(), '_', ' ');
    } else if (name == "FONT") {
        const int font = ParseScriptInt(value);
        if (font == 0) throw EScriptError("there is no font 0");
        p.Font = font;
    } else if (name == "TEXTCOLOR") {
        const std::vector<std::string> parts = SplitValues(value);
        if (parts.size() > 3) throw EScriptError("too many text colours: " + value);
        for (size_t i = 0; i < parts.size(); ++i)
            p.TextColour[i] = ParseScriptColour(parts[i]);
        if (parts.size() == 2) p.TextColour[2] = p.TextColour[1];
    } else if (name == "ALIGN") {
        const std::string align = UpperCase(value);
        p.Align = align == "CENTER"    ? TextAlign::Center
                  : align == "RIGHT"   ? TextAlign::Right
                  : align == "JUSTIFY" ? TextAlign::Justify
                                       : TextAlign::Left;
    } else if (name == "SPACING") {
        p.Spacing = ParseScriptInt(value);
    } else if (name == "BLUR(4/8)" || name == "BLUR(0/4)") {
        p.BlurKind = name == "BLUR(4/8)" ? kBlur48 : kBlur04;
        p.BlurSecond = ParseScriptInt(value);
    } else if (name == "BLUR(DRAFT)") {
        const std::vector<int> radii = ParseInts(value, 2);
        p.BlurKind = kBlurDraft;
        p.BlurFirst = radii[0];
        p.BlurSecond = radii.size() > 1 ? radii[1] : radii[0];
    } else if (name == "GLOW") {
        const std::vector<int> values = ParseInts(value, 2);
        p.BlurFirst = values[0];
        p.BlurSecond = values.size() > 1 ? values[1] : 0;
    } else if (name == "EMBOSS") {
        const std::vector<std::string> parts = SplitValues(value);
        if (parts.size() > 4) throw EScriptError("too many emboss values: " + value);
        p.OffsetX = ParseScriptInt(parts[0]);
        p.OffsetY = parts.size() > 1 ? ParseScriptInt(parts[1]) : p.OffsetX;
        p.EmbossRadius = parts.size() > 2 ? ParseScriptInt(parts[2]) : kDefaultEmbossRadius;
        const std::string mode = parts.size() > 3 ? UpperCase(parts[3]) : std::string();
        p.EmbossMode = mode == "LIGHT"   ? kEmbossLight
                       : mode == "DRAFT" ? kEmbossDraft
                                         : kEmbossSoft;
    } else if (name == "SHADOWX") {
        p.OffsetX = ParseScriptInt(value);
    } else if (name == "SHADOWY") {
        p.OffsetY = ParseScriptInt(value);
    } else if (name == "RUNBLUR") {
        RunBlur(value);
    } else if (name == "RUNEMBOSS") {
        RunEmboss(value);
    } else if (name == "SHADOW") {
        Shadow(ParseScriptColour(value));
    } else if (name == "OUTERGLOW") {
        OuterGlow(ParseScriptColour(value));
    } else {
        return false;
    }
    return true;
}

bool ScriptRun::RunTextKeyword(const std::string& keyword) {
    if (keyword == "KERNING") {
        p.Kerning = true;
    } else if (keyword == "DIRECT") {
        Direct();
    } else if (keyword == "PRINT") {
        Print();
    } else {
        return false;
    }
    return true;
}

void ScriptRun::Direct() {
    PixelBitmap& c = Canvas();
    TextEngineScope scope;
    PrepareFont(p);
    scope.Target(c, kCanvasBytesPerPixel);
    const int width = MeasureText(p);
    int64_t x = p.X1;
    if (p.Align == TextAlign::Right) x -= width;
    if (p.Align == TextAlign::Center) x -= width / 2;
    const int drawX = ClampedInt(x, kTextCoordinateLimit);
    const int drawY = ClampedInt(p.Y1, kTextCoordinateLimit);
    if (AddedFont(p)) {
        AddedTextColour = p.TextColour[0];
        DrawAddedText(drawX, drawY, p.Text);
    } else {
        SetStartupColours(p);
        DrawText(drawX, drawY, p.Text);
    }
}

void ScriptRun::Print() {
    Canvas();
    TextEngineScope scope;
    PrepareFont(p);
    const bool added = AddedFont(p);
    const int textWidth = MeasureText(p);
    int64_t width, height;
    if (p.X2 == -1 || p.Y2 == -1) {
        width = added ? textWidth + kAddedPrintExtraWidth : textWidth;
        height = added ? AddedFontHeight() : FontHeight();
    } else {
        width = int64_t{p.X2} - p.X1 + 1;
        height = int64_t{p.Y2} - p.Y1 + 1;
    }
    if (width <= 0 || height <= 0) throw EScriptError("the text box is empty");
    CheckImageSize(width, height);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    sourceWidth = w;
    sourceHeight = h;
    int64_t x1 = p.X1;
    if (p.Align == TextAlign::Center) x1 -= w / 2;
    if (p.Align == TextAlign::Right) x1 -= w;
    const int64_t x2 = x1 + w - 1, y2 = int64_t{p.Y1} + h - 1;
    if (x1 < INT32_MIN || x2 > INT32_MAX || y2 > INT32_MAX)
        throw EScriptError("the text box lies out of range");
    p.X1 = static_cast<int>(x1);
    p.X2 = static_cast<int>(x2);
    p.Y2 = static_cast<int>(y2);
    p.SX1 = p.SY1 = 0;
    p.SX2 = w - 1;
    p.SY2 = h - 1;
    ReleaseScriptBitmap(source);
    source = std::make_shared<PixelBitmap>(w, h, 32);
    const int offset = p.Align == TextAlign::Center  ? (w - 1 - textWidth) / 2
                       : p.Align == TextAlign::Right ? w - 1 - textWidth
                                                     : 0;
    if (!added) {
        p.Transp = Transparency::Black;
        p.Fit = FitMode::Clip;
        scope.Target(*source, kCanvasBytesPerPixel);
        SetStartupColours(p);
        DrawText(offset, 0, p.Text);
        return;
    }
    p.Transp = Transparency::Alpha;
    PixelBitmap& a = Alpha();
    const FilterRect box = ClampedRect(p.X1, p.Y1, p.X2, p.Y2, a);
    for (int y = box.y1; y <= box.y2; ++y)
        if (box.x1 <= box.x2) std::fill(a.Row(y) + box.x1, a.Row(y) + box.x2 + 1, 0);
    scope.Target(a, kMaskBytesPerPixel);
    DrawAddedTextMask(ClampedInt(int64_t{p.X1} + offset, kTextCoordinateLimit),
                      ClampedInt(p.Y1, kTextCoordinateLimit), p.Text);
}

void ScriptRun::RunBlur(const std::string& value) {
    if (!BlurSet(p)) return;
    const std::string letters = UpperCase(value);
    auto noLog = [] {};
    if (letters.find('L') != std::string::npos && source) {
        PixelBitmap& s = SourceForChange();
        const FilterRect rect = ClampedRect(p.SX1, p.SY1, p.SX2 == -1 ? s.width - 1 : p.SX2,
                                            p.SY2 == -1 ? s.height - 1 : p.SY2, s);
        const std::string logLine = std::to_string(rect.x2) + "-" + std::to_string(rect.y2) + " ";
        RunBlurSetting(p, ColourBits(s), s.Stride(), rect, [&] { WriteLog(logLine); });
    }
    if (letters.find('B') != std::string::npos) {
        PixelBitmap& c = Canvas();
        const FilterRect rect = ClampedRect(p.X1, p.Y1, p.X2 == -1 ? c.width - 1 : p.X2,
                                            p.Y2 == -1 ? c.height - 1 : p.Y2, c);
        RunBlurSetting(p, ColourBits(c), c.Stride(), rect, noLog);
    }
    if (letters.find('A') != std::string::npos && alpha) {
        PixelBitmap& a = Alpha();
        const int64_t x2 = p.X2 == -1 ? int64_t{p.X1} + sourceWidth - 1 : p.X2;
        const int64_t y2 = p.Y2 == -1 ? int64_t{p.Y1} + sourceHeight - 1 : p.Y2;
        const FilterRect rect = ClampedRect(p.X1, p.Y1, x2, y2, a);
        RunBlurSetting(p, a.bits.data(), a.Stride(), rect, noLog);
    }
}

void ScriptRun::RunEmboss(const std::string& value) {
    const std::vector<int> strengths = ParseInts(value, 2);
    // "RUNEMBOSS=p,q": the second value shades inside the shape, the first outside it.
    p.StrengthOutside = strengths[0];
    p.StrengthInside = strengths.size() > 1 ? strengths[1] : strengths[0];
    PixelBitmap& c = Canvas();
    PixelBitmap& a = Alpha();
    auto signedByte = [](int v) {
        return static_cast<int8_t>(std::clamp(v, kSignedByteMin, kSignedByteMax));
    };
    const int radius = OrDefault(p.EmbossRadius, kDefaultEmbossRadius);
    // The filter reads radius + 1 pixels around the rectangle, so it keeps that far from the
    // canvas's edges; corners that are not given leave the rectangle empty.
    const int64_t margin = int64_t{radius} + 1;
    const FilterRect rect{
        static_cast<int>(std::max<int64_t>(p.X1, margin)),
        static_cast<int>(std::max<int64_t>(p.Y1, margin)),
        static_cast<int>(std::min<int64_t>(p.X2, c.width - margin - 1)),
        static_cast<int>(std::min<int64_t>(p.Y2, c.height - margin - 1)),
    };
    const auto mode = static_cast<EmbossSmoothing>(OrDefault(p.EmbossMode, kEmbossSoft));
    if (!Emboss(ColourBits(c), c.Stride(), a.bits.data(), a.Stride(), rect,
                signedByte(p.StrengthInside), signedByte(p.StrengthOutside),
                signedByte(OrDefault(p.OffsetX, 0)), signedByte(OrDefault(p.OffsetY, 0)), radius,
                mode))
        throw EScriptError("emboss offsets and radius must not be negative");
}

// A soft drop shadow: the shape of the alpha map under the current source's extent at (X1, Y1),
// blurred with the line's blur setting and painted in `colour` SHADOWX, SHADOWY pixels away.
void ScriptRun::Shadow(uint32_t colour) {
    PixelBitmap& c = Canvas();
    if (!alpha) return;
    PixelBitmap& a = Alpha();
    const int margin = std::min(BlurSpread(p), kMaxEffectSpread) + 1;
    EffectMask mask = CutMask(a, p.X1, p.Y1, int64_t{p.X1} + sourceWidth - 1,
                              int64_t{p.Y1} + sourceHeight - 1, margin);
    if (mask.values.empty()) return;
    RunBlurSetting(p, mask.values.data(), mask.width, mask.Whole(), [] {});
    PaintThroughMask(c, a, mask, mask.left + OrDefault(p.OffsetX, 0),
                     mask.top + OrDefault(p.OffsetY, 0), colour);
}

// An outer glow: the shape of the alpha map inside the destination rectangle, widened by the
// first GLOW value, softened by as many quarter-neighbour blur passes as the second, and painted
// in `colour` around the shape.
void ScriptRun::OuterGlow(uint32_t colour) {
    PixelBitmap& c = Canvas();
    if (!alpha) return;
    PixelBitmap& a = Alpha();
    const int widen = std::clamp(OrDefault(p.BlurFirst, 0), 0, kMaxEffectSpread);
    const int passes = std::clamp(OrDefault(p.BlurSecond, 0), 0, kMaxBlurPasses);
    const int margin = std::min(widen + passes, kMaxEffectSpread) + 1;
    const int64_t x2 = p.X2 == -1 ? int64_t{p.X1} + sourceWidth - 1 : p.X2;
    const int64_t y2 = p.Y2 == -1 ? int64_t{p.Y1} + sourceHeight - 1 : p.Y2;
    EffectMask mask = CutMask(a, p.X1, p.Y1, x2, y2, margin);
    if (mask.values.empty()) return;
    MaxFilter(mask.values.data(), mask.width, mask.Whole(), widen, widen);
    for (int pass = 0; pass < passes; ++pass)
        Blur04(mask.values.data(), mask.width, mask.Whole());
    PaintThroughMask(c, a, mask, mask.left, mask.top, colour);
}
