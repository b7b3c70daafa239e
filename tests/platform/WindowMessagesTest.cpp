// The backend's events as the window messages the engine reads, and what the window's queue
// does with them as they arrive.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ddraw.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/winapi.h"

namespace {

// Key message lParam values: a repeat count of 1 in the low bits, bit 30 for a key that was
// already down, and bits 30 and 31 both set on release.
constexpr int32_t kFirstPress = 1;
constexpr int32_t kRepeatedPress = 1 | (1 << 30);
constexpr int32_t kRelease = static_cast<int32_t>(0xC0000001u);

// Places the signed 16-bit delta in the high half and the held buttons in the low half; for
// example, -240 becomes 0xFF10 in the high 16 bits.
uint32_t WheelParam(int16_t delta, uint32_t held = 0) {
    return static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16 | held;
}

TEST(MessageFor, EachEventBecomesTheMessageTheEngineReads) {
    using E = BackendEvent;
    const struct {
        const char* name;
        BackendEvent event;
        Msg expected;
    } cases[] = {
        {"key press with its character", E::KeyDown('A', 'a'),
         {kNoWindow, WM_KEYDOWN, 'A', kFirstPress, 'a'}},
        {"repeat", E::KeyDown('X', 'x', 0, true), {kNoWindow, WM_KEYDOWN, 'X', kRepeatedPress, 'x'}},
        {"release", E::KeyUp('A'), {kNoWindow, WM_KEYUP, 'A', kRelease, 0}},
        {"Shift is no menu key", E::KeyDown(VK_RETURN, 13, kShiftHeld),
         {kNoWindow, WM_KEYDOWN, VK_RETURN, kFirstPress, 13}},
        {"menu Alt with a letter types nothing", E::KeyDown('S', 's', kMenuAltHeld),
         {kNoWindow, WM_SYSKEYDOWN, 'S', kFirstPress, 0}},
        {"its release", E::KeyUp('S', kMenuAltHeld), {kNoWindow, WM_SYSKEYUP, 'S', kRelease, 0}},
        {"the menu Alt itself, even with Ctrl", E::KeyDown(VK_MENU, 0, kMenuAltHeld | kCtrlHeld),
         {kNoWindow, WM_SYSKEYDOWN, VK_MENU, kFirstPress, 0}},
        {"Ctrl with the menu Alt types", E::KeyDown('E', 'e', kMenuAltHeld | kCtrlHeld),
         {kNoWindow, WM_KEYDOWN, 'E', kFirstPress, 'e'}},
        {"F10", E::KeyDown(VK_F10, 0), {kNoWindow, WM_SYSKEYDOWN, VK_F10, kFirstPress, 0}},
        {"text without a key", E::Text(0xEF),
         {kNoWindow, WM_KEYDOWN, VK_PROCESSKEY, kFirstPress, 0xEF}},
        {"move while dragging with Shift", E::PointerMoved({10, 20}, kLeftHeld, kShiftHeld),
         {kNoWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MakeLParam(10, 20), 0}},
        {"right press with both held and Ctrl",
         E::Button(PointerButton::Right, true, {799, 10}, kLeftHeld | kRightHeld, kCtrlHeld),
         {kNoWindow, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, MakeLParam(799, 10), 0}},
        {"right release", E::Button(PointerButton::Right, false, {1, 2}, 0),
         {kNoWindow, WM_RBUTTONUP, 0, MakeLParam(1, 2), 0}},
        {"left press", E::Button(PointerButton::Left, true, {3, 4}, kLeftHeld),
         {kNoWindow, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 4), 0}},
        {"left release", E::Button(PointerButton::Left, false, {5, 6}, 0),
         {kNoWindow, WM_LBUTTONUP, 0, MakeLParam(5, 6), 0}},
        {"wheel away", E::Wheel(1, {50, 60}, 0),
         {kNoWindow, WM_MOUSEWHEEL, WheelParam(120), MakeLParam(50, 60), 0}},
        {"wheel towards, button held", E::Wheel(-2, {0, 599}, kLeftHeld),
         {kNoWindow, WM_MOUSEWHEEL, WheelParam(-240, MK_LBUTTON), MakeLParam(0, 599), 0}},
        {"a spin beyond 16 bits is held within them", E::Wheel(100000, {0, 0}, 0),
         {kNoWindow, WM_MOUSEWHEEL, WheelParam(32760), 0, 0}},
        {"and the other way", E::Wheel(-100000, {0, 0}, 0),
         {kNoWindow, WM_MOUSEWHEEL, WheelParam(-32760), 0, 0}},
        {"focus gained", E::Focus(true), {kNoWindow, WM_ACTIVATE, WA_ACTIVE, 0, 0}},
        {"focus lost", E::Focus(false), {kNoWindow, WM_ACTIVATE, WA_INACTIVE, 0, 0}},
        {"close", E::CloseRequested(), {kNoWindow, WM_DESTROY, 0, 0, 0}},
    };
    // The window field is not compared, since MessageFor has no window to address.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Msg msg = MessageFor(c.event);
        EXPECT_EQ(msg.message, c.expected.message);
        EXPECT_EQ(msg.wParam, c.expected.wParam);
        EXPECT_EQ(msg.lParam, c.expected.lParam);
        EXPECT_EQ(msg.character, c.expected.character);
    }
}

// Answers every message with 0, so the queue is observed only through PeekMessage.
int32_t IgnoreMessages(WindowHandle, uint32_t, uint32_t, int32_t) { return 0; }

class WindowQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &InstallHeadlessBackend();
        // Drops messages left by earlier tests so that each count starts from nothing.
        ClearMessageQueue();
        window = CreateWindow("WindowQueueTest", IgnoreMessages);
        ASSERT_NE(window, kNoWindow);
    }

    // Drains the queue with PM_REMOVE, returning the messages in arrival order.
    std::vector<Msg> TakeAll() {
        std::vector<Msg> taken;
        Msg msg;
        while (PeekMessage(msg, PM_REMOVE)) taken.push_back(msg);
        return taken;
    }

    HeadlessBackend* backend = nullptr;
    WindowHandle window = kNoWindow;
};

TEST_F(WindowQueueTest, AWindowNeedsAProcedure) {
    EXPECT_EQ(CreateWindow("No procedure", nullptr), kNoWindow);
}

TEST_F(WindowQueueTest, KeyStateFollowsKeysMenuKeysTooButNotKeylessText) {
    backend->Post(BackendEvent::KeyDown(VK_MENU, 0, kMenuAltHeld));
    backend->PostKey('Z', 'z', false);
    backend->Post(BackendEvent::Text(0xEF));
    const std::vector<Msg> taken = TakeAll();
    ASSERT_EQ(taken.size(), 3u);
    // Backend events carry no window, and the queue addresses each message to the one created in
    // SetUp.
    for (const Msg& msg : taken) EXPECT_EQ(msg.window, window);
    // A value below zero counts as held.
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    EXPECT_LT(GetKeyState('Z'), 0);
    // Keyless text is sent as VK_PROCESSKEY, but the key is not marked held, since no release
    // would ever clear it.
    EXPECT_GE(GetKeyState(VK_PROCESSKEY), 0) << "text has no key that could be released";

    backend->Post(BackendEvent::KeyUp(VK_MENU, kMenuAltHeld));
    backend->PostKeyUp('Z');
    TakeAll();
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetKeyState('Z'), 0);
}

TEST_F(WindowQueueTest, LosingTheFocusTakesVideoMemoryAwayBeforeTheEngineHearsOfIt) {
    std::unique_ptr<DirectDraw> display;
    ASSERT_EQ(DirectDrawCreate(nullptr, display), DD_OK);
    ASSERT_EQ(display->SetCooperativeLevel(1, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    SurfaceDesc desc;
    // The flags say which fields of desc are filled in: caps, width and height.
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_OFFSCREENPLAIN;
    desc.width = desc.height = 8;
    Surface video;
    ASSERT_EQ(display->CreateSurface(desc, video), DD_OK);

    backend->PostActivate(false);
    backend->PostKey('A', 'a', false);
    Msg msg;
    // A peek that removes nothing is enough, because the deactivation is handled when it arrives
    // and the surface is lost before any message is taken.
    ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
    // IsLost reports an error code here, not a bool.
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    EXPECT_NE(video->Restore(), DD_OK) << "nothing comes back while the window is inactive";
    TakeAll();

    backend->PostActivate(true);
    TakeAll();
    // After the activation message has been taken, restoring works again.
    EXPECT_EQ(video->Restore(), DD_OK);
}

} // namespace

TEST_F(WindowQueueTest, WaitingForInputEndsWhenInputArrivesAndNeverBefore) {
    // Input that comes in the middle of the wait is taken the moment it comes.
    const uint64_t start = backend->NowMicros();
    // At schedules actions at absolute milliseconds; PostKey without its third argument posts both
    // the press and the release.
    backend->At(backend->NowMs() + 7, [this] { backend->PostKey('A', 'a'); });
    backend->At(backend->NowMs() + 3, [] {}); // an action that brings no input goes unnoticed
    WaitForInput(17);
    // The wait ends at the 7 ms mark of the whole-millisecond clock. If start is 2300 µs, NowMs is
    // 2, the key comes at 9000 µs, and 6700 µs pass, which is 7000 minus 300.
    EXPECT_EQ(backend->NowMicros() - start, 7000u - (start % 1000));
    ASSERT_EQ(TakeAll().size(), 2u) << "the key down and its release";

    // Without input the whole time passes, asleep.
    const uint64_t quiet = backend->NowMicros();
    const uint64_t sleptBefore = backend->SleptMicros();
    // With no input, all 17 ms pass, and every one of them is spent asleep.
    WaitForInput(17);
    EXPECT_EQ(backend->NowMicros() - quiet, 17000u);
    EXPECT_EQ(backend->SleptMicros() - sleptBefore, 17000u);

    // Input already waiting ends the wait before it starts.
    backend->PostKey('B', 'b');
    Msg msg;
    // PM_NOREMOVE leaves the B key waiting, so the next wait returns at once.
    ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
    const uint64_t waiting = backend->NowMicros();
    WaitForInput(17);
    EXPECT_EQ(backend->NowMicros(), waiting);
}
