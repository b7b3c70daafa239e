// The software cursor: images and hotspots from the "Mouse" folder, drawing clipped at the
// screen's edges over a saved background, the hand over hand-cursor buttons.
#include <gtest/gtest.h>

#include "support/DisplayFixture.h"
#include "support/ImageFiles.h"

namespace {

// Exercises the software cursor through the display globals. Test images are written as 48 × 48
// BMP files into the Mouse folder, StartDisplay loads them, and each test then moves, swaps or
// hides the cursor and reads the primary surface back. The screen is first filled with
// kScreenColour, so Covered can return a bounding box of every pixel the cursor touched. Expected
// converts an image pixel the way the display does, so a screen pixel can be matched to its place
// in the image. Tests that push a mode with HoverHandButton reset ModeDepth, because that mode is
// a local of the test.
constexpr uint16_t kScreenColour = 0x1234;

// Every pixel of a cursor image is distinct and far from black, so a screen pixel tells which
// image pixel landed there. `tone` tells images apart.
uint32_t CursorColour(int x, int y, int tone) {
    // Components start at 40 and grow by 4 per pixel, so the largest, 40 + 47 × 4 = 228, still
    // fits in a byte.
    return static_cast<uint32_t>((40 + x * 4) << 16 | (40 + y * 4) << 8 | tone);
}

class CursorTest : public DisplayTest {
  protected:
    void PutCursor(const std::string& path, int tone) {
        Put(path, MakeBmp24(48, 48, [tone](int x, int y) { return CursorColour(x, y, tone); }));
    }
    // Starts the display with cursor image 1 shown over a screen of one colour.
    void StartWithCursor() {
        StartDisplay();
        FillScreen();
        CursorVisible = true;
        SetCursorImage(1);
    }
    void FillScreen() {
        CurrentColour = kScreenColour;
        DxClearSurface(PrimarySurface);
    }
    uint16_t Expected(int imageX, int imageY, int tone) const {
        const uint32_t c = CursorColour(imageX, imageY, tone);
        // Goes through RGBToPixel, so the expected value carries the same truncation as the drawn
        // pixel.
        return RGBToPixel(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
    }
    // Makes `mode` current with the pointer over its one button, which asks for the hand.
    static void HoverHandButton(tmode& mode) {
        mode.ButtonCount = 1;
        mode.Buttons[1].HandCursor = true;
        mode.HoveredButton = 1;
        // Slot 1 of ModeStack with ModeDepth 1 makes this mode the current one.
        ModeStack[1] = &mode;
        ModeDepth = 1;
    }
    // The screen area covered by anything other than the screen colour.
    Rect Covered() const {
        // Starts inverted, with left and top at the screen size and right and bottom at 0, so a
        // screen with no cursor pixel yields an empty rectangle. Right and bottom are exclusive.
        Rect r{kScreenWidth, kScreenHeight, 0, 0};
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (PixelAt(PrimarySurface, x, y) != kScreenColour) {
                    r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
};

TEST_F(CursorTest, ClippedAtTheTopLeftAndBottomRightCorners) {
    PutCursor("Mouse/mouse1.bmp", 100);
    StartWithCursor();

    // With the default hotspot (16, 16) at the origin, only image pixels 16 to 47 fit, giving a 32
    // × 32 box.
    MoveCursor(0, 0);
    EXPECT_EQ(Covered(), (Rect{0, 0, 32, 32}));
    EXPECT_EQ(PixelAt(PrimarySurface, 0, 0), Expected(16, 16, 100));
    EXPECT_EQ(PixelAt(PrimarySurface, 31, 31), Expected(47, 47, 100));

    // At (799, 599) only image pixels 0 to 16 fit, so the box is 17 pixels square and starts 16
    // back.
    MoveCursor(799, 599);
    EXPECT_EQ(Covered(), (Rect{783, 583, 800, 600})) << "the old place is restored";
    EXPECT_EQ(PixelAt(PrimarySurface, 783, 583), Expected(0, 0, 100));
    EXPECT_EQ(PixelAt(PrimarySurface, 799, 599), Expected(16, 16, 100));

    HideCursor(PrimarySurface);
    EXPECT_TRUE(Covered().Empty());
}

TEST_F(CursorTest, HotspotsFromTheMouseInfFile) {
    for (int slot : {1, 2, 3})
        PutCursor("Mouse/mouse" + std::to_string(slot) + ".bmp", slot);
    PutCursor("Mouse/hand.bmp", 200);
    // Each line is slot, x, y, and text after the three numbers is ignored. Slots 11 and -1 are
    // out of range, and neither the line with two numbers nor the word line sets anything. The
    // last line, which has no newline, is still read. Unset slots keep (16, 16), whether or not
    // they have an image. The file is written under a lowercase folder name, which the loader
    // still finds.
    Put("mouse/mouse.inf", "3 0 0 arrow at its tip\r\n"
                           "2 40 7\n"
                           "11 1 1\n"
                           "-1 2 2\n"
                           "1 5\n"
                           "hotspots\n"
                           "0 4 9");
    StartDisplay();
    const std::pair<int, Point> expected[] = {
        {0, {4, 9}}, {1, {16, 16}}, {2, {40, 7}}, {3, {0, 0}}, {4, {16, 16}}, {10, {16, 16}},
    };
    for (const auto& [slot, hotspot] : expected) {
        EXPECT_EQ(CursorHotspot(slot).x, hotspot.x) << slot;
        EXPECT_EQ(CursorHotspot(slot).y, hotspot.y) << slot;
    }
    FillScreen();
    CursorVisible = true;
    SetCursorImage(3);
    // Hotspot (0, 0) puts image pixel (0, 0) at the pointer, with the whole 48 × 48 image below
    // and to the right of it.
    MoveCursor(100, 100);
    EXPECT_EQ(PixelAt(PrimarySurface, 100, 100), Expected(0, 0, 3));
    EXPECT_EQ(Covered(), (Rect{100, 100, 148, 148}));
}

TEST_F(CursorTest, AnEmptySlotKeepsTheCurrentImage) {
    PutCursor("Mouse/mouse1.bmp", 1);
    PutCursor("Mouse/mouse2.bmp", 2);
    StartWithCursor();
    MoveCursor(300, 300);
    // Slots 5 and 10 hold no image and -1 is out of range, so each call leaves image 1 in place.
    SetCursorImage(5);
    SetCursorImage(10);
    SetCursorImage(-1);
    EXPECT_EQ(PixelAt(PrimarySurface, 300, 300), Expected(16, 16, 1));
    SetCursorImage(2);
    EXPECT_EQ(PixelAt(PrimarySurface, 300, 300), Expected(16, 16, 2));
    // Only image 2's box around (300, 300) remains after the swap.
    EXPECT_EQ(Covered(), (Rect{284, 284, 332, 332}));
}

TEST_F(CursorTest, HandOverHandCursorButtonsOnlyWhenThereIsAHandImage) {
    PutCursor("Mouse/mouse1.bmp", 1);
    PutCursor("Mouse/hand.bmp", 200);
    // Slot 0's hotspot is set to (0, 0), and the hand below is drawn with image pixel (0, 0) at
    // the pointer.
    Put("Mouse/mouse.inf", "0 0 0\n");
    StartWithCursor();
    tmode mode;
    HoverHandButton(mode);
    MoveCursor(400, 300);
    EXPECT_EQ(PixelAt(PrimarySurface, 400, 300), Expected(0, 0, 200)) << "hand, its own hotspot";
    mode.Buttons[1].HandCursor = false;
    MoveCursor(400, 300);
    EXPECT_EQ(PixelAt(PrimarySurface, 400, 300), Expected(16, 16, 1));
    // This is the normal cursor's box around (400, 300) with hotspot (16, 16). The hand's box
    // would have started at (400, 300).
    EXPECT_EQ(Covered(), (Rect{384, 284, 432, 332})) << "no trace of the hand";
    ModeDepth = 0;
}

TEST_F(CursorTest, NoHandImageKeepsTheNormalCursor) {
    PutCursor("Mouse/mouse1.bmp", 1);
    StartWithCursor();
    tmode mode;
    HoverHandButton(mode);
    MoveCursor(400, 300);
    // Without hand.bmp, image 1 is drawn even though the button asks for the hand.
    EXPECT_EQ(PixelAt(PrimarySurface, 400, 300), Expected(16, 16, 1));
    ModeDepth = 0;
}

TEST_F(CursorTest, BlackIsTransparentAndHiddenCursorDrawsNothing) {
    // The left half of the image is black and the right half white.
    Put("Mouse/mouse1.bmp", MakeBmp24(48, 48, [](int x, int) { return x < 24 ? 0 : 0xFFFFFF; }));
    StartDisplay();
    FillScreen();
    SetCursorImage(1);
    MoveCursor(200, 200);
    EXPECT_TRUE(Covered().Empty()) << "hidden";
    CursorVisible = true;
    MoveCursor(200, 200);
    // Black pixels leave the screen colour, so only image columns 24 to 47 show: x runs from 200 −
    // 16 + 24 = 208 to 232, and y from 184 to 232.
    EXPECT_EQ(Covered(), (Rect{208, 184, 232, 232}));
}

TEST_F(CursorTest, MovesBeforeTheDisplayIsReadyOnlyStoreThePosition) {
    PutCursor("Mouse/mouse1.bmp", 1);
    // Only the display unit is initialised, so the move has no surface to draw on yet.
    InitDisplayUnit();
    MoveCursor(10, 20);
    EXPECT_EQ(MouseX, 10);
    EXPECT_EQ(MouseY, 20);
    StartDisplay();
    // Tracking is on once StartDisplay has run.
    EXPECT_TRUE(CursorTracking);
}

TEST_F(CursorTest, ComesBackAtItsPlaceAfterTheDisplayWasLost) {
    PutCursor("Mouse/mouse1.bmp", 1);
    StartWithCursor();
    MoveCursor(500, 400);
    // Losing and then restoring the video surfaces must bring the cursor back at its last
    // position.
    MainDisplay->LoseVideoSurfaces();
    MainDisplay->Reactivated();
    DxRestore();
    EXPECT_EQ(PixelAt(PrimarySurface, 500, 400), Expected(16, 16, 1));
    MoveCursor(600, 400);
    EXPECT_EQ(PixelAt(PrimarySurface, 600, 400), Expected(16, 16, 1));
    EXPECT_EQ(PixelAt(PrimarySurface, 500, 400), 0) << "the restored screen was black";
}

} // namespace
