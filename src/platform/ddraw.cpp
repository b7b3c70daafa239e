// Surfaces as plain 16-bit memory: every blit, fill, lock and flip the engine uses, written once.
#include "platform/ddraw.h"

#include <algorithm>
#include <cstring>

#include "platform/Backend.h"
#include "platform/gdi.h"

namespace {

DirectDraw* currentDisplay = nullptr;
size_t videoMemoryBudget = kDefaultVideoMemory;

constexpr int kBytesPerPixel = 2;

Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Inside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && !r.Empty();
}

// Copies one row; keyed copies leave the destination where the source holds the key colour.
// Written as a select rather than a branch so the compiler can vectorise it.
void CopyRow(uint16_t* dest, const uint16_t* source, int count, bool keyed, uint16_t low,
             uint16_t high) {
    if (!keyed) {
        std::memmove(dest, source, static_cast<size_t>(count) * kBytesPerPixel);
        return;
    }
    for (int x = 0; x < count; ++x) {
        const uint16_t pixel = source[x];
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
    return "unknown result";
}

void SetVideoMemoryBudget(size_t bytes) { videoMemoryBudget = bytes; }

DirectDraw* CurrentDirectDraw() { return currentDisplay; }

DDResult DirectDrawCreate(const void*, std::unique_ptr<DirectDraw>& out) {
    out.reset(new DirectDraw());
    currentDisplay = out.get();
    return DD_OK;
}

// ---- DirectDraw ----

DirectDraw::DirectDraw() : videoBudget_(videoMemoryBudget) {}

DirectDraw::~DirectDraw() {
    for (DirectDrawSurface* surface : surfaces_) surface->owner_ = nullptr;
    if (currentDisplay == this) currentDisplay = nullptr;
}

DDResult DirectDraw::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
    if (window == kNoWindow) return DDERR_INVALIDPARAMS;
    exclusive_ = (flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) ==
                 (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    return DD_OK;
}

DDResult DirectDraw::SetDisplayMode(int width, int height, int bitsPerPixel) {
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    if (!CurrentBackend().SetDisplayMode(width, height, bitsPerPixel)) return DDERR_UNSUPPORTEDMODE;
    modeWidth_ = width;
    modeHeight_ = height;
    format_ = CurrentBackend().DisplayFormat();
    return DD_OK;
}

DDResult DirectDraw::CreateSurface(const SurfaceDesc& desc, Surface& surface) {
    surface.reset();
    const bool primary = (desc.flags & DDSD_CAPS) && (desc.caps & DDSCAPS_PRIMARYSURFACE);
    if (primary) {
        if (modeWidth_ == 0 || primary_) return DDERR_INVALIDPARAMS;
        const bool flipping = (desc.caps & DDSCAPS_FLIP) && (desc.flags & DDSD_BACKBUFFERCOUNT) &&
                              desc.backBufferCount == 1;
        const size_t bytes = static_cast<size_t>(modeWidth_) * modeHeight_ * kBytesPerPixel;
        if (videoUsed_ + bytes * (flipping ? 2 : 1) > videoBudget_) return DDERR_OUTOFVIDEOMEMORY;
        Surface front(new DirectDrawSurface(this, modeWidth_, modeHeight_, true));
        front->primary_ = true;
        if (flipping) {
            Surface back(new DirectDrawSurface(this, modeWidth_, modeHeight_, true));
            front->attachedBack_ = back;
            front->backBufferKeepAlive_ = back;
        }
        primary_ = front.get();
        surface = front;
        return DD_OK;
    }
    if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width <= 0 ||
        desc.height <= 0)
        return DDERR_INVALIDPARAMS;
    const bool system = (desc.flags & DDSD_CAPS) && (desc.caps & DDSCAPS_SYSTEMMEMORY);
    if (!system) {
        const size_t bytes = static_cast<size_t>(desc.width) * desc.height * kBytesPerPixel;
        if (videoUsed_ + bytes > videoBudget_) return DDERR_OUTOFVIDEOMEMORY;
    }
    surface.reset(new DirectDrawSurface(this, desc.width, desc.height, !system));
    return DD_OK;
}

DDResult DirectDraw::WaitForVerticalBlank() {
    PresentPendingFrame();
    return DD_OK;
}

void DirectDraw::LoseVideoSurfaces() {
    active_ = false;
    for (DirectDrawSurface* surface : surfaces_) {
        if (!surface->videoMemory_) continue;
        surface->lost_ = true;
        std::fill(surface->pixels_.begin(), surface->pixels_.end(), 0);
    }
}

void DirectDraw::PresentPendingFrame() {
    if (!primary_ || dirty_.Empty() || primary_->lost_) return;
    const Rect changed = dirty_;
    dirty_ = {};
    CurrentBackend().Present(primary_->pixels_.data(), primary_->width_, primary_->height_,
                             changed);
}

void DirectDraw::ForgetSurface(DirectDrawSurface* surface) {
    if (surface->videoMemory_)
        videoUsed_ -= static_cast<size_t>(surface->width_) * surface->height_ * kBytesPerPixel;
    if (primary_ == surface) primary_ = nullptr;
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
}

// ---- DirectDrawSurface ----

DirectDrawSurface::DirectDrawSurface(DirectDraw* owner, int width, int height, bool videoMemory)
    : owner_(owner), width_(width), height_(height), videoMemory_(videoMemory),
      pixels_(static_cast<size_t>(width) * height, 0) {
    owner_->TrackSurface(this);
    if (videoMemory_) owner_->videoUsed_ += static_cast<size_t>(width) * height * kBytesPerPixel;
}

DirectDrawSurface::~DirectDrawSurface() {
    if (owner_) owner_->ForgetSurface(this);
}

void DirectDrawSurface::Changed(const Rect& area) {
    if (primary_ && owner_) owner_->dirty_ = Union(owner_->dirty_, area);
}

DDResult DirectDrawSurface::Lock(const Rect* area, SurfaceDesc& desc, uint32_t) {
    if (lost_) return DDERR_SURFACELOST;
    if (locked_) return DDERR_SURFACEBUSY;
    const Rect r = area ? *area : Bounds();
    if (!Inside(r, width_, height_)) return DDERR_INVALIDPARAMS;
    GetSurfaceDesc(desc);
    desc.bits = Row(r.top) + r.left;
    locked_ = true;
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
    const bool keyed = (flags & DDBLT_KEYSRC) && source->hasColorKey_;
    const uint16_t low = source->colorKey_.low;
    const uint16_t high = std::max(source->colorKey_.low, source->colorKey_.high);

    // A copy within one surface reads from a snapshot so overlapping rectangles stay correct.
    std::vector<uint16_t> snapshot;
    const uint16_t* base = source->pixels_.data();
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
    const uint32_t bltFlags = DDBLT_WAIT | ((flags & DDBLTFAST_SRCCOLORKEY) ? uint32_t{DDBLT_KEYSRC} : 0u);
    return Blt(&dest, source, &from, bltFlags);
}

DDResult DirectDrawSurface::SetColorKey(uint32_t flags, const ColorKey& key) {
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
    desc.pitch = width_ * kBytesPerPixel;
    GetPixelFormat(desc.pixelFormat);
    return DD_OK;
}

DDResult DirectDrawSurface::GetPixelFormat(PixelFormat& format) const {
    format = owner_ ? owner_->format_ : PixelFormat{};
    return DD_OK;
}

DDResult DirectDrawSurface::GetAttachedSurface(uint32_t caps, Surface& attached) {
    attached = (caps & DDSCAPS_BACKBUFFER) ? attachedBack_.lock() : nullptr;
    return attached ? DD_OK : DDERR_NOTFOUND;
}

DDResult DirectDrawSurface::Flip(const Surface&, uint32_t) {
    Surface back = attachedBack_.lock();
    if (!primary_ || !back) return DDERR_INVALIDPARAMS;
    if (lost_ || back->lost_) return DDERR_SURFACELOST;
    pixels_.swap(back->pixels_);
    // Only rows that differ from the frame shown before need to reach the screen.
    int first = height_, last = -1;
    const size_t rowBytes = static_cast<size_t>(width_) * kBytesPerPixel;
    for (int y = 0; y < height_; ++y) {
        if (std::memcmp(Row(y), back->Row(y), rowBytes) != 0) {
            first = std::min(first, y);
            last = y;
        }
    }
    if (last >= 0) Changed({0, first, width_, last + 1});
    return DD_OK;
}

DDResult DirectDrawSurface::IsLost() const { return lost_ ? DDERR_SURFACELOST : DD_OK; }

DDResult DirectDrawSurface::Restore() {
    if (!owner_) return DDERR_GENERIC;
    if (!owner_->active_) return DDERR_NOEXCLUSIVEMODE;
    if (owner_->failRestores_ > 0) {
        --owner_->failRestores_;
        return DDERR_GENERIC;
    }
    lost_ = false;
    if (Surface back = attachedBack_.lock()) back->lost_ = false;
    if (primary_) Changed(Bounds());
    return DD_OK;
}

DDResult DirectDrawSurface::GetDC(std::shared_ptr<DeviceContext>& dc) {
    if (lost_) return DDERR_SURFACELOST;
    if (locked_ || !dc_.expired()) return DDERR_SURFACEBUSY;
    dc = std::make_shared<DeviceContext>(this);
    dc_ = dc;
    return DD_OK;
}

DDResult DirectDrawSurface::ReleaseDC(std::shared_ptr<DeviceContext>& dc) {
    if (!dc || dc_.lock() != dc) return DDERR_INVALIDPARAMS;
    dc.reset();
    Changed(Bounds());
    return DD_OK;
}
