// A script that uses every command renders to a fixed canvas: its hash is kept under
// tests/script/golden. Set PELLORIN_UPDATE_GOLDEN=1 to write a new hash after an intended change;
// the canvas is then also written as "every_command.png" in the build folder, to be looked at
// before the new hash is kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "script/ScriptFixture.h"
#include "support/Png.h"

namespace {

// Resolves names in the golden folder of the source tree, so the script, the kept hash and any
// rewrite of that hash all refer to the same folder.
std::string GoldenPath(const std::string& file) {
    return SourceDir() + "/tests/script/golden/" + file;
}

// The canvas as 5-6-5 pixels, top row first, for a picture people can look at.
std::vector<uint16_t> CanvasPixels(const PixelBitmap& canvas) {
    // Each 32-bit pixel is read as 0x00RRGGBB and keeps the top 5, 6 and 5 bits of red, green and
    // blue; for example, 0xFF8040 gives 0x1F, 0x20 and 0x08, packed as 0xFC08.
    std::vector<uint16_t> pixels;
    for (int y = 0; y < canvas.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(canvas.Row(y));
        for (int x = 0; x < canvas.width; ++x)
            pixels.push_back(static_cast<uint16_t>((row[x] >> 19 & 0x1F) << 11 |
                                                   (row[x] >> 10 & 0x3F) << 5 | (row[x] >> 3 & 0x1F)));
    }
    return pixels;
}

// FNV-1a over the size and the pixels.
std::string CanvasHash(const PixelBitmap& canvas) {
    // These are the standard 64-bit FNV-1a offset basis and prime: each byte is XORed in first and
    // then multiplied.
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    // Width and height go in as four bytes each, low byte first, so two canvases with the same
    // bytes but a different shape hash differently.
    for (int v : {canvas.width, canvas.height})
        for (int i = 0; i < 4; ++i)
            add(static_cast<uint8_t>(v >> (8 * i)));
    for (uint8_t byte : canvas.bits)
        add(byte);
    // There are sixteen hex digits plus the terminator; the zero padding keeps every hash the same
    // length as the kept text.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

class Golden : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The photo is a colour gradient with black holes wherever (x + y) % 7 == 0, for example
        // at (0, 0) and (3, 4).
        PixelBitmap photo(16, 16, 32);
        PixelBitmap mask(16, 16, 32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int r = x * 16, g = y * 16, b = (x * y) % 256;
                // Some black pixels, so transparent black has something to skip.
                const bool hole = (x + y) % 7 == 0;
                reinterpret_cast<uint32_t*>(photo.Row(y))[x] = hole ? 0 : PackRGB(r, g, b);
                // The mask stores x · 17 as the whole pixel, so only the blue byte is set, and it
                // rises from 0 to 255 across the 16 columns.
                reinterpret_cast<uint32_t*>(mask.Row(y))[x] = static_cast<uint32_t>(x * 17);
            }
        Offer("photo", photo);
        Offer("mask", mask);
        // The FILL colour of the nested image is built from $VAR1, so it depends on the arguments
        // the script passes.
        Put("chequer.lay", "WIDTH=4 HEIGHT=4 FILL=$VAR1$VAR1$VAR1H\nWIDTH=2 HEIGHT=2 FILL=0\n");
        // The spare surface provides the window background for SRC=BACKGROUND; its blue rises down
        // the rows and its red across the columns.
        SpareSurface = DxCreateSystemSurface(64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                SpareSurface->Row(y)[x] = RGBToPixel(x * 4, 0, y * 5);
    }
};

TEST_F(Golden, EveryCommandRendersTheKeptCanvas) {
    const std::string script = ReadTextFile(GoldenPath("every_command.lay"));
    // An empty script means the golden file was not found, and the checks below would then fail
    // for every command.
    ASSERT_FALSE(script.empty());
    // The script keeps covering the whole language.
    for (const char* command : {"WIDTH=",        "HEIGHT=",      "SRC=BACKGROUND",
                                "SRC=",          "(1=",          "FILL=",
                                "X1=",           "Y1=",          "X2=",
                                "Y2=",           "X=",           "Y=",
                                "SX1=",          "SY1=",         "SX2=",
                                "SY2=",          "REPX=",        "REPY=",
                                "SCALEX=",       "SCALEY=",      " BLT",
                                "ALL",           "FLIPX",        "FLIPY",
                                "NEAREST",       "LINEAR",       "SCALE ",
                                "CLIP",          "TILE",         "SRCCOPY",
                                "ADD",           "SUB",          "MODULATE",
                                "TRANSPNONE",    "TRANSPBLACK",  "TRANSPALPHA",
                                " ALPHA",        "ZEROALPHA",    "GRAYSCALE",
                                "DUOTONE1",      "DUOTONE2",     "SHIFTCOLORS",
                                "TEXT=",         "FONT=1",       "FONT=-1",
                                "TEXTCOLOR=",    "ALIGN=RIGHT",  "ALIGN=CENTER",
                                "ALIGN=JUSTIFY", "SPACING=",     "KERNING",
                                "DIRECT",        "PRINT",        "BLUR(4/8)=",
                                "BLUR(0/4)=",    "BLUR(DRAFT)=", "GLOW=",
                                "EMBOSS=",       "SHADOWX=",     "SHADOWY=",
                                "RUNBLUR=B",     "RUNBLUR=L",    "RUNBLUR=A",
                                "RUNEMBOSS=",    "SHADOW=",      "OUTERGLOW="})
        EXPECT_NE(script.find(command), std::string::npos) << command;

    // The flag starts as true, so the check after the call shows that the composer cleared it.
    bool skipped = true;
    const auto canvas = ComposeImageScript(ScriptBytes(script), "every_command", skipped);
    ASSERT_FALSE(skipped);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width, 64);
    EXPECT_EQ(canvas->height, 48);
    const std::string hash = CanvasHash(*canvas);
    // In update mode the new hash and a viewable PNG are written, and the test is reported as
    // skipped rather than passed.
    if (std::getenv("PELLORIN_UPDATE_GOLDEN")) {
        WriteTextFile(GoldenPath("every_command.hash"), hash + "\n");
        WritePng565(RuntimeDir() + "/../every_command.png", CanvasPixels(*canvas).data(),
                    canvas->width, canvas->height);
        GTEST_SKIP() << "wrote " << hash;
    }
    // The kept file holds the hash followed by a single newline, as it was written in update mode.
    EXPECT_EQ(hash + "\n", ReadTextFile(GoldenPath("every_command.hash")));
}

} // namespace
