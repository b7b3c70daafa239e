// The parts of a program body that both programs share: from the first log line to the shown
// window, and the main loop.
#pragma once

#include <string>

#include "platform/winapi.h"

// Logs the start, makes the program's folder current, deletes a stale "Error.rep", registers
// the window class and creates the one pop-up window. Ends the process with exit code 255
// when the class cannot be registered.
WindowHandle StartProgramBody(const std::string& programFolder, const std::string& className);

// Pumps messages and sleeps 5 ms, for ever; an exception that escapes a pass ends the program
// with "Internal error".
[[noreturn]] void RunMainLoop();
