// Clock, sleep, process end and files, with the program's own path syntax: engine paths use
// "\" and ignore letter case, because the data files name their paths that way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

void Sleep(uint32_t milliseconds);
// False when there is no performance counter (then the counter reads 0).
bool QueryPerformanceFrequency(uint64_t& frequency);
bool QueryPerformanceCounter(uint64_t& counter);
uint32_t GetTickCount();
[[noreturn]] void ExitProcess(int code);

// Maps an engine path ("Levels\\TUTORIAL.map", relative to the current directory, or absolute)
// to the host's path: exact match first, then each component matched against its folder's
// listing without regard to letter case. Components that do not exist keep the case given.
std::string ResolvePath(const std::string& path);

bool FileExists(const std::string& path);      // a regular file
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);      // false when it did not exist or could not go
bool CreateDirectory(const std::string& path); // true when it exists afterwards
// Replaces `to` by `from` in one step (the atomic last step of a safe save).
bool MoveFileReplacing(const std::string& from, const std::string& to);
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);
// The folder that holds the running program, from argument 0.
std::string ProgramFolder(const char* argv0);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};
// Every entry of a folder (no "." and ".."), in the host's order; empty when it does not exist.
std::vector<DirectoryEntry> ListDirectory(const std::string& path);

// A file opened through the resolver; closes itself.
class HostFile {
  public:
    enum class Mode { Read, ReadWrite, ReadWriteCreate, CreateTruncate, Append };
    HostFile() = default;
    ~HostFile() { Close(); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    HostFile(HostFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }

    bool Open(const std::string& path, Mode mode);
    bool IsOpen() const { return file_ != nullptr; }
    bool Seek(int64_t offset);
    int64_t Size();
    // Returns the number of bytes read (fewer at the end of the file).
    size_t Read(void* buffer, size_t count);
    bool Write(const void* buffer, size_t count);
    bool Close();

  private:
    std::FILE* file_ = nullptr;
};

// Whole-file helpers.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// Writes a temporary file beside `path` and renames it over `path`, creating missing folders,
// so an interrupted save never destroys the file that was there.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
// Why the last failed WriteFileAtomically failed, in the system's words ("No space left on
// device"), for a notice that tells the user what to mend.
const std::string& LastWriteFailureText();
