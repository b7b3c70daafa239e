// Pixel filters behind the image script's blur, glow, shadow and emboss effects: small blur
// kernels, separable box blur and maximum filters, mask copies and an emboss shader.
#pragma once

#include <cstdint>

// Every filter works in place on a rectangle of a bitmap given by the address of the bitmap's
// first row and its row stride in bytes (negative for bottom-up bitmaps). The corners are
// inclusive and must lie inside the bitmap; an empty rectangle (x2 < x1 or y2 < y1) changes
// nothing. 32-bit pixels are bytes blue, green, red and a fourth byte: the blur filters write 0
// into the fourth byte of every pixel they compute.
struct FilterRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;
};

// Centre one half plus each of the four direct neighbours one eighth. The outermost rows and
// columns of the rectangle stay as they are; rectangles under 3 × 3 are left unchanged.
void Blur48(uint32_t* firstRow, int stride, const FilterRect& rect);
void Blur48(uint8_t* firstRow, int stride, const FilterRect& rect);
// The four direct neighbours one quarter each, the centre not counted; same area rules.
void Blur04(uint32_t* firstRow, int stride, const FilterRect& rect);
void Blur04(uint8_t* firstRow, int stride, const FilterRect& rect);

// Average of the 2·radius + 1 pixels around each pixel along rows (H) or columns (V); outside
// the rectangle the edge pixel repeats. A negative radius changes nothing.
void BoxBlurH(uint32_t* firstRow, int stride, const FilterRect& rect, int radius);
void BoxBlurH(uint8_t* firstRow, int stride, const FilterRect& rect, int radius);
void BoxBlurV(uint32_t* firstRow, int stride, const FilterRect& rect, int radius);
void BoxBlurV(uint8_t* firstRow, int stride, const FilterRect& rect, int radius);

// Each value becomes the largest within ±radiusX along its row, then within ±radiusY along its
// column; the window is cut at the rectangle's edges. Negative radii count as 0.
void MaxFilter(uint8_t* firstRow, int stride, const FilterRect& rect, int radiusX, int radiusY);

// Copies the rectangle of an 8-bit bitmap row by row to `dest` (its first row, its stride).
void CopyMask(const uint8_t* firstRow, int stride, const FilterRect& rect, uint8_t* dest,
              int destStride);

// How Emboss smooths its height map before taking the slope.
enum EmbossSmoothing : int {
    kEmbossLight = 0, // radius passes of Blur48
    kEmbossSoft = 1,  // radius passes of Blur04 (the default)
    kEmbossDraft = 2, // one box blur each way with the radius
};

// Shades the colour bitmap by the slope of its 8-bit mask (same geometry, its own first row and
// stride) used as a height map. `inside` lights the shape, `outside` the area around it; the
// slope is taken between the points offsetX, offsetY away on either side. The shaded area is
// the rectangle widened by radius + 1 pixels on every side (the rectangle alone when only
// `inside` is given), so the caller keeps that margin inside both bitmaps. Negative offsets or
// a negative radius are refused: nothing changes and the result is false.
bool Emboss(uint32_t* colourFirstRow, int colourStride, const uint8_t* maskFirstRow, int maskStride,
            const FilterRect& rect, int8_t inside, int8_t outside, int8_t offsetX, int8_t offsetY,
            int radius, EmbossSmoothing smoothing);
