// The image composition script: reads script lines into tokens, keeps the canvas, the alpha map
// and the current source, composites sources onto the canvas and turns it into a surface.
#include "resources/ImageScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "resources/data5.h"
#include "resources/ImageScriptRun.h"
#include "services/MyServis.h"
#include "services/Ulog.h"

// Index 0 is unused; the digits "1" to kScriptVariableCount in "$VARn" select the others.
std::string ScriptVariables[kScriptVariableCount + 1];
// While false, RunLine cuts each line to kGameScriptLineLength characters.
bool ScriptKeepsWholeLines = false;

void SetScriptVariable(int index, const std::string& text) {
    // Out-of-range indexes are ignored, and longer text is cut to kScriptVariableLength.
    if (index < 1 || index > kScriptVariableCount) return;
    ScriptVariables[index] = text.substr(0, kScriptVariableLength);
}

namespace {

constexpr char kVariableMark[] = "$VAR";
constexpr size_t kVariableMarkLength = sizeof kVariableMark - 1;
// More substitutions than this in one value can only come from variables that name each other.
constexpr int kMaxSubstitutions = 256;
// A script that loads itself, directly or through others, stops here instead of exhausting the
// stack.
constexpr int kMaxScriptNesting = 8;
// Started by ComposeImageScript and read back by RunImageScript for the timing line.
constexpr int kTimerSlot = 1;
constexpr char kAbortLogLine[] = "Unhandled exception, program aborted! See Error.rep.";
constexpr size_t kHexColourDigits = 6;
constexpr uint32_t kColourMask = 0xFFFFFF;

// In an equal-size blit an alpha byte this high draws the source unchanged.
constexpr int kAlphaOpaqueFrom = 251;
constexpr int kAlphaFull = 256;
constexpr int kChannelMax = 255;
constexpr int kColourChannels = 3;
// MODULATE: d·s ÷ 128, so a source channel of 128 leaves the canvas as it is.
constexpr int kModulateUnit = 128;
// With TRANSPALPHA, MODULATE divides by 256 in equal-size blits and by 255 in scaled ones.
constexpr int kEqualModulateDivisor = 256;
constexpr int kScaledModulateDivisor = 255;
// Scaled blits step a little short of the source width so the last sample stays inside it.
constexpr double kStepShortfall = 0.01;
// Samples start at the centre of the first source pixel.
constexpr float kPixelCentre = 0.5f;
// Bilinear weights are fractions of 256 on each axis.
constexpr int kWeightOne = 256;
// Two weights of 256 multiply to 65536, which this shift divides out.
constexpr int kWeightShift = 16;

// The number of ComposeImageScript calls under way; UseImage refuses a new image once it reaches
// kMaxScriptNesting.
int scriptNesting = 0;

[[noreturn]] void Abort(const std::string& message) {
    WriteLog(kAbortLogLine);
    DxClose(message);
}

// ---- Values ----

// Replaces every "$VAR" and its digit by the variable's text, until none is left.
std::string SubstituteVariables(std::string value) {
    for (int count = 0;; ++count) {
        // Each round replaces the first mark found: "a$VAR1b" with variable 1 holding "x" becomes
        // "axb". Text that itself holds "$VAR" is refused, but a replacement can join its
        // neighbours into a new mark, which the count then bounds.
        const size_t at = value.find(kVariableMark);
        if (at == std::string::npos) return value;
        // Tested only once a mark is found, so exactly kMaxSubstitutions replacements are allowed.
        if (count == kMaxSubstitutions) throw EScriptError("variables refer to each other");
        const size_t digitAt = at + kVariableMarkLength;
        const char digit = digitAt < value.size() ? value[digitAt] : '\0';
        if (digit < '1' || digit > '0' + kScriptVariableCount)
            throw EScriptError("no such script variable");
        const std::string& text = ScriptVariables[digit - '0'];
        if (text.find(kVariableMark) != std::string::npos)
            throw EScriptError("a script variable holds a variable");
        // The mark and its one digit, five characters, are replaced.
        value.replace(at, kVariableMarkLength + 1, text);
    }
}

// The nine variables as they were, restored when the scope ends.
class VariableScope {
  public:
    // Copies every entry, index 0 included; the destructor puts them back even when an exception
    // leaves the scope.
    VariableScope() { std::copy(std::begin(ScriptVariables), std::end(ScriptVariables), saved_); }
    ~VariableScope() { std::copy(std::begin(saved_), std::end(saved_), ScriptVariables); }
    VariableScope(const VariableScope&) = delete;
    VariableScope& operator=(const VariableScope&) = delete;

  private:
    std::string saved_[kScriptVariableCount + 1];
};

// "name(1=Play,2=7)": each item is a variable's digit, one separator character and its text.
void SetVariablesFromArguments(const std::string& value, size_t open) {
    // For "name(1=Play,2=7)" with open at 4, close is 15 and length 10, giving "1=Play,2=7";
    // without a ")" after the "(", the rest of the value is taken. The whole argument text is then
    // cut to kScriptVariableLength.
    const size_t close = value.rfind(')');
    const size_t length =
        close == std::string::npos || close < open ? std::string::npos : close - open - 1;
    const std::string arguments = value.substr(open + 1, length).substr(0, kScriptVariableLength);
    size_t start = 0;
    // The <= lets the part after the last comma be handled; empty items, as from ",," or a
    // trailing comma, are skipped.
    while (start <= arguments.size()) {
        size_t end = arguments.find(',', start);
        if (end == std::string::npos) end = arguments.size();
        const std::string item = arguments.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        if (item.size() < 2 || item[0] < '1' || item[0] > '0' + kScriptVariableCount)
            throw EScriptError("malformed image argument: " + item);
        // The second character is skipped whatever it is: "1=Play" and "1:Play" both set variable
        // 1 to "Play".
        SetScriptVariable(item[0] - '0', item.substr(2));
    }
}

// Changes a bitmap's size, keeping the pixels both sizes share; new pixels are zero.
void Resize(PixelBitmap& bitmap, int width, int height) {
    if (bitmap.width == width && bitmap.height == height) return;
    PixelBitmap resized(width, height, bitmap.bitsPerPixel);
    // Bytes kept per row: the narrower width times bytes per pixel, 4 for 32-bit bitmaps and 1 for
    // the 8-bit alpha map.
    const size_t bytes =
        static_cast<size_t>(std::min(width, bitmap.width)) * (bitmap.bitsPerPixel / 8);
    if (bytes > 0)
        for (int y = 0; y < std::min(height, bitmap.height); ++y)
            std::memcpy(resized.Row(y), bitmap.Row(y), bytes);
    bitmap = std::move(resized);
}

// ---- Parameters of the canvas and the source ----

void SetSize(ScriptRun& run, bool horizontal, int value) {
    if (!run.canvas) run.canvas = std::make_unique<PixelBitmap>(0, 0, 32);
    PixelBitmap& canvas = *run.canvas;
    // Only a side still 0 is set, so the first WIDTH and HEIGHT fix the canvas and later ones
    // change only the source.
    if ((horizontal ? canvas.width : canvas.height) == 0) {
        const int w = horizontal ? value : canvas.width, h = horizontal ? canvas.height : value;
        CheckImageSize(w, h);
        Resize(canvas, w, h);
    }
    (horizontal ? run.sourceWidth : run.sourceHeight) = value;
    // Detached from the image cache first, so resizing never changes a cached bitmap.
    PixelBitmap& source = run.SourceForChange();
    const int w = horizontal ? value : source.width, h = horizontal ? source.height : value;
    CheckImageSize(w, h);
    Resize(source, w, h);
}

void UseBackground(ScriptRun& run) {
    TLayer& p = run.p;
    // Without the spare surface the run is marked skipped: RunLine then runs only SRC= tokens and
    // ComposeImageScript returns no canvas.
    if (!SpareSurface) {
        run.skip = true;
        return;
    }
    const int width = SpareSurface->Width();
    const int height = SpareSurface->Height();
    if (!run.canvas) run.canvas = std::make_unique<PixelBitmap>(width, height, 32);
    // The corners are written back into the layer, so this line's BLT and later tokens see them.
    p.SX1 = std::max(p.SX1, 0);
    p.SY1 = std::max(p.SY1, 0);
    if (p.SX2 < 0) p.SX2 = width - 1;
    if (p.SY2 < 0) p.SY2 = height - 1;
    run.sourceWidth = width;
    run.sourceHeight = height;
    ReleaseScriptBitmap(run.source);
    run.source = std::make_shared<PixelBitmap>(width, height, 32);
    // Only the SX1..SX2 by SY1..SY2 rectangle is copied, to the same place in the new source; the
    // rest stays as the constructor left it.
    if (!SpareSurface->CopyToBitmap(*run.source, p.SX1, p.SY1, p.SX1, p.SY1, p.SX2 - p.SX1 + 1,
                                    p.SY2 - p.SY1 + 1))
        DxClose("Error in loadsurface: can't get DC");
}

void UseImage(ScriptRun& run, const std::string& value) {
    // The match is exact, so "background" names an image file.
    static const std::string kBackground = "BACKGROUND";
    if (value == kBackground) {
        UseBackground(run);
        return;
    }
    // Tested before anything is loaded, so a run at the limit loads nothing.
    if (scriptNesting >= kMaxScriptNesting) throw EScriptError("images nested too deeply");
    TLayer& p = run.p;
    // The old source is let go first; a cached bitmap survives in its slot.
    ReleaseScriptBitmap(run.source);
    if (const size_t open = value.find('('); open != std::string::npos) {
        // The arguments are visible as variables only while the image loads; the full value,
        // arguments included, is the name looked up, so each argument set is cached on its own.
        VariableScope scope;
        SetVariablesFromArguments(value, open);
        run.source = SurfaceToBitmap(value);
    } else {
        run.source = SurfaceToBitmap(value);
    }
    const PixelBitmap& source = *run.source;
    // With no canvas yet, the first image sets its size.
    if (!run.canvas) run.canvas = std::make_unique<PixelBitmap>(source.width, source.height, 32);
    p.SX1 = std::max(p.SX1, 0);
    p.SY1 = std::max(p.SY1, 0);
    // Corners left negative default to the image's far edges.
    if (p.SX2 < 0) p.SX2 = source.width - 1;
    if (p.SY2 < 0) p.SY2 = source.height - 1;
}

void Fill(ScriptRun& run, uint32_t colour) {
    const TLayer& p = run.p;
    // Each channel passes through GammaTable before it is packed.
    const uint32_t pixel = PackRGB(GammaTable[PackedRed(colour)], GammaTable[PackedGreen(colour)],
                                   GammaTable[PackedBlue(colour)]);
    // Without canvas or source, both are made at the run's current source size.
    if (!run.canvas)
        run.canvas = std::make_unique<PixelBitmap>(run.sourceWidth, run.sourceHeight, 32);
    if (!run.source)
        run.source = std::make_shared<PixelBitmap>(run.sourceWidth, run.sourceHeight, 32);
    PixelBitmap& source = run.SourceForChange();
    const int x1 = std::max(p.SX1, 0), y1 = std::max(p.SY1, 0);
    // The rectangle is clamped both to that size and to the source bitmap's own, which may be
    // smaller.
    int x2 = p.SX2 < 0 ? run.sourceWidth - 1 : std::min(p.SX2, run.sourceWidth - 1);
    int y2 = p.SY2 < 0 ? run.sourceHeight - 1 : std::min(p.SY2, run.sourceHeight - 1);
    x2 = std::min(x2, source.width - 1);
    y2 = std::min(y2, source.height - 1);
    // FILL paints the source, not the canvas; the line's BLT then draws it.
    for (int y = y1; y <= y2; ++y)
        if (x1 <= x2) std::fill(PixelRow(source, y) + x1, PixelRow(source, y) + x2 + 1, pixel);
}

// ---- Colour transforms ----

uint32_t Grayscale(int r, int g, int b) {
    // Weights of 5, 8 and 3 sixteenths sum to one, so white stays 255 and pure red (255,0,0) gives
    // 79.
    const int grey = (5 * r + 8 * g + 3 * b) / 16;
    return PackRGB(grey, grey, grey);
}
uint32_t Duotone1(int r, int g, int b) {
    // White gives (167, 198, 222): the weights sum to 21, 21 and 20 thirty-seconds, so the offsets
    // keep every channel within 255.
    return PackRGB((11 * r + 7 * g + 3 * b) / 32, (5 * r + 13 * g + 3 * b) / 32 + 31,
                   (4 * r + 6 * g + 10 * b) / 32 + 63);
}
uint32_t Duotone2(int r, int g, int b) {
    // White gives (191, 222, 254), each channel's weights summing to 24 thirty-seconds.
    return PackRGB((15 * r + 7 * g + 2 * b) / 32, (4 * r + 18 * g + 2 * b) / 32 + 31,
                   (3 * r + 7 * g + 14 * b) / 32 + 63);
}
uint32_t ShiftColors(int r, int g, int b) {
    // Each channel becomes the mean of two: (255, 0, 0) gives (0, 127, 127).
    return PackRGB((g + b) / 2, (r + g) / 2, (r + b) / 2);
}

void Recolour(ScriptRun& run, uint32_t (*transform)(int, int, int)) {
    PixelBitmap* target = nullptr;
    // After this line's BLT the canvas is recoloured, before it the source; AfterBlit is reset
    // with the layer at each line.
    if (run.p.AfterBlit) {
        target = &run.Canvas();
    } else if (run.source) {
        target = &run.SourceForChange();
    }
    if (!target) return;
    for (int y = 0; y < target->height; ++y) {
        uint32_t* row = PixelRow(*target, y);
        for (int x = 0; x < target->width; ++x)
            row[x] = transform(PackedRed(row[x]), PackedGreen(row[x]), PackedBlue(row[x]));
    }
}

// ---- Blending ----

int Channel(uint32_t pixel, int c) {
    return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}

// One canvas pixel d blended with a source pixel s at alpha a (0 … 256; used only by
// TRANSPALPHA). The fourth byte of the result is 0.
template <BlendOp Op, Transparency T>
inline uint32_t BlendPixel(uint32_t d, uint32_t s, int a, int modulateDivisor) {
    // A plain copy ignores the canvas and returns the source pixel as it is, fourth byte included.
    if constexpr (Op == BlendOp::Copy && T != Transparency::Alpha) {
        return s;
    } else {
        uint32_t result = 0;
        for (int c = 0; c < kColourChannels; ++c) {
            const int dc = Channel(d, c), sc = Channel(s, c);
            int v;
            if constexpr (Op == BlendOp::Copy) {
                // d = 100, s = 200 and a = 128 give 100 + 128·100/256 = 150.
                v = dc + a * (sc - dc) / kAlphaFull;
            } else if constexpr (Op == BlendOp::Add) {
                // Saturates at 255; with TRANSPALPHA only a/256 of the source is added.
                v = std::min(kChannelMax,
                             dc + (T == Transparency::Alpha ? a * sc / kAlphaFull : sc));
            } else if constexpr (Op == BlendOp::Sub) {
                v = std::max(0, dc - (T == Transparency::Alpha ? a * sc / kAlphaFull : sc));
            } else {
                // d = 100 with s = 64 gives 50, with s = 128 gives 100, with s = 255 gives 199.
                const int m = std::min(kChannelMax, dc * sc / kModulateUnit);
                // The alpha case moves d toward m by a over modulateDivisor.
                v = T == Transparency::Alpha ? dc + a * (m - dc) / modulateDivisor : m;
            }
            result |= static_cast<uint32_t>(v) << (8 * c);
        }
        return result;
    }
}

// Calls f(op, transparency) with both as compile-time constants, so each combination gets its
// own loop without per-pixel branches.
template <typename F> void WithBlend(BlendOp op, Transparency t, F&& f) {
    // Four operations times three transparencies give twelve instantiations of the caller's loop.
    auto withTransparency = [&](auto opConstant) {
        switch (t) {
        case Transparency::None:
            f(opConstant, std::integral_constant<Transparency, Transparency::None>{});
            break;
        case Transparency::Black:
            f(opConstant, std::integral_constant<Transparency, Transparency::Black>{});
            break;
        case Transparency::Alpha:
            f(opConstant, std::integral_constant<Transparency, Transparency::Alpha>{});
            break;
        }
    };
    switch (op) {
    case BlendOp::Copy:
        withTransparency(std::integral_constant<BlendOp, BlendOp::Copy>{});
        break;
    case BlendOp::Add:
        withTransparency(std::integral_constant<BlendOp, BlendOp::Add>{});
        break;
    case BlendOp::Sub:
        withTransparency(std::integral_constant<BlendOp, BlendOp::Sub>{});
        break;
    case BlendOp::Modulate:
        withTransparency(std::integral_constant<BlendOp, BlendOp::Modulate>{});
        break;
    }
}

// The rectangles of one BLT after defaults and clamping; the destination is not empty.
struct BlitArea {
    int x1, y1, x2, y2;       // on the canvas, inside it
    int sx1, sy1, sx2, sy2;   // in the source, inside it (sx1 > sx2 reads mirrored)
    int64_t placedX, placedY; // where the destination started before it was clamped
};

template <BlendOp Op, Transparency T>
void EqualSizeRows(PixelBitmap& canvas, const PixelBitmap* alpha, const PixelBitmap& source,
                   const BlitArea& a) {
    // Blt sends here only blits whose source and destination extents are equal; since x2 is at
    // least x1, a mirrored source wider than one pixel always takes the scaled path.
    const int width = a.x2 - a.x1 + 1;
    for (int row = 0; row <= a.y2 - a.y1; ++row) {
        uint32_t* d = PixelRow(canvas, a.y1 + row) + a.x1;
        const uint32_t* s = PixelRow(source, a.sy1 + row) + a.sx1;
        if constexpr (Op == BlendOp::Copy && T == Transparency::None) {
            std::memcpy(d, s, static_cast<size_t>(width) * sizeof *d);
        } else {
            const uint8_t* coverage =
                T == Transparency::Alpha ? alpha->Row(a.y1 + row) + a.x1 : nullptr;
            for (int i = 0; i < width; ++i) {
                int weight = kAlphaFull;
                if constexpr (T == Transparency::Black) {
                    // Only a pixel of exactly 0, all four bytes, counts as black.
                    if (s[i] == 0) continue;
                } else if constexpr (T == Transparency::Alpha) {
                    // Coverage from kAlphaOpaqueFrom up counts as full, so 251 to 255 draw the
                    // source unchanged.
                    weight = coverage[i] >= kAlphaOpaqueFrom ? kAlphaFull : coverage[i];
                    if (weight == 0) continue;
                }
                d[i] = BlendPixel<Op, T>(d[i], s[i], weight, kEqualModulateDivisor);
            }
        }
    }
}

// One axis of scaled sampling: positions in [lo, hi) of the source, wrapping around.
struct SampleAxis {
    float lo, hi, span;
    // lo and hi bound the columns actually sampled: for SX1 = 99 and SX2 = 0 they are 0 and 100.
    SampleAxis(int a, int b)
        : lo(static_cast<float>(std::min(a, b))), hi(static_cast<float>(std::max(a, b) + 1)),
          span(hi - lo) {}
    float Wrap(float v) const {
        // One span brings most values back: with lo 0 and hi 10, 12.5 becomes 2.5 and -3 becomes
        // 7, while 35 needs fmod and gives 5.
        if (v >= hi) {
            v -= span;
            if (v >= hi) v = lo + std::fmod(v - lo, span);
        } else if (v < lo) {
            v += span;
            if (v < lo) {
                // -25 becomes -15 after one span, 15 mod 10 is 5 and the result is 10 - 5 = 5; a
                // remainder of 0 gives lo rather than hi, which lies outside.
                const float back = std::fmod(lo - v, span);
                v = back == 0 ? lo : hi - back;
            }
        }
        // Steps far larger than the source can leave rounding at the edge, or worse.
        return v >= lo && v < hi ? v : lo;
    }
};

struct ScaledSteps {
    float dx, dy;
    float startX, startY;
};

// The sample at (x, y): the nearest pixel, or the four around it weighted by the fractions.
template <Sampling S> inline uint32_t Sample(const PixelBitmap& source, float x, float y) {
    // The clamps keep the index inside the bitmap whatever the position.
    const int ix = std::min(static_cast<int>(x), source.width - 1);
    const int iy = std::min(static_cast<int>(y), source.height - 1);
    if constexpr (S == Sampling::Nearest) {
        return PixelRow(source, iy)[ix];
    } else {
        const int fx = static_cast<int>((x - static_cast<float>(ix)) * kWeightOne);
        const int fy = static_cast<int>((y - static_cast<float>(iy)) * kWeightOne);
        // At the right and bottom edges the neighbour is the edge pixel itself.
        const int ix1 = std::min(ix + 1, source.width - 1);
        const int iy1 = std::min(iy + 1, source.height - 1);
        const uint32_t* top = PixelRow(source, iy);
        const uint32_t* bottom = PixelRow(source, iy1);
        const uint32_t p00 = top[ix], p10 = top[ix1], p01 = bottom[ix], p11 = bottom[ix1];
        // The four weights sum to 65536: with fx 64 and fy 0, w00 is 49152 and w10 16384, so
        // channels of 0 and 255 mix to (16384·255) >> 16 = 63.
        const int w00 = (kWeightOne - fx) * (kWeightOne - fy), w10 = fx * (kWeightOne - fy);
        const int w01 = (kWeightOne - fx) * fy, w11 = fx * fy;
        uint32_t result = 0;
        for (int c = 0; c < kColourChannels; ++c) {
            const int v = (w00 * Channel(p00, c) + w10 * Channel(p10, c) + w01 * Channel(p01, c) +
                           w11 * Channel(p11, c)) >>
                          kWeightShift;
            result |= static_cast<uint32_t>(v) << (8 * c);
        }
        return result;
    }
}

// Walks the destination of a scaled blit, handing each pixel's source sample to `put`.
template <Sampling S, typename Put>
void ForEachScaled(const PixelBitmap& source, const BlitArea& a, const ScaledSteps& st, Put put) {
    const SampleAxis ax(a.sx1, a.sx2), ay(a.sy1, a.sy2);
    float y = ay.Wrap(st.startY);
    for (int row = a.y1; row <= a.y2; ++row) {
        // Each row restarts at startX while y advances once per row, both wrapping, so a pattern
        // repeats on both axes.
        float x = ax.Wrap(st.startX);
        for (int column = a.x1; column <= a.x2; ++column) {
            put(column, row, Sample<S>(source, x, y));
            x = ax.Wrap(x + st.dx);
        }
        y = ay.Wrap(y + st.dy);
    }
}

template <Sampling S>
void ScaledBlit(PixelBitmap& target, const PixelBitmap* alpha, const PixelBitmap& source,
                const BlitArea& a, const ScaledSteps& st, const TLayer& p) {
    if (p.AlphaTarget) {
        ForEachScaled<S>(source, a, st, [&](int x, int y, uint32_t s) {
            // Writing to the alpha map stores the sample's lowest byte, with no blending or
            // transparency.
            target.Row(y)[x] = static_cast<uint8_t>(s & 0xFF);
        });
        return;
    }
    WithBlend(p.Blend, p.Transp, [&](auto op, auto t) {
        constexpr BlendOp Op = decltype(op)::value;
        constexpr Transparency T = decltype(t)::value;
        ForEachScaled<S>(source, a, st, [&](int x, int y, uint32_t s) {
            uint32_t& d = PixelRow(target, y)[x];
            int weight = kAlphaFull;
            if constexpr (T == Transparency::Black) {
                if (s == 0) return;
            } else if constexpr (T == Transparency::Alpha) {
                // Unlike the equal-size path, coverage is used as read, with no step up to full
                // from kAlphaOpaqueFrom.
                weight = alpha->Row(y)[x];
                if (weight == 0) return;
            }
            d = BlendPixel<Op, T>(d, s, weight, kScaledModulateDivisor);
        });
    });
}

// Steps and start of a blit whose source and destination sizes differ; shortens the
// destination in CLIP mode.
ScaledSteps ScaledStepsFor(BlitArea& a, const TLayer& p) {
    const int dw = a.x2 - a.x1, dh = a.y2 - a.y1;
    // dw is one less than the destination width. Source 0..99 onto a destination 200 wide with
    // REPX 1 gives dx = 98.99/199 ≈ 0.4974, so from 0.5 the last sample lands near 99.49, inside
    // the source; a mirrored source gives a negative dx.
    float dx = dw == 0 ? 0.f : static_cast<float>((a.sx2 - a.sx1 - kStepShortfall) / dw);
    float dy = dh == 0 ? 0.f : static_cast<float>((a.sy2 - a.sy1 - kStepShortfall) / dh);
    if (p.Fit != FitMode::Scale) {
        // CLIP and TILE step one source pixel per destination pixel, in the source's direction.
        dx = dx < 0 ? -1.f : 1.f;
        dy = dy < 0 ? -1.f : 1.f;
    }
    if (p.Fit != FitMode::Clip) {
        // Outside CLIP the steps are multiplied by the repeats: SCALE with REPX = 2 runs through
        // the source twice, wrapping once.
        dx *= static_cast<float>(p.RepX);
        dy *= static_cast<float>(p.RepY);
    }
    if (p.Fit == FitMode::Tile) {
        if (p.ScaleX == 0 || p.ScaleY == 0) throw EScriptError("SCALEX and SCALEY must not be 0");
        // With REPX 1 and SCALEX 2 a tile step is 0.5, so each source pixel is drawn twice.
        dx /= static_cast<float>(p.ScaleX);
        dy /= static_cast<float>(p.ScaleY);
    }
    ScaledSteps st{dx, dy, a.sx1 + kPixelCentre, a.sy1 + kPixelCentre};
    if (p.Fit != FitMode::Scale) {
        // Unscaled pieces keep their place: a destination cut at the canvas's left or top edge
        // starts as far into the source as it was cut.
        st.startX += static_cast<float>(a.x1 - a.placedX) * dx;
        st.startY += static_cast<float>(a.y1 - a.placedY) * dy;
    }
    if (p.Fit == FitMode::Clip) {
        // CLIP keeps the destination no wider or taller than the source rectangle, counted from
        // where it was placed.
        a.x2 = static_cast<int>(std::min<int64_t>(a.x2, a.placedX + std::abs(a.sx2 - a.sx1)));
        a.y2 = static_cast<int>(std::min<int64_t>(a.y2, a.placedY + std::abs(a.sy2 - a.sy1)));
    }
    return st;
}

// ---- Tokens ----

void RunParameter(ScriptRun& run, std::string name, const std::string& value) {
    // X and X1, Y and Y1 set the same fields; values go through ParseScriptInt, so each must be a
    // plain decimal integer.
    static const std::unordered_map<std::string, int TLayer::*> kIntegers = {
        {"X", &TLayer::X1},          {"Y", &TLayer::Y1},          {"X1", &TLayer::X1},
        {"Y1", &TLayer::Y1},         {"X2", &TLayer::X2},         {"Y2", &TLayer::Y2},
        {"SX1", &TLayer::SX1},       {"SY1", &TLayer::SY1},       {"SX2", &TLayer::SX2},
        {"SY2", &TLayer::SY2},       {"REPX", &TLayer::RepX},     {"REPY", &TLayer::RepY},
        {"SCALEX", &TLayer::ScaleX}, {"SCALEY", &TLayer::ScaleY},
    };
    // Names arrive upper-cased and values with their variables replaced; a value keeps its own
    // case.
    if (const auto it = kIntegers.find(name); it != kIntegers.end()) {
        run.p.*(it->second) = ParseScriptInt(value);
    } else if (name == "WIDTH" || name == "HEIGHT") {
        const int size = ParseScriptInt(value);
        // Only this one side is checked here; SetSize checks it together with the other.
        CheckImageSize(size, 0);
        SetSize(run, name == "WIDTH", size);
    } else if (name == "SRC") {
        UseImage(run, value);
    } else if (name == "FILL") {
        Fill(run, ParseScriptColour(value));
    } else {
        run.RunTextParameter(name, value); // unknown names are ignored
    }
}

using KeywordAction = void (*)(ScriptRun&);

void RunKeyword(ScriptRun& run, const std::string& keyword) {
    static const std::unordered_map<std::string, KeywordAction> kKeywords = {
        {"BLT",
         [](ScriptRun& r) {
             r.Blt();
             // Recolour reads this flag to pick the canvas instead of the source for keywords
             // after the BLT.
             r.p.AfterBlit = true;
         }},
        {"ALL",
         [](ScriptRun& r) {
             // Throws when the script has made no canvas yet.
             const PixelBitmap& canvas = r.Canvas();
             r.p.X1 = r.p.Y1 = 0;
             r.p.X2 = canvas.width - 1;
             r.p.Y2 = canvas.height - 1;
         }},
        {"FLIPX",
         [](ScriptRun& r) {
             // A source carried over from an earlier line has no corner yet: mirror its width.
             if (r.p.SX2 == -1 && r.source) r.p.SX2 = r.source->width - 1;
             std::swap(r.p.SX1, r.p.SX2);
         }},
        {"FLIPY",
         [](ScriptRun& r) {
             if (r.p.SY2 == -1 && r.source) r.p.SY2 = r.source->height - 1;
             std::swap(r.p.SY1, r.p.SY2);
         }},
        {"NEAREST", [](ScriptRun& r) { r.p.Sample = Sampling::Nearest; }},
        {"LINEAR", [](ScriptRun& r) { r.p.Sample = Sampling::Linear; }},
        {"SCALE", [](ScriptRun& r) { r.p.Fit = FitMode::Scale; }},
        {"CLIP", [](ScriptRun& r) { r.p.Fit = FitMode::Clip; }},
        {"TILE", [](ScriptRun& r) { r.p.Fit = FitMode::Tile; }},
        {"SRCCOPY", [](ScriptRun& r) { r.p.Blend = BlendOp::Copy; }},
        {"ADD", [](ScriptRun& r) { r.p.Blend = BlendOp::Add; }},
        {"SUB", [](ScriptRun& r) { r.p.Blend = BlendOp::Sub; }},
        {"MODULATE", [](ScriptRun& r) { r.p.Blend = BlendOp::Modulate; }},
        {"TRANSPNONE", [](ScriptRun& r) { r.p.Transp = Transparency::None; }},
        {"TRANSPBLACK", [](ScriptRun& r) { r.p.Transp = Transparency::Black; }},
        {"TRANSPALPHA", [](ScriptRun& r) { r.p.Transp = Transparency::Alpha; }},
        {"ALPHA", [](ScriptRun& r) { r.p.AlphaTarget = true; }},
        {"ZEROALPHA",
         [](ScriptRun& r) {
             PixelBitmap& alpha = r.Alpha();
             // Alpha() first creates the map or sizes it to the canvas, so the whole current map
             // is cleared.
             std::fill(alpha.bits.begin(), alpha.bits.end(), 0);
         }},
        {"GRAYSCALE", [](ScriptRun& r) { Recolour(r, Grayscale); }},
        {"DUOTONE1", [](ScriptRun& r) { Recolour(r, Duotone1); }},
        {"DUOTONE2", [](ScriptRun& r) { Recolour(r, Duotone2); }},
        {"SHIFTCOLORS", [](ScriptRun& r) { Recolour(r, ShiftColors); }},
    };
    if (const auto it = kKeywords.find(keyword); it != kKeywords.end()) {
        it->second(run);
    } else {
        run.RunTextKeyword(keyword); // unknown keywords are ignored
    }
}

void RunToken(ScriptRun& run, const std::string& token) {
    // A token with "=" is a parameter, split at its first "="; any other is a keyword.
    const size_t equals = token.find('=');
    if (equals == std::string::npos) {
        RunKeyword(run, UpperCase(token));
    } else {
        RunParameter(run, UpperCase(token.substr(0, equals)),
                     SubstituteVariables(token.substr(equals + 1)));
    }
}

void RunLine(ScriptRun& run, std::string line) {
    static const std::string kBlit = "BLT";
    static const std::string kAppendedBlit = " BLT ";
    std::string token, rest;
    try {
        if (!ScriptKeepsWholeLines && line.size() > kGameScriptLineLength)
            line.resize(kGameScriptLineLength);
        // Every line ends with a blit unless it names one itself.
        if (UpperCase(line).find(kBlit) == std::string::npos) line += kAppendedBlit;
        // The test above is a substring search of the whole line, so "BLT" inside a value also
        // stops the append. The trailing blank ends the last token: without it find returns npos,
        // npos + 1 wraps to 0 and erase would remove nothing.
        if (line.back() != ' ') line += ' ';
        // Each line starts from a fresh layer; canvas, source, alpha map and variables carry over.
        run.p = TLayer{};
        // A comment line is recognised only here, after the layer reset, so it still clears the
        // layer.
        if (line[0] == '#' || line[0] == ';') return;
        rest = line;
        while (!rest.empty()) {
            const size_t blank = rest.find(' ');
            token = rest.substr(0, blank);
            rest.erase(0, blank + 1);
            if (token.empty()) continue;
            // Once the background was missing, only tokens holding "SRC=" still run.
            if (run.skip && UpperCase(token).find("SRC=") == std::string::npos) continue;
            try {
                RunToken(run, token);
            } catch (const std::exception&) {
                // A failing token ends the program, naming the text still left on the line.
                Abort("An error occurred during execution of command: " + rest);
            }
        }
    } catch (const std::exception&) {
        // Reached only by errors outside RunToken; the message names the token being read and the
        // rest of the line.
        Abort("Unable to execute the following command: " + token + " " + rest);
    }
}

class NestingScope {
  public:
    // Counting in a scope keeps the count right even when a script throws.
    NestingScope() { ++scriptNesting; }
    ~NestingScope() { --scriptNesting; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

Surface CanvasToSurface(PixelBitmap* canvas) {
    Surface surface;
    if (canvas) surface = DxCreateSystemSurface(canvas->width, canvas->height);
    // A missing canvas or a surface that cannot be made ends the program, the message giving the
    // canvas size when there is one.
    if (!canvas || !surface) {
        std::string message = "Error while preparing a surface (conversion).\n\r";
        message += canvas ? "Background is (" + std::to_string(canvas->width) + "," +
                                std::to_string(canvas->height) + ")"
                          : std::string("Background is damaged!");
        if (!surface) message += "\n\rThe surface could not be created!";
        Abort(message);
    }
    if (!surface->CopyFromBitmap(0, 0, *canvas, 0, 0, canvas->width, canvas->height))
        DxClose("Error in loadsurface: can't get DC");
    return surface;
}

} // namespace

// ---- Values shared with the text commands ----

void CheckImageSize(int64_t width, int64_t height) {
    // In 64 bits the product cannot overflow; sides of 0 pass, which RunParameter uses to check
    // one side alone.
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels)
        throw EScriptError("image size out of range");
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

int ParseScriptInt(const std::string& value) {
    size_t i = 0;
    // An optional sign, then at least one digit and nothing else: blanks, "" and a lone sign are
    // refused.
    const bool negative = !value.empty() && value[0] == '-';
    if (!value.empty() && (value[0] == '-' || value[0] == '+')) ++i;
    if (i == value.size()) throw EScriptError("not a number: " + value);
    int64_t result = 0;
    constexpr int64_t kLimit = int64_t{1} << 31;
    for (; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') throw EScriptError("not a number: " + value);
        result = result * 10 + (value[i] - '0');
        // Stopping once past 2^31 keeps the 64-bit sum from overflowing however many digits
        // follow.
        if (result > kLimit) throw EScriptError("number out of range: " + value);
    }
    if (negative) result = -result;
    // After the sign, "-2147483648" passes while "2147483648" is refused, giving exactly the int
    // range.
    if (result >= kLimit) throw EScriptError("number out of range: " + value);
    return static_cast<int>(result);
}

uint32_t ParseScriptColour(const std::string& value) {
    const size_t mark = value.find_first_of("Hh");
    if (mark == std::string::npos) {
        // Without an H the value is decimal, from 0 to kColourMask; a negative one is refused.
        const int colour = ParseScriptInt(value);
        if (colour < 0 || static_cast<uint32_t>(colour) > kColourMask)
            throw EScriptError("colour out of range: " + value);
        return static_cast<uint32_t>(colour);
    }
    // The H must end the value and follow one to six hex digits: "FF00H" gives 0xFF00, while "H"
    // and "12H3" are refused.
    if (mark == 0 || mark > kHexColourDigits || mark + 1 != value.size())
        throw EScriptError("not a colour: " + value);
    uint32_t colour = 0;
    for (size_t i = 0; i < mark; ++i) {
        const char c = value[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            throw EScriptError("not a colour: " + value);
        }
        colour = colour * 16 + static_cast<uint32_t>(digit);
    }
    return colour;
}

// ---- The run's bitmaps ----

PixelBitmap& ScriptRun::Canvas() {
    if (!canvas) throw EScriptError("no canvas");
    return *canvas;
}

PixelBitmap& ScriptRun::Alpha() {
    const PixelBitmap& c = Canvas();
    // The map has 8 bits per pixel and follows the canvas's size, made on first use; a resize
    // keeps the overlapping coverage.
    if (!alpha) {
        alpha = std::make_unique<PixelBitmap>(c.width, c.height, 8);
    } else {
        Resize(*alpha, c.width, c.height);
    }
    return *alpha;
}

PixelBitmap& ScriptRun::SourceForChange() {
    if (!source) source = std::make_shared<PixelBitmap>(0, 0, 32);
    // When a slot holds this very bitmap, the slot is given a copy, so changes made through the
    // run's pointer never reach the cache.
    DetachScriptBitmap(source);
    return *source;
}

void ScriptRun::Blt() {
    if (!source || source->width <= 0 || source->height <= 0) return;
    PixelBitmap& c = Canvas();
    const PixelBitmap& s = *source;
    // The defaults are this blit's own: later tokens of the line see the corners as given.
    int64_t sx1 = p.SX1, sy1 = p.SY1;
    // SX2 or SY2 of -1 means the far edge: for a 100 by 50 source drawn at X 10, Y 20 with SX1 and
    // SY1 at 0 and X2 and Y2 at -1, the destination is 10..109 by 20..69, an equal-size blit.
    int64_t sx2 = p.SX2 == -1 ? s.width - 1 : p.SX2;
    int64_t sy2 = p.SY2 == -1 ? s.height - 1 : p.SY2;
    int64_t x1 = p.X1, y1 = p.Y1;
    int64_t x2 = p.X2 == -1 ? x1 + std::abs(sx2 - sx1) : p.X2;
    int64_t y2 = p.Y2 == -1 ? y1 + std::abs(sy2 - sy1) : p.Y2;
    // Each source corner is clamped on its own, so a mirrored pair stays mirrored.
    sx1 = std::clamp<int64_t>(sx1, 0, s.width - 1);
    sx2 = std::clamp<int64_t>(sx2, 0, s.width - 1);
    sy1 = std::clamp<int64_t>(sy1, 0, s.height - 1);
    sy2 = std::clamp<int64_t>(sy2, 0, s.height - 1);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    BlitArea a{};
    // Recorded after ordering but before clamping to the canvas, so ScaledStepsFor can tell how
    // much was cut off.
    a.placedX = x1;
    a.placedY = y1;
    x1 = std::max<int64_t>(x1, 0);
    y1 = std::max<int64_t>(y1, 0);
    x2 = std::min<int64_t>(x2, c.width - 1);
    y2 = std::min<int64_t>(y2, c.height - 1);
    if (x1 > x2 || y1 > y2) return;
    a.x1 = static_cast<int>(x1), a.y1 = static_cast<int>(y1);
    a.x2 = static_cast<int>(x2), a.y2 = static_cast<int>(y2);
    a.sx1 = static_cast<int>(sx1), a.sy1 = static_cast<int>(sy1);
    a.sx2 = static_cast<int>(sx2), a.sy2 = static_cast<int>(sy2);

    const bool toAlpha = p.AlphaTarget;
    // The alpha map is read as coverage only when blending with TRANSPALPHA, and written instead
    // of the canvas after ALPHA.
    const PixelBitmap* coverage = !toAlpha && p.Transp == Transparency::Alpha ? &Alpha() : nullptr;
    PixelBitmap& target = toAlpha ? Alpha() : c;
    // Extents equal on both axes take the direct path; otherwise steps are worked out and the
    // source is sampled.
    if (a.sx2 - a.sx1 == a.x2 - a.x1 && a.sy2 - a.sy1 == a.y2 - a.y1) {
        if (toAlpha) {
            for (int row = 0; row <= a.y2 - a.y1; ++row) {
                uint8_t* d = target.Row(a.y1 + row) + a.x1;
                const uint32_t* from = PixelRow(s, a.sy1 + row) + a.sx1;
                for (int i = 0; i <= a.x2 - a.x1; ++i)
                    d[i] = static_cast<uint8_t>(from[i] & 0xFF);
            }
            return;
        }
        WithBlend(p.Blend, p.Transp, [&](auto op, auto t) {
            EqualSizeRows<decltype(op)::value, decltype(t)::value>(target, coverage, s, a);
        });
        return;
    }
    // ScaledStepsFor may shorten the destination in CLIP mode, which is why the area is not const.
    const ScaledSteps steps = ScaledStepsFor(a, p);
    if (p.Sample == Sampling::Linear) {
        ScaledBlit<Sampling::Linear>(target, coverage, s, a, steps, p);
    } else {
        ScaledBlit<Sampling::Nearest>(target, coverage, s, a, steps, p);
    }
}

// ---- The run ----

std::unique_ptr<PixelBitmap> ComposeImageScript(const std::vector<uint8_t>& data,
                                                const std::string& name, bool& skipped) {
    WriteLog("Processing " + name);
    StartTimer(kTimerSlot);
    NestingScope nesting;
    ScriptRun run;
    size_t at = 0;
    // Any run of carriage returns and line feeds ends a line, so no line is empty.
    auto lineBreak = [](uint8_t c) { return c == '\r' || c == '\n'; };
    while (true) {
        while (at < data.size() && lineBreak(data[at]))
            ++at;
        if (at == data.size()) break;
        const size_t start = at;
        while (at < data.size() && !lineBreak(data[at]))
            ++at;
        RunLine(run, std::string(data.begin() + static_cast<ptrdiff_t>(start),
                                 data.begin() + static_cast<ptrdiff_t>(at)));
    }
    // A skipped run returns no canvas; otherwise the canvas may still be null if the script never
    // made one.
    skipped = run.skip;
    if (run.skip) return nullptr;
    return std::move(run.canvas);
}

void RunImageScript(const std::vector<uint8_t>& data, const std::string& name, Surface& out) {
    bool skipped = false;
    std::unique_ptr<PixelBitmap> canvas = ComposeImageScript(data, name, skipped);
    Surface surface;
    // A canvas missing here ends the program in CanvasToSurface; a skipped run hands back an empty
    // surface instead.
    if (!skipped) surface = CanvasToSurface(canvas.get());
    canvas.reset();
    KeepWindowResponsive();
    out = surface;
    // The time of the timer started by ComposeImageScript, rounded to a whole number.
    WriteLog("LoadSurface takes: " + std::to_string(std::lround(ElapsedTime(kTimerSlot))));
}
