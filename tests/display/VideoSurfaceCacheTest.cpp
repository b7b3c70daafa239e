// The video-memory surface cache: promotion, eviction by priority when video memory is short,
// and the rebuilding of every copy after the display was lost.
#include <gtest/gtest.h>

#include "support/DisplayFixture.h"

namespace {

// Drives the video-memory cache with 100 × 100 system surfaces under a budget that leaves room for
// exactly kRoom of them beside the display's own surfaces. MoveToVideoMemory switches a surface
// variable to a video copy and records it in VideoSurfaces. EvictLowestPriority switches a
// variable back to its system surface, and DxRestore or RestoreVideoSurfaces refill the copies
// after the display is lost. Tests read InVideo, VideoSurfaceCount and pixels to see where each
// surface ended up.
constexpr int kSide = 100;
// Two bytes per pixel: 100 × 100 × 2 = 20000 bytes per test surface.
constexpr size_t kSurfaceBytes = kSide * kSide * 2;
// The flipping chain and the two 64 × 64 cursor surfaces.
constexpr size_t kDisplayBytes = 2 * kScreenWidth * kScreenHeight * 2 + 2 * 64 * 64 * 2;
constexpr int kRoom = 3;

class VideoSurfaceCacheTest : public DisplayTest {
  protected:
    void SetUp() override {
        // The budget is set before StartDisplay, which starts with room for three surfaces.
        // Resetting it afterwards does not widen that room, as the eviction test shows. The
        // full-table test restarts the display to get the default budget.
        SetVideoMemoryBudget(kDisplayBytes + kRoom * kSurfaceBytes);
        DisplayTest::SetUp();
        StartDisplay();
        SetVideoMemoryBudget(kDefaultVideoMemory);
    }

    static Surface Filled(uint16_t colour) {
        Surface surface = DxCreateSystemSurface(kSide, kSide);
        CurrentColour = colour;
        DxClearSurface(surface);
        return surface;
    }
    static bool InVideo(const Surface& s) { return s->InVideoMemory(); }
};

TEST_F(VideoSurfaceCacheTest, EvictsOnlyForAHigherPriorityAndTheEarliestOfEqualsFirst) {
    Surface a = Filled(1), b = Filled(2), c = Filled(3), d = Filled(4);
    // Keeps the system surface so the test can tell when a's variable is switched back to it.
    const Surface masterA = a;
    MoveToVideoMemory(a, 50);
    MoveToVideoMemory(b, 50);
    MoveToVideoMemory(c, 50);
    ASSERT_EQ(VideoSurfaceCount, 3);
    EXPECT_TRUE(InVideo(a) && InVideo(b) && InVideo(c));
    EXPECT_EQ(PixelAt(a, 5, 5), 1) << "the copy shows the image";

    // The table has no room, and d's priority 50 is no higher than any entry's, so nothing is
    // evicted.
    MoveToVideoMemory(d, 50);
    EXPECT_FALSE(InVideo(d)) << "equal priority makes no room";
    EXPECT_EQ(VideoSurfaceCount, 3);
    EXPECT_TRUE(InVideo(a));

    // Priority 51 beats the three 50s. Among equals the earliest, a, goes, the last entry c fills
    // its slot, and d is appended, giving the order c, b, d.
    MoveToVideoMemory(d, 51);
    EXPECT_TRUE(InVideo(d));
    EXPECT_EQ(a, masterA) << "the earliest entry went back to system memory";
    EXPECT_TRUE(InVideo(b) && InVideo(c));
    ASSERT_EQ(VideoSurfaceCount, 3);
    EXPECT_EQ(VideoSurfaces[0].Variable, &c) << "the last entry moved into the freed slot";
    EXPECT_EQ(VideoSurfaces[1].Variable, &b);
    EXPECT_EQ(VideoSurfaces[2].Variable, &d);

    // The two evictions take b and c, both at 50, before d at 51, and b's variable shows its image
    // again from system memory.
    EvictLowestPriority();
    EvictLowestPriority();
    EXPECT_FALSE(InVideo(b) || InVideo(c));
    EXPECT_EQ(PixelAt(b, 0, 0), 2);
    EXPECT_EQ(VideoSurfaceCount, 1);
}

TEST_F(VideoSurfaceCacheTest, LogsEachPromotionAndEviction) {
    Surface a = DxCreateSystemSurface(64, 32);
    MoveToVideoMemory(a, 1);
    EvictLowestPriority();
    EvictLowestPriority(); // an empty cache still reports
    const std::vector<std::string> lines = ReadLines(LogFilePath());
    // The last six log lines cover one promotion and two removals.
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Moving surface to video memory", "Surface size: 64*32",
                        "Removing surface from video memory", "Removal successful",
                        "Removing surface from video memory", "Removal successful"}));
}

TEST_F(VideoSurfaceCacheTest, ASurfaceTooBigForVideoMemoryStaysWhereItIs) {
    Surface a = Filled(1);
    MoveToVideoMemory(a, 10);
    // 100 × 500 × 2 = 100000 bytes exceeds the whole room of 60000, so even priority 99 cannot
    // place it.
    Surface huge = DxCreateSystemSurface(kSide, kSide * 5);
    MoveToVideoMemory(huge, 99);
    EXPECT_FALSE(InVideo(huge));
    EXPECT_FALSE(InVideo(a)) << "evicted while looking for room";
    EXPECT_EQ(VideoSurfaceCount, 0);
}

TEST_F(VideoSurfaceCacheTest, EveryCopyShowsItsImageAgainAfterTheDisplayWasLost) {
    Surface a = Filled(0x1111), b = Filled(0x2222);
    MoveToVideoMemory(a, 5);
    MoveToVideoMemory(b, 6);
    MainDisplay->LoseVideoSurfaces();
    EXPECT_TRUE(a->IsLost());
    MainDisplay->Reactivated();
    // After restoring, each copy is still in video memory and shows its system image again.
    DxRestore();
    EXPECT_FALSE(a->IsLost());
    EXPECT_EQ(PixelAt(a, 99, 99), 0x1111);
    EXPECT_EQ(PixelAt(b, 0, 0), 0x2222);
    EXPECT_TRUE(InVideo(a) && InVideo(b));
}

TEST(VideoSurfaceCacheEnd, ACopyThatWillNotRestoreEndsTheProgram) {
    TempFolder folder;
    const ChildRun run = RunDisplayChild(folder, [] {
        DxInit(MakeTestWindow());
        // Static, so the captureless lambda can name it without capturing.
        static Surface a = DxCreateSystemSurface(8, 8);
        MoveToVideoMemory(a, 1);
        MainDisplay->LoseVideoSurfaces();
        MainDisplay->Reactivated();
        // Five failed restores end the program with kFatalExitCode and the message written to
        // Error.rep.
        MainDisplay->FailNextRestores(5);
        RestoreVideoSurfaces();
    });
    EXPECT_EQ(run.exitCode, kFatalExitCode);
    EXPECT_EQ(ReadTextFile(folder / "Error.rep"), "Unable to restore video surface\n");
}

TEST_F(VideoSurfaceCacheTest, AFullTableKeepsFurtherSurfacesInSystemMemory) {
    // With the default budget and a restart, the table's capacity is what stops the last of these
    // 1 × 1 surfaces.
    SetVideoMemoryBudget(kDefaultVideoMemory);
    FinalizeDisplay();
    StartDisplay();
    static Surface tiny[kVideoCacheCapacity + 1];
    for (Surface& s : tiny) {
        s = DxCreateSystemSurface(1, 1);
        MoveToVideoMemory(s, 1);
    }
    EXPECT_EQ(VideoSurfaceCount, kVideoCacheCapacity);
    EXPECT_TRUE(InVideo(tiny[kVideoCacheCapacity - 1]));
    EXPECT_FALSE(InVideo(tiny[kVideoCacheCapacity]));
    // The video copies are released before the static array is reset, so no table entry is left
    // pointing into it.
    ReleaseVideoSurfaces();
    for (Surface& s : tiny)
        s.reset();
}

} // namespace
