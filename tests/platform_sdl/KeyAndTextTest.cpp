// The sdl backend's pure translation pieces: key table, code page 1251 and pointer.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/Cp1251.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlInput.h"

namespace {

// One row of the key table: a label printed on failure, the SDL keycode and scancode pressed, and
// the engine KeyCode that VirtualKeyFromSdl must return for them.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scancode;
    KeyCode code;
};

// The rows pin down the rule: a Latin letter goes by its keycode, so q on the A scancode gives
// 'Q', while a letter outside Latin, an accented letter or a symbol on the digit row goes by the
// scancode's place; pad keys go by scancode whatever NumLock does, and an unknown key gives 0.
TEST(SdlKeyMap, SdlKeysGiveTheEnginesKeyCodes) {
    const KeyCase cases[] = {
        {"letter", SDLK_a, SDL_SCANCODE_A, 'A'},
        {"letter of a Latin layout elsewhere (AZERTY)", SDLK_q, SDL_SCANCODE_A, 'Q'},
        {"Cyrillic letter goes by place", 0x0444, SDL_SCANCODE_A, 'A'},
        {"accented letter goes by place", 0x00E9, SDL_SCANCODE_2, '2'},
        {"digit", SDLK_7, SDL_SCANCODE_7, '7'},
        {"digit row of a layout typing symbols there", SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},
        {"zero", SDLK_0, SDL_SCANCODE_0, '0'},
        {"pad digit", SDLK_KP_1, SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
        {"pad digit with NumLock off", SDLK_END, SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
        {"pad nine", SDLK_KP_9, SDL_SCANCODE_KP_9, VK_NUMPAD9},
        {"pad point", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
        {"pad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, VK_ADD},
        {"pad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {"arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {"arrow down", SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, VK_F1},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, VK_F12},
        {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {"enter", SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
        {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK},
        {"tab", SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE},
        {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
        {"left control", SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
        {"left alt", SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
        {"num lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
        {"comma", SDLK_COMMA, SDL_SCANCODE_COMMA, VK_OEM_COMMA},
        {"Cyrillic letter on the comma key", 0x0431, SDL_SCANCODE_COMMA, VK_OEM_COMMA},
        {"minus", SDLK_MINUS, SDL_SCANCODE_MINUS, VK_OEM_MINUS},
        {"back quote", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, VK_OEM_3},
        {"unknown key", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scancode), c.code) << c.name;
}

// ControlCharacterForKey gives a character only for these four codes; the loop checks that other
// keys, Space and Delete among them, give 0, so a key without text carries no character.
TEST(SdlKeyMap, OnlyEscapeEnterBackspaceAndTabHaveTheirOwnCharacter) {
    EXPECT_EQ(ControlCharacterForKey(VK_ESCAPE), 27);
    EXPECT_EQ(ControlCharacterForKey(VK_RETURN), 13);
    EXPECT_EQ(ControlCharacterForKey(VK_BACK), 8);
    EXPECT_EQ(ControlCharacterForKey(VK_TAB), 9);
    for (KeyCode key : {KeyCode{'A'}, KeyCode{VK_SPACE}, KeyCode{VK_LEFT}, KeyCode{VK_DELETE},
                        KeyCode{VK_NUMPAD0}})
        EXPECT_EQ(ControlCharacterForKey(key), 0) << key;
}

// Each case is converted whole; characters the code page lacks and malformed UTF-8 are dropped one
// at a time while their neighbours stay, and a lead byte cut short does not swallow the ASCII byte
// after it, as the last case shows.
TEST(Cp1251, Utf8BecomesCodePageBytesAndWhatItCannotHoldIsDropped) {
    const struct {
        const char* name;
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"ASCII", "Pellorin 1.0!", "Pellorin 1.0!"},
        {"Russian", "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"first and last letters", "АЯая", "\xC0\xDF\xE0\xFF"},
        {"Yo and Ukrainian letters", "ЁёЇїҐґІі", "\xA8\xB8\xAF\xBF\xA5\xB4\xB2\xB3"},
        {"symbols of the upper half", "№€«»—", "\xB9\x88\xAB\xBB\x97"},
        {"characters outside the code page", "a中ąb😀c", "abc"},
        {"stray continuation and invalid bytes",
         "a\x80\xFF"
         "b",
         "ab"},
        {"overlong form",
         "a\xC0\xAF"
         "b",
         "ab"},
        {"encoded surrogate",
         "a\xED\xA0\x80"
         "b",
         "ab"},
        {"truncated sequence at the end", "ab\xD0", "ab"},
        {"truncated sequence before ASCII",
         "a\xD0"
         "b",
         "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.expected) << c.name;
}

// Byte 0 is left out of the loop; every other byte must come back unchanged after going to UTF-8
// and back, except 0x98, whose UTF-8 form converts back to nothing.
TEST(Cp1251, EveryAssignedByteSurvivesTheRoundTrip) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string utf8 = Cp1251ToUtf8(one);
        if (byte == 0x98) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD"); // the one unassigned byte
            EXPECT_EQ(Utf8ToCp1251(utf8), "");
        } else {
            EXPECT_EQ(Utf8ToCp1251(utf8), one) << byte;
        }
    }
    // A whole word checks the direction from the code page to UTF-8 on its own.
    EXPECT_EQ(Cp1251ToUtf8("\xCE\xF8\xE8\xE1\xEA\xE0"), "Ошибка");
}

TEST(SdlInputHelpers, PointsInTheLetterBoxBarsArePulledIntoTheFrame) {
    const struct {
        int x, y, expectedX, expectedY;
    } cases[] = {
        {400, 300, 400, 300}, {0, 0, 0, 0},      {799, 599, 799, 599}, {-37, 250, 0, 250},
        {900, 250, 799, 250}, {400, -1, 400, 0}, {400, 600, 400, 599}, {-5, 5000, 0, 599},
    };
    // ClampToFrame pulls each coordinate into the 800 by 600 frame separately, so x runs 0 to 799
    // and y 0 to 599; for example -5, 5000 becomes 0, 599.
    for (const auto& c : cases) {
        const Point p = ClampToFrame(c.x, c.y, 800, 600);
        EXPECT_EQ(p.x, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.expectedY) << c.x << "," << c.y;
    }
}

} // namespace
