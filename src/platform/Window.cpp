// The window's event queue, fed by the backend, and the calls around it.
#include "platform/Window.h"

#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/Signals.h"
#include "platform/Surface.h"
#include "platform/kernel.h"

namespace {

// There is only the one window.
constexpr WindowHandle kMainWindow = 1;

struct WindowState {
    WindowEventHandler handler = nullptr;
    std::deque<BackendEvent> queue;
    std::unordered_map<KeyCode, bool> keysDown;
};

WindowState& State() {
    static WindowState state;
    return state;
}

// Effects of OS events that must happen as they arrive, whatever the engine does with them
// later: losing the focus takes the video memory away, and KeyHeld answers at once.
void Intake(const BackendEvent& event) {
    switch (event.kind) {
    case EventKind::FocusGained:
    case EventKind::FocusLost:
        if (DisplayDevice* display = CurrentDisplayDevice()) {
            if (event.kind == EventKind::FocusLost)
                display->LoseVideoSurfaces();
            else
                display->Reactivated();
        }
        break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        State().keysDown[event.key] = event.kind == EventKind::KeyDown;
        break;
    default:
        break;
    }
}

// The next event, fetched from the backend when none waits; null when there is none. A real
// display shows the front buffer continuously; here a frame held back reaches the screen
// whenever the program looks for input.
BackendEvent* NextEvent() {
    if (DisplayDevice* display = CurrentDisplayDevice()) display->PresentPendingFrame();
    WindowState& state = State();
    if (state.queue.empty()) {
        std::vector<BackendEvent> fresh;
        CurrentBackend().PumpEvents(fresh);
        if (TakeCloseSignal()) fresh.push_back(BackendEvent::CloseRequested());
        for (const BackendEvent& event : fresh) {
            Intake(event);
            state.queue.push_back(event);
        }
    }
    return state.queue.empty() ? nullptr : &state.queue.front();
}

} // namespace

WindowHandle OpenMainWindow(const std::string& title, WindowEventHandler handler) {
    WindowState& state = State();
    if (!handler || !CurrentBackend().CreateMainWindow(title)) return kNoWindow;
    // From here on, the end of the session closes the window like the user would.
    InstallCloseSignals();
    state.handler = handler;
    // Losing the display closes the window at once: nothing can wait for the queue any more.
    SetDisplayLostHandler([] { State().handler(BackendEvent::CloseRequested()); });
    return kMainWindow;
}

bool DispatchWindowEvent() {
    BackendEvent* next = NextEvent();
    if (!next) return false;
    const BackendEvent event = *next;
    WindowState& state = State();
    state.queue.pop_front();
    if (state.handler) state.handler(event);
    return true;
}

bool WindowEventWaiting() { return NextEvent() != nullptr; }

void WaitForInput(uint32_t milliseconds) {
    if (!State().queue.empty()) return;
    DisplayDevice* display = CurrentDisplayDevice();
    if (display && !display->PendingChanges().empty()) {
        Sleep(milliseconds);
        return;
    }
    CurrentBackend().WaitForEvents(milliseconds);
}

void ClearWindowEvents() { State().queue.clear(); }

void MovePointer(int x, int y) { CurrentBackend().WarpPointer(x, y); }

void HideSystemPointer() { CurrentBackend().SetSystemCursorVisible(false); }

bool KeyHeld(KeyCode key) {
    const auto found = State().keysDown.find(key);
    return found != State().keysDown.end() && found->second;
}

bool NumLockOn() { return CurrentBackend().NumLockOn(); }

void ShowMessageBox(const std::string& caption, const std::string& text) {
    CurrentBackend().ShowMessageBox(caption, text);
}
