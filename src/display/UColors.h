// Display pixel formats, the gamma table and the colour routines every drawn colour passes through.
#pragma once

#include <array>
#include <cstdint>

// Component values below this are never gamma-corrected.
constexpr int kGammaUntouched = 20;
// Gamma settings below this would push components past 255, so they are held at this value.
constexpr int kGammaLowest = -20;
constexpr int kColourRampSteps = 16;

// The primary surface's channel layout, read once by PixelFormatInit.
struct TPixelFormatRecord {
    uint16_t BlueMask = 0x001F;
    uint16_t GreenMask = 0x07E0;
    uint16_t RedMask = 0xF800;
    int GreenLevels = 64; // 64 for 5-6-5, 32 for 5-5-5
};
extern TPixelFormatRecord PixelFormatRecord;

// True when the display's green channel has 5 bits (a 5-5-5 display); the font engine picks its
// 16-bit blender by it.
extern bool Green5Bits;

// The gamma-corrected value of every 8-bit colour component; the identity until GammaInit.
extern std::array<uint8_t, 256> GammaTable;
// The gamma setting in use (from "inf\gamma.inf", limited to kGammaLowest and above).
extern int GammaSetting;

// The 16 display pixels of the last ColourRamp16 call: entry 0 is colour b, entry 15 colour a.
extern uint16_t ColourRamp[kColourRampSteps];

// The routine set chosen by the display's layout. Until PixelFormatInit runs it is the 5-6-5 set.
// Components and deltas are 0..255 (deltas -255..255).
extern uint16_t (*RGBToPixel)(int red, int green, int blue);
extern uint16_t (*DarkenPixel)(uint16_t pixel, int amount);
extern uint16_t (*ScalePixel)(uint16_t pixel, int percent);
extern uint16_t (*AddRGBToPixel)(uint16_t pixel, int deltaRed, int deltaGreen, int deltaBlue);

// Builds GammaTable from "inf\gamma.inf" (unit initialisation, before the display exists).
void GammaInit();
// Builds GammaTable for the gamma setting G (0 = identity).
void BuildGammaTable(int gamma);
// Reads the primary surface's pixel format and selects the routine set (inside DxInit).
void PixelFormatInit();
// Selects the routine set for a layout directly (PixelFormatInit uses it; so do tests).
void SelectColourRoutines(uint16_t redMask, uint16_t greenMask, uint16_t blueMask);

// red × 65536 + green × 256 + blue.
constexpr uint32_t PackRGB(int red, int green, int blue) {
    return (static_cast<uint32_t>(red & 0xFF) << 16) | (static_cast<uint32_t>(green & 0xFF) << 8) |
           static_cast<uint32_t>(blue & 0xFF);
}
constexpr int PackedRed(uint32_t colour) {
    return static_cast<int>((colour >> 16) & 0xFF);
}
constexpr int PackedGreen(uint32_t colour) {
    return static_cast<int>((colour >> 8) & 0xFF);
}
constexpr int PackedBlue(uint32_t colour) {
    return static_cast<int>(colour & 0xFF);
}

// Fills ColourRamp with the steps from packed colour b (entry 0) to packed colour a (entry 15).
void ColourRamp16(uint32_t a, uint32_t b);
