// The frame in windows of other sizes: where the picture lies, which window pixels show a
// changed area, and pointer positions mapped both ways consistently with the pixels drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "platform/sdl/FrameScaler.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct WindowCase {
    int width, height;
    Rect picture;
};

const WindowCase kWindows[] = {
    {800, 600, {0, 0, 800, 600}},        // one to one
    {1024, 768, {0, 0, 1024, 768}},      // same proportions, larger
    {1920, 1080, {240, 0, 1680, 1080}},  // wider: bars left and right
    {800, 1000, {0, 200, 800, 800}},     // taller: bars above and below
    {640, 480, {0, 0, 640, 480}},        // smaller
};

TEST(FrameViewport, ThePictureKeepsTheFramesProportionsCentred) {
    for (const WindowCase& w : kWindows) {
        const FrameViewport viewport(kWidth, kHeight, w.width, w.height);
        EXPECT_EQ(viewport.Picture(), w.picture) << w.width << "x" << w.height;
        EXPECT_EQ(viewport.ToWindow({0, 0, kWidth, kHeight}), w.picture);
        EXPECT_EQ(viewport.ToWindow({-10, -10, kWidth + 10, kHeight + 10}), w.picture)
            << "areas are cut to the frame";
    }
    EXPECT_FALSE(FrameViewport(kWidth, kHeight, 0, 600).Usable());
}

TEST(FrameViewport, PointerPositionsMapBackToThePixelTheyShow) {
    for (const WindowCase& w : kWindows) {
        const FrameViewport viewport(kWidth, kHeight, w.width, w.height);
        // Every window pixel of a row and a column: it shows the frame pixel it maps to.
        for (int x = w.picture.left; x < w.picture.right; ++x) {
            const Point frame = viewport.ToFrame(x, w.picture.top);
            EXPECT_TRUE(viewport.ToWindow({frame.x, frame.y, frame.x + 1, frame.y + 1})
                            .Contains(x, w.picture.top))
                << w.width << ": " << x;
        }
        // The way back: a smaller picture leaves some frame pixels out, the pointer cannot
        // reach those.
        const bool everyPixelShown = w.width >= kWidth && w.height >= kHeight;
        for (const Point p : {Point{0, 0}, Point{799, 599}, Point{400, 300}, Point{123, 457}}) {
            if (!everyPixelShown) break;
            const Point window = viewport.ToWindowPoint(p.x, p.y);
            const Point back = viewport.ToFrame(window.x, window.y);
            EXPECT_EQ(back.x, p.x) << w.width;
            EXPECT_EQ(back.y, p.y) << w.width;
        }
        // Past the picture's edges the pointer is at the frame's edge.
        const Point corner = viewport.ToFrame(-5, w.height + 5);
        EXPECT_EQ(corner.x, 0);
        EXPECT_EQ(corner.y, kHeight - 1);
    }
}

TEST(ScaleFrameArea, WritesOnlyTheWindowPixelsOfTheAreaWithTheirSourcePixels) {
    std::vector<uint16_t> frame(kWidth * kHeight);
    std::iota(frame.begin(), frame.end(), uint16_t{0});
    PixelTable table(kPixelTableSize);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint32_t>(i) | 0xFF000000u;
    constexpr uint32_t kUntouched = 0xABCDABCD; // the same in each half
    const Rect area{100, 50, 130, 61};
    for (const WindowCase& w : kWindows) {
        for (const int bytes : {4, 2}) {
            const FrameViewport viewport(kWidth, kHeight, w.width, w.height);
            const int pitch = w.width * bytes + 8;
            std::vector<uint8_t> window(static_cast<size_t>(pitch) * w.height);
            for (size_t i = 0; i + 4 <= window.size(); i += 4)
                std::memcpy(&window[i], &kUntouched, 4);
            const Rect written =
                ScaleFrameArea(viewport, frame.data(), area, table, window.data(), pitch, bytes);
            ASSERT_EQ(written, viewport.ToWindow(area));
            int wrong = 0;
            for (int y = 0; y < w.height; ++y)
                for (int x = 0; x < w.width; ++x) {
                    uint32_t pixel = 0;
                    std::memcpy(&pixel, &window[static_cast<size_t>(y) * pitch + x * bytes], bytes);
                    uint32_t expected = 0;
                    std::memcpy(&expected, &kUntouched, bytes);
                    if (written.Contains(x, y)) {
                        const Point source = viewport.ToFrame(x, y);
                        expected = table[frame[static_cast<size_t>(source.y) * kWidth + source.x]];
                        if (bytes == 2) expected &= 0xFFFF;
                    }
                    wrong += pixel != expected;
                }
            EXPECT_EQ(wrong, 0) << w.width << "x" << w.height << " at " << bytes << " bytes";
        }
    }
}

} // namespace
