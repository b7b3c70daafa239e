// The editor's mission list: a click on a name makes that mission the edited one.
#pragma once

#include "modes/UMissionList.h"

class tChooseMode : public tMissionListMode {
  public:
    enum : int { kNewMissionButton = 1, kCloseButton = 2 };

    void ButtonClick(int button) override;
    void Load() override;

  protected:
    void OpenHotRow() override;
};

extern tChooseMode* MissionListMode;

// Unit initialisation: the one instance, no drag, no mission.
void CreateMissionListMode();
