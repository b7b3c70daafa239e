// Whole runs of a small program body in a child process: the log and the error report after a
// normal end, a closed window and an exception.
#include <gtest/gtest.h>

#include <cstdio>

#include "display/DxUse.h"
#include "frame/ProgramFrame.h"
#include "frame/RecorderMode.h"
#include "game/Pellorin.h"
#include "modes/PrMessages.h"
#include "modes/UEffects.h"
#include "modes/UModes.h"
#include "services/Ulog.h"
#include "support/Harness.h"

namespace {

// The display surfaces the frame needs, without fonts or cursor images.
void SetUpBareDisplay(WindowHandle window) {
    MainWindow = window;
    MainDisplay = std::make_unique<DisplayDevice>();
    ASSERT_TRUE(MainDisplay->TakeScreen(window));
    ASSERT_TRUE(MainDisplay->SetDisplayMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel));
    PrimarySurface = MainDisplay->CreatePrimarySurface();
    ASSERT_TRUE(PrimarySurface);
    BackBuffer = PrimarySurface->BackBuffer();
    ASSERT_TRUE(BackBuffer);
    StaticSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    OldScreenSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    NewScreenSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
}

enum class Ending { PopLastMode, CloseWindow, ThrowInIdle };

// The program body of these tests: the real start-up, a recorder mode, the real main loop.
void RunSmallProgram(const std::string& programFolder, Ending ending) {
    static RecorderMode mode{"Recorder"};
    CreateLog();
    InitMessages();
    InitEffects();
    InitModes();
    InitDisplayUnit();
    const WindowHandle window = StartProgramBody(programFolder, GameStart());
    SetUpBareDisplay(window);
    mode.onKeyDown = [](uint32_t key, int) {
        if (key == 'Q') PopMode();
    };
    mode.onIdle = [ending] {
        if (ending == Ending::ThrowInIdle && mode.idleCount > 3) throw std::runtime_error("boom");
    };
    SetMode(&mode);
    CursorTracking = true;
    DispatchEnabled = true;
    RunMainLoop();
}

ChildRun RunEnding(const TempFolder& folder, Ending ending) {
    return RunInChild(
        folder.Path(), {},
        [ending](HeadlessBackend& backend) {
            backend.At(backend.NowMs() + 200, [&backend, ending] {
                if (ending == Ending::PopLastMode) backend.PostKey('Q', 'q');
                if (ending == Ending::CloseWindow) backend.PostClose();
            });
        },
        [&folder, ending] {
            // What the program says on standard error, for the test to read.
            std::freopen("stderr.txt", "w", stderr);
            RunSmallProgram(folder.Path(), ending);
        });
}

TEST(ProgramEnd, NormalQuitAndClosedWindowLeaveACompleteLogAndNoReport) {
    for (Ending ending : {Ending::PopLastMode, Ending::CloseWindow}) {
        TempFolder folder;
        WriteTextFile(folder / "Error.rep", "stale\n");
        // Temporaries of saves interrupted in an earlier run; the saved files stay.
        WriteTextFile(folder / "inf/game.inf", "saved");
        WriteTextFile(folder / "inf/game.inf.tmp", "half");
        WriteTextFile(folder / "Levels/TUTORIAL.scr.tmp", "half");
        const ChildRun run = RunEnding(folder, ending);
        EXPECT_EQ(run.exitCode, kNormalExitCode);
        EXPECT_EQ(ReadTextFile(folder / "stderr.txt"), "");
        EXPECT_EQ(ReadLines(folder / "Log.txt"),
                  (std::vector<std::string>{"Game log:", "Program started",
                                            "Files written to " + folder.Path(),
                                            "Unfinished saves removed: 2", "Recorder loading",
                                            "DxClose launched"}));
        EXPECT_FALSE(PathExists(folder / "Error.rep"));
        EXPECT_FALSE(PathExists(folder / "inf/game.inf.tmp"));
        EXPECT_FALSE(PathExists(folder / "Levels/TUTORIAL.scr.tmp"));
        EXPECT_EQ(ReadTextFile(folder / "inf/game.inf"), "saved");
    }
}

TEST(ProgramEnd, ExceptionInIdleReportsInternalErrorAndNextStartDeletesIt) {
    TempFolder folder;
    ChildRun run = RunEnding(folder, Ending::ThrowInIdle);
    // A launcher sees the failure in the exit status and on standard error.
    EXPECT_EQ(run.exitCode, kFatalExitCode);
    EXPECT_EQ(ReadTextFile(folder / "stderr.txt"), "Internal error\n");
    EXPECT_EQ(ReadTextFile(folder / "Error.rep"), "Internal error\n");
    EXPECT_EQ(ReadLines(folder / "Log.txt").back(), "DxClose launched");

    run = RunEnding(folder, Ending::CloseWindow);
    EXPECT_EQ(run.exitCode, kNormalExitCode);
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    // The second run's log holds nothing of the first.
    EXPECT_EQ(ReadLines(folder / "Log.txt").size(), 5u);
}

TEST(ProgramEnd, LogStaysInTheStartFolderWhenTheProgramLivesElsewhere) {
    TempFolder start;
    TempFolder program;
    const ChildRun run = RunInChild(
        start.Path(), {},
        [](HeadlessBackend& backend) {
            backend.At(backend.NowMs() + 200, [&backend] { backend.PostClose(); });
        },
        [&program] { RunSmallProgram(program.Path(), Ending::CloseWindow); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadLines(start / "Log.txt").back(), "DxClose launched");
    EXPECT_FALSE(PathExists(program / "Log.txt"));
}

} // namespace
