// The drawing kit of the art generator: a floating-point RGBA canvas, anti-aliased shapes given
// by signed distance, light from the top-left, and the game's bitmap files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB, opaque.
Colour Hex(uint32_t rgb, float alpha = 1.0f);
Colour Mix(const Colour& a, const Colour& b, float t);
// Brightness scaled by `f` (1 = unchanged), each channel clamped to 0 … 255.
Colour Shade(const Colour& c, float f);
Colour WithAlpha(const Colour& c, float alpha);

constexpr float kPi = 3.14159265f;

// A shape: signed distance in pixels from a point to its outline, negative inside.
using Shape = std::function<float(float x, float y)>;
// A paint: the colour at a point (pixel centres are at +0.5).
using Paint = std::function<Colour(float x, float y)>;

Shape Box(float x, float y, float w, float h, float radius = 0);
Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
// A thick line with round ends.
Shape Capsule(float x1, float y1, float x2, float y2, float r);
Shape Polygon(std::vector<float> xy);
Shape Ring(float cx, float cy, float r, float thickness);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Offset(Shape s, float by); // grows (by > 0) or shrinks the shape

Paint Solid(const Colour& c);
// A linear gradient from `a` at (x1, y1) to `b` at (x2, y2).
Paint Linear(float x1, float y1, const Colour& a, float x2, float y2, const Colour& b);
Paint Radial(float cx, float cy, float r, const Colour& inner, const Colour& outer);

class Canvas {
  public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
    const Colour& At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

    // Source-over blending of `paint` wherever `shape` covers the pixel.
    void Fill(const Shape& shape, const Paint& paint);
    // A raised (depth > 0) or sunken bevel along the inside of the shape's outline, `width`
    // pixels wide: edges facing the light brighten, the others darken.
    void Bevel(const Shape& shape, float width, float depth);
    // Adds light: `paint`'s colour times its alpha, wherever `shape` covers.
    void Glow(const Shape& shape, const Paint& paint);
    // Copies `other` onto this canvas at (dx, dy), source-over.
    void Draw(const Canvas& other, int dx, int dy);
    Canvas Crop(int x, int y, int w, int h) const;

  private:
    int width_, height_;
    std::vector<Colour> pixels_;
};

// How transparency becomes the game's colour key (black).
enum class Keying {
    Cutout, // pixels at least half covered are opaque, the rest black
    Light,  // the picture over black; what stays darker than a faint glow is black
    Opaque, // the picture over black, nothing keyed
};

// 24-bit bottom-up BMP. Kept pixels of keyed pictures never come out near black (every channel
// 12 or less), which the loader would turn into the transparent colour.
bool WriteBmp(const Canvas& canvas, const std::string& path, Keying keying);
// A "P7" portable arbitrary map with RGB_ALPHA or RGB tuples, as ImageMagick writes it.
bool ReadPam(const std::string& path, Canvas& out);

} // namespace artgen
