// Part of UModes (UModes.h), which declares tmode: the buttons and input fields every mode
// inherits. Layout, images, hover, press, click, hot keys, field editing and the blinking caret.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "modes/PrMessages.h"
#include "modes/UModes.h"
#include "platform/Window.h"
#include "platform/kernel.h"
#include "resources/Files.h"
#include "resources/data5.h"
#include "services/LayoutNumbers.h"
#include "services/MyServis.h"
#include "services/Ulog.h"

namespace {

// Idle shows the caret during odd 300 ms intervals of MsTimer, so it blinks on a 600 ms cycle; at
// 700 ms, 700 / 300 = 2 is even and the caret is off.
constexpr int kCaretPeriodMs = 300;
constexpr int kFieldWidthMargin = 12;
constexpr int kCaretHeight = 15;
constexpr uint16_t kTransparentKeyHigh = 16;
// Used when a field's FontName is empty or is not entirely a decimal number.
constexpr int kDefaultFieldFont = 1;
// With Num Lock off, keypad 4 and 6 move the caret left and right like the arrow keys.
constexpr uint32_t kNumpad4 = VK_NUMPAD0 + 4;
constexpr uint32_t kNumpad6 = VK_NUMPAD0 + 6;

// x, y, width, height, hot key, transparent.
constexpr int kButtonLayoutValues = 6;
// A hot key outside 1..255 from the layout file is stored as 0, which means the button has no hot
// key.
constexpr int kLastVirtualKey = 255;

constexpr int kEscape = 27;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;

// Field text is held in Windows-1251, so 192..255 are its letters; 128..191 and any ASCII outside
// letters, digits and the listed punctuation are refused.
bool AcceptedInField(int c) {
    if (c >= 192 && c <= 255) return true;
    if (c < 0 || c > 127) return false;
    return std::isalnum(c) || c == ' ' || c == '&' || c == '(' || c == ')' || c == '+' ||
           c == ',' || c == '-' || c == '.' || c == '=';
}

// The name is read as a decimal font number: "3" gives 3, while "3x" and "" give font 1; strtol
// skips leading spaces, so " 3" also gives 3.
int FieldFont(const tinputfield& field) {
    char* end = nullptr;
    const long number = std::strtol(field.FontName.c_str(), &end, 10);
    if (field.FontName.empty() || *end != '\0') return kDefaultFieldFont;
    return static_cast<int>(number);
}

// Converts every byte from Windows-1251 to code page 866 before any drawing or measuring, so
// widths match what DxDrawText shows.
std::string ToFontCodePage(const std::string& text) {
    std::string mapped = text;
    for (char& c : mapped)
        c = static_cast<char>(Win1251ToCp866(static_cast<uint8_t>(c)));
    return mapped;
}

// Modes set a field's text directly (a prefilled name, a cleared field), so the caret may point
// past its end until the next key: every edit starts from a caret inside the text.
void ClampCaret(tinputfield& field) {
    field.Caret = std::clamp(field.Caret, 0, static_cast<int>(field.Text.size()));
}

// TextWidth measures with the selected font, so the field's font is selected first; that font
// stays selected afterwards.
int FieldTextWidth(const tinputfield& field, const std::string& text) {
    SelectFont(FieldFont(field));
    return TextWidth(ToFontCodePage(text));
}

} // namespace

// Button coordinates are relative to the mode's X, Y, and bounds are inclusive: a button 10 wide
// at screen x 100 covers 100..109. The first visible button listed wins on overlap, and 0 means
// none, since slot 0 is never used.
int tmode::ButtonAt(int x, int y) const {
    for (int i = 1; i <= ButtonCount; ++i) {
        const tbutton& b = Buttons[i];
        if (b.Visible && x >= X + b.X && x <= X + b.X + b.Width - 1 && y >= Y + b.Y &&
            y <= Y + b.Y + b.Height - 1)
            return i;
    }
    return 0;
}

// Unlike buttons, field coordinates are screen coordinates and are not offset by the mode's X, Y.
int tmode::FieldAt(int x, int y) const {
    for (int i = 1; i <= FieldCount; ++i) {
        const tinputfield& f = Fields[i];
        if (f.Visible && x >= f.X && x <= f.X + f.Width - 1 && y >= f.Y &&
            y <= f.Y + f.Height - 1)
            return i;
    }
    return 0;
}

void tmode::LoadButtonLayout() {
    // Reset first, so a missing or unreadable file leaves the mode with no buttons and writes no
    // log entry.
    ButtonCount = 0;
    const std::string file = "modes\\" + Name + "\\buttons.inf";
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, kMaxLayoutFileSize)) return;
    LayoutNumbers numbers(bytes);
    // The first number of the file is the count, and the rest of its line is skipped.
    const std::optional<int> wanted = numbers.Next(kMaxButtons);
    numbers.SkipRestOfLine();
    if (!wanted) {
        WriteLog("No button count in " + file);
        return;
    }
    // The table has 32 places: a layout that names more keeps its first 32 buttons.
    for (int i = 1; i <= *wanted; ++i) {
        int values[kButtonLayoutValues];
        for (int& value : values) {
            const std::optional<int> number = numbers.Next(kLayoutExtent);
            if (!number) {
                WriteLog("Button " + std::to_string(i) + " incomplete in " + file);
                return;
            }
            value = *number;
        }
        // Whatever follows the six numbers on a line is ignored, so trailing text cannot shift the
        // next button's values.
        numbers.SkipRestOfLine();
        tbutton& b = Buttons[i];
        b.X = values[0];
        b.Y = values[1];
        b.Width = values[2];
        b.Height = values[3];
        // Virtual-key codes are bytes; anything else could never be pressed.
        b.HotKey = values[4] > 0 && values[4] <= kLastVirtualKey ? static_cast<uint32_t>(values[4]) : 0;
        b.Transparent = values[5] != 0;
        // Every load restores these defaults, so a mode that changes visibility, cursor or sounds
        // must do so after loading.
        b.Visible = true;
        b.HandCursor = false;
        b.PressSound = kDefaultPressSound;
        b.HoverSound = kDefaultHoverSound;
        // Set only after a complete record: if the count is 3 and the second line has five
        // numbers, ButtonCount stays 1.
        ButtonCount = i;
    }
}

// Must follow LoadButtonLayout, which supplies ButtonCount and Transparent. but<i> is required;
// without prbut<i> the pressed look is the hover image.
void tmode::LoadButtonImages() {
    const std::string folder = "modes\\" + Name + "\\";
    for (int i = 1; i <= ButtonCount; ++i) {
        tbutton& b = Buttons[i];
        const std::string number = std::to_string(i);
        loadsurface(folder + "but" + number, b.HoverImage);
        // Cleared so that a default image from an earlier load does not linger when defbut<i> no
        // longer exists.
        b.DefaultImage.reset();
        if (ResourceExists(folder + "defbut" + number)) loadsurface(folder + "defbut" + number, b.DefaultImage);
        b.PressedImage = b.HoverImage;
        if (ResourceExists(folder + "prbut" + number)) loadsurface(folder + "prbut" + number, b.PressedImage);
        if (b.Transparent) {
            const ColourKey key{0, kTransparentKeyHigh};
            for (const Surface* image : {&b.HoverImage, &b.DefaultImage, &b.PressedImage})
                if (*image) (*image)->SetColourKey(key);
        }
    }
}

// Draws nothing for a hidden button or an empty image or target.
void tmode::DrawButton(const Surface& image, const Surface& target, int button) {
    const tbutton& b = Buttons[button];
    if (!b.Visible || !image || !target) return;
    target->Copy(X + b.X, Y + b.Y, image, nullptr, b.Transparent ? Keying::Keyed : Keying::Opaque);
}

void tmode::MouseDown(int button, int x, int y) {
    // Only button 1 presses buttons or focuses fields.
    if (button != 1) return;
    // Remembered so that MouseUp clicks only when the release is over the same button; a press
    // outside every button stores 0.
    PressedButton = ButtonAt(x, y);
    // A press outside every field leaves the focus where it was.
    if (const int field = FieldAt(x, y)) FocusedField = field;
    if (PressedButton == 0) return;
    const tbutton& b = Buttons[PressedButton];
    if (b.PressSound != 0) PlayProgramSound(b.PressSound);
    DrawControls();
    DrawButton(b.PressedImage, BackBuffer, PressedButton);
    DxFlip();
}

void tmode::MouseUp(int button, int x, int y) {
    const int pressed = PressedButton;
    // Cleared before the button check, so a release of any mouse button ends the press.
    PressedButton = 0;
    if (button != 1) return;
    const int hit = ButtonAt(x, y);
    if (const int field = FieldAt(x, y)) FocusedField = field;
    if (hit == 0) return;
    // A release over a different button redraws to drop the pressed look and clicks nothing.
    if (hit != pressed) {
        Redraw(false);
        return;
    }
    // The hover look is shown before ButtonClick, because the click may leave this mode.
    DrawControls();
    DrawButton(Buttons[hit].HoverImage, BackBuffer, hit);
    DxFlip();
    ButtonClick(hit);
}

void tmode::MouseMove(int x, int y) {
    LastMouseX = x;
    LastMouseY = y;
    const int hit = ButtonAt(x, y);
    // Work is done only when the hovered button changes, so the hover sound plays once per entry.
    if (hit == HoveredButton) return;
    if (hit > 0 && Buttons[hit].HoverSound != 0) PlayProgramSound(Buttons[hit].HoverSound);
    HoveredButton = hit;
    // The hover state is still tracked while drawing is off.
    if (!DrawingEnabled) return;
    DrawControls();
    if (HoveredButton > 0) {
        const tbutton& b = Buttons[HoveredButton];
        // While the left button is held, a hovered button shows its pressed image.
        DrawButton(LeftButtonDown ? b.PressedImage : b.HoverImage, BackBuffer, HoveredButton);
    }
    DxFlip();
}

// Wraps around: with 3 fields, 3 goes to 1, and 0 also goes to 1.
void tmode::FocusNextField() { FocusedField = FocusedField >= FieldCount ? 1 : FocusedField + 1; }

void tmode::KeyDown(uint32_t key, int character) {
    // Hot keys are matched by virtual key before any field editing, and a match ends the key's
    // handling.
    for (int i = 1; i <= ButtonCount; ++i) {
        const tbutton& b = Buttons[i];
        if (b.Visible && b.HotKey != 0 && b.HotKey == key) {
            ButtonClick(i);
            return;
        }
    }
    // Nothing happens without a valid, visible focused field.
    if (FieldCount == 0 || FocusedField < 1 || FocusedField > FieldCount ||
        !Fields[FocusedField].Visible)
        return;
    tinputfield& f = Fields[FocusedField];
    ClampCaret(f);
    // Stays -1 when the key types nothing.
    int insert = -1;
    // Delete and keypad keys are decided by virtual key before the character is looked at. With
    // Num Lock on, a keypad key inserts its digit; with it off, only 4 and 6 act.
    if (key == VK_DELETE || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)) {
        if (key == VK_DELETE) {
            if (f.Caret < static_cast<int>(f.Text.size())) f.Text.erase(f.Caret, 1);
        } else if (NumLockOn()) {
            insert = '0' + static_cast<int>(key - VK_NUMPAD0);
        } else if (key == kNumpad4) {
            if (f.Caret > 0) --f.Caret;
        } else if (key == kNumpad6) {
            if (f.Caret < static_cast<int>(f.Text.size())) ++f.Caret;
        }
    } else if (character == kEscape) {
        ButtonClick(0);
        return;
    } else if (character == kBackspace) {
        if (f.Caret > 0) {
            f.Text.erase(f.Caret - 1, 1);
            --f.Caret;
        }
        // The first Backspace after entering clears a prefilled field entirely.
        if (!Edited) {
            f.Text.clear();
            f.Caret = 0;
        }
    } else if (character == kTab) {
        FocusNextField();
    } else if (character == kEnter) {
        if (f.EnterFinishes) {
            ButtonClick(0);
            return;
        }
        FocusNextField();
    } else if (AcceptedInField(character)) {
        insert = character;
    } else if (key == VK_END) {
        f.Caret = static_cast<int>(f.Text.size());
    } else if (key == VK_HOME) {
        f.Caret = 0;
    } else if (key == VK_LEFT) {
        if (f.Caret > 0) --f.Caret;
    } else if (key == VK_RIGHT) {
        if (f.Caret < static_cast<int>(f.Text.size())) ++f.Caret;
    }
    // The width is measured before the new character is added: with Width 100, text 88 pixels wide
    // refuses it and text 87 wide accepts it.
    if (insert >= 0 && FieldTextWidth(f, f.Text) < f.Width - kFieldWidthMargin) {
        f.Text.insert(f.Text.begin() + f.Caret, static_cast<char>(insert));
        ++f.Caret;
    }
    // Overlong text is cut to MaxLength with the caret at its end; a negative MaxLength empties
    // the field.
    if (static_cast<int>(f.Text.size()) > f.MaxLength) {
        f.Text.resize(f.MaxLength < 0 ? 0 : f.MaxLength);
        f.Caret = static_cast<int>(f.Text.size());
    }
    // Set after every key that reaches here, including caret moves and Tab, so only the first
    // Backspace clears a field.
    Edited = true;
    Redraw(true);
}

// Modes without fields skip this; otherwise the screen is redrawn on every call.
void tmode::Idle() {
    if (FieldCount == 0) return;
    CaretOn = (MsTimer() / kCaretPeriodMs) % 2 == 1;
    Redraw(true);
}

void tmode::DrawFields() {
    for (int i = 1; i <= FieldCount; ++i) {
        const tinputfield& f = Fields[i];
        if (!f.Visible) continue;
        // The frame is two rectangles: a lighter one 1 pixel inside a darker outer one.
        if (f.Framed) {
            CurrentColour = PackRGB(150, 150, 150);
            DxFrameRect(BackBuffer, f.X + 1, f.Y + 1, f.Width - 2, f.Height - 2);
            CurrentColour = PackRGB(100, 100, 100);
            DxFrameRect(BackBuffer, f.X, f.Y, f.Width, f.Height);
        }
        TextColours[0] = RGBToPixel(255, 255, 200);
        TextColours[1] = 0;
        const int font = FieldFont(f);
        DxDrawText(BackBuffer, f.X + f.TextDX, f.Y + f.TextDY, font, ToFontCodePage(f.Text), false);
        // The caret is drawn only in the focused field, during its on phase.
        if (i != FocusedField || !CaretOn) continue;
        CurrentColour = PackRGB(155, 255, 155);
        SelectFont(font);
        int cx;
        // At the start the caret sits 1 pixel left of the text, at the end 1 pixel past it, and
        // inside 1 pixel left of the prefix's width. With X 100, TextDX 4 and a prefix 20 wide, x
        // is 123.
        if (f.Caret == 0)
            cx = f.X + f.TextDX - 1;
        else if (f.Caret >= static_cast<int>(f.Text.size()))
            cx = f.X + f.TextDX + TextWidth(ToFontCodePage(f.Text)) + 1;
        else
            cx = f.X + f.TextDX + TextWidth(ToFontCodePage(f.Text.substr(0, f.Caret))) - 1;
        DxLine(BackBuffer, cx, f.Y + f.TextDY, cx, f.Y + f.TextDY + kCaretHeight);
    }
}
