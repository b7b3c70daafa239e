// The backend players run: an SDL2 window shown full-screen at a logical 800 × 600, its
// input turned into the backend's events, and the SDL audio device.
#pragma once

#include <memory>

#include "platform/Backend.h"

class SdlBackend : public Backend {
  public:
    SdlBackend();
    ~SdlBackend() override;

    bool CreateMainWindow(const std::string& title) override;
    bool SetDisplayMode(int width, int height, int bitsPerPixel) override;
    PixelFormat DisplayFormat() const override;
    void PumpEvents(std::vector<BackendEvent>& out) override;
    void Present(const uint16_t* pixels, int width, int height,
                 const std::vector<Rect>& changed) override;
    uint32_t RefreshMicros() const override;
    uint32_t PresentMicros() const override;
    std::string Presentation() const override;
    void WarpPointer(int x, int y) override;
    void SetSystemCursorVisible(bool visible) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    bool NumLockOn() const override;
    DoubleClickLimits DoubleClick() const override;
    uint64_t PerformanceCounter() override;
    uint64_t PerformanceFrequency() const override;
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
    void WaitForEvents(uint32_t milliseconds) override;
    bool OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioCallback callback) override;
    void CloseAudio() override;
    void LockAudio() override;
    void UnlockAudio() override;
    [[noreturn]] void ExitProcess(int code) override;

    // What the window shows now, one 0xAARRGGBB value a window pixel (for tests and tools).
    bool ReadShownPixels(std::vector<uint32_t>& pixels, int& width, int& height);

  private:
    struct State;
    std::unique_ptr<State> state_;
};
