// Test support: temporary folders, file helpers and running a program body in a child
// process on the headless backend with a virtual clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string ReadTextFile(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
bool PathExists(const std::string& path);
// Copies a folder tree (for example the built runtime data) into another folder.
void CopyTree(const std::string& from, const std::string& to);

struct ChildRun {
    int exitCode = -1;  // the process's exit code, or 128 + signal number
    bool timedOut = false;
};

// Runs `body` in a forked child whose current folder is `folder`, on a fresh headless backend
// made with `options`; `script` schedules input and inspections on it before the body starts.
// The child ends when the program ends (DxClose, ExitProcess) or when the body returns (exit
// code 0), or at the backend's virtual deadline (timedOut).
ChildRun RunInChild(const std::string& folder, const HeadlessBackend::Options& options,
                    const std::function<void(HeadlessBackend&)>& script,
                    const std::function<void()>& body);

// Where the build put the runtime data and the tools.
std::string RuntimeDir();
std::string SourceDir();
