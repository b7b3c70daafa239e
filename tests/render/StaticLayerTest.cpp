// The static layer: the full drawing of background, blocks and top line, the score with its
// patch, and the cells patched when the rules change them.
#include "render/RenderFixture.h"

namespace {

using namespace mainfiles;

TEST_F(RenderTest, FullDrawingLaysOutBlocksCannonsAndSpareBats) {
    SetCell(1, 1, 1);   // a block at the top-left corner
    SetCell(5, 4, 12);  // a cannon over ...
    SetCell(5, 5, 3);   // ... a block, which its stem covers
    SetCell(8, 8, 23);  // a turning cannon: drawn per frame, not here
    SetCell(16, 16, 9); // a wall in the last cell
    GameState.lives = 7;
    MainMode->DrawBackground();

    EXPECT_EQ(At(StaticSurface, CellX(1) + 5, CellY(1) + 5), Block(1));
    EXPECT_EQ(At(StaticSurface, CellX(1), CellY(1)), Background(CellX(1), CellY(1)))
        << "black is transparent";
    EXPECT_EQ(At(StaticSurface, CellX(16) + 47 - 5, CellY(16) + 23 - 5), Block(9));
    EXPECT_EQ(At(StaticSurface, CellX(5) + 5, CellY(4) + 5), Block(12));
    EXPECT_EQ(At(StaticSurface, CellX(5) + kStemLeft, CellY(5) + 5), Block(12))
        << "cannons are drawn after blocks, over the cell below";
    EXPECT_EQ(At(StaticSurface, CellX(5) + 5, CellY(5) + 5), Block(3));
    EXPECT_EQ(At(StaticSurface, CellX(8) + 5, CellY(8) + 5),
              Background(CellX(8) + 5, CellY(8) + 5));

    // At most five spare bats, 32 pixels apart from x 467.
    for (int i = 1; i <= 6; ++i) {
        const int x = 467 + (i - 1) * 32 + 2;
        EXPECT_EQ(At(StaticSurface, x, 12) == Pixel(kSpareBatColour), i <= 5) << i;
    }
    EXPECT_EQ(DirtyLists[1].count, kWholeCopy);
    EXPECT_EQ(DirtyLists[2].count, kWholeCopy);
    EXPECT_EQ(CurrentList, 2);
}

TEST_F(RenderTest, TopLineTextsUseTheirColoursAndTheRamp) {
    GameState.level = 7;
    CurrentMission = "AB";
    MainMode->DrawBackground();
    // Mission at (105, 9) in font 4, light blue.
    EXPECT_EQ(At(StaticSurface, 105, 9), RGBToPixel(100, 200, 255));
    EXPECT_EQ(At(StaticSurface, 105 + kLetterWidth + 1, 13), RGBToPixel(100, 200, 255));
    EXPECT_EQ(At(StaticSurface, 104, 9), Background(104, 9));
    // Level "7" at (334, 7) in font 5, light green; its half-covered row is the middle of the
    // ramp from the panels' dark grey, whatever the background under it.
    ColourRamp16(PackRGB(120, 255, 120), PackRGB(32, 32, 32));
    EXPECT_EQ(At(StaticSurface, 334, 7), RGBToPixel(120, 255, 120));
    EXPECT_EQ(At(StaticSurface, 334, 7 + kDigitCoverageRow), ColourRamp[kDigitPartialCoverage]);
    EXPECT_EQ(
        ColourRamp[kDigitPartialCoverage],
        RGBToPixel((7 * 32 + 8 * 120) / 15, (7 * 32 + 8 * 255) / 15, (7 * 32 + 8 * 120) / 15));
    EXPECT_EQ(At(StaticSurface, 334 + DigitWidth(7), 7), Background(334 + DigitWidth(7), 7));
}

// Left edge of the score digit drawn i-th from the right.
int DigitLeft(int i, int digit) {
    return 795 - 12 * i - DigitWidth(digit) / 2;
}

TEST_F(RenderTest, ScoreDigitsAreCentredTwelvePixelsApartFromTheRight) {
    GameState.score = 123;
    MainMode->DrawBackground();
    const uint16_t green = RGBToPixel(64, 240, 64);
    ColourRamp16(PackRGB(64, 240, 64), PackRGB(32, 32, 32));
    const int digits[] = {3, 2, 1};
    for (int i = 1; i <= 3; ++i) {
        const int d = digits[i - 1];
        SCOPED_TRACE(d);
        const int left = DigitLeft(i, d);
        EXPECT_EQ(At(StaticSurface, left, 7), green);
        EXPECT_EQ(At(StaticSurface, left + DigitWidth(d) - 1, 7), green);
        EXPECT_NE(At(StaticSurface, left - 1, 7), green);
        EXPECT_EQ(At(StaticSurface, left, 8), ColourRamp[kDigitPartialCoverage]);
    }
    // The last digit's centre lies at 795 - 12 = 783.
    EXPECT_EQ(DigitLeft(1, 3) + DigitWidth(3) / 2, 783);
}

TEST_F(RenderTest, AScoreChangePatchesOnlyTheScoreAndMarksItInBothLists) {
    GameState.score = 990;
    Frame(true);
    Frame();
    Frame();
    // "990" -> "1000": a new digit on the left, and each place's glyph changes shape.
    AddScore(10);
    ASSERT_TRUE(StaticPatches.score);
    Frame();
    EXPECT_FALSE(StaticPatches.score);

    const Rect area = ScoreArea();
    EXPECT_LE(area.left, DigitLeft(4, 1));
    EXPECT_LE(area.top, 7);
    EXPECT_GE(area.right, 791);
    // The patch reached the screen, and the other buffer has it queued.
    const tDirtyList& other = DirtyLists[3 - CurrentList];
    ASSERT_GE(other.count, 1);
    const tDirtyRect r = other.rects[0];
    EXPECT_EQ((Rect{r.x1, r.y1, r.x2, r.y2}), area);
    EXPECT_EQ(At(PrimarySurface, DigitLeft(4, 1), 7), RGBToPixel(64, 240, 64));

    // What the static layer shows now equals a full drawing of the new score.
    const Surface patched = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    patched->Copy(0, 0, StaticSurface);
    MainMode->DrawBackground();
    EXPECT_EQ(Mismatches(patched, StaticSurface), 0) << "no trace of the old digits";
}

struct CellCase {
    const char* what;
    int col, row;
    int kindBefore, kindAfter;
    int aboveKind; // kind of the cell above, unchanged
    int belowKind; // kind of the cell below, unchanged
};

TEST_F(RenderTest, RedrawCellPatchesTheCellAndWhatReachesIntoIt) {
    const CellCase cases[] = {
        {"block destroyed", 4, 6, 1, 0, 0, 0},
        {"block worn down", 4, 6, 3, 2, 0, 0},
        {"block under a cannon destroyed", 4, 6, 2, 0, 11, 0},
        {"cannon weakened over a block", 4, 6, 12, 11, 0, 5},
        {"turning cannon cell", 4, 6, 23, 22, 0, 0},
        {"top row", 4, 1, 1, 0, 0, 0},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameState = tGameState{};
        GameState.batX = kBatDestroyed;
        SetCell(c.col, c.row, c.kindBefore);
        if (c.row > 1) SetCell(c.col, c.row - 1, c.aboveKind);
        SetCell(c.col, c.row + 1, c.belowKind);
        MainMode->DrawBackground();
        DirtyLists[1].count = DirtyLists[2].count = 0;

        GameState.Cell(c.col, c.row).kind = c.kindAfter;
        MainMode->RedrawCell(c.col, c.row);

        // The cell is marked in both lists, one pixel wider and taller.
        for (int list = 1; list <= 2; ++list) {
            bool found = false;
            const tDirtyList& l = DirtyLists[list];
            for (int i = 0; i < l.count; ++i) {
                const tDirtyRect& r = l.rects[i];
                found |= r.x1 == CellX(c.col) && r.y1 == CellY(c.row) &&
                         r.x2 == CellX(c.col) + 49 && r.y2 == CellY(c.row) + 25;
            }
            EXPECT_TRUE(found) << "list " << list;
        }

        const Surface patched = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
        patched->Copy(0, 0, StaticSurface);
        MainMode->DrawBackground();
        EXPECT_EQ(Mismatches(patched, StaticSurface), 0) << "same as a full drawing";
    }
}

TEST_F(RenderTest, NothingIsPatchedDuringATrialRun) {
    SetCell(2, 2, 1);
    MainMode->DrawBackground();
    DirtyLists[1].count = DirtyLists[2].count = 0;
    GameState.simulation = 1;
    GameState.Cell(2, 2).kind = 0;
    MainMode->RedrawCell(2, 2);
    EXPECT_EQ(At(StaticSurface, CellX(2) + 5, CellY(2) + 5), Block(1));
    EXPECT_EQ(DirtyLists[1].count + DirtyLists[2].count, 0);
}

TEST_F(RenderTest, ADestroyedCellDisappearsFromBothBuffers) {
    SetCell(6, 3, 1);
    SetCell(6, 2, 10); // a cannon whose stem reaches into it
    SetCell(9, 9, 12);
    SetCell(9, 10, 1);
    Frame(true);
    Frame();
    DestroyCell(6, 3, false);
    DestroyCell(9, 9, true);
    Particles.count = 0; // the sparks are drawn elsewhere; here only the static layer counts
    Frame();
    Frame();
    // Both buffers have shown the patched layer by now.
    EXPECT_EQ(Mismatches(PrimarySurface, StaticSurface), 0);
    EXPECT_EQ(Mismatches(BackBuffer, StaticSurface), 0);
    const int x = CellX(6) + 5, y = CellY(3) + 5;
    EXPECT_EQ(At(PrimarySurface, x, y), Background(x, y));
    EXPECT_EQ(At(PrimarySurface, CellX(6) + kStemLeft, CellY(3) + 2), Block(10))
        << "the cannon above still reaches in";
    EXPECT_EQ(At(PrimarySurface, CellX(9) + kStemLeft, CellY(10) + 2), Block(1))
        << "a destroyed cannon's stem is gone from the cell below";
}

} // namespace
