// The two ways a frame reaches an SDL window: a GPU renderer's streaming texture, or, where the
// renderer would only draw in software, the window's own surface with just the changed
// rectangles sent to the screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class SdlPresenter {
  public:
    virtual ~SdlPresenter() = default;

    // Shows the frame; `changed` lists the areas that differ from the frame shown before.
    virtual void Present(const uint16_t* pixels, int width, int height,
                         const std::vector<Rect>& changed) = 0;
    // The frame size changed (SetDisplayMode); false when the new size cannot be shown.
    virtual bool SetFrameSize(int width, int height) = 0;
    // Reacts to what the window system reported: exposure, a new size, a lost render device.
    virtual void Notice(const SDL_Event& event) = 0;

    // Pointer positions: window pixels to frame pixels, pulled in from the letter-box bars,
    // and back to the window pixel in the middle of a frame pixel.
    virtual Point ToFrame(int windowX, int windowY) const = 0;
    virtual Point ToWindow(int frameX, int frameY) const = 0;
    // Whether SDL itself turns pointer events of this window into frame coordinates.
    virtual bool EventsInFrameCoordinates() const = 0;

    // What is on the screen now, one 0xAARRGGBB value a window pixel, row after row.
    virtual bool ReadShown(std::vector<uint32_t>& pixels, int& width, int& height) = 0;
    // The path taken, for the log.
    const std::string& Description() const { return description_; }

  protected:
    std::string description_;
};

enum class PresentPath { Automatic, Renderer, WindowSurface };

// Picks and sets up the path for `window` showing a frame of the given size: the renderer where
// it runs on a GPU, the window surface where the best renderer draws in software, decided
// without a renderer in this process where possible (RendererProbe.h; `rendererMemory` is the
// engine path where the answer is kept for later starts). `forced` overrides the choice (for
// comparisons and for drivers that are detected wrongly).
std::unique_ptr<SdlPresenter> CreatePresenter(SDL_Window* window, int frameWidth, int frameHeight,
                                              PresentPath forced, const std::string& rendererMemory);
