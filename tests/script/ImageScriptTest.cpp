// The image script's reading rules, canvas and sources, BLT with its blend table, colour
// transforms, variables and the end of a run, including the messages that end the program.
#include <gtest/gtest.h>

#include "script/ScriptFixture.h"

namespace {

constexpr uint32_t kA = 0x112233, kB = 0x445566, kC = 0x778899, kD = 0xAABBCC;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

class ImageScript : public ScriptTest {
  protected:
    void OfferStrip() { Offer("strip", Image({{kA, kB, kC, kD}})); }
};

// ---- Reading and the canvas ----

TEST_F(ImageScript, ALoneSourceLineDrawsTheImageAtItsOwnSizeThroughTheLoader) {
    // The game path: a loose BMP, a loose script, loadsurface, 16-bit result.
    Put("pic.bmp",
        MakeBmp24(3, 2, [](int x, int y) { return y == 0 ? (x == 1 ? kRed : 0) : kBlue; }));
    Put("pic2.lay", "SRC=pic\n");
    Surface surface;
    loadsurface("pic2", surface);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Width(), 3);
    EXPECT_EQ(surface->Height(), 2);
    EXPECT_EQ(PixelAt(surface, 0, 0), 0);
    EXPECT_EQ(PixelAt(surface, 1, 0), RGBToPixel(255, 0, 0));
    EXPECT_EQ(PixelAt(surface, 2, 1), RGBToPixel(0, 0, 255));
    const std::vector<std::string> log = ReadLines("Log.txt");
    EXPECT_NE(std::find(log.begin(), log.end(), "Processing pic2.lay"), log.end());
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("LoadSurface takes: ", 0) == 0;
    }));
}

TEST_F(ImageScript, LinesCommentsAndTheAppendedBlit) {
    OfferStrip();
    Offer("red", Filled(1, 1, kRed));
    struct Case {
        const char* script;
        std::vector<uint32_t> row; // empty: no canvas at all
    };
    const Case cases[] = {
        {"SRC=strip", {kA, kB, kC, kD}},
        {"; SRC=strip", {}},
        {"#SRC=strip", {}},
        // CR, LF and runs of them all end lines; the line parameters start afresh on each.
        {"SRC=strip\r\n\r\nSRC=red X=2\rSRC=red", {kRed, kB, kRed, kD}},
        // A line naming BLT gets no blit of its own: tokens after it do not draw.
        {"SRC=strip BLT SRC=red X=3", {kA, kB, kC, kD}},
        // The second blit sees X=2: the strip squeezed into the two columns left.
        {"SRC=strip blt X=2 BLT", {kA, kB, kA, kD}},
        // "BLT" anywhere in the line counts, even inside another word.
        {"SRC=strip\nSRC=red X=1 NOBLT", {kA, kB, kC, kD}},
        // Lower-case names and keywords work; unknown ones are ignored.
        {"src=strip\nsrc=red x=2 frobnicate WOBBLE=3", {kA, kB, kRed, kD}},
        // Two blanks in a row make an empty token, which does nothing. (The strip, moved one
        // column right, is squeezed into the three columns left.)
        {"SRC=strip  X=1", {0, kA, kB, kD}},
    };
    for (const Case& c : cases) {
        const auto canvas = Compose(c.script);
        if (c.row.empty()) {
            EXPECT_EQ(canvas, nullptr) << c.script;
            continue;
        }
        ASSERT_TRUE(canvas) << c.script;
        EXPECT_EQ(Row(*canvas, 0), c.row) << c.script;
    }
}

TEST_F(ImageScript, TheGameReadsOnly255CharactersOfALineAndTheEditorWholeLines) {
    OfferStrip();
    Offer("red", Filled(1, 1, kRed));
    const std::string padding(255 - std::string("SRC=strip").size(), ' ');
    const std::string script = "SRC=strip" + padding + "SRC=red";
    EXPECT_EQ(Row(*Compose(script), 0), (std::vector<uint32_t>{kA, kB, kC, kD}));
    // Whole lines: the strip is replaced before the line's one blit, which stretches the red
    // pixel over the strip's columns (SX2 is still the strip's).
    ScriptKeepsWholeLines = true;
    EXPECT_EQ(Row(*Compose(script), 0), (std::vector<uint32_t>{kRed, kRed, kRed, kRed}));
}

TEST_F(ImageScript, WidthAndHeightSizeTheCanvasOnceAndFillUsesTheSourceSize) {
    // FILL covers the source size given by WIDTH and HEIGHT; SX2/SY2 limit it.
    auto canvas = Compose("WIDTH=4 HEIGHT=2 FILL=255\n"
                          "WIDTH=9 HEIGHT=9 SX1=1 SX2=2 FILL=FF0000H SX1=0 SX2=-1 CLIP BLT");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width, 4) << "the first size stays";
    EXPECT_EQ(canvas->height, 2);
    EXPECT_EQ(Row(*canvas, 0), (std::vector<uint32_t>{kBlue, kRed, kRed, kBlue}));
    EXPECT_EQ(Row(*canvas, 1), (std::vector<uint32_t>{kBlue, kRed, kRed, kBlue}));

    // Colours: decimal 255 and FFH are both pure blue; six hex digits read red, green, blue.
    for (const char* colour : {"255", "FFH", "0000FFH"})
        EXPECT_EQ(At(*Compose(std::string("WIDTH=1 HEIGHT=1 FILL=") + colour), 0, 0), kBlue)
            << colour;
    EXPECT_EQ(At(*Compose("WIDTH=1 HEIGHT=1 FILL=FF8000H"), 0, 0), 0xFF8000u);

    // FILL passes its colour through the gamma table.
    BuildGammaTable(10);
    EXPECT_EQ(At(*Compose("WIDTH=1 HEIGHT=1 FILL=806040H"), 0, 0),
              PackRGB(GammaTable[0x80], GammaTable[0x60], GammaTable[0x40]));
    EXPECT_NE(GammaTable[0x80], 0x80);
}

// ---- BLT geometry ----

TEST_F(ImageScript, TilingFlippingAndPlacesOutsideTheCanvas) {
    OfferStrip();
    const std::string canvas8 = "WIDTH=8 HEIGHT=1\n";
    struct Case {
        const char* line;
        std::vector<uint32_t> row;
    };
    const Case cases[] = {
        // TILE repeats the image at its own size; REPX 2 draws each repetition at half width.
        {"SRC=strip X2=7 TILE", {kA, kB, kC, kD, kA, kB, kC, kD}},
        {"SRC=strip X2=7 TILE REPX=2", {kA, kC, kA, kC, kA, kC, kA, kC}},
        // Half steps from the first pixel's centre: 0.5, 1.0, 1.5, … 4.0 wraps to 0.
        {"SRC=strip X2=7 TILE SCALEX=2", {kA, kB, kB, kC, kC, kD, kD, kA}},
        // The default SCALE stretches the source over the destination.
        {"SRC=strip X2=7", {kA, kA, kB, kB, kC, kC, kD, kD}},
        // Steps of 2·2.99/7: 0.5, 1.35, 2.21, 3.06, 3.92, then 4.77 wraps to 0.77.
        {"SRC=strip X2=7 REPX=2", {kA, kB, kC, kD, kD, kA, kB, kC}},
        // FLIPX reads the source mirrored, also for a source kept from an earlier line.
        {"SRC=strip FLIPX", {kD, kC, kB, kA, 0, 0, 0, 0}},
        {"SRC=strip SX1=1 SX2=2 X=5", {0, 0, 0, 0, 0, kB, kC, 0}},
        // Partly outside on the left: SCALE squeezes the whole source into the visible part,
        // CLIP shows the part that lies inside the canvas, unscaled.
        {"SRC=strip X=-2", {kA, kD, 0, 0, 0, 0, 0, 0}},
        {"SRC=strip X=-2 CLIP", {kC, kD, 0, 0, 0, 0, 0, 0}},
        {"SRC=strip X=-2 CLIP FLIPX", {kB, kA, 0, 0, 0, 0, 0, 0}},
        // ... and on the right.
        {"SRC=strip X=6", {0, 0, 0, 0, 0, 0, kA, kD}},
        {"SRC=strip X=6 CLIP", {0, 0, 0, 0, 0, 0, kA, kB}},
        // CLIP never draws wider than the source.
        {"SRC=strip X2=7 CLIP", {kA, kB, kC, kD, 0, 0, 0, 0}},
        // Corners given the wrong way round are put in order.
        {"SRC=strip X=3 X2=0", {kA, kB, kC, kD, 0, 0, 0, 0}},
        // Wholly outside: nothing.
        {"SRC=strip X=8", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto canvas = Compose(canvas8 + c.line);
        ASSERT_TRUE(canvas) << c.line;
        EXPECT_EQ(Row(*canvas, 0), c.row) << c.line;
    }
    // A source kept from an earlier line can be flipped too.
    EXPECT_EQ(Row(*Compose("WIDTH=8 HEIGHT=1\nSRC=strip X=9\nFLIPX"), 0),
              (std::vector<uint32_t>{kD, kC, kB, kA, 0, 0, 0, 0}));
}

TEST_F(ImageScript, FlipYAndBilinearSampling) {
    Offer("column", Image({{Grey(0)}, {Grey(100)}}));
    const auto flipped = Compose("SRC=column FLIPY");
    EXPECT_EQ(At(*flipped, 0, 0), Grey(100));
    EXPECT_EQ(At(*flipped, 0, 1), Grey(0));

    // Two pixels 0 and 200 stretched over four with LINEAR: the sample positions 0.5, 0.83,
    // 1.16 and 1.49 weigh the right pixel by 128 and 212; past the last column the pixel is
    // its own right neighbour.
    Offer("pair", Image({{Grey(0), Grey(200)}}));
    const auto linear = Compose("WIDTH=4 HEIGHT=1\nSRC=pair X2=3 LINEAR");
    ASSERT_TRUE(linear);
    EXPECT_EQ(Row(*linear, 0), (std::vector<uint32_t>{Grey(100), Grey(165), Grey(200), Grey(200)}));
    const auto nearest = Compose("WIDTH=4 HEIGHT=1\nSRC=pair X2=3");
    EXPECT_EQ(Row(*nearest, 0), (std::vector<uint32_t>{0, 0, Grey(200), Grey(200)}));
}

// ---- Blending ----

TEST_F(ImageScript, TheBlendTable) {
    enum class Path { Equal, Scaled };
    struct Case {
        const char* keywords;
        Path path;
        int d, s, a; // canvas, source and alpha-map values (grey)
        int expected;
    };
    const Case cases[] = {
        {"SRCCOPY", Path::Equal, 100, 200, 0, 200},
        {"SRCCOPY TRANSPALPHA", Path::Equal, 100, 200, 128, 150},
        {"SRCCOPY TRANSPALPHA", Path::Equal, 255, 0, 1, 255}, // -255/256 truncates to 0
        {"SRCCOPY TRANSPALPHA", Path::Equal, 100, 200, 251, 200},
        {"SRCCOPY TRANSPALPHA", Path::Equal, 0, 255, 250, 249},
        {"SRCCOPY TRANSPALPHA", Path::Scaled, 0, 255, 251, 250}, // no 251 rule when scaled
        {"SRCCOPY TRANSPALPHA", Path::Scaled, 0, 255, 255, 254},
        {"SRCCOPY TRANSPBLACK", Path::Equal, 100, 0, 0, 100},
        {"ADD", Path::Equal, 100, 200, 0, 255},
        {"ADD", Path::Scaled, 100, 50, 0, 150},
        {"ADD TRANSPALPHA", Path::Equal, 100, 200, 128, 200},
        {"ADD TRANSPBLACK", Path::Equal, 100, 0, 0, 100},
        {"SUB", Path::Equal, 100, 30, 0, 70},
        {"SUB", Path::Equal, 100, 200, 0, 0},
        {"SUB TRANSPALPHA", Path::Scaled, 100, 100, 128, 50},
        {"MODULATE", Path::Equal, 100, 64, 0, 50},
        {"MODULATE", Path::Equal, 200, 255, 0, 255},
        {"MODULATE TRANSPALPHA", Path::Equal, 255, 0, 250, 6},  // 255 + 250·(−255) ÷ 256
        {"MODULATE TRANSPALPHA", Path::Scaled, 255, 0, 250, 5}, // 255 + 250·(−255) ÷ 255
        {"MODULATE TRANSPBLACK", Path::Scaled, 100, 0, 0, 100},
    };
    for (const Case& c : cases) {
        Offer("d", Filled(1, 1, Grey(c.d)));
        Offer("s", Filled(1, 1, Grey(c.s)));
        Offer("s2", Filled(2, 1, Grey(c.s)));
        Offer("a", Filled(1, 1, static_cast<uint32_t>(c.a)));
        const std::string blit = c.path == Path::Equal ? "SRC=s " : "SRC=s2 X2=0 ";
        const auto canvas = Compose("SRC=d\nSRC=a ALPHA\n" + blit + c.keywords);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(At(*canvas, 0, 0), Grey(c.expected))
            << c.keywords << (c.path == Path::Equal ? " equal" : " scaled") << " d=" << c.d
            << " s=" << c.s << " a=" << c.a;
    }
}

TEST_F(ImageScript, TransparentBlackSkipsOnlyPixelsThatAreZero) {
    Offer("grey", Filled(2, 1, Grey(90)));
    Offer("probe", Image({{0x000000, 0x010000}}));
    const auto canvas = Compose("SRC=grey\nSRC=probe TRANSPBLACK");
    EXPECT_EQ(Row(*canvas, 0), (std::vector<uint32_t>{Grey(90), 0x010000}));
}

TEST_F(ImageScript, AlphaTargetStoresTheBlueByteAndZeroAlphaClearsIt) {
    Offer("grey", Filled(2, 1, Grey(0)));
    Offer("white", Filled(2, 1, Grey(255)));
    Offer("mask", Image({{0xFFFF00, 0x0000FF}}));
    // Only the blue byte counts: the first pixel's mask is 0, the second's 255.
    EXPECT_EQ(Row(*Compose("SRC=grey\nSRC=mask ALPHA\nSRC=white TRANSPALPHA"), 0),
              (std::vector<uint32_t>{0, Grey(255)}));
    EXPECT_EQ(Row(*Compose("SRC=grey\nSRC=mask ALPHA\nZEROALPHA SRC=white TRANSPALPHA"), 0),
              (std::vector<uint32_t>{0, 0}));
}

TEST_F(ImageScript, ColourTransformsWorkOnTheSourceOrAfterABlitOnTheCanvas) {
    Offer("base", Filled(2, 1, 0x0000FF));
    Offer("dot", Filled(1, 1, 0xFF0000));
    struct Case {
        const char* line;
        uint32_t first, second;
    };
    const Case cases[] = {
        // Before the blit only the source changes; the canvas's blue pixel stays.
        {"SRC=dot GRAYSCALE", PackRGB(79, 79, 79), kBlue}, // 5·255 ÷ 16
        {"SRC=dot DUOTONE1", PackRGB(87, 70, 94), kBlue},  // (11·255)÷32, (5·255)÷32+31, ...
        {"SRC=dot DUOTONE2", PackRGB(119, 62, 86), kBlue},
        {"SRC=dot SHIFTCOLORS", PackRGB(0, 127, 127), kBlue},
        // After BLT on the same line the whole canvas changes.
        {"SRC=dot BLT SHIFTCOLORS", PackRGB(0, 127, 127), PackRGB(127, 0, 127)},
    };
    for (const Case& c : cases) {
        const auto canvas = Compose(std::string("SRC=base\n") + c.line);
        EXPECT_EQ(At(*canvas, 0, 0), c.first) << c.line;
        EXPECT_EQ(At(*canvas, 1, 0), c.second) << c.line;
    }
}

TEST_F(ImageScript, ChangingASourceLeavesTheEditorsCachedBitmapAsItWas) {
    const PixelBitmap dot = Image({{kRed, kBlue}, {kBlue, kRed}});
    for (const char* line : {"SRC=dot GRAYSCALE", "SRC=dot WIDTH=1", "SRC=dot FLIPY WIDTH=2 FILL=0",
                             "SRC=dot BLUR(4/8)=1 RUNBLUR=L"}) {
        Offer("dot", dot);
        ASSERT_TRUE(Compose(line)) << line;
        EXPECT_EQ(ScriptBitmaps[0].Name, "dot");
        EXPECT_EQ(ScriptBitmaps[0].Bitmap->bits, dot.bits) << line;
    }
}

// ---- Backgrounds, variables and nested images ----

TEST_F(ImageScript, WithoutAWindowBackgroundTheScriptYieldsNoImageButStillLoadsSources) {
    Put("later.bmp", MakeBmp24(2, 2, [](int, int) { return kRed; }));
    Put("skip.lay", "SRC=BACKGROUND\nSRC=later X=1 ADD\nWIDTH=5");
    Surface surface;
    loadsurface("skip", surface);
    EXPECT_FALSE(surface);
    ASSERT_EQ(CashedSurfaces.Count, 1);
    EXPECT_EQ(CashedSurfaces.Names[1], "later");
}

TEST_F(ImageScript, TheWindowBackgroundIsCopiedAsTheSource) {
    SpareSurface = DxCreateSystemSurface(3, 2);
    SpareSurface->Row(1)[2] = RGBToPixel(255, 0, 0);
    bool skipped = true;
    const auto canvas = Compose("SRC=BACKGROUND", &skipped);
    EXPECT_FALSE(skipped);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width, 3);
    EXPECT_EQ(At(*canvas, 2, 1), kRed);
    EXPECT_EQ(At(*canvas, 0, 0), 0u);
    // The value is compared exactly: "background" names an image file.
    Put("background.bmp", MakeBmp24(1, 1, [](int, int) { return kBlue; }));
    EXPECT_EQ(At(*Compose("SRC=background"), 0, 0), kBlue);
}

TEST_F(ImageScript, VariablesAndArgumentsOfNestedImages) {
    Put("dotA.bmp", MakeBmp24(1, 1, [](int, int) { return kRed; }));
    Put("dotB.bmp", MakeBmp24(1, 1, [](int, int) { return kBlue; }));
    Put("pick.lay", "SRC=dot$VAR1");
    SetScriptVariable(1, "A");
    SetScriptVariable(2, "kept");
    const auto canvas =
        Compose("WIDTH=3 HEIGHT=1\nSRC=pick\nSRC=pick(1=B,2=x) X=1\nSRC=pick(1:A) X=2");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(Row(*canvas, 0), (std::vector<uint32_t>{kRed, kBlue, kRed}));
    EXPECT_EQ(ScriptVariables[1], "A") << "restored after the nested image";
    EXPECT_EQ(ScriptVariables[2], "kept");
    // Each argument set is cached on its own, under the full name.
    std::vector<std::string> names(CashedSurfaces.Names + 1,
                                   CashedSurfaces.Names + 1 + CashedSurfaces.Count);
    EXPECT_NE(std::find(names.begin(), names.end(), "pick(1=B,2=x)"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "pick"), names.end());

    // Variables are cut to 39 characters; substitution repeats until none is left.
    SetScriptVariable(3, std::string(50, 'x'));
    EXPECT_EQ(ScriptVariables[3].size(), kScriptVariableLength);
    SetScriptVariable(4, "$V");
    SetScriptVariable(5, "AR1");
    EXPECT_EQ(At(*Compose("SRC=dot$VAR4$VAR5"), 0, 0), kRed) << "\"$V\" + \"AR1\" forms $VAR1";
}

// ---- Failures end the program with the line's message ----

struct FailureCase {
    const char* name;
    std::string script;
    std::string report;
};

TEST(ImageScriptFailure, EachFailureEndsTheProgramWithItsMessage) {
    const std::string line = "An error occurred during execution of command: ";
    const std::string surface = "Error while preparing a surface (conversion).\n\r";
    const FailureCase cases[] = {
        {"variable holding a variable", "SRC=$VAR1", line + "BLT "},
        {"variable 0", "X=$VAR0 Y=1", line + "Y=1 BLT "},
        {"variable without digit", "X=$VARx", line + "BLT "},
        {"font 0", "WIDTH=9 HEIGHT=9 FONT=0 PRINT", line + "PRINT BLT "},
        {"not a number", "WIDTH=9 HEIGHT=1O", line + "BLT "},
        {"bad colour", "WIDTH=1 HEIGHT=1 FILL=XYZH", line + "BLT "},
        {"no canvas", "ALL X=1", line + "X=1 BLT "},
        {"print without canvas", "TEXT=A PRINT", line + "BLT "},
        {"negative emboss offset", "WIDTH=9 HEIGHT=9 ALL EMBOSS=-1 RUNEMBOSS=5 ;BLT",
         line + ";BLT "},
        {"zero tile divisor", "WIDTH=4 HEIGHT=4\nSRC=one X2=3 TILE SCALEX=0", line + ""},
        {"oversized canvas", "WIDTH=99999", line + "BLT "},
        {"self-loading image", "SRC=loop", line + "BLT "},
        {"no canvas at the end", "; nothing",
         surface + "Background is damaged!\n\rThe surface could not be created!"},
        {"canvas without width", "HEIGHT=600",
         surface + "Background is (0,600)\n\rThe surface could not be created!"},
    };
    for (const FailureCase& c : cases) {
        TempFolder folder;
        WriteTextFile(folder / "main.lay", c.script);
        WriteTextFile(folder / "loop.lay", "SRC=loop");
        const std::vector<uint8_t> one = MakeBmp24(1, 1, [](int, int) { return 0xFFFFFF; });
        std::string oneText(one.begin(), one.end());
        WriteTextFile(folder / "one.bmp", oneText);
        const ChildRun run = RunDisplayChild(folder, [] {
            DxInit(MakeTestWindow());
            SetScriptVariable(1, "$VAR1");
            Surface surface;
            loadsurface("main", surface);
        });
        EXPECT_EQ(run.exitCode, kFatalExitCode) << c.name;
        EXPECT_EQ(ReadTextFile(folder / "Error.rep"), c.report + "\n") << c.name;
        const std::vector<std::string> log = ReadLines(folder / "Log.txt");
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "Unhandled exception, program aborted! See Error.rep."),
                  log.end())
            << c.name;
    }
}

} // namespace
