// Whole runs of a small program body in a child process: the log and the error report after a
// normal end, a closed window and an exception.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "display/DxUse.h"
#include "frame/ProgramFrame.h"
#include "frame/RecorderMode.h"
#include "game/Pellorin.h"
#include "modes/PrMessages.h"
#include "modes/UEffects.h"
#include "modes/UModes.h"
#include "platform/kernel.h"
#include "services/Ulog.h"
#include "support/Harness.h"

namespace {

// A file last written ten minutes ago: what an interrupted save of an earlier run leaves.
void WriteOldFile(const std::string& path, const std::string& text) {
    WriteTextFile(path, text);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::minutes(10));
}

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
    CreateLog(programFolder);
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
        const std::string leftovers[] = {folder / "inf/.pellorin-save-Ab12Cd34.tmp",
                                         folder / "Levels/.pellorin-save-Ef56Gh78.tmp"};
        for (const std::string& leftover : leftovers)
            WriteOldFile(leftover, "half");
        const ChildRun run = RunEnding(folder, ending);
        EXPECT_EQ(run.exitCode, kNormalExitCode);
        EXPECT_EQ(ReadTextFile(folder / "stderr.txt"), "");
        EXPECT_EQ(ReadLines(folder / "Log.txt"),
                  (std::vector<std::string>{"Game log:", "Program started",
                                            "Files written to " + folder.Path(),
                                            "Unfinished saves removed: 2", "Recorder loading",
                                            "DxClose launched"}));
        EXPECT_FALSE(PathExists(folder / "Error.rep"));
        for (const std::string& leftover : leftovers)
            EXPECT_FALSE(PathExists(leftover));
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

TEST(ProgramEnd, TheLogLivesWithTheProgramsFilesAndTheStartFolderStaysEmpty) {
    TempFolder start;
    TempFolder program;
    const ChildRun run = RunInChild(
        start.Path(), {},
        [](HeadlessBackend& backend) {
            backend.At(backend.NowMs() + 200, [&backend] { backend.PostClose(); });
        },
        [&program] { RunSmallProgram(program.Path(), Ending::CloseWindow); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadLines(program / "Log.txt").back(), "DxClose launched");
    EXPECT_TRUE(std::filesystem::is_empty(start.Path()));
}

TEST(ProgramEnd, ALogLinkAnotherUserPlantedInASharedFolderIsNeverWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may act as two users";
    constexpr uid_t kPlayer = 4242;
    // A shared folder as /tmp is, where the player may not remove what someone else put there,
    // and that someone's link under the log's name to a file of the player's.
    TempFolder shared;
    TempFolder home;
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    ASSERT_EQ(::chown(home.Path().c_str(), kPlayer, kPlayer), 0);
    const std::string precious = home / "precious";
    WriteTextFile(precious, "precious");
    ASSERT_EQ(::chown(precious.c_str(), kPlayer, kPlayer), 0);
    ASSERT_EQ(::symlink(precious.c_str(), (shared / "Log.txt").c_str()), 0);
    const ChildRun run = RunInChild(
        shared.Path(), {},
        [](HeadlessBackend& backend) {
            backend.At(backend.NowMs() + 200, [&backend] { backend.PostClose(); });
        },
        [&shared] {
            if (::setegid(kPlayer) != 0 || ::seteuid(kPlayer) != 0) ::_exit(2);
            std::freopen("/dev/null", "w", stderr);
            RunSmallProgram(shared.Path(), Ending::CloseWindow);
        });
    EXPECT_EQ(run.exitCode, kNormalExitCode);
    EXPECT_EQ(ReadTextFile(precious), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "Log.txt"));
}

TEST(ProgramEnd, ALogThatCannotBeCreatedLeavesTheProgramRunningWithoutOne) {
    TempFolder folder;
    // A folder under the log's name cannot be removed to make room for it.
    ASSERT_TRUE(CreateDirectory(folder / "Log.txt"));
    EXPECT_EQ(RunEnding(folder, Ending::PopLastMode).exitCode, kNormalExitCode);
    EXPECT_EQ(ReadTextFile(folder / "stderr.txt"),
              "Can't create the log " + folder.Path() + "/Log.txt: running without a log\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Log.txt"));
}

} // namespace
