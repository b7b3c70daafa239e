// Tests of the font engine's bookkeeping: loading and refusing font files, selecting fonts,
// measuring with and without kerning, fitting text with the three wrap modes, the clip stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/FontFixtures.h"
#include "display/DirectText.h"
#include "platform/kernel.h"
#include "support/TestFolder.h"

namespace {

class FontFileTest : public TestFolderTest {
  protected:
    void SetUp() override {
        TestFolderTest::SetUp();
        InitDirectText();
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
    }
};

StartupFontSpec TwoLetterFont() {
    StartupFontSpec spec;
    spec.widths = {{' ', 3}, {'A', 4}, {'B', 5}};
    spec.glyphs['A'] = {"1111", "1001", "1111"};
    return spec;
}

TEST_F(FontFileTest, StartupFontLoadsFromAnOffsetWidensTheBlankAndBecomesCurrent) {
    std::vector<uint8_t> bytes(7, 0xEE);
    const std::vector<uint8_t> font = TwoLetterFont().Bytes();
    bytes.insert(bytes.end(), font.begin(), font.end());
    Write("Fonts\\first.fnt", bytes);

    LoadFont("fonts\\FIRST.fnt", 7);
    ASSERT_EQ(StartupFontCount(), 1);
    EXPECT_EQ(FontHeight(), 3);
    EXPECT_EQ(CharAdvance('A', 'B'), 4 + 1);
    EXPECT_EQ(CharAdvance(' ', 'A'), 3 + 2 + 1);
    EXPECT_EQ(TextWidth(" "), 3 + 2 + 1);
    EXPECT_EQ(TextWidth(""), 1);
    EXPECT_EQ(TextWidth("AB"), 4 + 1 + 5 + 1);
    SetSpacing(3);
    EXPECT_EQ(TextWidth("AB"), 4 + 3 + 5 + 1);
}

TEST_F(FontFileTest, MissingFileChangesNothingAndAnEleventhFontIsRefused) {
    LoadFont("absent.fnt", 0);
    EXPECT_EQ(StartupFontCount(), 0);
    EXPECT_EQ(FontHeight(), 0);

    StartupFontSpec spec = TwoLetterFont();
    for (int i = 1; i <= kMaxStartupFonts + 1; ++i) {
        spec.height = i;
        spec.glyphs.clear();
        Write("f" + std::to_string(i) + ".fnt", spec.Bytes());
        LoadFont("f" + std::to_string(i) + ".fnt", 0);
    }
    EXPECT_EQ(StartupFontCount(), kMaxStartupFonts);
    EXPECT_EQ(FontHeight(), kMaxStartupFonts);
    SelectFont(3);
    EXPECT_EQ(FontHeight(), 3);
    for (int invalid : {0, kMaxStartupFonts + 1, 100, 101, -1}) {
        SelectFont(invalid);
        EXPECT_EQ(FontHeight(), 3) << invalid;
    }
}

// Font files are outside input: a header that promises more than the file holds, or glyph rows
// that do not fit the glyphs or the 16-pixel rows, is refused whole.
TEST_F(FontFileTest, HostileStartupFontsAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int offset;
    };
    const std::vector<uint8_t> good = TwoLetterFont().Bytes();
    StartupFontSpec wide = TwoLetterFont();
    wide.cellWidth = 20;
    wide.glyphs.clear();
    StartupFontSpec overlapping = TwoLetterFont();
    overlapping.glyphBytes = 5; // three rows of two bytes need six
    overlapping.glyphs.clear();
    const std::vector<Case> cases = {
        {"empty file", {}, 0},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 200), 0},
        {"last glyph cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), 0},
        {"offset past the end", good, static_cast<int>(good.size())},
        {"negative offset", good, -4},
        {"cells wider than 16 pixels", wide.Bytes(), 0},
        {"glyphs smaller than their rows", overlapping.Bytes(), 0},
    };
    for (const Case& c : cases) {
        Write("bad.fnt", c.bytes);
        LoadFont("bad.fnt", c.offset);
        EXPECT_EQ(StartupFontCount(), 0) << c.name;
    }
    Write("good.fnt", good);
    LoadFont("good.fnt", 0);
    EXPECT_EQ(StartupFontCount(), 1);
}

TEST(AddedFonts, RegisterNumbersFromHundredAndOneUpToTwenty) {
    InitDirectText();
    AddedFontSpec spec;
    spec.widths = {{'A', 4}};
    for (int i = 1; i <= kMaxAddedFonts; ++i) {
        spec.height = i;
        EXPECT_EQ(RegisterFont(spec.Image()), kAddedFontBase + i);
        EXPECT_EQ(AddedFontHeight(), i);
    }
    EXPECT_EQ(RegisterFont(spec.Image()), 0);
    EXPECT_EQ(AddedFontCount(), kMaxAddedFonts);
    SelectFont(105);
    EXPECT_EQ(AddedFontHeight(), 5);
    SelectFont(121);
    EXPECT_EQ(AddedFontHeight(), 5);
    EXPECT_EQ(AddedTextWidth(""), 0);
    EXPECT_EQ(AddedTextWidth("AA"), 4 + 1 + 4);
}

TEST(AddedFonts, HostileImagesAreRefusedOrDrawNothingBeyondTheirEnd) {
    InitDirectText();
    AddedFontSpec spec;
    spec.widths = {{'A', 4}, {'B', 4}};
    spec.glyphs['A'] = {"ffff", "ffff", "ffff"};

    EXPECT_EQ(RegisterFont(std::vector<uint8_t>(kAddedGlyphsAt - 1, 1)), 0);
    AddedFontSpec tooSmall = spec;
    tooSmall.glyphs.clear();
    tooSmall.glyphBytes = 11; // three rows of four bytes
    EXPECT_EQ(RegisterFont(tooSmall.Image()), 0);
    EXPECT_EQ(AddedFontCount(), 0);

    // A glyph number past the end of the image, and a glyph size larger than the whole image,
    // are accepted but their glyphs draw nothing; widths still count.
    std::vector<uint8_t> pastTheEnd = spec.Image();
    pastTheEnd['B'] = 200;
    std::vector<uint8_t> huge = spec.Image();
    std::fill_n(huge.begin() + kAddedGlyphBytesAt, 4, 0xFF);
    for (const std::vector<uint8_t>& image : {pastTheEnd, huge}) {
        ASSERT_NE(RegisterFont(image), 0);
        Canvas<uint8_t> mask(12, 3, 0x77);
        mask.MakeTarget();
        EXPECT_EQ(DrawAddedTextMask(0, 0, "BB"), 2);
        EXPECT_EQ(mask.Row(0, {{0x77, '.'}}), "............");
        EXPECT_EQ(AddedTextWidth("BB"), 9);
    }
}

// ---- Kerning ----

// Cells of 12 pixels allow shifts of up to two columns. "A" is empty in its last two columns,
// "B" full in its last one; "C" touches the next letter in two rows only; "D" only with the
// heaviest pixel value, whose overlaps cost least.
StartupFontSpec KerningFont(int cellWidth) {
    StartupFontSpec spec;
    spec.cellWidth = cellWidth;
    spec.height = 3;
    for (char c : std::string("ABCDVW1"))
        spec.widths[c] = 6;
    spec.glyphs['A'] = {"111100", "111100", "111100"};
    spec.glyphs['B'] = {"111111", "111111", "111111"};
    spec.glyphs['C'] = {"111111", "111111", "111110"};
    spec.glyphs['D'] = {"333333", "333333", "333333"};
    spec.glyphs['V'] = {"100001", "100001", "100001"};
    spec.glyphs['W'] = {"300003", "300003", "300003"};
    spec.glyphs['1'] = spec.glyphs['V'];
    return spec;
}

TEST_F(FontFileTest, StartupKerningClosesUpLettersUntilTheyWouldTouch) {
    Write("wide.fnt", KerningFont(12).Bytes());
    Write("narrow.fnt", KerningFont(8).Bytes());
    LoadFont("wide.fnt", 0);
    LoadFont("narrow.fnt", 0);
    struct Case {
        int font;
        const char* pair;
        int advance;
    };
    const Case cases[] = {
        {1, "AV", 6 - 2 + 1}, // both columns free
        {1, "A1", 6 + 1},     // "1" is not a kerning letter
        {1, "BV", 6 + 1},     // three overlapping pairs cost 18
        {1, "CV", 6 - 1 + 1}, // two pairs cost 12; the second shift costs more
        {1, "DW", 6 - 2 + 1}, // value-3 pairs cost 2 each
        {2, "AV", 6 - 1 + 1}, // cells of 8 pixels shift at most one column
    };
    KerningOn = true;
    for (const Case& c : cases) {
        SelectFont(c.font);
        EXPECT_EQ(CharAdvance(c.pair[0], c.pair[1]), c.advance) << c.pair << " font " << c.font;
    }
    SelectFont(1);
    EXPECT_EQ(TextWidth("AV"), 5 + 6 + 1);
    KerningOn = false;
    EXPECT_EQ(CharAdvance('A', 'V'), 7);
    EXPECT_EQ(TextWidth("AV"), 6 + 1 + 6 + 1);
}

TEST(AddedFonts, KerningShiftsByShapeAndAddsOnePixelToKernedPairs) {
    InitDirectText();
    AddedFontSpec spec;
    spec.cellWidth = 14; // (14 - 3) / 5 = 2 columns at most
    for (char c : std::string("ABV1"))
        spec.widths[c] = 6;
    spec.glyphs['A'] = {"ffff00", "ffff00", "ffff00"};
    spec.glyphs['B'] = {"111111", "111111", "111111"};
    spec.glyphs['V'] = {"100001", "100001", "100001"};
    spec.glyphs['1'] = spec.glyphs['V'];
    RegisterFont(spec.Image());
    AddedFontSpec narrow = spec;
    narrow.cellWidth = 12; // one column at most
    RegisterFont(narrow.Image());

    KerningOn = true;
    SelectFont(101);
    EXPECT_EQ(AddedCharAdvance('A', 'V'), 6 - 2 + 1 + 1);
    EXPECT_EQ(AddedCharAdvance('A', '1'), 6 + 1);
    EXPECT_EQ(AddedCharAdvance('B', 'V'), 6 + 1 + 1); // faint pairs cost 30 each
    EXPECT_EQ(AddedTextWidth("AV"), 6 + 6);
    SelectFont(102);
    EXPECT_EQ(AddedCharAdvance('A', 'V'), 6 - 1 + 1 + 1);
    KerningOn = false;
    EXPECT_EQ(AddedCharAdvance('A', 'V'), 6 + 1);
}

// ---- Fitting ----

// Every character 4 pixels wide, so with spacing 1 character i starts at 5 × i.
class FittingTest : public FontFileTest {
  protected:
    void SetUp() override {
        FontFileTest::SetUp();
        StartupFontSpec spec;
        spec.height = 1;
        for (int c = 33; c < 127; ++c) {
            spec.widths[static_cast<uint8_t>(c)] = 4;
            spec.glyphs[static_cast<uint8_t>(c)] = {c == '-' ? "2222" : "1111"};
        }
        spec.widths[' '] = 2; // 4 once loaded
        Write("grid.fnt", spec.Bytes());
        LoadFont("grid.fnt", 0);
        TextColours[0] = 'x';
        TextColours[1] = '-';
    }
    // Draws into a one-row canvas clipped at `right`, returning what is visible.
    std::string Draw(const std::string& text, int right, int wrapMode, int* count) {
        canvas_ = Canvas<uint8_t>(80, 1, '.');
        canvas_.MakeTarget();
        PushTextClip(0, 0, right, 1, wrapMode);
        *count = DrawText(0, 0, text);
        PopTextClip();
        return std::string(canvas_.pixels.begin(), canvas_.pixels.end());
    }
    Canvas<uint8_t> canvas_{1, 1};
};

TEST_F(FittingTest, WrapModesCutAtTheirBreakPositions) {
    struct Case {
        const char* text;
        int right;
        int mode;
        int count;
    };
    const Case cases[] = {
        {"ABCDE", 24, 0, 5},           // the last character needs only its own width
        {"ABCDE", 23, 0, 4},           // mode 0 cuts after any character
        {"AB CD", 17, 0, 3},           // ... even after a blank
        {"AB CD", 17, 1, 2},           // mode 1 cuts only after a visible character
        {"AB CDEFG", 22, 2, 3},        // mode 2 cuts after a blank: the next line starts "CD"
        {"AB,CDEF", 22, 2, 3},         // ... or after punctuation
        {"A BCDEFGHIJKLMN", 52, 2, 2}, // a word of 8 characters still wraps whole
    };
    for (const Case& c : cases) {
        int count = -1;
        Draw(c.text, c.right, c.mode, &count);
        EXPECT_EQ(count, c.count) << c.text << " right " << c.right << " mode " << c.mode;
    }
}

TEST_F(FittingTest, LongWordsAreHyphenatedWhereTheHyphenStillFits) {
    int count = 0;
    // "D" would end at 24; "ABCD-" would end at 24 too, "ABC-" at 19.
    EXPECT_EQ(Draw("ABCDEFGHIJ", 22, 2, &count),
              std::string("xxxx.xxxx.xxxx.----") + std::string(61, '.'));
    EXPECT_EQ(count, 3);

    // A break position more than 8 characters back is given up for a hyphen.
    Draw("A BCDEFGHIJKLMN", 57, 2, &count);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(canvas_.pixels[50], '-');
    EXPECT_EQ(canvas_.pixels[55], '.');

    // Nothing fits, not even a hyphen after the first letter.
    EXPECT_EQ(Draw("ABCDEF", 6, 2, &count), std::string(80, '.'));
    EXPECT_EQ(count, 0);
}

TEST_F(FittingTest, TextThatFitsIsDrawnWholeInEveryMode) {
    for (int mode : {0, 1, 2}) {
        int count = 0;
        EXPECT_EQ(Draw("AB C", 80, mode, &count).substr(0, 20), "xxxx.xxxx......xxxx.");
        EXPECT_EQ(count, 4);
    }
}

// ---- Clip window ----

TEST(TextClip, TheTargetNarrowsTheWindowAndTheStackKeepsThirtyTwo) {
    InitDirectText();
    const TextClipWindow initial = CurrentTextClip();
    EXPECT_EQ(initial.right, 800);
    EXPECT_EQ(initial.bottom, 600);

    for (int i = 1; i <= kTextClipStackDepth + 1; ++i)
        PushTextClip(i, 0, 100, 100, 2);
    EXPECT_EQ(CurrentTextClip().left, kTextClipStackDepth + 1);
    EXPECT_EQ(CurrentTextClip().wrapMode, 2);
    // The push beyond the capacity replaced the newest saved window (32 took the place of 31).
    PopTextClip();
    EXPECT_EQ(CurrentTextClip().left, kTextClipStackDepth);
    PopTextClip();
    EXPECT_EQ(CurrentTextClip().left, kTextClipStackDepth - 2);
    for (int i = 0; i < kTextClipStackDepth; ++i)
        PopTextClip();
    EXPECT_EQ(CurrentTextClip().left, 0);
    EXPECT_EQ(CurrentTextClip().right, initial.right);
    EXPECT_EQ(CurrentTextClip().wrapMode, 0);

    uint16_t pixels[50 * 20];
    PushTextClip(-5, -6, 3000, 3000, 1);
    SetTextTarget(pixels, 50, 20, 100, 2);
    const TextClipWindow narrowed = CurrentTextClip();
    EXPECT_EQ(narrowed.left, 0);
    EXPECT_EQ(narrowed.top, 0);
    EXPECT_EQ(narrowed.right, 50);
    EXPECT_EQ(narrowed.bottom, 20);
    EXPECT_EQ(narrowed.wrapMode, 1);
    PopTextClip();
    EXPECT_EQ(CurrentTextClip().right, 800);
}

} // namespace
