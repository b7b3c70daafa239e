// The backend players run: SDL2 window and the way frames reach it, input, clock and audio
// device.
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/PixelFormat.h"
#include "platform/sdl/Cp1251.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPresenter.h"

namespace {

// PELLORIN_WINDOWED=1 shows the frame in an ordinary window of its own size, for debugging.
constexpr const char* kWindowedVariable = "PELLORIN_WINDOWED";
constexpr int kDisplayDepth = 16;
constexpr int kEventBatch = 64;

// The command line's choice wins over the environment's; full screen is the default.
bool StartsWindowed() {
    switch (ChosenStartWindow()) {
    case StartWindow::Windowed:
        return true;
    case StartWindow::FullScreen:
        return false;
    case StartWindow::Default:
        break;
    }
    const char* value = std::getenv(kWindowedVariable);
    return value && std::strcmp(value, "1") == 0;
}

void ReportSdlError(const char* what) {
    std::fprintf(stderr, "%s failed: %s\n", what, SDL_GetError());
}

// PELLORIN_PRESENT=renderer or =surface overrides how frames reach the window.
constexpr const char* kPresentVariable = "PELLORIN_PRESENT";
// Whether this machine's renderer draws in software, as a child process found out: kept beside
// the program's settings (the player folder's twin when there is one), so only the first start
// on a machine with a GPU device pays for the question.
constexpr const char* kRendererMemory = "inf\\renderer.txt";
constexpr int kFallbackRefreshHz = 60;
constexpr uint32_t kMicrosPerSecond = 1000000;
// Where SDL cannot sleep until an event comes, the longest a wait sleeps before input is looked
// for again.
constexpr uint32_t kPollingWaitMs = 5;

PresentPath RequestedPresentPath() {
    const char* value = std::getenv(kPresentVariable);
    if (!value) return PresentPath::Automatic;
    if (std::strcmp(value, "renderer") == 0) return PresentPath::Renderer;
    if (std::strcmp(value, "surface") == 0) return PresentPath::WindowSurface;
    return PresentPath::Automatic;
}

} // namespace

struct SdlBackend::State {
    bool videoStarted = false;
    // The video driver lets SDL sleep until an event comes; the others only poll.
    bool eventsWaitable = false;
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlPresenter> presenter;
    int frameWidth = kDefaultFrameWidth;
    int frameHeight = kDefaultFrameHeight;
    uint32_t refreshMicros = kMicrosPerSecond / kFallbackRefreshHz;
    SdlInputTranslator input;
    bool windowed = false;
    bool swallowEnterUp = false; // the release of the Enter that switched the window

    SDL_AudioDeviceID audioDevice = 0;
    int audioChannels = 0;
    AudioCallback audioCallback;

    // Pointer events come in window pixels unless SDL's renderer has already turned those of
    // this window into frame pixels; drivers that move the pointer without a window under it
    // (warping on the dummy and offscreen drivers) always leave window pixels.
    void ToFrameCoordinates(SDL_Event& event) const {
        if (!presenter) return;
        const Uint32 ours = SDL_GetWindowID(window);
        const bool converted = presenter->EventsInFrameCoordinates();
        int* x = nullptr;
        int* y = nullptr;
        if (event.type == SDL_MOUSEMOTION && !(converted && event.motion.windowID == ours)) {
            x = &event.motion.x;
            y = &event.motion.y;
        } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                   !(converted && event.button.windowID == ours)) {
            x = &event.button.x;
            y = &event.button.y;
        }
        if (!x) return;
        const Point frame = presenter->ToFrame(*x, *y);
        *x = frame.x;
        *y = frame.y;
    }

    // Alt+Enter switches between full screen and a window of the frame's size at any moment.
    // The keys belong to the switch: neither the press nor its release reaches the engine, so
    // a game in play is not paused by them. The presenter repaints on the size change.
    bool SwitchesWindow(const SDL_Event& event) {
        if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
        const SDL_Keycode key = event.key.keysym.sym;
        if (key != SDLK_RETURN && key != SDLK_KP_ENTER) return false;
        if (event.type == SDL_KEYUP) {
            const bool ours = swallowEnterUp;
            swallowEnterUp = false;
            return ours;
        }
        if (!(event.key.keysym.mod & KMOD_ALT) || !window) return false;
        if (!event.key.repeat) SwitchWindow(!windowed);
        swallowEnterUp = true;
        return true;
    }

    void SwitchWindow(bool toWindow) {
        windowed = toWindow;
        SDL_SetWindowFullscreen(window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (windowed) {
            SDL_SetWindowSize(window, frameWidth, frameHeight);
            SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        // In full screen the pointer stays on this screen; a window lets it leave.
        SDL_SetWindowGrab(window, windowed ? SDL_FALSE : SDL_TRUE);
    }

    // The display's refresh, once the window is on one; 60 Hz where SDL cannot tell.
    void ReadRefreshRate() {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window);
        const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                           mode.refresh_rate > 0;
        refreshMicros = kMicrosPerSecond / (known ? mode.refresh_rate : kFallbackRefreshHz);
    }

    // Runs on SDL's audio thread.
    static void AudioThunk(void* userdata, Uint8* stream, int length) {
        auto* state = static_cast<State*>(userdata);
        const int frameBytes = static_cast<int>(sizeof(int16_t)) * state->audioChannels;
        std::memset(stream, 0, static_cast<size_t>(length));
        if (!state->audioCallback || frameBytes <= 0) return;
        // Nothing may unwind into SDL's audio thread: a failing mixer plays silence.
        try {
            state->audioCallback(reinterpret_cast<int16_t*>(stream), length / frameBytes);
        } catch (...) {
            std::memset(stream, 0, static_cast<size_t>(length));
        }
    }

    void DestroyVideo() {
        presenter.reset();
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }
};

namespace {

// Set once the X server is gone: from then on every call into the video side would fail or
// block, so the way out leaves it alone.
bool displayConnectionLost = false;

// Xlib calls this when the connection to the X server breaks; its own handler would end the
// process with exit(), whose clean-up then waits for the dead server for ever and leaves the game
// in progress unsaved.
int XConnectionLost(void* /*display*/) {
    displayConnectionLost = true;
    DisplayLost();
}

// The X library is the one SDL already loaded; nothing is linked for it. Other video drivers
// keep their own behaviour.
void WatchXConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        set(XConnectionLost);
}

// When no display answers, SDL falls back to drivers that show nothing; a game started that way
// would run unseen and never end. Those drivers serve only whoever names them in SDL_VIDEODRIVER
// (the tests, the headless checks).
bool ShowsNothingUnasked() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::getenv("SDL_VIDEODRIVER")) return false;
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, unseen) == 0) return true;
    return false;
}

bool DriverWaitsForEvents() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

} // namespace

SdlBackend::SdlBackend() : state_(std::make_unique<State>()) {}

SdlBackend::~SdlBackend() {
    CloseAudio();
    if (displayConnectionLost) return;
    state_->DestroyVideo();
    SDL_Quit();
}

bool SdlBackend::CreateMainWindow(const std::string& title) {
    State& s = *state_;
    const std::string utf8Title = Cp1251ToUtf8(title);
    if (s.window) {
        SDL_SetWindowTitle(s.window, utf8Title.c_str());
        return true;
    }
    if (!s.videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            ReportSdlError("SDL_InitSubSystem(video)");
            return false;
        }
        if (ShowsNothingUnasked()) {
            std::fputs("No display to show the window on: start the program inside a desktop "
                       "session (DISPLAY or WAYLAND_DISPLAY set).\n",
                       stderr);
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return false;
        }
        s.videoStarted = true;
        s.eventsWaitable = DriverWaitsForEvents();
        WatchXConnection();
    }
    // The frame is scaled to the screen; smoothing reads better than uneven pixel doubling.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    const bool windowed = StartsWindowed();
    s.windowed = windowed;
    const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.window = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                s.frameWidth, s.frameHeight, flags);
    if (!s.window) {
        ReportSdlError("SDL_CreateWindow");
        return false;
    }
    s.presenter = CreatePresenter(s.window, s.frameWidth, s.frameHeight, RequestedPresentPath(),
                                  kRendererMemory);
    if (!s.presenter) {
        s.DestroyVideo();
        return false;
    }
    s.ReadRefreshRate();
    std::fprintf(stderr, "Frames reach the screen through the %s, at most %u a second\n",
                 s.presenter->Description().c_str(),
                 static_cast<unsigned>(kMicrosPerSecond / s.refreshMicros));
    // The engine draws its own pointer; in full screen the pointer stays on this screen, as
    // it did when the program owned the display.
    SDL_ShowCursor(SDL_DISABLE);
    if (!windowed) SDL_SetWindowGrab(s.window, SDL_TRUE);
    SDL_StartTextInput();
    s.input.SetFrameSize(s.frameWidth, s.frameHeight);
    return true;
}

bool SdlBackend::SetDisplayMode(int width, int height, int bitsPerPixel) {
    // The desktop keeps its own mode; the frame is scaled onto it.
    if (width <= 0 || height <= 0 || bitsPerPixel != kDisplayDepth) return false;
    State& s = *state_;
    if (width == s.frameWidth && height == s.frameHeight) return true;
    s.frameWidth = width;
    s.frameHeight = height;
    s.input.SetFrameSize(width, height);
    return !s.presenter || s.presenter->SetFrameSize(width, height);
}

PixelFormat SdlBackend::DisplayFormat() const {
    return kFormat565;
}

void SdlBackend::PumpEvents(std::vector<BackendEvent>& out) {
    State& s = *state_;
    if (!s.videoStarted) return;
    SDL_PumpEvents();
    // Only what is queued now: a key-down and the text it typed are queued together, so the
    // translation sees both in this batch.
    SDL_Event events[kEventBatch];
    for (;;) {
        const int count =
            SDL_PeepEvents(events, kEventBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < count; ++i) {
            if (s.SwitchesWindow(events[i])) continue;
            s.ToFrameCoordinates(events[i]);
            if (s.presenter) s.presenter->Notice(events[i]);
            if (events[i].type == SDL_WINDOWEVENT &&
                events[i].window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                s.ReadRefreshRate();
            s.input.Translate(events[i], out);
        }
        if (count < kEventBatch) break;
    }
    s.input.Flush(out);
}

void SdlBackend::Present(const uint16_t* pixels, int width, int height,
                         const std::vector<Rect>& changed) {
    State& s = *state_;
    if (!s.presenter || !pixels || width <= 0 || height <= 0) return;
    if ((width != s.frameWidth || height != s.frameHeight) &&
        !SetDisplayMode(width, height, kDisplayDepth))
        return;
    s.presenter->Present(pixels, width, height, changed);
}

DoubleClickLimits SdlBackend::DoubleClick() const {
    // SDL's own limits: its hints when set (or the variables of the same names), else what SDL
    // itself uses on this platform.
    DoubleClickLimits limits;
    if (const char* time = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME); time && *time)
        limits.timeMs = static_cast<uint32_t>(std::max(0, std::atoi(time)));
    if (const char* radius = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS); radius && *radius)
        limits.radius = std::max(0, std::atoi(radius));
    return limits;
}

uint32_t SdlBackend::RefreshMicros() const {
    return state_->refreshMicros;
}

uint32_t SdlBackend::PresentMicros() const {
    return state_->refreshMicros;
}

std::string SdlBackend::Presentation() const {
    return state_->presenter ? state_->presenter->Description() : "none";
}

bool SdlBackend::ReadShownPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    return state_->presenter && state_->presenter->ReadShown(pixels, width, height);
}

void SdlBackend::WarpPointer(int x, int y) {
    State& s = *state_;
    if (!s.window || !s.presenter) return;
    const Point target = ClampToFrame(x, y, s.frameWidth, s.frameHeight);
    const Point window = s.presenter->ToWindow(target.x, target.y);
    SDL_WarpMouseInWindow(s.window, window.x, window.y);
}

void SdlBackend::SetSystemCursorVisible(bool visible) {
    if (state_->videoStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::ShowMessageBox(const std::string& caption, const std::string& text) {
    const std::string utf8Caption = Cp1251ToUtf8(caption);
    const std::string utf8Text = Cp1251ToUtf8(text);
    // The engine shows a message box only when something has failed.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Caption.c_str(), utf8Text.c_str(),
                                 state_->window) == 0)
        return;
    // No display to show it on: the terminal is the next best reader.
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
}

bool SdlBackend::NumLockOn() const {
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

uint64_t SdlBackend::PerformanceCounter() {
    return SDL_GetPerformanceCounter();
}

uint64_t SdlBackend::PerformanceFrequency() const {
    return SDL_GetPerformanceFrequency();
}

uint32_t SdlBackend::TickCount() {
    return SDL_GetTicks();
}

void SdlBackend::Sleep(uint32_t milliseconds) {
    SDL_Delay(milliseconds);
}

void SdlBackend::WaitForEvents(uint32_t milliseconds) {
    if (!state_->videoStarted) {
        SDL_Delay(milliseconds);
        return;
    }
    if (!state_->eventsWaitable) {
        // SDL would look for events every millisecond here; a short sleep costs less.
        SDL_Delay(std::min(milliseconds, kPollingWaitMs));
        return;
    }
    // With no event to fill in, SDL only waits on the display connection and leaves what
    // arrived in its queue.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

bool SdlBackend::OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioCallback callback) {
    State& s = *state_;
    if (!callback || wanted.channels <= 0) return false;
    CloseAudio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportSdlError("SDL_InitSubSystem(audio)");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = wanted.frequency;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(wanted.channels);
    want.samples = static_cast<Uint16>(wanted.bufferFrames);
    want.callback = State::AudioThunk;
    want.userdata = &s;
    SDL_AudioSpec have{};
    // The format and channel count are what the callback writes; rate and buffer may differ
    // and are reported back.
    s.audioCallback = std::move(callback);
    s.audioChannels = wanted.channels;
    s.audioDevice =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (s.audioDevice == 0) {
        ReportSdlError("SDL_OpenAudioDevice");
        s.audioCallback = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    obtained.frequency = have.freq;
    obtained.channels = have.channels;
    obtained.bufferFrames = have.samples;
    SDL_PauseAudioDevice(s.audioDevice, 0);
    return true;
}

void SdlBackend::CloseAudio() {
    State& s = *state_;
    if (s.audioDevice == 0) return;
    SDL_CloseAudioDevice(s.audioDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioDevice = 0;
    s.audioCallback = nullptr;
}

void SdlBackend::LockAudio() {
    if (state_->audioDevice != 0) SDL_LockAudioDevice(state_->audioDevice);
}

void SdlBackend::UnlockAudio() {
    if (state_->audioDevice != 0) SDL_UnlockAudioDevice(state_->audioDevice);
}

void SdlBackend::ExitProcess(int code) {
    CloseAudio();
    if (!displayConnectionLost) {
        state_->DestroyVideo();
        SDL_Quit();
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // No destructors of statics: the engine's globals may still refer to one another, and
    // this backend is one of them.
    _exit(code);
}
