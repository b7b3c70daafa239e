// The window's event queue: what it does with the backend's events as they arrive, and how
// long a wait for input lasts.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Surface.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

std::vector<BackendEvent> handled;
void RecordEvent(const BackendEvent& event) { handled.push_back(event); }

class WindowQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &InstallHeadlessBackend();
        ClearWindowEvents();
        handled.clear();
        ASSERT_NE(OpenMainWindow("WindowQueueTest", RecordEvent), kNoWindow);
    }

    // Hands every waiting event to the handler; what it received, in order.
    std::vector<BackendEvent> TakeAll() {
        handled.clear();
        while (DispatchWindowEvent()) {
        }
        return handled;
    }

    HeadlessBackend* backend = nullptr;
};

TEST_F(WindowQueueTest, AWindowNeedsAHandler) {
    EXPECT_EQ(OpenMainWindow("No handler", nullptr), kNoWindow);
}

TEST_F(WindowQueueTest, EventsReachTheHandlerAsTheyCameInOrder) {
    const std::vector<BackendEvent> posted = {
        BackendEvent::KeyDown('A', 'a'), BackendEvent::PointerMoved({3, 4}, kLeftHeld),
        BackendEvent::Wheel(-2, {0, 599}, 0), BackendEvent::Focus(false),
        BackendEvent::CloseRequested()};
    for (const BackendEvent& event : posted) backend->Post(event);
    EXPECT_TRUE(WindowEventWaiting());
    EXPECT_EQ(TakeAll(), posted);
    EXPECT_FALSE(WindowEventWaiting());
}

TEST_F(WindowQueueTest, KeyStateFollowsKeysMenuKeysTooButNotKeylessText) {
    backend->Post(BackendEvent::KeyDown(VK_MENU, 0, kMenuAltHeld));
    backend->PostKey('Z', 'z', false);
    backend->Post(BackendEvent::Text(0xEF));
    ASSERT_EQ(TakeAll().size(), 3u);
    EXPECT_TRUE(KeyHeld(VK_MENU));
    EXPECT_TRUE(KeyHeld('Z'));
    EXPECT_FALSE(KeyHeld(VK_PROCESSKEY)) << "text has no key that could be released";

    backend->Post(BackendEvent::KeyUp(VK_MENU, kMenuAltHeld));
    backend->PostKeyUp('Z');
    TakeAll();
    EXPECT_FALSE(KeyHeld(VK_MENU));
    EXPECT_FALSE(KeyHeld('Z'));
}

TEST_F(WindowQueueTest, LosingTheFocusTakesVideoMemoryAwayBeforeTheEngineHearsOfIt) {
    DisplayDevice display;
    const Surface video = display.CreateSurface(8, 8, SurfaceMemory::Video);
    ASSERT_TRUE(video);

    backend->PostActivate(false);
    backend->PostKey('A', 'a', false);
    ASSERT_TRUE(WindowEventWaiting());
    EXPECT_TRUE(video->IsLost());
    EXPECT_FALSE(video->Restore()) << "nothing comes back while the window is inactive";
    TakeAll();

    backend->PostActivate(true);
    TakeAll();
    EXPECT_TRUE(video->Restore());
}

} // namespace

TEST_F(WindowQueueTest, WaitingForInputEndsWhenInputArrivesAndNeverBefore) {
    // Input that comes in the middle of the wait is taken the moment it comes.
    const uint64_t start = backend->NowMicros();
    backend->At(backend->NowMs() + 7, [this] { backend->PostKey('A', 'a'); });
    backend->At(backend->NowMs() + 3, [] {}); // an action that brings no input goes unnoticed
    WaitForInput(17);
    EXPECT_EQ(backend->NowMicros() - start, 7000u - (start % 1000));
    ASSERT_EQ(TakeAll().size(), 2u) << "the key down and its release";

    // Without input the whole time passes, asleep.
    const uint64_t quiet = backend->NowMicros();
    const uint64_t sleptBefore = backend->SleptMicros();
    WaitForInput(17);
    EXPECT_EQ(backend->NowMicros() - quiet, 17000u);
    EXPECT_EQ(backend->SleptMicros() - sleptBefore, 17000u);

    // Input already waiting ends the wait before it starts.
    backend->PostKey('B', 'b');
    ASSERT_TRUE(WindowEventWaiting());
    const uint64_t waiting = backend->NowMicros();
    WaitForInput(17);
    EXPECT_EQ(backend->NowMicros(), waiting);
}
