// Text of an added font drawn through a colour ramp: every glyph pixel is written whole, with
// the ramp entry of its coverage, so the text looks the same whatever lies under it. The ramp
// runs from the colour the text is set on (entry 0) to the text's colour (entry 15).
#pragma once

#include <string>

#include "platform/Surface.h"

// Draws `text` with its top-left corner at (x, y) in added font `addedFont` (1 .. the number
// registered) onto `surface`, each pixel the entry of the ramp last made by ColourRamp16 for
// its coverage (1 .. 15; uncovered pixels stay as they are). Returns the characters drawn; an
// unknown font draws nothing.
int DxDrawRampText(const Surface& surface, int x, int y, int addedFont, const std::string& text);
// Width and height of `text` in added font `addedFont` as DxDrawRampText draws it; 0 for an
// unknown font.
int RampTextWidth(int addedFont, const std::string& text);
int RampTextHeight(int addedFont);
