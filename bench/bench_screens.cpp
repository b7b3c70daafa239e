// The game's start and the first opening of each screen, on the headless backend in a fresh
// program folder: the CPU the program took to reach the start menu, its peak resident memory, and
// for each screen opened from the menu the CPU and the (virtual) time from the click until it is
// the current screen, the first time and the second. A first opening that costs much more than
// the second is a pause the player sees. The window system's share (SDL, X, GL) is not here:
// bench/startup_footprint.py measures the real window.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "display/DxUse.h"
#include "frame/ProgramFrame.h"
#include "game/GameModes.h"
#include "game/Pellorin.h"
#include "game/Random.h"
#include "game/UAttention.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UOptions.h"
#include "game/UStartMenu.h"
#include "platform/Keys.h"
#include "resources/data5.h"
#include "support/ProgramRun.h"

namespace {

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Calls `action` on the first virtual millisecond at which `target` is the current screen.
void OnceCurrent(HeadlessBackend& backend, std::function<tmode*()> target,
                 std::function<void()> action) {
    backend.At(backend.NowMs() + 1, [&backend, target, action] {
        if (CurrentMode() == target())
            action();
        else
            OnceCurrent(backend, target, action);
    });
}

// Runs `open`, then notes "<label> <cpu ms> <virtual ms>" once `target` is the current screen,
// and calls `next`.
void TimeOpening(HeadlessBackend& backend, const std::string& label, std::function<tmode*()> target,
                 const std::function<void()>& open, std::function<void()> next) {
    const double cpu = CpuMs();
    const uint32_t at = backend.NowMs();
    open();
    OnceCurrent(backend, target, [&backend, label, cpu, at, next] {
        std::ostringstream line;
        line << label << ' ' << CpuMs() - cpu << ' ' << backend.NowMs() - at;
        Note(line.str());
        next();
    });
}

// Opens a screen of the start menu by its button, and goes back to the menu once it settled.
void OpenAndLeave(HeadlessBackend& backend, const std::string& label, int button,
                  std::function<tmode*()> target, int backButton, std::function<void()> next) {
    TimeOpening(
        backend, label, target, [&backend, button] { ClickButton(backend, StartMenuMode, button); },
        [&backend, target, backButton, next] {
            WhenCurrent(backend, target, [&backend, target, backButton, next] {
                ClickButton(backend, target(), backButton);
                WhenCurrent(backend, StartMenuMode, next);
            });
        });
}

void Script(HeadlessBackend& backend) {
    WhenCurrent(backend, StartMenuMode, [&backend] {
        Note("start " + std::to_string(CpuMs()));
        Note("peak_at_menu " + std::to_string(PeakResidentKiB()));
        const auto hiscores = [] { return static_cast<tmode*>(HiScoresMode); };
        const auto options = [] { return static_cast<tmode*>(OptionsMode); };
        const auto attention = [] { return static_cast<tmode*>(AttentionMode); };
        const auto main = [] { return static_cast<tmode*>(MainMode); };
        static std::function<void()> steps[6];
        steps[0] = [&backend, hiscores] {
            OpenAndLeave(backend, "Hiscores_first", kHiscoresButton, hiscores,
                         tHiScoresMode::kBackButton, steps[1]);
        };
        steps[1] = [&backend, options] {
            OpenAndLeave(backend, "Options_first", kOptionsButton, options,
                         tOptionsMode::kBackButton, steps[2]);
        };
        steps[2] = [&backend, hiscores] {
            OpenAndLeave(backend, "Hiscores_again", kHiscoresButton, hiscores,
                         tHiScoresMode::kBackButton, steps[3]);
        };
        steps[3] = [&backend, options] {
            OpenAndLeave(backend, "Options_again", kOptionsButton, options,
                         tOptionsMode::kBackButton, steps[4]);
        };
        // A fresh folder: the first game shows its one-time notice, then the game itself.
        steps[4] = [&backend, attention, main] {
            TimeOpening(
                backend, "Attention_first", attention,
                [&backend] { ClickButton(backend, StartMenuMode, kNewGameButton); },
                [&backend, attention, main] {
                    WhenCurrent(backend, attention, [&backend, main] {
                        TimeOpening(
                            backend, "Main_first", main,
                            [&backend] { backend.PostKey(VK_SPACE, ' '); }, steps[5]);
                    });
                });
        };
        steps[5] = [] {
            Note("peak_at_end " + std::to_string(PeakResidentKiB()));
            EndRun();
        };
        steps[0]();
    });
}

void BM_StartAndFirstOpenings(benchmark::State& state) {
    for (auto _ : state) {
        TempFolder folder;
        PrepareProgramFolder(folder);
        const ChildRun run = RunProgramBody(folder, Script, [&folder] {
            InitUnits(folder.Path());
            const WindowHandle window = StartProgramBody(folder.Path(), GameStart());
            SeedRandom();
            FirstMode = InitialGameMode();
            DxInit(window);
            RunMainLoop();
        });
        if (run.exitCode != 0 || run.timedOut) {
            state.SkipWithError("the run did not reach its end");
            return;
        }
        for (const std::string& note : Notes(folder)) {
            std::istringstream fields(note);
            std::string label;
            double cpu = 0;
            double virtualMs = -1;
            fields >> label >> cpu >> virtualMs;
            if (label.rfind("peak_", 0) == 0) {
                state.counters[label + "_MiB"] += cpu / 1024.0;
            } else if (label == "start") {
                state.counters["start_cpu_ms"] += cpu;
            } else {
                state.counters[label + "_cpu_ms"] += cpu;
                state.counters[label + "_ms"] += virtualMs;
            }
        }
    }
    for (auto& [name, counter] : state.counters)
        counter = benchmark::Counter(counter.value, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartAndFirstOpenings)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
