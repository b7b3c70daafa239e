// Window events in, mode calls out: the queue decouples arrival from delivery so no handler
// is entered while another one runs.
#include "modes/PrMessages.h"

#include <algorithm>
#include <limits>

#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "modes/ClickGuard.h"
#include "modes/UModes.h"
#include "platform/Window.h"
#include "platform/kernel.h"

TInputEvent InputQueue[kInputQueueCapacity];
int InputCount = 0;

bool WindowActive = true;
bool LeftPressSeen = false;
uint32_t PendingKey = 0;
bool LeftButtonDown = false;
bool RightButtonDown = false;

namespace {

constexpr uint32_t kInactiveSleepMs = 20;
constexpr int kWheelDeltaPerNotch = 120;
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

bool IsMovement(const BackendEvent& event) { return event.kind == EventKind::PointerMoved; }

// The signed wheel delta a screen is handed for a number of notches: 120 a notch, at most 32760
// either way; a spin of hundreds of notches in one event is as good as the most a wheel reports.
int WheelDelta(int notches) {
    const int most = std::numeric_limits<int16_t>::max() / kWheelDeltaPerNotch;
    return std::clamp(notches, -most, most) * kWheelDeltaPerNotch;
}

// Removes one mouse movement to make room in a full queue: preferably one that another movement
// follows at once, so the pair merges into the later one. Movements carry nothing that a later
// one does not (the pointer's position is read at delivery), so losing one costs nothing, while
// losing a key or a button event would leave a click undone or a button held.
bool DropOneMovement() {
    int victim = -1;
    for (int i = 0; i < InputCount; ++i) {
        if (!IsMovement(InputQueue[i].event)) continue;
        if (i + 1 < InputCount && IsMovement(InputQueue[i + 1].event)) {
            victim = i;
            break;
        }
        if (victim < 0) victim = i;
    }
    if (victim < 0) return false;
    std::copy(InputQueue + victim + 1, InputQueue + InputCount, InputQueue + victim);
    --InputCount;
    return true;
}

// A full queue makes room by dropping movements. Only when it holds nothing but key and button
// events is the newest one lost.
void QueueInput(const BackendEvent& event) {
    const TInputEvent input{event, MsTimer()};
    if (InputCount == kInputQueueCapacity) {
        if (IsMovement(event) && IsMovement(InputQueue[InputCount - 1].event)) {
            InputQueue[InputCount - 1] = input;
            return;
        }
        if (!DropOneMovement()) return;
    }
    InputQueue[InputCount++] = input;
}

TInputEvent TakeOldestInput() {
    const TInputEvent oldest = InputQueue[0];
    std::copy(InputQueue + 1, InputQueue + InputCount, InputQueue);
    --InputCount;
    return oldest;
}

// Runs one call into the current mode with delivery switched off, so a nested pump inside
// the handler delivers nothing to it.
template <typename Call> void CallMode(Call call) {
    tmode* mode = CurrentMode();
    if (!mode) return;
    DispatchEnabled = false;
    call(*mode);
    DispatchEnabled = true;
}

} // namespace

void InitMessages() {
    ProgramHooks.KeepResponsive = ProcessMessages;
    DispatchEnabled = true;
    InputCount = 0;
    WindowActive = true;
    DeactivatedEarly = false;
    LeftPressSeen = false;
    PendingKey = 0;
    LeftButtonDown = false;
    RightButtonDown = false;
    ResetClickGuard();
}

void MainWndProc(const BackendEvent& event) {
    switch (event.kind) {
    case EventKind::CloseRequested:
        if (ProgramHooks.WindowClosing) ProgramHooks.WindowClosing();
        DxClose("");
    case EventKind::FocusGained:
    case EventKind::FocusLost:
        WindowActive = event.kind == EventKind::FocusGained;
        if (!CursorTracking && !WindowActive) DeactivatedEarly = true;
        if (CursorTracking && WindowActive) RestoreRequested = true;
        break;
    case EventKind::KeyDown:
        // Keys of the window's menu never reach a screen.
        if (IsMenuKey(event.key, event.modifiers)) break;
        // A second press before the first is delivered replaces it.
        PendingKey = event.key;
        if (event.character != 0) QueueInput(BackendEvent::Text(event.character));
        break;
    case EventKind::Text:
        PendingKey = VK_PROCESSKEY;
        if (event.character != 0) QueueInput(event);
        break;
    case EventKind::KeyUp:
        if (!IsMenuKey(event.key, event.modifiers)) QueueInput(event);
        break;
    case EventKind::PointerMoved:
        MoveCursor(event.pointer.x, event.pointer.y);
        QueueInput(event);
        break;
    case EventKind::ButtonDown:
    case EventKind::ButtonUp:
    case EventKind::Wheel:
        QueueInput(event);
        break;
    }
}

void DispatchInput(const TInputEvent& input) {
    const BackendEvent& event = input.event;
    const int x = event.pointer.x;
    const int y = event.pointer.y;
    const bool left = event.button == PointerButton::Left;
    switch (event.kind) {
    case EventKind::ButtonDown:
        if (left) {
            LeftButtonDown = true;
            DeliverPointerButton(kLeftButton, true, x, y, input.madeAtMs, [&] {
                CallMode([&](tmode& m) { m.MouseDown(kLeftButton, x, y); });
                LeftPressSeen = true;
            });
        } else {
            RightButtonDown = true;
            DeliverPointerButton(kRightButton, true, x, y, input.madeAtMs, [&] {
                CallMode([&](tmode& m) { m.MouseDown(kRightButton, x, y); });
            });
        }
        break;
    case EventKind::ButtonUp:
        if (left) {
            LeftButtonDown = false;
            // The release of a press made in the screen before belongs to that screen.
            if (LeftPressSeen)
                DeliverPointerButton(kLeftButton, false, x, y, input.madeAtMs, [&] {
                    CallMode([&](tmode& m) { m.MouseUp(kLeftButton, x, y); });
                });
        } else {
            RightButtonDown = false;
            DeliverPointerButton(kRightButton, false, x, y, input.madeAtMs, [&] {
                CallMode([&](tmode& m) { m.MouseUp(kRightButton, x, y); });
            });
        }
        break;
    case EventKind::PointerMoved:
        LeftButtonDown = (event.buttonsHeld & kLeftHeld) != 0;
        RightButtonDown = (event.buttonsHeld & kRightHeld) != 0;
        // Where the pointer is now, not where it was when the movement came.
        CallMode([](tmode& m) { m.MouseMove(MouseX, MouseY); });
        break;
    case EventKind::Wheel: {
        const int delta = WheelDelta(event.notches);
        CallMode([&](tmode& m) { m.MouseWheel(delta); });
        break;
    }
    case EventKind::Text:
        // A character with no key waiting went with an earlier character's key.
        if (PendingKey != 0) {
            const uint32_t key = PendingKey;
            PendingKey = 0;
            CallMode([&](tmode& m) { m.KeyDown(key, event.character); });
        }
        break;
    case EventKind::KeyUp:
        CallMode([&](tmode& m) { m.KeyUp(event.key); });
        break;
    default:
        break;
    }
}

void ProcessMessages() {
    for (;;) {
        if (DispatchEnabled && InputCount > 0 && !RestoreRequested) {
            DispatchInput(TakeOldestInput());
        } else if (!DispatchWindowEvent() && DispatchEnabled && !RestoreRequested) {
            if (RedrawPending) {
                if (tmode* mode = CurrentMode()) mode->Redraw(true);
                RedrawPending = false;
            }
            if (WindowActive && CurrentMode()) {
                DispatchEnabled = false;
                if (PendingKey != 0) {
                    const uint32_t key = PendingKey;
                    PendingKey = 0;
                    CurrentMode()->KeyDown(key, -1);
                }
                if (tmode* mode = CurrentMode()) mode->Idle();
                DispatchEnabled = true;
            }
        }
        if (!WindowActive) Sleep(kInactiveSleepMs);
        if (WindowEventWaiting()) continue;
        if (!WindowActive) continue;
        if (RestoreRequested) {
            DxRestore();
            if (RestoreRequested) continue;
        }
        return;
    }
}

void DiscardQueuedInput() {
    InputCount = 0;
    PendingKey = 0;
}
