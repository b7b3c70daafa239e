// The window's message queue and the calls around it, fed by the backend's events: the one
// place those events become window messages.
#include "platform/winapi.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/Signals.h"
#include "platform/ddraw.h"
#include "platform/kernel.h"

namespace {

// lParam of key messages: a repeat count of one; bit 30 = the key was already down;
// bit 31 = the key is being released.
constexpr int32_t kKeyRepeatCountOne = 1;
constexpr uint32_t kKeyWasDown = 1u << 30;
constexpr uint32_t kKeyReleasing = 1u << 31;
constexpr int16_t kKeyStateDown = static_cast<int16_t>(0x8000);
constexpr int16_t kKeyStateToggled = 1;
constexpr int kMessageBoxOk = 1;

struct WindowState {
    WindowProc windowProc = nullptr;
    WindowHandle window = kNoWindow;
    std::deque<Msg> queue;
    std::unordered_map<uint32_t, bool> keysDown;
    int cursorShowCount = 0;
};

WindowState& State() {
    static WindowState state;
    return state;
}

// The wParam of pointer messages: the buttons and modifier keys held.
uint32_t PointerState(const BackendEvent& event) {
    uint32_t state = 0;
    if (event.buttonsHeld & kLeftHeld) state |= MK_LBUTTON;
    if (event.buttonsHeld & kRightHeld) state |= MK_RBUTTON;
    if (event.modifiers & kShiftHeld) state |= MK_SHIFT;
    if (event.modifiers & kCtrlHeld) state |= MK_CONTROL;
    return state;
}

Msg PointerMessage(uint32_t message, const BackendEvent& event) {
    return {kNoWindow, message, PointerState(event), MakeLParam(event.pointer.x, event.pointer.y),
            0};
}

uint32_t ButtonMessage(const BackendEvent& event) {
    const bool down = event.kind == EventKind::ButtonDown;
    if (event.button == PointerButton::Left) return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
}

Msg KeyMessage(const BackendEvent& event) {
    const bool menu = IsMenuKey(event.key, event.modifiers);
    if (event.kind == EventKind::KeyUp)
        return {kNoWindow, menu ? WM_SYSKEYUP : WM_KEYUP, event.key,
                static_cast<int32_t>(kKeyReleasing | kKeyWasDown | kKeyRepeatCountOne), 0};
    const int32_t lParam = kKeyRepeatCountOne | (event.repeat ? static_cast<int32_t>(kKeyWasDown) : 0);
    // Menu keys type nothing, whatever the keyboard says they would.
    return {kNoWindow, menu ? WM_SYSKEYDOWN : WM_KEYDOWN, event.key, lParam,
            menu ? uint8_t{0} : event.character};
}

void RecordKeyState(uint32_t virtualKey, bool down) { State().keysDown[virtualKey] = down; }

// Effects of OS events that must happen as they arrive, whatever the engine does with the
// message: losing the focus takes the video memory away, and GetKeyState answers at once.
void Intake(const BackendEvent& event) {
    switch (event.kind) {
    case EventKind::FocusGained:
    case EventKind::FocusLost:
        if (DirectDraw* display = CurrentDirectDraw()) {
            if (event.kind == EventKind::FocusLost)
                display->LoseVideoSurfaces();
            else
                display->Reactivated();
        }
        break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        RecordKeyState(event.key, event.kind == EventKind::KeyDown);
        break;
    default:
        break;
    }
}

void FetchFromBackend() {
    std::vector<BackendEvent> fresh;
    CurrentBackend().PumpEvents(fresh);
    if (TakeCloseSignal()) fresh.push_back(BackendEvent::CloseRequested());
    WindowState& state = State();
    for (const BackendEvent& event : fresh) {
        Intake(event);
        Msg msg = MessageFor(event);
        msg.window = state.window;
        state.queue.push_back(msg);
    }
}

} // namespace

int WheelDelta(int notches) {
    const int most = std::numeric_limits<int16_t>::max() / WHEEL_DELTA;
    return std::clamp(notches, -most, most) * WHEEL_DELTA;
}

Msg MessageFor(const BackendEvent& event) {
    switch (event.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        return KeyMessage(event);
    case EventKind::Text:
        return {kNoWindow, WM_KEYDOWN, VK_PROCESSKEY, kKeyRepeatCountOne, event.character};
    case EventKind::PointerMoved:
        return PointerMessage(WM_MOUSEMOVE, event);
    case EventKind::ButtonDown:
    case EventKind::ButtonUp:
        return PointerMessage(ButtonMessage(event), event);
    case EventKind::Wheel: {
        Msg wheel = PointerMessage(WM_MOUSEWHEEL, event);
        const auto delta = static_cast<uint16_t>(WheelDelta(event.notches));
        wheel.wParam |= static_cast<uint32_t>(delta) << 16;
        return wheel;
    }
    case EventKind::FocusGained:
        return {kNoWindow, WM_ACTIVATE, WA_ACTIVE, 0, 0};
    case EventKind::FocusLost:
        return {kNoWindow, WM_ACTIVATE, WA_INACTIVE, 0, 0};
    case EventKind::CloseRequested:
        return {kNoWindow, WM_DESTROY, 0, 0, 0};
    }
    return {};
}

WindowHandle CreateWindow(const std::string& title, WindowProc windowProc) {
    WindowState& state = State();
    if (!windowProc || !CurrentBackend().CreateMainWindow(title)) return kNoWindow;
    // From here on, the end of the session closes the window like the user would.
    InstallCloseSignals();
    state.windowProc = windowProc;
    state.window = 1;
    // Losing the display closes the window at once: nothing can wait for the queue any more.
    SetDisplayLostHandler([] {
        WindowState& closing = State();
        DispatchMessage({closing.window, WM_DESTROY, 0, 0, 0});
    });
    return state.window;
}

bool PeekMessage(Msg& msg, uint32_t removeFlags) {
    WindowState& state = State();
    if (DirectDraw* display = CurrentDirectDraw()) display->PresentPendingFrame();
    if (state.queue.empty()) FetchFromBackend();
    if (state.queue.empty()) return false;
    msg = state.queue.front();
    if (removeFlags & PM_REMOVE) state.queue.pop_front();
    return true;
}

void WaitForInput(uint32_t milliseconds) {
    if (!State().queue.empty()) return;
    DirectDraw* display = CurrentDirectDraw();
    if (display && !display->PendingChanges().empty()) {
        Sleep(milliseconds);
        return;
    }
    CurrentBackend().WaitForEvents(milliseconds);
}

bool TranslateMessage(const Msg& msg) {
    if (msg.message != WM_KEYDOWN || msg.character == 0) return false;
    // A posted message is taken before waiting input, so the character arrives right after its
    // own key press even when the next press is already waiting.
    Msg character{msg.window, WM_CHAR, msg.character, msg.lParam, 0};
    State().queue.push_front(character);
    return true;
}

int32_t DispatchMessage(const Msg& msg) {
    WindowState& state = State();
    if (!state.windowProc) return 0;
    return state.windowProc(msg.window, msg.message, msg.wParam, msg.lParam);
}


void ClearMessageQueue() { State().queue.clear(); }

bool SetCursorPos(int x, int y) {
    CurrentBackend().WarpPointer(x, y);
    return true;
}

int ShowCursor(bool show) {
    WindowState& state = State();
    state.cursorShowCount += show ? 1 : -1;
    CurrentBackend().SetSystemCursorVisible(state.cursorShowCount >= 0);
    return state.cursorShowCount;
}

int16_t GetKeyState(uint32_t virtualKey) {
    int16_t result = 0;
    auto it = State().keysDown.find(virtualKey);
    if (it != State().keysDown.end() && it->second) result |= kKeyStateDown;
    if (virtualKey == VK_NUMLOCK && CurrentBackend().NumLockOn()) result |= kKeyStateToggled;
    return result;
}

int MessageBox(WindowHandle, const std::string& text, const std::string& caption, uint32_t) {
    CurrentBackend().ShowMessageBox(caption, text);
    return kMessageBoxOk;
}
