// Windowed modes (the frozen screen below, the drop shadow at its place and at the screen's
// edges, transparent and grabbing windows) and the message box (notices, questions, dimming),
// one table per rule group.
#include <gtest/gtest.h>

#include "modes/ModesFixture.h"

namespace {

// The window image's colour, apart from the background, so that no window pixel can pass for a
// pixel of the screen below.
constexpr uint32_t kWindowColour = 0xC0C000;
// How much DarkenPixel is expected to darken the screen below where a window's drop shadow falls.
constexpr int kShadowAmount = 56;
// The percentage ScalePixel is expected to keep of the screen below when the message box opens
// over a window.
constexpr int kDimPercent = 25;

// Each test starts with the full-screen, buttonless "Below" mode as the only current mode; windows
// are pushed on top of it and popped back to it.
class WindowedModeTest : public ModesTest {
  protected:
    // The folder is written before the display starts and before Create, which loads the mode from
    // that folder.
    void SetUp() override {
        ModesTest::SetUp();
        PutModeFolder("Below", "0\n", 0);
        StartDisplay();
        below.Create();
        SetMode(&below);
    }
    // A window folder: the image is `colour`, with its left half black when asked.
    void PutWindow(const std::string& name, const std::string& sizeInf, int width, int height,
                   bool blackLeftHalf = false) {
        // The size goes into size.inf apart from the image, so a case sets both; "0\n" in
        // buttons.inf gives the window no buttons.
        const std::string folder = "Modes/" + name + "/";
        // With blackLeftHalf, columns below width / 2 are black: for a 300-wide image, columns
        // 0..149 are black and 150..299 are kWindowColour.
        Put(folder + "Image.bmp", MakeBmp24(width, height, [=](int x, int) {
                return blackLeftHalf && x < width / 2 ? 0u : kWindowColour;
            }));
        Put(folder + "buttons.inf", std::string("0\n"));
        Put(folder + "size.inf", sizeInf);
    }
    // The picture the window has composed for itself, as opposed to Shown, which reads the visible
    // screen.
    uint16_t Frozen(const tWindowedMode& window, int x, int y) const {
        return PixelAt(window.WindowSurface, x, y);
    }
    uint16_t Below() const { return Display(kBackgroundColour); }
    // A shadow pixel is the background pixel darkened by kShadowAmount.
    uint16_t Shadowed() const { return DarkenPixel(Below(), kShadowAmount); }

    // The mode every window opens over and every pop must return to.
    ClickMode below{"Below"};
};

// One point to check, and which of the three expected colours it must have.
struct PixelExpectation {
    int x, y;
    enum { kBelow, kShadow, kWindow } what;
};

TEST_F(WindowedModeTest, ShadowTransparencyAndGrab) {
    using P = PixelExpectation;
    struct Case {
        const char* name;
        std::string sizeInf;
        int imageWidth, imageHeight;
        int offsetY;
        bool blackLeftHalf;
        std::vector<P> pixels;
        bool grabbed;
    };
    // A 300 × 200 window lies at (250, 170): the right strip covers columns 550..557 from row
    // 175 to 375, the bottom strip rows 370..375 from column 257 to 549.
    const std::vector<Case> cases = {
        {"shadow strips at their places", "300 200", 300, 200, 0, false,
         {{550, 175, P::kShadow}, {550, 174, P::kBelow}, {557, 375, P::kShadow},
          {558, 375, P::kBelow}, {550, 376, P::kBelow}, {257, 370, P::kShadow},
          {256, 370, P::kBelow}, {549, 375, P::kShadow}, {549, 369, P::kWindow},
          {300, 376, P::kBelow}},
         false},
        {"a window filling the screen has no shadow to draw", "800 600", 800, 600, 0, false,
         {{799, 599, P::kWindow}, {0, 0, P::kWindow}}, false},
        {"the shadow stops at the screen's bottom", "300 200", 300, 200, 260, false,
         {{550, 599, P::kShadow}, {550, 434, P::kBelow}}, false},
        {"a transparent window shows the screen below through its black", "300 200 0", 300, 200,
         0, true,
         {{260, 200, P::kBelow}, {500, 200, P::kWindow}, {550, 175, P::kShadow}}, false},
        {"a grabbing window has no shadow", "300 200 1", 300, 200, 0, false,
         {{550, 175, P::kBelow}, {257, 370, P::kBelow}, {300, 200, P::kWindow}}, true},
    };
    // Numbers the folders Window1, Window2, ... so that no case loads another case's files.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Window" + std::to_string(++n);
        PutWindow(name, c.sizeInf, c.imageWidth, c.imageHeight, c.blackLeftHalf);
        PlainWindow window(name);
        window.Create();
        // Set before the push, so it moves this window only. With offset 260, the case expects row
        // 434 unshaded and row 599 shaded: the right strip now starts at row 435 and is cut at the
        // screen's last row.
        WindowOffsetY = c.offsetY;
        PushMode(&window);
        for (const P& p : c.pixels) {
            // Maps each expectation to a pixel value: the background, the background darkened, or
            // the window colour.
            const uint16_t expected = p.what == P::kBelow    ? Below()
                                      : p.what == P::kShadow ? Shadowed()
                                                             : Display(kWindowColour);
            // The window's own picture and the visible screen must agree at every point.
            EXPECT_EQ(Frozen(window, p.x, p.y), expected) << c.name << " at " << p.x << "," << p.y;
            EXPECT_EQ(Shown(p.x, p.y), expected) << c.name << " shown at " << p.x << "," << p.y;
        }
        // A grabbing window keeps a copy of the area under it in SpareSurface, as wide as the
        // window, whose first pixel is the background.
        if (c.grabbed) {
            ASSERT_TRUE(SpareSurface) << c.name;
            EXPECT_EQ(SpareSurface->Width(), 300);
            EXPECT_EQ(PixelAt(SpareSurface, 0, 0), Below()) << "the area under the window";
        }
        // Each case must leave "Below" current again, so the next case starts from the same
        // screen.
        PopMode();
        EXPECT_EQ(CurrentMode(), &below);
    }
}

// ---- The message box ----

class MessageBoxTest : public WindowedModeTest {
  protected:
    // The box opens and closes with transitions; a coarser clock plays them in fewer steps.
    HeadlessBackend::Options BackendOptions() const override {
        // A larger readStepMicros advances the clock further per read, so a transition reaches its
        // end in fewer frames.
        HeadlessBackend::Options options;
        options.readStepMicros = 1000;
        return options;
    }
    // Calls ModesTest::SetUp and not WindowedModeTest::SetUp, which would start the display before
    // the Message and Opener folders exist.
    void SetUp() override {
        ModesTest::SetUp();
        PutModeFolder("Below", "0\n", 0);
        // Three buttons on a 400 × 160 box. The first two numbers of each line are the button's
        // place inside the box (the test clicks at 216 + 5, 114 + 5 for the third). The fifth
        // numbers, 13 and 27, are the codes the test passes for Enter and Escape.
        PutModeFolder("Message",
                      "3\n150 114 100 32 13 1\n84 114 100 32 13 1\n216 114 100 32 27 1\n", 3, 400,
                      160);
        Put("Modes/Message/size.inf", std::string("400 160"));
        // A 500 × 300 window to open the box from, for the dimming and shadow checks.
        PutWindow("Opener", "500 300", 500, 300);
        StartDisplay();
        // The box and both modes are created before "Below" becomes current, so any case can push
        // them.
        CreateMessageMode();
        below.Create();
        opener.Create();
        SetMode(&below);
    }
    PlainWindow opener{"Opener"};
};

// The same MesMode object serves every case, so each case resets Answer and then checks that
// closing put Kind and Line1 back as a notice expects.
TEST_F(MessageBoxTest, ClosingAndAnswers) {
    enum Input { kArrowKey, kLetterKey, kEnter, kEscape, kRightPress, kLeftPress, kClickNo };
    struct Case {
        const char* name;
        int kind;
        bool fromWindow;
        std::vector<Input> inputs;
        bool closed;
        bool answer;
    };
    const std::vector<Case> cases = {
        {"a notice closes on a key without a character", tMesMode::kNotice, false, {kArrowKey},
         true, true},
        {"a notice closes on the right button", tMesMode::kNotice, false, {kRightPress}, true, true},
        {"a notice closes on the left button", tMesMode::kNotice, true, {kLeftPress}, true, true},
        {"a notice with OK stays open for a letter, closes on Enter", tMesMode::kNoticeWithOk,
         false, {kLetterKey, kEnter}, true, true},
        {"a notice with OK ignores a click beside its button", tMesMode::kNoticeWithOk, false,
         {kLeftPress}, false, false},
        {"Enter answers a question yes", tMesMode::kQuestion, true, {kEnter}, true, true},
        {"Escape answers a question no", tMesMode::kQuestion, false, {kEscape}, true, false},
        {"the no button answers no", tMesMode::kQuestion, false, {kClickNo}, true, false},
    };
    for (const Case& c : cases) {
        // Opening the box over a window, and not over the full-screen mode, is what makes it dim
        // the screen below.
        if (c.fromWindow) PushMode(&opener);
        // The mode the box must return to once it closes.
        tmode* const opened = CurrentMode();
        MesMode->Kind = c.kind;
        // Cleared so that a "yes" from an earlier case cannot pass as this case's answer.
        MesMode->Answer = false;
        MesMode->Title = "TITLE";
        MesMode->Line1 = "Line";
        PushMode(MesMode);
        ASSERT_EQ(CurrentMode(), MesMode) << c.name;
        // Which extra buttons show depends on the kind: button 1 only with OK, button 2 only for a
        // question, and a plain notice hides the cursor.
        EXPECT_EQ(MesMode->Buttons[1].Visible, c.kind == tMesMode::kNoticeWithOk) << c.name;
        EXPECT_EQ(MesMode->Buttons[2].Visible, c.kind == tMesMode::kQuestion) << c.name;
        EXPECT_EQ(MesMode->NoCursor, c.kind == tMesMode::kNotice) << c.name;
        // The screen below is dimmed only when the box opens over a window.
        const uint16_t corner = Frozen(*MesMode, 5, 5);
        EXPECT_EQ(corner, c.fromWindow ? ScalePixel(Below(), kDimPercent) : Below()) << c.name;

        // 5 pixels inside the third button's top-left corner (216, 114), offset by the box's place
        // on the screen.
        const int noX = MesMode->X + 216 + 5, buttonY = MesMode->Y + 114 + 5;
        for (const Input input : c.inputs) {
            // Once an input has closed the box, later inputs would reach a mode that is no longer
            // current, so they are skipped.
            if (CurrentMode() != MesMode) break;
            switch (input) {
            // Character -1 is a key with no character, which closes a plain notice and nothing
            // else.
            case kArrowKey: MesMode->KeyDown(VK_LEFT, -1); break;
            case kLetterKey: MesMode->KeyDown('Q', 'q'); break;
            case kEnter: MesMode->KeyDown(VK_RETURN, 13); break;
            case kEscape: MesMode->KeyDown(VK_ESCAPE, 27); break;
            // Both presses land at (10, 10), inside the box but beside every button.
            case kRightPress: MesMode->MouseDown(2, 10, 10); break;
            case kLeftPress: MesMode->MouseDown(1, 10, 10); break;
            case kClickNo:
                MesMode->MouseDown(1, noX, buttonY);
                MesMode->MouseUp(1, noX, buttonY);
                break;
            }
        }
        EXPECT_EQ(CurrentMode() != MesMode, c.closed) << c.name;
        // A box that stayed open is popped by hand, so the next case starts with "Below" current.
        if (!c.closed) {
            PopMode();
            continue;
        }
        EXPECT_EQ(CurrentMode(), opened) << c.name;
        EXPECT_EQ(MesMode->Answer, c.answer) << c.name;
        // Closing turns the box back into a notice with empty lines but keeps the title.
        EXPECT_EQ(MesMode->Kind, tMesMode::kNotice) << c.name << ": back to a notice";
        EXPECT_TRUE(MesMode->Line1.empty()) << c.name;
        EXPECT_EQ(MesMode->Title, "TITLE") << c.name << ": the title stays";
        // Also pops the window the box was opened over.
        if (c.fromWindow) PopMode();
    }
}

// Re-entering the window after the box it opened has closed neither dims nor shadows it again.
TEST_F(MessageBoxTest, UncoveredWindowKeepsItsPicture) {
    PushMode(&opener);
    // The first column past the window's right edge, 5 rows down: the top of the right shadow
    // strip.
    const uint16_t shadow = Frozen(opener, opener.X + opener.Width, opener.Y + 5);
    ASSERT_EQ(shadow, Shadowed());
    PushMode(MesMode);
    // A key with no character closes the box, returning to the opener.
    MesMode->KeyDown(VK_LEFT, -1);
    ASSERT_EQ(CurrentMode(), &opener);
    // The shadow is not darkened a second time, and the corner is not dimmed, once the window
    // shows again.
    EXPECT_EQ(Frozen(opener, opener.X + opener.Width, opener.Y + 5), shadow);
    EXPECT_EQ(Frozen(opener, 5, 5), Below());
}

// A caller may set a question before anything has loaded the box.
TEST_F(MessageBoxTest, QuestionAskedBeforeTheFirstLoadStaysAQuestion) {
    // Nothing has loaded the box yet when the question is asked.
    ASSERT_FALSE(MesMode->Loaded);
    // Escape is queued before the call, so the question reads it and answers no.
    backend_->PostKey(VK_ESCAPE, 27);
    DispatchEnabled = false; // as inside the handler that asks
    // The question answers no, and leaves the box a notice again.
    EXPECT_FALSE(Question("CONFIRM EXIT", "Quit?", ""));
    EXPECT_EQ(MesMode->Kind, tMesMode::kNotice);

    // A fresh box, still unloaded, to check that a kind set before loading survives the load.
    CreateMessageMode();
    ASSERT_FALSE(MesMode->Loaded);
    MesMode->Kind = tMesMode::kQuestion;
    PushMode(MesMode);
    // The first load keeps the question kind: button 1 hidden, buttons 2 and 3 shown.
    EXPECT_EQ(MesMode->Kind, tMesMode::kQuestion);
    EXPECT_FALSE(MesMode->Buttons[1].Visible);
    EXPECT_TRUE(MesMode->Buttons[2].Visible);
    EXPECT_TRUE(MesMode->Buttons[3].Visible);
}

} // namespace
