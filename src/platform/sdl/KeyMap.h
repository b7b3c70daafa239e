// The one translation table from SDL's keys to the engine's key codes, and the characters the
// keys that make no text event produce.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/Keys.h"

// The engine's key code for an SDL key; 0 for keys the engine never hears about.
// Letters follow the layout where it types Latin letters and the key's place otherwise, so a
// Cyrillic layout gives the codes of the Latin letters on the same keys. The digit row and the
// numeric pad go by place: the pad always gives VK_NUMPAD0..9, whatever NumLock says.
KeyCode VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// The character a key produces that SDL reports as no text: Escape 27, Enter 13,
// Backspace 8, Tab 9; 0 for every other key (their characters come as text events).
uint8_t ControlCharacterForKey(KeyCode key);
