// Surfaces and the display that owns them: blocks of 16-bit pixels with the fill, copy, colour
// key, lock, flip and loss rules the engine's drawing relies on, each written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/PixelFormat.h"
#include "platform/types.h"

class PixelSurface;
struct PixelBitmap;
class DisplayDevice;

// A counted surface reference: assigning releases the surface held before; empty = none.
using Surface = std::shared_ptr<PixelSurface>;

// System memory is never lost; video memory draws from the display's budget and loses its
// content while the window is inactive.
enum class SurfaceMemory : uint8_t { System, Video };

// Whether a copy leaves out the source pixels that hold its colour key.
enum class Keying : uint8_t { Opaque, Keyed };

// Source pixels from `low` to `high` (inclusive) are left out of keyed copies.
struct ColourKey {
    uint16_t low = 0;
    uint16_t high = 0;
};
// The key of every image the engine draws with a transparent colour.
constexpr ColourKey kBlackKey{0, 0};

// A locked surface's memory: `bits` is the first pixel, rows lie `pitch` bytes apart.
struct SurfacePixels {
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A rectangular block of 16-bit pixels. Drawing calls answer false, drawing nothing, when the
// surface (or a source) is lost or when a rectangle does not lie inside its surface: fills and
// copies clip nothing, so callers learn of a bad rectangle. Lines and bitmap copies also wait
// for a lock to end, as they would draw through the surface's own memory.
class PixelSurface {
  public:
    ~PixelSurface();
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool InVideoMemory() const { return videoMemory_; }
    bool IsPrimary() const { return primary_; }
    PixelFormat Format() const;

    // Fills `area` (null = the whole surface) with one pixel value.
    bool Fill(uint16_t pixel, const Rect* area = nullptr);
    // Copies `from` of `source` (null = the whole source) unscaled with its top-left at (x, y).
    bool Copy(int x, int y, const Surface& source, const Rect* from = nullptr,
              Keying keying = Keying::Opaque);
    // Copies `from` of `source` onto `to` (nulls = whole surfaces), scaling by nearest pixel as
    // a plain hardware blitter does.
    bool Stretch(const Rect* to, const Surface& source, const Rect* from,
                 Keying keying = Keying::Opaque);
    // A one-pixel line from (x1, y1) towards (x2, y2); the end point itself is not set, and
    // pixels off the surface are left out.
    bool DrawLine(int x1, int y1, int x2, int y2, uint16_t pixel);
    // Converting copies between this surface and a 32-bit bitmap: w × h pixels from (sx, sy)
    // to (x, y), clipped to both sides.
    bool CopyFromBitmap(int x, int y, const PixelBitmap& source, int sx, int sy, int w, int h);
    bool CopyToBitmap(PixelBitmap& target, int x, int y, int sx, int sy, int w, int h) const;

    void SetColourKey(const ColourKey& key);

    // Direct access to the pixels until Unlock; a locked surface takes no other drawing.
    bool Lock(SurfacePixels& pixels);
    void Unlock();

    // Primary surface only: exchanges front and back buffer and shows the new front; false when
    // either is lost.
    bool Flip();
    // The primary surface's back buffer; empty for any other surface.
    Surface BackBuffer() const { return attachedBack_.lock(); }

    bool IsLost() const { return lost_; }
    // Gives a lost surface its memory back (the content is gone); fails while the window is
    // inactive.
    bool Restore();

    // Direct access for the platform layer and tests; engine code uses Lock.
    uint16_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint16_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

  private:
    friend class DisplayDevice;
    PixelSurface(DisplayDevice* owner, int width, int height, bool videoMemory);

    Rect Bounds() const { return Rect{0, 0, width_, height_}; }
    void Changed(const Rect& area);
    bool CopyRect(const Rect& to, const Surface& source, const Rect& from, bool keyed);

    DisplayDevice* owner_;
    int width_;
    int height_;
    bool videoMemory_;
    bool primary_ = false;
    bool lost_ = false;
    bool locked_ = false;
    bool hasColourKey_ = false;
    ColourKey colourKey_{};
    std::vector<uint16_t> pixels_;
    std::weak_ptr<PixelSurface> attachedBack_; // primary's back buffer
    Surface backBufferKeepAlive_;              // the primary owns its back buffer
};

// The display: owner of every surface and of the video-memory budget, and the one place the
// primary surface's changes reach the backend.
class DisplayDevice {
  public:
    DisplayDevice();
    ~DisplayDevice();
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;

    // Takes the whole screen for the window; false without a window.
    bool TakeScreen(WindowHandle window);
    // Sets the screen's size and depth, once the screen is taken; false when the backend
    // cannot show it.
    bool SetDisplayMode(int width, int height, int bitsPerPixel);
    // The visible surface of the display mode with its one back buffer, in video memory; empty
    // without a mode, when one exists already or when video memory is short.
    Surface CreatePrimarySurface();
    // An off-screen surface; empty for a size of nothing or when video memory is short.
    Surface CreateSurface(int width, int height, SurfaceMemory memory);

    // Sleeps until the next display refresh is due, then shows what changed: the pace of every
    // loop that waits for time to pass.
    void WaitForNextRefresh();

    // Called by the window when it loses activation: every video-memory surface becomes lost
    // and its content is gone, and Restore fails until activation comes back.
    void LoseVideoSurfaces();
    void Reactivated() { active_ = true; }

    // Shows what changed on the primary surface since the last time, at most once per display
    // refresh (a change held back is shown by a later call); called where a real display would
    // have scanned out (the event pump, sleeps, the wait for a refresh).
    void PresentPendingFrame();
    // The areas of the primary surface changed since the last present.
    const std::vector<Rect>& PendingChanges() const { return dirty_; }
    // How many changes of the primary surface there have been so far: equal counts mean the
    // screen stood still in between.
    uint64_t ChangeCount() const { return changeCount_; }

    // Tests: the next `count` calls of Restore fail even while active.
    void FailNextRestores(int count) { failRestores_ = count; }

  private:
    friend class PixelSurface;
    void ForgetSurface(PixelSurface* surface);
    void TrackSurface(PixelSurface* surface) { surfaces_.push_back(surface); }
    bool VideoMemoryFor(size_t bytes) const { return videoUsed_ + bytes <= videoBudget_; }
    // Adds an area of the primary surface to the changes waiting to be shown.
    void AddChange(const Rect& area);
    void ShowChanges();

    bool screenTaken_ = false;
    bool active_ = true;
    int failRestores_ = 0;
    std::vector<Rect> dirty_;
    uint64_t changeCount_ = 0;
    uint64_t nextPresentMicros_ = 0; // the earliest time the next present may happen
    uint64_t lastBlankMicros_ = 0;   // the refresh the last wait for one ended at
    std::vector<PixelSurface*> surfaces_;
    int modeWidth_ = 0;
    int modeHeight_ = 0;
    PixelFormat format_{};
    size_t videoBudget_;
    size_t videoUsed_ = 0;
    PixelSurface* primary_ = nullptr;
};

// The display made last and still alive, or null: the window and sleeps present through it.
DisplayDevice* CurrentDisplayDevice();

// Video memory available to the next display, in bytes. The default is generous; tests make it
// small so that the engine's eviction runs.
void SetVideoMemoryBudget(size_t bytes);
constexpr size_t kDefaultVideoMemory = 64u << 20;
