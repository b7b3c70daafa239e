// The message pump, the input queue and the mode stack, driven in-process on the headless backend.
#include <gtest/gtest.h>

#include "display/DxUse.h"
#include "frame/RecorderMode.h"
#include "modes/PrMessages.h"
#include "modes/UModes.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Drops every call that begins with MouseMove (rfind at position 0 tests for the prefix), for
// checks where the number of pointer moves delivered is not the point.
std::vector<std::string> WithoutMoves(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        if (call.rfind("MouseMove", 0) != 0) kept.push_back(call);
    return kept;
}

class PumpTest : public ::testing::Test {
  protected:
    // Each test starts from fresh globals: the headless backend, an empty list of window events,
    // reset flags and one recorder mode as the whole mode stack.
    void SetUp() override {
        backend = &InstallHeadlessBackend();
        ClearWindowEvents();
        InitMessages();
        InitModes();
        CursorTracking = false;
        RestoreRequested = false;
        RedrawPending = false;
        ASSERT_NE(OpenMainWindow("PumpTest", MainWndProc), kNoWindow);
        mode.Loaded = true;
        // The bottom of the stack is slot 1: a stack holding one mode has ModeDepth 1 with that
        // mode at ModeStack[1].
        ModeStack[1] = &mode;
        ModeDepth = 1;
    }

    void Pump(int passes = 8) {
        // Several passes, because each ProcessMessages call delivers at most one queued input, as
        // the queued-input test below shows.
        for (int i = 0; i < passes; ++i) ProcessMessages();
    }

    HeadlessBackend* backend = nullptr;
    RecorderMode mode{"Recorder"};
};

struct TranslationCase {
    const char* name;
    std::function<void(HeadlessBackend&)> input;
    std::vector<std::string> expected;
};

TEST_F(PumpTest, TranslatesKeysAndWheelIntoModeCalls) {
    // A key without a character shows it as -1; a wheel notch is 120, and a larger spin is clamped
    // to 32760, the largest multiple of 120 that a signed 16-bit value (at most 32767) holds.
    const std::vector<TranslationCase> cases = {
        {"letter gives one KeyDown with its character",
         [](HeadlessBackend& b) { b.PostKey('A', 'a', false); },
         {"KeyDown 65 97"}},
        {"arrow gives one KeyDown without a character",
         [](HeadlessBackend& b) { b.PostKey(VK_LEFT, 0, false); },
         {"KeyDown 37 -1"}},
        {"escape carries its character",
         [](HeadlessBackend& b) { b.PostKey(VK_ESCAPE, 27, false); },
         {"KeyDown 27 27"}},
        {"two quick presses each keep their character",
         [](HeadlessBackend& b) {
             b.PostKey('A', 'a', false);
             b.PostKey('B', 'b', false);
         },
         {"KeyDown 65 97", "KeyDown 66 98"}},
        {"wheel away from the user", [](HeadlessBackend& b) { b.PostWheel(1); },
         {"MouseWheel 120"}},
        {"wheel towards the user", [](HeadlessBackend& b) { b.PostWheel(-1); },
         {"MouseWheel -120"}},
        {"fast wheel", [](HeadlessBackend& b) { b.PostWheel(2); }, {"MouseWheel 240"}},
        {"a spin beyond what 16 bits hold gives the most they hold",
         [](HeadlessBackend& b) { b.PostWheel(100000); }, {"MouseWheel 32760"}},
        {"and the other way", [](HeadlessBackend& b) { b.PostWheel(-100000); },
         {"MouseWheel -32760"}},
        {"Shift is no menu key",
         [](HeadlessBackend& b) { b.Post(BackendEvent::KeyDown(VK_RETURN, 13, kShiftHeld)); },
         {"KeyDown 13 13"}},
        {"a letter with the menu Alt, its release and the Alt itself reach no screen",
         [](HeadlessBackend& b) {
             // Keys held with the menu Alt are kept from the mode, presses and releases alike,
             // unless Ctrl is held too, as the next case shows.
             b.Post(BackendEvent::KeyDown(VK_MENU, 0, kMenuAltHeld | kCtrlHeld));
             b.Post(BackendEvent::KeyDown('S', 's', kMenuAltHeld));
             b.Post(BackendEvent::KeyUp('S', kMenuAltHeld));
             b.Post(BackendEvent::KeyUp(VK_MENU, kMenuAltHeld));
         },
         {}},
        {"Ctrl with the menu Alt types",
         [](HeadlessBackend& b) { b.Post(BackendEvent::KeyDown('E', 'e', kMenuAltHeld | kCtrlHeld)); },
         {"KeyDown 69 101"}},
        {"F10 belongs to the menu", [](HeadlessBackend& b) { b.PostKey(VK_F10, 0); }, {}},
        {"a held key's repeats each type again",
         [](HeadlessBackend& b) {
             b.PostKey('X', 'x', false);
             b.Post(BackendEvent::KeyDown('X', 'x', 0, true));
         },
         {"KeyDown 88 120", "KeyDown 88 120"}},
        {"text composed without a key", [](HeadlessBackend& b) { b.Post(BackendEvent::Text(0xEF)); },
         {"KeyDown 229 239"}},
    };
    // Only the recorded calls are cleared between cases; the queue, the flags and the window state
    // carry over from one case to the next.
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.name);
        mode.calls.clear();
        c.input(*backend);
        Pump();
        EXPECT_EQ(mode.calls, c.expected);
    }
}

TEST_F(PumpTest, TwoPressesWhoseCharactersWaitInTheQueueDeliverOneKeyDown) {
    // While a handler runs, both presses reach the window procedure and both characters wait
    // in the input queue: the first character then goes out with the second key's code.
    backend->PostKey('A', 'a', false);
    backend->PostKey('B', 'b', false);
    // With dispatch off, ProcessMessages takes events from the window into the input queue but
    // hands none to the mode.
    DispatchEnabled = false;
    ProcessMessages();
    DispatchEnabled = true;
    EXPECT_EQ(InputCount, 2);
    Pump();
    // B's own character, 98, is never delivered.
    EXPECT_EQ(mode.calls, std::vector<std::string>{"KeyDown 66 97"});
}

TEST_F(PumpTest, KeyReleaseGivesOneKeyUp) {
    backend->PostKey('A', 'a', false);
    Pump();
    mode.calls.clear();
    backend->PostKeyUp('A');
    Pump();
    EXPECT_EQ(mode.calls, std::vector<std::string>{"KeyUp 65"});
}

TEST_F(PumpTest, QueuedInputComesFirstOnePerStepAndIdleOnlyWhenNothingWaits) {
    backend->PostButtonDown(PointerButton::Right, 10, 20);
    backend->PostButtonUp(PointerButton::Right, 10, 20);
    // The press is queued and delivered before the release is even taken from the window.
    ProcessMessages();
    EXPECT_EQ(mode.calls, std::vector<std::string>{"MouseDown 2 10,20"});
    EXPECT_EQ(InputCount, 1);
    EXPECT_EQ(mode.idleCount, 0);
    ProcessMessages();
    EXPECT_EQ(mode.calls.back(), "MouseUp 2 10,20");
    EXPECT_EQ(mode.idleCount, 0);
    // Idle runs only on a pass that finds nothing waiting: this third call, after both buttons
    // have gone out.
    ProcessMessages();
    EXPECT_EQ(mode.idleCount, 1);
}

TEST_F(PumpTest, NestedPumpInsideHandlerDeliversNothing) {
    std::vector<std::string> seenInside;
    mode.onKeyDown = [&](uint32_t key, int) {
        if (key != 'A') return;
        // The handler posts B and pumps five times itself; the nested passes must neither deliver
        // B nor run Idle, so B arrives only after the handler returns.
        backend->PostKey('B', 'b', false);
        const int idleBefore = mode.idleCount;
        for (int i = 0; i < 5; ++i) ProcessMessages();
        EXPECT_EQ(mode.idleCount, idleBefore);
        seenInside = mode.calls;
    };
    backend->PostKey('A', 'a', false);
    Pump();
    EXPECT_EQ(seenInside, std::vector<std::string>{"KeyDown 65 97"});
    EXPECT_EQ(mode.calls, (std::vector<std::string>{"KeyDown 65 97", "KeyDown 66 98"}));
}

TEST_F(PumpTest, LeftReleaseNeedsAPressSeenInThisModeButRightReleaseAlwaysArrives) {
    // A left release with no left press seen in this mode is dropped, while the right release goes
    // through; buttons are numbered 1 for left and 2 for right.
    backend->PostButtonUp(PointerButton::Left, 5, 5);
    backend->PostButtonUp(PointerButton::Right, 6, 6);
    Pump();
    EXPECT_EQ(WithoutMoves(mode.calls), std::vector<std::string>{"MouseUp 2 6,6"});
    EXPECT_FALSE(LeftPressSeen);

    mode.calls.clear();
    backend->PostButtonDown(PointerButton::Left, 7, 7);
    backend->PostButtonUp(PointerButton::Left, 7, 7);
    Pump();
    EXPECT_EQ(mode.calls, (std::vector<std::string>{"MouseDown 1 7,7", "MouseUp 1 7,7"}));
    EXPECT_TRUE(LeftPressSeen);
}

TEST_F(PumpTest, MouseMoveDeliversThePointerPositionAtDeliveryTime) {
    backend->PostMouseMove(10, 10);
    backend->PostMouseMove(30, 40);
    DispatchEnabled = false; // as inside a long handler: the moves wait in the queue
    ProcessMessages();
    DispatchEnabled = true;
    EXPECT_EQ(InputCount, 2);
    Pump(2);
    ASSERT_FALSE(mode.calls.empty());
    // Both queued moves are delivered with the pointer's latest position, 30,40, not with the
    // 10,10 the first was posted at.
    for (const std::string& call : mode.calls) EXPECT_EQ(call, "MouseMove 30,40");
}

TEST_F(PumpTest, FullInputQueueNeverOverflowsAndKeepsButtons) {
    using E = BackendEvent;
    DispatchEnabled = false; // a long handler: nothing is delivered meanwhile
    // Five more moves than the queue holds, then a press, a move and a release: the count stays at
    // capacity, and both buttons survive while moves are given up.
    for (int i = 0; i < kInputQueueCapacity + 5; ++i)
        MainWndProc(E::PointerMoved({i % 800, 1}, 0));
    MainWndProc(E::Button(PointerButton::Left, true, {3, 4}, kLeftHeld));
    MainWndProc(E::PointerMoved({5, 6}, kLeftHeld));
    MainWndProc(E::Button(PointerButton::Left, false, {5, 6}, 0));
    EXPECT_EQ(InputCount, kInputQueueCapacity);
    DispatchEnabled = true;
    // Bounded, so a queue that never empties ends the loop instead of hanging the test.
    for (int pass = 0; pass < 2 * kInputQueueCapacity && InputCount > 0; ++pass)
        ProcessMessages();
    EXPECT_EQ(InputCount, 0);
    EXPECT_EQ(WithoutMoves(mode.calls),
              (std::vector<std::string>{"MouseDown 1 3,4", "MouseUp 1 5,6"}));
    // The release was delivered, so the left button is no longer held.
    EXPECT_FALSE(LeftButtonDown);
}

TEST_F(PumpTest, QueueFullOfKeysAndButtonsStillTakesThemInOrder) {
    DispatchEnabled = false;
    // Movements scattered between button messages are the ones given up for new arrivals.
    using E = BackendEvent;
    // Even slots take moves and odd slots KeyUps; for a queue of 8 that is four of each, and the
    // two button messages then displace two moves and land in the last two slots.
    for (int i = 0; i < kInputQueueCapacity; ++i)
        MainWndProc(i % 2 == 0 ? E::PointerMoved({1, 1}, 0) : E::KeyUp('A'));
    MainWndProc(E::Button(PointerButton::Right, true, {7, 7}, kRightHeld));
    MainWndProc(E::Button(PointerButton::Right, false, {7, 7}, 0));
    ASSERT_EQ(InputCount, kInputQueueCapacity);
    EXPECT_EQ(InputQueue[kInputQueueCapacity - 2].event.kind, EventKind::ButtonDown);
    EXPECT_EQ(InputQueue[kInputQueueCapacity - 1].event.kind, EventKind::ButtonUp);
    int keyUps = 0;
    for (int i = 0; i < InputCount; ++i)
        keyUps += InputQueue[i].event.kind == EventKind::KeyUp;
    // No KeyUp is given up to make room.
    EXPECT_EQ(keyUps, kInputQueueCapacity / 2);
    // Dispatch is a global, restored so later tests deliver again.
    DispatchEnabled = true;
}

TEST_F(PumpTest, InactiveWindowGetsNoFramesAndRestoresBeforeResuming) {
    CursorTracking = true;
    const uint32_t start = backend->NowMs();
    backend->PostActivate(false);
    // Reactivation is scheduled on the backend's clock, 100 ms on, so the pump can only return
    // after that time has passed.
    backend->At(start + 100, [this] { backend->PostActivate(true); });
    // The pump stays inside while the window is inactive, sleeping, and returns only after
    // reactivation and the restore that follows it.
    ProcessMessages();
    EXPECT_TRUE(WindowActive);
    EXPECT_FALSE(RestoreRequested);
    EXPECT_GE(backend->NowMs(), start + 100);
    EXPECT_EQ(mode.idleCount, 0);
    // The restore brings a single full redraw and no Idle; idle passes come back only on the pumps
    // that follow.
    EXPECT_EQ(mode.calls, std::vector<std::string>{"Redraw full"});
    Pump();
    EXPECT_GT(mode.idleCount, 0);
}

// The same fixture, grouped apart for the mode stack tests.
class ModeStackTest : public PumpTest {};

TEST_F(ModeStackTest, PushPopAndSetEnterTheRightModes) {
    RecorderMode second{"Second"};
    RecorderMode third{"Third"};
    // A push enters the new mode with Appear and records the mode it left as PreviousMode; the pop
    // below enters the lower mode again the same way.
    PushMode(&second);
    EXPECT_EQ(CurrentMode(), &second);
    EXPECT_EQ(PreviousMode, &mode);
    EXPECT_TRUE(LastChangeWasPush);
    EXPECT_EQ(second.calls, std::vector<std::string>{"Appear"});

    PopMode();
    EXPECT_EQ(CurrentMode(), &mode);
    EXPECT_EQ(PreviousMode, &second);
    EXPECT_FALSE(LastChangeWasPush);
    EXPECT_EQ(mode.calls, std::vector<std::string>{"Appear"});

    PushMode(&second);
    // SetMode replaces the whole stack, not just the top: the depth goes from 2 to 1 with Third
    // alone, and the Second it left becomes PreviousMode.
    SetMode(&third);
    EXPECT_EQ(ModeDepth, 1);
    EXPECT_EQ(CurrentMode(), &third);
    EXPECT_EQ(PreviousMode, &second);
}

TEST_F(ModeStackTest, EnteringClearsTheFirstPressAndLoadsOnce) {
    RecorderMode fresh{"Fresh"};
    fresh.Loaded = false;
    LeftPressSeen = true;
    LeftButtonDown = true;
    // Entering a mode clears both left-button flags, so a press made in the mode before cannot
    // complete in this one, and it loads a mode not yet loaded.
    PushMode(&fresh);
    EXPECT_FALSE(LeftPressSeen);
    EXPECT_FALSE(LeftButtonDown);
    EXPECT_TRUE(fresh.Loaded);
    PopMode();
    // The second entry finds the mode already loaded and only calls Appear again.
    PushMode(&fresh);
    EXPECT_EQ(fresh.calls, (std::vector<std::string>{"Appear", "Appear"}));
}

TEST_F(ModeStackTest, RunModalReturnsAfterTheModalModePopsAndInputGoesOnlyToIt) {
    RecorderMode modal{"Modal"};
    modal.onKeyDown = [](uint32_t key, int) {
        if (key == 'X') PopMode();
    };
    bool returned = false;
    mode.onKeyDown = [&](uint32_t key, int) {
        if (key != 'M') return;
        // The keys are scheduled rather than posted now, because RunModal does not return until X
        // pops the modal mode; Q goes to the modal mode, not to the caller.
        backend->At(backend->NowMs() + 10, [this] { backend->PostKey('Q', 'q', false); });
        backend->At(backend->NowMs() + 50, [this] { backend->PostKey('X', 'x', false); });
        RunModal(&modal);
        returned = true;
        EXPECT_EQ(CurrentMode(), &mode);
    };
    backend->PostKey('M', 'm', false);
    Pump(20);
    EXPECT_TRUE(returned);
    EXPECT_EQ(modal.calls, (std::vector<std::string>{"Appear", "KeyDown 81 113", "KeyDown 88 120"}));
    // The caller saw only its own key and was entered again when the modal mode left.
    EXPECT_EQ(mode.calls, (std::vector<std::string>{"KeyDown 77 109", "Appear"}));
    // Dispatch is switched on again once the modal mode's nested loop has ended.
    EXPECT_TRUE(DispatchEnabled);
}

} // namespace
