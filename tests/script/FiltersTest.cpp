// The pixel filters on small hand-made bitmaps: kernels, box blur, maximum filter, mask copy and
// emboss shading, in top-down and bottom-up layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/filters.h"

namespace {

// A small bitmap of 8- or 32-bit pixels with helpers to address it top-down or bottom-up.
template <typename T> struct Bitmap {
    int width, height;
    std::vector<T> pixels;
    Bitmap(int w, int h, T fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    T& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    int Stride() const { return width * int(sizeof(T)); }
    T* First() { return pixels.data(); }
    // The same memory seen as a bottom-up bitmap: row 0 is the last stored row.
    T* FirstBottomUp() { return pixels.data() + size_t(height - 1) * width; }
    FilterRect All() const { return {0, 0, width - 1, height - 1}; }
};

uint32_t Grey(int v) {
    return uint32_t(v) * 0x010101u;
}

TEST(Filters, Blur48ChangesOnlyTheInnerPixels) {
    Bitmap<uint8_t> mask(3, 3, 200);
    mask.at(1, 1) = 0;
    Blur48(mask.First(), mask.Stride(), mask.All());
    EXPECT_EQ(mask.at(1, 1), 100); // 0 + 4 × 25
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
        EXPECT_EQ(mask.pixels[i], 200) << i;

    Bitmap<uint32_t> grey(3, 3, Grey(200) | 0xFF000000u);
    Blur48(grey.First(), grey.Stride(), grey.All());
    EXPECT_EQ(grey.at(1, 1), Grey(200)); // 100 + 4 × 25, fourth byte cleared
    EXPECT_EQ(grey.at(0, 0), Grey(200) | 0xFF000000u);

    // Rectangles under 3 × 3 are left alone.
    Bitmap<uint8_t> thin(2, 5, 0);
    thin.at(0, 2) = 255;
    Blur48(thin.First(), thin.Stride(), thin.All());
    EXPECT_EQ(thin.at(0, 2), 255);
}

TEST(Filters, Blur04SpreadsAWhiteDotToItsNeighbours) {
    Bitmap<uint32_t> image(5, 5, 0);
    image.at(2, 2) = Grey(255);
    Blur04(image.First(), image.Stride(), image.All());
    EXPECT_EQ(image.at(2, 2), 0u);
    for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}})
        EXPECT_EQ(image.at(x, y), Grey(63));
    EXPECT_EQ(image.at(1, 1), 0u);

    Bitmap<uint8_t> uniform(4, 4, 200);
    Blur04(uniform.First(), uniform.Stride(), uniform.All());
    EXPECT_EQ(uniform.pixels, std::vector<uint8_t>(16, 200));
}

TEST(Filters, BoxBlurAveragesWithTheFixedPointWeight) {
    Bitmap<uint8_t> row(5, 1, 0);
    row.at(2, 0) = 255;
    BoxBlurH(row.First(), row.Stride(), row.All(), 1);
    EXPECT_EQ(row.pixels, (std::vector<uint8_t>{0, 84, 84, 84, 0}));

    // The same column vertically, each channel of a colour pixel on its own.
    Bitmap<uint32_t> column(1, 5, 0);
    column.at(0, 2) = 0x00FF30C0u;
    BoxBlurV(column.First(), column.Stride(), column.All(), 1);
    EXPECT_EQ(column.at(0, 0), 0u);
    // 255, 48 and 192 times 21845, shifted down: 84, 15, 63.
    EXPECT_EQ(column.at(0, 1), 0x00540F3Fu);
    EXPECT_EQ(column.at(0, 3), 0x00540F3Fu);

    // The edge pixel repeats beyond the ends, even for a radius longer than the line.
    Bitmap<uint8_t> edge(3, 1, 0);
    edge.at(0, 0) = 90;
    BoxBlurH(edge.First(), edge.Stride(), edge.All(), 4);
    // Window of 9 around x = 0: five copies of 90; w = 65536 / 9 = 7281.
    EXPECT_EQ(edge.at(0, 0), (450 * 7281) >> 16);
    EXPECT_EQ(edge.at(2, 0), (270 * 7281) >> 16); // positions -2, -1 and 0
}

TEST(Filters, MaxFilterGrowsAPointIntoABlock) {
    Bitmap<uint8_t> mask(7, 7, 0);
    mask.at(3, 3) = 255;
    mask.at(0, 0) = 10;
    MaxFilter(mask.First(), mask.Stride(), mask.All(), 1, 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool block = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            const bool corner = x <= 1 && y <= 1;
            EXPECT_EQ(mask.at(x, y), block ? 255 : corner ? 10 : 0) << x << "," << y;
        }
}

TEST(Filters, FiltersWorkOnASubRectangleOfABottomUpBitmap) {
    // A 6 × 4 bitmap stored bottom-up; the filter sees row 0 at the end of memory.
    Bitmap<uint8_t> mask(6, 4, 0);
    auto stored = [&](int x, int y) -> uint8_t& { return mask.at(x, mask.height - 1 - y); };
    stored(2, 1) = 255;
    MaxFilter(mask.FirstBottomUp(), -mask.Stride(), {1, 0, 3, 2}, 1, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inRect = x >= 1 && x <= 3 && y <= 2;
            EXPECT_EQ(stored(x, y), inRect ? 255 : 0) << x << "," << y;
        }

    std::vector<uint8_t> copy(3 * 3, 7);
    CopyMask(mask.FirstBottomUp(), -mask.Stride(), {2, 1, 4, 3}, copy.data(), 3);
    EXPECT_EQ(copy, (std::vector<uint8_t>{255, 255, 0, 255, 255, 0, 0, 0, 0}));
}

// A 16 × 10 bitmap of grey 100 whose mask is 255 over columns 5..7, rows 3..5.
struct EmbossFixture {
    Bitmap<uint32_t> colour{16, 10, Grey(100) | 0xAB000000u};
    Bitmap<uint8_t> mask{16, 10, 0};
    FilterRect rect{5, 3, 7, 5};
    EmbossFixture() {
        for (int y = 3; y <= 5; ++y)
            for (int x = 5; x <= 7; ++x)
                mask.at(x, y) = 255;
    }
    bool Run(int8_t inside, int8_t outside, int8_t fx, int8_t fy, int radius) {
        return Emboss(colour.First(), colour.Stride(), mask.First(), mask.Stride(), rect, inside,
                      outside, fx, fy, radius, kEmbossSoft);
    }
    int Value(int x, int y) { return int(colour.at(x, y) & 0xFF); }
};

TEST(Filters, EmbossShadesBySlopeInItsThreeCases) {
    // Without smoothing the height is 127 inside, so the slope across the left edge is 63 and
    // across the right edge -63. Factors: 256 ± 251 outside (q = 64) or inside (p = 64), and
    // 256 + 252 when both are given.
    struct Case {
        int8_t inside, outside;
        int leftOutside, leftInside, middle, rightInside, rightOutside;
    };
    const Case cases[] = {
        {0, 64, 198, 100, 100, 100, 1}, // light falls outside the shape only
        {64, 0, 100, 198, 100, 1, 100}, // inside only: the area is the rectangle itself
        {64, 64, 198, 198, 100, 1, 1},  // both
    };
    for (const Case& c : cases) {
        EmbossFixture f;
        ASSERT_TRUE(f.Run(c.inside, c.outside, 1, 0, 0));
        EXPECT_EQ(f.Value(4, 4), c.leftOutside) << int(c.inside) << "/" << int(c.outside);
        EXPECT_EQ(f.Value(5, 4), c.leftInside) << int(c.inside) << "/" << int(c.outside);
        EXPECT_EQ(f.Value(6, 4), c.middle) << int(c.inside) << "/" << int(c.outside);
        EXPECT_EQ(f.Value(7, 4), c.rightInside) << int(c.inside) << "/" << int(c.outside);
        EXPECT_EQ(f.Value(8, 4), c.rightOutside) << int(c.inside) << "/" << int(c.outside);
        EXPECT_EQ(f.colour.at(4, 4) >> 24, 0xABu) << "the fourth byte stays";
        EXPECT_EQ(f.Value(3, 4), 100) << "beyond the margin";
    }
}

TEST(Filters, EmbossWithoutStrengthOrWithNegativeOffsetsChangesNothing) {
    EmbossFixture f;
    const auto before = f.colour.pixels;
    EXPECT_TRUE(f.Run(0, 0, 2, 2, 1));
    EXPECT_FALSE(f.Run(64, 64, -1, 0, 1));
    EXPECT_FALSE(f.Run(64, 64, 0, -1, 1));
    EXPECT_FALSE(f.Run(64, 64, 1, 1, -1));
    EXPECT_EQ(f.colour.pixels, before);
}

TEST(Filters, EmbossSmoothingSoftensTheEdge) {
    // With a radius the slope spreads: the pixel two columns outside the shape is lit too, but
    // less than the one next to it.
    for (EmbossSmoothing mode : {kEmbossLight, kEmbossSoft, kEmbossDraft}) {
        EmbossFixture f;
        ASSERT_TRUE(Emboss(f.colour.First(), f.colour.Stride(), f.mask.First(), f.mask.Stride(),
                           f.rect, 0, 64, 1, 0, 2, mode));
        EXPECT_GT(f.Value(3, 4), 100) << mode;
        EXPECT_GE(f.Value(4, 4), f.Value(3, 4)) << mode;
        EXPECT_EQ(f.Value(1, 4), 100) << mode;
    }
}

} // namespace
