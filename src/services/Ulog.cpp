// The progress log: opened and closed for every line, so everything before a crash is on disk.
#include "services/Ulog.h"

#include "platform/kernel.h"

bool LoggingEnabled = false;

namespace {
std::string logPath;
constexpr size_t kMaxLogLine = 255;
constexpr char kLogName[] = "Log.txt";
constexpr char kFirstLine[] = "Game log:\n";
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDelete = 127;
constexpr char kHexDigits[] = "0123456789ABCDEF";
} // namespace

std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const bool lineEnd = c == '\n' || c == '\r';
        if ((code >= kFirstPrintable && code != kDelete) || (keepLineEnds && lineEnd)) {
            escaped += c;
            continue;
        }
        escaped += "\\x";
        escaped += kHexDigits[code >> 4];
        escaped += kHexDigits[code & 0xF];
    }
    return escaped;
}

void CreateLog(const std::string& programFolder) {
    // The log lives with the program's other files, never in the folder the program was started
    // from; an installed copy keeps it with the player's files.
    const std::string folder = PlayerFolder().empty() ? programFolder : PlayerFolder();
    logPath = (folder == "/" ? "" : folder) + "/" + kLogName;
    // Removed and created afresh, never opened through whatever stands under its name.
    DeleteFile(logPath);
    HostFile file;
    if (!file.Open(logPath, HostFile::Mode::CreateNew) ||
        !file.Write(kFirstLine, sizeof kFirstLine - 1) || !file.Close()) {
        WriteErrorLine("Can't create the log " + logPath + ": running without a log");
        logPath.clear();
    }
    LoggingEnabled = true;
    SetFileRefusalReporter(WriteLog);
}

void WriteLog(const std::string& line) {
    if (!LoggingEnabled || logPath.empty()) return;
    HostFile file;
    if (!file.Open(logPath, HostFile::Mode::Append)) return;
    std::string text = EscapeControlCharacters(line).substr(0, kMaxLogLine);
    text += '\n';
    file.Write(text.data(), text.size());
}

const std::string& LogFilePath() { return logPath; }
