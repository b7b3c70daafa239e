// The window procedure, the input queue and the message pump that every loop of the program
// runs.
#pragma once

#include <cstdint>

#include "platform/winapi.h"

// One queued input message.
struct TInputEvent {
    uint16_t message;
    int32_t lParam;
    uint32_t wParam;
    // When it arrived (MsTimer): its turn may come much later, after a screen's transition.
    uint32_t madeAtMs;
};

constexpr int kInputQueueCapacity = 10000;

// Queued input, oldest first: entries 0 .. InputCount - 1 (held from 0 here; the pump's rules speak of the first entry).
extern TInputEvent InputQueue[kInputQueueCapacity];
extern int InputCount;

extern bool WindowActive;
extern bool LeftPressSeen;
extern uint32_t PendingKey;
extern bool LeftButtonDown;
extern bool RightButtonDown;

// Resets the pump's flags and empties the queue, and offers the pump to long loads as their way
// to keep the window responsive (unit initialisation).
void InitMessages();

int32_t MainWndProc(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam);
void DispatchInput(uint32_t message, uint32_t wParam, int32_t lParam, uint32_t madeAtMs);
void ProcessMessages();
// Drops the queued input and a key still waiting for its character: presses made while the
// program was loading belong to no screen, and the pump would hand them to the first one shown.
void DiscardQueuedInput();
