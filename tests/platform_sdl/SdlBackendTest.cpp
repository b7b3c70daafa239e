// The sdl backend on SDL's dummy video and audio drivers: window, events pushed through SDL's
// own queue, presentation, pointer warping, audio, message box and process end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SdlEvents.h"
#include "platform/Surface.h"
#include "platform/sdl/SdlBackend.h"

using namespace sdl_events;

namespace {

// The frame size every test sets with SetDisplayMode, and the colours painted into it in 5-6-5
// form: red in the top five bits, green in the middle six, blue in the low five.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;

class SdlBackendTest : public ::testing::Test {
  protected:
    // SDL's dummy drivers let the window and audio open without a display; the variables that
    // could change the start window or the way frames are presented are cleared, or set from
    // PresentPathWanted, before the window is made.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // No real display may answer a message box and hold the test.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("PELLORIN_WINDOWED");
        if (const char* path = PresentPathWanted())
            setenv("PELLORIN_PRESENT", path, 1);
        else
            unsetenv("PELLORIN_PRESENT");
        ASSERT_TRUE(backend_.CreateMainWindow("Pellorin"));
        ASSERT_TRUE(backend_.SetDisplayMode(kWidth, kHeight, 16));
        Pump(); // whatever creating the window reported
    }

    // How frames reach the window; null leaves the choice to the backend.
    virtual const char* PresentPathWanted() const { return nullptr; }

    // Collects what one PumpEvents call gives; a second call with nothing pushed in between gives
    // nothing, as the key test checks.
    std::vector<BackendEvent> Pump() {
        std::vector<BackendEvent> out;
        backend_.PumpEvents(out);
        return out;
    }

    // Events go through SDL's own queue so PumpEvents reads them as it would real input;
    // SDL_PushEvent returns 1 on success, anything else fails the test at once.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // The backend's window, found by its title.
    static SDL_Window* Window() {
        // IDs are tried from 1 up to this bound and the first window titled "Pellorin" is taken;
        // null means none was found.
        constexpr Uint32 kMostWindowIds = 1000;
        for (Uint32 id = 1; id < kMostWindowIds; ++id) {
            SDL_Window* window = SDL_GetWindowFromID(id);
            if (window && std::string(SDL_GetWindowTitle(window)) == "Pellorin") return window;
        }
        return nullptr;
    }

    // The colour on screen at a point of the frame (the middle of a solid area, so scaling
    // does not blur it), as 5-6-5.
    uint16_t ScreenPixel(int frameX, int frameY) {
        std::vector<uint32_t> shown;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(backend_.ReadShownPixels(shown, width, height)) << SDL_GetError();
        if (shown.empty()) return 0;
        // The frame point is scaled to the shown image, so frame 200,300 in a 1024 by 768 image
        // reads column 256 of row 384; the ARGB value is then cut to 5-6-5, so 0xFFFF0000 becomes
        // 0xF800, equal to kRed.
        const uint32_t argb =
            shown[static_cast<size_t>(frameY * height / kHeight) * width + frameX * width / kWidth];
        return static_cast<uint16_t>((argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) |
                                     (argb >> 3 & 0x001F));
    }

    SdlBackend backend_;
};

// What depends on the way frames reach the window, on both ways.
class SdlPresentPathTest : public SdlBackendTest, public ::testing::WithParamInterface<const char*> {
  protected:
    // Each test of this class runs twice, with "renderer" and with "surface" in PELLORIN_PRESENT.
    const char* PresentPathWanted() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(BothPaths, SdlPresentPathTest, ::testing::Values("renderer", "surface"));

TEST_F(SdlBackendTest, ShowsAFiveSixFiveDisplayOfAnySizeAtSixteenBits) {
    // The display format must carry the 5-6-5 green mask, and a depth of 32 bits or a width of
    // zero is refused.
    EXPECT_EQ(backend_.DisplayFormat().greenMask, kFormat565.greenMask);
    EXPECT_FALSE(backend_.SetDisplayMode(kWidth, kHeight, 32));
    EXPECT_FALSE(backend_.SetDisplayMode(0, kHeight, 16));
}

TEST_F(SdlBackendTest, KeyDownFollowedByItsTextBecomesOneKeyDownWithTheCharacter) {
    Push(KeyDown(SDLK_a, SDL_SCANCODE_A));
    Push(Text("a"));
    Push(KeyUp(SDLK_a, SDL_SCANCODE_A));
    Push(KeyDown(SDLK_UP, SDL_SCANCODE_UP));
    // The text event is folded into the key down before it, so four pushed events give three.
    EXPECT_EQ(Pump(), (std::vector<BackendEvent>{BackendEvent::KeyDown('A', 'a'),
                                                 BackendEvent::KeyUp('A'),
                                                 BackendEvent::KeyDown(VK_UP, 0)}));
    EXPECT_TRUE(Pump().empty());
}

TEST_F(SdlBackendTest, AltEnterSwitchesBetweenFullScreenAndAWindowAndNeverReachesTheEngine) {
    SDL_Window* window = Window();
    ASSERT_NE(window, nullptr);
    // The window starts in desktop full screen; each Alt+Enter flips that, the first one leaving a
    // window at the frame's size, and no event carrying VK_RETURN comes out of either pump.
    ASSERT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    const auto altEnter = [] {
        Push(KeyDown(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT));
        Push(KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
        Push(KeyUp(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
        Push(KeyUp(SDLK_LALT, SDL_SCANCODE_LALT));
    };
    const auto carriesEnter = [](const std::vector<BackendEvent>& out) {
        for (const BackendEvent& event : out)
            if (event.key == VK_RETURN) return true;
        return false;
    };
    altEnter();
    std::vector<BackendEvent> out = Pump();
    EXPECT_FALSE(carriesEnter(out));
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    altEnter();
    out = Pump();
    EXPECT_FALSE(carriesEnter(out));
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // Enter alone is the engine's as always.
    Push(KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN));
    Push(KeyUp(SDLK_RETURN, SDL_SCANCODE_RETURN));
    EXPECT_EQ(Pump(), (std::vector<BackendEvent>{BackendEvent::KeyDown(VK_RETURN, '\r'),
                                                 BackendEvent::KeyUp(VK_RETURN)}));
}

TEST_P(SdlPresentPathTest, PointerPositionsArriveInFrameCoordinatesPulledIntoTheFrame) {
    SDL_Window* window = Window();
    ASSERT_NE(window, nullptr);
    const Uint32 id = SDL_GetWindowID(window);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);

    // A quarter of the window's width and half its height land within one pixel of the frame's
    // 200,300 whatever the window's size; the two points outside the window are clamped to the
    // frame's corners 0,599 and 799,0.
    Push(Motion(windowWidth / 4, windowHeight / 2, SDL_BUTTON_LMASK, id));
    Push(Motion(-40, windowHeight + 300, 0, id));
    Push(Motion(windowWidth * 2, -5, 0, id));
    const auto out = Pump();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, EventKind::PointerMoved);
    EXPECT_NEAR(out[0].pointer.x, kWidth / 4, 1);
    EXPECT_NEAR(out[0].pointer.y, kHeight / 2, 1);
    EXPECT_EQ(out[0].buttonsHeld, kLeftHeld);
    EXPECT_EQ(out[1].pointer, (Point{0, kHeight - 1}));
    EXPECT_EQ(out[2].pointer, (Point{kWidth - 1, 0}));
}

TEST_P(SdlPresentPathTest, WarpingThePointerReportsItWhereItWasPut) {
    // After each warp the last event pumped must be a motion at exactly the target, corners
    // included, so warping and the pointer mapping agree.
    const Point targets[] = {{123, 456}, {0, 0}, {799, 599}, {400, 1}};
    for (const Point& target : targets) {
        backend_.WarpPointer(target.x, target.y);
        const auto out = Pump();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().kind, EventKind::PointerMoved);
        EXPECT_EQ(out.back().pointer, target) << target.x << "," << target.y;
    }
}

TEST_F(SdlBackendTest, WheelCloseAndFocusComeThroughTheQueue) {
    // Four events give three: the window's close and the Quit after it come out as one
    // CloseRequested.
    Push(Wheel(2));
    SDL_Event lost = sdl_events::Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Push(lost);
    Push(sdl_events::Window(SDL_WINDOWEVENT_CLOSE));
    Push(Quit());
    const auto out = Pump();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, EventKind::Wheel);
    EXPECT_EQ(out[0].notches, 2);
    EXPECT_EQ(out[1], BackendEvent::Focus(false));
    EXPECT_EQ(out[2], BackendEvent::CloseRequested());
}

// ScreenPixel samples 200,300 and 600,300, the middles of the left and right halves.
TEST_P(SdlPresentPathTest, PresentUploadsOnlyTheChangedRectangle) {
    std::vector<uint16_t> frame(kWidth * kHeight, kRed);
    backend_.Present(frame.data(), kWidth, kHeight, {{0, 0, kWidth, kHeight}});
    EXPECT_EQ(ScreenPixel(200, 300), kRed);
    EXPECT_EQ(ScreenPixel(600, 300), kRed);

    // Both halves change in memory, but only the left half is said to have changed.
    std::fill(frame.begin(), frame.end(), kGreen);
    for (int y = 0; y < kHeight; ++y)
        std::fill_n(frame.begin() + y * kWidth, kWidth / 2, kBlue);
    // Red still showing on the right after this Present proves only the left half was uploaded;
    // the next call shows a rectangle bigger than the frame is cut to it and still uploads the
    // rest.
    backend_.Present(frame.data(), kWidth, kHeight, {{0, 0, kWidth / 2, kHeight}});
    EXPECT_EQ(ScreenPixel(200, 300), kBlue);
    EXPECT_EQ(ScreenPixel(600, 300), kRed);

    // A rectangle reaching past the frame is cut to it.
    backend_.Present(frame.data(), kWidth, kHeight, {{-100, -100, kWidth + 100, kHeight + 100}});
    EXPECT_EQ(ScreenPixel(600, 300), kGreen);
}

TEST_F(SdlBackendTest, AudioCallbackFillsStereoFramesOnTheDevice) {
    std::atomic<int> calls{0};
    std::atomic<int> lastFrames{0};
    AudioSpec obtained{};
    // The device is asked for 44100 Hz, two channels and 512 frames a buffer; samples are
    // interleaved, so the callback writes frames * 2 values.
    ASSERT_TRUE(backend_.OpenAudio({44100, 2, 512}, obtained, [&](int16_t* samples, int frames) {
        for (int i = 0; i < frames * 2; ++i)
            samples[i] = 1;
        lastFrames = frames;
        ++calls;
    }));
    EXPECT_GT(obtained.frequency, 0);
    EXPECT_EQ(obtained.channels, 2);
    EXPECT_GT(obtained.bufferFrames, 0);
    // Waits at most ten seconds for two callbacks, then checks the callback was given the buffer
    // size the device reported.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls < 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(calls, 2);
    EXPECT_EQ(lastFrames, obtained.bufferFrames);

    // While locked the callback does not run.
    backend_.LockAudio();
    const int before = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, before);
    backend_.UnlockAudio();
    backend_.CloseAudio();

    // After CloseAudio, opening again with a null callback must return false.
    EXPECT_FALSE(backend_.OpenAudio({44100, 2, 512}, obtained, nullptr));
}

TEST_F(SdlBackendTest, MessageBoxWithoutADisplayGoesToStandardErrorAsUtf8) {
    testing::internal::CaptureStderr();
    // Title and text are code page 1251 bytes; with no display to show a box, the expected stderr
    // line is both converted to UTF-8 and joined by a colon and a space.
    backend_.ShowMessageBox("\xCE\xF8\xE8\xE1\xEA\xE0",
                            "SetDisplayMode \xED\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Ошибка: SetDisplayMode не удалось"), std::string::npos) << printed;
}

TEST_F(SdlBackendTest, ExitProcessEndsWithTheCodeAfterWritingOutBufferedOutput) {
    const std::string path = testing::TempDir() + "sdl_backend_exit.txt";
    // The file is removed first so one left by an earlier run cannot pass the check.
    std::remove(path.c_str());
    // EXPECT_EXIT runs the block in a child process; the stream is neither flushed nor closed
    // there, so finding the words in the file shows ExitProcess writes out buffered output before
    // ending with code 7.
    EXPECT_EXIT(
        {
            std::FILE* file = std::fopen(path.c_str(), "w");
            std::fputs("last words", file);
            backend_.ExitProcess(7);
        },
        testing::ExitedWithCode(7), "");
    std::ifstream written(path);
    std::string text;
    std::getline(written, text);
    EXPECT_EQ(text, "last words");
}

// The command line's --windowed and --fullscreen decide how the window first shows, over the
// debugging variable; without them the variable decides, and full screen is the default.
TEST(SdlBackendStartWindow, TheCommandLineChoiceWinsOverTheEnvironment) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Case {
        StartWindow choice;
        const char* variable;
        bool fullScreen;
    };
    const Case cases[] = {
        {StartWindow::Default, nullptr, true},
        {StartWindow::Default, "1", false},
        {StartWindow::Windowed, nullptr, false},
        {StartWindow::FullScreen, "1", true},
    };
    // ChooseStartWindow and the variable are set before each backend is made, and the first window
    // ID that answers is taken as its window.
    for (const Case& c : cases) {
        ChooseStartWindow(c.choice);
        if (c.variable)
            setenv("PELLORIN_WINDOWED", c.variable, 1);
        else
            unsetenv("PELLORIN_WINDOWED");
        SdlBackend backend;
        ASSERT_TRUE(backend.CreateMainWindow("Start"));
        SDL_Window* window = nullptr;
        for (Uint32 id = 1; id < 1000 && !window; ++id)
            window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, c.fullScreen)
            << static_cast<int>(c.choice) << " " << (c.variable ? c.variable : "unset");
    }
}

// With no display to reach and no driver named, SDL would settle on one that shows nothing and
// the game would run unseen for ever; it must refuse and say why instead.
TEST(SdlBackendWithoutADisplay, RefusesToOpenAWindowNobodyCanSee) {
    // A readable /dev/dri/card0 skips the test; with the driver and both display variables unset,
    // CreateMainWindow must return false and print the reason to standard error.
    if (std::ifstream("/dev/dri/card0")) GTEST_SKIP() << "a console display could answer here";
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SdlBackend backend;
    testing::internal::CaptureStderr();
    const bool opened = backend.CreateMainWindow("Pellorin");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_NE(printed.find("No display to show the window on"), std::string::npos) << printed;

    // Naming the dummy driver afterwards lets the same backend open its window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_TRUE(backend.CreateMainWindow("Pellorin")) << "a driver named on purpose is used";
}

} // namespace
