// The window's message queue and the calls around it, on top of the backend's OS events.
#include "platform/winapi.h"

#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/Signals.h"
#include "platform/ddraw.h"

namespace {

struct WindowState {
    WindowClass windowClass;
    bool classRegistered = false;
    WindowHandle window = kNoWindow;
    std::deque<Msg> queue;
    std::unordered_map<uint32_t, bool> keysDown;
    int cursorShowCount = 0;
};

WindowState& State() {
    static WindowState state;
    return state;
}

// Window-side effects of OS events that must happen as they arrive, whatever the engine
// does with the message: losing activation takes the video memory away.
void Intake(const Msg& msg) {
    if (msg.message == WM_ACTIVATE) {
        if (DirectDraw* display = CurrentDirectDraw()) {
            if (LoWord(msg.wParam) == WA_INACTIVE)
                display->LoseVideoSurfaces();
            else
                display->Reactivated();
        }
    }
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam != VK_PROCESSKEY)
        RecordKeyState(msg.wParam, msg.message == WM_KEYDOWN);
}

void FetchFromBackend() {
    std::vector<Msg> fresh;
    CurrentBackend().PumpEvents(fresh);
    if (TakeCloseSignal()) fresh.push_back({kNoWindow, WM_DESTROY, 0, 0, 0});
    WindowState& state = State();
    for (Msg msg : fresh) {
        msg.window = state.window;
        Intake(msg);
        state.queue.push_back(msg);
    }
}

} // namespace

bool RegisterClass(const WindowClass& windowClass) {
    WindowState& state = State();
    if (windowClass.className.empty() || !windowClass.windowProc) return false;
    state.windowClass = windowClass;
    state.classRegistered = true;
    return true;
}

WindowHandle CreateWindow(const std::string& className, const std::string& title, uint32_t,
                          int, int, int, int) {
    WindowState& state = State();
    if (!state.classRegistered || className != state.windowClass.className) return kNoWindow;
    if (!CurrentBackend().CreateMainWindow(title)) return kNoWindow;
    // From here on, the end of the session closes the window like the user would.
    InstallCloseSignals();
    state.window = 1;
    return state.window;
}

bool ShowWindow(WindowHandle window, int) { return window != kNoWindow; }

bool UpdateWindow(WindowHandle window) { return window != kNoWindow; }

bool PeekMessage(Msg& msg, uint32_t removeFlags) {
    WindowState& state = State();
    if (DirectDraw* display = CurrentDirectDraw()) display->PresentPendingFrame();
    if (state.queue.empty()) FetchFromBackend();
    if (state.queue.empty()) return false;
    msg = state.queue.front();
    if (removeFlags & PM_REMOVE) state.queue.pop_front();
    return true;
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
    if (!state.classRegistered) return 0;
    return state.windowClass.windowProc(msg.window, msg.message, msg.wParam, msg.lParam);
}

int32_t DefWindowProc(WindowHandle, uint32_t, uint32_t, int32_t) { return 0; }

void PostMessage(const Msg& msg) {
    Intake(msg);
    State().queue.push_back(msg);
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
    if (it != State().keysDown.end() && it->second) result |= static_cast<int16_t>(0x8000);
    if (virtualKey == VK_NUMLOCK && CurrentBackend().NumLockOn()) result |= 1;
    return result;
}

void RecordKeyState(uint32_t virtualKey, bool down) { State().keysDown[virtualKey] = down; }

int MessageBox(WindowHandle, const std::string& text, const std::string& caption, uint32_t) {
    CurrentBackend().ShowMessageBox(caption, text);
    return 1; // IDOK
}

bool SetThreadPriority(int) { return true; }

bool SetPriorityClass(uint32_t) { return true; }
