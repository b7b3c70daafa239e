// The interface pieces: mouse cursors, the slider knob, the scroll bar and the button faces.
#include "Art.h"

namespace artgen {

namespace {

// Side of every cursor canvas in pixels; the cursor shapes are laid out in this 48 by 48 square.
constexpr int kCursor = 48;
const Colour kOutline = Hex(0x141C2C);
const Colour kCyan = Hex(0x40D8FF);

// Drawn in three layers: the outline points grown by 1.3 for the outline, a gradient body, then a
// 1.2-pixel rim inside the edge (the shape minus its shrunken copy).
Canvas Arrow() {
    Canvas c(kCursor, kCursor);
    const std::vector<float> tip = {3, 2, 3, 25, 9, 19.5f, 13.5f, 29, 18, 27, 13.5f, 18, 21, 18};
    const Shape arrow = Polygon(tip);
    c.Fill(Offset(arrow, 1.3f), Solid(kOutline));
    c.Fill(arrow, Linear(3, 2, Hex(0xF4FCFF), 16, 26, Hex(0x78B8E0)));
    c.Fill(Subtract(arrow, Offset(arrow, -1.2f)), Solid(kCyan));
    return c;
}

// Ring radius 8 and thickness 2 spans 15 to 33 on each axis; the four 2 by 8 ticks run 10 to 18
// and 30 to 38, crossing the ring and leaving the middle free for the 1.3 dot.
Canvas Crosshair() {
    Canvas c(kCursor, kCursor);
    const Shape ring = Ring(24, 24, 8, 2);
    const Shape ticks = Union(Union(Box(23, 10, 2, 8, 0.5f), Box(23, 30, 2, 8, 0.5f)),
                              Union(Box(10, 23, 8, 2, 0.5f), Box(30, 23, 8, 2, 0.5f)));
    c.Fill(Offset(Union(ring, ticks), 1), Solid(kOutline));
    c.Fill(Union(ring, ticks), Solid(kCyan));
    c.Fill(Circle(24, 24, 1.3f), Solid(Hex(0xFFFFFF)));
    return c;
}

// An outline disc of radius 3.5 with a 2.3 disc on top, leaving a 1.2-pixel border.
Canvas Dot() {
    Canvas c(kCursor, kCursor);
    c.Fill(Circle(24, 24, 3.5f), Solid(kOutline));
    c.Fill(Circle(24, 24, 2.3f), Solid(kCyan));
    return c;
}

// A gauntlet pointing up with its index finger; the hotspot is the fingertip.
Canvas Hand() {
    Canvas c(kCursor, kCursor);
    const Shape finger = Capsule(15, 5, 15, 20, 3.2f);
    const Shape palm = Box(10.5f, 17, 17, 15, 4);
    Shape knuckles = Capsule(20, 18, 20, 22, 3);
    knuckles = Union(knuckles, Capsule(24.5f, 19, 24.5f, 23, 2.8f));
    knuckles = Union(knuckles, Capsule(28.5f, 20.5f, 28.5f, 24, 2.5f));
    const Shape thumb = Capsule(7, 21, 11.5f, 26, 2.8f);
    // Parts are unioned before filling, so the outline and gradient cover the whole hand in one
    // pass.
    const Shape hand = Union(Union(finger, palm), Union(knuckles, thumb));
    c.Fill(Offset(hand, 1.3f), Solid(kOutline));
    c.Fill(hand, Linear(8, 5, Hex(0xF0F6FF), 28, 32, Hex(0x7C90B0)));
    // Creases: for the finger, the knuckles and the thumb, the band from 0.6 inside to 0.4 outside
    // each part's edge is darkened, marking where parts meet inside the hand.
    for (const Shape& part : {finger, knuckles, thumb})
        c.Fill(Subtract(Offset(part, 0.4f), Offset(part, -0.6f)), Solid(Hex(0x506080)));
    c.Fill(Box(11.5f, 29, 15, 2.5f, 1), Solid(kCyan));
    return c;
}

Canvas Knob() {
    // Drawn without a colour key, so it is a whole plate.
    constexpr int kW = 25, kH = 21;
    Canvas c(kW, kH);
    c.Fill(Box(0, 0, kW, kH, 0), Solid(Hex(0x1A2230)));
    Plate(c, Box(1, 1, kW - 2, kH - 2, 3), Hex(0x9AA6BA), 2, 0.6f);
    c.Fill(Box(11, 4, 3, 13, 1), Solid(Hex(0x0C3850)));
    c.Glow(Box(11.5f, 4.5f, 2, 12, 1), Solid(WithAlpha(kCyan, 0.9f)));
    return c;
}

// The scroll thumb: rows 0 … 6 its top end, row 8 its middle, rows 9 … 16 its bottom end.
Canvas ScrollThumb() {
    constexpr int kW = 16, kH = 17;
    Canvas c(kW, kH);
    // Radius 5 rounds the ends; the gradient runs across the width, from x 1 to 15.
    const Shape pill = Box(1, 0, 14, kH, 5);
    c.Fill(pill, Linear(1, 0, Hex(0xC8D4E4), 15, 0, Hex(0x5C6A80)));
    c.Fill(Subtract(pill, Offset(pill, -1)), Solid(Hex(0x2A3444)));
    c.Glow(Box(6.5f, 3, 3, 11, 1.5f), Solid(WithAlpha(kCyan, 0.8f)));
    return c;
}

Canvas ScrollTrack() {
    constexpr int kW = 20, kH = 200;
    Canvas c(kW, kH);
    // The groove is 18 wide, so the two right-hand columns of the 20-pixel canvas stay empty.
    const Shape groove = Box(0, 0, 18, kH, 5);
    c.Fill(groove, Solid(Hex(0x182232)));
    c.Fill(Subtract(groove, Offset(groove, -1)), Solid(Hex(0x4A5870)));
    // Negative depth darkens the top-left inner edge and lightens the bottom-right, so the groove
    // looks sunken.
    c.Bevel(Offset(groove, -1), 2, -0.7f);
    // A mark every 20 rows from 20 to 180, nine in all.
    for (int y = 20; y < kH; y += 20)
        c.Fill(Box(7, float(y), 4, 1, 0), Solid(Hex(0x2C3A50)));
    return c;
}

} // namespace

// All four cursors use Cutout keying, which WriteBmp turns into the transparent black wherever
// alpha is under one half.
std::vector<NamedCanvas> Cursors() {
    return {{"mouse1", Arrow(), Keying::Cutout},
            {"mouse2", Crosshair(), Keying::Cutout},
            {"mouse3", Dot(), Keying::Cutout},
            {"hand", Hand(), Keying::Cutout}};
}

// Only the knob is opaque, since it fills its whole rectangle.
std::vector<NamedCanvas> Widgets() {
    return {{"slider", Knob(), Keying::Opaque},
            {"scroll", ScrollThumb(), Keying::Cutout},
            {"Extscroll", ScrollTrack(), Keying::Cutout}};
}

Canvas ButtonFace(int width, int height, ButtonState state) {
    Canvas c(width, height);
    const float w = float(width), h = float(height);
    // Corners are cut by min(6, h / 4): a face 20 high gets 5, and any face 24 or taller gets 6.
    const float chamfer = std::min(6.0f, h / 4);
    // A plate with cut corners; the corners stay black, which buttons draw as transparent.
    const Shape plate = Polygon({chamfer, 0, w - chamfer, 0, w, chamfer, w, h - chamfer,
                                 w - chamfer, h, chamfer, h, 0, h - chamfer, 0, chamfer});
    const Colour base = state == ButtonState::Idle    ? Hex(0x3A4862)
                        : state == ButtonState::Hover ? Hex(0x3E6A96)
                                                      : Hex(0x2A4A6C);
    // Idle and hover shade the top up (1.3) and the bottom down (0.7); pressed uses 0.8 above and
    // 1.15 below, reversing the ramp.
    c.Fill(plate, Linear(0, 0, Shade(base, state == ButtonState::Pressed ? 0.8f : 1.3f), 0, h,
                         Shade(base, state == ButtonState::Pressed ? 1.15f : 0.7f)));
    const Colour rim = state == ButtonState::Idle ? Hex(0x6C7C98) : kCyan;
    // A one-pixel rim: the plate minus its copy shrunk by 1.
    c.Fill(Subtract(plate, Offset(plate, -1)), Solid(rim));
    // Negative depth for pressed flips which edges the bevel lightens and darkens.
    c.Bevel(Offset(plate, -1), 2, state == ButtonState::Pressed ? -0.6f : 0.55f);
    if (state != ButtonState::Idle) {
        // A lit strip along the bottom edge: the button glows while it is pointed at.
        c.Glow(Intersect(Offset(plate, -2), Box(0, h - 5, w, 3, 0)),
               Solid(WithAlpha(kCyan, state == ButtonState::Hover ? 0.45f : 0.25f)));
    }
    return c;
}

} // namespace artgen
