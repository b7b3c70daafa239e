// The screen-mode base class with its buttons and input fields, and the mode stack.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Surface.h"

constexpr int kMaxButtons = 32;
constexpr int kMaxFields = 32;
constexpr int kModeStackCapacity = 1024;
constexpr int kDefaultPressSound = 10;
constexpr int kDefaultHoverSound = 11;
// Layout positions and sizes are read up to this far from zero: far beyond any screen, and small
// enough that the sums made of them (a button's right edge) never overflow.
constexpr int kLayoutExtent = 1 << 20;

struct tbutton {
    Surface HoverImage;
    Surface DefaultImage;
    Surface PressedImage;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    uint32_t HotKey = 0;
    bool Visible = false;
    bool Transparent = false;
    bool HandCursor = false;
    int PressSound = 0;
    int HoverSound = 0;
};

struct tinputfield {
    bool EnterFinishes = false;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    int TextDX = 0;
    int TextDY = 0;
    int Caret = 0;
    std::string FontName;
    std::string Text;
    int MaxLength = 0;
    bool Visible = true;
    bool Framed = false;
};

class tmode {
  public:
    virtual ~tmode() = default;

    int X = 0;
    int Y = 0;
    int Width = 800;
    int Height = 600;
    std::string Name;
    bool Loaded = false;
    Surface Background;
    // Counted from 1, as "buttons.inf" numbers them; entry 0 is unused.
    tbutton Buttons[kMaxButtons + 1];
    tinputfield Fields[kMaxFields + 1];
    int ButtonCount = 0;
    int PressedButton = 0;
    int HoveredButton = 0;
    int FieldCount = 0;
    int FocusedField = 0;
    bool Edited = false;
    bool NoCursor = false;

    virtual void MouseDown(int button, int x, int y);
    virtual void MouseUp(int button, int x, int y);
    virtual void MouseMove(int x, int y);
    virtual void MouseWheel(int delta);
    virtual void KeyDown(uint32_t key, int character);
    virtual void KeyUp(uint32_t key);
    virtual void ButtonClick(int button);
    virtual void Idle();
    virtual void Enter();
    virtual void DrawBackground();
    virtual void DrawControls();
    virtual void Load();
    virtual void DrawButton(const Surface& image, const Surface& target, int button);
    virtual void Redraw(bool full);
    virtual void Appear();
    // The virtual constructor: every mode unit calls it once when it creates its instance.
    virtual void Create();

    // The lowest-numbered visible button or field under (x, y), or 0.
    int ButtonAt(int x, int y) const;
    int FieldAt(int x, int y) const;

  protected:
    // Reads "buttons.inf" of the mode's folder (first load only).
    void LoadButtonLayout();
    void LoadButtonImages();
    void DrawFields();
    void FocusNextField();
};

extern tmode* ModeStack[kModeStackCapacity + 1];
extern int ModeDepth;
extern tmode* PreviousMode;
extern bool LastChangeWasPush;
extern int LastMouseX;
extern int LastMouseY;
extern bool CaretOn;
extern bool DrawingEnabled;
// The screen the display set-up makes current at its end; each program body sets it to its init
// mode before DxInit.
extern tmode* FirstMode;

// Empties the stack and shows the caret, and installs the screens' answers to the display's
// calls up: the first screen, the repaint after a restore, the hand cursor (unit initialisation).
void InitModes();

tmode* CurrentMode();
void SetMode(tmode* mode);
void PushMode(tmode* mode);
void RunModal(tmode* mode);
void PopMode();
