// The parts of a program body that both programs share: from the first log line to the shown
// window, and the main loop.
#pragma once

#include <string>

#include "platform/winapi.h"

// An installed copy cannot write beside itself: from here on everything the program writes goes
// to the player's data folder, and reading looks there first. Call before the log is created.
void ChoosePlayerFolder(const std::string& programFolder);

// How one program starts: its window class (also the window's title), its first log line and
// how it raises its priority.
struct tProgramStart {
    std::string ClassName;
    std::string FirstLogLine;
    void (*RaisePriority)();
};

// Logs the start and where the program's files are written, makes the program's folder current,
// deletes a stale "Error.rep", registers the window class, creates the one pop-up window and
// raises the priority. Ends the process with exit code 255 when the class cannot be registered.
WindowHandle StartProgramBody(const std::string& programFolder, const tProgramStart& start);

// Pumps messages and sleeps 5 ms, for ever; an exception that escapes a pass ends the program
// with "Internal error".
[[noreturn]] void RunMainLoop();
