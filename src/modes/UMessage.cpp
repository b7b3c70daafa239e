// The message box mode and Question.
#include "modes/UMessage.h"

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"

// Null until CreateMessageMode runs; Notice and Question use it without a check.
tMesMode* MesMode = nullptr;

namespace {
// Button indices in the box's layout file.
constexpr int kOkButton = 1;
constexpr int kYesButton = 2;
constexpr int kNoButton = 3;
constexpr int kTitleFont = 2;   // "Fonts\techno15.fnt", the init mode's second added font
constexpr int kMessageFont = 4; // "Fonts\eden12b.fnt"
constexpr int kCentreX = 400;
constexpr int kCentred = 2;
constexpr int kTitleSpacing = 2;
// Screen rows, not offsets from the box's Y as in the one- and two-line layouts.
constexpr int kThreeLineRows[] = {295, 315, 335};

// DxDrawShadowText takes the face colour before the shadow colour, so the order is swapped here.
void ShadowLine(int y, int font, uint32_t shadow, uint32_t face, const std::string& text) {
    DxDrawShadowText(StaticSurface, kCentreX, y, font, face, shadow, text, kCentred);
}
} // namespace

void CreateMessageMode() {
    // One static instance lives for the whole program; a second call runs Create on the same
    // instance again.
    static tMesMode instance;
    instance.Create();
    MesMode = &instance;
}

// The box starts as a notice from its creation; the first load leaves the kind alone, so a
// caller that sets a question before anything loaded the box still gets a question.
void tMesMode::Load() {
    Name = "Message";
    tWindowedMode::Load();
}

void tMesMode::Enter() {
    // Darkens when the box opens over a windowed mode.
    Darken = PreviousMode && PreviousMode->X > 0;
    // Loading comes first, since loading a layout makes every button visible again.
    if (!Loaded) Load();
    Buttons[kOkButton].Visible = Kind == kNoticeWithOk;
    Buttons[kYesButton].Visible = Kind == kQuestion;
    Buttons[kNoButton].Visible = Kind == kQuestion;
    NoCursor = Kind == kNotice;
    tWindowedMode::Enter();
}

void tMesMode::MouseDown(int button, int x, int y) {
    // A plain notice has no buttons, so any mouse button closes it as if OK had been pressed.
    if (Kind == kNotice) {
        ButtonClick(kOkButton);
        return;
    }
    tWindowedMode::MouseDown(button, x, y);
}

void tMesMode::KeyDown(uint32_t key, int character) {
    if (Kind == kNotice) {
        ButtonClick(kOkButton);
        return;
    }
    tWindowedMode::KeyDown(key, character);
}

void tMesMode::ButtonClick(int button) {
    // Resets the kind and the lines so the next box defaults to a plain notice; Title is kept.
    Kind = kNotice;
    Line1.clear();
    Line2.clear();
    Line3.clear();
    // Yes (2) and OK (1) give true and No (3) gives false; button 0, which Escape and Enter
    // report, also gives true.
    Answer = button < kNoButton;
    PopMode();
}

void tMesMode::DrawBackground() {
    tWindowedMode::DrawBackground();
    SetSpacing(kTitleSpacing);
    ShadowLine(Y + 10, kTitleFont, PackRGB(0, 0, 0), PackRGB(240, 224, 0), Title);
    SetSpacing(1);
    const uint32_t lineShadow = PackRGB(208, 208, 208);
    if (!Line3.empty()) {
        const std::string* lines[] = {&Line1, &Line2, &Line3};
        for (int i = 0; i < 3; ++i)
            ShadowLine(kThreeLineRows[i], kMessageFont, lineShadow, PackRGB(0, 0, 0), *lines[i]);
    } else if (!Line2.empty()) {
        ShadowLine(Y + 50, kMessageFont, lineShadow, PackRGB(96, 0, 0), Line1);
        ShadowLine(Y + 80, kMessageFont, lineShadow, PackRGB(96, 0, 0), Line2);
    } else {
        // A single line sits midway between the two-line rows.
        ShadowLine(Y + 65, kMessageFont, lineShadow, PackRGB(96, 0, 0), Line1);
    }
    // The hint appears only on the plain notice, which has no buttons.
    if (Kind == kNotice)
        ShadowLine(Y + 124, kMessageFont, PackRGB(224, 224, 224), PackRGB(64, 64, 64),
                   "Press any key");
}

void Notice(const std::string& title, const std::string& line1, const std::string& line2) {
    MesMode->Kind = tMesMode::kNoticeWithOk;
    MesMode->Title = title;
    MesMode->Line1 = line1;
    MesMode->Line2 = line2;
    // Line3 is not set here and was cleared by the last ButtonClick, so the box uses its one- or
    // two-line layout.
    RunModal(MesMode);
}

bool Question(const std::string& title, const std::string& line1, const std::string& line2) {
    MesMode->Kind = tMesMode::kQuestion;
    MesMode->Title = title;
    MesMode->Line1 = line1;
    MesMode->Line2 = line2;
    RunModal(MesMode);
    // Set by ButtonClick as the box closed.
    return MesMode->Answer;
}
