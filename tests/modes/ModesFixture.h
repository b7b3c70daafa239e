// Screen modes on the real display of the headless backend: mode folders written by the test
// (window image, button images, "buttons.inf", "size.inf"), and modes that show themselves at
// once instead of through a transition, so every frame a test sees is one the rules made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DisplayFixture.h"
#include "support/ImageFiles.h"
#include "modes/UMessage.h"
#include "modes/UModes.h"
#include "modes/UWindowedMode.h"

// Image colours, each far from black and from the others, as 0xRRGGBB.
constexpr uint32_t kBackgroundColour = 0x305070;
constexpr uint32_t kHoverColour = 0xC0C000;
constexpr uint32_t kPressedColour = 0x00C0C0;
constexpr uint32_t kDefaultColour = 0xC000C0;
constexpr int kButtonImageSide = 10;

// A full-screen mode that records its clicks and counts its redraws (every redraw composes the
// controls once).
class ClickMode : public tmode {
  public:
    explicit ClickMode(const std::string& name) { Name = name; }
    std::vector<int> clicks;
    int redraws = 0;
    void ButtonClick(int button) override { clicks.push_back(button); }
    void DrawControls() override {
        ++redraws;
        tmode::DrawControls();
    }
    void Appear() override {
        DrawBackground();
        DrawControls();
        DxFlip();
    }
};

// A windowed mode shown without a transition.
class PlainWindow : public tWindowedMode {
  public:
    explicit PlainWindow(const std::string& name) { Name = name; }
    void Appear() override {
        DrawBackground();
        DrawControls();
        DxFlip();
    }
};

class ModesTest : public DisplayTest {
  protected:
    static Bytes Solid(int width, int height, uint32_t colour) {
        return MakeBmp24(width, height, [colour](int, int) { return colour; });
    }
    // A mode folder with a full-screen or window-sized image of the background colour, and for
    // each button its hover image, plus pressed and default images when asked for.
    void PutModeFolder(const std::string& name, const std::string& buttonsInf, int buttons,
                       int width = kScreenWidth, int height = kScreenHeight,
                       bool pressedImages = true, bool defaultImages = false) {
        const std::string folder = "Modes/" + name + "/";
        Put(folder + "Image.bmp", Solid(width, height, kBackgroundColour));
        Put(folder + "buttons.inf", buttonsInf);
        for (int i = 1; i <= buttons; ++i) {
            const std::string n = std::to_string(i);
            Put(folder + "but" + n + ".bmp", Solid(kButtonImageSide, kButtonImageSide, kHoverColour));
            if (pressedImages)
                Put(folder + "prbut" + n + ".bmp",
                    Solid(kButtonImageSide, kButtonImageSide, kPressedColour));
            if (defaultImages)
                Put(folder + "defbut" + n + ".bmp",
                    Solid(kButtonImageSide, kButtonImageSide, kDefaultColour));
        }
    }
    // Makes `mode` the only mode on the stack, loaded and drawn.
    void ShowAlone(tmode& mode) {
        mode.Create();
        ModeStack[1] = &mode;
        ModeDepth = 1;
        mode.Enter();
    }
    uint16_t Display(uint32_t colour) const {
        return RGBToPixel(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF);
    }
    // The pixel (x, y) of the visible screen.
    static uint16_t Shown(int x, int y) { return PixelAt(PrimarySurface, x, y); }
};
