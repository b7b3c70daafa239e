// Whole runs of the game on the headless backend for the menu tests.
#pragma once

#include <functional>

#include "support/ProgramRun.h"

// Runs the game's program body in `folder`; `script` schedules input and notes. `atMenu`, when
// given, runs like a handler of the start menu once the program has started (before the main
// loop), for what no input of the player reaches directly.
ChildRun RunGame(const TempFolder& folder, const std::function<void(HeadlessBackend&)>& script,
                 const std::function<void()>& atMenu = nullptr);
