// The window, its message queue and the window messages, keys and pointer calls the engine's
// input and screen rules are written in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/BackendEvent.h"
#include "platform/Keys.h"
#include "platform/types.h"

// Window messages the engine reads.
enum : uint32_t {
    WM_DESTROY = 0x0002,
    WM_ACTIVATE = 0x0006,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MOUSEWHEEL = 0x020A,
};

// Low word of WM_ACTIVATE's wParam.
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };

// Button state bits in the wParam of mouse messages.
enum : uint32_t { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08 };

constexpr int WHEEL_DELTA = 120;

// The signed wheel delta for a number of notches, held within the 16 bits a wheel message
// carries.
int WheelDelta(int notches);

// Text composed by an input method arrives as key-downs under this code, one a character, with
// no release.
enum : KeyCode { VK_PROCESSKEY = 0xE5 };

// A window message. `character` is not part of the message itself: it is the code-page-1251
// character the key produces, which TranslateMessage turns into a WM_CHAR (0 = none).
struct Msg {
    WindowHandle window = kNoWindow;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
    uint8_t character = 0;
};

constexpr int32_t MakeLParam(int low, int high) {
    return static_cast<int32_t>((static_cast<uint32_t>(high & 0xFFFF) << 16) |
                                static_cast<uint32_t>(low & 0xFFFF));
}
constexpr uint16_t LoWord(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t HiWord(uint32_t value) { return static_cast<uint16_t>(value >> 16); }

using WindowProc = int32_t (*)(WindowHandle window, uint32_t message, uint32_t wParam,
                               int32_t lParam);

enum : uint32_t { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// Opens the program's one window, whose messages go to `windowProc`; kNoWindow when the
// backend cannot show one.
WindowHandle CreateWindow(const std::string& title, WindowProc windowProc);

// The window message an event of the backend becomes.
Msg MessageFor(const BackendEvent& event);

// Takes the oldest waiting message (asking the backend for new OS events when none waits).
bool PeekMessage(Msg& msg, uint32_t removeFlags);
// Sleeps until input arrives or `milliseconds` pass, returning at once when a message already
// waits. A frame drawn but not yet shown keeps its turn: the wait is then a plain sleep, which
// shows it when its time comes.
void WaitForInput(uint32_t milliseconds);
// Posts the WM_CHAR a key press produces; it is taken before the input already waiting.
bool TranslateMessage(const Msg& msg);
// Hands the message to the window's procedure.
int32_t DispatchMessage(const Msg& msg);
// Drops every waiting window message (for a fresh start in tests).
void ClearMessageQueue();

bool SetCursorPos(int x, int y);
int ShowCursor(bool show);
// High bit set: key down; low bit set: toggled (only VK_NUMLOCK is tracked for toggling).
int16_t GetKeyState(uint32_t virtualKey);

enum : uint32_t { MB_OK = 0, MB_ICONERROR = 0x10 };
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               uint32_t type);
