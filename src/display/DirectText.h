// The program's own bitmap-font engine: start-up fonts (2-bit, three colours) and added fonts
// (16 coverage levels, one colour), drawn into raw pixel buffers inside a clip window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxStartupFonts = 10;
constexpr int kMaxAddedFonts = 20;
constexpr int kAddedFontBase = 100;

// Raw pixel values (the target's format) of the three start-up-font colours.
extern uint32_t TextColours[3];
// The added-font colour as 0xRRGGBB.
extern uint32_t AddedTextColour;
extern int TextSpacing;
extern bool KerningOn;

// Resets the engine (unit initialisation).
void InitDirectText();
void LoadFont(const std::string& path, int offset);
int RegisterFont(std::vector<uint8_t> fontImage);
void SelectFont(int identifier);
void SetTextTarget(void* base, int width, int height, int stride, int bytesPerPixel);
void PushTextClip(int left, int top, int right, int bottom, int wrapMode);
void PopTextClip();
void SetSpacing(int pixels);
int TextWidth(const std::string& text);
int FontHeight();
int AddedTextWidth(const std::string& text);
int AddedFontHeight();
int DrawText(int x, int y, const std::string& text);
int DrawTextCentred(int x, int y, const std::string& text);
int DrawAddedText(int x, int y, const std::string& text);
int DrawAddedTextMask(int x, int y, const std::string& text);
