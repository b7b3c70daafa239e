// Window messages in, mode calls out: the queue decouples arrival from delivery so no handler
// is entered while another one runs.
#include "modes/PrMessages.h"

#include <algorithm>

#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "modes/ClickGuard.h"
#include "modes/UModes.h"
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

// Removes one mouse movement to make room in a full queue: preferably one that another movement
// follows at once, so the pair merges into the later one. Movements carry nothing that a later
// one does not (the pointer's position is read at delivery), so losing one costs nothing, while
// losing a key or a button message would leave a click undone or a button held.
bool DropOneMovement() {
    int victim = -1;
    for (int i = 0; i < InputCount; ++i) {
        if (InputQueue[i].message != WM_MOUSEMOVE) continue;
        if (i + 1 < InputCount && InputQueue[i + 1].message == WM_MOUSEMOVE) {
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
// messages is the newest message lost.
void QueueInput(uint32_t message, uint32_t wParam, int32_t lParam) {
    const TInputEvent event{static_cast<uint16_t>(message), lParam, wParam, MsTimer()};
    if (InputCount == kInputQueueCapacity) {
        if (message == WM_MOUSEMOVE && InputQueue[InputCount - 1].message == WM_MOUSEMOVE) {
            InputQueue[InputCount - 1] = event;
            return;
        }
        if (!DropOneMovement()) return;
    }
    InputQueue[InputCount++] = event;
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

int32_t MainWndProc(WindowHandle, uint32_t message, uint32_t wParam, int32_t lParam) {
    switch (message) {
    case WM_DESTROY:
        if (ProgramHooks.WindowClosing) ProgramHooks.WindowClosing();
        DxClose("");
    case WM_ACTIVATE:
        WindowActive = LoWord(wParam) != WA_INACTIVE;
        if (!CursorTracking && !WindowActive) DeactivatedEarly = true;
        if (CursorTracking && WindowActive) RestoreRequested = true;
        break;
    case WM_KEYDOWN:
        PendingKey = wParam;
        break;
    case WM_MOUSEMOVE:
        MoveCursor(LoWord(static_cast<uint32_t>(lParam)), HiWord(static_cast<uint32_t>(lParam)));
        QueueInput(message, wParam, lParam);
        break;
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
        QueueInput(message, wParam, lParam);
        break;
    default:
        break;
    }
    return 0;
}

void DispatchInput(uint32_t message, uint32_t wParam, int32_t lParam, uint32_t madeAtMs) {
    const int x = LoWord(static_cast<uint32_t>(lParam));
    const int y = HiWord(static_cast<uint32_t>(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
        LeftButtonDown = true;
        DeliverPointerButton(1, true, x, y, madeAtMs, [&] {
            CallMode([&](tmode& m) { m.MouseDown(1, x, y); });
            LeftPressSeen = true;
        });
        break;
    case WM_RBUTTONDOWN:
        RightButtonDown = true;
        DeliverPointerButton(2, true, x, y, madeAtMs,
                             [&] { CallMode([&](tmode& m) { m.MouseDown(2, x, y); }); });
        break;
    case WM_LBUTTONUP:
        LeftButtonDown = false;
        if (LeftPressSeen)
            DeliverPointerButton(1, false, x, y, madeAtMs,
                                 [&] { CallMode([&](tmode& m) { m.MouseUp(1, x, y); }); });
        break;
    case WM_RBUTTONUP:
        RightButtonDown = false;
        DeliverPointerButton(2, false, x, y, madeAtMs,
                             [&] { CallMode([&](tmode& m) { m.MouseUp(2, x, y); }); });
        break;
    case WM_MOUSEMOVE:
        LeftButtonDown = (wParam & MK_LBUTTON) != 0;
        RightButtonDown = (wParam & MK_RBUTTON) != 0;
        CallMode([](tmode& m) { m.MouseMove(MouseX, MouseY); });
        break;
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<int16_t>(HiWord(wParam));
        CallMode([&](tmode& m) { m.MouseWheel(delta); });
        break;
    }
    case WM_CHAR:
        if (PendingKey != 0) {
            const uint32_t key = PendingKey;
            PendingKey = 0;
            CallMode([&](tmode& m) { m.KeyDown(key, static_cast<int>(wParam & 0xFF)); });
        }
        break;
    case WM_KEYUP:
        CallMode([&](tmode& m) { m.KeyUp(wParam); });
        break;
    default:
        break;
    }
}

void ProcessMessages() {
    for (;;) {
        Msg msg;
        if (DispatchEnabled && InputCount > 0 && !RestoreRequested) {
            const TInputEvent event = TakeOldestInput();
            DispatchInput(event.message, event.wParam, event.lParam, event.madeAtMs);
        } else if (PeekMessage(msg, PM_REMOVE)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        } else if (DispatchEnabled && !RestoreRequested) {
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
        if (PeekMessage(msg, PM_NOREMOVE)) continue;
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
