// The progress log "Log.txt": created at start, one line appended per event.
#pragma once

#include <string>

extern bool LoggingEnabled;

// Creates "Log.txt" in the current folder with its first line; remembers where it is so
// later lines reach the same file after the program changes its working folder. The file
// readers' refusals are logged from then on.
void CreateLog();
// Appends one line (at most 255 characters) when logging is enabled. Never fails loudly:
// a line that cannot be written is dropped, so logging never changes what the program does.
void WriteLog(const std::string& line);
// The text with every control character (codes 0-31 and 127) written as "\xHH", line ends
// too unless `keepLineEnds`: lines of the log and the error report carry names from outside
// (resource names, script text), and a raw escape sequence in them would act on the terminal
// of whoever prints the file.
std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds = false);
// The host path of the log file, for tests and reports.
const std::string& LogFilePath();
