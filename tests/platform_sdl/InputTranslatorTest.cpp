// Sequences of SDL events and the backend events the sdl backend makes of them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "SdlEvents.h"
#include "platform/sdl/SdlInput.h"

using namespace sdl_events;

namespace {

using Events = std::vector<BackendEvent>;
using E = BackendEvent;

// One batch, as one PumpEvents call sees it.
Events Translate(SdlInputTranslator& translator, std::initializer_list<SDL_Event> events) {
    Events out;
    for (const SDL_Event& event : events)
        translator.Translate(event, out);
    translator.Flush(out);
    return out;
}

Events Translate(std::initializer_list<SDL_Event> events) {
    SdlInputTranslator translator;
    return Translate(translator, events);
}

TEST(SdlInputTranslator, ALetterGivesOneKeyDownCarryingItsCharacterThenAKeyUp) {
    EXPECT_EQ(
        Translate({KeyDown(SDLK_a, SDL_SCANCODE_A), Text("a"), KeyUp(SDLK_a, SDL_SCANCODE_A)}),
        (Events{E::KeyDown('A', 'a'), E::KeyUp('A')}));
}

TEST(SdlInputTranslator, KeysWithoutTextCarryNoCharacterExceptTheFourControlKeys) {
    const struct {
        SDL_Keycode key;
        SDL_Scancode scancode;
        KeyCode code;
        uint8_t character;
    } cases[] = {
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT, 0},
        {SDLK_F5, SDL_SCANCODE_F5, VK_F1 + 4, 0},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE, 0},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE, 27},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN, 13},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translate({KeyDown(c.key, c.scancode)}), Events{E::KeyDown(c.code, c.character)})
            << c.code;
}

TEST(SdlInputTranslator, TextIsConvertedToCodePage1251ForTheKeyThatTypedIt) {
    // The "a" key of a Russian layout, shifted.
    EXPECT_EQ(Translate({KeyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
                         KeyDown(0x0444, SDL_SCANCODE_A, KMOD_LSHIFT), Text("Ф")}),
              (Events{E::KeyDown(VK_SHIFT, 0, kShiftHeld), E::KeyDown('A', 0xD4, kShiftHeld)}));

    // A pad digit with NumLock on types its digit.
    EXPECT_EQ(Translate({KeyDown(SDLK_KP_7, SDL_SCANCODE_KP_7), Text("7")}),
              Events{E::KeyDown(VK_NUMPAD0 + 7, '7')});

    // A character the code page cannot hold leaves the key without one.
    EXPECT_EQ(Translate({KeyDown(0x0105, SDL_SCANCODE_Q), Text("ą")}), Events{E::KeyDown('Q', 0)});
}

TEST(SdlInputTranslator, TextWithoutAKeyOfOursComesAsTextEvents) {
    // An input method commits three letters at once.
    EXPECT_EQ(Translate({Text("при")}), (Events{E::Text(0xEF), E::Text(0xF0), E::Text(0xE8)}));

    // A key press followed by more text than one character: the rest has no key.
    EXPECT_EQ(Translate({KeyDown(SDLK_e, SDL_SCANCODE_E), Text("ab")}),
              (Events{E::KeyDown('E', 'a'), E::Text('b')}));

    // A key with no code of ours still lets its character through.
    EXPECT_EQ(Translate({KeyDown(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), Text("x")}),
              Events{E::Text('x')});
}

TEST(SdlInputTranslator, AKeyDownIsHeldOnlyUntilTheNextEvent) {
    SdlInputTranslator translator;
    Events out;
    translator.Translate(KeyDown(SDLK_b, SDL_SCANCODE_B), out);
    EXPECT_TRUE(out.empty()) << "held back for its text";
    translator.Translate(Motion(10, 20), out);
    EXPECT_EQ(out, (Events{E::KeyDown('B', 0), E::PointerMoved({10, 20}, 0)}));

    // Text after another event belongs to no key.
    EXPECT_EQ(Translate(translator, {KeyDown(SDLK_c, SDL_SCANCODE_C),
                                     KeyDown(SDLK_d, SDL_SCANCODE_D), Text("d")}),
              (Events{E::KeyDown('C', 0), E::KeyDown('D', 'd')}));
}

TEST(SdlInputTranslator, AutoRepeatedKeysAreMarkedAsRepeats) {
    EXPECT_EQ(Translate({Key(true, SDLK_x, SDL_SCANCODE_X, KMOD_NONE, true), Text("x")}),
              Events{E::KeyDown('X', 'x', 0, true)});
}

TEST(SdlInputTranslator, LeftAltCombinationsAreMenuKeysThatTypeNothing) {
    EXPECT_EQ(Translate({KeyDown(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
                         KeyDown(SDLK_s, SDL_SCANCODE_S, KMOD_LALT), Text("s"),
                         KeyUp(SDLK_s, SDL_SCANCODE_S, KMOD_LALT),
                         KeyUp(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE)}),
              (Events{E::KeyDown(VK_MENU, 0, kMenuAltHeld), E::KeyDown('S', 0, kMenuAltHeld),
                      E::KeyUp('S', kMenuAltHeld),
                      // its own release still counts as the menu's
                      E::KeyUp(VK_MENU, kMenuAltHeld)}));

    // The right Alt reaches a layout's extra characters and stays an ordinary key.
    EXPECT_EQ(Translate({KeyDown(SDLK_e, SDL_SCANCODE_E, KMOD_RALT), Text("є")}),
              Events{E::KeyDown('E', 0xBA)});

    // With Ctrl held, Alt and a letter type what the layout gives them.
    EXPECT_EQ(Translate({KeyDown(SDLK_e, SDL_SCANCODE_E, KMOD_LALT | KMOD_LCTRL), Text("e")}),
              Events{E::KeyDown('E', 'e', kMenuAltHeld | kCtrlHeld)});
}

TEST(SdlInputTranslator, AltF4AndClosingTheWindowEndInOneCloseRequest) {
    EXPECT_EQ(Translate({KeyDown(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT),
                         Window(SDL_WINDOWEVENT_CLOSE), Quit()}),
              (Events{E::KeyDown(VK_F4, 0, kMenuAltHeld), E::CloseRequested()}));
    EXPECT_EQ(Translate({Window(SDL_WINDOWEVENT_CLOSE), Quit()}), Events{E::CloseRequested()});
    // F4 alone is just a key.
    EXPECT_EQ(Translate({KeyDown(SDLK_F4, SDL_SCANCODE_F4)}), Events{E::KeyDown(VK_F4, 0)});
}

TEST(SdlInputTranslator, OnlyChangesOfFocusAreReported) {
    // The window starts out active.
    EXPECT_EQ(Translate({Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                         Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)}),
              (Events{E::Focus(false), E::Focus(true)}));
}

TEST(SdlInputTranslator, PointerEventsCarryTheClampedPositionTheButtonsAndTheModifiers) {
    const Point corner{0, 599};
    EXPECT_EQ(Translate({
                  Motion(-20, 650, SDL_BUTTON_LMASK),
                  Button(true, SDL_BUTTON_RIGHT, 810, 10),
                  Button(true, SDL_BUTTON_MIDDLE, 100, 100),
                  Button(false, SDL_BUTTON_RIGHT, 300, 200),
                  Motion(400, 300, 0),
                  Button(true, SDL_BUTTON_LEFT, 5, 6),
                  Button(false, SDL_BUTTON_LEFT, 5, 6),
              }),
              (Events{
                  E::PointerMoved(corner, kLeftHeld),
                  E::Button(PointerButton::Right, true, {799, 10}, kLeftHeld | kRightHeld),
                  E::Button(PointerButton::Right, false, {300, 200}, kLeftHeld),
                  E::PointerMoved({400, 300}, 0),
                  E::Button(PointerButton::Left, true, {5, 6}, kLeftHeld),
                  E::Button(PointerButton::Left, false, {5, 6}, 0),
              }));

    // Shift and Ctrl as the last key event left them.
    EXPECT_EQ(Translate({KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL | KMOD_LSHIFT),
                         Motion(1, 2)})
                  .back(),
              E::PointerMoved({1, 2}, 0, kCtrlHeld | kShiftHeld));
}

TEST(SdlInputTranslator, WheelNotchesArePositiveAwayFromTheUserAndSmoothOnesAddUp) {
    SdlInputTranslator translator;
    const Point at{50, 60};
    EXPECT_EQ(
        Translate(translator, {Motion(50, 60), Wheel(1), Wheel(-1), Wheel(2), Wheel(1, 0, true)}),
        (Events{E::PointerMoved(at, 0), E::Wheel(1, at, 0), E::Wheel(-1, at, 0), E::Wheel(2, at, 0),
                // a flipped wheel reports the other way round
                E::Wheel(-1, at, 0)}));

    // A smooth wheel sends parts of a notch; whole notches are sent as they add up.
    EXPECT_TRUE(Translate(translator, {Wheel(0, 0.5f), Wheel(0, 0.25f)}).empty());
    EXPECT_EQ(Translate(translator, {Wheel(0, 0.25f)}), Events{E::Wheel(1, at, 0)});
}

} // namespace
