// Surfaces in plain memory: copies, colour keys, fills, flips, loss and the video budget.
#include <gtest/gtest.h>

#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

class SurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &InstallHeadlessBackend();
        SetVideoMemoryBudget(kDefaultVideoMemory);
        ASSERT_EQ(DirectDrawCreate(nullptr, display), DD_OK);
        ASSERT_EQ(display->SetCooperativeLevel(1, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(display->SetDisplayMode(800, 600, 16), DD_OK);
    }

    Surface Make(int w, int h, bool video = false) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_OFFSCREENPLAIN | (video ? 0u : uint32_t{DDSCAPS_SYSTEMMEMORY});
        desc.width = w;
        desc.height = h;
        Surface surface;
        display->CreateSurface(desc, surface);
        return surface;
    }

    Surface MakePrimary() {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.backBufferCount = 1;
        Surface primary;
        EXPECT_EQ(display->CreateSurface(desc, primary), DD_OK);
        return primary;
    }

    static void Fill(const Surface& s, uint16_t colour) {
        s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, colour);
    }

    HeadlessBackend* backend = nullptr;
    std::unique_ptr<DirectDraw> display;
};

TEST_F(SurfaceTest, BltFastCopiesWithAndWithoutTheSourceKey) {
    Surface source = Make(4, 1);
    uint16_t* row = source->Row(0);
    row[0] = 0;     // the key: black
    row[1] = 16;    // inside a key range of 0..16
    row[2] = 17;
    row[3] = 0xFFFF;
    source->SetColorKey(DDCKEY_SRCBLT, ColorKey{0, 16});
    Surface target = Make(4, 1);

    Fill(target, 7);
    ASSERT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(std::vector<uint16_t>(target->Row(0), target->Row(0) + 4),
              (std::vector<uint16_t>{0, 16, 17, 0xFFFF}));

    Fill(target, 7);
    ASSERT_EQ(target->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(std::vector<uint16_t>(target->Row(0), target->Row(0) + 4),
              (std::vector<uint16_t>{7, 7, 17, 0xFFFF}));
}

TEST_F(SurfaceTest, RectanglesOutsideEitherSurfaceAreRefusedAndDrawNothing) {
    Surface source = Make(8, 8);
    Surface target = Make(8, 8);
    Fill(source, 1);
    Fill(target, 2);
    const Rect outside{4, 4, 12, 12};
    EXPECT_EQ(target->BltFast(4, 4, source, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDPARAMS);
    EXPECT_EQ(target->Blt(nullptr, source, &outside, DDBLT_WAIT), DDERR_INVALIDPARAMS);
    EXPECT_EQ(target->BltFast(-1, 0, source, &outside, DDBLTFAST_WAIT), DDERR_INVALIDPARAMS);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(target->Row(y)[x], 2);
}

TEST_F(SurfaceTest, BltScalesAndCopiesOverlappingAreasOfOneSurface) {
    Surface source = Make(2, 1);
    source->Row(0)[0] = 10;
    source->Row(0)[1] = 20;
    Surface target = Make(4, 2);
    ASSERT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(std::vector<uint16_t>(target->Row(1), target->Row(1) + 4),
              (std::vector<uint16_t>{10, 10, 20, 20}));

    Surface strip = Make(4, 1);
    for (int x = 0; x < 4; ++x) strip->Row(0)[x] = static_cast<uint16_t>(x + 1);
    const Rect left{0, 0, 3, 1};
    ASSERT_EQ(strip->BltFast(1, 0, strip, &left, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(std::vector<uint16_t>(strip->Row(0), strip->Row(0) + 4),
              (std::vector<uint16_t>{1, 1, 2, 3}));
}

TEST_F(SurfaceTest, FlipShowsTheBackBufferAndPresentsOnlyChangedRows) {
    Surface primary = MakePrimary();
    Surface back;
    ASSERT_EQ(primary->GetAttachedSurface(DDSCAPS_BACKBUFFER, back), DD_OK);
    Fill(primary, 0);
    display->PresentPendingFrame();
    const int presentsBefore = backend->PresentCount();
    back->Row(10)[5] = 0x1234;
    ASSERT_EQ(primary->Flip(), DD_OK);
    EXPECT_EQ(primary->Row(10)[5], 0x1234);
    display->PresentPendingFrame();
    EXPECT_EQ(backend->PresentCount(), presentsBefore + 1);
    EXPECT_EQ(backend->LastPresentedFrame()[10 * 800 + 5], 0x1234);
    // Nothing changed: nothing is sent.
    display->PresentPendingFrame();
    EXPECT_EQ(backend->PresentCount(), presentsBefore + 1);
}

TEST_F(SurfaceTest, VideoSurfacesAreLostOnDeactivationAndRestoredOnlyWhenActive) {
    Surface video = Make(16, 16, true);
    Surface system = Make(16, 16);
    Fill(video, 5);
    Fill(system, 5);
    display->LoseVideoSurfaces();
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->IsLost(), DD_OK);
    EXPECT_EQ(system->Row(0)[0], 5);
    EXPECT_EQ(video->BltFast(0, 0, system, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
    EXPECT_NE(video->Restore(), DD_OK);
    display->Reactivated();
    display->FailNextRestores(1);
    EXPECT_NE(video->Restore(), DD_OK);
    ASSERT_EQ(video->Restore(), DD_OK);
    // The content did not survive: the owner must refill it.
    EXPECT_EQ(video->Row(0)[0], 0);
}

TEST_F(SurfaceTest, VideoMemoryIsABudgetThatReleasedSurfacesGiveBack) {
    display.reset();
    SetVideoMemoryBudget(2 * 100 * 100 * 2);
    ASSERT_EQ(DirectDrawCreate(nullptr, display), DD_OK);
    Surface first = Make(100, 100, true);
    Surface second = Make(100, 100, true);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(Make(100, 100, true));
    EXPECT_TRUE(Make(100, 100));           // system memory is not limited
    first.reset();                          // a counted reference: the last one frees it
    EXPECT_TRUE(Make(100, 100, true));
}

TEST_F(SurfaceTest, LinesLeaveOutTheirEndPointAndBitBltConvertsFormats) {
    Surface surface = Make(4, 4);
    Fill(surface, 0);
    std::shared_ptr<DeviceContext> dc;
    ASSERT_EQ(surface->GetDC(dc), DD_OK);
    dc->SelectPen(PS_SOLID, 1, RGB(255, 255, 255));
    dc->MoveTo(0, 0);
    dc->LineTo(3, 0);
    Dib dib(2, 1);
    dib.Row(0)[2] = 255; // first pixel pure red (B, G, R, A)
    DeviceContext dibDc(&dib);
    EXPECT_TRUE(dc->BitBlt(0, 3, 2, 1, dibDc, 0, 0, SRCCOPY));
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(std::vector<uint16_t>(surface->Row(0), surface->Row(0) + 4),
              (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 0}));
    EXPECT_EQ(surface->Row(3)[0], 0xF800);
    EXPECT_EQ(surface->Row(3)[1], 0);
}

TEST_F(SurfaceTest, DisplayThatRefusesTheModeFailsSetDisplayMode) {
    display.reset();
    HeadlessBackend::Options options;
    options.refuseDisplayMode = true;
    InstallHeadlessBackend(options);
    ASSERT_EQ(DirectDrawCreate(nullptr, display), DD_OK);
    ASSERT_EQ(display->SetCooperativeLevel(1, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    EXPECT_EQ(display->SetDisplayMode(800, 600, 16), DDERR_UNSUPPORTEDMODE);
}

} // namespace
