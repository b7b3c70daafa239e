// Pixel filters for 32-bit colour bitmaps and 8-bit masks: blur kernels, box blur, maximum
// filter, mask copy and emboss.
#include "resources/filters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Box-blur weights are fractions of this.
constexpr int64_t kBoxWeightOne = 65536;
constexpr int kBoxWeightShift = 16;
// Shading factors are fractions of this; the factor itself means "unchanged".
constexpr int kShadeOne = 256;
constexpr int kChannelMax = 255;

template <typename T> T* RowOf(T* firstRow, int stride, int y) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(firstRow) +
                                static_cast<ptrdiff_t>(stride) * y);
}

int RectWidth(const FilterRect& r) {
    return r.x2 - r.x1 + 1;
}
int RectHeight(const FilterRect& r) {
    return r.y2 - r.y1 + 1;
}
bool Empty(const FilterRect& r) {
    return r.x2 < r.x1 || r.y2 < r.y1;
}

// The rectangle's pixels, packed row after row.
template <typename T> std::vector<T> CopyOut(const T* firstRow, int stride, const FilterRect& r) {
    const int w = RectWidth(r), h = RectHeight(r);
    std::vector<T> copy(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(RowOf(firstRow, stride, r.y1 + y) + r.x1, w, copy.data() + size_t(y) * w);
    return copy;
}

// Per-pixel arithmetic of the two pixel kinds. A 32-bit pixel's three colour channels are
// scaled together in one word; the masks drop what a shift moves into the neighbouring byte
// and clear the fourth byte.
struct Colour32 {
    using Pixel = uint32_t;
    static constexpr int kChannels = 3;
    static Pixel Half(Pixel p) { return (p >> 1) & 0x7F7F7Fu; }
    static Pixel Quarter(Pixel p) { return (p >> 2) & 0x3F3F3Fu; }
    static Pixel Eighth(Pixel p) { return (p >> 3) & 0x1F1F1Fu; }
    static int Channel(Pixel p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }
    static Pixel WithChannel(Pixel p, int c, int value) {
        return p | (static_cast<Pixel>(value) << (8 * c));
    }
};

struct Mask8 {
    using Pixel = uint8_t;
    static constexpr int kChannels = 1;
    static Pixel Half(Pixel p) { return p >> 1; }
    static Pixel Quarter(Pixel p) { return p >> 2; }
    static Pixel Eighth(Pixel p) { return p >> 3; }
    static int Channel(Pixel p, int) { return p; }
    static Pixel WithChannel(Pixel p, int, int value) { return static_cast<Pixel>(p | value); }
};

// Runs `kernel(centre, left, right, up, down)` over the inner pixels of the rectangle, reading
// the pixels as they were before the pass.
template <typename Px, typename Kernel>
void InnerKernel(typename Px::Pixel* firstRow, int stride, const FilterRect& r, Kernel kernel) {
    const int w = RectWidth(r), h = RectHeight(r);
    if (Empty(r) || w < 3 || h < 3) return;
    const auto copy = CopyOut(firstRow, stride, r);
    for (int y = 1; y < h - 1; ++y) {
        const auto* above = copy.data() + size_t(y - 1) * w;
        const auto* here = above + w;
        const auto* below = here + w;
        auto* out = RowOf(firstRow, stride, r.y1 + y) + r.x1;
        for (int x = 1; x < w - 1; ++x)
            out[x] = kernel(here[x], here[x - 1], here[x + 1], above[x], below[x]);
    }
}

template <typename Px>
void Blur48Of(typename Px::Pixel* firstRow, int stride, const FilterRect& r) {
    using P = typename Px::Pixel;
    InnerKernel<Px>(firstRow, stride, r, [](P c, P l, P rt, P u, P d) {
        return static_cast<P>(Px::Half(c) + Px::Eighth(l) + Px::Eighth(rt) + Px::Eighth(u) +
                              Px::Eighth(d));
    });
}

template <typename Px>
void Blur04Of(typename Px::Pixel* firstRow, int stride, const FilterRect& r) {
    using P = typename Px::Pixel;
    InnerKernel<Px>(firstRow, stride, r, [](P, P l, P rt, P u, P d) {
        return static_cast<P>(Px::Quarter(l) + Px::Quarter(rt) + Px::Quarter(u) + Px::Quarter(d));
    });
}

// One line of a box blur: `count` pixels read from `in` every `inStep` elements and written to
// `out` every `outStep` bytes. Positions outside the line read its end pixels.
template <typename Px>
void BoxBlurLine(const typename Px::Pixel* in, ptrdiff_t inStep, uint8_t* out, ptrdiff_t outStep,
                 int count, int radius) {
    using P = typename Px::Pixel;
    const int64_t r = radius;
    const int64_t last = count - 1;
    const int64_t weight = kBoxWeightOne / (2 * r + 1);
    auto at = [&](int64_t i) { return in[std::clamp<int64_t>(i, 0, last) * inStep]; };
    int64_t sum[Px::kChannels];
    for (int c = 0; c < Px::kChannels; ++c) {
        // Window around position 0: r copies of the first pixel on the left, then positions
        // 0..r, those past the end reading the last pixel.
        int64_t s = r * Px::Channel(at(0), c);
        const int64_t inside = std::min(r, last);
        for (int64_t k = 0; k <= inside; ++k)
            s += Px::Channel(at(k), c);
        s += (r - inside) * Px::Channel(at(last), c);
        sum[c] = s;
    }
    for (int64_t i = 0; i <= last; ++i) {
        P result = 0;
        for (int c = 0; c < Px::kChannels; ++c)
            result =
                Px::WithChannel(result, c, static_cast<int>((sum[c] * weight) >> kBoxWeightShift));
        *reinterpret_cast<P*>(out + i * outStep) = result;
        const P entering = at(i + r + 1), leaving = at(i - r);
        for (int c = 0; c < Px::kChannels; ++c)
            sum[c] += Px::Channel(entering, c) - Px::Channel(leaving, c);
    }
}

template <typename Px>
void BoxBlurOf(typename Px::Pixel* firstRow, int stride, const FilterRect& r, int radius,
               bool vertical) {
    using P = typename Px::Pixel;
    if (Empty(r) || radius < 0) return;
    const int w = RectWidth(r), h = RectHeight(r);
    const auto copy = CopyOut(firstRow, stride, r);
    uint8_t* origin = reinterpret_cast<uint8_t*>(RowOf(firstRow, stride, r.y1) + r.x1);
    const ptrdiff_t pixel = sizeof(P);
    if (!vertical) {
        for (int y = 0; y < h; ++y)
            BoxBlurLine<Px>(copy.data() + size_t(y) * w, 1, origin + ptrdiff_t(y) * stride, pixel,
                            w, radius);
    } else {
        for (int x = 0; x < w; ++x)
            BoxBlurLine<Px>(copy.data() + x, w, origin + x * pixel, stride, h, radius);
    }
}

// Sliding maximum over ±radius along one line, the window cut at the line's ends. The queue
// holds positions whose values decrease from front to back, so each position enters and leaves
// once and the time per value does not depend on the radius.
void MaxLine(const uint8_t* in, ptrdiff_t inStep, uint8_t* out, ptrdiff_t outStep, int count,
             int radius, std::vector<int>& queue) {
    queue.resize(static_cast<size_t>(count));
    int front = 0, back = 0; // the queue is queue[front..back)
    int next = 0;            // next position to enter the window
    for (int i = 0; i < count; ++i) {
        const int64_t windowEnd = std::min<int64_t>(int64_t(i) + radius, count - 1);
        for (; next <= windowEnd; ++next) {
            while (back > front && in[queue[back - 1] * inStep] <= in[next * inStep])
                --back;
            queue[back++] = next;
        }
        while (queue[front] < int64_t(i) - radius)
            ++front;
        out[i * outStep] = in[queue[front] * inStep];
    }
}

} // namespace

void Blur48(uint32_t* firstRow, int stride, const FilterRect& rect) {
    Blur48Of<Colour32>(firstRow, stride, rect);
}
void Blur48(uint8_t* firstRow, int stride, const FilterRect& rect) {
    Blur48Of<Mask8>(firstRow, stride, rect);
}
void Blur04(uint32_t* firstRow, int stride, const FilterRect& rect) {
    Blur04Of<Colour32>(firstRow, stride, rect);
}
void Blur04(uint8_t* firstRow, int stride, const FilterRect& rect) {
    Blur04Of<Mask8>(firstRow, stride, rect);
}
void BoxBlurH(uint32_t* firstRow, int stride, const FilterRect& rect, int radius) {
    BoxBlurOf<Colour32>(firstRow, stride, rect, radius, false);
}
void BoxBlurH(uint8_t* firstRow, int stride, const FilterRect& rect, int radius) {
    BoxBlurOf<Mask8>(firstRow, stride, rect, radius, false);
}
void BoxBlurV(uint32_t* firstRow, int stride, const FilterRect& rect, int radius) {
    BoxBlurOf<Colour32>(firstRow, stride, rect, radius, true);
}
void BoxBlurV(uint8_t* firstRow, int stride, const FilterRect& rect, int radius) {
    BoxBlurOf<Mask8>(firstRow, stride, rect, radius, true);
}

void MaxFilter(uint8_t* firstRow, int stride, const FilterRect& rect, int radiusX, int radiusY) {
    if (Empty(rect)) return;
    const int w = RectWidth(rect), h = RectHeight(rect);
    std::vector<int> queue;
    auto copy = CopyOut(firstRow, stride, rect);
    std::vector<uint8_t> rows(copy.size());
    for (int y = 0; y < h; ++y)
        MaxLine(copy.data() + size_t(y) * w, 1, rows.data() + size_t(y) * w, 1, w,
                std::max(radiusX, 0), queue);
    uint8_t* origin = RowOf(firstRow, stride, rect.y1) + rect.x1;
    for (int x = 0; x < w; ++x)
        MaxLine(rows.data() + x, w, origin + x, stride, h, std::max(radiusY, 0), queue);
}

void CopyMask(const uint8_t* firstRow, int stride, const FilterRect& rect, uint8_t* dest,
              int destStride) {
    if (Empty(rect)) return;
    const int w = RectWidth(rect);
    for (int y = 0; y < RectHeight(rect); ++y)
        std::copy_n(RowOf(firstRow, stride, rect.y1 + y) + rect.x1, w, RowOf(dest, destStride, y));
}

namespace {

// Emboss builds its height map from half the mask value, so slopes stay within ±63.
constexpr int kHeightShift = 1;
// Divisors of the shading formulas.
constexpr int kSlopeScale = 4096;
constexpr int kStrengthScale = 64;

void ShadePixel(uint32_t& pixel, int factor) {
    uint32_t result = pixel & 0xFF000000u;
    for (int c = 0; c < Colour32::kChannels; ++c) {
        const int channel = std::min(kChannelMax, Colour32::Channel(pixel, c) * factor / kShadeOne);
        result = Colour32::WithChannel(result, c, channel);
    }
    pixel = result;
}

} // namespace

bool Emboss(uint32_t* colourFirstRow, int colourStride, const uint8_t* maskFirstRow, int maskStride,
            const FilterRect& rect, int8_t inside, int8_t outside, int8_t offsetX, int8_t offsetY,
            int radius, EmbossSmoothing smoothing) {
    if (offsetX < 0 || offsetY < 0 || radius < 0) return false;
    if (Empty(rect) || (inside == 0 && outside == 0)) return true;

    // The height map covers the shaded area plus the offsets on either side, so every slope
    // reads inside it; only the rectangle itself has height.
    const int margin = radius + 1;
    const int left = rect.x1 - margin - offsetX, top = rect.y1 - margin - offsetY;
    const int hw = RectWidth(rect) + 2 * (margin + offsetX);
    const int hh = RectHeight(rect) + 2 * (margin + offsetY);
    std::vector<uint8_t> height(static_cast<size_t>(hw) * hh, 0);
    for (int y = rect.y1; y <= rect.y2; ++y) {
        const uint8_t* mask = RowOf(maskFirstRow, maskStride, y);
        uint8_t* out = height.data() + size_t(y - top) * hw;
        for (int x = rect.x1; x <= rect.x2; ++x)
            out[x - left] = mask[x] >> kHeightShift;
    }
    const FilterRect whole{0, 0, hw - 1, hh - 1};
    switch (smoothing) {
    case kEmbossLight:
        for (int pass = 0; pass < radius; ++pass)
            Blur48(height.data(), hw, whole);
        break;
    case kEmbossDraft:
        BoxBlurH(height.data(), hw, whole, radius);
        BoxBlurV(height.data(), hw, whole, radius);
        break;
    default:
        for (int pass = 0; pass < radius; ++pass)
            Blur04(height.data(), hw, whole);
        break;
    }
    auto slope = [&](int x, int y) {
        const int ahead = height[size_t(y + offsetY - top) * hw + (x + offsetX - left)];
        const int behind = height[size_t(y - offsetY - top) * hw + (x - offsetX - left)];
        return (ahead - behind) / 2;
    };

    const int p = inside, q = outside;
    const bool insideOnly = q == 0;
    const FilterRect area = insideOnly ? rect
                                       : FilterRect{rect.x1 - margin, rect.y1 - margin,
                                                    rect.x2 + margin, rect.y2 + margin};
    for (int y = area.y1; y <= area.y2; ++y) {
        const uint8_t* mask = RowOf(maskFirstRow, maskStride, y);
        uint32_t* colour = RowOf(colourFirstRow, colourStride, y);
        for (int x = area.x1; x <= area.x2; ++x) {
            const int a = mask[x];
            const int s = slope(x, y);
            int factor;
            if (insideOnly) {
                if (a == 0) continue;
                factor = kShadeOne + a * p * s / kSlopeScale;
            } else if (p == 0) {
                factor = kShadeOne + (kChannelMax - a) * s * q / kSlopeScale;
            } else {
                factor = kShadeOne + ((kShadeOne - a) * (q * s / kStrengthScale) +
                                      a * (p * s / kStrengthScale)) /
                                         kStrengthScale;
            }
            ShadePixel(colour[x], std::max(0, factor));
        }
    }
    return true;
}
