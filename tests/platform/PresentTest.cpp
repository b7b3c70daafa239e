// What the display sends to the screen and when: the changed areas of a frame, at most
// one present per refresh, and the wait for the next refresh that paces waiting loops.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Surface.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kRefreshMicros = 16667;

class PresentTest : public ::testing::Test {
  protected:
    void Start(const HeadlessBackend::Options& options = {}) {
        backend_ = &InstallHeadlessBackend(options);
        display_ = std::make_unique<DisplayDevice>();
        ASSERT_TRUE(display_->TakeScreen(1));
        ASSERT_TRUE(display_->SetDisplayMode(kWidth, kHeight, 16));
        primary_ = display_->CreatePrimarySurface();
        ASSERT_TRUE(primary_);
        back_ = primary_->BackBuffer();
        ASSERT_TRUE(back_);
    }
    void Fill(const Surface& surface, const Rect& area, uint16_t colour) {
        ASSERT_TRUE(surface->Fill(colour, &area));
    }
    static std::vector<Rect> Sorted(std::vector<Rect> areas) {
        std::sort(areas.begin(), areas.end(),
                  [](const Rect& a, const Rect& b) { return a.top < b.top; });
        return areas;
    }

    HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<DisplayDevice> display_;
    Surface primary_;
    Surface back_;
};

TEST_F(PresentTest, AFlipSendsEachRunOfChangedRowsAsWideAsItsChanges) {
    Start();
    display_->PresentPendingFrame();
    // A ball near the top and the bat near the bottom: two areas, not the rows between them.
    Fill(back_, {100, 10, 120, 30}, 0x1111);
    Fill(back_, {350, 560, 430, 576}, 0x2222);
    ASSERT_TRUE(primary_->Flip());
    display_->PresentPendingFrame();
    EXPECT_EQ(Sorted(backend_->LastChangedAreas()),
              (std::vector<Rect>{{100, 10, 120, 30}, {350, 560, 430, 576}}));
    EXPECT_EQ(backend_->LastPresentedFrame()[565 * kWidth + 400], 0x2222);

    // Changes at odd columns, at both edges of the screen, and a single pixel.
    const std::vector<Rect> odd = {
        {0, 100, 3, 101}, {797, 200, 800, 202}, {101, 300, 119, 305}, {402, 400, 403, 401}};
    for (const Rect& r : odd)
        Fill(back_, r, 0x3333);
    ASSERT_TRUE(primary_->Flip());
    display_->PresentPendingFrame();
    EXPECT_EQ(Sorted(backend_->LastChangedAreas()),
              (std::vector<Rect>{{100, 10, 120, 30}, // the ball and bat go from the screen
                                 {0, 100, 3, 101},
                                 {797, 200, 800, 202},
                                 {101, 300, 119, 305},
                                 {402, 400, 403, 401},
                                 {350, 560, 430, 576}}));
}

TEST_F(PresentTest, ChangedAreasThatTouchAreJoinedAndTheirNumberIsBounded) {
    Start();
    display_->PresentPendingFrame();
    Fill(primary_, {0, 0, 10, 10}, 1);
    Fill(primary_, {10, 0, 20, 10}, 2);  // shares an edge with the first
    Fill(primary_, {5, 5, 15, 15}, 3);   // overlaps both
    Fill(primary_, {0, 590, 30, 600}, 4);
    display_->PresentPendingFrame();
    EXPECT_EQ(Sorted(backend_->LastChangedAreas()),
              (std::vector<Rect>{{0, 0, 20, 15}, {0, 590, 30, 600}}));

    // Many scattered changes: fewer areas, but every changed pixel inside one of them.
    std::vector<Rect> filled;
    for (int i = 0; i < 100; ++i)
        filled.push_back({(i * 37) % 780, (i * 53) % 580, (i * 37) % 780 + 4, (i * 53) % 580 + 4});
    for (const Rect& r : filled) Fill(primary_, r, 5);
    display_->PresentPendingFrame();
    const std::vector<Rect>& sent = backend_->LastChangedAreas();
    EXPECT_LT(sent.size(), filled.size());
    for (const Rect& r : filled)
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const Rect& s) {
            return s.left <= r.left && s.top <= r.top && s.right >= r.right && s.bottom >= r.bottom;
        })) << r.left << "," << r.top;
}

TEST_F(PresentTest, PresentsAtMostOncePerRefreshAndShowsAHeldChangeLater) {
    HeadlessBackend::Options options;
    options.presentMicros = kRefreshMicros;
    Start(options);
    Fill(primary_, {0, 0, 4, 4}, 1);
    display_->PresentPendingFrame();
    const int shown = backend_->PresentCount();

    Fill(primary_, {100, 100, 104, 104}, 2);
    display_->PresentPendingFrame();
    EXPECT_EQ(backend_->PresentCount(), shown) << "too soon after the last present";

    backend_->AdvanceMs(kRefreshMicros / 1000 + 1);
    Fill(primary_, {200, 200, 204, 204}, 3);
    display_->PresentPendingFrame();
    EXPECT_EQ(backend_->PresentCount(), shown + 1);
    EXPECT_EQ(backend_->LastPresentedFrame()[100 * kWidth + 100], 2) << "the held change";
    EXPECT_EQ(backend_->LastPresentedFrame()[200 * kWidth + 200], 3);
}

TEST_F(PresentTest, WaitingForTheNextRefreshKeepsTheDisplayRateAndNeverSpinsOrFallsBehind) {
    Start();
    display_->WaitForNextRefresh();
    const uint64_t start = backend_->NowMicros();
    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i)
        display_->WaitForNextRefresh();
    const uint64_t elapsed = backend_->NowMicros() - start;
    // Sleeps come in whole milliseconds, yet sixty waits take one second within a millisecond
    // or two, not sixty times seventeen.
    EXPECT_NEAR(static_cast<double>(elapsed), kFrames * kRefreshMicros, 2000.0);

    // A caller that spent longer than a refresh is not made to wait again.
    backend_->AdvanceMs(40);
    const uint64_t late = backend_->NowMicros();
    display_->WaitForNextRefresh();
    EXPECT_LT(backend_->NowMicros() - late, 1000u);
}

} // namespace
