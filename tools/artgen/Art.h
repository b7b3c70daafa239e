// The pictures the art generator draws: every one writes its bitmap files into a folder.
#pragma once

#include <string>
#include <vector>

#include "Paint.h"

namespace artgen {

// The shared look: a plate of `base` colour with a dark rim and a bevel lit from the top-left.
void Plate(Canvas& c, const Shape& shape, const Colour& base, float bevel = 2.0f,
           float depth = 0.55f);

// The five-pointed star of money, `squeeze` narrowing it across (a coin seen turning).
Shape CreditStar(float cx, float cy, float r, float squeeze = 1);

// Block kinds 1 … 27 of the playfield; cannons (10 … 27) are taller than a cell.
Canvas Block(int kind);
// The parts the "Cannon" script puts together: the turning cannon's body for strength 1 … 3 and
// its barrel for direction 1 … 7 (4 straight down).
Canvas CannonBody(int family, int strength);
Canvas TurningBarrel(int direction);

// Game sprites of "Modes\Main", by file name without extension.
struct NamedCanvas {
    std::string name;
    Canvas canvas;
    Keying keying;
};
std::vector<NamedCanvas> GameSprites();
// The mouse cursors (48 × 48) of the "Mouse" folder.
std::vector<NamedCanvas> Cursors();
// Small interface parts: the options slider knob and the mission list's scroll bar.
std::vector<NamedCanvas> Widgets();

// A button face of the given size in one of its three states.
enum class ButtonState { Idle, Hover, Pressed };
Canvas ButtonFace(int width, int height, ButtonState state);

} // namespace artgen
