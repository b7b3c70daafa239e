// The window procedure, the input queue and the message pump that every loop of the program
// runs.
#pragma once

#include <cstdint>

#include "platform/BackendEvent.h"

// One queued input: the window's event, and when it arrived (MsTimer): its turn may come much
// later, after a screen's transition.
struct TInputEvent {
    BackendEvent event;
    uint32_t madeAtMs = 0;
};

constexpr int kInputQueueCapacity = 10000;

// Queued input, oldest first: entries 0 .. InputCount - 1. Pointer, button, wheel and key-release
// events are queued as they came; a key press is not queued itself (it waits in PendingKey), only
// the character it types, as a Text event.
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

// Takes each event of the window as it arrives: records activation and the key pressed, moves
// the cursor, queues the input, and ends the program when the window closes.
void MainWndProc(const BackendEvent& event);
// Delivers one queued input to the current screen.
void DispatchInput(const TInputEvent& input);
void ProcessMessages();
// Drops the queued input and a key still waiting for its character: presses made while the
// program was loading belong to no screen, and the pump would hand them to the first one shown.
void DiscardQueuedInput();
