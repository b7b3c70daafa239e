// How the sdl backend learns that the renderer would draw in software without loading a GL
// driver into the program: in a real X server (Xvfb, whose GL is Mesa's software rasteriser),
// the window surface is chosen with no GL library mapped, the child's answer is the one the
// renderer gives itself, and a remembered answer serves only the setting it was found in.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "platform/sdl/RendererProbe.h"
#include "platform/sdl/SdlBackend.h"
#include "support/Harness.h"

extern char** environ;

// SDL's X11 driver starts D-Bus, whose library keeps an allocation it never frees: not ours to
// report in the sanitizer build.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so";
}

namespace {

// The libraries a GL driver brings along where it rasterises on the CPU.
const std::regex kGlLibrary("libLLVM|swrast|libGLX_mesa|_dri\\.so|libgallium");

// The GL libraries in this process's mappings, one a line.
std::string GlLibrariesMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::string found;
    while (std::getline(maps, line)) {
        const std::string library = line.substr(line.find('/') == std::string::npos ? line.size() : line.find('/'));
        if (std::regex_search(library, kGlLibrary) && found.find(library + "\n") == std::string::npos)
            found += library + "\n";
    }
    return found;
}

// An X server of its own on a display number it picks, for the whole suite.
class RealXServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        int ends[2];
        if (::pipe(ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = "Xvfb";
        char displayFd[] = "-displayfd";
        char three[] = "3";
        char screen[] = "-screen";
        char zero[] = "0";
        char size[] = "1024x768x24";
        char noTcp[] = "-nolisten";
        char tcp[] = "tcp";
        char* arguments[] = {program, displayFd, three, screen, zero, size, noTcp, tcp, nullptr};
        const bool spawned =
            ::posix_spawnp(&server_, "Xvfb", &actions, nullptr, arguments, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        std::string number;
        char c = 0;
        while (spawned && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        if (number.empty()) {
            StopServer();
            return;
        }
        display_ = ":" + number;
    }
    static void TearDownTestSuite() { StopServer(); }

    void SetUp() override {
        if (display_.empty()) GTEST_SKIP() << "no Xvfb to run an X server";
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("PELLORIN_PRESENT");
        unsetenv("PELLORIN_WINDOWED");
    }

    static void StopServer() {
        if (server_ <= 0) return;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        server_ = 0;
    }

    static inline pid_t server_ = 0;
    static inline std::string display_;
};

class WindowSurfaceTest : public RealXServer, public ::testing::WithParamInterface<const char*> {};
INSTANTIATE_TEST_SUITE_P(ChosenAndForced, WindowSurfaceTest, ::testing::Values("", "surface"));

TEST_P(WindowSurfaceTest, TheWindowSurfacePathMapsNoGlLibrary) {
    if (*GetParam()) setenv("PELLORIN_PRESENT", GetParam(), 1);
    // Mappings stay for the life of the process: each case runs in its own, as ctest runs them.
    ASSERT_EQ(GlLibrariesMapped(), "") << "an earlier case of this process loaded GL";
    TempFolder folder;
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0); // where a remembered answer would go
    SdlBackend backend;
    ASSERT_TRUE(backend.CreateMainWindow("Pellorin"));
    const std::string path = backend.Presentation();
    if (path.rfind("window surface", 0) != 0)
        GTEST_SKIP() << "this machine's renderer runs on a GPU: " << path;
    EXPECT_EQ(GlLibrariesMapped(), "") << path;
}

// What the best renderer says of itself when this process makes it, found in a forked child so
// that the driver loaded for it (and what it never frees) stays there.
RendererVerdict VerdictOfARendererMadeHere() {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string text = "none";
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
            SDL_Renderer* renderer = window ? CreateBestRenderer(window) : nullptr;
            std::string what;
            if (renderer) text = (DrawsInSoftware(renderer, what) ? "1" : "0") + what;
        }
        const bool written = ::write(ends[1], text.data(), text.size()) == ssize_t(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    if (text.empty() || text == "none") return {false, "no renderer"};
    return {text[0] == '1', text.substr(1)};
}

TEST_F(RealXServer, TheChildAnswersWhatTheRendererSaysOfItselfAndLoadsNoGlHere) {
    const std::optional<RendererVerdict> probed = ProbeRendererInChild();
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(GlLibrariesMapped(), "");
    EXPECT_EQ(*probed, VerdictOfARendererMadeHere());
}

TEST(RendererMemory, ARememberedAnswerServesOnlyTheSettingItWasFoundIn) {
    TempFolder folder;
    const std::string file = folder / "inf/renderer.txt";
    const RendererVerdict llvmpipe{true, "opengl on llvmpipe (LLVM 15.0.6, 256 bits)"};
    EXPECT_FALSE(RememberedVerdict(file, "devices /dev/dri/renderD128").has_value());
    RememberVerdict(file, "devices /dev/dri/renderD128", llvmpipe);
    EXPECT_EQ(RememberedVerdict(file, "devices /dev/dri/renderD128"), llvmpipe);
    EXPECT_FALSE(RememberedVerdict(file, "devices /dev/dri/renderD129").has_value());
    EXPECT_FALSE(RememberedVerdict(file, "devices /dev/dri/renderD12").has_value());

    const RendererVerdict gpu{false, "opengl on AMD Radeon"};
    RememberVerdict(file, "devices /dev/dri/renderD129", gpu);
    EXPECT_EQ(RememberedVerdict(file, "devices /dev/dri/renderD129"), gpu);

    // A damaged file is no answer: the probe runs again.
    for (const char* damaged : {"", "devices /dev/dri/renderD128\n", "devices /dev/dri/renderD128\nmaybe\nx\n"}) {
        WriteTextFile(file, damaged);
        EXPECT_FALSE(RememberedVerdict(file, "devices /dev/dri/renderD128").has_value()) << damaged;
    }
}

TEST(RendererMemory, TheSettingNamesTheDevicesTheDriverAndTheDisplay) {
    setenv("DISPLAY", ":7", 1);
    unsetenv("WAYLAND_DISPLAY");
    const std::string one = RendererSetting({"/dev/dri/renderD128"});
    EXPECT_NE(one, RendererSetting({"/dev/dri/renderD128", "/dev/nvidia0"}));
    EXPECT_NE(one.find(":7"), std::string::npos) << one;
    setenv("DISPLAY", ":8", 1);
    EXPECT_NE(one, RendererSetting({"/dev/dri/renderD128"}));
}

TEST(GpuDevices, RenderNodesAndNumberedDriverNodesCountControlNodesDoNot) {
    TempFolder devices;
    for (const char* node : {"dri/renderD128", "dri/card0", "dri/by-path/x", "nvidia0",
                             "nvidiactl", "nvidia-modeset", "nvidia-uvm", "null"})
        WriteTextFile(devices / node, "");
    EXPECT_EQ(GpuDeviceNodes(devices.Path()),
              (std::vector<std::string>{devices / "dri/renderD128", devices / "nvidia0"}));
    TempFolder none;
    WriteTextFile(none / "nvidiactl", "");
    EXPECT_TRUE(GpuDeviceNodes(none.Path()).empty());
}

} // namespace
