// Surfaces as plain 16-bit memory: every blit, fill, lock and flip the engine uses, written once.
#include "platform/ddraw.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/Backend.h"
#include "platform/gdi.h"

namespace {

// The display object made by the last DirectDrawCreate; its destructor clears it again, but only
// if it still points at that object.
DirectDraw* currentDisplay = nullptr;
// Copied into each display object as it is built, so a budget change only affects objects created
// afterwards.
size_t videoMemoryBudget = kDefaultVideoMemory;

constexpr int kBytesPerPixel = 2;

constexpr uint32_t kMicrosPerMilli = 1000;
// Changed areas kept apart before new ones are merged into the nearest: a frame of play has a
// handful (balls, bat, pointer, texts), and each costs one rectangle sent to the screen.
constexpr size_t kMostChangedAreas = 24;

// An empty rectangle adds nothing to the union, so merging into an empty accumulator just yields
// the other rectangle.
Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Widened before multiplying so that large rectangles cannot overflow int.
int64_t Area(const Rect& r) { return static_cast<int64_t>(r.Width()) * r.Height(); }

// Overlapping or sharing an edge: one rectangle covers both at no extra cost.
bool Touching(const Rect& a, const Rect& b) {
    // The comparisons use <=, so rectangles that only share an edge count as touching: {0,0,10,10}
    // and {10,0,20,10} merge into {0,0,20,10}.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

uint64_t NowMicros() {
    Backend& backend = CurrentBackend();
    const uint64_t frequency = backend.PerformanceFrequency();
    const uint64_t counter = backend.PerformanceCounter();
    // With no performance counter the millisecond tick count is the clock, so times are only as
    // fine as one millisecond.
    if (frequency == 0) return static_cast<uint64_t>(backend.TickCount()) * kMicrosPerMilli;
    // Whole seconds and the remainder are converted separately so that counter * 1000000 cannot
    // overflow. At 10,000,000 Hz and counter 25,000,003 this gives 2 * 1000000 + 5,000,003 *
    // 1000000 / 10000000 = 2,500,000 µs.
    return counter / frequency * 1000000 + counter % frequency * 1000000 / frequency;
}

// The first and one past the last column where two rows differ; equal rows give {0, 0}.
std::pair<int, int> DifferingColumns(const uint16_t* a, const uint16_t* b, int width) {
    int left = 0;
    while (left < width && a[left] == b[left])
        ++left;
    if (left == width) return {0, 0};
    // The scan from the right needs no bound: the scan from the left found a differing column, so
    // it stops at that column at the latest.
    int right = width;
    while (a[right - 1] == b[right - 1])
        --right;
    return {left, right};
}

bool Inside(const Rect& r, int width, int height) {
    // Refuses empty rectangles as well as ones that reach past any edge, so there is no clipping
    // anywhere in this file.
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && !r.Empty();
}

// Copies one row; keyed copies leave the destination where the source holds the key colour.
// Written as a select rather than a branch so the compiler can vectorise it.
void CopyRow(uint16_t* dest, const uint16_t* source, int count, bool keyed, uint16_t low,
             uint16_t high) {
    if (!keyed) {
        // memmove rather than memcpy, so that overlapping source and destination ranges are
        // allowed.
        std::memmove(dest, source, static_cast<size_t>(count) * kBytesPerPixel);
        return;
    }
    for (int x = 0; x < count; ++x) {
        const uint16_t pixel = source[x];
        // The key is an inclusive range of colours; with low == high it is a single colour.
        const bool transparent = pixel >= low && pixel <= high;
        dest[x] = transparent ? dest[x] : pixel;
    }
}

} // namespace

const char* DDResultText(DDResult result) {
    switch (result) {
    case DD_OK: return "DD_OK";
    case DDERR_GENERIC: return "DDERR_GENERIC";
    case DDERR_INVALIDPARAMS: return "DDERR_INVALIDPARAMS";
    case DDERR_SURFACELOST: return "DDERR_SURFACELOST";
    case DDERR_WASSTILLDRAWING: return "DDERR_WASSTILLDRAWING";
    case DDERR_OUTOFVIDEOMEMORY: return "DDERR_OUTOFVIDEOMEMORY";
    case DDERR_OUTOFMEMORY: return "DDERR_OUTOFMEMORY";
    case DDERR_UNSUPPORTEDMODE: return "DDERR_UNSUPPORTEDMODE";
    case DDERR_NOTLOCKED: return "DDERR_NOTLOCKED";
    case DDERR_SURFACEBUSY: return "DDERR_SURFACEBUSY";
    case DDERR_NOEXCLUSIVEMODE: return "DDERR_NOEXCLUSIVEMODE";
    case DDERR_NOTFOUND: return "DDERR_NOTFOUND";
    }
    // Reached for any value that is not one of the listed codes.
    return "unknown result";
}

void SetVideoMemoryBudget(size_t bytes) { videoMemoryBudget = bytes; }

DirectDraw* CurrentDirectDraw() { return currentDisplay; }

// The driver argument is not read. Creating a display object also makes it the current one.
DDResult DirectDrawCreate(const void*, std::unique_ptr<DirectDraw>& out) {
    out.reset(new DirectDraw());
    currentDisplay = out.get();
    return DD_OK;
}

// ---- DirectDraw ----

DirectDraw::DirectDraw() : videoBudget_(videoMemoryBudget) {}

DirectDraw::~DirectDraw() {
    // Surfaces can outlive their display object; with owner_ cleared, their destructors no longer
    // call back into the destroyed object.
    for (DirectDrawSurface* surface : surfaces_) surface->owner_ = nullptr;
    if (currentDisplay == this) currentDisplay = nullptr;
}

DDResult DirectDraw::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
    if (window == kNoWindow) return DDERR_INVALIDPARAMS;
    // Exclusive mode needs both bits: flags 0x11 set it, while 0x01 or 0x10 alone clear it.
    exclusive_ = (flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) ==
                 (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    return DD_OK;
}

DDResult DirectDraw::SetDisplayMode(int width, int height, int bitsPerPixel) {
    // The mode can only change after SetCooperativeLevel has granted exclusive mode.
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    if (!CurrentBackend().SetDisplayMode(width, height, bitsPerPixel)) return DDERR_UNSUPPORTEDMODE;
    modeWidth_ = width;
    modeHeight_ = height;
    // The mode's size later sizes the primary chain and clips changed areas in AddChange.
    format_ = CurrentBackend().DisplayFormat();
    return DD_OK;
}

DDResult DirectDraw::CreateSurface(const SurfaceDesc& desc, Surface& surface) {
    // The output is emptied first, so every failure leaves the caller without a surface.
    surface.reset();
    const bool primary = (desc.flags & DDSD_CAPS) && (desc.caps & DDSCAPS_PRIMARYSURFACE);
    if (primary) {
        // A primary needs a display mode to size it, and only one primary may exist at a time.
        if (modeWidth_ == 0 || primary_) return DDERR_INVALIDPARAMS;
        const bool flipping = (desc.caps & DDSCAPS_FLIP) && (desc.flags & DDSD_BACKBUFFERCOUNT) &&
                              desc.backBufferCount == 1;
        const size_t bytes = static_cast<size_t>(modeWidth_) * modeHeight_ * kBytesPerPixel;
        // A flip chain charges for two buffers at once; at 640×480 each buffer takes 614,400
        // bytes, so the chain needs 1,228,800. The constructors below do the actual charging.
        if (videoUsed_ + bytes * (flipping ? 2 : 1) > videoBudget_) return DDERR_OUTOFVIDEOMEMORY;
        Surface front(new DirectDrawSurface(this, modeWidth_, modeHeight_, true));
        front->primary_ = true;
        if (flipping) {
            Surface back(new DirectDrawSurface(this, modeWidth_, modeHeight_, true));
            front->attachedBack_ = back;
            // The front owns the back buffer through backBufferKeepAlive_, while attachedBack_ is
            // the weak link used for lookups. The back buffer is never marked primary, so drawing
            // into it reports no changes until a Flip.
            front->backBufferKeepAlive_ = back;
        }
        primary_ = front.get();
        surface = front;
        return DD_OK;
    }
    if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width <= 0 ||
        desc.height <= 0)
        return DDERR_INVALIDPARAMS;
    // System-memory surfaces are never charged against the budget and are never lost.
    const bool system = (desc.flags & DDSD_CAPS) && (desc.caps & DDSCAPS_SYSTEMMEMORY);
    if (!system) {
        const size_t bytes = static_cast<size_t>(desc.width) * desc.height * kBytesPerPixel;
        if (videoUsed_ + bytes > videoBudget_) return DDERR_OUTOFVIDEOMEMORY;
    }
    surface.reset(new DirectDrawSurface(this, desc.width, desc.height, !system));
    return DD_OK;
}

DDResult DirectDraw::WaitForVerticalBlank() {
    Backend& backend = CurrentBackend();
    const uint32_t refresh = backend.RefreshMicros();
    if (refresh != 0) {
        const uint64_t now = NowMicros();
        const uint64_t due = lastBlankMicros_ + refresh;
        // Counting from the last refresh rather than from now keeps the average pace exact
        // although sleeps come in whole milliseconds; a caller that fell behind starts afresh.
        if (lastBlankMicros_ != 0 && due > now && due - now <= refresh) {
            // The sleep is rounded up to whole milliseconds: 6,667 µs left becomes 7 ms. The next
            // wait then counts from due, not from the later wake-up.
            backend.Sleep(static_cast<uint32_t>((due - now + kMicrosPerMilli - 1) / kMicrosPerMilli));
            lastBlankMicros_ = due;
        } else {
            // Taken on the first call, when the caller is late, or when now lies more than one
            // refresh before due; the pace then restarts from now without sleeping.
            lastBlankMicros_ = now;
        }
    }
    ShowChanges();
    return DD_OK;
}

void DirectDraw::LoseVideoSurfaces() {
    // While inactive, Restore refuses with DDERR_NOEXCLUSIVEMODE until Reactivated is called.
    active_ = false;
    for (DirectDrawSurface* surface : surfaces_) {
        if (!surface->videoMemory_) continue;
        surface->lost_ = true;
        // Content is zeroed, so a restored surface must be redrawn by its user; system-memory
        // surfaces keep their pixels.
        std::fill(surface->pixels_.begin(), surface->pixels_.end(), 0);
    }
}

void DirectDraw::PresentPendingFrame() {
    if (!primary_ || dirty_.empty() || primary_->lost_) return;
    const uint32_t interval = CurrentBackend().PresentMicros();
    // Not due yet: the changes stay in dirty_ for a later call. With no present interval the
    // changes are shown at once.
    if (interval != 0 && NowMicros() < nextPresentMicros_) return;
    ShowChanges();
}

void DirectDraw::ShowChanges() {
    if (!primary_ || dirty_.empty() || primary_->lost_) return;
    Backend& backend = CurrentBackend();
    const uint32_t interval = backend.PresentMicros();
    if (interval != 0) {
        const uint64_t now = NowMicros();
        // The next slot follows this one's, so presents keep the display's rate on average
        // although the callers come at their own times; one that fell behind starts afresh.
        nextPresentMicros_ =
            now >= nextPresentMicros_ + interval ? now + interval : nextPresentMicros_ + interval;
    }
    const std::vector<Rect> changed = std::move(dirty_);
    // A moved-from vector is only guaranteed valid, not empty, so it is cleared before AddChange
    // appends to it again.
    dirty_.clear();
    backend.Present(primary_->pixels_.data(), primary_->width_, primary_->height_, changed);
}

void DirectDraw::AddChange(const Rect& area) {
    // Clipped to the display mode; an area entirely off screen is dropped and does not raise
    // changeCount_.
    Rect merged{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, modeWidth_),
                std::min(area.bottom, modeHeight_)};
    if (merged.Empty()) return;
    ++changeCount_;
    for (size_t i = 0; i < dirty_.size();) {
        if (Touching(dirty_[i], merged)) {
            merged = Union(merged, dirty_[i]);
            dirty_.erase(dirty_.begin() + static_cast<ptrdiff_t>(i));
            // The scan restarts after each merge because the enlarged rectangle may now touch one
            // already passed. Example: with {0,0,10,10} and {20,0,30,10} waiting, {10,0,20,10}
            // first absorbs the left one, then on rescanning the right one, ending as {0,0,30,10}.
            i = 0;
        } else {
            ++i;
        }
    }
    if (dirty_.size() < kMostChangedAreas) {
        dirty_.push_back(merged);
        return;
    }
    // Full: the area joins the one it enlarges least.
    size_t best = 0;
    int64_t leastGrowth = INT64_MAX;
    for (size_t i = 0; i < dirty_.size(); ++i) {
        const int64_t growth = Area(Union(dirty_[i], merged)) - Area(dirty_[i]);
        // Strict < means that among equal growths the earliest rectangle wins.
        if (growth < leastGrowth) leastGrowth = growth, best = i;
    }
    dirty_[best] = Union(dirty_[best], merged);
}

void DirectDraw::ForgetSurface(DirectDrawSurface* surface) {
    // Refunds the same byte count the constructor charged, so FreeVideoMemory rises again when a
    // surface is destroyed.
    if (surface->videoMemory_)
        videoUsed_ -= static_cast<size_t>(surface->width_) * surface->height_ * kBytesPerPixel;
    // Clearing primary_ lets a new primary be created and stops presents from reading freed
    // pixels.
    if (primary_ == surface) primary_ = nullptr;
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
}

// ---- DirectDrawSurface ----

DirectDrawSurface::DirectDrawSurface(DirectDraw* owner, int width, int height, bool videoMemory)
    : owner_(owner), width_(width), height_(height), videoMemory_(videoMemory),
      pixels_(static_cast<size_t>(width) * height, 0) {
    owner_->TrackSurface(this);
    // The budget was checked by CreateSurface; here it is only charged.
    if (videoMemory_) owner_->videoUsed_ += static_cast<size_t>(width) * height * kBytesPerPixel;
}

DirectDrawSurface::~DirectDrawSurface() {
    if (owner_) owner_->ForgetSurface(this);
}

void DirectDrawSurface::Changed(const Rect& area) {
    // Only primary surfaces report changes, and only while their display object still exists.
    if (primary_ && owner_) owner_->AddChange(area);
}

DDResult DirectDrawSurface::Lock(const Rect* area, SurfaceDesc& desc, uint32_t) {
    if (lost_) return DDERR_SURFACELOST;
    if (locked_) return DDERR_SURFACEBUSY;
    // Lost is checked before busy, so a lost surface reports DDERR_SURFACELOST even while locked.
    const Rect r = area ? *area : Bounds();
    if (!Inside(r, width_, height_)) return DDERR_INVALIDPARAMS;
    GetSurfaceDesc(desc);
    // bits points at the area's top-left pixel. Rows stay full-surface wide, so the caller steps
    // through them by pitch, not by the area's width.
    desc.bits = Row(r.top) + r.left;
    locked_ = true;
    // Writes through bits cannot be seen, so the whole locked area counts as changed as soon as it
    // is locked; Unlock reports nothing.
    Changed(r);
    return DD_OK;
}

DDResult DirectDrawSurface::Unlock() {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

bool DirectDrawSurface::ValidCopy(const Rect& dest, const Surface& source,
                                  const Rect& sourceRect) const {
    return Inside(dest, width_, height_) && Inside(sourceRect, source->width_, source->height_);
}

DDResult DirectDrawSurface::Blt(const Rect* destRect, const Surface& source, const Rect* sourceRect,
                                uint32_t flags, uint32_t fillColour) {
    if (lost_) return DDERR_SURFACELOST;
    const Rect dest = destRect ? *destRect : Bounds();
    if (flags & DDBLT_COLORFILL) {
        if (!Inside(dest, width_, height_)) return DDERR_INVALIDPARAMS;
        // Only the low 16 bits of the fill colour are used.
        const uint16_t colour = static_cast<uint16_t>(fillColour);
        for (int y = dest.top; y < dest.bottom; ++y)
            std::fill(Row(y) + dest.left, Row(y) + dest.right, colour);
        Changed(dest);
        return DD_OK;
    }
    if (!source) return DDERR_INVALIDPARAMS;
    if (source->lost_) return DDERR_SURFACELOST;
    const Rect from = sourceRect ? *sourceRect : source->Bounds();
    if (!ValidCopy(dest, source, from)) return DDERR_INVALIDPARAMS;
    // DDBLT_KEYSRC has no effect unless the source has had SetColorKey called.
    const bool keyed = (flags & DDBLT_KEYSRC) && source->hasColorKey_;
    const uint16_t low = source->colorKey_.low;
    // A key with high below low collapses to the single colour low: a low of 5 and a high of 3 key
    // out only colour 5.
    const uint16_t high = std::max(source->colorKey_.low, source->colorKey_.high);

    // A copy within one surface reads from a snapshot so overlapping rectangles stay correct.
    std::vector<uint16_t> snapshot;
    const uint16_t* base = source->pixels_.data();
    // The snapshot copies the whole surface, even when the rectangles do not overlap.
    if (source.get() == this) {
        snapshot = pixels_;
        base = snapshot.data();
    }
    const int sourceWidth = source->width_;
    if (dest.Width() == from.Width() && dest.Height() == from.Height()) {
        for (int y = 0; y < dest.Height(); ++y)
            CopyRow(Row(dest.top + y) + dest.left,
                    base + static_cast<size_t>(from.top + y) * sourceWidth + from.left,
                    dest.Width(), keyed, low, high);
    } else {
        // Stretching picks the nearest source pixel, as a plain hardware blitter does.
        std::vector<uint16_t> row(static_cast<size_t>(dest.Width()));
        for (int y = 0; y < dest.Height(); ++y) {
            // The nearest source pixel is found by proportion: with 4 source rows stretched to 8,
            // destination row 5 reads source row 5 * 4 / 8 = 2 below from.top. Columns are picked
            // the same way.
            const int sy = from.top + static_cast<int>(static_cast<int64_t>(y) * from.Height() /
                                                       dest.Height());
            const uint16_t* sourceRow = base + static_cast<size_t>(sy) * sourceWidth;
            for (int x = 0; x < dest.Width(); ++x)
                row[x] = sourceRow[from.left + static_cast<int>(static_cast<int64_t>(x) *
                                                                from.Width() / dest.Width())];
            CopyRow(Row(dest.top + y) + dest.left, row.data(), dest.Width(), keyed, low, high);
        }
    }
    Changed(dest);
    return DD_OK;
}

DDResult DirectDrawSurface::BltFast(int x, int y, const Surface& source, const Rect* sourceRect,
                                    uint32_t flags) {
    if (!source) return DDERR_INVALIDPARAMS;
    const Rect from = sourceRect ? *sourceRect : source->Bounds();
    const Rect dest{x, y, x + from.Width(), y + from.Height()};
    // DDBLT_WAIT is always set, but Blt does not test it; only the colour-key flag is carried
    // over.
    const uint32_t bltFlags = DDBLT_WAIT | ((flags & DDBLTFAST_SRCCOLORKEY) ? uint32_t{DDBLT_KEYSRC} : 0u);
    return Blt(&dest, source, &from, bltFlags);
}

DDResult DirectDrawSurface::SetColorKey(uint32_t flags, const ColorKey& key) {
    // Only source colour keys are accepted.
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    colorKey_ = key;
    hasColorKey_ = true;
    return DD_OK;
}

DDResult DirectDrawSurface::GetSurfaceDesc(SurfaceDesc& desc) const {
    desc = SurfaceDesc{};
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = primary_ ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX
                         : (videoMemory_ ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    desc.width = width_;
    desc.height = height_;
    // Rows are packed with no padding, so pitch is always width times two bytes.
    desc.pitch = width_ * kBytesPerPixel;
    GetPixelFormat(desc.pixelFormat);
    return DD_OK;
}

DDResult DirectDrawSurface::GetPixelFormat(PixelFormat& format) const {
    format = owner_ ? owner_->format_ : PixelFormat{};
    return DD_OK;
}

DDResult DirectDrawSurface::GetAttachedSurface(uint32_t caps, Surface& attached) {
    // Only the back-buffer capability finds anything; it fails with DDERR_NOTFOUND once the back
    // buffer is gone.
    attached = (caps & DDSCAPS_BACKBUFFER) ? attachedBack_.lock() : nullptr;
    return attached ? DD_OK : DDERR_NOTFOUND;
}

DDResult DirectDrawSurface::Flip(const Surface&, uint32_t) {
    Surface back = attachedBack_.lock();
    if (!primary_ || !back) return DDERR_INVALIDPARAMS;
    if (lost_ || back->lost_) return DDERR_SURFACELOST;
    // Swapping the vectors exchanges the buffers without copying pixels. Afterwards back holds the
    // frame shown before, which the scan below compares against.
    pixels_.swap(back->pixels_);
    // Only what differs from the frame shown before needs to reach the screen: each run of
    // changed rows, as wide as its changes.
    const size_t rowBytes = static_cast<size_t>(width_) * kBytesPerPixel;
    for (int y = 0; y < height_;) {
        if (std::memcmp(Row(y), back->Row(y), rowBytes) == 0) {
            ++y;
            continue;
        }
        // The band starts inverted (left = width, right = 0) so the first min/max sets it. If rows
        // 10–12 differ in columns 5–8, 3–6 and 7–9, the band becomes {3,10,10,13}.
        Rect band{width_, y, 0, y};
        for (; y < height_; ++y) {
            const auto [left, right] = DifferingColumns(Row(y), back->Row(y), width_);
            // An equal row ends the band; the outer loop then skips forward to the next differing
            // row.
            if (left == right) break;
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
        }
        band.bottom = y;
        Changed(band);
    }
    return DD_OK;
}

DDResult DirectDrawSurface::IsLost() const { return lost_ ? DDERR_SURFACELOST : DD_OK; }

DDResult DirectDrawSurface::Restore() {
    // A surface whose display object is gone can never be restored.
    if (!owner_) return DDERR_GENERIC;
    if (!owner_->active_) return DDERR_NOEXCLUSIVEMODE;
    if (owner_->failRestores_ > 0) {
        --owner_->failRestores_;
        return DDERR_GENERIC;
    }
    lost_ = false;
    // Restoring the front also clears the lost state of its back buffer.
    if (Surface back = attachedBack_.lock()) back->lost_ = false;
    // The zeroed content counts as changed in full, so the whole primary gets presented again.
    if (primary_) Changed(Bounds());
    return DD_OK;
}

DDResult DirectDrawSurface::GetDC(std::shared_ptr<DeviceContext>& dc) {
    if (lost_) return DDERR_SURFACELOST;
    // Only one device context may be open at a time, and none while the surface is locked; the
    // weak reference expires once every copy of the last context is released.
    if (locked_ || !dc_.expired()) return DDERR_SURFACEBUSY;
    dc = std::make_shared<DeviceContext>(this);
    dc_ = dc;
    return DD_OK;
}

DDResult DirectDrawSurface::ReleaseDC(std::shared_ptr<DeviceContext>& dc) {
    // Only the context this surface handed out is accepted back.
    if (!dc || dc_.lock() != dc) return DDERR_INVALIDPARAMS;
    dc.reset();
    // What the context drew cannot be traced, so the whole surface counts as changed.
    Changed(Bounds());
    return DD_OK;
}
