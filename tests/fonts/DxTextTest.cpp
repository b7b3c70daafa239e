// Tests of the text operations on display surfaces: font choice and settings of each, the
// alignment modes of the shadowed text, the fixed-pitch numbers, and surfaces that cannot lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "platform/Surface.h"
#include "platform/kernel.h"
#include "support/FontFixtures.h"
#include "support/TestFolder.h"

namespace {

constexpr uint16_t kBackground = 0x0841;
constexpr uint32_t kFace = 0xFFFFFF;   // 5-6-5 0xFFFF
constexpr uint32_t kShadow = 0x000080; // 5-6-5 0x0010
constexpr uint16_t kFacePixel = 0xFFFF;
constexpr uint16_t kShadowPixel = 0x0010;

class DxTextTest : public TestFolderTest {
  protected:
    void SetUp() override {
        TestFolderTest::SetUp();
        InitDirectText();
        Green5Bits = false;
        display_ = std::make_unique<DisplayDevice>();
        surface_ = MakeSurface(true);
    }
    Surface MakeSurface(bool systemMemory) {
        Surface surface = display_->CreateSurface(
            120, 10, systemMemory ? SurfaceMemory::System : SurfaceMemory::Video);
        EXPECT_TRUE(surface);
        for (int y = 0; y < surface->Height(); ++y)
            std::fill_n(surface->Row(y), surface->Width(), kBackground);
        return surface;
    }
    // Columns of row y that hold the given pixel.
    std::vector<int> Columns(int y, uint16_t pixel) const {
        std::vector<int> found;
        for (int x = 0; x < surface_->Width(); ++x)
            if (surface_->Row(y)[x] == pixel) found.push_back(x);
        return found;
    }

    std::unique_ptr<DisplayDevice> display_;
    Surface surface_;
};

// Letters 4 pixels wide, each a single column of full coverage at its left edge in one row:
// the digits mark rows 0, 1 and 2 so that a test can tell them apart.
void RegisterMarkerFont() {
    AddedFontSpec spec;
    spec.height = 3;
    for (char c : std::string("ABV")) {
        spec.widths[c] = 4;
        spec.glyphs[c] = {"f000", "0000", "0000"};
    }
    spec.widths['1'] = spec.widths['2'] = spec.widths['0'] = 5;
    spec.glyphs['1'] = {"f", "0", "0"};
    spec.glyphs['2'] = {"0", "f", "0"};
    spec.glyphs['0'] = {"0", "0", "f"};
    RegisterFont(spec.Image()); // added font 1
}

TEST_F(DxTextTest, ShadowTextAlignsLeftCentredOrRightAndKeepsToTheClipWindow) {
    RegisterMarkerFont();
    struct Case {
        int x;
        int mode;
        int clipLeft;
        int firstColumn;
    };
    // "AB" measures 4 + 1 + 4 = 9 with spacing 1 and no kerning.
    const Case cases[] = {
        {50, 1, 0, 50},  {50, 2, 0, 46},
        {50, 3, 0, 41},  {5, 3, 0, 0}, // 5 - 9 is raised to the window's left edge
        {10, 1, 20, 20}, {30, 2, 20, 26},
    };
    KerningOn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " mode " << c.mode);
        for (int y = 0; y < surface_->Height(); ++y)
            std::fill_n(surface_->Row(y), surface_->Width(), kBackground);
        PushTextClip(c.clipLeft, 0, 800, 600, 0);
        EXPECT_EQ(DxDrawShadowText(surface_, c.x, 2, 1, kFace, kShadow, "AB", c.mode), 2);
        PopTextClip();
        EXPECT_EQ(Columns(2, kFacePixel), (std::vector<int>{c.firstColumn, c.firstColumn + 5}));
        EXPECT_EQ(Columns(3, kShadowPixel),
                  (std::vector<int>{c.firstColumn + 1, c.firstColumn + 6}));
        EXPECT_FALSE(KerningOn);
    }
}

TEST_F(DxTextTest, FixedPitchNumbersStepNinePixelsLeftFromTheLastDigit) {
    RegisterMarkerFont();
    EXPECT_EQ(DxDrawShadowText(surface_, 100, 0, 1, kFace, kShadow, "120", 10), 3);
    EXPECT_EQ(Columns(0, kFacePixel), std::vector<int>{74});   // "1"
    EXPECT_EQ(Columns(1, kFacePixel), std::vector<int>{83});   // "2"
    EXPECT_EQ(Columns(2, kFacePixel), std::vector<int>{92});   // "0"
    EXPECT_EQ(Columns(1, kShadowPixel), std::vector<int>{75}); // "1" one right and down
    EXPECT_EQ(Columns(3, kShadowPixel), std::vector<int>{93}); // "0"
}

TEST_F(DxTextTest, AddedTextUsesTheNumberedFontWithSpacingOneAndNoKerning) {
    RegisterMarkerFont();
    AddedFontSpec other;
    other.widths['A'] = 4;
    other.glyphs['A'] = {"0000", "0000", "0000"};
    RegisterFont(other.Image()); // added font 2, now current
    SetSpacing(4);
    KerningOn = true;
    AddedTextColour = kFace;
    EXPECT_EQ(DxDrawAddedText(surface_, 10, 0, 1, "AAV"), 3);
    EXPECT_EQ(Columns(0, kFacePixel), (std::vector<int>{10, 15, 20}));
    EXPECT_EQ(TextSpacing, 1);
    EXPECT_FALSE(KerningOn);
}

TEST_F(DxTextTest, StartupTextSelectsTheFontTurnsKerningOnAndCentres) {
    StartupFontSpec spec;
    spec.cellWidth = 12;
    spec.height = 1;
    spec.widths = {{'A', 6}, {'V', 6}};
    spec.glyphs['A'] = {"1111"};
    spec.glyphs['V'] = {"1000"};
    const std::vector<uint8_t> bytes = spec.Bytes();
    ASSERT_TRUE(WriteFileAtomically("a.fnt", bytes.data(), bytes.size()));
    LoadFont("a.fnt", 0);
    spec.widths['A'] = 2;
    const std::vector<uint8_t> other = spec.Bytes();
    ASSERT_TRUE(WriteFileAtomically("b.fnt", other.data(), other.size()));
    LoadFont("b.fnt", 0); // current is font 2
    SetSpacing(3);
    KerningOn = false;
    TextColours[0] = kFacePixel;

    // Kerned, "AV" advances 6 - 2 + 1 = 5 and measures 5 + 6 + 1 = 12.
    EXPECT_EQ(DxDrawText(surface_, 20, 0, 1, "AV", false), 2);
    EXPECT_EQ(Columns(0, kFacePixel), (std::vector<int>{20, 21, 22, 23, 25}));
    EXPECT_EQ(DxDrawText(surface_, 60, 1, 1, "AV", true), 2);
    EXPECT_EQ(Columns(1, kFacePixel), (std::vector<int>{54, 55, 56, 57, 59}));
    EXPECT_EQ(TextSpacing, 1);
    EXPECT_TRUE(KerningOn);
    EXPECT_EQ(FontHeight(), 1);
}

TEST_F(DxTextTest, ASurfaceThatCannotLockDrawsNothingAndNoStaleTargetRemains) {
    RegisterMarkerFont();
    AddedTextColour = kFace;
    EXPECT_EQ(DxDrawAddedText(surface_, 0, 0, 1, "A"), 1);
    // The surface is unlocked again: the engine no longer holds its memory as a target.
    EXPECT_EQ(DrawAddedText(30, 0, "A"), 0);
    EXPECT_EQ(Columns(0, kFacePixel), std::vector<int>{0});

    Surface video = MakeSurface(false);
    display_->LoseVideoSurfaces();
    EXPECT_EQ(DxDrawShadowText(video, 0, 0, 1, kFace, kShadow, "AB", 1), 0);
    EXPECT_EQ(DxDrawAddedText(video, 0, 0, 1, "AB"), 0);
    EXPECT_EQ(DxDrawText(video, 0, 0, 1, "AB", false), 0);
    EXPECT_EQ(DxDrawText(nullptr, 0, 0, 1, "AB", false), 0);
}

} // namespace
