// Sequences of SDL events and the window messages the sdl backend makes of them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "SdlEvents.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlInput.h"

using namespace sdl_events;

namespace {

// One batch, as one PumpEvents call sees it.
std::vector<Msg> Translate(SdlInputTranslator& translator,
                           std::initializer_list<SDL_Event> events) {
    std::vector<Msg> out;
    for (const SDL_Event& event : events)
        translator.Translate(event, out);
    translator.Flush(out);
    return out;
}

std::vector<Msg> Translate(std::initializer_list<SDL_Event> events) {
    SdlInputTranslator translator;
    return Translate(translator, events);
}

void ExpectKey(const Msg& msg, uint32_t message, uint32_t key, uint8_t character) {
    EXPECT_EQ(msg.message, message);
    EXPECT_EQ(msg.wParam, key);
    EXPECT_EQ(msg.character, character);
}

int16_t WheelOf(const Msg& msg) {
    return static_cast<int16_t>(HiWord(msg.wParam));
}

TEST(SdlInputTranslator, ALetterGivesOneKeyDownCarryingItsCharacterThenAKeyUp) {
    const auto out =
        Translate({KeyDown(SDLK_a, SDL_SCANCODE_A), Text("a"), KeyUp(SDLK_a, SDL_SCANCODE_A)});
    ASSERT_EQ(out.size(), 2u);
    ExpectKey(out[0], WM_KEYDOWN, 'A', 'a');
    ExpectKey(out[1], WM_KEYUP, 'A', 0);
    EXPECT_EQ(out[0].lParam & (1 << 30), 0) << "a first press is no repeat";
    EXPECT_NE(out[1].lParam & (1u << 31), 0u);
}

TEST(SdlInputTranslator, KeysWithoutTextCarryNoCharacterExceptTheFourControlKeys) {
    const struct {
        SDL_Keycode key;
        SDL_Scancode scancode;
        uint32_t virtualKey;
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
    for (const auto& c : cases) {
        const auto out = Translate({KeyDown(c.key, c.scancode)});
        ASSERT_EQ(out.size(), 1u) << c.virtualKey;
        ExpectKey(out[0], WM_KEYDOWN, c.virtualKey, c.character);
    }
}

TEST(SdlInputTranslator, TextIsConvertedToCodePage1251ForTheKeyThatTypedIt) {
    // The "a" key of a Russian layout, shifted.
    auto out = Translate({KeyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
                          KeyDown(0x0444, SDL_SCANCODE_A, KMOD_LSHIFT), Text("Ф")});
    ASSERT_EQ(out.size(), 2u);
    ExpectKey(out[0], WM_KEYDOWN, VK_SHIFT, 0);
    ExpectKey(out[1], WM_KEYDOWN, 'A', 0xD4);

    // A pad digit with NumLock on types its digit.
    out = Translate({KeyDown(SDLK_KP_7, SDL_SCANCODE_KP_7), Text("7")});
    ASSERT_EQ(out.size(), 1u);
    ExpectKey(out[0], WM_KEYDOWN, VK_NUMPAD0 + 7, '7');

    // A character the code page cannot hold leaves the key without one.
    out = Translate({KeyDown(0x0105, SDL_SCANCODE_Q), Text("ą")});
    ASSERT_EQ(out.size(), 1u);
    ExpectKey(out[0], WM_KEYDOWN, 'Q', 0);
}

TEST(SdlInputTranslator, TextWithoutAKeyOfOursComesAsComposedInput) {
    // An input method commits three letters at once.
    auto out = Translate({Text("при")});
    ASSERT_EQ(out.size(), 3u);
    ExpectKey(out[0], WM_KEYDOWN, kVkProcessKey, 0xEF);
    ExpectKey(out[1], WM_KEYDOWN, kVkProcessKey, 0xF0);
    ExpectKey(out[2], WM_KEYDOWN, kVkProcessKey, 0xE8);

    // A key press followed by more text than one character: the rest is composed input.
    out = Translate({KeyDown(SDLK_e, SDL_SCANCODE_E), Text("ab")});
    ASSERT_EQ(out.size(), 2u);
    ExpectKey(out[0], WM_KEYDOWN, 'E', 'a');
    ExpectKey(out[1], WM_KEYDOWN, kVkProcessKey, 'b');

    // A key with no code of ours still lets its character through.
    out = Translate({KeyDown(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), Text("x")});
    ASSERT_EQ(out.size(), 1u);
    ExpectKey(out[0], WM_KEYDOWN, kVkProcessKey, 'x');
}

TEST(SdlInputTranslator, AKeyDownIsHeldOnlyUntilTheNextEvent) {
    SdlInputTranslator translator;
    std::vector<Msg> out;
    translator.Translate(KeyDown(SDLK_b, SDL_SCANCODE_B), out);
    EXPECT_TRUE(out.empty()) << "held back for its text";
    translator.Translate(Motion(10, 20), out);
    ASSERT_EQ(out.size(), 2u);
    ExpectKey(out[0], WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(out[1].message, static_cast<uint32_t>(WM_MOUSEMOVE));

    // Text after another event belongs to no key.
    out = Translate(translator,
                    {KeyDown(SDLK_c, SDL_SCANCODE_C), KeyDown(SDLK_d, SDL_SCANCODE_D), Text("d")});
    ASSERT_EQ(out.size(), 2u);
    ExpectKey(out[0], WM_KEYDOWN, 'C', 0);
    ExpectKey(out[1], WM_KEYDOWN, 'D', 'd');
}

TEST(SdlInputTranslator, AutoRepeatedKeysAreMarkedAsAlreadyDown) {
    const auto out = Translate({Key(true, SDLK_x, SDL_SCANCODE_X, KMOD_NONE, true), Text("x")});
    ASSERT_EQ(out.size(), 1u);
    ExpectKey(out[0], WM_KEYDOWN, 'X', 'x');
    EXPECT_NE(out[0].lParam & (1 << 30), 0);
}

TEST(SdlInputTranslator, LeftAltCombinationsAreSystemKeysThatTypeNothing) {
    const auto out = Translate({KeyDown(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
                                KeyDown(SDLK_s, SDL_SCANCODE_S, KMOD_LALT), Text("s"),
                                KeyUp(SDLK_s, SDL_SCANCODE_S, KMOD_LALT),
                                KeyUp(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE)});
    ASSERT_EQ(out.size(), 4u);
    ExpectKey(out[0], WM_SYSKEYDOWN, VK_MENU, 0);
    ExpectKey(out[1], WM_SYSKEYDOWN, 'S', 0);
    ExpectKey(out[2], WM_SYSKEYUP, 'S', 0);
    ExpectKey(out[3], WM_SYSKEYUP, VK_MENU, 0);

    // The right Alt reaches a layout's extra characters and stays an ordinary key.
    const auto altGr = Translate({KeyDown(SDLK_e, SDL_SCANCODE_E, KMOD_RALT), Text("є")});
    ASSERT_EQ(altGr.size(), 1u);
    ExpectKey(altGr[0], WM_KEYDOWN, 'E', 0xBA);
}

TEST(SdlInputTranslator, AltF4AndClosingTheWindowEndInOneDestroy) {
    auto out = Translate(
        {KeyDown(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), Window(SDL_WINDOWEVENT_CLOSE), Quit()});
    ASSERT_EQ(out.size(), 2u);
    ExpectKey(out[0], WM_SYSKEYDOWN, VK_F4, 0);
    EXPECT_EQ(out[1].message, static_cast<uint32_t>(WM_DESTROY));

    out = Translate({Window(SDL_WINDOWEVENT_CLOSE), Quit()});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, static_cast<uint32_t>(WM_DESTROY));

    // F4 alone is just a key.
    out = Translate({KeyDown(SDLK_F4, SDL_SCANCODE_F4)});
    ASSERT_EQ(out.size(), 1u);
    ExpectKey(out[0], WM_KEYDOWN, VK_F4, 0);
}

TEST(SdlInputTranslator, FocusChangesBecomeActivationChanges) {
    const auto out =
        Translate({Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                   Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    // The window starts out active; only the changes are reported.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, static_cast<uint32_t>(WM_ACTIVATE));
    EXPECT_EQ(LoWord(out[0].wParam), WA_INACTIVE);
    EXPECT_EQ(out[1].message, static_cast<uint32_t>(WM_ACTIVATE));
    EXPECT_EQ(LoWord(out[1].wParam), WA_ACTIVE);
}

TEST(SdlInputTranslator, MouseMessagesCarryTheClampedPositionAndTheButtons) {
    const auto out = Translate({
        Motion(-20, 650, SDL_BUTTON_LMASK),
        Button(true, SDL_BUTTON_RIGHT, 810, 10),
        Button(true, SDL_BUTTON_MIDDLE, 100, 100),
        Button(false, SDL_BUTTON_RIGHT, 300, 200),
        Motion(400, 300, 0),
        Button(true, SDL_BUTTON_LEFT, 5, 6),
        Button(false, SDL_BUTTON_LEFT, 5, 6),
    });
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].message, static_cast<uint32_t>(WM_MOUSEMOVE));
    EXPECT_EQ(out[0].lParam, MakeLParam(0, 599));
    EXPECT_EQ(out[0].wParam, static_cast<uint32_t>(MK_LBUTTON));
    EXPECT_EQ(out[1].message, static_cast<uint32_t>(WM_RBUTTONDOWN));
    EXPECT_EQ(out[1].lParam, MakeLParam(799, 10));
    EXPECT_EQ(out[1].wParam, static_cast<uint32_t>(MK_LBUTTON | MK_RBUTTON));
    EXPECT_EQ(out[2].message, static_cast<uint32_t>(WM_RBUTTONUP));
    EXPECT_EQ(out[2].wParam, static_cast<uint32_t>(MK_LBUTTON));
    EXPECT_EQ(out[3].lParam, MakeLParam(400, 300));
    EXPECT_EQ(out[3].wParam, 0u);
    EXPECT_EQ(out[4].message, static_cast<uint32_t>(WM_LBUTTONDOWN));
    EXPECT_EQ(out[4].wParam, static_cast<uint32_t>(MK_LBUTTON));
    EXPECT_EQ(out[5].message, static_cast<uint32_t>(WM_LBUTTONUP));
    EXPECT_EQ(out[5].wParam, 0u);
}

TEST(SdlInputTranslator, WheelDeltasAre120PerNotchPositiveAwayFromTheUser) {
    SdlInputTranslator translator;
    auto out =
        Translate(translator, {Motion(50, 60), Wheel(1), Wheel(-1), Wheel(2), Wheel(1, 0, true)});
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1].message, static_cast<uint32_t>(WM_MOUSEWHEEL));
    EXPECT_EQ(WheelOf(out[1]), 120);
    EXPECT_EQ(out[1].lParam, MakeLParam(50, 60));
    EXPECT_EQ(WheelOf(out[2]), -120);
    EXPECT_EQ(WheelOf(out[3]), 240);
    EXPECT_EQ(WheelOf(out[4]), -120) << "a flipped wheel reports the other way round";

    // A smooth wheel sends parts of a notch; whole notches are sent as they add up.
    out = Translate(translator, {Wheel(0, 0.5f), Wheel(0, 0.25f)});
    EXPECT_TRUE(out.empty());
    out = Translate(translator, {Wheel(0, 0.25f)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(WheelOf(out[0]), 120);
}

} // namespace
