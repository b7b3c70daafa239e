// The progress log: opened and closed for every line, so everything before a crash is on disk.
#include "frame/Ulog.h"

#include "platform/kernel.h"

bool LoggingEnabled = false;

namespace {
std::string logPath;
constexpr size_t kMaxLogLine = 255;
constexpr char kLogName[] = "Log.txt";
constexpr char kFirstLine[] = "Game log:\n";
} // namespace

void CreateLog() {
    // The log stays in the folder the program was started from, even after the program makes
    // its own folder current: one log per run, where the user looks for it.
    const std::string folder = GetCurrentDirectory();
    logPath = folder == "/" ? std::string("/") + kLogName : folder + "/" + kLogName;
    DeleteFile(logPath);
    HostFile file;
    if (file.Open(logPath, HostFile::Mode::CreateTruncate)) {
        file.Write(kFirstLine, sizeof kFirstLine - 1);
        file.Close();
    }
    LoggingEnabled = true;
}

void WriteLog(const std::string& line) {
    if (!LoggingEnabled) return;
    HostFile file;
    if (!file.Open(logPath, HostFile::Mode::Append)) return;
    std::string text = line.substr(0, kMaxLogLine);
    text += '\n';
    file.Write(text.data(), text.size());
}

const std::string& LogFilePath() { return logPath; }
