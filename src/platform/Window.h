// The program's one window: the events it receives, kept in arrival order until the pump takes
// them, and the pointer, key and message-box calls around it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/BackendEvent.h"
#include "platform/Keys.h"
#include "platform/types.h"

// Receives each event of the window as the pump takes it.
using WindowEventHandler = void (*)(const BackendEvent& event);

// Opens the program's one window, whose events go to `handler`; kNoWindow when there is no
// handler or the backend cannot show a window.
WindowHandle OpenMainWindow(const std::string& title, WindowEventHandler handler);

// Hands the oldest waiting event to the window's handler, asking the backend for new events
// when none waits; false when there was none.
bool DispatchWindowEvent();
// Whether an event waits, asking the backend when none does.
bool WindowEventWaiting();
// Sleeps until input arrives or `milliseconds` pass, returning at once when an event already
// waits. A frame drawn but not yet shown keeps its turn: the wait is then a plain sleep, which
// shows it when its time comes.
void WaitForInput(uint32_t milliseconds);
// Drops every waiting event (for a fresh start in tests).
void ClearWindowEvents();

// Puts the system pointer at (x, y) of the frame.
void MovePointer(int x, int y);
// The program draws its own pointer; the system's stays hidden over the window.
void HideSystemPointer();
// Whether the key is down now: the window follows every key event as it arrives, before the
// engine hears of it.
bool KeyHeld(KeyCode key);
bool NumLockOn();

void ShowMessageBox(const std::string& caption, const std::string& text);
