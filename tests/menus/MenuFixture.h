// Whole runs of the game on the headless backend for the menu tests.
#pragma once

#include <functional>
#include <string>

#include "support/ProgramRun.h"

// Runs the game's program body in `folder`; `script` schedules input and notes. `atMenu`, when
// given, runs like a handler of the start menu once the program has started (before the main
// loop), for what no input of the player reaches directly. `startFolder`, when given, is the
// folder the program is started from (the current folder before the program body runs).
ChildRun RunGame(const TempFolder& folder, const std::function<void(HeadlessBackend&)>& script,
                 const std::function<void()>& atMenu = nullptr,
                 const std::string& startFolder = "");
// Starts the first game of a fresh folder (the tutorial, after the one-time notice) and runs
// `inGame` once the main mode is on screen.
void StartFirstGame(HeadlessBackend& backend, std::function<void()> inGame);
