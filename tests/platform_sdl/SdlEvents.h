// SDL events made up for the tests, as the video driver would report them, and a readable
// form of the backend events they become.
#pragma once

#include <SDL.h>

#include <cstring>
#include <ostream>

#include "platform/BackendEvent.h"

// Readable failures: what an event says, field by field.
inline void PrintTo(const BackendEvent& e, std::ostream* os) {
    *os << "{kind " << static_cast<int>(e.kind) << ", key " << e.key << ", char "
        << static_cast<int>(e.character) << (e.repeat ? ", repeat" : "") << ", mods "
        << static_cast<int>(e.modifiers) << ", at " << e.pointer.x << "," << e.pointer.y
        << ", held " << static_cast<int>(e.buttonsHeld) << ", button "
        << static_cast<int>(e.button) << ", notches " << e.notches << "}";
}

namespace sdl_events {

// Key builds a keyboard event: down chooses SDL_KEYDOWN with SDL_PRESSED, otherwise SDL_KEYUP with
// SDL_RELEASED, and repeat becomes the 0/1 flag. The event is value-initialised first, so fields
// set nowhere here, such as windowID and timestamp, read as zero.
inline SDL_Event Key(bool down, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                     bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event KeyDown(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    return Key(true, key, scancode, mod);
}

inline SDL_Event KeyUp(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    return Key(false, key, scancode, mod);
}

inline SDL_Event Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // At most size minus one bytes are copied, and the zeroed buffer keeps the last byte as the
    // terminator, so a longer string is cut at a byte boundary and may end inside a multi-byte
    // character.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

inline SDL_Event Motion(int x, int y, Uint32 buttons = 0, Uint32 windowId = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    // buttons is stored as the held-button mask; xrel and yrel stay zero.
    event.motion.state = buttons;
    return event;
}

inline SDL_Event Button(bool down, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // clicks is always 1, so these events never form a double click.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event Wheel(int notches, float precise = 0, bool flipped = false) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    // A zero precise falls back to the whole notches: Wheel(2) gives y 2 and preciseY 2.0, while
    // Wheel(1, 0.5f) gives y 1 and preciseY 0.5.
    event.wheel.preciseY = precise != 0 ? precise : static_cast<float>(notches);
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

inline SDL_Event Window(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // what is the window event's subtype; data1 and data2 stay zero.
    event.window.event = what;
    return event;
}

inline SDL_Event Quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

} // namespace sdl_events
