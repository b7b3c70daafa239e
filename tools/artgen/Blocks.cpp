// The playfield's blocks and cannons: one look per kind, strength shown by layers and lamps.
#include "Art.h"

namespace artgen {

namespace {

constexpr int kCellW = 48, kCellH = 24;
// Cannons reach this far below their own cell.
constexpr int kCannonH = 40;
// The barrels turn about this point of the body.
constexpr float kPivotX = 24, kPivotY = 13;

const Colour kWhite = Hex(0xFFFFFF);
const Colour kGunmetal = Hex(0x4C5566);
const Colour kLampOff = Hex(0x2A2E36);

// The tile every ordinary block starts from, inset one pixel so neighbours read apart.
Shape CellTile() {
    return Box(1, 1, kCellW - 2, kCellH - 2, 3);
}

void GlassStreak(Canvas& c, const Shape& tile) {
    c.Fill(Intersect(Offset(tile, -3), Box(0, 0, kCellW, 9)), Solid(WithAlpha(kWhite, 0.16f)));
}

void Rivet(Canvas& c, float x, float y) {
    const Shape head = Circle(x, y, 1.7f);
    c.Fill(head, Radial(x - 0.6f, y - 0.6f, 2.2f, Hex(0xE8ECF4), Hex(0x5A606C)));
}

// A four-pointed star, for bonuses.
Shape Star(float cx, float cy, float outer, float inner) {
    std::vector<float> xy;
    for (int i = 0; i < 8; ++i) {
        const float angle = i * kPi / 4 - kPi / 2;
        const float r = i % 2 == 0 ? outer : inner;
        xy.push_back(cx + r * std::cos(angle));
        xy.push_back(cy + r * std::sin(angle));
    }
    return Polygon(xy);
}

Shape Sine(float x1, float x2, float cy, float amplitude, float period, float thickness) {
    return [=](float px, float py) {
        if (px < x1 - thickness || px > x2 + thickness) return 99.0f;
        const float x = std::clamp(px, x1, x2);
        const float y = cy + amplitude * std::sin((x - x1) * 2 * kPi / period);
        // Distance measured across the curve's local slope keeps the line even.
        const float slope = amplitude * 2 * kPi / period * std::cos((x - x1) * 2 * kPi / period);
        return std::fabs(py - y) / std::sqrt(1 + slope * slope) + std::fabs(px - x) - thickness / 2;
    };
}

Canvas OrdinaryBlock(int kind) {
    Canvas c(kCellW, kCellH);
    const Shape tile = CellTile();
    switch (kind) {
    case 1: // one hit: a single pane of blue glass
        Plate(c, tile, Hex(0x3A86F0));
        GlassStreak(c, tile);
        break;
    case 2: { // two hits: a violet pane with a second, raised layer
        Plate(c, tile, Hex(0x7C48D8));
        const Shape layer = Box(7, 5, 34, 14, 2);
        Plate(c, layer, Hex(0x9A6CF0), 1.5f);
        GlassStreak(c, tile);
        break;
    }
    case 3: { // three hits: steel armour, three layers deep, riveted
        Plate(c, tile, Hex(0x8C98AC));
        Plate(c, Box(6, 4, 36, 16, 2), Hex(0xA4B0C4), 1.5f);
        Plate(c, Box(12, 8, 24, 8, 1.5f), Hex(0xC0CAD8), 1.2f);
        Rivet(c, 4, 4);
        Rivet(c, 44, 4);
        Rivet(c, 4, 20);
        Rivet(c, 44, 20);
        break;
    }
    case 4: { // bonus: green with a golden star
        Plate(c, tile, Hex(0x1E9E58));
        GlassStreak(c, tile);
        c.Glow(Circle(24, 12, 9), Radial(24, 12, 9, Hex(0xFFF0A0, 0.55f), Hex(0xFFF0A0, 0)));
        const Shape star = Star(24, 12, 8.5f, 3.2f);
        c.Fill(star, Linear(18, 5, Hex(0xFFF4B0), 30, 19, Hex(0xE0A010)));
        c.Bevel(star, 1.2f, 0.5f);
        break;
    }
    case 5: { // money: a gold bar with a coin
        Plate(c, tile, Hex(0xD8A020));
        GlassStreak(c, tile);
        const Shape coin = Circle(24, 12, 7.5f);
        Plate(c, coin, Hex(0xF0C840), 1.5f, 0.7f);
        c.Fill(CreditStar(24, 12, 5, 1), Solid(Hex(0x9A6A08)));
        break;
    }
    case 6: { // bomb: hazard stripes round a black powder sphere with a lit fuse
        Plate(c, tile, Hex(0xC03018));
        const Shape stripes = [](float x, float y) {
            const float phase = std::fmod(x + y + 200.0f, 8.0f);
            return std::fabs(phase - 2.0f) - 2.0f;
        };
        const Shape ends = Union(Box(3, 3, 8, 18, 1.5f), Box(37, 3, 8, 18, 1.5f));
        c.Fill(Intersect(ends, Offset(stripes, -0.2f)), Solid(Hex(0xF0D020)));
        const Shape sphere = Circle(24, 13.5f, 7);
        c.Fill(sphere, Radial(21.5f, 11, 9, Hex(0x707888), Hex(0x1C2028)));
        c.Fill(Capsule(28, 8, 31, 4.5f, 0.9f), Solid(Hex(0xC8B070)));
        c.Glow(Circle(31.5f, 4, 3), Radial(31.5f, 4, 3, Hex(0xFFF8C0), Hex(0xFF8000, 0)));
        break;
    }
    case 7: { // releases a homing shot: a red target sight
        Plate(c, tile, Hex(0x3E4656));
        c.Glow(Circle(24, 12, 9), Radial(24, 12, 9, Hex(0xFF3020, 0.5f), Hex(0xFF3020, 0)));
        const Colour red = Hex(0xFF4A3A);
        c.Fill(Ring(24, 12, 6, 1.6f), Solid(red));
        c.Fill(Box(23.2f, 3, 1.6f, 5, 0.4f), Solid(red));
        c.Fill(Box(23.2f, 16, 1.6f, 5, 0.4f), Solid(red));
        c.Fill(Box(15, 11.2f, 5, 1.6f, 0.4f), Solid(red));
        c.Fill(Box(28, 11.2f, 5, 1.6f, 0.4f), Solid(red));
        c.Fill(Circle(24, 12, 1.6f), Solid(Hex(0xFFD0C0)));
        break;
    }
    case 8: { // releases a weaving shot: a green wave
        Plate(c, tile, Hex(0x3E4656));
        c.Glow(Box(8, 5, 32, 14, 6), Solid(Hex(0x30FF60, 0.12f)));
        c.Fill(Sine(9, 39, 12, 4, 15, 2.2f), Solid(Hex(0x60FF80)));
        c.Fill(Sine(9, 39, 12, 4, 15, 0.8f), Solid(Hex(0xE0FFE8)));
        break;
    }
    case 9: { // wall: heavy hatched steel, edge to edge
        const Shape slab = Box(0, 0, kCellW, kCellH, 1);
        Plate(c, slab, Hex(0x5C6470), 2.5f, 0.6f);
        const Shape hatch = [](float x, float y) {
            const float phase = std::fmod(x - y + 200.0f, 6.0f);
            return std::fabs(phase - 1.0f) - 0.6f;
        };
        c.Fill(Intersect(Box(5, 5, 38, 14, 1), hatch), Solid(Hex(0x3A4048)));
        c.Bevel(Box(5, 5, 38, 14, 1), 1, -0.6f);
        Rivet(c, 3, 3);
        Rivet(c, 45, 3);
        Rivet(c, 3, 21);
        Rivet(c, 45, 21);
        break;
    }
    }
    return c;
}

// Cannon families: spreading, drifting left, drifting right, homing, turning, weaving.
constexpr int kFamilies = 6;
const uint32_t kFamilyColour[kFamilies] = {0xF08020, 0x20C8B8, 0xE8D030,
                                           0xE83030, 0xC048E8, 0x40D848};
enum Family { kSpread, kLeft, kRight, kHoming, kTurning, kWeaving };

void Barrel(Canvas& c, float angleDegrees, float length, float radius, const Colour& tip) {
    const float a = angleDegrees * kPi / 180;
    const float ex = kPivotX + length * std::sin(a), ey = kPivotY + length * std::cos(a);
    const Shape tube = Capsule(kPivotX, kPivotY, ex, ey, radius);
    // Metal shaded across the tube, so the light stays top-left whatever the angle.
    const float nx = std::cos(a), ny = -std::sin(a);
    c.Fill(tube, Linear(kPivotX - nx * radius, kPivotY - ny * radius, Hex(0xD0D8E4),
                        kPivotX + nx * radius, kPivotY + ny * radius, Hex(0x505868)));
    const Shape muzzle = Capsule(ex - 2 * std::sin(a), ey - 2 * std::cos(a), ex, ey, radius + 0.8f);
    c.Fill(muzzle, Solid(Shade(tip, 0.8f)));
    c.Glow(Circle(ex, ey, radius + 0.5f), Solid(WithAlpha(tip, 0.6f)));
}

void FamilyBarrels(Canvas& c, int family) {
    const Colour tip = Hex(kFamilyColour[family]);
    switch (family) {
    case kSpread:
        Barrel(c, -28, 17, 2.0f, tip);
        Barrel(c, 28, 17, 2.0f, tip);
        Barrel(c, 0, 20, 2.4f, tip);
        break;
    case kLeft:
        Barrel(c, -38, 21, 2.6f, tip);
        break;
    case kRight:
        Barrel(c, 38, 21, 2.6f, tip);
        break;
    case kHoming:
        for (float dx : {-6.0f, 6.0f}) {
            Canvas tube(c.Width(), c.Height());
            const Shape body = Box(kPivotX + dx - 3.2f, kPivotY, 6.4f, 20, 2);
            tube.Fill(body, Linear(kPivotX + dx - 3, 0, Hex(0xC8D0DC), kPivotX + dx + 3, 0,
                                   Hex(0x4A5262)));
            tube.Fill(Box(kPivotX + dx - 3.2f, kPivotY + 17, 6.4f, 3, 1), Solid(tip));
            tube.Glow(Circle(kPivotX + dx, kPivotY + 20, 2.5f), Solid(WithAlpha(tip, 0.5f)));
            c.Draw(tube, 0, 0);
        }
        break;
    case kTurning:
        Barrel(c, 0, 22, 2.6f, tip);
        break;
    case kWeaving: {
        Barrel(c, 0, 19, 2.4f, tip);
        for (int i = 0; i < 3; ++i) {
            const float y = kPivotY + 10 + i * 3.5f;
            c.Fill(Box(kPivotX - 4.5f, y, 9, 1.8f, 0.9f), Solid(Shade(tip, 1.1f)));
        }
        break;
    }
    }
}

} // namespace

Canvas CannonBody(int family, int strength) {
    Canvas c(kCellW, kCannonH);
    const Colour paint = Hex(kFamilyColour[family]);
    // The housing: a gunmetal plate; its armour grows with the strength.
    const Shape housing = Box(1, 1, kCellW - 2, kCellH - 2, 4);
    Plate(c, housing, kGunmetal);
    if (strength >= 2) {
        Plate(c, Box(3, 3, 9, 18, 2), Shade(kGunmetal, 1.25f), 1.2f);
        Plate(c, Box(36, 3, 9, 18, 2), Shade(kGunmetal, 1.25f), 1.2f);
    }
    if (strength >= 3) {
        c.Fill(Box(4, 9, 7, 1.2f, 0.5f), Solid(paint));
        c.Fill(Box(37, 9, 7, 1.2f, 0.5f), Solid(paint));
        Rivet(c, 7.5f, 5.5f);
        Rivet(c, 40.5f, 5.5f);
    }
    // The dome in the family's colour.
    const Shape dome = Ellipse(kPivotX, 11.5f, 11, 8.5f);
    c.Fill(dome, Radial(20, 7, 15, Shade(paint, 1.35f), Shade(paint, 0.5f)));
    c.Bevel(dome, 1.5f, 0.45f);
    c.Fill(Ellipse(20.5f, 8, 4, 2.2f), Solid(WithAlpha(kWhite, 0.45f)));
    // Strength lamps along the bottom edge: lit for each hit the cannon still takes.
    for (int i = 0; i < 3; ++i) {
        const float x = 17 + i * 7;
        const Shape lamp = Box(x - 2, 19.5f, 4, 2, 0.8f);
        const bool lit = i < strength;
        c.Fill(lamp, Solid(lit ? Shade(paint, 1.2f) : kLampOff));
        if (lit)
            c.Glow(Circle(x, 20.5f, 3),
                   Radial(x, 20.5f, 3, WithAlpha(paint, 0.5f), WithAlpha(paint, 0)));
    }
    return c;
}

Canvas TurningBarrel(int direction) {
    // Directions 1 … 7 sweep from down-left to down-right; 4 points straight down.
    constexpr float kDegreesPerStep = 17;
    Canvas c(kCellW, kCannonH);
    Barrel(c, float(direction - 4) * kDegreesPerStep, 22, 2.6f, Hex(kFamilyColour[kTurning]));
    return c;
}

Shape CreditStar(float cx, float cy, float r, float squeeze) {
    std::vector<float> xy;
    for (int i = 0; i < 10; ++i) {
        const float angle = i * kPi / 5 - kPi / 2;
        const float radius = i % 2 == 0 ? r : r * 0.42f;
        xy.push_back(cx + radius * std::cos(angle) * squeeze);
        xy.push_back(cy + radius * std::sin(angle));
    }
    return Polygon(xy);
}

Canvas Block(int kind) {
    if (kind < 10) return OrdinaryBlock(kind);
    const int family = (kind - 10) / 3, strength = (kind - 10) % 3 + 1;
    Canvas c(kCellW, kCannonH);
    if (family == kTurning) {
        c.Draw(TurningBarrel(4), 0, 0);
    } else {
        FamilyBarrels(c, family);
    }
    c.Draw(CannonBody(family, strength), 0, 0);
    return c;
}

void Plate(Canvas& c, const Shape& shape, const Colour& base, float bevel, float depth) {
    // The body darkens from its own top to its own bottom.
    float top = float(c.Height()), bottom = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (shape(x + 0.5f, y + 0.5f) <= 0) {
                top = std::min(top, float(y));
                bottom = std::max(bottom, float(y + 1));
            }
    c.Fill(shape, Linear(0, top, Shade(base, 1.22f), 0, bottom, Shade(base, 0.72f)));
    c.Fill(Subtract(shape, Offset(shape, -1)), Solid(Shade(base, 0.38f)));
    c.Bevel(Offset(shape, -1), bevel, depth);
}

} // namespace artgen
