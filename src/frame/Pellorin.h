// The game's program body.
#pragma once

#include <string>

// Initialises every unit of the game in dependency order (before the program body).
void InitUnits();
// The whole program: unit initialisation, start-up, display and the main loop; never returns.
// The program's folder becomes the working folder (tests pass a folder of their own).
[[noreturn]] void PellorinBody(const std::string& programFolder);
