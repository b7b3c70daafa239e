// A mode that looks like a dialog window lying on the frozen picture of the screen below it.
#pragma once

#include "modes/UModes.h"

// An extra vertical offset for the next windowed mode loaded for the first time.
extern int WindowOffsetY;

class tWindowedMode : public tmode {
  public:
    Surface WindowSurface;
    bool Shadow = false;
    bool Darken = false;
    bool Grab = false;
    bool Transparent = false;

    void Enter() override;
    void DrawBackground() override;
    void Load() override;

  private:
    // "size.inf": width, height and the optional third value; a missing, unreadable or
    // malformed file ends the program with a report naming it.
    void ReadWindowSize();
    void ComposeWindowSurface();
    void DrawShadow();
};
