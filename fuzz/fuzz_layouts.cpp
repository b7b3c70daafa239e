// Fuzz target for the layout files: a windowed mode's "size.inf" and "buttons.inf" and the
// cursor's "mouse.inf". One input holds up to three files, separated by the marker line of
// FuzzFiles.h, in that order (a missing piece leaves its file absent); the window cannot open
// without its size, so that comes first and an input cut short still opens it. Each input sets
// up the cursor, which reads "mouse.inf", opens the window over a full-screen mode, which reads
// the other two and composes the window with its shadow, then moves the pointer over every
// button's corners, presses and releases it inside and just outside each button, and presses
// every hot key. A bad layout ends the program (a screen without its layout cannot be shown);
// here that end comes back as an exception, and the display is set up again for the next input.
// The target works inside the folder "fuzz_layouts_work" below the one it starts in, so give it
// corpus folders by absolute path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "FuzzFiles.h"
#include "modes/PrMessages.h"
#include "modes/UModes.h"
#include "platform/Window.h"
#include "modes/UWindowedMode.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Ulog.h"

namespace {

struct ProgramEnded {};

constexpr char kWorkFolder[] = "fuzz_layouts_work";
constexpr size_t kMaxInputBytes = 4096;
const char* const kLayoutFiles[] = {"modes\\Fuzz\\size.inf", "modes\\Fuzz\\buttons.inf",
                                    "mouse\\mouse.inf"};
constexpr size_t kLayoutFileCount = sizeof kLayoutFiles / sizeof kLayoutFiles[0];
constexpr int kButtonImageSide = 6;
constexpr int kCursorSide = 48;
// Keys tried against the hot keys: Enter, Escape, a letter and values no key has.
const uint32_t kKeys[] = {13, 27, 'A', 255, 256, 0xFFFFFFFFu};

// The full-screen mode the window opens over; it draws nothing of its own.
class ScreenBelow : public tmode {
  public:
    ScreenBelow() { Name = "Below"; }
    void Load() override { Loaded = true; }
    void Appear() override { DrawBackground(); }
};

// The window under test, shown at once without a transition.
class FuzzWindow : public tWindowedMode {
  public:
    void Appear() override {
        DrawBackground();
        DrawControls();
    }
};

WindowHandle window = kNoWindow;

// A one-colour image as an image script: the loader tries that form of a name first, so each
// image found costs no look-ups of the other forms.
void WriteStandIn(const std::string& name, int width, int height, uint32_t rgb) {
    char script[64];
    std::snprintf(script, sizeof script, "WIDTH=%d HEIGHT=%d FILL=%06XH", width, height, rgb);
    WriteFileAtomically(name + ".lay", script, std::strlen(script));
}

void Prepare() {
    HeadlessBackend& backend = InstallHeadlessBackend();
    backend.OnExit([](int) { throw ProgramEnded{}; });
    CreateDirectory(kWorkFolder);
    SetCurrentDirectory(kWorkFolder);
    WriteStandIn("modes\\Fuzz\\Image", 40, 30, 0x406080);
    for (int i = 1; i <= kMaxButtons; ++i) {
        const std::string number = std::to_string(i);
        WriteStandIn("modes\\Fuzz\\but" + number, kButtonImageSide, kButtonImageSide, 0xC0C000);
        // Button 2 has only a pressed image, 3 only a default one, 4 neither, all others both:
        // a missing image costs every form of its name looked up in the folder.
        if (i != 3 && i != 4)
            WriteStandIn("modes\\Fuzz\\prbut" + number, kButtonImageSide, kButtonImageSide,
                         0x00C0C0);
        if (i != 2 && i != 4)
            WriteStandIn("modes\\Fuzz\\defbut" + number, kButtonImageSide, kButtonImageSide,
                         0x101010);
    }
    for (const char* cursor : {"Mouse\\mouse1.bmp", "Mouse\\mouse3.bmp", "Mouse\\hand.bmp"})
        WriteFuzzFile(cursor, SolidBmp(kCursorSide, kCursorSide, 0xF0F0F0));
    CreateLog(GetCurrentDirectory());
    LoggingEnabled = false;
    window = OpenMainWindow("Pellorin", MainWndProc);
}

void Click(tmode& mode, int x, int y) {
    mode.MouseDown(1, x, y);
    mode.MouseUp(1, x, y);
}

// The pointer over each corner of each button and just outside it, which tries every edge of
// the hit test, and a press and release inside the button's first corner and just outside it.
// A press redraws the whole screen twice and draws the same at any point of the button, so
// one inside and one outside are all that pressing at the other corners would add.
void PlayWithButtons(tmode& mode) {
    for (int i = 1; i <= mode.ButtonCount; ++i) {
        const tbutton& b = mode.Buttons[i];
        const int left = mode.X + b.X, top = mode.Y + b.Y;
        const int xs[] = {left - 1, left, left + b.Width - 1, left + b.Width};
        const int ys[] = {top - 1, top, top + b.Height - 1, top + b.Height};
        for (const int x : xs)
            for (const int y : ys) {
                MoveCursor(x, y);
                mode.MouseMove(x, y);
            }
        Click(mode, left, top);
        Click(mode, left - 1, top - 1);
    }
    for (const uint32_t key : kKeys)
        mode.KeyDown(key, -1);
    // The cursor at the screen's corners, with every hotspot.
    for (const int x : {0, kScreenWidth - 1})
        for (const int y : {0, kScreenHeight - 1})
            MoveCursor(x, y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    if (size > kMaxInputBytes) return 0;
    const std::vector<std::string> pieces = SplitFuzzInput(data, size, kLayoutFileCount);
    for (size_t i = 0; i < kLayoutFileCount; ++i)
        PlaceFuzzFile(pieces, i, kLayoutFiles[i]);
    static ScreenBelow below;
    static FuzzWindow fuzzWindow;
    below.Create();
    fuzzWindow.Create();
    fuzzWindow.Name = "Fuzz";
    InitModes();
    try {
        // The display is set up once and again after each program end; in between only the
        // cursor is, which reads "mouse.inf".
        if (!PrimarySurface) {
            InitDirectText();
            BuildGammaTable(0);
            InitMessages();
            InitDisplayUnit();
            FirstMode = nullptr;
            DxInit(window);
        } else {
            InitCursor(loadsurface);
        }
        CursorVisible = true;
        SetMode(&below);
        PushMode(&fuzzWindow);
        PlayWithButtons(fuzzWindow);
    } catch (const ProgramEnded&) {
        // DxClose released the display; the next input sets it up again.
    }
    return 0;
}
