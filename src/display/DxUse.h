// The display: the global surfaces every screen draws through, presentation, restore after a
// task switch, the software cursor, the video-memory surface cache and the program's end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Surface.h"
#include "platform/types.h"

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kScreenBitsPerPixel = 16;

// ---- Global display state ----
extern std::unique_ptr<DisplayDevice> MainDisplay;
extern WindowHandle MainWindow;
extern Surface PrimarySurface;
extern Surface BackBuffer;
extern Surface StaticSurface;
extern Surface OldScreenSurface;
extern Surface NewScreenSurface;
extern Surface SpareSurface;
// Raw fill value for DxClearSurface, and the line colour (a packed 0x00RRGGBB value) for
// DxFrameRect and DxLine.
extern uint32_t CurrentColour;
extern bool CursorTracking;
extern bool RestoreRequested;
// The pump may deliver queued input and call the current screen's Idle. Cleared while a screen's
// handler runs, so a nested pump inside it delivers nothing; the display's set-up sets it last.
extern bool DispatchEnabled;
// The window lost the screen before the display was ready; DxRestore and a screen's Load act on
// it, and DxRestore clears it.
extern bool DeactivatedEarly;
extern bool RedrawPending;

// Resets the display globals (unit initialisation); clears DispatchEnabled too.
void InitDisplayUnit();

// ---- Presentation and surfaces ----
void DxFlip();
void DxRestore();
void DxClearSurface(const Surface& surface);
void DxFrameRect(const Surface& surface, int x, int y, int width, int height);
void DxLine(const Surface& surface, int x1, int y1, int x2, int y2);
Surface DxCreateSystemSurface(int width, int height);
Surface DxCreateVideoSurface(int width, int height);
// Milliseconds from an arbitrary origin, truncated to 32 bits.
uint32_t MsTimer();
// Sleeps until the next display refresh and shows what changed: every pass of a loop that
// waits for time to pass ends here, so waiting costs no processor time.
void DxWaitForNextFrame();
// One display refresh in whole milliseconds (rounded up).
uint32_t DxRefreshMs();
// How many times the visible screen has changed so far; equal counts mean it stood still.
uint64_t DxScreenChanges();

// ---- Program end ----
// Writes the log line, the error report for a non-empty message (also on standard error), stops
// the sound and ends the process: exit code 0 for a normal end, 1 after an error. The display is
// released on the way out.
constexpr int kNormalExitCode = 0;
constexpr int kFatalExitCode = 1;
[[noreturn]] void DxClose(const std::string& message);
// Opens ControlFileName into handle 1 when it is set (inside DxInit); a file that cannot be
// opened ends the program.
void OpenEngineControlFile();
// Releases every surface and the display in reverse order of dependence (the display unit's
// finalisation).
void FinalizeDisplay();

// ---- Mouse cursor ----
extern int MouseX;
extern int MouseY;
extern bool CursorVisible;
constexpr int kCursorSlots = 11;
constexpr int kHandCursor = 0;
// Loads the cursor images with `loadImage` (the resource loader, which lives a layer above) and
// the hotspots, and creates the two cursor surfaces (inside DxInit).
void InitCursor(void (*loadImage)(const std::string& name, Surface& surface));
void SetCursorImage(int index);
void MoveCursor(int x, int y);
void DrawCursor(const Surface& surface);
// The hotspot of a cursor slot: the image pixel placed under the mouse position.
Point CursorHotspot(int slot);
void HideCursor(const Surface& surface);
// Restores the two cursor surfaces after a task switch; false when a restore gave up and the
// rest of DxRestore must wait for a later call.
bool RestoreCursorSurfaces();
void ReleaseCursorSurfaces();

// ---- Video-memory surface cache ----
struct TVideoSurfaceInfo {
    int Width = 0;
    int Height = 0;
    int Priority = 0;
    Surface* Variable = nullptr; // the caller's variable, which holds the video copy
    Surface Master;              // the system-memory original
};
constexpr int kVideoCacheCapacity = 4096;
extern TVideoSurfaceInfo VideoSurfaces[kVideoCacheCapacity];
extern int VideoSurfaceCount;
void MoveToVideoMemory(Surface& surface, int priority);
void EvictLowestPriority();
// The restore walk of DxRestore: every cached copy restored and refilled from its master.
void RestoreVideoSurfaces();
void ReleaseVideoSurfaces();

// ---- Text on surfaces (each locks the surface, draws with the font engine, unlocks) ----
int DxDrawText(const Surface& surface, int x, int y, int font, const std::string& text,
               bool centred);
int DxDrawAddedText(const Surface& surface, int x, int y, int addedFont, const std::string& text);
// Reads a font file and registers it as the next added font. Every screen draws its texts with
// the added fonts, so a program without one cannot show itself: it ends at once with a report
// naming the file.
void LoadAddedFontOrClose(const std::string& path);
int DxDrawShadowText(const Surface& surface, int x, int y, int addedFont, uint32_t faceColour,
                     uint32_t shadowColour, const std::string& text, int mode);
