// The new-mission window: one field for the name of the mission to create.
#pragma once

#include <string>

#include "modes/UWindowedMode.h"

class tnewmissionmode : public tWindowedMode {
  public:
    enum : int { kBackButton = 1, kCreateButton = 2 };

    void ButtonClick(int button) override;
    void Load() override;

  private:
    void CreateMission(const std::string& name);
};

extern tnewmissionmode* NewMissionMode;

// Unit initialisation: the one instance.
void CreateNewMissionMode();

// The mission name a typed text stands for: surrounding blanks dropped, letters upper-cased.
std::string TypedMissionName(const std::string& text);
