// The parts of a program body that both programs share: from the first log line to the shown
// window, and the main loop.
#pragma once

#include <string>

#include "platform/types.h"

// An installed copy cannot write beside itself: from here on everything the program writes goes
// to the player's data folder, and reading looks there first. Call before the log is created.
void ChoosePlayerFolder(const std::string& programFolder);

// How one program starts: its window's title and its first log line.
struct tProgramStart {
    std::string Title;
    std::string FirstLogLine;
};

// Logs the start and where the program's files are written, makes the program's folder current,
// deletes a stale "Error.rep" and opens the one window.
WindowHandle StartProgramBody(const std::string& programFolder, const tProgramStart& start);

// Pumps messages for ever: after a pass that changed the screen it sleeps 5 ms, after one that
// left it still it waits for input or the next refresh. An exception that escapes a pass ends
// the program with "Internal error".
[[noreturn]] void RunMainLoop();
