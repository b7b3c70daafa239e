// Where the frame lies in a window of another size (scaled with its proportions kept, centred,
// black bars around it), and the copy of changed frame areas into window pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

// Maps frame pixels to window pixels by nearest neighbour: window pixel d of the picture shows
// frame pixel d * frame / picture, so every mapping here agrees with what is drawn.
class FrameViewport {
  public:
    FrameViewport() = default;
    FrameViewport(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // The part of the window the picture covers.
    const Rect& Picture() const { return picture_; }
    bool Usable() const { return !picture_.Empty() && frameWidth_ > 0 && frameHeight_ > 0; }

    // The window pixels that show the frame area `area` (clipped to the frame).
    Rect ToWindow(const Rect& area) const;
    // The frame pixel shown at a window pixel; points in the bars are pulled in to the edge.
    Point ToFrame(int windowX, int windowY) const;
    // A window pixel in the middle of those that show a frame pixel.
    Point ToWindowPoint(int frameX, int frameY) const;

    // The frame column or row shown at a window column or row of the picture.
    const std::vector<int>& SourceColumns() const { return columns_; }
    const std::vector<int>& SourceRows() const { return rows_; }

  private:
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    Rect picture_{};
    std::vector<int> columns_; // indexed from the picture's left edge
    std::vector<int> rows_;    // indexed from the picture's top edge
};

// Window pixels of 2 or 4 bytes for each 5-6-5 frame pixel.
using PixelTable = std::vector<uint32_t>;
constexpr size_t kPixelTableSize = 65536;

// Writes the window pixels that show frame area `area` into `window` (a surface of the
// viewport's window size, `pitch` bytes a row, `bytesPerPixel` 2 or 4), converting through
// `table`. Returns the window rectangle written.
Rect ScaleFrameArea(const FrameViewport& viewport, const uint16_t* frame, const Rect& area,
                    const PixelTable& table, uint8_t* window, int pitch, int bytesPerPixel);
