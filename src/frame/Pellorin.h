// The game's program body.
#pragma once

// Initialises every unit of the game in the designed order (before the program body).
void InitUnits();
// The whole program: unit initialisation, start-up, display and the main loop; never returns.
[[noreturn]] void PellorinBody(const char* argv0);
