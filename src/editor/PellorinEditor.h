// The editor's program body.
#pragma once

#include <string>

#include "frame/ProgramFrame.h"

// Initialises every unit of the editor in dependency order (before the program body); the log
// goes with the files of `programFolder`.
void InitEditorUnits(const std::string& programFolder);
// How the editor starts: its window class and title, its first log line, its priority step.
const tProgramStart& EditorStart();
// The whole editor: unit initialisation, start-up, display and the main loop; never returns.
// The program's folder becomes the working folder (tests pass a folder of their own).
[[noreturn]] void PellorinEditorBody(const std::string& programFolder);
