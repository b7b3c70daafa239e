// The name entry that asks for the player's name when a score earns a place in a table.
#pragma once

#include "modes/UWindowedMode.h"

// The name last confirmed, offered again next time.
constexpr const char* kNameFile = "inf\\name.inf";

class tnewnamemode : public tWindowedMode {
  public:
    enum : int { kConfirmButton = 1, kNameField = 1 };

    void ButtonClick(int button) override;
    void Enter() override;
    void DrawBackground() override;
    void Load() override;
};

extern tnewnamemode* NewNameMode;
void CreateNewNameMode();
