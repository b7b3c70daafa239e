// The pointer over the playfield in play: frames repaint only what moved, and the pointer must
// never leave copies of itself in them.
#include "render/RenderFixture.h"
// After the fixture: the image helpers need the standard headers it brings.
#include "support/ImageFiles.h"

namespace {

constexpr int kFrames = 60;
constexpr int kCursorSide = 48;
constexpr int kHotspot = 16;

// Ball and bat at their places for frame `n`; the same in both runs.
void PlaceMovingThings(int n) {
    tGameState& st = GameState;
    st.batX = 40 + 5 * n;
    st.ballCount = 1;
    st.Ball(1).x = 200 + 3 * n;
    st.Ball(1).y = 380 - 4 * n;
    st.Ball(1).active = 1;
}

// Where the pointer is in frame `n`: across the playfield, through the bat and the ball's path,
// ending with the warp back to the middle of the screen.
Point PointerAt(int n) {
    if (n == kFrames - 1) return {400, 300};
    return {60 + 11 * n, 520 - 6 * n};
}

class CursorTrailTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        Put("Mouse/mouse1.bmp", MakeBmp24(kCursorSide, kCursorSide, [](int x, int y) {
                return static_cast<uint32_t>(0xF00000 | (x * 5) << 8 | y * 5);
            }));
        InitCursor(loadsurface);
        SetCell(3, 4, 1);
        SetCell(9, 6, 12);
    }

    // The frames the player sees while the things move, with or without the pointer.
    std::vector<std::vector<uint16_t>> Play(bool pointer) {
        CursorVisible = false;
        Frame(true);
        Frame(true);
        if (pointer) {
            CursorVisible = true;
            SetCursorImage(1);
        }
        std::vector<std::vector<uint16_t>> shown;
        for (int n = 0; n < kFrames; ++n) {
            if (pointer) MoveCursor(PointerAt(n).x, PointerAt(n).y);
            PlaceMovingThings(n);
            Frame();
            MainDisplay->PresentPendingFrame();
            shown.push_back(backend_->LastPresentedFrame());
        }
        return shown;
    }
};

TEST_F(CursorTrailTest, OnlyTheCurrentPointerDiffersFromTheFrameWithoutIt) {
    const auto without = Play(false);
    const auto with = Play(true);
    ASSERT_EQ(with.size(), without.size());
    for (int n = 0; n < kFrames; ++n) {
        const Point p = PointerAt(n);
        const Rect pointer{p.x - kHotspot, p.y - kHotspot, p.x - kHotspot + kCursorSide,
                           p.y - kHotspot + kCursorSide};
        int outside = 0, inside = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kScreenWidth + x;
                if (with[n][i] == without[n][i]) continue;
                const bool under = x >= pointer.left && x < pointer.right && y >= pointer.top &&
                                   y < pointer.bottom;
                ++(under ? inside : outside);
            }
        EXPECT_EQ(outside, 0) << "frame " << n << ": pointer copies left behind";
        EXPECT_GT(inside, 0) << "frame " << n << ": the pointer is shown";
    }
}

} // namespace
