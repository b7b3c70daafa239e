// Nearest-pixel scaling of changed frame areas into a window surface, and the coordinate
// mappings that go with it.
#include "platform/sdl/FrameScaler.h"

#include <algorithm>
#include <cstring>

namespace {

// The first picture pixel whose source is at or beyond frame pixel `at`: ceil(at * picture /
// frame).
int FirstShowing(int at, int picture, int frame) {
    // The 64-bit product keeps large sizes from overflowing. Example: at 3, picture 960, frame 640
    // gives (2880 + 639) / 640 = 5, which is ceil(4.5).
    return static_cast<int>((static_cast<int64_t>(at) * picture + frame - 1) / frame);
}

// Pixel matches the window's bytes per pixel; the table turns each 16-bit frame value into the
// packed window pixel.
template <typename Pixel>
void ScaleRows(const FrameViewport& viewport, const uint16_t* frame, const Rect& dest,
               const PixelTable& table, uint8_t* window, int pitch) {
    const Rect& picture = viewport.Picture();
    // dest always lies inside the picture, because ToWindow maps only into it, so the offset from
    // picture.left is a valid index into the column table.
    const int* columns = viewport.SourceColumns().data() + (dest.left - picture.left);
    const int width = dest.Width();
    const int frameWidth = viewport.FrameWidth();
    const uint32_t* lookup = table.data();
    const uint16_t* previousSource = nullptr;
    Pixel* previousRow = nullptr;
    for (int y = dest.top; y < dest.bottom; ++y) {
        const uint16_t* source =
            frame + static_cast<size_t>(viewport.SourceRows()[y - picture.top]) * frameWidth;
        Pixel* row = reinterpret_cast<Pixel*>(window + static_cast<ptrdiff_t>(y) * pitch) +
                     dest.left;
        // An enlarged picture shows some frame rows twice: the row just made is copied.
        if (source == previousSource) {
            // Reuse is valid only because both rows read the same frame row through the same
            // column table.
            std::memcpy(row, previousRow, static_cast<size_t>(width) * sizeof(Pixel));
            continue;
        }
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<Pixel>(lookup[source[columns[x]]]);
        previousSource = source;
        previousRow = row;
    }
}

} // namespace

FrameViewport::FrameViewport(int frameWidth, int frameHeight, int windowWidth, int windowHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight) {
    // With any size zero or negative, picture_ and both tables stay empty.
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
    // The largest picture with the frame's proportions that fits the window.
    int width = windowWidth;
    // Fit the width first, then fall back to the height. Frame 640x480 in window 1920x1080: the
    // height would be 1440 > 1080, so it becomes 1080 and the width 1440, centred at left 240, top
    // 0.
    int height = static_cast<int>(static_cast<int64_t>(frameHeight) * windowWidth / frameWidth);
    if (height > windowHeight) {
        height = windowHeight;
        width = static_cast<int>(static_cast<int64_t>(frameWidth) * windowHeight / frameHeight);
    }
    if (width <= 0 || height <= 0) return;
    // Integer division puts an odd leftover pixel in the right or bottom bar.
    const int left = (windowWidth - width) / 2;
    const int top = (windowHeight - height) / 2;
    picture_ = {left, top, left + width, top + height};
    columns_.resize(static_cast<size_t>(width));
    for (int d = 0; d < width; ++d)
        columns_[d] = static_cast<int>(static_cast<int64_t>(d) * frameWidth / width);
    rows_.resize(static_cast<size_t>(height));
    for (int d = 0; d < height; ++d)
        rows_[d] = static_cast<int>(static_cast<int64_t>(d) * frameHeight / height);
}

Rect FrameViewport::ToWindow(const Rect& area) const {
    if (!Usable()) return {};
    const Rect clipped{std::max(area.left, 0), std::max(area.top, 0),
                       std::min(area.right, frameWidth_), std::min(area.bottom, frameHeight_)};
    if (clipped.Empty()) return {};
    const int width = picture_.Width(), height = picture_.Height();
    // Picture pixel d shows a frame pixel in [l, r) exactly when ceil(l * picture / frame) <= d <
    // ceil(r * picture / frame), so rounding up both ends covers precisely the pixels showing the
    // area.
    return {picture_.left + FirstShowing(clipped.left, width, frameWidth_),
            picture_.top + FirstShowing(clipped.top, height, frameHeight_),
            picture_.left + FirstShowing(clipped.right, width, frameWidth_),
            picture_.top + FirstShowing(clipped.bottom, height, frameHeight_)};
}

Point FrameViewport::ToFrame(int windowX, int windowY) const {
    // Without a usable picture, coordinates pass through unchanged.
    if (!Usable()) return {windowX, windowY};
    // Beyond the picture (in a bar, or past a window edge) is the frame's edge, even where a
    // smaller picture leaves the frame's last pixel out.
    auto along = [](int at, int start, const std::vector<int>& sources, int frameSize) {
        if (at < start) return 0;
        if (at >= start + static_cast<int>(sources.size())) return frameSize - 1;
        return sources[static_cast<size_t>(at - start)];
    };
    return {along(windowX, picture_.left, columns_, frameWidth_),
            along(windowY, picture_.top, rows_, frameHeight_)};
}

Point FrameViewport::ToWindowPoint(int frameX, int frameY) const {
    const Rect pixel = ToWindow({frameX, frameY, frameX + 1, frameY + 1});
    if (pixel.Empty()) return {frameX, frameY};
    // The centre of the window pixels that show this frame pixel. With 640 scaled to 1440 at left
    // 240, frame x 0 covers 240..242, so the centre is 241.
    return {(pixel.left + pixel.right - 1) / 2, (pixel.top + pixel.bottom - 1) / 2};
}

Rect ScaleFrameArea(const FrameViewport& viewport, const uint16_t* frame, const Rect& area,
                    const PixelTable& table, uint8_t* window, int pitch, int bytesPerPixel) {
    const Rect dest = viewport.ToWindow(area);
    // An empty area, a short table or an unsupported depth draws nothing and returns an empty
    // rectangle.
    if (dest.Empty() || table.size() < kPixelTableSize) return {};
    if (bytesPerPixel == 4)
        ScaleRows<uint32_t>(viewport, frame, dest, table, window, pitch);
    else if (bytesPerPixel == 2)
        ScaleRows<uint16_t>(viewport, frame, dest, table, window, pitch);
    else
        return {};
    // The caller gets the window rectangle actually written, for presenting just that part.
    return dest;
}
