// The test backend: no window; input is scripted, frames are kept for inspection, time is a
// virtual clock, and audio is rendered into memory in step with that clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/BackendEvent.h"
#include "platform/PixelFormat.h"

class HeadlessBackend : public Backend {
  public:
    struct Options {
        PixelFormat format = kFormat565;
        bool refuseDisplayMode = false;
        // Virtual microseconds added by every read of the clock, so busy-wait loops end.
        uint32_t readStepMicros = 20;
        // A run that reaches this virtual time ends with exit code kTimeoutExitCode.
        uint32_t deadlineMs = 600000;
        // One display refresh; waits for the next frame sleep until the next one.
        uint32_t refreshMicros = 16667;
        // Frames are shown at most this often; 0 shows each change at once, so a test reads
        // every frame.
        uint32_t presentMicros = 0;
        bool numLock = true;
        bool audioAvailable = true;
    };
    static constexpr int kTimeoutExitCode = 124;

    HeadlessBackend();
    explicit HeadlessBackend(const Options& options);

    // Scripting. Actions run when the virtual clock reaches their time, from Sleep or from the
    // backend's event pump, in time order.
    void At(uint32_t virtualMs, std::function<void()> action);
    // Input that arrives at the next event pump.
    void Post(const BackendEvent& event);
    // `buttonsHeld`: kLeftHeld, kRightHeld or both, for a drag.
    void PostMouseMove(int x, int y, uint8_t buttonsHeld = 0);
    // A press holds only its own button; a release leaves none held.
    void PostButtonDown(PointerButton button, int x, int y);
    void PostButtonUp(PointerButton button, int x, int y);
    // A key press with the character it types (0 = none), and optionally its release.
    void PostKey(KeyCode key, uint8_t character, bool alsoRelease = true);
    void PostKeyUp(KeyCode key);
    // Whole notches at the pointer, positive away from the user.
    void PostWheel(int notches);
    void PostActivate(bool active);
    void PostClose();

    // Shows frames at most once per `micros` from now on, as a display with that refresh would.
    void SetPresentMicros(uint32_t micros) { options_.presentMicros = micros; }

    uint32_t NowMs() const { return static_cast<uint32_t>(nowMicros_ / 1000); }
    // Virtual time that passed in Sleep: a program that waits by sleeping, not by asking the
    // clock over and over, lets most of its waiting time pass here.
    uint64_t SleptMicros() const { return sleptMicros_; }
    uint64_t NowMicros() const { return nowMicros_; }
    void AdvanceMs(uint32_t ms);

    // What the program showed and asked for.
    const std::vector<uint16_t>& LastPresentedFrame() const { return lastFrame_; }
    int PresentCount() const { return presentCount_; }
    // How often the program asked for events, and when it last received some (virtual µs).
    int PumpCount() const { return pumpCount_; }
    uint64_t LastEventsTakenMicros() const { return lastEventsTakenMicros_; }
    // The areas the last present said had changed.
    const std::vector<Rect>& LastChangedAreas() const { return lastChanged_; }
    Point PointerPosition() const { return pointer_; }
    const std::vector<std::pair<std::string, std::string>>& MessageBoxes() const {
        return messageBoxes_;
    }
    // Interleaved stereo samples rendered since the audio device opened (or the last clear).
    const std::vector<int16_t>& AudioOutput() const { return audio_; }
    void ClearAudioOutput() { audio_.clear(); }
    bool AudioOpen() const { return static_cast<bool>(audioCallback_); }
    int AudioFrequency() const { return audioSpec_.frequency; }
    // Runs just before the process ends, e.g. to report results from a child process.
    void OnExit(std::function<void(int code)> hook) { exitHook_ = std::move(hook); }

    bool CreateMainWindow(const std::string& title) override;
    bool SetDisplayMode(int width, int height, int bitsPerPixel) override;
    PixelFormat DisplayFormat() const override { return options_.format; }
    void PumpEvents(std::vector<BackendEvent>& out) override;
    void Present(const uint16_t* pixels, int width, int height,
                 const std::vector<Rect>& changed) override;
    uint32_t RefreshMicros() const override { return options_.refreshMicros; }
    uint32_t PresentMicros() const override { return options_.presentMicros; }
    std::string Presentation() const override { return "headless"; }
    void WarpPointer(int x, int y) override;
    void SetSystemCursorVisible(bool) override {}
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    bool NumLockOn() const override { return options_.numLock; }
    uint64_t PerformanceCounter() override;
    uint64_t PerformanceFrequency() const override { return 1000000; }
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
    void WaitForEvents(uint32_t milliseconds) override;
    bool OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioCallback callback) override;
    void CloseAudio() override;
    void LockAudio() override {}
    void UnlockAudio() override {}
    [[noreturn]] void ExitProcess(int code) override;

  private:
    struct Scheduled {
        uint64_t atMicros;
        uint64_t order;
        std::function<void()> action;
    };
    void Advance(uint64_t micros);
    void RunDueActions();
    void RenderAudio();

    Options options_;
    uint64_t nowMicros_ = 1000000; // a non-zero start, as a real counter would have
    uint64_t scheduleOrder_ = 0;
    std::vector<Scheduled> scheduled_;
    bool runningActions_ = false;
    std::vector<BackendEvent> pending_;
    std::vector<uint16_t> lastFrame_;
    int presentCount_ = 0;
    int pumpCount_ = 0;
    uint64_t lastEventsTakenMicros_ = 0;
    uint64_t sleptMicros_ = 0;
    std::vector<Rect> lastChanged_;
    Point pointer_{};
    std::vector<std::pair<std::string, std::string>> messageBoxes_;
    AudioCallback audioCallback_;
    AudioSpec audioSpec_{};
    uint64_t audioRenderedMicros_ = 0;
    bool renderingAudio_ = false;
    std::vector<int16_t> audio_;
    std::function<void(int)> exitHook_;
};

// Installs a fresh headless backend and returns it (tests call this before anything else).
HeadlessBackend& InstallHeadlessBackend(const HeadlessBackend::Options& options = {});
