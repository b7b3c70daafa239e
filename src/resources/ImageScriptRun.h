// The state of one image script run, shared by the compositing commands and the text and effect
// commands; used only inside the interpreter's units.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Bitmap.h"

// A fault in a script line; the run ends the program with the line's error message.
class EScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class FitMode { Scale, Clip, Tile };
enum class Sampling { Nearest, Linear };
enum class BlendOp { Copy, Add, Sub, Modulate };
enum class Transparency { None, Black, Alpha };
enum class TextAlign { Left, Center, Right, Justify };

// Blur kinds of the effect settings.
enum : int { kBlurNone = 0, kBlur48 = 1, kBlur04 = 2, kBlurDraft = 3 };

// Marks an effect setting the line has not given.
constexpr int kUnsetEffect = -999999;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDarkGrey = 0x101010;

// The parameters of one script line, reset at the start of every line.
struct TLayer {
    int X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
    int SX1 = 0, SY1 = 0, SX2 = -1, SY2 = -1;
    int RepX = 1, RepY = 1, ScaleX = 1, ScaleY = 1;
    FitMode Fit = FitMode::Scale;
    Sampling Sample = Sampling::Nearest;
    BlendOp Blend = BlendOp::Copy;
    Transparency Transp = Transparency::None;
    bool AlphaTarget = false;
    bool AfterBlit = false;

    std::string Text;
    int Font = 1;
    uint32_t TextColour[3] = {kWhite, kDarkGrey, 0};
    TextAlign Align = TextAlign::Left;
    int Spacing = 1;
    bool Kerning = false;

    int BlurKind = kUnsetEffect;
    int BlurSecond = kUnsetEffect; // passes of kinds 1 and 2, vertical radius of kind 3
    int BlurFirst = kUnsetEffect;  // horizontal radius of kind 3
    int OffsetX = kUnsetEffect;    // emboss and shadow offsets
    int OffsetY = kUnsetEffect;
    int StrengthInside = kUnsetEffect;
    int StrengthOutside = kUnsetEffect;
    int EmbossRadius = kUnsetEffect;
    int EmbossMode = kUnsetEffect;
};

// The bitmaps and settings one run works on.
struct ScriptRun {
    std::unique_ptr<PixelBitmap> canvas;
    std::unique_ptr<PixelBitmap>
        alpha; // 8 bits per pixel, the canvas's size, made when first needed
    std::shared_ptr<PixelBitmap> source;
    int sourceWidth = 0;
    int sourceHeight = 0;
    bool skip = false;
    TLayer p;

    // ---- ImageScript.cpp ----
    PixelBitmap& Canvas(); // the canvas, or a line error when there is none
    PixelBitmap& Alpha();  // the alpha map, made (zero) or grown to the canvas size when needed
    // The source, made empty when missing, detached from the editor's cache before a change.
    PixelBitmap& SourceForChange();
    void Blt();

    // ---- ImageScriptText.cpp: text and effects ----
    bool RunTextParameter(const std::string& name, const std::string& value);
    bool RunTextKeyword(const std::string& keyword);
    void Print();
    void Direct();
    void RunBlur(const std::string& letters);
    void RunEmboss(const std::string& value);
    void Shadow(uint32_t colour);
    void OuterGlow(uint32_t colour);
};

// Value readers shared by both units; each throws EScriptError on a malformed value.
int ParseScriptInt(const std::string& value);
// A colour: decimal 0xRRGGBB, or hexadecimal digits followed by "H".
uint32_t ParseScriptColour(const std::string& value);
std::string UpperCase(std::string text);
// Refuses a bitmap size the image loader would refuse too.
void CheckImageSize(int64_t width, int64_t height);
// A bitmap's pixel at (x, y) as 0x00RRGGBB (32-bit bitmaps).
inline uint32_t* PixelRow(PixelBitmap& bitmap, int y) {
    return reinterpret_cast<uint32_t*>(bitmap.Row(y));
}
inline const uint32_t* PixelRow(const PixelBitmap& bitmap, int y) {
    return reinterpret_cast<const uint32_t*>(bitmap.Row(y));
}
