// The moving things of the game: bat, balls, money, bonuses, shots, particles and overlays.
#include "Art.h"

namespace artgen {

namespace {

const Colour kWhite = Hex(0xFFFFFF);

constexpr int kBatFrames = 8, kBatW = 100, kBatH = 28;
constexpr int kBallFrames = 8, kBall = 20;
constexpr int kCoinFrames = 8, kCoin = 24;
constexpr int kBonusFrames = 12, kBonusW = 48, kBonusH = 20;
constexpr int kShot = 12;

// Draws one frame of the bat. Every coordinate goes through S, so the art is laid out at 100 × 28
// and shrunk as a whole. The canvas size is truncated to whole pixels: at scale 0.3 it is int(30)
// × int(8.4) = 30 × 8, while the shapes keep their exact scaled positions.
Canvas Bat(int frame, float scale = 1.0f) {
    const int w = int(kBatW * scale), h = int(kBatH * scale);
    Canvas c(w, h);
    auto S = [scale](float v) { return v * scale; };
    // Hull between the two engine pods; the outline the ball meets spans rows 3 … 26.
    const Shape hull = Box(S(6), S(7), S(88), S(15), S(7));
    const Shape pods =
        Union(Box(S(2), S(4), S(20), S(21), S(8)), Box(S(78), S(4), S(20), S(21), S(8)));
    Plate(c, pods, Hex(0x8894A8), S(2), 0.6f);
    Plate(c, hull, Hex(0xB8C4D4), S(2), 0.5f);
    // The energy core, with a bright pulse running from the middle to both ends and back.
    const Shape core = Box(S(22), S(11.5f), S(56), S(6), S(3));
    c.Fill(core, Linear(0, S(11.5f), Hex(0x3AD8FF), 0, S(17.5f), Hex(0x0870C8)));
    // phase runs 0, 1/8 … 7/8, so frame 8 would equal frame 0 and the loop is seamless. travel =
    // 0.5 − 0.5·cos goes 0 → 1 → 0: at frame 0 both pulses sit at x = 50, and at frame 4 they sit
    // at 50 ± 24 = 26 and 74, just inside the core's span of 22 … 78.
    const float phase = float(frame) / kBatFrames;
    const float travel = 0.5f - 0.5f * std::cos(phase * 2 * kPi);
    for (float side : {-1.0f, 1.0f}) {
        const float x = S(50 + side * travel * 24);
        // Clipping the glow circle to the core keeps the pulse from lighting the hull around it.
        c.Glow(Intersect(core, Circle(x, S(14.5f), S(7))),
               Radial(x, S(14.5f), S(7), Hex(0xE8FFFF, 0.9f), Hex(0x80F0FF, 0)));
    }
    // A thin translucent white strip along the core's upper part, on top of the pulses.
    c.Fill(Box(S(24), S(12.5f), S(52), S(1), S(0.5f)), Solid(WithAlpha(kWhite, 0.35f)));
    // Engine lights on the pods, breathing with the pulse.
    const float engine = 0.55f + 0.45f * std::sin(phase * 2 * kPi);
    for (float x : {S(12), S(88)}) {
        // A dark socket goes down first so the additive glow on top reads as a lit lamp.
        c.Fill(Circle(x, S(14.5f), S(3.5f)), Solid(Hex(0x402010)));
        c.Glow(Circle(x, S(14.5f), S(3.5f)),
               Radial(x, S(14.5f), S(3.5f), Hex(0xFFD060, engine), Hex(0xFF6010, engine * 0.4f)));
    }
    return c;
}

enum class BallKind { Grey, Normal, Nuclear };

// Each frame is drawn on its own 20 × 20 canvas and copied into a 160 × 20 strip at x = f·20.
// Frames sit side by side, unlike the vertical bonus strips.
Canvas BallStrip(BallKind kind) {
    Canvas strip(kBall * kBallFrames, kBall);
    for (int f = 0; f < kBallFrames; ++f) {
        Canvas c(kBall, kBall);
        const float cx = 10, cy = 10, r = 7.5f;
        // 45° per frame; eight frames make one full turn.
        const float turn = f * 2 * kPi / kBallFrames;
        const Shape ball = Circle(cx, cy, r);
        switch (kind) {
        case BallKind::Normal:
            // The halo reaches 9.5 px, beyond the ball's 7.5 px radius and nearly to the canvas
            // edge 10 px from the centre.
            c.Glow(Circle(cx, cy, 9.5f),
                   Radial(cx, cy, 9.5f, Hex(0x60C0FF, 0.7f), Hex(0x2060FF, 0)));
            // The gradient centre is offset up and left, matching the top-left light of the other
            // art.
            c.Fill(ball, Radial(cx - 2.5f, cy - 2.5f, 10, Hex(0xFFFFFF), Hex(0x1C58E0)));
            // A glint travelling round the equator shows the spin.
            c.Glow(Circle(cx + 4.5f * std::cos(turn), cy + 2.2f * std::sin(turn), 2.2f),
                   Solid(Hex(0xB0F0FF, 0.6f)));
            break;
        case BallKind::Grey:
            c.Fill(ball, Radial(cx - 2.5f, cy - 2.5f, 10, Hex(0xE0E4EA), Hex(0x4A5058)));
            // A narrow band that moves up and down by 6·sin(turn), tilted by its 2 px rise from
            // end to end. Intersecting with the ball keeps it on the ball's surface.
            c.Fill(Intersect(ball, Capsule(cx - 8, cy + 6 * std::sin(turn) - 1, cx + 8,
                                           cy + 6 * std::sin(turn) + 1, 0.9f)),
                   Solid(Hex(0x70767E, 0.7f)));
            break;
        case BallKind::Nuclear: {
            const float pulse = 0.5f + 0.5f * std::sin(turn);
            c.Glow(Circle(cx, cy, 10),
                   Radial(cx, cy, 10, Hex(0xFFE040, 0.8f), Hex(0xFF4000, 0.1f + 0.3f * pulse)));
            c.Fill(ball, Radial(cx - 2, cy - 2, 10, Hex(0xFFFFC0), Hex(0xE8A000)));
            // The turning trefoil.
            for (int i = 0; i < 3; ++i) {
                // The trefoil turns by only turn/3, that is 120° over the loop. Because it has
                // threefold symmetry, frame 8 would look exactly like frame 0.
                const float a = turn / 3 + i * 2 * kPi / 3;
                // Each blade is a quadrilateral from radius 1.6 to 6.2, spanning ±0.5 rad around
                // angle a.
                std::vector<float> blade = {
                    cx + 1.6f * std::cos(a - 0.5f), cy + 1.6f * std::sin(a - 0.5f),
                    cx + 6.2f * std::cos(a - 0.5f), cy + 6.2f * std::sin(a - 0.5f),
                    cx + 6.2f * std::cos(a + 0.5f), cy + 6.2f * std::sin(a + 0.5f),
                    cx + 1.6f * std::cos(a + 0.5f), cy + 1.6f * std::sin(a + 0.5f)};
                c.Fill(Intersect(ball, Polygon(blade)), Solid(Hex(0x603000)));
            }
            c.Fill(Circle(cx, cy, 1.2f), Solid(Hex(0x603000)));
            break;
        }
        }
        // The specular dot is shared by all three kinds and drawn last so it sits on top.
        c.Fill(Circle(cx - 2.6f, cy - 2.8f, 1.6f), Solid(WithAlpha(kWhite, 0.8f)));
        strip.Draw(c, f * kBall, 0);
    }
    return strip;
}

// angle steps by π/8 and covers only half a turn. The face width follows |cos|, so at frame 4
// (angle π/2) squeeze is about 0 and rx is held at 1.6 px, which keeps the edge-on coin visible.
Canvas Coin(int frame) {
    Canvas c(kCoin, kCoin);
    // Half a turn loops, since both faces look alike.
    const float angle = frame * kPi / kCoinFrames;
    const float squeeze = std::fabs(std::cos(angle));
    const float rx = std::max(1.6f, 10 * squeeze), ry = 10.5f;
    const float cx = 12, cy = 12;
    // The rim ellipse is shifted right by up to 1.8 px so it peeks out beside the face as the coin
    // turns. At frame 0 the shift is 0 and the rim is hidden.
    const float edge = 1.8f * std::sin(angle);
    // The rim seen edge-on, then the face.
    c.Fill(Ellipse(cx + edge, cy, rx, ry), Solid(Hex(0x9A6A08)));
    const Shape face = Ellipse(cx, cy, rx, ry);
    c.Fill(face, Linear(cx - rx, 2, Hex(0xFFF0A0), cx + rx, 22, Hex(0xC88A10)));
    // The inner disc and star are drawn only while the face is wider than 4 px, which means
    // squeeze > 0.4. That holds for frames 0, 1, 2, 6 and 7; frames 3 … 5 skip them. Here rx / 10
    // equals squeeze.
    if (rx > 4) {
        c.Fill(Ellipse(cx, cy, rx * 0.68f, ry * 0.68f),
               Linear(cx - rx, 2, Hex(0xD09010), cx + rx, 22, Hex(0xFFE070)));
        // The credit star, turning with the coin.
        c.Fill(CreditStar(cx, cy, 5.2f, rx / 10), Solid(Hex(0xFFF4C0)));
    }
    // The highlight narrows with the face but never below 0.6 px.
    c.Fill(Ellipse(cx - rx * 0.35f, cy - 5, std::max(0.6f, rx * 0.25f), 2),
           Solid(WithAlpha(kWhite, 0.7f)));
    return c;
}

// The icons of the bonuses, drawn into a capsule of 48 × 20.
void BonusIcon(Canvas& c, int bonus, float pulse) {
    // Centre of the 48 × 20 capsule. pulse (0 … 1) tints the bright ink from white toward pale
    // yellow. A bonus number outside 1 … 8 matches no case and draws no icon.
    const float cx = 24, cy = 10;
    const Colour ink = Hex(0x102030);
    const Colour bright = Mix(Hex(0xFFFFFF), Hex(0xFFFFE0), pulse);
    switch (bonus) {
    case 1: // freeze: a snowflake
        // Three 12 px bars 60° apart give the six arms of the flake.
        for (int i = 0; i < 3; ++i) {
            const float a = i * kPi / 3;
            c.Fill(Capsule(cx - 6 * std::cos(a), cy - 6 * std::sin(a), cx + 6 * std::cos(a),
                           cy + 6 * std::sin(a), 1.1f),
                   Solid(bright));
        }
        c.Fill(Circle(cx, cy, 1.8f), Solid(Hex(0x60C8FF)));
        break;
    case 2: // shield
        c.Fill(Polygon({cx - 6, cy - 6, cx + 6, cy - 6, cx + 6, cy, cx, cy + 7, cx - 6, cy}),
               Solid(bright));
        c.Fill(Polygon({cx - 3.5f, cy - 3.8f, cx + 3.5f, cy - 3.8f, cx + 3.5f, cy - 0.5f, cx,
                        cy + 3.8f, cx - 3.5f, cy - 0.5f}),
               Solid(Hex(0x20A858)));
        break;
    case 3: // nuclear: a trefoil
        c.Fill(Circle(cx, cy, 7.5f), Solid(Hex(0xFFF4A0)));
        for (int i = 0; i < 3; ++i) {
            // Starting at −π/2 puts one blade straight up, since y grows downward. Unlike the
            // ball's trefoil, this one does not turn.
            const float a = -kPi / 2 + i * 2 * kPi / 3;
            c.Fill(Intersect(
                       Circle(cx, cy, 6.5f),
                       Polygon({cx + 1.8f * std::cos(a - 0.55f), cy + 1.8f * std::sin(a - 0.55f),
                                cx + 7 * std::cos(a - 0.55f), cy + 7 * std::sin(a - 0.55f),
                                cx + 7 * std::cos(a + 0.55f), cy + 7 * std::sin(a + 0.55f),
                                cx + 1.8f * std::cos(a + 0.55f), cy + 1.8f * std::sin(a + 0.55f)})),
                   Solid(ink));
        }
        c.Fill(Circle(cx, cy, 1.3f), Solid(ink));
        break;
    case 4: // floor: a platform with the ball bouncing off it
        c.Fill(Box(cx - 9, cy + 3, 18, 3, 1), Solid(bright));
        // The ball rises and falls by 1.5 px with pulse, from cy − 3 to cy − 1.5.
        c.Fill(Circle(cx, cy - 3 + pulse * 1.5f, 2.8f), Solid(bright));
        break;
    case 5: // extra ball: two balls
        c.Fill(Circle(cx - 4, cy, 4), Radial(cx - 5.5f, cy - 1.5f, 5, kWhite, Hex(0x5078C0)));
        c.Fill(Circle(cx + 4.5f, cy, 4), Radial(cx + 3, cy - 1.5f, 5, kWhite, Hex(0x5078C0)));
        break;
    case 6: // destroy a cannon: crosshair
        c.Fill(Ring(cx, cy, 5.5f, 1.6f), Solid(bright));
        c.Fill(Box(cx - 0.8f, cy - 8.5f, 1.6f, 17, 0.4f), Solid(bright));
        c.Fill(Box(cx - 8.5f, cy - 0.8f, 17, 1.6f, 0.4f), Solid(bright));
        break;
    case 7: { // detonate the bombs: a starburst
        std::vector<float> burst;
        // 16 vertices 22.5° apart alternate between radius 8 and 3.6, giving an eight-pointed
        // star. y is squashed by 0.9 so the points fit the 20 px capsule.
        for (int i = 0; i < 16; ++i) {
            const float a = i * kPi / 8;
            const float r = i % 2 == 0 ? 8.0f : 3.6f;
            burst.push_back(cx + r * std::cos(a));
            burst.push_back(cy + r * 0.9f * std::sin(a));
        }
        c.Fill(Polygon(burst), Solid(Hex(0xFFF0A0)));
        c.Fill(Circle(cx, cy, 2.6f), Solid(kWhite));
        break;
    }
    case 8: // blocks into money: a stack of coins
        // The coins go from the top one (y = cy − 2) down to the bottom one (y = cy + 4), 3 px
        // apart. Each is a dark ellipse 1 px lower for the edge, then the face. Later coins are
        // painted over the one above, and the top coin gets the lightest face.
        for (int i = 2; i >= 0; --i) {
            const float y = cy + 4 - i * 3;
            c.Fill(Ellipse(cx, y + 1, 7, 2.6f), Solid(Hex(0x8A5A00)));
            c.Fill(Ellipse(cx, y, 7, 2.6f), Solid(i == 2 ? Hex(0xFFF0A0) : Hex(0xF8D050)));
        }
        break;
    }
}

// Capsule colour per bonus number. GameSprites only passes 1 … 8, so entry 0 is not read there.
const uint32_t kBonusColour[9] = {0,        0x3AA8F0, 0x24B868, 0xE8C018, 0x18A8B8,
                                  0x98A4B8, 0xE03838, 0xF07818, 0xD8A018};

Canvas BonusStrip(int bonus) {
    // 48 × 240: the twelve frames are stacked vertically, each at y = f·20.
    Canvas strip(kBonusW, kBonusH * kBonusFrames);
    for (int f = 0; f < kBonusFrames; ++f) {
        Canvas c(kBonusW, kBonusH);
        const float phase = float(f) / kBonusFrames;
        // pulse = 0.5 + 0.5·sin: 0.5 at frame 0, 1 at frame 3, 0 at frame 9.
        const float pulse = 0.5f + 0.5f * std::sin(phase * 2 * kPi);
        // Inset 1 px on all sides. A radius of 9 is half of the 18 px height, so both ends are
        // fully round.
        const Shape pill = Box(1, 1, kBonusW - 2, kBonusH - 2, 9);
        Plate(c, pill, Hex(kBonusColour[bonus]), 2, 0.6f);
        // Metal end caps hold the capsule together.
        for (float x : {1.0f, 39.0f})
            c.Fill(Intersect(Offset(pill, -1), Box(x, 1, 8, 18, 0)),
                   Linear(0, 2, Hex(0xE0E6F0), 0, 18, Hex(0x5A6272)));
        // Dark seams where each cap meets the coloured body.
        c.Fill(Box(9, 1, 1, 18, 0), Solid(Hex(0x30343C, 0.6f)));
        c.Fill(Box(38, 1, 1, 18, 0), Solid(Hex(0x30343C, 0.6f)));
        BonusIcon(c, bonus, pulse);
        // A shine sweeping over the capsule once per loop.
        const float sweep = -10 + phase * 70;
        c.Glow(Intersect(Offset(pill, -1),
                         Polygon({sweep, 1, sweep + 5, 1, sweep - 2, 19, sweep - 7, 19})),
               Solid(Hex(0xFFFFFF, 0.35f)));
        strip.Draw(c, 0, f * kBonusH);
    }
    return strip;
}

// Kinds 1 … 4; any other kind returns an empty 12 × 12 canvas.
Canvas Shot(int kind) {
    Canvas c(kShot, kShot);
    const float cx = 6, cy = 6;
    switch (kind) {
    case 1: // spreading pellet
        c.Glow(Circle(cx, cy, 5.5f), Radial(cx, cy, 5.5f, Hex(0xFFB040, 0.9f), Hex(0xFF4000, 0)));
        c.Fill(Circle(cx, cy, 2.6f), Radial(cx - 0.8f, cy - 0.8f, 3, Hex(0xFFFFE0), Hex(0xFFA020)));
        break;
    case 2: // homing missile, nose down
        // The glow sits 2 px above centre around the body, whose point at y = 11 faces down.
        c.Glow(Circle(cx, cy - 2, 5), Radial(cx, cy - 2, 5, Hex(0xFF6040, 0.7f), Hex(0xFF2000, 0)));
        c.Fill(
            Polygon({cx - 2.4f, 1.5f, cx + 2.4f, 1.5f, cx + 2.4f, 7.5f, cx, 11, cx - 2.4f, 7.5f}),
            Linear(cx - 2.4f, 0, Hex(0xFFD0C0), cx + 2.4f, 0, Hex(0xC02010)));
        // A wider bar across the top forms the tail fins.
        c.Fill(Box(cx - 3.6f, 1, 7.2f, 2.2f, 1), Solid(Hex(0xE84030)));
        break;
    case 3: // aimed bolt
        c.Glow(Circle(cx, cy, 5.5f), Radial(cx, cy, 5.5f, Hex(0xF070FF, 0.9f), Hex(0x8020FF, 0)));
        c.Fill(Circle(cx, cy, 2.8f),
               Radial(cx - 0.8f, cy - 0.8f, 3.2f, Hex(0xFFFFFF), Hex(0xE060FF)));
        c.Fill(Ring(cx, cy, 4.4f, 0.9f), Solid(Hex(0xF0A0FF, 0.8f)));
        break;
    case 4: // weaving orb
        c.Glow(Circle(cx, cy, 5.5f), Radial(cx, cy, 5.5f, Hex(0x80FF80, 0.9f), Hex(0x10C040, 0)));
        c.Fill(Circle(cx, cy, 3), Radial(cx - 0.8f, cy - 0.8f, 3.4f, Hex(0xF0FFF0), Hex(0x40E060)));
        break;
    }
    return c;
}

// A plus sign on 4 × 4: two rim bars cross, the 2 × 2 core covers their middle, and the four
// corner pixels stay empty.
Canvas Spark(uint32_t core, uint32_t rim) {
    Canvas c(4, 4);
    c.Fill(Box(0, 1, 4, 2, 0), Solid(Hex(rim)));
    c.Fill(Box(1, 0, 2, 4, 0), Solid(Hex(rim)));
    c.Fill(Box(1, 1, 2, 2, 0), Solid(Hex(core)));
    return c;
}

Canvas Speck(uint32_t colour) {
    Canvas c(2, 2);
    c.Fill(Box(0, 0, 2, 2, 0), Solid(Hex(colour)));
    return c;
}

Canvas CannonGlow() {
    Canvas c(48, 24);
    // The paint computes its own falloff. d is the elliptical distance from (24, 12), normalised
    // so it is 1 at the middle of each canvas edge, and k = max(0, 1 − d). At the centre the
    // colour is (255, 240, 80) with alpha 0.95. Wherever d ≥ 1, which includes the corners, alpha
    // is 0.
    c.Glow(Box(0, 0, 48, 24, 0), [](float x, float y) {
        const float d = std::hypot((x - 24) / 24, (y - 12) / 12);
        const float k = std::max(0.0f, 1 - d);
        return Colour{255, 200 * k + 40, 80 * k * k, k * 0.95f};
    });
    return c;
}

// Bat overlay while the shield holds (drawn 1 pixel left of and 6 above the bat).
Canvas ShieldOverlay(uint32_t colour, float density) {
    // A 102 × 34 bubble. Its outer 2.2 px band glows at near full strength and the band from 2.2
    // to 4.5 px inside is fainter. density scales only the honeycomb.
    constexpr int kW = 102, kH = 34;
    Canvas c(kW, kH);
    const Colour tone = Hex(colour);
    const Shape bubble = Box(0.5f, 0.5f, kW - 1, kH - 1, 15);
    const Shape shell = Subtract(bubble, Offset(bubble, -2.2f));
    c.Glow(shell, Solid(WithAlpha(tone, 0.95f)));
    c.Glow(Subtract(Offset(bubble, -2.2f), Offset(bubble, -4.5f)), Solid(WithAlpha(tone, 0.35f)));
    // A faint honeycomb over the bubble's upper edge.
    const Shape cells = [](float x, float y) {
        // Adding 200 keeps fmod's argument positive for any x, y ≥ −200, so u stays in −4 … 4 with
        // period 8 and v in −3.5 … 3.5 with period 7. The distance is negative (inside) only where
        // |u| or |v| exceeds 2.6. That leaves a lattice of lines around 5.2 px squares: 2.8 px
        // wide vertical lines every 8 px and 1.8 px wide horizontal lines every 7 px.
        const float u = std::fmod(x + 200, 8.0f) - 4, v = std::fmod(y + 200, 7.0f) - 3.5f;
        return 2.6f - std::max(std::fabs(u), std::fabs(v));
    };
    // The lattice is limited to the band 2.2 … 7 px inside the bubble and to its top 12 rows.
    c.Glow(Intersect(Subtract(Offset(bubble, -2.2f), Offset(bubble, -7)),
                     Intersect(cells, Box(0, 0, kW, 12, 0))),
           Solid(WithAlpha(tone, 0.3f * density)));
    return c;
}

Canvas FloorBeam() {
    constexpr int kW = 780, kH = 12;
    Canvas c(kW, kH);
    c.Glow(Box(0, 2, kW, 8, 4), Linear(0, 2, Hex(0x20A0FF, 0.15f), 0, 6, Hex(0x40D0FF, 0.6f)));
    c.Glow(Box(0, 4.5f, kW, 3, 1.5f), Solid(Hex(0xA0F0FF, 0.9f)));
    c.Fill(Box(0, 5.5f, kW, 1, 0), Solid(Hex(0xF0FFFF)));
    // Emitter nodes one cell apart, lined up with the blocks above.
    for (int x = 12; x < kW; x += 48) {
        Plate(c, Box(float(x - 3), 2, 6, 8, 1.5f), Hex(0x6A7890), 1, 0.6f);
        c.Fill(Box(float(x - 1), 5, 2, 2, 0.5f), Solid(Hex(0xA0F8FF)));
    }
    return c;
}

} // namespace

// Collects every game picture with its file name and keying. Glows and additive effects use Light
// so they fade into the black key. Solid pieces use Cutout. Bat frames 0 … 7 are written as bita01
// … bita08, and coin frames 0 … 7 as Money1 … Money8.
std::vector<NamedCanvas> GameSprites() {
    std::vector<NamedCanvas> out;
    for (int f = 1; f <= kBatFrames; ++f)
        out.push_back({"bita0" + std::to_string(f), Bat(f - 1), Keying::Cutout});
    out.push_back({"ballgray", BallStrip(BallKind::Grey), Keying::Cutout});
    out.push_back({"ballnormal", BallStrip(BallKind::Normal), Keying::Light});
    out.push_back({"ballnuclear", BallStrip(BallKind::Nuclear), Keying::Light});
    for (int k = 1; k <= 27; ++k)
        out.push_back({"Block" + std::to_string(k), Block(k), Keying::Cutout});
    for (int s = 1; s <= 3; ++s)
        out.push_back({"cbody" + std::to_string(s), CannonBody(4, s), Keying::Cutout});
    for (int d = 1; d <= 7; ++d)
        out.push_back({"cgun" + std::to_string(d), TurningBarrel(d), Keying::Cutout});
    out.push_back({"Effect1", CannonGlow(), Keying::Light});
    out.push_back({"Effect2", Spark(0xFFFFE0, 0xFFD040), Keying::Light});
    out.push_back({"Effect3", Spark(0xFFE0A0, 0xFF7010), Keying::Light});
    out.push_back({"Effect4", Spark(0xFFFFFF, 0x60C0FF), Keying::Light});
    out.push_back({"Effect9", Speck(0xFFF0C0), Keying::Light});
    out.push_back({"Effect10", Speck(0xFF8030), Keying::Light});
    for (int k = 1; k <= 4; ++k)
        out.push_back({"Weapon" + std::to_string(k), Shot(k), Keying::Light});
    for (int f = 1; f <= kCoinFrames; ++f)
        out.push_back({"Money" + std::to_string(f), Coin(f - 1), Keying::Cutout});
    // The first bat frame at 0.3 scale, a 30 × 8 canvas.
    out.push_back({"BitaSmall", Bat(0, 0.3f), Keying::Cutout});
    for (int b = 1; b <= 8; ++b)
        out.push_back({"aBonus" + std::to_string(b), BonusStrip(b), Keying::Cutout});
    out.push_back({"BonusEffect1", ShieldOverlay(0x80D8FF, 1.0f), Keying::Light});
    out.push_back({"BonusEffect2", ShieldOverlay(0x40FF90, 1.0f), Keying::Light});
    out.push_back({"BonusEffect3", ShieldOverlay(0xFFD040, 0.5f), Keying::Light});
    out.push_back({"BonusEffect4", FloorBeam(), Keying::Light});
    return out;
}

} // namespace artgen
