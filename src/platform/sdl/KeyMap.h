// The one translation table from SDL's keys to the virtual-key codes of window messages, and
// the characters the keys that make no text event produce.
#pragma once

#include <SDL.h>

#include <cstdint>

// Virtual-key code of a key-down that brought characters but no key we know (an input
// method composing text), as the system reports such keys.
constexpr uint32_t kVkProcessKey = 0xE5;

// The virtual-key code for an SDL key; 0 for keys the engine never hears about.
// Letters follow the layout where it types Latin letters and the key's place otherwise, so a
// Cyrillic layout gives the codes of the Latin letters on the same keys. The digit row and the
// numeric pad go by place: the pad always gives VK_NUMPAD0..9, whatever NumLock says.
uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// The character a key produces that SDL reports as no text: Escape 27, Enter 13,
// Backspace 8, Tab 9; 0 for every other key (their characters come as text events).
uint8_t ControlCharacterForKey(uint32_t virtualKey);
