// Tests of glyph drawing: the three target depths and bottom-up buffers, clipping at every
// edge, the added-font blenders for 4-byte, 5-6-5 and 5-5-5 pixels, and the coverage map.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/FontFixtures.h"
#include "display/DirectText.h"
#include "display/UColors.h"
#include "platform/kernel.h"
#include "support/TestFolder.h"

namespace {

void LoadStartupSpec(const StartupFontSpec& spec) {
    const std::vector<uint8_t> bytes = spec.Bytes();
    ASSERT_TRUE(WriteFileAtomically("glyphs.fnt", bytes.data(), bytes.size()));
    LoadFont("glyphs.fnt", 0);
    ASSERT_GT(StartupFontCount(), 0);
}

class GlyphDrawingTest : public TestFolderTest {
  protected:
    void SetUp() override {
        TestFolderTest::SetUp();
        InitDirectText();
        Green5Bits = false;
    }
    void TearDown() override {
        Green5Bits = false;
        TestFolderTest::TearDown();
    }
};

template <typename Pixel>
void ExpectThreeColourGlyph(Pixel background, Pixel c1, Pixel c2, Pixel c3, bool bottomUp) {
    SCOPED_TRACE(testing::Message() << sizeof(Pixel) << " bytes, bottom-up " << bottomUp);
    TextColours[0] = c1;
    TextColours[1] = c2;
    TextColours[2] = c3;
    Canvas<Pixel> canvas(6, 4, background);
    canvas.MakeTarget(bottomUp);
    EXPECT_EQ(DrawText(1, 1, "A"), 1);
    const std::map<Pixel, char> legend{{background, '.'}, {c1, '1'}, {c2, '2'}, {c3, '3'}};
    EXPECT_EQ(canvas.Row(0, legend, bottomUp), "......");
    EXPECT_EQ(canvas.Row(1, legend, bottomUp), ".123..");
    EXPECT_EQ(canvas.Row(2, legend, bottomUp), "..3...");
    EXPECT_EQ(canvas.Row(3, legend, bottomUp), "......");
}

TEST_F(GlyphDrawingTest, StartupGlyphsWriteRawColoursAtEveryDepth) {
    StartupFontSpec spec;
    spec.cellWidth = 4;
    spec.height = 2;
    spec.widths['A'] = 3;
    spec.glyphs['A'] = {"123", "030"};
    LoadStartupSpec(spec);
    for (bool bottomUp : {false, true}) {
        ExpectThreeColourGlyph<uint8_t>(0x55, 0xA1, 0xB2, 0xC3, bottomUp);
        ExpectThreeColourGlyph<uint16_t>(0x5555, 0xA1A1, 0xB2B2, 0xC3C3, bottomUp);
        ExpectThreeColourGlyph<uint32_t>(0x55555555, 0xA1A1A1A1, 0xB2B2B2B2, 0xC3C3C3C3, bottomUp);
    }
}

// "B" is only 2 pixels wide but has ink in 4 columns, so it reaches past a right edge that
// the fitting lets it start before.
StartupFontSpec EdgeFont() {
    StartupFontSpec spec;
    spec.cellWidth = 4;
    spec.height = 3;
    spec.widths = {{'A', 4}, {'B', 2}};
    spec.glyphs['A'] = {"1111", "1111", "1111"};
    spec.glyphs['B'] = {"1111", "1111", "1111"};
    return spec;
}

// The clip window cuts start-up glyphs sideways only; their rows stop at the target's edges.
TEST_F(GlyphDrawingTest, StartupGlyphsAreCutAtTheClipWindowsSidesAndTheTargetsRows) {
    LoadStartupSpec(EdgeFont());
    TextColours[0] = 1;
    Canvas<uint16_t> canvas(8, 6, 0);
    canvas.MakeTarget();
    PushTextClip(2, 1, 6, 4, 0);
    EXPECT_EQ(DrawText(0, 0, "A"), 1);   // left; above the window's top
    EXPECT_EQ(DrawText(3, 3, "B"), 1);   // right; below the window's bottom
    EXPECT_EQ(DrawText(-10, 1, "A"), 1); // wholly left of the window: skipped
    EXPECT_EQ(DrawText(0, 5, "A"), 1);   // the target's last row ends the glyph
    const std::map<uint16_t, char> legend{{0, '.'}, {1, '#'}};
    const char* expected[] = {"..##....", "..##....", "..##....",
                              "...###..", "...###..", "..####.."};
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(canvas.Row(y, legend), expected[y]) << "row " << y;
}

// A target inside a larger buffer, with a clip window pushed after the target was set so that
// it reaches beyond the target: nothing may land outside the target.
TEST_F(GlyphDrawingTest, NothingIsDrawnOutsideTheTarget) {
    LoadStartupSpec(EdgeFont());
    AddedFontSpec added;
    added.widths['B'] = 2;
    added.glyphs['B'] = {"ffff", "ffff", "ffff"};
    RegisterFont(added.Image());

    constexpr uint32_t kGuard = 0x12345678;
    constexpr int kWidth = 12, kHeight = 10, kLeft = 2, kTop = 2, kInnerWidth = 8, kInnerHeight = 6;
    std::vector<uint32_t> buffer(kWidth * kHeight, kGuard);
    SetTextTarget(&buffer[kTop * kWidth + kLeft], kInnerWidth, kInnerHeight, kWidth * 4, 4);
    PushTextClip(-100, -100, 1000, 1000, 0);
    TextColours[0] = 0xFFFFFF;
    AddedTextColour = 0xFFFFFF;
    for (int y : {-2, -1, 4, 5})
        for (int x : {-3, -1, 6, 7}) {
            DrawText(x, y, "B");
            DrawAddedText(x, y, "B");
        }
    int inside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inTarget =
                x >= kLeft && x < kLeft + kInnerWidth && y >= kTop && y < kTop + kInnerHeight;
            if (inTarget) {
                inside += buffer[y * kWidth + x] != kGuard;
            } else {
                EXPECT_EQ(buffer[y * kWidth + x], kGuard) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 0);
}

TEST_F(GlyphDrawingTest, AddedTextAtMinusThreeDrawsTheColumnsFromThreeOn) {
    AddedFontSpec spec;
    spec.widths['A'] = 6;
    spec.glyphs['A'] = {"123456", "123456", "123456"};
    RegisterFont(spec.Image());
    Canvas<uint8_t> mask(8, 3, 0xEE);
    mask.MakeTarget();
    EXPECT_EQ(DrawAddedTextMask(-3, 0, "A"), 1);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(
            std::vector<uint8_t>(mask.pixels.begin() + y * 8, mask.pixels.begin() + y * 8 + 8),
            (std::vector<uint8_t>{4 * 16, 5 * 16, 6 * 16, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    }
}

TEST_F(GlyphDrawingTest, CoverageMapOverwritesTheWholeGlyphBox) {
    AddedFontSpec spec;
    spec.widths['A'] = 4;
    spec.glyphs['A'] = {"f0f0", "0000", "0f0f"};
    RegisterFont(spec.Image());
    Canvas<uint8_t> mask(8, 4, 0xEE);
    mask.MakeTarget();
    DrawAddedTextMask(1, 0, "A");
    const std::map<uint8_t, char> legend{{0xEE, '.'}, {0, '0'}, {240, 'F'}};
    EXPECT_EQ(mask.Row(0, legend), ".F0F0...");
    EXPECT_EQ(mask.Row(1, legend), ".0000...");
    EXPECT_EQ(mask.Row(2, legend), ".0F0F...");
    EXPECT_EQ(mask.Row(3, legend), "........");

    // Each drawer keeps to its own kind of target.
    Canvas<uint16_t> pixels(8, 3, 0x1234);
    pixels.MakeTarget();
    EXPECT_EQ(DrawAddedTextMask(0, 0, "A"), 0);
    mask.MakeTarget();
    EXPECT_EQ(DrawAddedText(0, 0, "A"), 0);
    for (uint16_t p : pixels.pixels)
        EXPECT_EQ(p, 0x1234);
}

// One glyph with the coverages 8, 15 and 5 side by side.
class BlendingTest : public GlyphDrawingTest {
  protected:
    void SetUp() override {
        GlyphDrawingTest::SetUp();
        AddedFontSpec spec;
        spec.height = 1;
        spec.widths['A'] = 3;
        spec.glyphs['A'] = {"8f5"};
        RegisterFont(spec.Image());
    }
    template <typename Pixel> std::vector<Pixel> Blend(Pixel background, uint32_t colour) {
        Canvas<Pixel> canvas(3, 1, background);
        canvas.MakeTarget();
        AddedTextColour = colour;
        DrawAddedText(0, 0, "A");
        return canvas.pixels;
    }
};

TEST_F(BlendingTest, SixteenBitPixelsBlendInTheDisplaysLayout) {
    struct Case {
        bool fiveFiveFive;
        uint16_t background;
        uint32_t colour;
        std::vector<uint16_t> expected; // coverage 8, 15, 5
    };
    const Case cases[] = {
        {false, 0x0000, 0xFFFFFF, {0x7BEF, 0xFFFF, 0x4A69}},
        {true, 0x0000, 0xFFFFFF, {0x3DEF, 0x7FFF, 0x2529}},
        {false, 0xFFFF, 0x000000, {0x7BEF, 0x0000, 0xAD75}},
        {true, 0x7FFF, 0x000000, {0x3DEF, 0x0000, 0x56B5}},
        {false, 0x0000, 0xFF0000, {0x7800, 0xF800, 0x4800}},
        {true, 0x0000, 0xFF0000, {0x3C00, 0x7C00, 0x2400}},
    };
    for (const Case& c : cases) {
        Green5Bits = c.fiveFiveFive;
        EXPECT_EQ(Blend<uint16_t>(c.background, c.colour), c.expected)
            << (c.fiveFiveFive ? "5-5-5" : "5-6-5") << " colour " << std::hex << c.colour;
    }
}

TEST_F(BlendingTest, FourBytePixelsBlendEveryByteWithAnArithmeticShift) {
    // Bytes 200, 100, 0, 50 toward the colour's 0, 255, 16, 0: coverage 5 takes 200 to 137
    // (-1000 >> 4 is -63, not -62).
    EXPECT_EQ(Blend<uint32_t>(0x320064C8, 0x10FF00),
              (std::vector<uint32_t>{0x1908B164, 0x0010FF00, 0x22059489}));
}

} // namespace
