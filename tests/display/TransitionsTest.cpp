// Screen transitions: every kind ends with exactly the new screen visible, the maps behave as
// the effects need, and the editor's rules pick the durations of their kinds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "modes/UEffects.h"
#include "support/DisplayFixture.h"
#include "support/ImageFiles.h"

namespace {

// Plays each screen transition on the headless display. Each must end with the primary surface
// identical to the new screen and take about its duration on the backend's clock. Window kinds
// must use and clip the current mode's geometry, and the cursor must be redrawn afterwards. Two
// plain tests call InitEffects and DissolveRow directly to check the noise and fade maps and the
// per-row switch rule. The fixture fills the old, new and primary surfaces in SetUp and resets
// ModeDepth, PreviousMode and EditorTransitions in TearDown, since tests change them.
uint16_t OldPixel(int x, int y) {
    return static_cast<uint16_t>(0x8000 | (x * 3 + y * 5));
}
// NewPixel clears the top bit that OldPixel always sets; x × 3 + y × 5 is at most 5392, below
// 0x8000. So no old pixel equals a new one, and Differences counts every pixel left over.
uint16_t NewPixel(int x, int y) {
    return static_cast<uint16_t>((x * 7 + y * 13) & 0x7FFF);
}

class TransitionsTest : public DisplayTest {
  protected:
    HeadlessBackend::Options BackendOptions() const override {
        HeadlessBackend::Options options;
        options.readStepMicros = 4000; // a few dozen passes per transition, not thousands
        return options;
    }
    void SetUp() override {
        // The maps are built before StartDisplay, and then the three surfaces get their patterns,
        // with the primary showing the old screen.
        DisplayTest::SetUp();
        InitEffects();
        StartDisplay();
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                OldScreenSurface->Row(y)[x] = OldPixel(x, y);
                NewScreenSurface->Row(y)[x] = NewPixel(x, y);
                PrimarySurface->Row(y)[x] = OldPixel(x, y);
            }
    }
    void TearDown() override {
        ModeDepth = 0;
        PreviousMode = nullptr;
        EditorTransitions = false;
        DisplayTest::TearDown();
    }
    // Pixels of the screen that differ from the new screen.
    int Differences() const {
        int count = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                count += PrimarySurface->Row(y)[x] != NewPixel(x, y);
        return count;
    }
    uint32_t Timed(const std::function<void()>& play) {
        // Measures elapsed time on the backend's clock rather than on wall time.
        const uint32_t start = backend_->NowMs();
        play();
        return backend_->NowMs() - start;
    }
    static void UseWindow(tmode& window) {
        // A 500 × 360 window at (150, 120) lies wholly inside the screen.
        window.X = 150;
        window.Y = 120;
        window.Width = 500;
        window.Height = 360;
    }
};

TEST_F(TransitionsTest, EveryKindEndsWithExactlyTheNewScreen) {
    tmode window;
    UseWindow(window);
    ModeStack[1] = &window;
    ModeDepth = 1;
    // The same mode as current and previous gives the window kinds a geometry to use.
    PreviousMode = &window;
    for (int kind :
         {kNoiseDissolve, kWindowDropsIn, kWindowSlidesOut, kCombSlide, kPatternedDissolve}) {
        // Each kind starts from the old screen, since the kind before it left the new one showing.
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                PrimarySurface->Row(y)[x] = OldPixel(x, y);
        const uint32_t elapsed = Timed([kind] { PlayTransition(kind, 250); });
        EXPECT_EQ(Differences(), 0) << "kind " << kind;
        // Each kind must take at least its 250 ms and finish within 400.
        EXPECT_GE(elapsed, 250u) << "kind " << kind;
        EXPECT_LT(elapsed, 400u) << "kind " << kind;
    }
}

TEST_F(TransitionsTest, DissolveReachesTheDisplayWhileItRuns) {
    const int before = backend_->PresentCount();
    PlayTransition(kNoiseDissolve, 250);
    // More than ten presents show the dissolve reaching the display in steps, not only at the end.
    // Index 599 × 800 + 799 is the bottom-right pixel of the last frame.
    EXPECT_GT(backend_->PresentCount() - before, 10);
    const std::vector<uint16_t>& shown = backend_->LastPresentedFrame();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kScreenWidth * kScreenHeight));
    EXPECT_EQ(shown[599 * 800 + 799], NewPixel(799, 599));
}

TEST_F(TransitionsTest, WindowGeometryReachingPastTheScreenIsClipped) {
    tmode window;
    // The window reaches (1000, 800), past both edges of the screen, yet both kinds must still end
    // with exactly the new screen.
    window.X = 700;
    window.Y = 500;
    window.Width = 300;
    window.Height = 300;
    ModeStack[1] = &window;
    ModeDepth = 1;
    PreviousMode = &window;
    PlayTransition(kWindowDropsIn, 100);
    EXPECT_EQ(Differences(), 0);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            PrimarySurface->Row(y)[x] = OldPixel(x, y);
    PlayTransition(kWindowSlidesOut, 100);
    EXPECT_EQ(Differences(), 0);
}

TEST_F(TransitionsTest, TheCursorIsBackAtItsPlaceAfterwards) {
    Put("Mouse/mouse1.bmp", MakeBmp24(48, 48, [](int, int) { return 0xFFFFFF; }));
    InitCursor(loadsurface);
    CursorVisible = true;
    SetCursorImage(1);
    MoveCursor(400, 300);
    HideCursor(PrimarySurface);
    // The caller's copy of the old screen was taken with the cursor on it.
    DrawCursor(OldScreenSurface);
    PlayTransition(kNoiseDissolve, 250);
    // Row 300 lies under the white cursor, whose default hotspot puts its top edge at row 284. Row
    // 283, one above it, shows the new screen.
    EXPECT_EQ(PrimarySurface->Row(300)[400], 0xFFFF);
    EXPECT_EQ(PrimarySurface->Row(283)[400], NewPixel(400, 283));
    EXPECT_EQ(OldScreenSurface->Row(300)[400], OldPixel(400, 300)) << "hidden from the old copy";
    HideCursor(PrimarySurface);
    EXPECT_EQ(Differences(), 0);
}

TEST_F(TransitionsTest, NothingLockableStillTakesItsTime) {
    // With the video surfaces lost there is nothing to lock, yet the dissolve still waits out its
    // duration.
    MainDisplay->LoseVideoSurfaces();
    const uint32_t elapsed = Timed([] { PlayTransition(kNoiseDissolve, 250); });
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 400u);
}

TEST(TransitionMaps, NoiseIsUniformAndTheFadeStartsAtTheCentralCross) {
    InitEffects();
    long histogram[256] = {};
    // Noise values must spread evenly over 0 to 199, each within 300 of an even share, and none
    // may reach 200.
    for (uint8_t v : NoiseMap)
        ++histogram[v];
    for (int v = 0; v < 200; ++v)
        EXPECT_NEAR(histogram[v], kEffectPixels / 200, 300) << v;
    for (int v = 200; v < 256; ++v)
        EXPECT_EQ(histogram[v], 0) << v;
    uint8_t lowest = 255, highest = 0;
    for (uint8_t v : FadeMap)
        lowest = std::min(lowest, v), highest = std::max(highest, v);
    EXPECT_EQ(lowest, 0);
    EXPECT_LE(highest, kDissolveFullLevel);
    // Averages a 20 × 20 block. The blocks at x 390 and y 290 straddle the centre lines at x 400
    // and y 300 and must have lower levels than blocks near the corners.
    auto mean = [](int x0, int y0) {
        long sum = 0;
        for (int y = y0; y < y0 + 20; ++y)
            for (int x = x0; x < x0 + 20; ++x)
                sum += FadeMap[y * kEffectWidth + x];
        return sum / 400;
    };
    EXPECT_LT(mean(390, 20), mean(20, 20));   // on the vertical line vs. near a corner
    EXPECT_LT(mean(20, 290), mean(760, 560)); // on the horizontal line vs. near a corner
    // Rebuilding the maps must give the same noise, checked at one sample.
    const uint8_t first = NoiseMap[12345];
    InitEffects();
    EXPECT_EQ(NoiseMap[12345], first) << "the same noise in every run";
}

TEST(TransitionMaps, DissolveRowSwitchesExactlyTheDuePixels) {
    uint16_t screen[6] = {1, 1, 1, 1, 1, 1};
    const uint16_t next[6] = {9, 9, 9, 9, 9, 9};
    uint8_t work[6] = {0, 50, 51, 200, 255, 49};
    // At level 50, entries 0, 50 and 49 are due, so they are copied and set to 255, while 51 and
    // 200 wait.
    DissolveRow(screen, next, work, 6, 50);
    // A pixel marked switched is above every level and is not copied again.
    EXPECT_EQ(std::vector<uint16_t>(screen, screen + 6), (std::vector<uint16_t>{9, 9, 1, 1, 1, 9}));
    EXPECT_EQ(std::vector<uint8_t>(work, work + 6),
              (std::vector<uint8_t>{255, 255, 51, 200, 255, 255}));
}

TEST_F(TransitionsTest, TheGameAlwaysDissolvesAndTheEditorChoosesByTheModes) {
    // With EditorTransitions off, any pair of names gets the 250 ms dissolve.
    EXPECT_NEAR(Timed([] { ChooseTransition("Main", "Options"); }), 250, 30);
    EditorTransitions = true;
    tmode window, screen;
    UseWindow(window);
    struct Case {
        const char* previous;
        const char* next;
        tmode* current;
        tmode* previousMode;
        uint32_t durationMs;
    };
    // Each case gives the mode names and the current and previous geometry, with the duration
    // expected within 30 ms. MissionEdit to Message over the window takes 100 ms, Editor to Init
    // 500, Editor to Save 250, and the rest 300.
    const Case cases[] = {
        {"MissionEdit", "Message", &window, &window, 100},
        {"Editor", "Message", &window, &screen, 300},
        {"Editor", "Init", &window, &screen, 500},
        {"Editor", "Save", &window, &screen, 250},
        {"Save", "Editor", &screen, &screen, 300},
        {"Save", "Editor", &screen, &window, 300},
    };
    for (const Case& c : cases) {
        ModeStack[1] = c.current;
        ModeDepth = 1;
        PreviousMode = c.previousMode;
        // Every case starts from the old screen, since the case before it left the new one.
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                PrimarySurface->Row(y)[x] = OldPixel(x, y);
        EXPECT_NEAR(Timed([&c] { ChooseTransition(c.previous, c.next); }), c.durationMs, 30)
            << c.previous << " -> " << c.next;
        EXPECT_EQ(Differences(), 0) << c.previous << " -> " << c.next;
    }
}

} // namespace
