// Display object and surfaces: 16-bit pixel memory with the blit, lock, flip and loss rules the
// engine's drawing relies on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

// Result codes of display and surface operations.
enum DDResult : int {
    DD_OK = 0,
    DDERR_GENERIC,
    DDERR_INVALIDPARAMS,
    DDERR_SURFACELOST,
    DDERR_WASSTILLDRAWING,
    DDERR_OUTOFVIDEOMEMORY,
    DDERR_OUTOFMEMORY,
    DDERR_UNSUPPORTEDMODE,
    DDERR_NOTLOCKED,
    DDERR_SURFACEBUSY,
    DDERR_NOEXCLUSIVEMODE,
    DDERR_NOTFOUND,
};

// Readable name of a result code, for log lines and error reports.
const char* DDResultText(DDResult result);

// Cooperative level flags.
enum : uint32_t {
    DDSCL_FULLSCREEN = 0x01,
    DDSCL_EXCLUSIVE = 0x10,
};

// Surface description flags (which fields of SurfaceDesc are meaningful on creation).
enum : uint32_t {
    DDSD_CAPS = 0x01,
    DDSD_HEIGHT = 0x02,
    DDSD_WIDTH = 0x04,
    DDSD_BACKBUFFERCOUNT = 0x20,
};

// Surface capabilities.
enum : uint32_t {
    DDSCAPS_BACKBUFFER = 0x004,
    DDSCAPS_COMPLEX = 0x008,
    DDSCAPS_FLIP = 0x010,
    DDSCAPS_OFFSCREENPLAIN = 0x040,
    DDSCAPS_PRIMARYSURFACE = 0x200,
    DDSCAPS_SYSTEMMEMORY = 0x800,
    DDSCAPS_VIDEOMEMORY = 0x4000,
};

// Blt flags.
enum : uint32_t {
    DDBLT_COLORFILL = 0x0400,
    DDBLT_KEYSRC = 0x8000,
    DDBLT_WAIT = 0x1000000,
};

// BltFast flags.
enum : uint32_t {
    DDBLTFAST_NOCOLORKEY = 0x0,
    DDBLTFAST_SRCCOLORKEY = 0x1,
    DDBLTFAST_WAIT = 0x10,
};

// Colour key flags.
enum : uint32_t {
    DDCKEY_SRCBLT = 0x8,
};

// Lock flags. Surfaces are plain memory that is never busy, so a lock never has to wait and
// DDLOCK_WAIT changes nothing; callers still pass it.
enum : uint32_t {
    DDLOCK_WAIT = 0x1,
};

struct PixelFormat {
    uint32_t rgbBitCount = 16;
    uint32_t redMask = 0xF800;
    uint32_t greenMask = 0x07E0;
    uint32_t blueMask = 0x001F;
};

constexpr PixelFormat kFormat565{16, 0xF800, 0x07E0, 0x001F};
constexpr PixelFormat kFormat555{16, 0x7C00, 0x03E0, 0x001F};

// What a caller asks for when creating a surface, and what GetSurfaceDesc/Lock report.
struct SurfaceDesc {
    uint32_t flags = 0;
    uint32_t caps = 0;
    int width = 0;
    int height = 0;
    int backBufferCount = 0;
    int pitch = 0;             // bytes per row; filled by Lock and GetSurfaceDesc
    void* bits = nullptr;      // first pixel; filled by Lock
    PixelFormat pixelFormat{}; // filled by GetSurfaceDesc and Lock
};

struct ColorKey {
    uint16_t low = 0;
    uint16_t high = 0;
};

class DirectDrawSurface;
class DeviceContext;

// A counted surface reference: assigning releases the surface held before; empty = none.
using Surface = std::shared_ptr<DirectDrawSurface>;

class DirectDraw;

// A rectangular block of 16-bit pixels. System-memory surfaces are never lost; video-memory
// surfaces (including the primary chain) draw from the display's byte budget and lose their
// content when the window is deactivated, until Restore.
class DirectDrawSurface : public std::enable_shared_from_this<DirectDrawSurface> {
  public:
    ~DirectDrawSurface();
    DirectDrawSurface(const DirectDrawSurface&) = delete;
    DirectDrawSurface& operator=(const DirectDrawSurface&) = delete;

    DDResult Lock(const Rect* area, SurfaceDesc& desc, uint32_t flags = DDLOCK_WAIT);
    DDResult Unlock();

    // Copies (or colour-fills, with DDBLT_COLORFILL) between rectangles; different sizes
    // are scaled by nearest pixel. A null rectangle means the whole surface.
    DDResult Blt(const Rect* destRect, const Surface& source, const Rect* sourceRect,
                 uint32_t flags, uint32_t fillColour = 0);
    // Unscaled copy of sourceRect (null = whole source) to (x, y); no clipping, so callers learn of a bad rectangle:
    // a rectangle that does not fit is refused with DDERR_INVALIDPARAMS.
    DDResult BltFast(int x, int y, const Surface& source, const Rect* sourceRect, uint32_t flags);

    DDResult SetColorKey(uint32_t flags, const ColorKey& key);
    DDResult GetSurfaceDesc(SurfaceDesc& desc) const;
    DDResult GetPixelFormat(PixelFormat& format) const;
    DDResult GetAttachedSurface(uint32_t caps, Surface& attached);

    // Primary surface only: exchanges front and back buffer and shows the new front.
    DDResult Flip(const Surface& target = nullptr, uint32_t flags = 0);

    DDResult IsLost() const;
    DDResult Restore();

    // A device context that draws into this surface; changes land when it is released.
    DDResult GetDC(std::shared_ptr<DeviceContext>& dc);
    DDResult ReleaseDC(std::shared_ptr<DeviceContext>& dc);

    // Direct access for the platform layer and tests; engine code uses Lock.
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool InVideoMemory() const { return videoMemory_; }
    bool IsPrimary() const { return primary_; }
    uint16_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint16_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

  private:
    friend class DirectDraw;
    DirectDrawSurface(DirectDraw* owner, int width, int height, bool videoMemory);

    bool Usable() const { return !lost_; }
    Rect Bounds() const { return Rect{0, 0, width_, height_}; }
    void Changed(const Rect& area);
    // The rectangles of a copy after checking them against both surfaces; false = refused.
    bool ValidCopy(const Rect& dest, const Surface& source, const Rect& sourceRect) const;

    DirectDraw* owner_;
    int width_;
    int height_;
    bool videoMemory_;
    bool primary_ = false;
    bool lost_ = false;
    bool locked_ = false;
    bool hasColorKey_ = false;
    ColorKey colorKey_{};
    std::vector<uint16_t> pixels_;
    std::weak_ptr<DirectDrawSurface> attachedBack_; // primary's back buffer
    Surface backBufferKeepAlive_;                   // the primary owns its back buffer
    std::weak_ptr<DeviceContext> dc_;
};

// The display object: owner of every surface and of the video-memory budget.
class DirectDraw {
  public:
    ~DirectDraw();
    DDResult SetCooperativeLevel(WindowHandle window, uint32_t flags);
    DDResult SetDisplayMode(int width, int height, int bitsPerPixel);
    DDResult CreateSurface(const SurfaceDesc& desc, Surface& surface);
    // Sleeps until the next display refresh is due, then shows what changed: the pace of every
    // loop that waits for time to pass.
    DDResult WaitForVerticalBlank();

    // Video memory in bytes that is still free; for tests and logs.
    size_t FreeVideoMemory() const { return videoBudget_ - videoUsed_; }

    // Called by the window layer when the window loses activation: every video-memory surface
    // becomes lost and its content is gone, and Restore fails until activation comes back.
    void LoseVideoSurfaces();
    void Reactivated() { active_ = true; }

    // Shows what changed on the primary surface since the last time, at most once per display
    // refresh (a change held back is shown by a later call); called where a real display would
    // have scanned out (the message pump, sleeps, vertical blank).
    void PresentPendingFrame();
    // The areas of the primary surface changed since the last present.
    const std::vector<Rect>& PendingChanges() const { return dirty_; }
    // How many changes of the primary surface there have been so far: equal counts mean the
    // screen stood still in between.
    uint64_t ChangeCount() const { return changeCount_; }

    // Tests: the next `count` calls of Restore fail even while active.
    void FailNextRestores(int count) { failRestores_ = count; }

  private:
    friend class DirectDrawSurface;
    friend DDResult DirectDrawCreate(const void* driver, std::unique_ptr<DirectDraw>& out);
    DirectDraw();
    void ForgetSurface(DirectDrawSurface* surface);

    void TrackSurface(DirectDrawSurface* surface) { surfaces_.push_back(surface); }
    // Adds an area of the primary surface to the changes waiting to be shown.
    void AddChange(const Rect& area);
    void ShowChanges();

    bool exclusive_ = false;
    bool active_ = true;
    int failRestores_ = 0;
    std::vector<Rect> dirty_;
    uint64_t changeCount_ = 0;
    uint64_t nextPresentMicros_ = 0; // the earliest time the next present may happen
    uint64_t lastBlankMicros_ = 0;   // the refresh the last wait for one ended at
    std::vector<DirectDrawSurface*> surfaces_;
    int modeWidth_ = 0;
    int modeHeight_ = 0;
    PixelFormat format_{};
    size_t videoBudget_;
    size_t videoUsed_ = 0;
    DirectDrawSurface* primary_ = nullptr;
};

DDResult DirectDrawCreate(const void* driver, std::unique_ptr<DirectDraw>& out);

// The display object made by the last successful DirectDrawCreate, or null.
DirectDraw* CurrentDirectDraw();

// Video memory available to the next display object, in bytes. The default is generous;
// tests make it small so that the engine's eviction runs.
void SetVideoMemoryBudget(size_t bytes);
constexpr size_t kDefaultVideoMemory = 64u << 20;
