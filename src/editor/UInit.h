// The editor's init screen: loads the added fonts and every screen, then hands over to the
// editing screen.
#pragma once

#include "modes/UModes.h"

class tInitMode : public tmode {
  public:
    void Enter() override;
    void Load() override;
};

extern tInitMode* InitMode;
void CreateInitMode();
