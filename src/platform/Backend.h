// The one seam between the platform layer and the operating system: a window, its events, a
// way to show a frame, a clock, a pointer, a message box and an audio device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/BackendEvent.h"
#include "platform/types.h"

struct PixelFormat;

// Fills `frames` stereo frames of signed 16-bit samples (left, right interleaved).
using AudioCallback = std::function<void(int16_t* samples, int frames)>;

struct AudioSpec {
    int frequency = 44100;
    int channels = 2;
    int bufferFrames = 1024;
};

// Two presses of one pointer button make a double click when the second comes less than
// `timeMs` after the first and at most `radius` pixels from it each way.
struct DoubleClickLimits {
    uint32_t timeMs = 500;
    int radius = 32;
};

class Backend {
  public:
    virtual ~Backend() = default;

    virtual bool CreateMainWindow(const std::string& title) = 0;
    // Whether the screen can show width × height at this depth; the headless backend can be
    // told to refuse, so display set-up failures can be tested.
    virtual bool SetDisplayMode(int width, int height, int bitsPerPixel) = 0;
    virtual PixelFormat DisplayFormat() const = 0;
    // Appends everything the OS reported since the last call.
    virtual void PumpEvents(std::vector<BackendEvent>& out) = 0;
    // Shows a 16-bit frame. `changed` lists the areas (they may overlap) outside which the frame
    // equals the one shown before; a backend may send only those.
    virtual void Present(const uint16_t* pixels, int width, int height,
                         const std::vector<Rect>& changed) = 0;
    // One display refresh in microseconds: loops that wait for time to pass sleep until the
    // next one.
    virtual uint32_t RefreshMicros() const = 0;
    // Frames are shown at most this often (microseconds); 0 shows every change at once.
    virtual uint32_t PresentMicros() const = 0;
    // How frames reach the screen, for the log.
    virtual std::string Presentation() const = 0;
    virtual void WarpPointer(int x, int y) = 0;
    virtual void SetSystemCursorVisible(bool visible) = 0;
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;
    virtual bool NumLockOn() const = 0;
    // What the desktop counts as a double click; the defaults where it does not say.
    virtual DoubleClickLimits DoubleClick() const { return {}; }

    virtual uint64_t PerformanceCounter() = 0;
    virtual uint64_t PerformanceFrequency() const = 0;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Sleeps until the OS has an event for the window or `milliseconds` have passed, whichever
    // comes first; the event itself stays for the next PumpEvents.
    virtual void WaitForEvents(uint32_t milliseconds) = 0;

    // Opens the audio device; the callback runs on the backend's audio thread (sdl) or in step
    // with the virtual clock (headless). Returns false when there is no usable device.
    virtual bool OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioCallback callback) = 0;
    virtual void CloseAudio() = 0;
    // Keeps the callback from running while the mixer's state is changed.
    virtual void LockAudio() = 0;
    virtual void UnlockAudio() = 0;

    // Ends the process (the headless backend ends the test's child process).
    [[noreturn]] virtual void ExitProcess(int code) = 0;
};

// How the window first shows in this run, when the command line chose; a backend without a
// real window ignores it. Alt+Enter still switches at any moment.
enum class StartWindow { Default, Windowed, FullScreen };
void ChooseStartWindow(StartWindow choice);
StartWindow ChosenStartWindow();

// The backend in use. Programs start with the sdl backend unless one was installed first.
Backend& CurrentBackend();
void InstallBackend(std::unique_ptr<Backend> backend);

// The connection to the display is gone for good (the X server ended with the session or
// crashed): the program cannot go on, and whatever it would keep must be kept now. The backend
// that notices calls DisplayLost from wherever it is, possibly inside a call to the OS; the
// window layer installs the window's closing as the handler, which ends the process. Without
// a handler, or when the handler itself loses the display again, the process ends at once.
constexpr int kDisplayLostExitCode = 1;
void SetDisplayLostHandler(void (*handler)());
[[noreturn]] void DisplayLost();
