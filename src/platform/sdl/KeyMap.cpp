// SDL keys -> the engine's key codes.
#include "platform/sdl/KeyMap.h"

namespace {

// F1 to F12 have consecutive scancodes and are mapped by their offset from SDL_SCANCODE_F1, so F5
// gives VK_F1 + 4; SDL_SCANCODE_F1 + 12 lies outside the range, and higher function keys reach the
// switch below and give 0.
constexpr int kFunctionKeys = 12;

// The characters ControlCharacterForKey returns for the four keys that bring no text event.
constexpr uint8_t kEscapeCharacter = 27;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBackspaceCharacter = 8;
constexpr uint8_t kTabCharacter = 9;

// Judged by scancode, so a pad key gives the same code whether NumLock is on or off; 0 for any
// other key tells VirtualKeyFromSdl to keep looking. Digits are offsets from VK_NUMPAD0, so KP_7
// gives VK_NUMPAD0 + 7, and both decimal keys share VK_DECIMAL.
KeyCode NumericPadKey(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_KP_0:
        return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1:
        return VK_NUMPAD0 + 1;
    case SDL_SCANCODE_KP_2:
        return VK_NUMPAD0 + 2;
    case SDL_SCANCODE_KP_3:
        return VK_NUMPAD0 + 3;
    case SDL_SCANCODE_KP_4:
        return VK_NUMPAD0 + 4;
    case SDL_SCANCODE_KP_5:
        return VK_NUMPAD0 + 5;
    case SDL_SCANCODE_KP_6:
        return VK_NUMPAD0 + 6;
    case SDL_SCANCODE_KP_7:
        return VK_NUMPAD0 + 7;
    case SDL_SCANCODE_KP_8:
        return VK_NUMPAD0 + 8;
    case SDL_SCANCODE_KP_9:
        return VK_NUMPAD9;
    case SDL_SCANCODE_KP_PERIOD:
    case SDL_SCANCODE_KP_COMMA:
        return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    default:
        return 0;
    }
}

// Punctuation by the character the layout puts on the key.
KeyCode PunctuationKey(SDL_Keycode key) {
    // 0 for any keycode that is not one of these eleven characters, so the caller falls back to
    // the key's place.
    switch (key) {
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

// Every key by its place on the keyboard.
KeyCode KeyByPlace(SDL_Scancode scancode) {
    // Reached only when the layout's keycode was no Latin letter, so this gives the Latin letter
    // at that place: the key at SDL_SCANCODE_Q gives 'Q'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_F1 && scancode < SDL_SCANCODE_F1 + kFunctionKeys)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    // Left and right Ctrl, Shift and Alt each share one code, while the two GUI keys stay apart;
    // the non-US hash key counts as backslash.
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
        return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_APPLICATION:
        return VK_APPS;
    case SDL_SCANCODE_KP_EQUALS:
        return VK_SEPARATOR;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return VK_MENU;
    case SDL_SCANCODE_LGUI:
        return VK_LWIN;
    case SDL_SCANCODE_RGUI:
        return VK_RWIN;
    default:
        return 0;
    }
}

} // namespace

// The order decides which rule a key falls under: the pad first by place, then Latin letters by
// what the layout types, the digit row by place, punctuation by layout, and only then everything
// by place.
KeyCode VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
    if (const KeyCode pad = NumericPadKey(scancode)) return pad;
    // A key whose layout types 'q' gives 'Q' wherever it sits on the keyboard.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    // The digit row gives its digits whatever the layout puts on it, shifted or not.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    // Checked apart because SDL numbers the 0 key after 9, not before 1.
    if (scancode == SDL_SCANCODE_0) return '0';
    // After the digit row, so a layout that types punctuation on the digit keys still gives digits
    // there.
    if (const KeyCode punctuation = PunctuationKey(key)) return punctuation;
    // A letter key of a layout that types no Latin letter on it (Cyrillic, accented letters)
    // and every key without a character: by place.
    return KeyByPlace(scancode);
}

// Takes the engine's code as VirtualKeyFromSdl returns it, not an SDL key; 0 means the key's
// character, if it has one, comes as a text event.
uint8_t ControlCharacterForKey(KeyCode key) {
    switch (key) {
    case VK_ESCAPE:
        return kEscapeCharacter;
    case VK_RETURN:
        return kCarriageReturn;
    case VK_BACK:
        return kBackspaceCharacter;
    case VK_TAB:
        return kTabCharacter;
    default:
        return 0;
    }
}
