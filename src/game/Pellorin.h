// The game's program body.
#pragma once

#include <string>

#include "frame/ProgramFrame.h"

// Initialises every unit of the game in dependency order (before the program body). The log is
// created with the program's files, and the program's folder becomes current.
void InitUnits(const std::string& programFolder);
// What the game answers when the engine calls up: its sound, its silence while the
// demonstration tries moves ahead, and keeping the game in progress when the window closes.
void InstallGameHooks();
// The game's start: window class "Pellorin", "Program started", its thread at the highest
// priority.
const tProgramStart& GameStart();
// The whole program: unit initialisation, start-up, display and the main loop; never returns.
// The program's folder becomes the working folder (tests pass a folder of their own).
[[noreturn]] void PellorinBody(const std::string& programFolder);
