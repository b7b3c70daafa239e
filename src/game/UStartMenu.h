// The start menu, as far as the game hands over to it.
#pragma once

#include "modes/UWindowedMode.h"

// Buttons the game changes when a game ends.
constexpr int kResumeButton = 2;
constexpr int kDemonstrationButton = 7;

class tStartMenuMode : public tWindowedMode {};

// The program's one start menu (created at unit initialisation).
extern tStartMenuMode* StartMenuMode;
