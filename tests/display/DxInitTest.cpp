// Display set-up: the surfaces and flags it leaves behind, the first mode, and the message box
// that ends the program when the screen cannot be set up.
#include <gtest/gtest.h>

#include "support/DisplayFixture.h"
#include "support/ImageFiles.h"

namespace {

// Starts the headless display and checks what set-up leaves behind: primary and back buffers,
// three full-screen system-memory surfaces, a black screen, the first mode entered before cursor
// tracking begins, and an emptied image cache. The failure tests run DxInit in a child process
// through RunDisplayChild, because each failure ends the program. The child's exit code, the
// boxes.txt record of message boxes and the log show how it ended.
class DxInitTest : public DisplayTest {
  protected:
    void PutFile() {
        Put("dot.bmp", MakeBmp24(1, 1, [](int, int) { return 0xFFFFFF; }));
    }
};

class EnteredMode : public tmode {
  public:
    void Enter() override {
        // Records tracking at the moment of entry. The default is true, so a false reading can
        // only come from Enter seeing tracking off.
        enteredWithTracking = CursorTracking;
        entered = true;
    }
    bool entered = false;
    bool enteredWithTracking = true;
};

TEST_F(DxInitTest, LeavesTheScreenSetUpAndTheFirstModeCurrent) {
    // Static, so FirstMode still points at a live object after the test returns.
    static EnteredMode first;
    FirstMode = &first;
    StartDisplay();
    ASSERT_TRUE(MainDisplay && PrimarySurface && BackBuffer);
    EXPECT_TRUE(PrimarySurface->IsPrimary());
    for (const Surface* s : {&StaticSurface, &OldScreenSurface, &NewScreenSurface}) {
        ASSERT_TRUE(*s);
        EXPECT_FALSE((*s)->InVideoMemory());
        EXPECT_EQ((*s)->Width(), kScreenWidth);
        EXPECT_EQ((*s)->Height(), kScreenHeight);
    }
    EXPECT_EQ(PixelAt(PrimarySurface, 400, 300), 0) << "cleared to black";
    EXPECT_EQ(CurrentColour, 0u);
    EXPECT_EQ(CurrentMode(), &first);
    EXPECT_TRUE(first.entered);
    EXPECT_FALSE(first.enteredWithTracking) << "tracking starts after the first mode";
    EXPECT_TRUE(CursorTracking);
    EXPECT_TRUE(DispatchEnabled);
    EXPECT_EQ(StartupFontCount(), 0) << "no font files here";
    // Empties the mode stack so later tests do not find this mode current.
    ModeDepth = 0;
}

TEST_F(DxInitTest, EmptiesTheImageCache) {
    PutFile();
    StartDisplay();
    LoadCachedSurface("dot");
    EXPECT_EQ(CashedSurfaces.Count, 1);
    FinalizeDisplay();
    // A restart after FinalizeDisplay must find the cache empty.
    StartDisplay();
    EXPECT_EQ(CashedSurfaces.Count, 0);
}

TEST(DxInitEnd, ADisplayThatRefusesTheModeEndsWithAMessageBox) {
    TempFolder folder;
    HeadlessBackend::Options options;
    options.refuseDisplayMode = true;
    // Static, so the captureless lambda run in the child can name it without capturing.
    static EnteredMode first;
    const ChildRun run = RunDisplayChild(
        folder,
        [] {
            FirstMode = &first;
            DxInit(MakeTestWindow());
        },
        options);
    EXPECT_EQ(run.exitCode, kDisplaySetupFailedExitCode);
    EXPECT_EQ(ReadTextFile(folder / "boxes.txt"), "Error: SetDisplayMode() failed\n");
    EXPECT_FALSE(PathExists(folder / "Error.rep")) << "no report, no clean-up";
    // The log holds only its header line, so nothing else was logged before the box ended the
    // program.
    EXPECT_EQ(ReadLines(folder / "Log.txt"), (std::vector<std::string>{"Game log:"}));
}

TEST(DxInitEnd, AMissingWindowFailsAtTheCooperativeLevel) {
    TempFolder folder;
    const ChildRun run = RunDisplayChild(folder, [] { DxInit(kNoWindow); });
    EXPECT_EQ(run.exitCode, kDisplaySetupFailedExitCode);
    EXPECT_EQ(ReadTextFile(folder / "boxes.txt"), "Error: SetCooperativeLevel() failed\n");
}

TEST(DxInitEnd, TooLittleVideoMemoryFailsAtThePrimarySurface) {
    TempFolder folder;
    const ChildRun run = RunDisplayChild(folder, [] {
        // A budget of 1000 bytes cannot hold the primary surface.
        SetVideoMemoryBudget(1000);
        DxInit(MakeTestWindow());
    });
    EXPECT_EQ(run.exitCode, kDisplaySetupFailedExitCode);
    EXPECT_EQ(ReadTextFile(folder / "boxes.txt"), "Error: CreateSurface() failed\n");
}

} // namespace
