// The progress log "Log.txt": created at start, one line appended per event.
#pragma once

#include <string>

extern bool LoggingEnabled;

// Creates "Log.txt" with its first line in the folder the program writes its files to (the
// player folder when one is set, else `programFolder`), and sends the file readers' refusals
// there. When the log cannot be created safely the program runs without one, and says so on
// the standard error stream.
void CreateLog(const std::string& programFolder);
// Appends one line (at most 255 characters) when logging is enabled. Never fails loudly:
// a line that cannot be written is dropped, so logging never changes what the program does.
void WriteLog(const std::string& line);
// The text with every control character (codes 0-31 and 127) written as "\xHH", line ends
// too unless `keepLineEnds`: lines of the log and the error report carry names from outside
// (resource names, script text), and a raw escape sequence in them would act on the terminal
// of whoever prints the file.
std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds = false);
// The host path of the log file, for tests and reports; empty when there is none.
const std::string& LogFilePath();
