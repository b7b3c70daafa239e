// The game screen's files made for tests and benchmarks: every image of "Modes\Main" at the
// size the drawing expects, in flat colours that tell each image (and frame) apart, the cannon
// script that composes its 21 images from script variables, and small added fonts for the top
// line. Header-only, so a benchmark can use it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "FontFixtures.h"
#include "display/DirectText.h"
#include "platform/kernel.h"

namespace mainfiles {

constexpr const char* kFolder = "Modes\\Main\\";

// Colours as 0xRRGGBB; every component stays above the loader's near-black limit.
constexpr uint32_t Rgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}
inline uint32_t BackgroundColour(int x, int y) {
    return Rgb(40 + x * 100 / 800, 40 + y * 100 / 600, 90);
}
inline uint32_t BlockColour(int kind) {
    return Rgb(100 + kind * 37 % 150, 60 + kind * 53 % 180, 80 + kind * 71 % 170);
}
inline uint32_t BatColour(int frame) {
    return Rgb(200, 20 + frame * 25, 30);
}
inline uint32_t BallColour(int which, int frame) {
    return Rgb(60 + which * 60, 230 - frame * 20, 200);
}
inline uint32_t CannonBaseColour(int strength) {
    return Rgb(250, 100 + strength * 40, 100);
}
inline uint32_t CannonBarrelColour(int direction) {
    return Rgb(30, 30 + direction * 30, 250);
}
inline uint32_t EffectColour(int type) {
    return Rgb(250, 250, 20 + type * 20);
}
inline uint32_t WeaponColour(int kind) {
    return Rgb(20 + kind * 50, 250, 250);
}
inline uint32_t MoneyColour(int frame) {
    return Rgb(250, 200, 20 + frame * 25);
}
inline uint32_t BonusColour(int kind, int frame) {
    return Rgb(30 + kind * 25, 30 + frame * 18, 160);
}
constexpr uint32_t kSpareBatColour = Rgb(180, 180, 250);
inline uint32_t BonusEffectColour(int k) {
    return Rgb(150, 30 + k * 50, 250);
}

// Sizes the drawing relies on.
constexpr int kCellW = 48, kCellH = 24;
constexpr int kTallBlockH = 40; // cannons reach 16 rows into the cell below
constexpr int kStemLeft = 18, kStemRight = 30;
constexpr int kBatW = 100, kBatH = 28;
constexpr int kBallSide = 20, kBallStripFrames = 8;
constexpr int kCannonSide = 48;
constexpr int kBarrelMarkSide = 6;
constexpr int kBonusW = 48, kBonusH = 20, kBonusStripFrames = 12;
constexpr int kSpareBatW = 28, kSpareBatH = 12;
constexpr int kShieldW = 102, kShieldH = 34, kShieldRing = 3;
constexpr int kFloorW = 780, kFloorH = 12;
constexpr int kMissingBonus = 8; // its strip is not shipped: the drawing must do without it
struct Size {
    int w, h;
};
constexpr Size kEffectSizes[11] = {{0, 0},   {48, 24}, {4, 4},   {4, 4}, {4, 4}, {40, 16},
                                   {40, 16}, {40, 16}, {40, 16}, {2, 2}, {2, 2}};

// Where direction d puts the barrel's mark inside the 48 × 48 cannon image.
inline int BarrelMarkX(int direction) {
    return 3 + (direction - 1) * 6;
}
constexpr int kBarrelMarkY = 30;

inline void Put(const std::string& name, const Bytes& bytes) {
    const std::string path = kFolder + name;
    WriteFileAtomically(path, bytes.data(), bytes.size());
}
inline void Put(const std::string& name, const std::string& text) {
    Put(name, Bytes(text.begin(), text.end()));
}
inline Bytes Solid(int w, int h, uint32_t colour) {
    return MakeBmp24(w, h, [colour](int, int) { return colour; });
}
// A block of kind k: a one-pixel black (transparent) frame around its colour; cannons are
// taller, with a stem reaching into the cell below.
inline Bytes BlockImage(int kind) {
    const bool tall = kind >= 10;
    return MakeBmp24(kCellW, tall ? kTallBlockH : kCellH, [kind](int x, int y) -> uint32_t {
        if (y >= kCellH) return x >= kStemLeft && x < kStemRight ? BlockColour(kind) : 0;
        return x == 0 || y == 0 || x == kCellW - 1 || y == kCellH - 1 ? 0 : BlockColour(kind);
    });
}

inline void WriteImages() {
    Put("Image.bmp", MakeBmp24(800, 600, BackgroundColour));
    for (int n = 1; n <= 8; ++n)
        Put("bita0" + std::to_string(n) + ".bmp",
            MakeBmp24(kBatW, kBatH, [n](int x, int) { return x < 4 ? 0u : BatColour(n); }));
    const char* balls[] = {"ballgray", "ballnormal", "ballnuclear"};
    for (int which = 0; which < 3; ++which)
        Put(std::string(balls[which]) + ".bmp",
            MakeBmp24(kBallSide * kBallStripFrames, kBallSide, [which](int x, int y) -> uint32_t {
                const int inFrame = x % kBallSide;
                if ((inFrame < 2 || inFrame > 17) && (y < 2 || y > 17)) return 0; // round-ish
                return BallColour(which, x / kBallSide);
            }));
    for (int s = 1; s <= 3; ++s)
        Put("CannonBase" + std::to_string(s) + ".bmp",
            MakeBmp24(kCannonSide, kCannonSide, [s](int x, int y) -> uint32_t {
                if (y < kCellH) return CannonBaseColour(s);
                return x >= kStemLeft && x < kStemRight ? CannonBaseColour(s) : 0;
            }));
    for (int d = 1; d <= 7; ++d)
        Put("CannonBarrel" + std::to_string(d) + ".bmp",
            MakeBmp24(kCannonSide, kCannonSide, [d](int x, int y) -> uint32_t {
                const bool mark = x >= BarrelMarkX(d) && x < BarrelMarkX(d) + kBarrelMarkSide &&
                                  y >= kBarrelMarkY && y < kBarrelMarkY + kBarrelMarkSide;
                return mark ? CannonBarrelColour(d) : 0;
            }));
    Put("Cannon.lay", "; a turning cannon: strength $VAR1, direction $VAR2\r\n"
                      "SRC=Modes\\Main\\CannonBase$VAR1\r\n"
                      "SRC=Modes\\Main\\CannonBarrel$VAR2 TRANSPBLACK\r\n");
    for (int k = 1; k <= 27; ++k)
        Put("Block" + std::to_string(k) + ".bmp", BlockImage(k));
    for (int t = 1; t <= 10; ++t)
        Put("Effect" + std::to_string(t) + ".bmp",
            Solid(kEffectSizes[t].w, kEffectSizes[t].h, EffectColour(t)));
    for (int k = 1; k <= 4; ++k)
        Put("Weapon" + std::to_string(k) + ".bmp", Solid(12, 12, WeaponColour(k)));
    for (int n = 1; n <= 8; ++n)
        Put("Money" + std::to_string(n) + ".bmp", Solid(24, 24, MoneyColour(n)));
    Put("BitaSmall.bmp", Solid(kSpareBatW, kSpareBatH, kSpareBatColour));
    for (int k = 1; k <= 8; ++k) {
        if (k == kMissingBonus) continue;
        Put("aBonus" + std::to_string(k) + ".bmp",
            MakeBmp24(kBonusW, kBonusH * kBonusStripFrames,
                      [k](int, int y) { return BonusColour(k, y / kBonusH); }));
    }
    for (int k = 1; k <= 4; ++k) {
        if (k == 4) {
            Put("BonusEffect4.bmp", Solid(kFloorW, kFloorH, BonusEffectColour(4)));
            continue;
        }
        // A ring around the bat: the bat shows through its middle.
        Put("BonusEffect" + std::to_string(k) + ".bmp",
            MakeBmp24(kShieldW, kShieldH, [k](int x, int y) -> uint32_t {
                const bool ring = x < kShieldRing || y < kShieldRing ||
                                  x >= kShieldW - kShieldRing || y >= kShieldH - kShieldRing;
                return ring ? BonusEffectColour(k) : 0;
            }));
    }
}

// ---- Fonts ----
// Digits of font 5: digit d is DigitWidth(d) pixels wide, 5 rows high: a fully covered top
// row, a half-covered second row (coverage 8, drawn from the ramp), then a fully covered first
// column.
constexpr int kDigitHeight = 5;
constexpr int kDigitCoverageRow = 1;
constexpr int kDigitPartialCoverage = 8;
inline int DigitWidth(int d) {
    return 6 + d % 3 * 2;
}
// Letters of font 4: 5 × 5 boxes, fully covered.
constexpr int kLetterWidth = 5;

inline std::vector<uint8_t> DigitFont() {
    AddedFontSpec font;
    font.cellWidth = 10;
    font.height = kDigitHeight;
    for (int d = 0; d <= 9; ++d) {
        const int w = DigitWidth(d);
        font.widths['0' + d] = w;
        std::vector<std::string> rows = {std::string(w, 'f'), std::string(w, '8')};
        for (int r = 2; r < kDigitHeight; ++r)
            rows.push_back("f" + std::string(w - 1, '0'));
        font.glyphs['0' + d] = rows;
    }
    return font.Image();
}

inline std::vector<uint8_t> LetterFont() {
    AddedFontSpec font;
    font.cellWidth = 6;
    font.height = 5;
    font.widths[' '] = 3;
    for (int c = 'A'; c <= 'Z'; ++c) {
        font.widths[c] = kLetterWidth;
        font.glyphs[c] = std::vector<std::string>(5, std::string(kLetterWidth, 'f'));
    }
    return font.Image();
}

// Added fonts 1 .. 5 as the init screen registers them: the screen uses 4 (letters) and 5
// (digits).
inline void RegisterFonts() {
    for (int i = 1; i <= 3; ++i)
        RegisterFont(LetterFont());
    RegisterFont(LetterFont());
    RegisterFont(DigitFont());
}

// Everything at once, below the current folder.
inline void WriteMainModeFiles() {
    WriteImages();
}

} // namespace mainfiles
