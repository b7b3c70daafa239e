// How the game's frames reach the screen: the start menu and a frame of the demonstration
// shown through both ways the sdl backend has (the same pixels at one to one), and the rate
// at which play is shown on a display that refreshes sixty times a second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "platform/sdl/SdlBackend.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr size_t kFramePixels = static_cast<size_t>(kWidth) * kHeight;

void WriteFrame(const std::string& path, const std::vector<uint16_t>& frame) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.data()),
              static_cast<std::streamsize>(frame.size() * sizeof(uint16_t)));
}

std::vector<uint16_t> ReadFrame(const std::string& path) {
    std::vector<uint16_t> frame(kFramePixels);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(frame.data()),
            static_cast<std::streamsize>(frame.size() * sizeof(uint16_t)));
    if (in.gcount() != static_cast<std::streamsize>(frame.size() * sizeof(uint16_t))) frame.clear();
    return frame;
}

// What a window of the frame's size shows after `frame` was presented through `path`: first
// whole, then again with only a small area said to have changed.
std::vector<uint32_t> ShownThrough(const char* path, const std::vector<uint16_t>& frame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("PELLORIN_WINDOWED", "1", 1);
    setenv("PELLORIN_PRESENT", path, 1);
    std::vector<uint32_t> shown;
    SdlBackend backend;
    if (!backend.CreateMainWindow("Pellorin") || !backend.SetDisplayMode(kWidth, kHeight, 16))
        return shown;
    const std::vector<uint16_t> black(kFramePixels, 0);
    backend.Present(black.data(), kWidth, kHeight, {{0, 0, kWidth, kHeight}});
    backend.Present(frame.data(), kWidth, kHeight, {{0, 0, kWidth, kHeight}});
    backend.Present(frame.data(), kWidth, kHeight, {{390, 290, 410, 310}});
    int width = 0;
    int height = 0;
    if (!backend.ReadShownPixels(shown, width, height) || width != kWidth || height != kHeight)
        shown.clear();
    unsetenv("PELLORIN_PRESENT");
    unsetenv("PELLORIN_WINDOWED");
    return shown;
}

TEST(PresentPaths, StartMenuAndDemonstrationShowTheSamePixelsThroughBothPaths) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            WriteFrame("menu.frame", backend.LastPresentedFrame());
            WhenCurrent(backend, MainMode, [&backend] {
                WriteFrame("demonstration.frame", backend.LastPresentedFrame());
                backend.PostClose();
            });
        });
    });
    ASSERT_EQ(run.exitCode, 0);
    for (const char* name : {"menu", "demonstration"}) {
        const std::vector<uint16_t> frame = ReadFrame(folder / (std::string(name) + ".frame"));
        ASSERT_EQ(frame.size(), kFramePixels) << name;
        const std::vector<uint32_t> renderer = ShownThrough("renderer", frame);
        const std::vector<uint32_t> surface = ShownThrough("surface", frame);
        ASSERT_EQ(renderer.size(), kFramePixels) << name;
        ASSERT_EQ(surface.size(), kFramePixels) << name;
        size_t differing = 0;
        for (size_t i = 0; i < kFramePixels; ++i) differing += renderer[i] != surface[i];
        EXPECT_EQ(differing, 0u) << name;
        // And the picture is the game's: its 5-6-5 colours widened, not a blank window.
        size_t wrong = 0;
        for (size_t i = 0; i < kFramePixels; ++i) {
            const uint32_t p = surface[i];
            const uint16_t narrowed = static_cast<uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) |
                                                            (p >> 3 & 0x001F));
            wrong += narrowed != frame[i];
        }
        EXPECT_EQ(wrong, 0u) << name;
    }
}

TEST(PresentPaths, PlayIsShownAtTheDisplaysRefreshRate) {
    constexpr uint32_t kRefreshMicros = 16667;
    constexpr uint32_t kMeasuredMs = 3000;
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        backend.SetPresentMicros(kRefreshMicros);
        WhenCurrent(backend, MainMode, [&backend] {
            const int before = backend.PresentCount();
            backend.At(backend.NowMs() + kMeasuredMs, [&backend, before] {
                Note("presents " + std::to_string(backend.PresentCount() - before));
                backend.PostClose();
            });
        });
    });
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    ASSERT_EQ(notes.size(), 1u);
    int presents = 0;
    ASSERT_EQ(std::sscanf(notes[0].c_str(), "presents %d", &presents), 1) << notes[0];
    // Sixty a second: no frame of play lost to the pacing, and none shown twice in a refresh.
    const double perSecond = presents * 1000.0 / kMeasuredMs;
    EXPECT_GE(perSecond, 59.0) << presents;
    EXPECT_LE(perSecond, 61.0);
}

} // namespace
