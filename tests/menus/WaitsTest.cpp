// Waiting for time to pass costs no processor time: the init screen's minimum time, the
// transitions and a modal question all sleep until the next frame instead of asking the clock
// over and over.
#include <gtest/gtest.h>

#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "modes/UMessage.h"

namespace {

// Share of virtual time the program slept; the rest went to reading the clock in loops (each
// read moves the virtual clock a little) and to the work itself.
double SleptShare(const std::string& note) {
    unsigned long long slept = 0, elapsed = 0;
    if (std::sscanf(note.c_str(), "%*s slept %llu of %llu", &slept, &elapsed) != 2 || elapsed == 0)
        return 0;
    return static_cast<double>(slept) / static_cast<double>(elapsed);
}

TEST(Waits, StartUpAndAModalQuestionSleepWhileTheyWait) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        const uint64_t started = backend.NowMicros();
        WhenCurrent(backend, StartMenuMode, [&backend, started] {
            Note("start slept " + std::to_string(backend.SleptMicros()) + " of " +
                 std::to_string(backend.NowMicros() - started));
            ClickButton(backend, StartMenuMode, kQuitButton);
            WhenCurrent(backend, MesMode, [&backend] {
                const uint64_t slept = backend.SleptMicros();
                const uint64_t start = backend.NowMicros();
                backend.At(backend.NowMs() + 2000, [&backend, slept, start] {
                    Note("question slept " + std::to_string(backend.SleptMicros() - slept) +
                         " of " + std::to_string(backend.NowMicros() - start));
                    backend.PostClose();
                });
            });
        });
    });
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    ASSERT_EQ(notes.size(), 2u) << ReadTextFile(folder / "notes.txt");
    // Loading and drawing take their share too; a loop that spins takes nearly all of it.
    EXPECT_GT(SleptShare(notes[0]), 0.8) << notes[0];
    EXPECT_GT(SleptShare(notes[1]), 0.8) << notes[1];
}

// A menu that nobody touches draws nothing; the program then waits for input or the next
// refresh instead of waking two hundred times a second, and input that comes during such a wait
// is taken the moment it comes.
TEST(Waits, AStillMenuWakesOncePerRefreshAndTakesInputTheMomentItComes) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            // Past the menu's fade-in, well before the demonstration starts.
            backend.At(backend.NowMs() + 1000, [&backend] {
                const int pumps = backend.PumpCount();
                backend.At(backend.NowMs() + 1000, [&backend, pumps] {
                    Note("pumps " + std::to_string(backend.PumpCount() - pumps));
                    const uint32_t moveAt = backend.NowMs() + 7;
                    backend.At(moveAt, [&backend] { backend.PostMouseMove(400, 300); });
                    backend.At(moveAt + 100, [&backend, moveAt] {
                        Note("taken " + std::to_string(backend.LastEventsTakenMicros() -
                                                       uint64_t{moveAt} * 1000));
                        backend.PostClose();
                    });
                });
            });
        });
    });
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    ASSERT_EQ(notes.size(), 2u) << ReadTextFile(folder / "notes.txt");
    int pumps = 0;
    ASSERT_EQ(std::sscanf(notes[0].c_str(), "pumps %d", &pumps), 1) << notes[0];
    // Sixty refreshes a second, each pass asking for events a few times.
    EXPECT_LE(pumps, 3 * 61) << notes[0];
    EXPECT_GE(pumps, 60) << "the menu must still run every refresh: " << notes[0];
    EXPECT_EQ(notes[1], "taken 0");
}

} // namespace
