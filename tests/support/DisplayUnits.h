// The units the display needs, initialised as a program body does, for tests and benchmarks
// that run the real DxInit on the headless backend.
#pragma once

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "modes/PrMessages.h"
#include "modes/UModes.h"
#include "platform/Window.h"
#include "platform/kernel.h"
#include "services/Ulog.h"

// The engine's own window set-up, as the program body makes it.
inline WindowHandle MakeTestWindow() { return OpenMainWindow("Pellorin", MainWndProc); }

// Initialises the units in the current folder; no first screen, so DxInit shows none.
inline void InitDisplayUnits() {
    InitDirectText();
    CreateLog(GetCurrentDirectory());
    BuildGammaTable(0);
    InitMessages();
    InitModes();
    InitDisplayUnit();
    FirstMode = nullptr;
}
