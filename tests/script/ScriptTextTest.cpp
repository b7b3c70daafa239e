// Text and effects in image scripts: PRINT and DIRECT with both font kinds, the blur settings
// and RUNBLUR, RUNEMBOSS, SHADOW and OUTERGLOW.
#include <gtest/gtest.h>

#include "resources/filters.h"
#include "script/ScriptFixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The columns of `row` at which the pixel equals `colour`.
std::vector<int> ColumnsOf(const PixelBitmap& canvas, int y, uint32_t colour) {
    std::vector<int> columns;
    for (int x = 0; x < canvas.width; ++x)
        if (At(canvas, x, y) == colour) columns.push_back(x);
    return columns;
}

std::vector<int> Span(int from, int to) {
    std::vector<int> columns;
    for (int x = from; x <= to; ++x)
        columns.push_back(x);
    return columns;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ScriptText : public ScriptTest {};

TEST_F(ScriptText, PrintWithAStartupFontSizesTheSourceToTheText) {
    // "AB" measures 4 + (4 + 1) + 1 = 10 pixels and one font height; A's ink is at 0..2 and
    // B's at 5..7 of that box.
    const std::vector<int> atTen = Join(Span(10, 12), Span(15, 17));
    struct Case {
        const char* line;
        std::vector<int> white;
    };
    const Case cases[] = {
        {"TEXT=AB X=10 Y=2 PRINT", atTen},
        {"TEXT=AB X=15 Y=2 ALIGN=CENTER PRINT", atTen},
        // A box of 20 (X2 given) moved left by its width: the text's measured last column,
        // 9 + 10 − 1, lies one pixel inside the box's right edge 19.
        {"TEXT=AB X=30 Y=2 X2=49 Y2=6 ALIGN=RIGHT PRINT", Join(Span(19, 21), Span(24, 26))},
        {"TEXT=AB X=10 Y=2 ALIGN=JUSTIFY PRINT", atTen},
    };
    for (const Case& c : cases) {
        const auto canvas = Compose(std::string("WIDTH=32 HEIGHT=8\n") + c.line);
        ASSERT_TRUE(canvas) << c.line;
        for (int y = 2; y < 2 + kTestFontHeight; ++y)
            EXPECT_EQ(ColumnsOf(*canvas, y, kWhite), c.white) << c.line << " row " << y;
        EXPECT_TRUE(ColumnsOf(*canvas, 7, kWhite).empty()) << c.line << ": one font height";
        EXPECT_TRUE(ColumnsOf(*canvas, 1, kWhite).empty()) << c.line;
    }
}

TEST_F(ScriptText, PrintWithAnAddedFontDrawsCoverageIntoTheAlphaMap) {
    // "AB" measures 4 + 5 = 9, the box 11 × 4; the glyphs cover 5..8 and 10..13 with 15 × 16.
    const auto canvas = Compose("WIDTH=20 HEIGHT=6\nTEXT=AB FONT=-1 X=5 Y=1 PRINT FILL=FF0000H");
    ASSERT_TRUE(canvas);
    const uint32_t covered = PackRGB(240 * 255 / 256, 0, 0);
    for (int y = 1; y <= kAddedTestHeight; ++y)
        EXPECT_EQ(ColumnsOf(*canvas, y, covered), Join(Span(5, 8), Span(10, 13))) << y;
    EXPECT_EQ(At(*canvas, 9, 1), 0u);
    EXPECT_EQ(At(*canvas, 5, 5), 0u);
}

TEST_F(ScriptText, DirectTextGoesOntoTheCanvasWithUnderscoresAsBlanks) {
    // "A B": the blank advances 2 + 2 + 1, so B starts at 10. An underscore left in the text
    // would advance 1 and put B at 6.
    const auto left = Compose("WIDTH=24 HEIGHT=6\nTEXT=A_B TEXTCOLOR=FF0000H DIRECT ;BLT");
    ASSERT_TRUE(left);
    EXPECT_EQ(ColumnsOf(*left, 0, 0xFF0000), Join(Span(0, 2), Span(10, 12)));
    // RIGHT ends the text at X1: "A B" measures 4 + 5 + 5 + 1 = 15.
    const auto right = Compose("WIDTH=24 HEIGHT=6\nTEXT=A_B X=20 ALIGN=RIGHT DIRECT ;BLT");
    EXPECT_EQ(ColumnsOf(*right, 4, kWhite), Join(Span(5, 7), Span(15, 17)));
    // The added font writes its colour where the glyph covers fully.
    const auto added =
        Compose("WIDTH=24 HEIGHT=6\nTEXT=AB FONT=-1 X=2 TEXTCOLOR=00FF00H,FFH DIRECT ;BLT");
    EXPECT_EQ(ColumnsOf(*added, 3, 0x00FF00), Join(Span(2, 5), Span(7, 10)));
    EXPECT_TRUE(ColumnsOf(*added, 4, 0x00FF00).empty());
}

TEST_F(ScriptText, TheFontEngineIsLeftAsTheScriptFoundIt) {
    TextColours[0] = 0x1234;
    TextColours[1] = 0x5678;
    TextColours[2] = 0x9ABC;
    AddedTextColour = 0x445566;
    SetSpacing(3);
    KerningOn = true;
    PushTextClip(1, 2, 300, 200, 2);
    Compose("WIDTH=24 HEIGHT=6\nTEXT=A TEXTCOLOR=1,2,3 SPACING=5 DIRECT TEXT=B FONT=-1 PRINT");
    EXPECT_EQ(TextColours[0], 0x1234u);
    EXPECT_EQ(TextColours[1], 0x5678u);
    EXPECT_EQ(TextColours[2], 0x9ABCu);
    EXPECT_EQ(AddedTextColour, 0x445566u);
    EXPECT_EQ(TextSpacing, 3);
    EXPECT_TRUE(KerningOn);
    const TextClipWindow clip = CurrentTextClip();
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.top, 2);
    EXPECT_EQ(clip.right, 300);
    EXPECT_EQ(clip.bottom, 200);
    EXPECT_EQ(clip.wrapMode, 2);
    PopTextClip();
}

// ---- Blurs ----

PixelBitmap Dots() {
    PixelBitmap dots = Filled(6, 5, 0);
    reinterpret_cast<uint32_t*>(dots.Row(2))[2] = kWhite;
    reinterpret_cast<uint32_t*>(dots.Row(1))[4] = 0x80FF40;
    return dots;
}

uint32_t* Bits(PixelBitmap& bitmap) {
    return reinterpret_cast<uint32_t*>(bitmap.bits.data());
}

TEST_F(ScriptText, RunBlurOnTheCanvasTheSourceAndTheAlphaMap) {
    Offer("dots", Dots());
    const FilterRect whole{0, 0, 5, 4};
    {
        PixelBitmap expected = Dots();
        for (int pass = 0; pass < 3; ++pass)
            Blur48(Bits(expected), expected.Stride(), whole);
        EXPECT_EQ(Compose("SRC=dots BLT BLUR(4/8)=3 RUNBLUR=B")->bits, expected.bits);
        // GLOW changes the passes and keeps the kind.
        EXPECT_EQ(Compose("SRC=dots BLT BLUR(4/8)=9 GLOW=0,3 RUNBLUR=b")->bits, expected.bits);
    }
    {
        PixelBitmap expected = Dots();
        BoxBlurH(Bits(expected), expected.Stride(), whole, 1);
        BoxBlurV(Bits(expected), expected.Stride(), whole, 2);
        EXPECT_EQ(Compose("SRC=dots BLT BLUR(DRAFT)=1,2 RUNBLUR=B")->bits, expected.bits);
    }
    // Without a blur setting on the line nothing happens.
    EXPECT_EQ(Compose("SRC=dots BLT RUNBLUR=LBA")->bits, Dots().bits);
    {
        // "L" blurs the source before the line's blit, logging each pass.
        PixelBitmap expected = Dots();
        for (int pass = 0; pass < 2; ++pass)
            Blur04(Bits(expected), expected.Stride(), whole);
        EXPECT_EQ(Compose("SRC=dots BLUR(0/4)=2 RUNBLUR=L")->bits, expected.bits);
        const std::vector<std::string> log = ReadLines("Log.txt");
        EXPECT_EQ(std::count(log.begin(), log.end(), "5-4 "), 2);
    }
    {
        // "A" blurs the alpha map over the source size from (X1, Y1).
        Offer("dot", Filled(1, 1, 0xFF));
        Offer("white", Filled(6, 5, kWhite));
        const auto canvas = Compose("WIDTH=6 HEIGHT=5\nSRC=dot X=2 Y=2 ALPHA\n"
                                    "BLUR(0/4)=1 RUNBLUR=A ;BLT\nSRC=white TRANSPALPHA");
        EXPECT_EQ(At(*canvas, 2, 2), 0u);
        const uint32_t spread = Grey(63 * 255 / 256);
        for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}})
            EXPECT_EQ(At(*canvas, x, y), spread);
    }
}

// ---- Emboss ----

TEST_F(ScriptText, RunEmbossShadesTheCanvasByTheAlphaMapInsideItsMargin) {
    Offer("grey", Filled(12, 12, Grey(100)));
    Offer("block", Filled(4, 4, 0xFF));
    const std::string setUp = "SRC=grey\nSRC=block X=4 Y=4 ALPHA\n";
    // Without ALL or corners the rectangle is empty.
    EXPECT_EQ(Compose(setUp + "EMBOSS=1 RUNEMBOSS=64 ;BLT")->bits, Filled(12, 12, Grey(100)).bits);

    PixelBitmap expected = Filled(12, 12, Grey(100));
    std::vector<uint8_t> mask(12 * 12, 0);
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            mask[y * 12 + x] = 255;
    // Radius 1 keeps two pixels from every edge: columns and rows 2..9.
    // The second value is the strength inside the shape, the first the one outside.
    ASSERT_TRUE(Emboss(Bits(expected), expected.Stride(), mask.data(), 12, {2, 2, 9, 9}, 32, 64, 1,
                       1, 1, kEmbossLight));
    const auto canvas = Compose(setUp + "ALL EMBOSS=1,1,1,light RUNEMBOSS=64,32 ;BLT");
    EXPECT_EQ(canvas->bits, expected.bits);
    EXPECT_NE(canvas->bits, Filled(12, 12, Grey(100)).bits);
}

// ---- Shadow and glow ----

class ShadowAndGlow : public ScriptText {
  protected:
    std::unique_ptr<PixelBitmap> Run(uint32_t background, const std::string& line) {
        Offer("back", Filled(20, 20, background));
        Offer("block", Filled(4, 4, 0xFF));
        return Compose("SRC=back\nSRC=block X=5 Y=5 ALPHA\n" + line);
    }
};

TEST_F(ShadowAndGlow, ShadowPaintsTheShapeOffsetBehindIt) {
    const auto hard = Run(kWhite, "X=5 Y=5 WIDTH=4 HEIGHT=4 SHADOWX=3 SHADOWY=3 SHADOW=0 ;BLT");
    EXPECT_EQ(At(*hard, 10, 10), 0u) << "the shadow in its colour";
    EXPECT_EQ(At(*hard, 11, 11), 0u);
    EXPECT_EQ(At(*hard, 8, 8), kWhite) << "the shape itself stays clear";
    EXPECT_EQ(At(*hard, 12, 12), kWhite);
    EXPECT_EQ(At(*hard, 4, 4), kWhite);

    const auto soft =
        Run(kWhite, "X=5 Y=5 WIDTH=4 HEIGHT=4 SHADOWX=3 SHADOWY=3 BLUR(0/4)=2 SHADOW=0 ;BLT");
    const uint32_t edge = At(*soft, 12, 9) & 0xFF, inner = At(*soft, 10, 10) & 0xFF;
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, 255u) << "the blur softens the shadow's edge";
    EXPECT_LT(inner, edge);
    EXPECT_EQ(At(*soft, 8, 8), kWhite);
}

TEST_F(ShadowAndGlow, OuterGlowSurroundsTheShapeAndFades) {
    const auto glow = Run(0, "X=5 Y=5 X2=8 Y2=8 GLOW=2,1 OUTERGLOW=FF0000H ;BLT");
    auto red = [&](int x, int y) { return (At(*glow, x, y) >> 16) & 0xFF; };
    EXPECT_GT(red(4, 6), 0u);
    EXPECT_GE(red(4, 6), red(3, 6));
    EXPECT_GE(red(3, 6), red(2, 6));
    EXPECT_GT(red(9, 6), 0u);
    EXPECT_EQ(At(*glow, 6, 6), 0u) << "the shape itself is not tinted";
    EXPECT_EQ(At(*glow, 0, 6), 0u) << "beyond the glow's reach";
    EXPECT_EQ(At(*glow, 4, 6) & 0xFFFF, 0u) << "in the glow's colour";
}

} // namespace
