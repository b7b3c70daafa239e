// Text of an added font drawn with a colour ramp: every glyph pixel is written whole, in the
// face colour where the glyph covers it fully and from the colour ramp of UColors where it
// covers it partly, so the text looks the same whatever lies under it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ddraw.h"

// Draws `text` with its top-left corner at (x, y) in added font `addedFont` (1 .. the number
// registered) onto `surface`. `faceColour` is 0xRRGGBB; the partly covered pixels take the
// ramp last made by ColourRamp16 (entry = coverage, 1 .. 14). Returns the characters drawn;
// an unknown font draws nothing.
int DxDrawRampText(const Surface& surface, int x, int y, int addedFont, uint32_t faceColour,
                   const std::string& text);
// Width and height of `text` in added font `addedFont` as DxDrawRampText draws it; 0 for an
// unknown font.
int RampTextWidth(int addedFont, const std::string& text);
int RampTextHeight(int addedFont);
