// The window, its message queue and the window messages, keys and pointer calls the engine's
// input and screen rules are written in.
#pragma once

#include <cstdint>
#include <string>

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
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
};

// Low word of WM_ACTIVATE's wParam.
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// Button state bits in the wParam of mouse messages.
enum : uint32_t { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08 };

constexpr int WHEEL_DELTA = 120;

// Virtual-key codes.
enum : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // '0'..'9' and 'A'..'Z' are their ASCII codes.
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F4 = 0x73,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    // Text composed by an input method arrives under this code, without a key release.
    VK_PROCESSKEY = 0xE5,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
};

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

// Window class styles (the one window is always redrawn whole, so they change nothing).
enum : uint32_t { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2 };
enum : uint32_t { WS_POPUP = 0x80000000u };
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
enum : int { SW_SHOWNORMAL = 1 };

struct WindowClass {
    uint32_t style = 0;
    WindowProc windowProc = nullptr;
    std::string className;
};

enum : uint32_t { PM_NOREMOVE = 0, PM_REMOVE = 1 };

bool RegisterClass(const WindowClass& windowClass);
WindowHandle CreateWindow(const std::string& className, const std::string& title, uint32_t style,
                          int x, int y, int width, int height);
bool ShowWindow(WindowHandle window, int showCommand);
bool UpdateWindow(WindowHandle window);

// Takes the oldest waiting message (asking the backend for new OS events when none waits).
bool PeekMessage(Msg& msg, uint32_t removeFlags);
// Posts the WM_CHAR a key press produces; it is taken before the input already waiting.
bool TranslateMessage(const Msg& msg);
// Hands the message to the registered window procedure.
int32_t DispatchMessage(const Msg& msg);
int32_t DefWindowProc(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam);
// Appends a message to the thread's queue (tests and the backends use this).
void PostMessage(const Msg& msg);
// Drops every waiting window message (for a fresh start in tests).
void ClearMessageQueue();

bool SetCursorPos(int x, int y);
int ShowCursor(bool show);
// High bit set: key down; low bit set: toggled (only VK_NUMLOCK is tracked for toggling).
int16_t GetKeyState(uint32_t virtualKey);

enum : uint32_t { MB_OK = 0, MB_ICONERROR = 0x10 };
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               uint32_t type);

enum : int { THREAD_PRIORITY_HIGHEST = 2 };
enum : uint32_t { HIGH_PRIORITY_CLASS = 0x80 };
// Priorities are requests; here they change nothing, since one thread does all the work.
bool SetThreadPriority(int priority);
bool SetPriorityClass(uint32_t priorityClass);

// Called by the backend's key handling so GetKeyState answers for pressed keys.
void RecordKeyState(uint32_t virtualKey, bool down);
