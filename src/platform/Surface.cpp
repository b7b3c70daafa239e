// Surfaces as plain 16-bit memory: every fill, copy, line, lock and flip the engine uses, and the
// display that tracks what changed on the screen and shows it.
#include "platform/Surface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Backend.h"
#include "platform/Bitmap.h"

namespace {

DisplayDevice* currentDisplay = nullptr;
size_t videoMemoryBudget = kDefaultVideoMemory;

constexpr int kBytesPerPixel = 2;
constexpr int kBitmapBytesPerPixel = 4;

constexpr uint32_t kMicrosPerMilli = 1000;
// Changed areas kept apart before new ones are merged into the nearest: a frame of play has a
// handful (balls, bat, pointer, texts), and each costs one rectangle sent to the screen.
constexpr size_t kMostChangedAreas = 24;

size_t SurfaceBytes(int width, int height) {
    return static_cast<size_t>(width) * height * kBytesPerPixel;
}

Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int64_t Area(const Rect& r) {
    return static_cast<int64_t>(r.Width()) * r.Height();
}

// Overlapping or sharing an edge: one rectangle covers both at no extra cost.
bool Touching(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

uint64_t NowMicros() {
    Backend& backend = CurrentBackend();
    const uint64_t frequency = backend.PerformanceFrequency();
    const uint64_t counter = backend.PerformanceCounter();
    if (frequency == 0) return static_cast<uint64_t>(backend.TickCount()) * kMicrosPerMilli;
    return counter / frequency * 1000000 + counter % frequency * 1000000 / frequency;
}

// Four pixels as one word, so that runs of equal pixels are passed over four at a time.
uint64_t FourPixels(const uint16_t* pixels) {
    uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return word;
}
constexpr int kPixelsPerWord = 4;

// The first and one past the last column where two rows differ; equal rows give {0, 0}.
std::pair<int, int> DifferingColumns(const uint16_t* a, const uint16_t* b, int width) {
    int left = 0;
    while (left + kPixelsPerWord <= width && FourPixels(a + left) == FourPixels(b + left))
        left += kPixelsPerWord;
    while (left < width && a[left] == b[left])
        ++left;
    if (left == width) return {0, 0};
    int right = width;
    while (right - kPixelsPerWord > left &&
           FourPixels(a + right - kPixelsPerWord) == FourPixels(b + right - kPixelsPerWord))
        right -= kPixelsPerWord;
    while (a[right - 1] == b[right - 1])
        --right;
    return {left, right};
}

bool Inside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && !r.Empty();
}

// Copies one row; keyed copies leave the destination where the source holds the key colour.
// A keyed copy goes eight pixels at a time through local blocks, each pixel a select rather
// than a branch, which the compiler turns into a few vector instructions.
constexpr int kKeyedBlock = 8;

void CopyRow(uint16_t* dest, const uint16_t* source, int count, bool keyed, uint16_t low,
             uint16_t high) {
    if (!keyed) {
        std::memmove(dest, source, static_cast<size_t>(count) * kBytesPerPixel);
        return;
    }
    // Unsigned arithmetic folds both ends of the key's range into one comparison.
    const uint16_t span = static_cast<uint16_t>(high - low);
    const auto copied = [&](uint16_t pixel, uint16_t under) {
        return static_cast<uint16_t>(pixel - low) <= span ? under : pixel;
    };
    int x = 0;
    for (; x + kKeyedBlock <= count; x += kKeyedBlock) {
        uint16_t from[kKeyedBlock], to[kKeyedBlock];
        std::memcpy(from, source + x, sizeof from);
        std::memcpy(to, dest + x, sizeof to);
        for (int i = 0; i < kKeyedBlock; ++i)
            to[i] = copied(from[i], to[i]);
        std::memcpy(dest + x, to, sizeof to);
    }
    for (; x < count; ++x)
        dest[x] = copied(source[x], dest[x]);
}

// A copy of w × h pixels from (sx, sy) to (x, y), cut to what lies on both sides; false when
// nothing does.
struct ClippedCopy {
    int x, y, sx, sy, w, h;
    bool Clip(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight) {
        if (x < 0) w += x, sx -= x, x = 0;
        if (y < 0) h += y, sy -= y, y = 0;
        if (sx < 0) w += sx, x -= sx, sx = 0;
        if (sy < 0) h += sy, y -= sy, sy = 0;
        w = std::min({w, targetWidth - x, sourceWidth - sx});
        h = std::min({h, targetHeight - y, sourceHeight - sy});
        return w > 0 && h > 0;
    }
};

} // namespace

void SetVideoMemoryBudget(size_t bytes) {
    videoMemoryBudget = bytes;
}

DisplayDevice* CurrentDisplayDevice() {
    return currentDisplay;
}

// ---- DisplayDevice ----

DisplayDevice::DisplayDevice() : videoBudget_(videoMemoryBudget) {
    currentDisplay = this;
}

DisplayDevice::~DisplayDevice() {
    for (PixelSurface* surface : surfaces_)
        surface->owner_ = nullptr;
    if (currentDisplay == this) currentDisplay = nullptr;
}

bool DisplayDevice::TakeScreen(WindowHandle window) {
    screenTaken_ = window != kNoWindow;
    return screenTaken_;
}

bool DisplayDevice::SetDisplayMode(int width, int height, int bitsPerPixel) {
    if (!screenTaken_ || !CurrentBackend().SetDisplayMode(width, height, bitsPerPixel))
        return false;
    modeWidth_ = width;
    modeHeight_ = height;
    format_ = CurrentBackend().DisplayFormat();
    return true;
}

Surface DisplayDevice::CreatePrimarySurface() {
    if (modeWidth_ == 0 || primary_) return nullptr;
    // The front buffer and its back buffer.
    if (!VideoMemoryFor(2 * SurfaceBytes(modeWidth_, modeHeight_))) return nullptr;
    Surface front(new PixelSurface(this, modeWidth_, modeHeight_, true));
    Surface back(new PixelSurface(this, modeWidth_, modeHeight_, true));
    front->primary_ = true;
    front->attachedBack_ = back;
    front->backBufferKeepAlive_ = back;
    primary_ = front.get();
    return front;
}

Surface DisplayDevice::CreateSurface(int width, int height, SurfaceMemory memory) {
    if (width <= 0 || height <= 0) return nullptr;
    const bool video = memory == SurfaceMemory::Video;
    if (video && !VideoMemoryFor(SurfaceBytes(width, height))) return nullptr;
    return Surface(new PixelSurface(this, width, height, video));
}

void DisplayDevice::WaitForNextRefresh() {
    Backend& backend = CurrentBackend();
    const uint32_t refresh = backend.RefreshMicros();
    if (refresh != 0) {
        const uint64_t now = NowMicros();
        const uint64_t due = lastBlankMicros_ + refresh;
        // Counting from the last refresh rather than from now keeps the average pace exact
        // although sleeps come in whole milliseconds; a caller that fell behind starts afresh.
        if (lastBlankMicros_ != 0 && due > now && due - now <= refresh) {
            backend.Sleep(
                static_cast<uint32_t>((due - now + kMicrosPerMilli - 1) / kMicrosPerMilli));
            lastBlankMicros_ = due;
        } else {
            lastBlankMicros_ = now;
        }
    }
    ShowChanges();
}

void DisplayDevice::LoseVideoSurfaces() {
    active_ = false;
    for (PixelSurface* surface : surfaces_) {
        if (!surface->videoMemory_) continue;
        surface->lost_ = true;
        std::fill(surface->pixels_.begin(), surface->pixels_.end(), 0);
    }
}

void DisplayDevice::PresentPendingFrame() {
    if (!primary_ || dirty_.empty() || primary_->lost_) return;
    const uint32_t interval = CurrentBackend().PresentMicros();
    if (interval != 0 && NowMicros() < nextPresentMicros_) return;
    ShowChanges();
}

void DisplayDevice::ShowChanges() {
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
    dirty_.clear();
    backend.Present(primary_->pixels_.data(), primary_->width_, primary_->height_, changed);
}

void DisplayDevice::AddChange(const Rect& area) {
    Rect merged{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, modeWidth_),
                std::min(area.bottom, modeHeight_)};
    if (merged.Empty()) return;
    ++changeCount_;
    for (size_t i = 0; i < dirty_.size();) {
        if (Touching(dirty_[i], merged)) {
            merged = Union(merged, dirty_[i]);
            dirty_.erase(dirty_.begin() + static_cast<ptrdiff_t>(i));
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
        if (growth < leastGrowth) leastGrowth = growth, best = i;
    }
    dirty_[best] = Union(dirty_[best], merged);
}

void DisplayDevice::ForgetSurface(PixelSurface* surface) {
    if (surface->videoMemory_) videoUsed_ -= SurfaceBytes(surface->width_, surface->height_);
    if (primary_ == surface) primary_ = nullptr;
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
}

// ---- PixelSurface ----

PixelSurface::PixelSurface(DisplayDevice* owner, int width, int height, bool videoMemory)
    : owner_(owner), width_(width), height_(height), videoMemory_(videoMemory),
      pixels_(static_cast<size_t>(width) * height, 0) {
    owner_->TrackSurface(this);
    if (videoMemory_) owner_->videoUsed_ += SurfaceBytes(width, height);
}

PixelSurface::~PixelSurface() {
    if (owner_) owner_->ForgetSurface(this);
}

PixelFormat PixelSurface::Format() const {
    return owner_ ? owner_->format_ : PixelFormat{};
}

void PixelSurface::Changed(const Rect& area) {
    if (primary_ && owner_) owner_->AddChange(area);
}

bool PixelSurface::Fill(uint16_t pixel, const Rect* area) {
    const Rect r = area ? *area : Bounds();
    if (lost_ || !Inside(r, width_, height_)) return false;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(Row(y) + r.left, Row(y) + r.right, pixel);
    Changed(r);
    return true;
}

bool PixelSurface::Copy(int x, int y, const Surface& source, const Rect* from, Keying keying) {
    if (!source) return false;
    const Rect sourceRect = from ? *from : source->Bounds();
    const Rect to{x, y, x + sourceRect.Width(), y + sourceRect.Height()};
    return CopyRect(to, source, sourceRect, keying == Keying::Keyed);
}

bool PixelSurface::Stretch(const Rect* to, const Surface& source, const Rect* from, Keying keying) {
    if (!source) return false;
    return CopyRect(to ? *to : Bounds(), source, from ? *from : source->Bounds(),
                    keying == Keying::Keyed);
}

bool PixelSurface::CopyRect(const Rect& dest, const Surface& source, const Rect& from, bool keyed) {
    if (lost_ || source->lost_) return false;
    if (!Inside(dest, width_, height_) || !Inside(from, source->width_, source->height_))
        return false;
    keyed = keyed && source->hasColourKey_;
    const uint16_t low = source->colourKey_.low;
    const uint16_t high = std::max(source->colourKey_.low, source->colourKey_.high);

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
    return true;
}

bool PixelSurface::DrawLine(int x1, int y1, int x2, int y2, uint16_t pixel) {
    if (lost_ || locked_) return false;
    // Bresenham from the start, leaving out the end point.
    int x = x1, y = y1;
    const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
    const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
    int error = dx + dy;
    while (x != x2 || y != y2) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) Row(y)[x] = pixel;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    Changed({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
    return true;
}

bool PixelSurface::CopyFromBitmap(int x, int y, const PixelBitmap& source, int sx, int sy, int w,
                                  int h) {
    if (lost_ || locked_ || source.bitsPerPixel != 32) return false;
    ClippedCopy copy{x, y, sx, sy, w, h};
    if (!copy.Clip(width_, height_, source.width, source.height)) return true;
    const PixelChannels channels(Format());
    for (int row = 0; row < copy.h; ++row) {
        const uint8_t* from = source.Row(copy.sy + row) + copy.sx * kBitmapBytesPerPixel;
        uint16_t* to = Row(copy.y + row) + copy.x;
        for (int column = 0; column < copy.w; ++column, from += kBitmapBytesPerPixel)
            to[column] = channels.Pack(from[2], from[1], from[0]);
    }
    Changed({copy.x, copy.y, copy.x + copy.w, copy.y + copy.h});
    return true;
}

bool PixelSurface::CopyToBitmap(PixelBitmap& target, int x, int y, int sx, int sy, int w,
                                int h) const {
    if (lost_ || locked_ || target.bitsPerPixel != 32) return false;
    ClippedCopy copy{x, y, sx, sy, w, h};
    if (!copy.Clip(target.width, target.height, width_, height_)) return true;
    const PixelChannels channels(Format());
    for (int row = 0; row < copy.h; ++row) {
        const uint16_t* from = Row(copy.sy + row) + copy.sx;
        uint8_t* to = target.Row(copy.y + row) + copy.x * kBitmapBytesPerPixel;
        for (int column = 0; column < copy.w; ++column, to += kBitmapBytesPerPixel) {
            to[0] = channels.blue.Expand(from[column]);
            to[1] = channels.green.Expand(from[column]);
            to[2] = channels.red.Expand(from[column]);
            to[3] = 0;
        }
    }
    return true;
}

void PixelSurface::SetColourKey(const ColourKey& key) {
    colourKey_ = key;
    hasColourKey_ = true;
}

bool PixelSurface::Lock(SurfacePixels& pixels) {
    if (lost_ || locked_) return false;
    pixels = {pixels_.data(), width_, height_, width_ * kBytesPerPixel};
    locked_ = true;
    Changed(Bounds());
    return true;
}

void PixelSurface::Unlock() {
    locked_ = false;
}

bool PixelSurface::Flip() {
    Surface back = attachedBack_.lock();
    if (!primary_ || !back || lost_ || back->lost_) return false;
    pixels_.swap(back->pixels_);
    // Only what differs from the frame shown before needs to reach the screen: each run of
    // changed rows, as wide as its changes.
    const size_t rowBytes = static_cast<size_t>(width_) * kBytesPerPixel;
    for (int y = 0; y < height_;) {
        if (std::memcmp(Row(y), back->Row(y), rowBytes) == 0) {
            ++y;
            continue;
        }
        Rect band{width_, y, 0, y};
        for (; y < height_; ++y) {
            const auto [left, right] = DifferingColumns(Row(y), back->Row(y), width_);
            if (left == right) break;
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
        }
        band.bottom = y;
        Changed(band);
    }
    return true;
}

bool PixelSurface::Restore() {
    if (!owner_ || !owner_->active_) return false;
    if (owner_->failRestores_ > 0) {
        --owner_->failRestores_;
        return false;
    }
    lost_ = false;
    if (Surface back = attachedBack_.lock()) back->lost_ = false;
    if (primary_) Changed(Bounds());
    return true;
}
