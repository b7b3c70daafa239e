// The mode stack and the base behaviour every screen inherits: entering, loading, drawing and
// the transition that shows a new screen.
#include "modes/UModes.h"

#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "modes/PrMessages.h"
#include "modes/UEffects.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Ulog.h"

// Indexed from 1, as CurrentMode reads ModeStack[ModeDepth]: entry 0 is never written, and the
// extra slot lets the top index equal kModeStackCapacity.
tmode* ModeStack[kModeStackCapacity + 1];
int ModeDepth = 0;
// The mode that was current before the last SetMode, PushMode or PopMode; Enter reads it to bring
// the cursor back, and Appear reads it to choose the transition.
tmode* PreviousMode = nullptr;
bool LastChangeWasPush = false;
int LastMouseX = 0;
int LastMouseY = 0;
bool CaretOn = true;
// While false, Redraw returns at once; Appear clears it around its own MouseMove so the hover
// check paints nothing on the screen.
bool DrawingEnabled = true;
tmode* FirstMode = nullptr;

namespace {
constexpr int kExitFadeMs = 500;
constexpr int kNormalCursor = 1;
constexpr int kNoCursorImage = 3;

// Copies the whole of `source` to `target` at (0, 0), waiting for the blitter.
void CopyWholeSurface(const Surface& target, const Surface& source) {
    if (target && source) target->Copy(0, 0, source);
}

// The stack has room for 1024 modes; the game never stacks more than a handful, so a deeper
// push means a fault in a mode's logic. It ends the program with a report instead of writing
// past the stack.
void CheckRoomForPush() {
    if (ModeDepth >= kModeStackCapacity) DxClose("Mode stack overflow");
}

void ShowFirstMode() {
    if (FirstMode) SetMode(FirstMode);
}

// With no mode yet, or one not loaded, nothing can be painted, so the caller learns that by the
// false.
bool RedrawCurrentMode() {
    tmode* mode = CurrentMode();
    if (!mode || !mode->Loaded) return false;
    mode->Redraw(true);
    return true;
}

bool PointerOnHandButton() {
    const tmode* mode = CurrentMode();
    if (!mode) return false;
    const int hovered = mode->HoveredButton;
    // Buttons count from 1, so 0 means none; the range check keeps the index inside Buttons before
    // HandCursor is read.
    return hovered >= 1 && hovered <= kMaxButtons && mode->Buttons[hovered].HandCursor;
}

// The current screen is copied into OldScreenSurface and dissolved into the cleared
// NewScreenSurface over 500 ms, then both visible buffers are cleared before the program closes.
[[noreturn]] void RunExitSequence() {
    CurrentColour = 0;
    DxClearSurface(NewScreenSurface);
    DxClearSurface(BackBuffer);
    CopyWholeSurface(OldScreenSurface, PrimarySurface);
    PlayTransition(kPatternedDissolve, kExitFadeMs);
    DxClearSurface(BackBuffer);
    DxClearSurface(PrimarySurface);
    DxClose("");
}
} // namespace

void InitModes() {
    ModeDepth = 0;
    PreviousMode = nullptr;
    LastChangeWasPush = false;
    CaretOn = true;
    DrawingEnabled = true;
    ProgramHooks.ShowFirstMode = ShowFirstMode;
    ProgramHooks.RedrawCurrentMode = RedrawCurrentMode;
    ProgramHooks.PointerOnHandButton = PointerOnHandButton;
}

tmode* CurrentMode() { return ModeDepth > 0 ? ModeStack[ModeDepth] : nullptr; }

// The whole stack is replaced by this one mode; the modes below it are dropped without being
// entered again.
void SetMode(tmode* mode) {
    LastChangeWasPush = true;
    PreviousMode = CurrentMode();
    ModeDepth = 1;
    ModeStack[1] = mode;
    mode->Enter();
}

// PreviousMode is set before the new mode goes on top, so the new mode's Enter sees the mode
// beneath it.
void PushMode(tmode* mode) {
    CheckRoomForPush();
    LastChangeWasPush = true;
    PreviousMode = CurrentMode();
    ModeStack[++ModeDepth] = mode;
    mode->Enter();
}

// The loop ends once this mode is no longer on top: popped, replaced by SetMode, or covered by a
// further push. DispatchEnabled is false afterwards whatever it was before.
void RunModal(tmode* mode) {
    PushMode(mode);
    DispatchEnabled = true;
    while (CurrentMode() == mode) {
        ProcessMessages();
        // Queued input is taken one event a pass and must not wait a frame per event.
        if (InputCount == 0) DxWaitForNextFrame();
    }
    DispatchEnabled = false;
}

// Popping the last mode runs the exit sequence, which never returns; otherwise the mode now on top
// is entered again.
void PopMode() {
    LastChangeWasPush = false;
    PreviousMode = CurrentMode();
    --ModeDepth;
    if (ModeDepth <= 0) {
        ModeDepth = 0;
        RunExitSequence();
    }
    CurrentMode()->Enter();
}

// ---- tmode ----

void tmode::Create() {
    X = 0;
    Y = 0;
    Width = kScreenWidth;
    Height = kScreenHeight;
    ButtonCount = 0;
    HoveredButton = 0;
    Loaded = false;
    for (int i = 1; i <= kMaxFields; ++i) {
        Fields[i].Caret = 0;
        Fields[i].Visible = true;
    }
}

void tmode::MouseWheel(int) {}

void tmode::KeyUp(uint32_t) {}

void tmode::ButtonClick(int) {}

// Load must run before Appear, because Appear draws the background and buttons it loads.
void tmode::Enter() {
    if (PreviousMode && PreviousMode->NoCursor) {
        CursorVisible = true;
        DrawCursor(PrimarySurface);
        SetCursorImage(kNormalCursor);
    }
    if (NoCursor) SetCursorImage(kNoCursorImage);
    LeftButtonDown = false;
    RightButtonDown = false;
    LeftPressSeen = false;
    if (!Loaded) Load();
    CurrentColour = 0;
    HoveredButton = 0;
    Edited = false;
    for (int i = 1; i <= FieldCount; ++i)
        Fields[i].Caret = static_cast<int>(Fields[i].Text.size());
    if (FieldCount > 0) FocusedField = 1;
    Appear();
    if (NoCursor) {
        HideCursor(PrimarySurface);
        CursorVisible = false;
    }
}

void tmode::Load() {
    WriteLog(Name + " loading");
    if (DeactivatedEarly) DxRestore();
    loadsurface("modes\\" + Name + "\\Image", Background);
    // Only the first load reads the layout and resets the fields and the cursor flag; later loads
    // refresh only the background and the button images.
    if (!Loaded) {
        FieldCount = 0;
        FocusedField = 0;
        NoCursor = false;
        LoadButtonLayout();
    }
    LoadButtonImages();
    Loaded = true;
}

void tmode::DrawBackground() { CopyWholeSurface(StaticSurface, Background); }

void tmode::DrawControls() {
    CopyWholeSurface(BackBuffer, StaticSurface);
    for (int i = 1; i <= ButtonCount; ++i)
        if (i != HoveredButton && Buttons[i].DefaultImage)
            DrawButton(Buttons[i].DefaultImage, BackBuffer, i);
    DrawFields();
}

// A full redraw repaints the background and finds the hovered button again from the last pointer
// position. DrawControls leaves the hovered button out, so it is drawn once on top, pressed while
// the left button is held.
void tmode::Redraw(bool full) {
    if (!DrawingEnabled) return;
    if (full) DrawBackground();
    DrawControls();
    if (full) HoveredButton = ButtonAt(LastMouseX, LastMouseY);
    if (HoveredButton > 0) {
        const tbutton& hovered = Buttons[HoveredButton];
        DrawButton(LeftButtonDown ? hovered.PressedImage : hovered.HoverImage, BackBuffer,
                   HoveredButton);
    }
    DxFlip();
}

void tmode::Appear() {
    DrawBackground();
    const Surface realBackBuffer = BackBuffer;
    // BackBuffer points at NewScreenSurface for a while, so DrawControls composes the new screen
    // off-screen; it is restored before the transition plays.
    BackBuffer = NewScreenSurface;
    DrawControls();
    ProcessMessages();
    DrawingEnabled = false;
    MouseMove(MouseX, MouseY);
    DrawingEnabled = true;
    if (HoveredButton > 0) DrawButton(Buttons[HoveredButton].HoverImage, NewScreenSurface, HoveredButton);
    BackBuffer = realBackBuffer;
    CopyWholeSurface(OldScreenSurface, PrimarySurface);
    ChooseTransition(PreviousMode ? PreviousMode->Name : std::string(), Name);
}
