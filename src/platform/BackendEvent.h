// What a backend reports from the operating system, in the project's own terms: keys with the
// character they type, the pointer and its buttons, the wheel, focus and closing.
#pragma once

#include <cstdint>

#include "platform/Keys.h"
#include "platform/types.h"

enum class EventKind : uint8_t {
    KeyDown,
    KeyUp,
    // A character typed with no key of ours behind it (an input method committing its
    // composition); no release follows.
    Text,
    PointerMoved,
    ButtonDown,
    ButtonUp,
    Wheel,
    FocusGained,
    FocusLost,
    CloseRequested,
};

// The engine knows two pointer buttons.
enum class PointerButton : uint8_t { Left, Right };

// Pointer buttons held, as bits.
enum : uint8_t { kLeftHeld = 0x1, kRightHeld = 0x2 };

// Modifier keys held, as bits. The menu Alt is the left one: on most layouts that type more
// than ASCII the right Alt is the key that reaches the extra characters, so it stays ordinary.
enum : uint8_t { kShiftHeld = 0x1, kCtrlHeld = 0x2, kMenuAltHeld = 0x4 };

struct BackendEvent {
    EventKind kind = EventKind::KeyDown;
    KeyCode key = 0;
    // The code-page-1251 character a key-down or a Text event types; 0 = none.
    uint8_t character = 0;
    // A key-down the keyboard repeats while the key is held.
    bool repeat = false;
    uint8_t modifiers = 0;
    // Pointer events: where the pointer is, in frame coordinates, and the buttons held after
    // the event.
    Point pointer{};
    uint8_t buttonsHeld = 0;
    PointerButton button = PointerButton::Left;
    // Wheel: whole notches, positive away from the user.
    int notches = 0;

    static BackendEvent KeyDown(KeyCode key, uint8_t character, uint8_t modifiers = 0,
                                bool repeat = false) {
        return {.kind = EventKind::KeyDown,
                .key = key,
                .character = character,
                .repeat = repeat,
                .modifiers = modifiers};
    }
    static BackendEvent KeyUp(KeyCode key, uint8_t modifiers = 0) {
        return {.kind = EventKind::KeyUp, .key = key, .modifiers = modifiers};
    }
    static BackendEvent Text(uint8_t character) {
        return {.kind = EventKind::Text, .character = character};
    }
    static BackendEvent PointerMoved(Point at, uint8_t buttonsHeld, uint8_t modifiers = 0) {
        return {.kind = EventKind::PointerMoved,
                .modifiers = modifiers,
                .pointer = at,
                .buttonsHeld = buttonsHeld};
    }
    static BackendEvent Button(PointerButton button, bool down, Point at, uint8_t buttonsHeld,
                               uint8_t modifiers = 0) {
        return {.kind = down ? EventKind::ButtonDown : EventKind::ButtonUp,
                .modifiers = modifiers,
                .pointer = at,
                .buttonsHeld = buttonsHeld,
                .button = button};
    }
    static BackendEvent Wheel(int notches, Point at, uint8_t buttonsHeld, uint8_t modifiers = 0) {
        return {.kind = EventKind::Wheel,
                .modifiers = modifiers,
                .pointer = at,
                .buttonsHeld = buttonsHeld,
                .notches = notches};
    }
    static BackendEvent Focus(bool gained) {
        return {.kind = gained ? EventKind::FocusGained : EventKind::FocusLost};
    }
    static BackendEvent CloseRequested() { return {.kind = EventKind::CloseRequested}; }

    bool operator==(const BackendEvent&) const = default;
};

// A key pressed with the menu Alt and no Ctrl, the menu Alt itself, or F10 belongs to the
// window's menu: it types nothing, and the engine's hot keys never see it.
constexpr bool IsMenuKey(KeyCode key, uint8_t modifiers) {
    if (!(modifiers & kMenuAltHeld)) return key == VK_F10;
    return key == VK_MENU || !(modifiers & kCtrlHeld) || key == VK_F10;
}
