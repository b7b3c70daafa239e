// The mission choice: a scrolling list of the missions of the "Levels" folder; a click on a name
// starts a new game of that mission.
#pragma once

#include "modes/UMissionList.h"

class tChooseMode : public tMissionListMode {
  public:
    enum : int { kHiddenButton = 1, kBackButton = 2 };

    void ButtonClick(int button) override;
    void Load() override;

  protected:
    void OpenHotRow() override;
};

extern tChooseMode* ChooseMode;
// Unit initialisation: the one instance, no drag, no mission chosen.
void CreateChooseMode();
