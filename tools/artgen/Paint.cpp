// The drawing kit of the art generator: shapes, paints, the canvas and the bitmap files.
#include "Paint.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace artgen {

namespace {

// Colour channels run 0 to 255 while alpha runs 0 to 1.
constexpr float kFull = 255.0f;
// The loader turns a 24-bit pixel whose channels are all at most this into black.
constexpr int kNearBlack = 12;
// Where a glow fades below this brightness, it is cut off to the transparent black.
constexpr float kFaintestLight = 22.0f;
// Step of the numerical gradient that gives a shape's outline direction.
constexpr float kGradientStep = 0.25f;

float Clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

// Shapes are signed distances, negative inside: a pixel centre on the edge gets coverage 0.5, one
// half a pixel inside gets 1, half a pixel outside gets 0.
float Coverage(float distance) {
    return Clamp01(0.5f - distance);
}

// Light falls from the top-left.
constexpr float kLightX = -0.70710678f, kLightY = -0.70710678f;

} // namespace

// Splits 0xRRGGBB into three 0 to 255 channels.
Colour Hex(uint32_t rgb, float alpha) {
    return Colour{float(rgb >> 16 & 0xFF), float(rgb >> 8 & 0xFF), float(rgb & 0xFF), alpha};
}

// Linear blend: t 0 gives a, t 1 gives b, alpha included.
Colour Mix(const Colour& a, const Colour& b, float t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                  a.a + (b.a - a.a) * t};
}

// Scales the colour channels by f, clamped to 0 to 255; alpha is kept.
Colour Shade(const Colour& c, float f) {
    return Colour{std::min(kFull, std::max(0.0f, c.r * f)),
                  std::min(kFull, std::max(0.0f, c.g * f)),
                  std::min(kFull, std::max(0.0f, c.b * f)), c.a};
}

Colour WithAlpha(const Colour& c, float alpha) {
    return Colour{c.r, c.g, c.b, alpha};
}

// The box is shrunk by radius, distance is measured to it, then radius is taken off, which rounds
// the corners. Box(0, 0, 10, 10, 2) at (5, 5): q is -3, -3, giving -3 - 2 = -5, the distance to
// the nearest side.
Shape Box(float x, float y, float w, float h, float radius) {
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    return [=](float px, float py) {
        const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape Circle(float cx, float cy, float r) {
    return [=](float px, float py) { return std::hypot(px - cx, py - cy) - r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float px, float py) {
        // Scaled distance: exact for a circle, otherwise only an estimate with the right sign; rx
        // and ry must be non-zero.
        const float k = std::hypot((px - cx) / rx, (py - cy) / ry);
        return (k - 1.0f) * std::min(rx, ry);
    };
}

Shape Capsule(float x1, float y1, float x2, float y2, float r) {
    return [=](float px, float py) {
        const float dx = x2 - x1, dy = y2 - y1;
        const float length2 = dx * dx + dy * dy;
        // Projects the point on the segment and clamps to its ends; a zero-length segment becomes
        // a circle around (x1, y1).
        const float t = length2 > 0 ? Clamp01(((px - x1) * dx + (py - y1) * dy) / length2) : 0;
        return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy)) - r;
    };
}

// xy holds vertex x, y pairs in order, and j trails i so each pass measures the edge from the
// previous vertex. Distance is to the nearest edge; the sign comes from even-odd crossings of a
// ray toward +x. The crossing test divides by ey only when the edge straddles py, so ey is
// non-zero there.
Shape Polygon(std::vector<float> xy) {
    return [xy = std::move(xy)](float px, float py) {
        const size_t n = xy.size() / 2;
        float best = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
            const float ex = bx - ax, ey = by - ay;
            const float length2 = ex * ex + ey * ey;
            const float t = length2 > 0 ? Clamp01(((px - ax) * ex + (py - ay) * ey) / length2) : 0;
            best = std::min(best, std::hypot(px - (ax + t * ex), py - (ay + t * ey)));
            if ((ay > py) != (by > py) && px < ax + (py - ay) * ex / ey) inside = !inside;
        }
        return inside ? -best : best;
    };
}

Shape Ring(float cx, float cy, float r, float thickness) {
    return [=](float px, float py) {
        return std::fabs(std::hypot(px - cx, py - cy) - r) - thickness / 2;
    };
}

Shape Union(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b) {
    // Keeps a where b is outside: max with b negated.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Intersect(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Positive by grows the shape by that many pixels and negative shrinks it, so Subtract(s,
// Offset(s, -1)) is the one-pixel band inside the edge used for rims.
Shape Offset(Shape s, float by) {
    return [=](float x, float y) { return s(x, y) - by; };
}

Paint Solid(const Colour& c) {
    return [=](float, float) { return c; };
}

Paint Linear(float x1, float y1, const Colour& a, float x2, float y2, const Colour& b) {
    // t is the point's projection on the line from (x1, y1) to (x2, y2) over its squared length,
    // clamped, so the colour is a before the start and b past the end; the 1e-6 floor keeps
    // coincident ends from dividing by zero.
    const float dx = x2 - x1, dy = y2 - y1, length2 = std::max(1e-6f, dx * dx + dy * dy);
    return [=](float px, float py) {
        return Mix(a, b, Clamp01(((px - x1) * dx + (py - y1) * dy) / length2));
    };
}

Paint Radial(float cx, float cy, float r, const Colour& inner, const Colour& outer) {
    return [=](float px, float py) {
        return Mix(inner, outer, Clamp01(std::hypot(px - cx, py - cy) / r));
    };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * height, Colour{0, 0, 0, 0}) {}

// Calls each(pixel, coverage, x, y) for every pixel the shape covers, x and y being its centre.
template <class Each> void ForCovered(Canvas& c, const Shape& shape, Each each) {
    // Shapes are sampled at pixel centres, and every pixel of the canvas is tested, whatever the
    // shape's extent.
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float cover = Coverage(shape(px, py));
            if (cover > 0) each(c.At(x, y), cover, px, py);
        }
    }
}

// Pixels are kept premultiplied by their alpha, so blending and glowing stay one formula each.
void Canvas::Fill(const Shape& shape, const Paint& paint) {
    ForCovered(*this, shape, [&](Colour& d, float cover, float px, float py) {
        const Colour c = paint(px, py);
        // The paint colour is straight, so a is its alpha times coverage. A half-covered opaque
        // pixel of red 200 over empty gives red 100 and alpha 0.5.
        const float a = c.a * cover;
        d.r = c.r * a + d.r * (1 - a);
        d.g = c.g * a + d.g * (1 - a);
        d.b = c.b * a + d.b * (1 - a);
        d.a = a + d.a * (1 - a);
    });
}

void Canvas::Bevel(const Shape& shape, float width, float depth) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = shape(px, py);
            // band is non-zero only inside the shape and within width of its edge, fading over
            // half a pixel at both ends.
            const float band = Coverage(d) * Clamp01(d + width + 0.5f);
            if (band <= 0) continue;
            // Central differences of the distance give a normal that points outward.
            float nx = shape(px + kGradientStep, py) - shape(px - kGradientStep, py);
            float ny = shape(px, py + kGradientStep) - shape(px, py - kGradientStep);
            const float length = std::hypot(nx, ny);
            if (length < 1e-6f) continue;
            nx /= length;
            ny /= length;
            // A top-left edge has an outward normal toward the light, so lit is about 1; with
            // depth 0.55 and full band f is 1.55, and a bottom-right edge gets 0.45.
            const float lit = nx * kLightX + ny * kLightY;
            const float f = 1.0f + depth * lit * band;
            Colour& c = At(x, y);
            // Capping at 255 times alpha keeps the premultiplied pixel valid.
            const float top = kFull * c.a;
            c.r = std::min(top, c.r * f);
            c.g = std::min(top, c.g * f);
            c.b = std::min(top, c.b * f);
        }
    }
}

void Canvas::Glow(const Shape& shape, const Paint& paint) {
    ForCovered(*this, shape, [&](Colour& d, float cover, float px, float py) {
        const Colour c = paint(px, py);
        // Additive: light is added onto what is there, each channel capped at 255 and alpha at 1.
        const float a = c.a * cover;
        d.r = std::min(kFull, d.r + c.r * a);
        d.g = std::min(kFull, d.g + c.g * a);
        d.b = std::min(kFull, d.b + c.b * a);
        d.a = std::min(1.0f, d.a + a);
    });
}

void Canvas::Draw(const Canvas& other, int dx, int dy) {
    for (int y = 0; y < other.height_; ++y) {
        for (int x = 0; x < other.width_; ++x) {
            const int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const Colour& s = other.At(x, y);
            Colour& d = At(tx, ty);
            // The source is already premultiplied, so it is added unscaled over the destination
            // faded by its alpha; pixels falling off this canvas are skipped.
            d.r = s.r + d.r * (1 - s.a);
            d.g = s.g + d.g * (1 - s.a);
            d.b = s.b + d.b * (1 - s.a);
            d.a = s.a + d.a * (1 - s.a);
        }
    }
}

Canvas Canvas::Crop(int x0, int y0, int w, int h) const {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x0 + x < width_ && y0 + y < height_) out.At(x, y) = At(x0 + x, y0 + y);
    return out;
}

bool WriteBmp(const Canvas& canvas, const std::string& path, Keying keying) {
    const int w = canvas.Width(), h = canvas.Height();
    // Rows are padded to a multiple of 4 bytes: width 25 needs 75 bytes, padded to 76.
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes) * h;
    constexpr uint32_t kHeaderSize = 54, kInfoSize = 40;
    std::vector<uint8_t> out(kHeaderSize + dataSize, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    // BMP header fields at fixed offsets: file size, pixel data offset, info size, width, height,
    // one plane, 24 bits; compression and the rest stay zero.
    put32(2, kHeaderSize + dataSize);
    put32(10, kHeaderSize);
    put32(14, kInfoSize);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so canvas row 0 lands last.
        uint8_t* row = out.data() + kHeaderSize + size_t(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const Colour& c = canvas.At(x, y);
            float r = c.r, g = c.g, b = c.b;
            bool opaque = true;
            if (keying == Keying::Cutout) {
                // Cutout: alpha of one half or more is opaque and un-premultiplied by dividing by
                // alpha; the rest becomes black, the transparent key.
                opaque = c.a >= 0.5f;
                if (opaque) r /= c.a, g /= c.a, b /= c.a;
            } else if (keying == Keying::Light) {
                // Light keeps the premultiplied values and cuts pixels whose brightest channel is
                // under kFaintestLight; Opaque writes every pixel as stored.
                opaque = std::max({r, g, b}) >= kFaintestLight;
            }
            int ir = 0, ig = 0, ib = 0;
            if (opaque) {
                ir = std::clamp(int(std::lround(r)), 0, 255);
                ig = std::clamp(int(std::lround(g)), 0, 255);
                ib = std::clamp(int(std::lround(b)), 0, 255);
                // Cut-out pictures must not get holes; an opaque picture may stay dark (the
                // light added onto a backdrop must add nothing where it is black).
                if (keying != Keying::Opaque && ir <= kNearBlack && ig <= kNearBlack &&
                    ib <= kNearBlack)
                    ir = ig = ib = kNearBlack + 2;
            }
            // Each pixel is written blue, green, red.
            row[x * 3] = uint8_t(ib);
            row[x * 3 + 1] = uint8_t(ig);
            row[x * 3 + 2] = uint8_t(ir);
        }
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // The stream state after the write reports both open and write failures.
    return bool(file);
}

bool ReadPam(const std::string& path, Canvas& out) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    // Only the P7 format is accepted; out is left untouched on every failure.
    if (!std::getline(file, line) || line != "P7") return false;
    int width = 0, height = 0, depth = 0, maxval = 0;
    // Header keys are read until ENDHDR; unknown keys such as TUPLTYPE are ignored.
    while (std::getline(file, line) && line != "ENDHDR") {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "WIDTH") words >> width;
        if (key == "HEIGHT") words >> height;
        if (key == "DEPTH") words >> depth;
        if (key == "MAXVAL") words >> maxval;
    }
    // Only 3 or 4 channels of 8 bits are accepted.
    if (width <= 0 || height <= 0 || (depth != 3 && depth != 4) || maxval != 255) return false;
    std::vector<uint8_t> data(size_t(width) * height * depth);
    if (!file.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size())))
        return false;
    out = Canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = data.data() + (size_t(y) * width + x) * depth;
            const float a = depth == 4 ? p[3] / kFull : 1.0f;
            // Channels are premultiplied by alpha on load to match the canvas; with 3 channels
            // alpha is 1.
            out.At(x, y) = Colour{p[0] * a, p[1] * a, p[2] * a, a};
        }
    }
    return true;
}

} // namespace artgen
