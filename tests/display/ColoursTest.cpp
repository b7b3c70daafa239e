// Colour conversion on 5-6-5 and 5-5-5 displays, the gamma table and the ramp.
#include <gtest/gtest.h>

#include "support/DisplayFixture.h"

namespace {

// Checks the pixel conversion routines against hand-computed 16-bit values on both the 5-6-5 and
// 5-5-5 layouts, the gamma table built from a setting or read from the gamma file, and the 16-step
// colour ramp. The Split and Make helpers pack and unpack channels without the code under test, so
// expected values are written in channel units. SelectColourRoutines changes global state that
// every conversion reads, so the fixture puts gamma 0 and the 5-6-5 layout back after each test.
// PixelFormatTest instead gets its layout from the display it starts.
struct Channels {
    int r, g, b;
    bool operator==(const Channels&) const = default;
};

Channels Split565(uint16_t p) {
    return {p >> 11, (p >> 5) & 63, p & 31};
}
Channels Split555(uint16_t p) {
    return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
}
uint16_t Make565(int r, int g, int b) {
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}
uint16_t Make555(int r, int g, int b) {
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

class ColoursTest : public ::testing::Test {
  protected:
    // Setting 0 is the identity table, as the gamma test checks, so every test starts from unbent
    // components.
    void SetUp() override { BuildGammaTable(0); }
    void TearDown() override {
        BuildGammaTable(0);
        SelectColourRoutines(0xF800, 0x07E0, 0x001F);
    }
};

TEST_F(ColoursTest, RoutinesOfBothLayouts) {
    struct Case {
        const char* what;
        uint16_t (*call)();
        uint16_t expected565;
        uint16_t expected555;
    };
    // Expected values come from truncating each 8-bit component to the channel width: 128 gives
    // 128 >> 2 = 32 in six-bit green and 128 >> 3 = 16 in five bits, and 200, 100, 50 give 25, 25,
    // 6 on 5-6-5. Adding -7, 7, 15 to grey 128 moves the 5-6-5 channels by 0, +1, +1, so a partial
    // step is dropped towards zero. Adding -255 and +255 stops at 0 and at the channel maximum.
    const Case cases[] = {
        {"white", [] { return RGBToPixel(255, 255, 255); }, 0xFFFF, 0x7FFF},
        {"black", [] { return RGBToPixel(0, 0, 0); }, 0, 0},
        {"pure red", [] { return RGBToPixel(255, 0, 0); }, 0xF800, 0x7C00},
        {"mid green", [] { return RGBToPixel(0, 128, 0); }, Make565(0, 32, 0), Make555(0, 16, 0)},
        {"darken by 8", [] { return DarkenPixel(RGBToPixel(80, 80, 80), 8); }, Make565(9, 18, 9),
         Make555(9, 9, 9)},
        {"darken floors at 0", [] { return DarkenPixel(RGBToPixel(0, 8, 255), 16); },
         Make565(0, 0, 29), Make555(0, 0, 29)},
        {"scale white by 50", [] { return ScalePixel(RGBToPixel(255, 255, 255), 50); },
         Make565(15, 31, 15), Make555(15, 15, 15)},
        {"scale by 100 is black", [] { return ScalePixel(RGBToPixel(255, 255, 255), 100); }, 0, 0},
        {"scale by 0 keeps", [] { return ScalePixel(RGBToPixel(200, 100, 50), 0); },
         Make565(25, 25, 6), Make555(25, 12, 6)},
        {"add clamps both ways",
         [] { return AddRGBToPixel(RGBToPixel(128, 128, 128), -255, 0, 255); }, Make565(0, 32, 31),
         Make555(0, 16, 31)},
        {"add truncates towards zero",
         [] { return AddRGBToPixel(RGBToPixel(128, 128, 128), -7, 7, 15); }, Make565(16, 33, 17),
         Make555(16, 16, 17)},
    };
    for (const Case& c : cases) {
        // Selected again on every pass because each call uses the routines chosen last, and the
        // previous pass ended on 5-5-5.
        SelectColourRoutines(0xF800, 0x07E0, 0x001F);
        // Green5Bits follows the green mask: six bits in 0x07E0, five in 0x03E0.
        EXPECT_FALSE(Green5Bits);
        EXPECT_EQ(c.call(), c.expected565) << c.what << " on 5-6-5";
        SelectColourRoutines(0x7C00, 0x03E0, 0x001F);
        EXPECT_TRUE(Green5Bits);
        EXPECT_EQ(c.call(), c.expected555) << c.what << " on 5-5-5";
    }
}

// Darkening by 8 in 8-bit terms is one step of a five-bit channel and two steps of six-bit green.
// The second check shows that a green of 1 stops at 0.
TEST_F(ColoursTest, DarkenLowersFiveBitChannelsByOneAndSixBitGreenByTwo) {
    const uint16_t before = Make565(10, 20, 10);
    EXPECT_EQ(Split565(DarkenPixel(before, 8)), (Channels{9, 18, 9}));
    EXPECT_EQ(Split565(DarkenPixel(Make565(0, 1, 0), 8)), (Channels{0, 0, 0}));
}

TEST_F(ColoursTest, GammaLeavesDarkComponentsAndBendsTheRest) {
    // At every setting the entries below kGammaUntouched and the top entry keep their value, and
    // only the range between them is bent.
    for (int gamma : {-40, -20, -10, 0, 10, 40}) {
        BuildGammaTable(gamma);
        for (int i = 0; i < kGammaUntouched; ++i)
            EXPECT_EQ(GammaTable[i], i) << gamma;
        EXPECT_EQ(GammaTable[255], 255) << gamma;
    }
    BuildGammaTable(0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(GammaTable[i], i);
    BuildGammaTable(20); // exponent 2: 255 × (128/255 + 0.0001)² = 64.26
    EXPECT_EQ(GammaTable[128], 64);
    BuildGammaTable(-10); // exponent 1/2: 255 × √(64/255 + 0.0001) = 127.78
    EXPECT_EQ(GammaTable[64], 128);
    // Below -20 the curve would leave the byte range; it is held at -20.
    BuildGammaTable(-35);
    // At the lowest setting entry 19 is still untouched, while entry 20, the first bent one, is
    // already at full.
    EXPECT_EQ(GammaSetting, kGammaLowest);
    EXPECT_EQ(GammaTable[20], 255);
    EXPECT_EQ(GammaTable[19], 19);
}

TEST_F(ColoursTest, GammaComesFromTheFirstLineOfTheGammaFile) {
    TempFolder folder;
    const std::string home = GetCurrentDirectory();
    // The gamma file is looked up from the working directory, so the test moves into the empty
    // folder and returns home at the end.
    ASSERT_TRUE(SetCurrentDirectory(folder.Path()));
    GammaInit();
    EXPECT_EQ(GammaSetting, 0) << "no file";
    // Only the first line counts. Leading spaces and text after the number are ignored, and a line
    // without a number or an empty file gives 0. A value below the lowest is held there, and a
    // number too long for an integer comes out as 1000000.
    const std::pair<const char*, int> files[] = {
        {"20\r\n-5\r\n", 20},
        {"  -10 brighter\n", -10},
        {"-99\n", kGammaLowest},
        {"bright\n", 0},
        {"", 0},
        {"99999999999999999999\n", 1000000},
    };
    for (const auto& [text, expected] : files) {
        WriteTextFile(folder / "Inf/Gamma.inf", text); // found whatever the letter case
        GammaInit();
        EXPECT_EQ(GammaSetting, expected) << text;
    }
    // Even at a setting of 1000000 the top entry stays 255.
    EXPECT_EQ(GammaTable[255], 255);
    SetCurrentDirectory(home);
}

TEST_F(ColoursTest, RampRunsFromTheSecondColourToTheFirst) {
    // The ramp puts the second colour at entry 0 and the first at entry 15, so entry 8 of this
    // black-to-white ramp is 255 × 8 / 15 = 136 in each component.
    ColourRamp16(PackRGB(255, 255, 255), PackRGB(0, 0, 0));
    EXPECT_EQ(ColourRamp[0], 0);
    EXPECT_EQ(ColourRamp[15], 0xFFFF);
    EXPECT_EQ(ColourRamp[8], RGBToPixel(136, 136, 136));
    ColourRamp16(PackRGB(0, 0, 0), PackRGB(255, 0, 0));
    EXPECT_EQ(ColourRamp[0], 0xF800);
    EXPECT_EQ(ColourRamp[15], 0);
    EXPECT_EQ(PackRGB(0x12, 0x34, 0x56), 0x123456u);
}

class PixelFormatTest : public DisplayTest {
  protected:
    HeadlessBackend::Options BackendOptions() const override {
        HeadlessBackend::Options options;
        options.format = kFormat555;
        return options;
    }
};

// The headless backend reports a 5-5-5 screen, so StartDisplay alone must pick the 5-5-5 routines
// and record 32 green levels.
TEST_F(PixelFormatTest, DisplaySetUpReadsTheLayoutOfTheScreen) {
    StartDisplay();
    EXPECT_TRUE(Green5Bits);
    EXPECT_EQ(PixelFormatRecord.GreenLevels, 32);
    EXPECT_EQ(PixelFormatRecord.RedMask, 0x7C00);
    EXPECT_EQ(RGBToPixel(255, 255, 255), 0x7FFF);
    EXPECT_EQ(Split555(RGBToPixel(255, 128, 0)), (Channels{31, 16, 0}));
    // Puts the 5-6-5 routines back, since this fixture lacks ColoursTest's tear-down.
    SelectColourRoutines(0xF800, 0x07E0, 0x001F);
}

} // namespace
