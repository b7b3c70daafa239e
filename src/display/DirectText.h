// The program's own bitmap-font engine: start-up fonts (2-bit, three colours) and added fonts
// (16 coverage levels, one colour), drawn into raw pixel buffers inside a clip window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxStartupFonts = 10;
constexpr int kMaxAddedFonts = 20;
constexpr int kAddedFontBase = 100;
// An added font file larger than this is refused unread (the shipped ones hold about 20 KiB).
constexpr size_t kMaxAddedFontFileSize = size_t{4} << 20;
constexpr int kTextClipStackDepth = 32;

// Start-up font file: a 240-byte header, then 224 glyphs for the codes 32 to 255.
constexpr int kStartupHeaderSize = 240;
constexpr int kStartupCellWidthAt = 12;
constexpr int kStartupHeightAt = 13;
constexpr int kStartupGlyphBytesAt = 15;
constexpr int kStartupWidthsAt = 16;
constexpr int kStartupFirstCode = 32;
constexpr int kStartupGlyphCount = 256 - kStartupFirstCode;
constexpr int kStartupMaxRowPixels = 16;

// Added font image: glyph numbers per code at 0, header fields inside that table, advance
// widths per code at 224, glyphs from 480.
constexpr int kAddedHeightAt = 20;
constexpr int kAddedCellWidthAt = 21;
constexpr int kAddedGlyphBytesAt = 24;
constexpr int kAddedWidthsAt = 224;
constexpr int kAddedGlyphsAt = 480;

// Raw pixel values (the target's format) of the three start-up-font colours.
extern uint32_t TextColours[3];
// The added-font colour as 0xRRGGBB.
extern uint32_t AddedTextColour;
extern int TextSpacing;
extern bool KerningOn;

struct TextClipWindow {
    int left = 0;   // inclusive
    int top = 0;    // inclusive
    int right = 0;  // exclusive
    int bottom = 0; // exclusive
    int wrapMode = 0;
};

// Resets the engine (unit initialisation): no fonts, no target, the whole screen as the clip
// window, spacing 1, kerning off.
void InitDirectText();
// Loads a start-up font from a plain file at a byte offset. A file that cannot be opened, or
// whose header does not describe the bytes that follow it, changes nothing.
void LoadFont(const std::string& path, int offset);
// Registers an added font image; 100 + its number, or 0 when the table is full or the image
// is not a font (too short, or glyphs smaller than their rows).
int RegisterFont(std::vector<uint8_t> fontImage);
void SelectFont(int identifier);
int StartupFontCount();
int AddedFontCount();

// A base of null means no target: drawing then writes nothing.
void SetTextTarget(void* base, int width, int height, int stride, int bytesPerPixel);
void PushTextClip(int left, int top, int right, int bottom, int wrapMode);
void PopTextClip();
TextClipWindow CurrentTextClip();
void SetSpacing(int pixels);

// Distance from character a to its successor b, with kerning when it is on.
int CharAdvance(uint8_t a, uint8_t b);
int AddedCharAdvance(uint8_t a, uint8_t b);
int TextWidth(const std::string& text);
int FontHeight();
int AddedTextWidth(const std::string& text);
int AddedFontHeight();

// Each returns how many characters of `text` it used, so a caller breaking lines knows
// where the next line starts. A hyphenated cut draws "-" in place of the first character
// that did not fit; that character is not counted.
int DrawText(int x, int y, const std::string& text);
int DrawTextCentred(int x, int y, const std::string& text);
int DrawAddedText(int x, int y, const std::string& text);
int DrawAddedTextMask(int x, int y, const std::string& text);
