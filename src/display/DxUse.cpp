// Presentation, restore after a task switch, simple drawing on surfaces, and the program's end.
#include "display/DxUse.h"

#include "display/ProgramHooks.h"
#include "frame/PrMessages.h"
#include "frame/Ulog.h"
#include "modes/UModes.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "resources/data5.h"

std::unique_ptr<DirectDraw> DDraw;
WindowHandle MainWindow = kNoWindow;
Surface PrimarySurface;
Surface BackBuffer;
Surface StaticSurface;
Surface OldScreenSurface;
Surface NewScreenSurface;
Surface SpareSurface;
uint32_t CurrentColour = RGB(255, 255, 255);
bool CursorTracking = false;
bool RestoreRequested = false;
bool RedrawPending = false;

namespace {
constexpr int kRestoreAttempts = 5;
constexpr uint32_t kRestorePauseMs = 50;
constexpr char kErrorReport[] = "Error.rep";
} // namespace

void InitDisplayUnit() {
    CurrentColour = RGB(255, 255, 255);
    CursorVisible = false;
    CursorTracking = false;
    RedrawPending = false;
    RestoreRequested = false;
    DispatchEnabled = false;
}

void DxFlip() {
    if (!PrimarySurface) return;
    DDResult result;
    do {
        result = PrimarySurface->Flip();
        if (result == DDERR_SURFACELOST) result = PrimarySurface->Restore();
    } while (result == DDERR_WASSTILLDRAWING);
    DrawCursor(PrimarySurface);
}

// Restores one of the surfaces the display owns; false after the last attempt failed.
static bool RestoreLostSurface(const Surface& surface, void (*afterAttempt)()) {
    if (!surface || surface->IsLost() != DDERR_SURFACELOST) return true;
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        Sleep(kRestorePauseMs);
        const bool restored = surface->Restore() == DD_OK;
        if (afterAttempt) afterAttempt();
        if (restored) return true;
    }
    return false;
}

void DxRestore() {
    if (!RestoreLostSurface(PrimarySurface, nullptr)) return;
    if (!RestoreCursorSurfaces()) return;
    RestoreVideoSurfaces();
    tmode* mode = CurrentMode();
    if ((DispatchEnabled || DeactivatedEarly) && mode && mode->Loaded)
        mode->Redraw(true);
    else
        RedrawPending = true;
    DeactivatedEarly = false;
    RestoreRequested = false;
}

void DxClearSurface(const Surface& surface) {
    if (surface) surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, CurrentColour);
}

// Draws a polyline of one-pixel segments in CurrentColour through the surface's device context.
static void DrawSegments(const Surface& surface, const Point* points, int count) {
    if (!surface) return;
    std::shared_ptr<DeviceContext> dc;
    if (surface->GetDC(dc) != DD_OK) return;
    dc->SelectPen(PS_SOLID, 1, CurrentColour);
    dc->MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) dc->LineTo(points[i].x, points[i].y);
    surface->ReleaseDC(dc);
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

static Surface CreateOffscreen(int width, int height, uint32_t caps) {
    if (!DDraw) return nullptr;
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = caps;
    desc.width = width;
    desc.height = height;
    Surface surface;
    if (DDraw->CreateSurface(desc, surface) != DD_OK) return nullptr;
    return surface;
}

Surface DxCreateSystemSurface(int width, int height) {
    return CreateOffscreen(width, height, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
}

Surface DxCreateVideoSurface(int width, int height) {
    return CreateOffscreen(width, height, DDSCAPS_OFFSCREENPLAIN);
}

uint32_t MsTimer() {
    uint64_t frequency = 0, counter = 0;
    if (QueryPerformanceFrequency(frequency) && QueryPerformanceCounter(counter))
        return static_cast<uint32_t>(counter * 1000 / frequency);
    return GetTickCount();
}

void DxClose(const std::string& message) {
    WriteLog("DxClose launched");
    if (!message.empty()) {
        HostFile report;
        if (report.Open(kErrorReport, HostFile::Mode::CreateTruncate)) {
            const std::string line = message + "\n";
            report.Write(line.data(), line.size());
            report.Close();
        }
    }
    if (ProgramHooks.ShutdownSound) ProgramHooks.ShutdownSound();
    FinalizeDisplay();
    ExitProcess(0);
}

void DxClose(DDResult result) { DxClose(std::string(DDResultText(result))); }

void FinalizeDisplay() {
    ReleaseVideoSurfaces();
    ReleaseLoadedImages();
    ReleaseCursorSurfaces();
    NewScreenSurface.reset();
    OldScreenSurface.reset();
    StaticSurface.reset();
    BackBuffer.reset();
    SpareSurface.reset();
    PrimarySurface.reset();
    DDraw.reset();
}
