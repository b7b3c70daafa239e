// The backend players run: SDL2 window, renderer and streaming texture, input, clock and
// audio device.
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/ddraw.h"
#include "platform/sdl/Cp1251.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlInput.h"
#include "platform/winapi.h"

namespace {

// PELLORIN_WINDOWED=1 shows the frame in an ordinary window of its own size, for debugging.
constexpr const char* kWindowedVariable = "PELLORIN_WINDOWED";
constexpr int kDisplayDepth = 16;
constexpr int kBytesPerPixel = 2;
constexpr int kEventBatch = 64;

bool WindowedRequested() {
    const char* value = std::getenv(kWindowedVariable);
    return value && std::strcmp(value, "1") == 0;
}

void ReportSdlError(const char* what) {
    std::fprintf(stderr, "%s failed: %s\n", what, SDL_GetError());
}

// Vsync paces presentation where the driver has it; a driver without acceleration (the dummy
// and offscreen video drivers, a bare X server) still gets the software renderer.
SDL_Renderer* CreateBestRenderer(SDL_Window* window) {
    const Uint32 attempts[] = {
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
        SDL_RENDERER_ACCELERATED,
        SDL_RENDERER_SOFTWARE,
    };
    for (Uint32 flags : attempts)
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags)) return renderer;
    ReportSdlError("SDL_CreateRenderer");
    return nullptr;
}

} // namespace

struct SdlBackend::State {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int frameWidth = kDefaultFrameWidth;
    int frameHeight = kDefaultFrameHeight;
    Uint32 textureFormat = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    // The texture no longer holds the last frame (new, or lost with the render device): the
    // next present uploads everything.
    bool textureStale = true;
    SdlInputTranslator input;

    SDL_AudioDeviceID audioDevice = 0;
    int audioChannels = 0;
    AudioCallback audioCallback;

    // The texture takes the window's own format, so drawing it to the screen is a plain
    // (scaled) copy; the frame's 5-6-5 pixels are converted as they are uploaded, and only
    // where they changed. A renderer that cannot make such a texture gets a 5-6-5 one.
    bool CreateTexture() {
        if (texture) SDL_DestroyTexture(texture);
        const Uint32 formats[] = {SDL_GetWindowPixelFormat(window), SDL_PIXELFORMAT_RGB565};
        texture = nullptr;
        for (Uint32 format : formats) {
            if (format == SDL_PIXELFORMAT_UNKNOWN) continue;
            texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frameWidth,
                                        frameHeight);
            textureFormat = format;
            if (texture) break;
        }
        textureWidth = texture ? frameWidth : 0;
        textureHeight = texture ? frameHeight : 0;
        textureStale = true;
        if (!texture) ReportSdlError("SDL_CreateTexture");
        return texture != nullptr;
    }

    // Shows the texture, letter-boxed in black.
    void Redraw() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer);
        if (texture && !textureStale) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    // SDL turns pointer positions into frame coordinates only for events it can tie to this
    // window; drivers that move the pointer without a window under it (warping on the dummy
    // and offscreen drivers) leave window coordinates, which are turned here.
    void ToFrameCoordinates(SDL_Event& event) const {
        const Uint32 ours = SDL_GetWindowID(window);
        int* x = nullptr;
        int* y = nullptr;
        if (event.type == SDL_MOUSEMOTION && event.motion.windowID != ours) {
            x = &event.motion.x;
            y = &event.motion.y;
        } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                   event.button.windowID != ours) {
            x = &event.button.x;
            y = &event.button.y;
        }
        if (!x || !renderer) return;
        float frameX = 0;
        float frameY = 0;
        SDL_RenderWindowToLogical(renderer, *x, *y, &frameX, &frameY);
        *x = static_cast<int>(std::floor(frameX));
        *y = static_cast<int>(std::floor(frameY));
    }

    // Window-side consequences of events that the engine never hears about.
    void Notice(const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED &&
            renderer) {
            Redraw();
        } else if (event.type == SDL_RENDER_TARGETS_RESET) {
            textureStale = true;
        } else if (event.type == SDL_RENDER_DEVICE_RESET && renderer) {
            CreateTexture();
        }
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
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
    }
};

SdlBackend::SdlBackend() : state_(std::make_unique<State>()) {}

SdlBackend::~SdlBackend() {
    CloseAudio();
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
        s.videoStarted = true;
    }
    // The frame is scaled to the screen; smoothing reads better than uneven pixel doubling.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    const bool windowed = WindowedRequested();
    const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.window = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                s.frameWidth, s.frameHeight, flags);
    if (!s.window) {
        ReportSdlError("SDL_CreateWindow");
        return false;
    }
    s.renderer = CreateBestRenderer(s.window);
    if (!s.renderer || SDL_RenderSetLogicalSize(s.renderer, s.frameWidth, s.frameHeight) != 0 ||
        !s.CreateTexture()) {
        if (s.renderer) ReportSdlError("SDL_RenderSetLogicalSize");
        s.DestroyVideo();
        return false;
    }
    // The engine draws its own pointer; in full screen the pointer stays on this screen, as
    // it did when the program owned the display.
    SDL_ShowCursor(SDL_DISABLE);
    if (!windowed) SDL_SetWindowGrab(s.window, SDL_TRUE);
    SDL_StartTextInput();
    s.input.SetFrameSize(s.frameWidth, s.frameHeight);
    s.Redraw();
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
    if (!s.renderer) return true;
    if (SDL_RenderSetLogicalSize(s.renderer, width, height) != 0) {
        ReportSdlError("SDL_RenderSetLogicalSize");
        return false;
    }
    return s.CreateTexture();
}

PixelFormat SdlBackend::DisplayFormat() const {
    return kFormat565;
}

void SdlBackend::PumpEvents(std::vector<Msg>& out) {
    State& s = *state_;
    if (!s.videoStarted) return;
    const size_t first = out.size();
    SDL_PumpEvents();
    // Only what is queued now: a key-down and the text it typed are queued together, so the
    // translation sees both in this batch.
    SDL_Event events[kEventBatch];
    for (;;) {
        const int count =
            SDL_PeepEvents(events, kEventBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < count; ++i) {
            s.ToFrameCoordinates(events[i]);
            s.Notice(events[i]);
            s.input.Translate(events[i], out);
        }
        if (count < kEventBatch) break;
    }
    s.input.Flush(out);
    for (size_t i = first; i < out.size(); ++i) {
        const Msg& msg = out[i];
        // Composed text has no key behind it that could ever be released.
        if (msg.wParam == kVkProcessKey) continue;
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
            RecordKeyState(msg.wParam, true);
        else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
            RecordKeyState(msg.wParam, false);
    }
}

void SdlBackend::Present(const uint16_t* pixels, int width, int height, const Rect& changed) {
    State& s = *state_;
    if (!s.renderer || !pixels || width <= 0 || height <= 0) return;
    if (width != s.textureWidth || height != s.textureHeight) {
        if (width != s.frameWidth || height != s.frameHeight) {
            if (!SetDisplayMode(width, height, kDisplayDepth)) return;
        } else if (!s.CreateTexture()) {
            return;
        }
    }
    Rect area{0, 0, width, height};
    if (!s.textureStale) {
        area.left = std::max(changed.left, 0);
        area.top = std::max(changed.top, 0);
        area.right = std::min(changed.right, width);
        area.bottom = std::min(changed.bottom, height);
        if (area.Empty()) return;
    }
    const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
    const uint16_t* first = pixels + static_cast<size_t>(area.top) * width + area.left;
    void* target = nullptr;
    int targetPitch = 0;
    if (SDL_LockTexture(s.texture, &rect, &target, &targetPitch) != 0) {
        ReportSdlError("SDL_LockTexture");
        return;
    }
    const int converted =
        SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB565, first, width * kBytesPerPixel,
                          s.textureFormat, target, targetPitch);
    SDL_UnlockTexture(s.texture);
    if (converted != 0) {
        ReportSdlError("SDL_ConvertPixels");
        return;
    }
    s.textureStale = false;
    s.Redraw();
}

void SdlBackend::WarpPointer(int x, int y) {
    State& s = *state_;
    if (!s.window || !s.renderer) return;
    const Point target = ClampToFrame(x, y, s.frameWidth, s.frameHeight);
    // Window positions are whole pixels, so the middle of the frame pixel may round to a window
    // pixel that belongs to its neighbour; a step either way finds one that maps back to it.
    constexpr float kPixelMiddle = 0.5f;
    int windowX = 0;
    int windowY = 0;
    SDL_RenderLogicalToWindow(s.renderer, static_cast<float>(target.x) + kPixelMiddle,
                              static_cast<float>(target.y) + kPixelMiddle, &windowX, &windowY);
    auto mapsBack = [&](int wx, int wy) {
        float frameX = 0;
        float frameY = 0;
        SDL_RenderWindowToLogical(s.renderer, wx, wy, &frameX, &frameY);
        return static_cast<int>(std::floor(frameX)) == target.x &&
               static_cast<int>(std::floor(frameY)) == target.y;
    };
    for (int dy : {0, 1, -1}) {
        for (int dx : {0, 1, -1}) {
            if (!mapsBack(windowX + dx, windowY + dy)) continue;
            SDL_WarpMouseInWindow(s.window, windowX + dx, windowY + dy);
            return;
        }
    }
    SDL_WarpMouseInWindow(s.window, windowX, windowY);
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
    state_->DestroyVideo();
    SDL_Quit();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // No destructors of statics: the engine's globals may still refer to one another, and
    // this backend is one of them.
    _exit(code);
}
