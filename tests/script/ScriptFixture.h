// A display, two small test fonts and exact source images for the image script tests, and the
// helpers that run scripts and read their canvases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/DisplayFixture.h"
#include "support/ImageFiles.h"
#include "resources/ImageScript.h"
#include "support/TestFonts.h"

inline uint32_t Grey(int v) {
    return static_cast<uint32_t>(v) * 0x010101u;
}

// A 32-bit bitmap from rows of 0xRRGGBB values.
inline PixelBitmap Image(std::initializer_list<std::initializer_list<uint32_t>> rows) {
    PixelBitmap bitmap(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()), 32);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (uint32_t value : row)
            reinterpret_cast<uint32_t*>(bitmap.Row(y))[x++] = value;
        ++y;
    }
    return bitmap;
}

inline PixelBitmap Filled(int width, int height, uint32_t colour) {
    PixelBitmap bitmap(width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(bitmap.Row(y))[x] = colour;
    return bitmap;
}

inline uint32_t At(const PixelBitmap& bitmap, int x, int y) {
    return reinterpret_cast<const uint32_t*>(bitmap.Row(y))[x];
}

inline std::vector<uint32_t> Row(const PixelBitmap& bitmap, int y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bitmap.Row(y));
    return std::vector<uint32_t>(row, row + bitmap.width);
}

inline std::vector<uint8_t> ScriptBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A display set up by DxInit with the start-up test font as font 1 and the added test font
// registered as added font 1 (FONT=-1 in a script).
class ScriptTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Put("Fonts\\font16.fnt", MakeStartupTestFont());
        StartDisplay();
        ASSERT_EQ(StartupFontCount(), 1);
        ASSERT_EQ(RegisterFont(MakeAddedTestFont()), kAddedFontBase + 1);
    }
    void TearDown() override {
        ScriptBitmapCacheEnabled = false;
        for (std::string& variable : ScriptVariables)
            variable.clear();
        ScriptKeepsWholeLines = false;
        DisplayTest::TearDown();
    }

    // Offers `image` to scripts under `name` exactly as given: it is placed in the script bitmap
    // cache, so it does not pass through the display's 16-bit format.
    void Offer(const std::string& name, const PixelBitmap& image) {
        ScriptBitmapCacheEnabled = true;
        for (TScriptBitmapSlot& slot : ScriptBitmaps) {
            if (slot.State == kScriptSlotUsed && slot.Name != name) continue;
            slot.Bitmap = std::make_shared<PixelBitmap>(image);
            slot.PixelCount = static_cast<uint32_t>(image.width * image.height);
            slot.State = kScriptSlotUsed;
            slot.Score = kOfferedScore;
            slot.Name = name;
            return;
        }
        FAIL() << "no free script bitmap slot for " << name;
    }

    std::unique_ptr<PixelBitmap> Compose(const std::string& script, bool* skipped = nullptr) {
        bool skip = false;
        auto canvas = ComposeImageScript(ScriptBytes(script), "test", skip);
        if (skipped) *skipped = skip;
        return canvas;
    }

    // Offered images stay in the cache however many others a test loads.
    static constexpr uint32_t kOfferedScore = 1u << 20;
};
