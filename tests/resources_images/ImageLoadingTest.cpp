// Image loading: every kind and pixel layout, the conversion rules, the lookup of loose files
// and archive entries, the caches, and the messages that end the program.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "support/DisplayFixture.h"
#include "support/ImageFiles.h"
#include "resources/Files.h"
#include "resources/PackDecoders.h"

namespace {

struct ArchiveEntry {
    // One entry for MakeArchive: its name, its kind byte and its bytes, stored as they are.
    std::string name;
    uint8_t kind;
    Bytes data;
};

// An archive with stored entries, as the reader expects it.
Bytes MakeArchive(const std::vector<ArchiveEntry>& entries) {
    // The header and all the directory records come first, so the first entry's data starts at
    // offset `directory`.
    const size_t directory = sizeof(TPackHeader) + entries.size() * sizeof(TPackEntry);
    Bytes out(directory, 0);
    TPackHeader header{};
    header.magic[0] = kPackMagic0;
    header.magic[1] = kPackMagic1;
    header.count = static_cast<uint8_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& e = entries[i];
        TPackEntry record{};
        // Each offset is the archive's length before that entry's data is appended.
        record.offset = static_cast<uint32_t>(out.size());
        record.storedSize = record.unpackedSize = static_cast<uint32_t>(e.data.size());
        // A stored entry has equal stored and unpacked sizes, and equal checksums.
        record.storedChecksum = record.unpackedChecksum =
            PackChecksum(e.data.data(), e.data.size());
        record.kind = e.kind;
        record.method = kPackStored;
        // The name is kept as a length byte followed by its characters.
        record.name[0] = static_cast<uint8_t>(e.name.size());
        std::memcpy(record.name + 1, e.name.data(), e.name.size());
        std::memcpy(out.data() + sizeof(TPackHeader) + i * sizeof(TPackEntry), &record,
                    sizeof record);
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    // The header is written last, once the full size is known.
    header.fileSize = static_cast<uint32_t>(out.size());
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

Bytes Solid24(int width, int height, uint32_t colour) {
    return MakeBmp24(width, height, [colour](int, int) { return colour; });
}

uint16_t Pixel565(int r, int g, int b) {
    // Packs channel levels already reduced to 5, 6 and 5 bits into one 5-6-5 pixel.
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// A start-up font whose glyph "A" is a 4 × 2 block of pixel value `value`.
Bytes BlockFont(int value) {
    constexpr int glyphBytes = 2;
    Bytes font(kStartupHeaderSize + kStartupGlyphCount * glyphBytes, 0);
    font[kStartupCellWidthAt] = 4;
    font[kStartupHeightAt] = 2;
    font[kStartupGlyphBytesAt] = glyphBytes;
    for (int i = 0; i < kStartupGlyphCount; ++i)
        font[kStartupWidthsAt + i] = 4;
    // At 2 bits per pixel, value × 0x55 repeats value in all four pixels of a byte, so each of the
    // glyph's two rows is one byte of four pixels.
    const uint8_t row = static_cast<uint8_t>(value * 0x55);
    // Glyphs follow the header in code order, starting from kStartupFirstCode.
    const size_t glyph = kStartupHeaderSize + ('A' - kStartupFirstCode) * glyphBytes;
    font[glyph] = font[glyph + 1] = row;
    return font;
}

// A run-length coded BMP (8 or 4 bits) with the palette black, red, green, blue and the given
// codes as its pixel data.
Bytes MakeRleBmp(int width, int height, int bits, const Bytes& codes) {
    BmpSpec spec;
    spec.width = width;
    spec.height = 1;
    spec.bitCount = bits;
    spec.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Builds a one-row uncompressed BMP to get its headers and palette, then swaps its single
    // padded pixel row for the codes.
    Bytes bmp = MakeBmp(spec, [](int, int) { return 0u; });
    // Rows are padded to 4 bytes, so the row is (width × bits + 31) / 32 × 4 bytes long.
    const size_t pixelsAt = bmp.size() - (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    bmp.resize(pixelsAt);
    bmp.insert(bmp.end(), codes.begin(), codes.end());
    const uint32_t fileSize = static_cast<uint32_t>(bmp.size());
    const int32_t rows = height;
    // Compression 1 is run-length coding for 8-bit pixels and 2 is run-length coding for 4-bit
    // pixels.
    const uint32_t compression = bits == 8 ? 1 : 2;
    const uint32_t dataSize = static_cast<uint32_t>(codes.size());
    // Patches the file size, the height, the compression and the image size at their offsets in
    // the BMP headers, since the image built above had height 1 and no compression.
    std::memcpy(&bmp[2], &fileSize, 4);
    std::memcpy(&bmp[22], &rows, 4);
    std::memcpy(&bmp[30], &compression, 4);
    std::memcpy(&bmp[34], &dataSize, 4);
    return bmp;
}

class ImageLoadingTest : public DisplayTest {
  protected:
    Surface Load(const std::string& name) {
        Surface surface;
        loadsurface(name, surface);
        // EXPECT_TRUE reports a failed load but lets the test go on with the empty surface.
        EXPECT_TRUE(surface) << name;
        return surface;
    }
    uint16_t LoadedPixel(const std::string& name, int x = 0, int y = 0) {
        const Surface s = Load(name);
        // An empty surface gives 0xDEAD instead of a pixel read.
        return s ? PixelAt(s, x, y) : 0xDEAD;
    }
};

TEST_F(ImageLoadingTest, JpegIsDecodedAndNearBlackBecomesExactBlack) {
    StartDisplay();
    // 0xC82850 is red 200, green 40 and blue 80, and JPEG coding loses a little, hence the
    // tolerance of 1 on each channel. The right half, at 7 in each channel, is near black.
    Put("pic.jpg", MakeJpeg(16, 8, [](int x, int) { return x < 8 ? 0xC82850u : 0x070707u; }));
    const Surface s = Load("pic");
    ASSERT_EQ(s->Width(), 16);
    ASSERT_EQ(s->Height(), 8);
    const uint16_t coloured = PixelAt(s, 2, 3);
    EXPECT_NEAR(coloured >> 11, 200 / 8, 1);
    EXPECT_NEAR((coloured >> 5) & 63, 40 / 4, 1);
    EXPECT_NEAR(coloured & 31, 80 / 8, 1);
    // The checks start at column 9, away from the colour edge at column 8.
    for (int y = 0; y < 8; ++y)
        for (int x = 9; x < 16; ++x)
            EXPECT_EQ(PixelAt(s, x, y), 0) << x << "," << y;
}

TEST_F(ImageLoadingTest, TwentyFourBitPixelsAndTheNearBlackRule) {
    StartDisplay();
    // 0x0C0C0C becomes exact black. 0x0C0C0D, one higher in blue, and 0x0D0000 keep their
    // converted values, e.g. 12 >> 3 = 1 and 12 >> 2 = 3 give (1, 3, 1). 0x80 converts to 16 and
    // 32.
    const uint32_t colours[] = {0x0C0C0C, 0x0D0000, 0x0C0C0D, 0x000000, 0xFFFFFF, 0x808080};
    const uint16_t expected[] = {0,      Pixel565(1, 0, 0),   Pixel565(1, 3, 1), 0,
                                 0xFFFF, Pixel565(16, 32, 16)};
    for (bool topDown : {false, true}) {
        BmpSpec spec;
        spec.width = 6;
        spec.height = 2;
        spec.topDown = topDown;
        Put("row.bmp",
            MakeBmp(spec, [&](int x, int y) { return y == 0 ? colours[x] : 0x0000FFu; }));
        const Surface s = Load("row.bmp");
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(s, x, 0), expected[x]) << x << " " << topDown;
        // The second source row is blue, so this shows the rows are not swapped in either storage
        // order.
        EXPECT_EQ(PixelAt(s, 0, 1), 0x001F) << "rows in order, top-down " << topDown;
    }
}

TEST_F(ImageLoadingTest, PaletteAndFiveFiveFiveRulesUseTheGammaTable) {
    StartDisplay();
    BmpSpec paletted;
    paletted.width = 3;
    paletted.bitCount = 8;
    paletted.palette = {{12, 12, 12}, {128, 128, 128}, {255, 0, 0}};
    Put("pal.bmp", MakeBmp(paletted, [](int x, int) { return static_cast<uint32_t>(x); }));
    BmpSpec fields;
    fields.width = 4;
    fields.bitCount = 16;
    fields.compression = 3;
    fields.masks = {0x7C00, 0x03E0, 0x001F};
    const uint32_t values[] = {0x7FFF, 0x0000, 0x7C00, 0x8000 | 0x001F};
    Put("f555.bmp", MakeBmp(fields, [&](int x, int) { return values[x]; }));

    Surface pal = Load("pal");
    // Palette colour 12, 12, 12 keeps (1, 3, 1), unlike the same colour in a 24-bit image.
    EXPECT_EQ(PixelAt(pal, 0, 0), Pixel565(1, 3, 1)) << "no near-black rule for palettes";
    EXPECT_EQ(PixelAt(pal, 1, 0), Pixel565(16, 32, 16));
    EXPECT_EQ(PixelAt(pal, 2, 0), 0xF800);
    Surface f = Load("f555");
    EXPECT_EQ(PixelAt(f, 0, 0), 0xFFFF);
    // 5-bit level 0 counts as 4 of 255: 4 >> 2 gives 1 in green, while 4 >> 3 gives 0 in red and
    // blue.
    EXPECT_EQ(PixelAt(f, 1, 0), Pixel565(0, 1, 0)) << "each level stands for its middle: 4";
    EXPECT_EQ(PixelAt(f, 2, 0), Pixel565(31, 1, 0));
    EXPECT_EQ(PixelAt(f, 3, 0), Pixel565(0, 1, 31)) << "the top bit is ignored";

    // With the gamma table built at 20, mid grey halves to (8, 16, 8).
    BuildGammaTable(20);
    EXPECT_EQ(LoadedPixel("pal", 1), Pixel565(8, 16, 8));
    BuildGammaTable(0);
}

TEST_F(ImageLoadingTest, OtherLayoutsGoThroughADeviceContextWithoutGamma) {
    StartDisplay();
    // The table is built at 20, yet every expected pixel below is the plain conversion, so none of
    // these layouts is gamma-corrected. Plain 16 bits reads as 5-5-5, and its 0x0000 becomes 0
    // without the middle-level rule.
    BuildGammaTable(20);
    struct Case {
        const char* what;
        BmpSpec spec;
        std::vector<uint32_t> values;
        std::vector<uint16_t> expected;
    };
    auto spec = [](int bits, uint32_t compression = 0,
                   std::vector<std::array<uint8_t, 3>> palette = {},
                   std::array<uint32_t, 3> masks = {}) {
        BmpSpec s;
        s.width = 3;
        s.bitCount = bits;
        s.compression = compression;
        s.palette = std::move(palette);
        s.masks = masks;
        return s;
    };
    const Case cases[] = {
        {"plain 16 bits", spec(16), {0x0000, 0x7FFF, 0x4210}, {0, 0xFFFF, Pixel565(16, 32, 16)}},
        {"5-6-5 fields",
         spec(16, 3, {}, {0xF800, 0x07E0, 0x001F}),
         {0xF800, 0x07E0, 0},
         {0xF800, 0x07E0, 0}},
        {"32 bits",
         spec(32),
         {0x00FF8000, 0x00808080, 0},
         {Pixel565(31, 32, 0), Pixel565(16, 32, 16), 0}},
        {"4 bits",
         spec(4, 0, {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}}),
         {2, 1, 0},
         {0x001F, 0xFFFF, 0}},
        {"1 bit", spec(1, 0, {{0, 0, 0}, {255, 0, 0}}), {1, 0, 1}, {0xF800, 0, 0xF800}},
    };
    for (const Case& c : cases) {
        Put("layout.bmp", MakeBmp(c.spec, [&](int x, int) { return c.values[x]; }));
        const Surface s = Load("layout.bmp");
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(s, x, 0), c.expected[x]) << c.what << " " << x;
    }
    BuildGammaTable(0);
}

TEST_F(ImageLoadingTest, EveryDepthReadsBottomUpAndTopDown) {
    StartDisplay();
    struct Depth {
        int bits;
        uint32_t top, bottom; // the raw values of the two rows
    };
    // For 8 bits and fewer the values are palette indexes, 0 for red and 1 for blue. 16 bits uses
    // 5-5-5 red and blue, and 24 and 32 bits use 8-bit channels.
    const Depth depths[] = {{1, 0, 1},           {4, 0, 1},           {8, 0, 1},
                            {16, 0x7C00, 0x001F}, {24, 0xFF0000, 0x0000FF},
                            {32, 0xFF0000, 0x0000FF}};
    for (const Depth& d : depths)
        for (const bool topDown : {false, true}) {
            BmpSpec spec;
            spec.width = 3;
            spec.height = 2;
            spec.bitCount = d.bits;
            spec.topDown = topDown;
            if (d.bits <= 8) spec.palette = {{255, 0, 0}, {0, 0, 255}};
            Put("rows.bmp", MakeBmp(spec, [&d](int, int y) { return y == 0 ? d.top : d.bottom; }));
            const Surface s = Load("rows.bmp");
            EXPECT_EQ(PixelAt(s, 2, 0), 0xF800) << d.bits << " bits, top-down " << topDown;
            EXPECT_EQ(PixelAt(s, 2, 1), 0x001F) << d.bits << " bits, top-down " << topDown;
        }
}

// Runs, literal runs with their padding, skips, line ends and a run past the row's end, coded
// bottom row first. Skipped pixels are index 0, black.
TEST_F(ImageLoadingTest, RunLengthBmpsExpandToTheirPixels) {
    StartDisplay();
    constexpr uint16_t K = 0, R = 0xF800, G = 0x07E0, B = 0x001F;
    struct Case {
        const char* what;
        int width, height, bits;
        Bytes codes;
        std::vector<std::vector<uint16_t>> rows; // top row first
    };
    // The 8-bit case, bottom row first: 3,1 is three reds. 0,3 starts a literal of indexes 2, 3
    // and 1, padded with a 0 to an even length, and 0,0 ends the line. 9,3 runs blue past the
    // width of 6 and is cut at the row's end. On the top row, 0,2,2,0 skips 2 pixels to the right,
    // 2,2 draws two greens, and 0,1 ends the bitmap, which leaves the rest black.
    const Case cases[] = {
        {"8 bits", 6, 3, 8,
         {3, 1, 0, 3, 2, 3, 1, 0, /* end of line */ 0, 0, 9, 3, 0, 0, /* skip 2 */ 0, 2, 2, 0, 2,
          2, /* end of bitmap */ 0, 1},
         {{K, K, G, G, K, K}, {B, B, B, B, B, B}, {R, R, R, G, B, R}}},
        {"4 bits", 6, 2, 4,
         {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 3, 0x30, 0, 1},
         {{B, R, G, B, K, B}, {R, G, R, G, R, K}}},
        {"a skip down to the next rows, no end code after the last row", 2, 3, 8,
         {2, 1, 0, 0, 0, 2, 0, 1, 2, 3, 0, 0},
         {{B, B}, {K, K}, {R, R}}},
    };
    // In the 4-bit case 5,0x12 alternates indexes 1 and 2 over five pixels, and the literal 0,3
    // takes two bytes for its three nibbles. In the third case 0,2,0,1 moves one row down, so the
    // middle row stays black.
    for (const Case& c : cases) {
        Put("rle.bmp", MakeRleBmp(c.width, c.height, c.bits, c.codes));
        const Surface s = Load("rle.bmp");
        ASSERT_TRUE(s) << c.what;
        ASSERT_EQ(s->Width(), c.width);
        ASSERT_EQ(s->Height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(PixelAt(s, x, y), c.rows[y][x]) << c.what << " at " << x << "," << y;
    }
}

TEST_F(ImageLoadingTest, CompositeImagesNestEightDeep) {
    StartDisplay();
    Put("red.bmp", Solid24(2, 2, 0xFF0000));
    // Each level names the next one, so level1 reaches red.bmp through eight composite files.
    for (int level = 1; level <= 8; ++level)
        Put("level" + std::to_string(level) + ".lnk",
            "2 2\n0 0 0 0 2 2 " + (level == 8 ? std::string("red") : "level" + std::to_string(level + 1)) +
                "\n");
    EXPECT_EQ(LoadedPixel("level1"), 0xF800);
}

TEST_F(ImageLoadingTest, ANameWithAParenthesisLoadsThePartBeforeIt) {
    StartDisplay();
    Put("Modes/Main/pic.bmp", Solid24(2, 2, 0xFFFFFF));
    // Everything from the first parenthesis onward is dropped, even when it follows an extension.
    EXPECT_EQ(LoadedPixel("Modes\\Main\\pic(12,\"x\")"), 0xFFFF);
    EXPECT_EQ(LoadedPixel("Modes\\Main\\pic.bmp(1)"), 0xFFFF);
}

TEST_F(ImageLoadingTest, LooseFilesComeFirstThenTheArchiveWhoseKindByteDecides) {
    StartDisplay();
    Put("Modes/Main/pic.bmp", Solid24(2, 2, 0xFFFFFF));
    Put("Modes/Main/pic.txt", "2 2\n255 0 0\n255 0 0\n0 0 0\n");
    Put("Modes/Main/graphics.dat",
        MakeArchive({{"PIC", kPackKindBmp, Solid24(2, 2, 0x00FF00)},
                     {"other", kPackKindBmp, Solid24(3, 1, 0x0000FF)},
                     {"photo", kPackKindJpg, MakeJpeg(8, 8, [](int, int) { return 0; })}}));
    EXPECT_EQ(LoadedPixel("Modes\\Main\\pic"), 0xFFFF) << ".bmp before .txt and the archive";
    Put("Modes/Main/pic.jpg", MakeJpeg(8, 8, [](int, int) { return 0xFF0000; }));
    EXPECT_NEAR(LoadedPixel("Modes\\Main\\pic") >> 11, 31, 1) << ".jpg before .bmp";
    EXPECT_EQ(LoadedPixel("modes\\main\\PIC.bmp"), 0xFFFF) << "loose, whatever the case";
    EXPECT_EQ(LoadedPixel("Modes\\Main\\other"), 0x001F) << "from the archive";
    EXPECT_EQ(LoadedPixel("Modes\\Main\\other.jpg"), 0x001F) << "the kind byte says BMP";
    EXPECT_EQ(LoadedPixel("Modes\\Main\\photo.bmp", 4, 4), 0) << "the kind byte says JPEG";
    Put("game.dat", MakeArchive({{"bita0", kPackKindBmp, Solid24(1, 1, 0xFF0000)}}));
    EXPECT_EQ(LoadedPixel("bita0"), 0xF800) << "names without a folder are in game.dat";
}

TEST_F(ImageLoadingTest, TextImagesDrawFrameAndTextInTheStartUpFonts) {
    Put("Fonts/font16.fnt", BlockFont(1));
    Put("Fonts/font20.fnt", BlockFont(2));
    StartDisplay();
    TextColours[1] = 0x1234;
    // The lines are the size, 40 × 20, then three colours (blue, red, green), then pairs of a
    // position and a text line. The checks show red for the frame, blue inside, and green for the
    // text.
    Put("label.txt", "40 20\r\n0 0 255\r\n255 0 0\r\n0 255 0\r\n10 5\r\n!A\r\n30 5\r\nA\r\n"
                     "20 12\r\n\r\n");
    const Surface s = Load("label");
    ASSERT_EQ(s->Width(), 40);
    EXPECT_EQ(PixelAt(s, 0, 0), 0xF800);
    EXPECT_EQ(PixelAt(s, 39, 19), 0xF800);
    EXPECT_EQ(PixelAt(s, 39, 0), 0xF800);
    EXPECT_EQ(PixelAt(s, 1, 1), 0x001F);
    // Each checked pixel lies two to the left of its given x, which is half the glyph width of 4.
    EXPECT_EQ(PixelAt(s, 8, 5), RGBToPixel(0, 255, 0)) << "\"!\" picks font 1, text colour";
    EXPECT_EQ(PixelAt(s, 28, 5), 0x1234) << "font 2, its second colour as last set";
    EXPECT_EQ(PixelAt(s, 20, 12), 0x001F) << "an empty line draws nothing";
    EXPECT_EQ(TextColours[0], RGBToPixel(0, 255, 0));
    EXPECT_EQ(CurrentTextClip().right, kScreenWidth) << "the clip window is given back";
}

TEST_F(ImageLoadingTest, CompositeImagesCopyPiecesWithBlackTransparent) {
    StartDisplay();
    Put("red.bmp", MakeBmp24(4, 4, [](int x, int) { return x < 2 ? 0xFF0000u : 0u; }));
    Put("blue.bmp", Solid24(4, 4, 0x0000FF));
    // Each line places one piece. The red piece lands 2 to the right: its red covers the blue at
    // columns 2 and 3, and its black right half at 4 and 5 lets the canvas's 0 show.
    Put("both.lnk", "8 4\n0 0 0 0 4 4 blue\n2 0 0 0 4 4  red.bmp \n");
    const Surface s = Load("both");
    const uint16_t row[8] = {0x001F, 0x001F, 0xF800, 0xF800, 0, 0, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(PixelAt(s, x, 2), row[x]) << x;
    // Count is 2 while the red piece sits at Names[2], so cache slots are numbered from 1.
    EXPECT_EQ(CashedSurfaces.Count, 2) << "pieces come through the cache";
    EXPECT_EQ(CashedSurfaces.Names[2], "red.bmp");
}

TEST_F(ImageLoadingTest, TheCacheTrimsBlanksAndComparesWithCase) {
    StartDisplay();
    Put("pic.bmp", Solid24(2, 2, 0xFFFFFF));
    const Surface first = LoadCachedSurface("pic");
    // Blanks and tabs around the name are trimmed before the lookup.
    EXPECT_EQ(LoadCachedSurface("  pic \t"), first);
    const Surface other = LoadCachedSurface("PIC");
    // The cache compares names with case, so PIC takes a second slot even though the file lookup
    // ignores case.
    EXPECT_NE(other, first);
    EXPECT_EQ(CashedSurfaces.Count, 2);
    // Cached images draw black as transparent.
    Surface target = DxCreateSystemSurface(2, 2);
    CurrentColour = 0x1234;
    DxClearSurface(target);
    Put("dark.bmp", Solid24(2, 2, 0));
    // Keyed copying skips black source pixels, so the target keeps its clear colour.
    target->Copy(0, 0, LoadCachedSurface("dark"), nullptr, Keying::Keyed);
    EXPECT_EQ(PixelAt(target, 1, 1), 0x1234);
}

TEST_F(ImageLoadingTest, ScriptBitmapsAreSharedThroughTheEditorsCache) {
    StartDisplay();
    for (int i = 0; i < 18; ++i)
        Put("b" + std::to_string(i) + ".bmp", Solid24(2, 3, 0xFF0000));

    // With the cache off, each call builds a new bitmap that the caller owns.
    auto plain = SurfaceToBitmap("b0");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width, 2);
    EXPECT_EQ(plain->height, 3);
    EXPECT_EQ(plain->bitsPerPixel, 32);
    // Byte 2 of each 32-bit pixel is red, and the image is solid, so any row shows it.
    EXPECT_EQ(plain->Row(2)[2], 0xFF) << "red in the B, G, R, A order";
    EXPECT_NE(SurfaceToBitmap("b0"), plain) << "the game's bitmaps all belong to the caller";

    ScriptBitmapCacheEnabled = true;
    // With the cache on, the same name returns the same shared bitmap. The slot keeps a Score and
    // a PixelCount, which here is 6, from 2 × 3.
    auto kept = SurfaceToBitmap("b0");
    EXPECT_EQ(SurfaceToBitmap("b0"), kept);
    EXPECT_EQ(ScriptBitmaps[0].Score, 11u);
    EXPECT_EQ(ScriptBitmaps[0].PixelCount, 6u);
    std::weak_ptr<PixelBitmap> watch = kept;
    // Release empties only the caller's pointer; the slot keeps its own reference.
    ReleaseScriptBitmap(kept);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(watch.expired()) << "the cache still holds it";

    auto mine = SurfaceToBitmap("b0");
    // Detaching hands the caller a separate bitmap in place of the shared one, starting with the
    // same bits.
    DetachScriptBitmap(mine);
    EXPECT_NE(ScriptBitmaps[0].Bitmap, mine);
    EXPECT_EQ(ScriptBitmaps[0].Bitmap->bits, mine->bits);
    mine->Row(0)[0] = 0x77;
    EXPECT_NE(SurfaceToBitmap("b0")->Row(0)[0], 0x77) << "changing the detached copy is private";

    // b0 to b15 now fill slots 0 to 15, so each further new name replaces a slot.
    for (int i = 1; i < 16; ++i)
        SurfaceToBitmap("b" + std::to_string(i));
    // Slot 0 was looked at by every later search; slot 15 is the newest, with the lowest score.
    SurfaceToBitmap("b16");
    EXPECT_EQ(ScriptBitmaps[15].Name, "b16");
    EXPECT_EQ(ScriptBitmaps[0].Name, "b0");
    // b17 again replaces slot 15, the newest slot.
    SurfaceToBitmap("b17");
    EXPECT_EQ(ScriptBitmaps[15].Name, "b17");
    // The flag is global, so it is turned off again for the tests that follow.
    ScriptBitmapCacheEnabled = false;
}

// ---- Endings ----

struct Ending {
    const char* what;
    // Writes the files the case needs once the child has started the display; null when none are
    // needed.
    std::function<void()> prepare;
    const char* name;
    const char* report;  // "Error.rep", empty when there is none
    const char* logLine; // a line the log must end with, or null
};

void PutFile(const std::string& path, const Bytes& bytes) {
    // ASSERT_TRUE needs a void function, so the file writes are checked in these helpers.
    ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
}
void PutFile(const std::string& path, const std::string& text) {
    PutFile(path, Bytes(text.begin(), text.end()));
}

TEST(ImageLoadingEnd, EveryFailureEndsTheProgramWithItsMessage) {
    // Returns a preparer that holds its own copy of the archive and writes it to Art/graphics.dat.
    auto archiveWith = [](Bytes archive) {
        return [archive] { PutFile("Art/graphics.dat", archive); };
    };
    Bytes damaged = MakeArchive({{"pic", kPackKindBmp, Solid24(2, 2, 0xFFFFFF)}});
    // Flipping one bit of the last data byte breaks the entry's checksum. The report names the
    // record counted from 1.
    damaged.back() ^= 1;
    Bytes cut = Solid24(4, 4, 0xFFFFFF);
    // The file is now ten bytes short of its pixel data.
    cut.resize(cut.size() - 10);
    // Names without an extension show .dat in the not-found message. Control characters in a name
    // are written as \x followed by two upper-case hex digits.
    const Ending endings[] = {
        {"missing", nullptr, "Art\\nothing", "Resource file Art\\nothing.dat not found!",
         "Resource file Art\\nothing.dat not found!"},
        {"missing entry", archiveWith(MakeArchive({{"pic", 0, Solid24(1, 1, 0)}})),
         "Art\\other.bmp", "Resource file Art\\other.bmp not found!",
         "Resource file Art\\other.bmp not found!"},
        {"damaged entry", archiveWith(damaged), "Art\\pic", "Error in GetData for record 1",
         nullptr},
        {"unknown kind byte", archiveWith(MakeArchive({{"pic", 7, Solid24(1, 1, 0)}})), "Art\\pic",
         "Unknown image format", "Unknown image format"},
        {"loose archive file", [] { PutFile("pic.dat", Solid24(1, 1, 0)); }, "pic",
         "Unknown image format", "Unknown image format"},
        {"corrupt JPEG",
         [] {
             PutFile("pic.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
         },
         "pic", "An exception occurred while loading the image: pic.jpg", nullptr},
        {"JPEG cut short",
         [] {
             Bytes jpeg = MakeJpeg(64, 64, [](int x, int y) { return x * 4 << 16 | y * 4; });
             jpeg.resize(jpeg.size() / 2);
             PutFile("pic.jpg", jpeg);
         },
         "pic", "An exception occurred while loading the image: pic.jpg", nullptr},
        {"BMP cut short", [cut] { PutFile("pic.bmp", cut); }, "pic(2)",
         "An exception occurred while loading the image: pic.bmp", nullptr},
        {"run-length BMP whose codes end before its rows",
         [] { PutFile("pic.bmp", MakeRleBmp(4, 3, 8, {3, 1, 0, 0, 4, 1})); }, "pic.bmp",
         "An exception occurred while loading the image: pic.bmp", nullptr},
        {"run-length BMP whose literal runs past the file",
         [] { PutFile("pic.bmp", MakeRleBmp(4, 3, 4, {0, 9, 0x12})); }, "pic.bmp",
         "An exception occurred while loading the image: pic.bmp", nullptr},
        {"composite image naming itself", [] { PutFile("self.lnk", "4 4\n0 0 0 0 2 2 self\n"); },
         "self", "An exception occurred while loading the image: self.lnk", nullptr},
        {"composite images naming each other",
         [] {
             PutFile("one.lnk", "4 4\n0 0 0 0 2 2 two\n");
             PutFile("two.lnk", "4 4\n0 0 0 0 2 2 one\n");
         },
         "one", "An exception occurred while loading the image: one.lnk", nullptr},
        {"control characters in a name are written escaped", nullptr, "Art\\no\x1b[2J\n\tthing",
         "Resource file Art\\no\\x1B[2J\\x0A\\x09thing.dat not found!",
         "Resource file Art\\no\\x1B[2J\\x0A\\x09thing.dat not found!"},
        {"huge BMP",
         [] {
             Bytes bmp = Solid24(1, 1, 0);
             const uint32_t side = 100000;
             // Offset 18 is the BMP width field, here set to 100000.
             std::memcpy(&bmp[18], &side, 4);
             PutFile("pic.bmp", bmp);
         },
         "pic", "An exception occurred while loading the image: pic.bmp", nullptr},
        {"text image with a bad number", [] { PutFile("pic.txt", "10 x\n"); }, "pic",
         "An exception occurred while loading the image: pic.txt", nullptr},
        {"composite image of a missing text file", nullptr, "gone.lnk",
         "An exception occurred while loading the image: gone.lnk", nullptr},
        {"composite image in an archive only", archiveWith(MakeArchive({{"pic", 0, Bytes{'1'}}})),
         "Art\\pic.lnk", "An exception occurred while loading the image: Art\\pic.lnk", nullptr},
    };
    // Each case runs in a child process because every one of them ends the program. The child's
    // folder receives Error.rep and Log.txt.
    for (const Ending& e : endings) {
        TempFolder folder;
        const ChildRun run = RunDisplayChild(folder, [&e] {
            DxInit(MakeTestWindow());
            if (e.prepare) e.prepare();
            Surface surface;
            loadsurface(e.name, surface);
            WriteLog("loaded");
        });
        EXPECT_EQ(run.exitCode, kFatalExitCode) << e.what;
        // Error.rep holds the message followed by one newline.
        EXPECT_EQ(ReadTextFile(folder / "Error.rep"), std::string(e.report) + "\n") << e.what;
        const std::vector<std::string> log = ReadLines(folder / "Log.txt");
        ASSERT_GE(log.size(), 2u) << e.what;
        // The last log line is the close message, so the expected message line is checked just
        // before it.
        EXPECT_EQ(log.back(), "DxClose launched") << e.what;
        if (e.logLine) {
            EXPECT_EQ(log[log.size() - 2], e.logLine) << e.what;
        }
    }
}

TEST(ImageLoadingEnd, The255thCachedImageEndsTheProgram) {
    TempFolder folder;
    const ChildRun run = RunDisplayChild(folder, [] {
        DxInit(MakeTestWindow());
        PutFile("dot.bmp", Solid24(1, 1, 0xFFFFFF));
        for (int i = 1; i <= 255; ++i) {
            // The parenthesised part makes each name distinct to the cache, while all of them load
            // dot.bmp.
            LoadCachedSurface("dot(" + std::to_string(i) + ")");
            WriteLog("cached " + std::to_string(CashedSurfaces.Count));
        }
    });
    // Unlike the failures above, this ending gives exit code 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(PathExists(folder / "Error.rep")) << "the program ends with an empty message";
    const std::vector<std::string> log = ReadLines(folder / "Log.txt");
    ASSERT_GE(log.size(), 3u);
    // The last count logged is 254: the 255th load ends the program before its count is written.
    EXPECT_EQ(log[log.size() - 3], "cached 254");
    EXPECT_EQ(log[log.size() - 2], "Surface cache overflow!");
    EXPECT_EQ(log.back(), "DxClose launched");
}

} // namespace
