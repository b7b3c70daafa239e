// Buttons and input fields every mode inherits: the pointer over buttons (hover, press, drag,
// overlap, invisible buttons) and keys in fields (characters, NumLock, Backspace, limits, hot
// keys, focus), one table per rule group.
#include <gtest/gtest.h>

#include "modes/ModesFixture.h"
#include "support/TestFonts.h"

namespace {

// Buttons 1 and 3 overlap at x 105..109, where 1 wins; 2 answers F2 and 4 Escape.
constexpr uint32_t kF2 = 113;
// The first line gives the button count. Each following line gives x, y, width, height, hot key
// and the transparency flag of buttons 1 to 4.
constexpr char kPanelButtons[] =
    "4\n"
    "100 100 10 10 0 0\n"
    "120 100 10 10 113 0\n"
    "105 100 10 10 0 0\n"
    "200 200 10 10 27 0\n";

// One pointer action applied to the panel at a given position.
struct PointerStep {
    enum Kind { kMove, kPress, kRelease, kRightPress, kRightRelease } kind;
    int x, y;
};

// Every test runs against a "Panel" mode holding the four buttons above. The mode is shown alone
// on a started display, so what the screen shows can be read back.
class ButtonsTest : public ModesTest {
  protected:
    void SetUp() override {
        ModesTest::SetUp();
        Put("Fonts/font16.fnt", MakeStartupTestFont());
        PutModeFolder("Panel", kPanelButtons, 4);
        StartDisplay();
        ShowAlone(panel);
    }
    // Left presses and releases set LeftButtonDown before calling the mode, as a real left press
    // would. Right presses go in as button 2 and leave the flag alone.
    void Do(const PointerStep& step) {
        switch (step.kind) {
        case PointerStep::kMove:
            panel.MouseMove(step.x, step.y);
            break;
        case PointerStep::kPress:
            LeftButtonDown = true;
            panel.MouseDown(1, step.x, step.y);
            break;
        case PointerStep::kRelease:
            LeftButtonDown = false;
            panel.MouseUp(1, step.x, step.y);
            break;
        case PointerStep::kRightPress:
            panel.MouseDown(2, step.x, step.y);
            break;
        case PointerStep::kRightRelease:
            panel.MouseUp(2, step.x, step.y);
            break;
        }
    }
    ClickMode panel{"Panel"};
};

TEST_F(ButtonsTest, PointerRules) {
    using S = PointerStep;
    struct Case {
        const char* name;
        bool button4Visible;
        std::vector<S> steps;
        std::vector<int> clicks;
        int hovered;
        int redraws; // by the steps
    };
    // Example, first case: the move onto button 1 redraws once, the move onto button 2 redraws
    // again, and the move within button 2 redraws nothing, for 2 redraws. In the second case the
    // press draws the pressed image and each change of hover redraws once more, for 3 redraws. No
    // click follows, because the release lands on a different button from the press.
    const std::vector<Case> cases = {
        {"from button 1 straight onto 2, then within 2: one redraw",
         true, {{S::kMove, 101, 101}, {S::kMove, 121, 101}, {S::kMove, 128, 108}}, {}, 2, 2},
        {"press on 1, drag onto 2, release there: no click",
         true, {{S::kPress, 101, 101}, {S::kMove, 121, 101}, {S::kRelease, 121, 101}}, {}, 2, 3},
        {"press on 1, drag off and back, release on 1: click",
         true, {{S::kPress, 101, 101}, {S::kMove, 50, 50}, {S::kMove, 102, 102},
                {S::kRelease, 102, 102}}, {1}, 1, 3},
        {"overlapping buttons: the lower number wins",
         true, {{S::kMove, 107, 101}, {S::kPress, 107, 101}, {S::kRelease, 107, 101}}, {1}, 1, 3},
        {"the right button clicks nothing",
         true, {{S::kRightPress, 101, 101}, {S::kRightRelease, 101, 101}}, {}, 0, 0},
        {"release off every button after a press on one: nothing",
         true, {{S::kPress, 121, 101}, {S::kRelease, 50, 50}}, {}, 0, 1},
        {"an invisible button is not hit",
         false, {{S::kMove, 201, 201}, {S::kPress, 201, 201}, {S::kRelease, 201, 201}}, {}, 0, 0},
    };
    // Parking the pointer at (0, 0), outside every button, clears the previous case's hover. The
    // redraw counter is zeroed afterwards, so this move's own redraw is not counted.
    for (const Case& c : cases) {
        panel.MouseMove(0, 0);
        panel.clicks.clear();
        // Only the last case hides button 4. Every other case makes it visible again.
        panel.Buttons[4].Visible = c.button4Visible;
        panel.redraws = 0;
        for (const S& step : c.steps) Do(step);
        EXPECT_EQ(panel.clicks, c.clicks) << c.name;
        EXPECT_EQ(panel.HoveredButton, c.hovered) << c.name;
        EXPECT_EQ(panel.redraws, c.redraws) << c.name;
    }
}

// The colours are read at the button's top-left pixel: hovered, then pressed, then hovered again
// after the release inside the button.
TEST_F(ButtonsTest, HoveredAndPressedImagesAreShown) {
    panel.MouseMove(101, 101);
    EXPECT_EQ(Shown(100, 100), Display(kHoverColour));
    EXPECT_EQ(Shown(120, 100), Display(kBackgroundColour)) << "no default image: the background";
    Do({PointerStep::kPress, 101, 101});
    EXPECT_EQ(Shown(100, 100), Display(kPressedColour));
    Do({PointerStep::kRelease, 101, 101});
    EXPECT_EQ(Shown(100, 100), Display(kHoverColour));
}

// ---- Keys and fields ----

struct KeyPress {
    uint32_t key;
    int character;
};

constexpr uint32_t kBackspace = 8;
// The key of marks and accented letters: one of the keyboard's punctuation keys.
constexpr uint32_t kPunctuationKey = 0xBA;

// The key press that types `c`, as the keyboard sends it.
KeyPress Char(char c) {
    // Going through uint8_t keeps codes above 127, such as 233, positive. For example, 'a' gives
    // {65, 97}: the upper-case key code with the lower-case character. '&' gives {kPunctuationKey,
    // 38}.
    const auto code = static_cast<uint8_t>(c);
    if (code >= 'a' && code <= 'z') return {static_cast<uint32_t>(code - 'a' + 'A'), code};
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == ' ')
        return {code, code};
    return {kPunctuationKey, code};
}

// One key press per character, in order.
std::vector<KeyPress> Typed(const std::string& text) {
    std::vector<KeyPress> keys;
    for (const char c : text) keys.push_back(Char(c));
    return keys;
}

// One editing case on field 1. A character of -1 in keys stands for a key that sends no character.
struct FieldCase {
    const char* name;
    std::string text;    // the field's text before the keys
    int caret;           // and its caret, as a mode may leave it
    bool edited;         // whether a key was already taken since the mode was entered
    std::vector<KeyPress> keys;
    std::string expectedText;
    int expectedCaret;
    std::vector<int> clicks;
    // The expected focused field. Most cases leave it on field 1.
    int focus = 1;
};

class FieldsTest : public ButtonsTest {
  protected:
    // Both fields are reset to default values and then placed at y 330 and 360, 200 wide, with
    // font "1" and a limit of 20 characters. Only field 1 gets the Enter behaviour under test.
    void SetUpFields(bool enterFinishes) {
        panel.FieldCount = 2;
        for (int i = 1; i <= 2; ++i) {
            tinputfield& f = panel.Fields[i];
            f = tinputfield{};
            f.X = 300;
            f.Y = 300 + 30 * i;
            f.Width = 200;
            f.Height = 20;
            f.FontName = "1";
            f.MaxLength = 20;
        }
        panel.Fields[1].EnterFinishes = enterFinishes;
        panel.FocusedField = 1;
    }
    // Fields are rebuilt for each case, so no text, caret or focus carries over from one case to
    // the next.
    void Run(const FieldCase& c, bool enterFinishes = true) {
        SetUpFields(enterFinishes);
        tinputfield& f = panel.Fields[1];
        f.Text = c.text;
        f.Caret = c.caret;
        panel.Edited = c.edited;
        panel.Buttons[4].Visible = false; // its hot key would take Escape first
        panel.clicks.clear();
        for (const KeyPress& k : c.keys) panel.KeyDown(k.key, k.character);
        EXPECT_EQ(f.Text, c.expectedText) << c.name;
        EXPECT_EQ(f.Caret, c.expectedCaret) << c.name;
        EXPECT_EQ(panel.clicks, c.clicks) << c.name;
        EXPECT_EQ(panel.FocusedField, c.focus) << c.name;
    }
};

// Worked example, caret case: in "ABCD", Home puts the caret at 0, Right moves it to 1, and Delete
// removes B, giving "ACD". End moves the caret to 3, Left to 2, and x is inserted there, giving
// "ACxD" with the caret at 3. In the middle-typing case, x goes in at 5 and the last character
// drops out to keep 20 characters, while y is refused. Tab pressed three times goes 1, 2, 1, 2,
// ending on field 2.
TEST_F(FieldsTest, EditingRules) {
    // A one-character string holding the single byte 233.
    const std::string accented(1, static_cast<char>(233));
    const std::vector<FieldCase> cases = {
        {"letters, digits and the accepted marks", "", 0, true, Typed("Ab1 &()+,-.="),
         "Ab1 &()+,-.=", 12, {}},
        {"! and ? change nothing", "Ab", 2, true, Typed("!?"), "Ab", 2, {}},
        {"code 233 is inserted", "", 0, true, {Char(static_cast<char>(233))}, accented, 1, {}},
        {"a hot key clicks its button while a field has the focus", "x", 1, true,
         {{kF2, -1}}, "x", 1, {2}},
        {"the first Backspace empties a prefilled field", "Name", 4, false, {{kBackspace, 8}}, "", 0,
         {}},
        {"the second Backspace removes one character", "Name", 4, false,
         {{kBackspace, 8}, Char('a'), Char('b'), {kBackspace, 8}}, "a", 1, {}},
        {"MaxLength holds when typing in the middle", "ABCDEFGHIJKLMNOPQRST", 5, true, Typed("xy"),
         "ABCDExFGHIJKLMNOPQRS", 20, {}},
        {"caret keys, Delete and an insert", "ABCD", 4, true,
         {{VK_HOME, -1}, {VK_RIGHT, -1}, {VK_DELETE, -1}, {VK_END, -1}, {VK_LEFT, -1}, Char('x')},
         "ACxD", 3, {}},
        {"a caret left past the text by the mode: Backspace", "AB", 10, true, {{kBackspace, 8}},
         "A", 1, {}},
        {"a caret left past the text by the mode: an insert", "AB", 10, true, Typed("x"), "ABx", 3,
         {}},
        {"a negative caret: an insert goes first", "AB", -4, true, Typed("x"), "xAB", 1, {}},
        {"Escape confirms nothing but closes: ButtonClick(0)", "AB", 2, true, {{27, 27}}, "AB", 2,
         {0}},
        {"Enter finishes the input", "AB", 2, true, {{13, 13}}, "AB", 2, {0}},
        {"Tab moves the focus, after the last field to the first", "AB", 2, true,
         {{9, 9}, {9, 9}, {9, 9}}, "AB", 2, {}, 2},
    };
    for (const FieldCase& c : cases) Run(c);
    // With EnterFinishes off, Enter clicks nothing and only moves the focus to field 2.
    Run({"Enter moves on when it does not finish", "AB", 2, true, {{13, 13}}, "AB", 2, {}, 2},
        false);
}

TEST_F(FieldsTest, KeypadDigitsWithNumLockOn) {
    Run({"keypad 7 inserts 7", "", 0, true, {{VK_NUMPAD0 + 7, '7'}}, "7", 1, {}});
}

// With no fields, Escape can only act through a visible button whose hot key is 27.
TEST_F(FieldsTest, EscapeWithoutFieldsNeedsAHotKey) {
    panel.FieldCount = 0;
    panel.clicks.clear();
    panel.KeyDown(27, 27);
    EXPECT_EQ(panel.clicks, std::vector<int>{4}) << "button 4 has hot key 27";
    panel.Buttons[4].Visible = false;
    panel.clicks.clear();
    panel.KeyDown(27, 27);
    EXPECT_TRUE(panel.clicks.empty()) << "an invisible button's hot key does nothing";
}

// The same field tests, run on a backend started with NumLock off.
class NumLockOffTest : public FieldsTest {
  protected:
    HeadlessBackend::Options BackendOptions() const override {
        HeadlessBackend::Options options;
        options.numLock = false;
        return options;
    }
};

TEST_F(NumLockOffTest, KeypadDigitsMoveTheCaretOrDoNothing) {
    Run({"keypad 7 does nothing, not even through its character", "AB", 1, true,
         {{VK_NUMPAD0 + 7, '7'}}, "AB", 1, {}});
    // Starting with the caret at 1, keypad 4 moves it to 0 and stops there on the second press.
    // Keypad 6 then moves it back to 1, and the text is untouched throughout.
    Run({"keypad 4 and 6 move the caret", "AB", 1, true,
         {{VK_NUMPAD0 + 4, '4'}, {VK_NUMPAD0 + 4, '4'}, {VK_NUMPAD0 + 6, '6'}}, "AB", 1, {}});
}

} // namespace
