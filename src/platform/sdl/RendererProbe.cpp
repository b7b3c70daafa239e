// What the best SDL renderer draws on: asked of the renderer itself, of the device nodes, of a
// child process, or of what an earlier start remembered.
#include "platform/sdl/RendererProbe.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel.h"

extern char** environ;

namespace {

constexpr unsigned kGlRenderer = 0x1F01; // the GL_RENDERER query of glGetString
// SDL renderers whose names start with this draw through GL, and only for them is the GL driver
// asked what it runs on.
constexpr const char* kOpenGlPrefix = "opengl";
constexpr const char* kSoftwareRendererName = "software";
// Names GL drivers give themselves when they rasterise on the CPU.
constexpr const char* kSoftwareGlDrivers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                              "swr"};

// Set in the environment of the child that answers the probe.
constexpr const char* kProbeVariable = "PELLORIN_RENDERER_PROBE";
// The first line of the child's answer is exactly one of these two words; ParseVerdict rejects
// anything else.
constexpr const char* kSoftwareAnswer = "software";
constexpr const char* kGpuAnswer = "gpu";
// Longer than any driver takes to make a renderer; a child that hangs is not waited for.
constexpr int kProbeTimeoutMs = 10000;
constexpr int kProbeWindowSize = 16;

// Casting to unsigned char before tolower keeps bytes above 127 from being passed as negative
// values, which tolower does not accept.
std::string Lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The renderer string of the current GL context, "" when there is none.
std::string CurrentGlRenderer() {
    if (!SDL_GL_GetCurrentContext()) return "";
    using GetString = const unsigned char* (*)(unsigned);
    // glGetString is fetched through SDL rather than called directly.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return "";
    const unsigned char* text = getString(kGlRenderer);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The child's side: runs before the program's own start, answers on its standard output and
// ends, so nothing of the program itself runs in it.
__attribute__((constructor)) void AnswerRendererProbe() {
    // Every ordinary start returns here at once; only a process started with the variable set to
    // exactly 1 goes on.
    const char* asked = std::getenv(kProbeVariable);
    if (!asked || std::strcmp(asked, "1") != 0) return;
    // Stays 1 unless an answer was written and flushed, and the parent discards any answer from a
    // child that does not exit with 0.
    int code = 1;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window =
            SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             kProbeWindowSize, kProbeWindowSize, SDL_WINDOW_HIDDEN);
        // The same choice of renderer the program itself would make, so the answer speaks for it.
        SDL_Renderer* renderer = window ? CreateBestRenderer(window) : nullptr;
        if (renderer) {
            std::string what;
            const bool software = DrawsInSoftware(renderer, what);
            std::printf("%s\n%s\n", software ? kSoftwareAnswer : kGpuAnswer, what.c_str());
            code = std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    // No clean-up: the process ends here, and the program's own exit handlers are not its.
    _exit(code);
}

// The first line must be one of the two answers; the rest, without trailing line ends, names the
// renderer. "gpu\nopengl on X\n" gives {false, "opengl on X"}; text with no line end gives
// nullopt.
std::optional<RendererVerdict> ParseVerdict(const std::string& text) {
    const size_t end = text.find('\n');
    if (end == std::string::npos) return std::nullopt;
    const std::string answer = text.substr(0, end);
    if (answer != kSoftwareAnswer && answer != kGpuAnswer) return std::nullopt;
    std::string what = text.substr(end + 1);
    while (!what.empty() && (what.back() == '\n' || what.back() == '\r'))
        what.pop_back();
    return RendererVerdict{answer == kSoftwareAnswer, what};
}

// Reads the child's answer until it closes its end or the time is up.
bool ReadAnswer(int fd, std::string& text) {
    // One deadline for the whole read, so several short arrivals cannot stretch the wait past the
    // timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
    char buffer[256];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        // An interrupted poll or read is retried with the time that is left.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // End of file means the child closed its output, normally by ending, and counts as an
        // answer; a read error does not.
        if (got <= 0) return got == 0;
        text.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace

// Tries accelerated with vsync, accelerated without it, then software, and returns the first that
// SDL makes; nullptr only when all three fail.
SDL_Renderer* CreateBestRenderer(SDL_Window* window) {
    const Uint32 attempts[] = {
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
        SDL_RENDERER_ACCELERATED,
        SDL_RENDERER_SOFTWARE,
    };
    for (Uint32 flags : attempts)
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags)) return renderer;
    std::fprintf(stderr, "SDL_CreateRenderer failed: %s\n", SDL_GetError());
    return nullptr;
}

bool DrawsInSoftware(SDL_Renderer* renderer, std::string& what) {
    SDL_RendererInfo info{};
    // Without renderer info the renderer is taken as not drawing in software.
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        what = "unknown renderer";
        return false;
    }
    what = info.name ? info.name : "unnamed renderer";
    if ((info.flags & SDL_RENDERER_SOFTWARE) || what == kSoftwareRendererName) return true;
    // Renderers that are neither software nor GL are taken as drawing on a GPU, as is a GL one
    // whose driver string cannot be read.
    if (!StartsWith(what, kOpenGlPrefix)) return false;
    const std::string driver = CurrentGlRenderer();
    if (driver.empty()) return false;
    what += " on " + driver;
    // Matched as lowered substrings, so a driver string like "llvmpipe (LLVM ...)" counts as
    // software.
    const std::string lowered = Lowered(driver);
    return std::any_of(std::begin(kSoftwareGlDrivers), std::end(kSoftwareGlDrivers),
                       [&](const char* name) { return lowered.find(name) != std::string::npos; });
}

std::vector<std::string> GpuDeviceNodes(const std::string& devices) {
    std::vector<std::string> nodes;
    // With numbered set, an entry is kept only if non-empty digits follow the prefix: nvidia0
    // stays, nvidiactl and a bare nvidia are dropped; render nodes need only the prefix. A folder
    // that cannot be opened adds nothing.
    const auto collect = [&nodes](const std::string& folder, const char* prefix, bool numbered) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return;
        const size_t length = std::strlen(prefix);
        while (dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strncmp(name, prefix, length) != 0) continue;
            // nvidiactl and nvidia-modeset come with the driver even where no card is present.
            if (numbered && !(name[length] && std::all_of(name + length, name + std::strlen(name),
                                                          [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })))
                continue;
            nodes.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    };
    collect(devices + "/dri", "renderD", false);
    collect(devices, "nvidia", true);
    // Sorted so the setting built from the list stays the same between starts whatever order
    // readdir gives.
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

std::optional<RendererVerdict> ProbeRendererInChild() {
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child; only the write end reaches it, as the standard
    // output that dup2 makes of it.
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::vector<std::string> variables;
    // Any probe variable already present is dropped before the "=1" one is added, so the child
    // sees it once.
    for (char** variable = environ; *variable; ++variable)
        if (!StartsWith(*variable, kProbeVariable)) variables.emplace_back(*variable);
    variables.push_back(std::string(kProbeVariable) + "=1");
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    char name[] = "pellorin-renderer-probe";
    char* arguments[] = {name, nullptr};
    pid_t child = 0;
    // /proc/self/exe starts this same program again, and its constructor answers before the
    // program's own start.
    const int spawned = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments,
                                      environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return std::nullopt;
    }
    std::string text;
    const bool answered = ReadAnswer(ends[0], text);
    ::close(ends[0]);
    // A child that gave no answer in time is killed, and every child is waited for so none is left
    // unreaped.
    if (!answered) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!answered || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ParseVerdict(text);
}

// Devices, video driver and display variables in one line, e.g. "devices /dev/dri/renderD128;
// video x11; DISPLAY :0"; line ends become spaces since the setting is the memory file's first
// line.
std::string RendererSetting(const std::vector<std::string>& gpuNodes) {
    std::string setting = "devices";
    for (const std::string& node : gpuNodes)
        setting += " " + node;
    const char* driver = SDL_GetCurrentVideoDriver();
    setting += std::string("; video ") + (driver ? driver : "none");
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* value = std::getenv(variable))
            setting += std::string("; ") + variable + " " + value;
    for (char& c : setting)
        if (c == '\n' || c == '\r') c = ' ';
    return setting;
}

std::optional<RendererVerdict> RememberedVerdict(const std::string& memoryFile,
                                                 const std::string& setting) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(memoryFile, bytes)) return std::nullopt;
    const std::string text(bytes.begin(), bytes.end());
    const size_t end = text.find('\n');
    // The first line must equal the setting exactly, so a changed device, driver or display asks
    // the child again.
    if (end == std::string::npos || text.compare(0, end, setting) != 0) return std::nullopt;
    return ParseVerdict(text.substr(end + 1));
}

void RememberVerdict(const std::string& memoryFile, const std::string& setting,
                     const RendererVerdict& verdict) {
    // Three lines, setting, answer word and renderer name, in the layout RememberedVerdict reads
    // back.
    const std::string text = setting + "\n" + (verdict.software ? kSoftwareAnswer : kGpuAnswer) +
                             "\n" + verdict.what + "\n";
    // Not remembered, the probe only runs again at the next start.
    WriteFileAtomically(memoryFile, text.data(), text.size());
}

// No GPU device node means software with no probe and no file; otherwise a verdict remembered for
// the same setting, else a fresh probe, which is remembered only when it gave an answer.
std::optional<RendererVerdict> MachineRendererVerdict(const std::string& memoryFile) {
    const std::vector<std::string> nodes = GpuDeviceNodes();
    if (nodes.empty()) return RendererVerdict{true, ""};
    const std::string setting = RendererSetting(nodes);
    if (auto remembered = RememberedVerdict(memoryFile, setting)) return remembered;
    std::optional<RendererVerdict> probed = ProbeRendererInChild();
    if (probed) RememberVerdict(memoryFile, setting, *probed);
    return probed;
}
