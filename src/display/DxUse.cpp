// Presentation, restore after a task switch, simple drawing on surfaces, and the program's end.
#include "display/DxUse.h"

#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "platform/Backend.h"
#include "platform/kernel.h"
#include "services/ControlFiles.h"
#include "services/Ulog.h"

std::unique_ptr<DisplayDevice> MainDisplay;
WindowHandle MainWindow = kNoWindow;
Surface PrimarySurface;
Surface BackBuffer;
Surface StaticSurface;
Surface OldScreenSurface;
Surface NewScreenSurface;
Surface SpareSurface;
uint32_t CurrentColour = PackRGB(255, 255, 255);
bool CursorTracking = false;
bool RestoreRequested = false;
bool DispatchEnabled = true;
bool DeactivatedEarly = false;
bool RedrawPending = false;

namespace {
constexpr int kRestoreAttempts = 5;
constexpr uint32_t kRestorePauseMs = 50;
constexpr char kErrorReport[] = "Error.rep";
// A frame's time when no display paces the waits (60 frames a second).
constexpr uint32_t kFrameWithoutDisplayMs = 16;
constexpr uint32_t kMicrosPerMs = 1000;
} // namespace

void InitDisplayUnit() {
    CurrentColour = PackRGB(255, 255, 255);
    CursorVisible = false;
    CursorTracking = false;
    RedrawPending = false;
    RestoreRequested = false;
    DispatchEnabled = false;
}

void DxFlip() {
    if (!PrimarySurface) return;
    // The flip hands the shown buffer back as the next frame's drawing target, and frames in
    // play repaint only what moved in it: the pointer must be gone from it before it goes back.
    HideCursor(PrimarySurface);
    // A flip refused for a lost screen gets the screen back; the frame itself is gone with it.
    if (!PrimarySurface->Flip()) PrimarySurface->Restore();
    DrawCursor(PrimarySurface);
}

// Restores one of the surfaces the display owns; false after the last attempt failed.
static bool RestoreLostSurface(const Surface& surface, void (*afterAttempt)()) {
    if (!surface || !surface->IsLost()) return true;
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        Sleep(kRestorePauseMs);
        const bool restored = surface->Restore();
        if (afterAttempt) afterAttempt();
        if (restored) return true;
    }
    return false;
}

void DxRestore() {
    if (!RestoreLostSurface(PrimarySurface, nullptr)) return;
    if (!RestoreCursorSurfaces()) return;
    RestoreVideoSurfaces();
    // A screen repaints at once only where the pump may run it; inside a handler, or before any
    // screen is loaded, the next frame repaints instead.
    const bool repainted = (DispatchEnabled || DeactivatedEarly) &&
                           ProgramHooks.RedrawCurrentMode && ProgramHooks.RedrawCurrentMode();
    if (!repainted) RedrawPending = true;
    DeactivatedEarly = false;
    RestoreRequested = false;
}

void DxClearSurface(const Surface& surface) {
    if (surface) surface->Fill(static_cast<uint16_t>(CurrentColour));
}

// Draws a polyline of one-pixel segments in CurrentColour, each leaving out its end point. The
// colour is the surface's own pixel for it, without gamma: lines are marks, not images.
static void DrawSegments(const Surface& surface, const Point* points, int count) {
    if (!surface) return;
    const uint16_t pixel =
        PixelChannels(surface->Format())
            .Pack(static_cast<uint8_t>(CurrentColour >> 16),
                  static_cast<uint8_t>(CurrentColour >> 8), static_cast<uint8_t>(CurrentColour));
    for (int i = 1; i < count; ++i)
        if (!surface->DrawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, pixel))
            return;
}

void DxFrameRect(const Surface& surface, int x, int y, int width, int height) {
    const int right = x + width - 1, bottom = y + height - 1;
    const Point corners[] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}, {x, y}};
    DrawSegments(surface, corners, 5);
}

void DxLine(const Surface& surface, int x1, int y1, int x2, int y2) {
    const Point ends[] = {{x1, y1}, {x2, y2}};
    DrawSegments(surface, ends, 2);
}

Surface DxCreateSystemSurface(int width, int height) {
    return MainDisplay ? MainDisplay->CreateSurface(width, height, SurfaceMemory::System) : nullptr;
}

Surface DxCreateVideoSurface(int width, int height) {
    return MainDisplay ? MainDisplay->CreateSurface(width, height, SurfaceMemory::Video) : nullptr;
}

namespace {
// The milliseconds of a performance-counter reading, exact for every 64-bit counter: whole
// seconds and the remainder are scaled apart, since counter × 1000 overflows after months of
// uptime with a nanosecond counter.
uint32_t MillisecondsOfCounter(uint64_t counter, uint64_t frequency) {
    constexpr uint64_t kMsPerSecond = 1000;
    const uint64_t seconds = counter / frequency;
    const uint64_t remainder = counter % frequency;
    return static_cast<uint32_t>(seconds * kMsPerSecond + remainder * kMsPerSecond / frequency);
}
} // namespace

void DxWaitForNextFrame() {
    if (MainDisplay)
        MainDisplay->WaitForNextRefresh();
    else
        Sleep(kFrameWithoutDisplayMs);
}

uint32_t DxRefreshMs() {
    const uint32_t micros = CurrentBackend().RefreshMicros();
    return micros == 0 ? kFrameWithoutDisplayMs : (micros + kMicrosPerMs - 1) / kMicrosPerMs;
}

uint64_t DxScreenChanges() {
    return MainDisplay ? MainDisplay->ChangeCount() : 0;
}

uint32_t MsTimer() {
    uint64_t frequency = 0, counter = 0;
    if (QueryPerformanceFrequency(frequency) && frequency != 0 && QueryPerformanceCounter(counter))
        return MillisecondsOfCounter(counter, frequency);
    return GetTickCount();
}

void OpenEngineControlFile() {
    if (ControlFileName.empty()) return;
    ControlFileError = kControlFileOk;
    if (OpenControlFile(ControlFileName) <= 0)
        DxClose("Failed to load control file, error #" + std::to_string(ControlFileError));
}

void DxClose(const std::string& message) {
    WriteLog("DxClose launched");
    // Handle 1 is the engine's own control file; an empty slot makes both calls do nothing.
    constexpr int kEngineControlFile = 1;
    SaveControlFile(kEngineControlFile, kSaveInOwnForm);
    CloseControlFile(kEngineControlFile);
    if (!message.empty()) {
        // A launcher or a script sees the failure too, not only a player who opens the report.
        WriteErrorLine(message);
        // Some reports run over several lines; nothing else in them may reach a terminal.
        const std::string line = EscapeControlCharacters(message, true) + "\n";
        WriteFileAtomically(kErrorReport, line.data(), line.size());
    }
    if (ProgramHooks.ShutdownSound) ProgramHooks.ShutdownSound();
    FinalizeDisplay();
    ExitProcess(message.empty() ? kNormalExitCode : kFatalExitCode);
}

void FinalizeDisplay() {
    ReleaseVideoSurfaces();
    if (ProgramHooks.ReleaseLoadedImages) ProgramHooks.ReleaseLoadedImages();
    ReleaseCursorSurfaces();
    NewScreenSurface.reset();
    OldScreenSurface.reset();
    StaticSurface.reset();
    BackBuffer.reset();
    SpareSurface.reset();
    PrimarySurface.reset();
    MainDisplay.reset();
}
