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
// With a player folder set, a relative path inside the program's folder is looked up there
// first, so a player's file stands in for a shipped one of the same name.
std::string ResolvePath(const std::string& path);
// Where a write to `path` goes: its twin in the player folder when one is set, else ResolvePath.
std::string ResolvePathForWriting(const std::string& path);

// An installed copy cannot write beside itself: everything it writes goes to the player folder
// instead, mirroring the program folder's layout ("inf\\game.inf", "Levels\\X.map"), and
// reading looks there first. Both folders are host paths; an empty player folder turns this off.
void SetPlayerFolder(const std::string& programFolder, const std::string& playerFolder);
const std::string& PlayerFolder();
// Whether the current user may create files in `folder`.
bool FolderIsWritable(const std::string& folder);
// The player folder the desktop's conventions give: $XDG_DATA_HOME/pellorin, by default
// ~/.local/share/pellorin. Empty when neither variable says where home is.
std::string DefaultPlayerFolder();

bool FileExists(const std::string& path);      // a regular file
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);      // false when it did not exist or could not go
bool CreateDirectory(const std::string& path); // true when it exists afterwards
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);
// The folder that holds the program's files: the executable's own folder, or, for an installed
// copy whose data lies apart from its programs, the data folder installed for it.
std::string ProgramFolder(const char* argv0);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};
// Every entry of a folder (no "." and ".."), in the host's order; empty when it does not exist.
// With a player folder set, the player's entries come first and hide shipped ones of the same
// name (ignoring letter case).
std::vector<DirectoryEntry> ListDirectory(const std::string& path);

// Where the file readers report a file they refuse to read (not a regular file, larger than the
// reader takes), one line naming it; nowhere until a reporter is set. The log sets itself here.
void SetFileRefusalReporter(void (*report)(const std::string& line));

// A file opened through the resolver; closes itself. Every open refuses anything but a regular
// file, and none waits: a FIFO or a device where a file belongs is refused at once.
class HostFile {
  public:
    // Read: an existing file. Append: writes go to the end, and a missing file is created.
    // CreateNew: a file that does not exist yet. The two writing modes never follow a link.
    enum class Mode { Read, Append, CreateNew };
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

// The most any reader holds of one file in memory.
constexpr size_t kMaxWholeFileSize = size_t{64} << 20;
// Reads a whole regular file; a file larger than `limit` is refused (and reported) unread.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                   size_t limit = kMaxWholeFileSize);
// Replaces `path` by the bytes in one step, creating missing folders, so an interrupted save
// never destroys the file that was there: the bytes go to a fresh temporary in the same folder
// (created exclusively, never through a link), which is synced and renamed over `path`, and the
// folder is synced. The new file keeps the old one's mode and, where the process may set it,
// its owner. A read-only file is refused. A link the user made (or the system, in a folder only
// the system may change) is followed once and the file it names is replaced beside itself; a
// link anyone else made is refused. A device or a pipe is written to as it is, never replaced;
// anything else that is not a regular file is refused.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
// Why the last failed WriteFileAtomically failed, in words a player understands ("disk full").
std::string LastSaveFailure();
// A save's temporary is named kTemporaryPrefix, eight letters or digits, kTemporarySuffix: short
// whatever the target's name, and a name no file of the programs' own takes.
constexpr const char* kTemporaryPrefix = ".pellorin-save-";
constexpr const char* kTemporarySuffix = ".tmp";
bool IsSaveTemporaryName(const std::string& name);
// Removes the temporaries interrupted saves left in `folder` (older than a few minutes, so a save
// still under way in the other program keeps its own); returns how many went.
int RemoveLeftoverTemporaries(const std::string& folder);
// Writes one line to the standard error stream.
void WriteErrorLine(const std::string& line);
