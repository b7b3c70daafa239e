// Surfaces in plain memory: copies, colour keys, fills, lines, bitmap conversion, locks, flips,
// loss and the video budget.
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Surface.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Each test gets the headless backend and an 800x600 display at 16 bits per pixel.
class SurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &InstallHeadlessBackend();
        // Set before StartDisplay because the budget test lowers it and then builds its own
        // display.
        SetVideoMemoryBudget(kDefaultVideoMemory);
        StartDisplay();
    }

    void StartDisplay() {
        display = std::make_unique<DisplayDevice>();
        ASSERT_TRUE(display->TakeScreen(1));
        ASSERT_TRUE(display->SetDisplayMode(800, 600, 16));
    }

    // Defaults to system memory, which the video budget does not limit.
    Surface Make(int w, int h, SurfaceMemory memory = SurfaceMemory::System) {
        return display->CreateSurface(w, h, memory);
    }

    // Row returns a pointer to the first pixel of row y, so Width() pixels from it make the whole
    // row.
    static std::vector<uint16_t> RowOf(const Surface& s, int y) {
        return std::vector<uint16_t>(s->Row(y), s->Row(y) + s->Width());
    }

    HeadlessBackend* backend = nullptr;
    std::unique_ptr<DisplayDevice> display;
};

// A colour key leaves out source pixels only when the copy asks for Keying::Keyed and the source
// has a key.
TEST_F(SurfaceTest, CopiesWithAndWithoutTheSourceKey) {
    Surface source = Make(4, 1);
    uint16_t* row = source->Row(0);
    row[0] = 0;  // the key: black
    row[1] = 16; // inside a key range of 0..16
    row[2] = 17;
    row[3] = 0xFFFF;
    Surface target = Make(4, 1);

    // A source without a key copies whole, keyed or not.
    ASSERT_TRUE(target->Fill(7));
    // No key is set yet, so even a keyed copy takes every pixel.
    ASSERT_TRUE(target->Copy(0, 0, source, nullptr, Keying::Keyed));
    EXPECT_EQ(RowOf(target, 0), (std::vector<uint16_t>{0, 16, 17, 0xFFFF}));

    source->SetColourKey({0, 16});
    ASSERT_TRUE(target->Fill(7));
    // The plain copy ignores the key it now has.
    ASSERT_TRUE(target->Copy(0, 0, source));
    EXPECT_EQ(RowOf(target, 0), (std::vector<uint16_t>{0, 16, 17, 0xFFFF}));

    ASSERT_TRUE(target->Fill(7));
    ASSERT_TRUE(target->Copy(0, 0, source, nullptr, Keying::Keyed));
    // The range 0..16 includes both ends: 0 and 16 are skipped, leaving the target's 7, while 17
    // just outside is copied.
    EXPECT_EQ(RowOf(target, 0), (std::vector<uint16_t>{7, 7, 17, 0xFFFF}));
}

TEST_F(SurfaceTest, AKeyedRowLeavesOutExactlyTheKeysRangeAlongItsWholeLength) {
    // Longer than the blocks a keyed row is copied in, with a part left over, and a key range
    // whose ends and neighbours fall at every place of a block.
    constexpr int kWidth = 19;
    Surface source = Make(kWidth, 1);
    Surface target = Make(kWidth, 1);
    source->SetColourKey({100, 200});
    // Since 5 and 9 share no factor, (x*5)%9 visits all nine values in each nine pixels. For
    // example, x=1 gives index 5 (value 0) and x=2 gives index 1 (value 100). The row of 19 pixels
    // is two full cycles and one more pixel.
    const uint16_t values[] = {99, 100, 150, 200, 201, 0, 0xFFFF, 100, 200};
    std::vector<uint16_t> expected;
    for (int x = 0; x < kWidth; ++x) {
        const uint16_t value = values[(x * 5) % 9];
        source->Row(0)[x] = value;
        // Any value from 100 to 200 inclusive is expected to leave the target's fill of 7 in
        // place.
        expected.push_back(value >= 100 && value <= 200 ? uint16_t(7) : value);
    }
    ASSERT_TRUE(target->Fill(7));
    ASSERT_TRUE(target->Copy(0, 0, source, nullptr, Keying::Keyed));
    EXPECT_EQ(RowOf(target, 0), expected);
}

TEST_F(SurfaceTest, RectanglesOutsideEitherSurfaceAreRefusedAndDrawNothing) {
    Surface source = Make(8, 8);
    Surface target = Make(8, 8);
    ASSERT_TRUE(source->Fill(1));
    ASSERT_TRUE(target->Fill(2));
    const Rect outside{4, 4, 12, 12};
    // Zero width, since left equals right.
    const Rect empty{2, 2, 2, 5};
    // The 8x8 source placed at (4,4) runs past the target's edges.
    EXPECT_FALSE(target->Copy(4, 4, source));
    EXPECT_FALSE(target->Copy(-1, 0, source, &empty));
    EXPECT_FALSE(target->Stretch(nullptr, source, &outside));
    EXPECT_FALSE(target->Fill(3, &outside));
    // The loop afterwards shows that no refused call drew part of its area.
    EXPECT_FALSE(target->Copy(0, 0, nullptr));
    for (int y = 0; y < 8; ++y)
        ASSERT_EQ(RowOf(target, y), std::vector<uint16_t>(8, 2)) << y;
}

TEST_F(SurfaceTest, StretchPicksTheNearestPixelAndCopiesWithinOneSurfaceOverlap) {
    Surface source = Make(2, 1);
    source->Row(0)[0] = 10;
    source->Row(0)[1] = 20;
    Surface target = Make(4, 2);
    // Null rectangles mean both whole surfaces: each source pixel covers two columns, and the
    // single row is repeated on both target rows.
    ASSERT_TRUE(target->Stretch(nullptr, source, nullptr));
    EXPECT_EQ(RowOf(target, 1), (std::vector<uint16_t>{10, 10, 20, 20}));

    Surface strip = Make(4, 1);
    for (int x = 0; x < 4; ++x) strip->Row(0)[x] = static_cast<uint16_t>(x + 1);
    const Rect left{0, 0, 3, 1};
    // Copies 1,2,3 one place to the right in the same row. The result matches the original values;
    // a copy that read what it had just written would give 1,1,1,1.
    ASSERT_TRUE(strip->Copy(1, 0, strip, &left));
    EXPECT_EQ(RowOf(strip, 0), (std::vector<uint16_t>{1, 1, 2, 3}));
}

TEST_F(SurfaceTest, LinesLeaveOutTheirEndPointAndWhatLiesOffTheSurface) {
    Surface surface = Make(4, 4);
    ASSERT_TRUE(surface->Fill(0));
    // From x=0 to x=3, only x 0 to 2 are set, because the end point is left out.
    ASSERT_TRUE(surface->DrawLine(0, 0, 3, 0, 0xFFFF));
    EXPECT_EQ(RowOf(surface, 0), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 0}));
    // Runs from x=-2 to x=2: the off-surface start is clipped and x=2 is the end point, leaving x
    // 0 and 1.
    ASSERT_TRUE(surface->DrawLine(-2, 3, 2, 3, 5));
    EXPECT_EQ(RowOf(surface, 3), (std::vector<uint16_t>{5, 5, 0, 0}));
    // A diagonal sets one pixel a row; a line to its own start sets nothing.
    ASSERT_TRUE(surface->DrawLine(0, 1, 2, 3, 9));
    EXPECT_EQ(surface->Row(1)[0], 9);
    EXPECT_EQ(surface->Row(2)[1], 9);
    EXPECT_EQ(surface->Row(3)[2], 0);
    ASSERT_TRUE(surface->DrawLine(3, 3, 3, 3, 9));
    EXPECT_EQ(surface->Row(3)[3], 0);
}

TEST_F(SurfaceTest, BitmapsConvertBothWaysInTheDisplaysFormatClippedToBothSides) {
    PixelBitmap bitmap(2, 1);
    // Each pixel is four bytes, so the second pixel starts at byte 4.
    bitmap.Row(0)[2] = 255; // first pixel pure red (blue, green, red, fourth byte)
    bitmap.Row(0)[4] = 255; // second pixel pure blue
    Surface surface = Make(4, 4);
    ASSERT_TRUE(surface->Fill(0x1234));
    // Placed at (3,3) on a 4x4 surface, only the first pixel of the two fits. Red fills the top
    // five bits of a 16-bit pixel.
    ASSERT_TRUE(surface->CopyFromBitmap(3, 3, bitmap, 0, 0, 2, 1));
    EXPECT_EQ(surface->Row(3)[3], 0xF800) << "the part that lies on the surface";
    ASSERT_TRUE(surface->CopyFromBitmap(0, 0, bitmap, 0, 0, 2, 1));
    EXPECT_EQ(RowOf(surface, 0), (std::vector<uint16_t>{0xF800, 0x001F, 0x1234, 0x1234}));

    // Back to a bitmap, full intensity staying 255; the rest of the bitmap stays as it was.
    PixelBitmap back(5, 1);
    back.Row(0)[16] = 77;
    // Four pixels fill bytes 0 to 15 of the five-pixel bitmap; byte 16 begins the fifth pixel.
    ASSERT_TRUE(surface->CopyToBitmap(back, 0, 0, 0, 0, 4, 1));
    EXPECT_EQ(std::vector<uint8_t>(back.bits.begin(), back.bits.begin() + 8),
              (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 0, 0}));
    // Blue is the low five bits of 0x1234, which is 20. Widened to 8 bits, 20*255/31 is about
    // 164.5, stored as 165.
    EXPECT_EQ(back.Row(0)[8], 165) << "0x1234's blue, 20 of 31";
    EXPECT_EQ(back.Row(0)[16], 77);
    // The third argument gives 8 bits per pixel, which is refused.
    PixelBitmap alpha(2, 1, 8);
    EXPECT_FALSE(surface->CopyToBitmap(alpha, 0, 0, 0, 0, 2, 1)) << "only 32-bit bitmaps convert";
}

TEST_F(SurfaceTest, ALockedSurfaceTakesNoLineOrBitmapUntilUnlocked) {
    Surface surface = Make(4, 2);
    SurfacePixels pixels;
    // The lock exposes the surface's own memory; pitch is in bytes, 4 pixels of 2 bytes each.
    ASSERT_TRUE(surface->Lock(pixels));
    EXPECT_EQ(pixels.bits, surface->Row(0));
    EXPECT_EQ(pixels.pitch, 8);
    EXPECT_EQ(pixels.width, 4);
    EXPECT_EQ(pixels.height, 2);
    SurfacePixels again;
    // One lock at a time, and while it is held drawing calls are refused.
    EXPECT_FALSE(surface->Lock(again));
    EXPECT_FALSE(surface->DrawLine(0, 0, 3, 0, 1));
    const PixelBitmap bitmap(1, 1);
    EXPECT_FALSE(surface->CopyFromBitmap(0, 0, bitmap, 0, 0, 1, 1));
    surface->Unlock();
    EXPECT_TRUE(surface->DrawLine(0, 0, 3, 0, 1));
    EXPECT_TRUE(surface->Lock(again));
}

TEST_F(SurfaceTest, FlipShowsTheBackBufferAndPresentsOnlyChangedRows) {
    // A display allows one primary surface, and it comes with one back buffer that has none of its
    // own.
    Surface primary = display->CreatePrimarySurface();
    ASSERT_TRUE(primary && primary->IsPrimary());
    EXPECT_FALSE(display->CreatePrimarySurface()) << "one primary surface";
    Surface back = primary->BackBuffer();
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->BackBuffer());
    ASSERT_TRUE(primary->Fill(0));
    // Presents the fill first so that the next present carries only the flip.
    display->PresentPendingFrame();
    const int presentsBefore = backend->PresentCount();
    // Drawn on the back buffer, it reaches the primary only through Flip.
    back->Row(10)[5] = 0x1234;
    ASSERT_TRUE(primary->Flip());
    EXPECT_EQ(primary->Row(10)[5], 0x1234);
    display->PresentPendingFrame();
    EXPECT_EQ(backend->PresentCount(), presentsBefore + 1);
    EXPECT_EQ(backend->LastPresentedFrame()[10 * 800 + 5], 0x1234);
    // Nothing changed: nothing is sent.
    display->PresentPendingFrame();
    EXPECT_EQ(backend->PresentCount(), presentsBefore + 1);
    EXPECT_FALSE(back->Flip()) << "only the primary surface flips";
}

TEST_F(SurfaceTest, VideoSurfacesAreLostOnDeactivationAndRestoredOnlyWhenActive) {
    Surface primary = display->CreatePrimarySurface();
    Surface video = Make(16, 16, SurfaceMemory::Video);
    Surface system = Make(16, 16);
    ASSERT_TRUE(video->Fill(5));
    ASSERT_TRUE(system->Fill(5));
    // Only video-memory surfaces are lost, including the primary's back buffer; system surfaces
    // keep their pixels.
    display->LoseVideoSurfaces();
    EXPECT_TRUE(video->IsLost());
    EXPECT_TRUE(primary->BackBuffer()->IsLost());
    EXPECT_FALSE(system->IsLost());
    EXPECT_EQ(system->Row(0)[0], 5);
    EXPECT_FALSE(video->Copy(0, 0, system));
    EXPECT_FALSE(system->Copy(0, 0, video)) << "a lost source gives nothing";
    EXPECT_FALSE(primary->Flip());
    // Restore is refused until the display is reactivated.
    EXPECT_FALSE(video->Restore());
    display->Reactivated();
    // Makes exactly the next restore fail, so the retry after it succeeds.
    display->FailNextRestores(1);
    EXPECT_FALSE(video->Restore());
    ASSERT_TRUE(video->Restore());
    // The content did not survive: the owner must refill it.
    EXPECT_EQ(video->Row(0)[0], 0);
    // The primary surface brings its back buffer back with it.
    ASSERT_TRUE(primary->Restore());
    EXPECT_TRUE(primary->Flip());
}

// The budget is 2*100*100*2 = 40000 bytes, two 100x100 surfaces at 2 bytes a pixel. The old
// display is dropped first so that the new one starts under it.
TEST_F(SurfaceTest, VideoMemoryIsABudgetThatReleasedSurfacesGiveBack) {
    display.reset();
    SetVideoMemoryBudget(2 * 100 * 100 * 2);
    StartDisplay();
    Surface first = Make(100, 100, SurfaceMemory::Video);
    Surface second = Make(100, 100, SurfaceMemory::Video);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->InVideoMemory());
    EXPECT_FALSE(Make(100, 100, SurfaceMemory::Video));
    EXPECT_FALSE(display->CreatePrimarySurface()) << "a screen needs more than is left";
    EXPECT_TRUE(Make(100, 100));            // system memory is not limited
    first.reset();                          // a counted reference: the last one frees it
    EXPECT_TRUE(Make(100, 100, SurfaceMemory::Video));
    EXPECT_FALSE(Make(0, 10)) << "a surface of nothing";
}

// Taking the screen has to come before choosing a mode, and kNoWindow cannot take it.
TEST_F(SurfaceTest, TheScreenIsTakenForAWindowAndItsModeMustBeOneTheBackendShows) {
    display = std::make_unique<DisplayDevice>();
    EXPECT_FALSE(display->SetDisplayMode(800, 600, 16)) << "the screen is not taken yet";
    EXPECT_FALSE(display->TakeScreen(kNoWindow));
    EXPECT_FALSE(display->CreatePrimarySurface()) << "no mode, no screen";

    // The backend is replaced with one that rejects every mode, so a taken screen still gets no
    // mode.
    display.reset();
    HeadlessBackend::Options options;
    options.refuseDisplayMode = true;
    InstallHeadlessBackend(options);
    display = std::make_unique<DisplayDevice>();
    ASSERT_TRUE(display->TakeScreen(1));
    EXPECT_FALSE(display->SetDisplayMode(800, 600, 16));
}

} // namespace
