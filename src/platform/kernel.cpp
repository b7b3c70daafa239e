// Clock, sleep and files for the engine, with its "\"-separated, case-blind paths.
#include "platform/kernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <strings.h>

#include "platform/Backend.h"
#include "platform/Surface.h"

void Sleep(uint32_t milliseconds) {
    // A real display shows the front buffer continuously; here it reaches the screen whenever
    // the program pauses.
    if (DisplayDevice* display = CurrentDisplayDevice()) display->PresentPendingFrame();
    CurrentBackend().Sleep(milliseconds);
}

bool QueryPerformanceFrequency(uint64_t& frequency) {
    frequency = CurrentBackend().PerformanceFrequency();
    return frequency != 0;
}

bool QueryPerformanceCounter(uint64_t& counter) {
    counter = CurrentBackend().PerformanceCounter();
    return counter != 0;
}

uint32_t GetTickCount() { return CurrentBackend().TickCount(); }

void ExitProcess(int code) {
    CurrentBackend().ExitProcess(code);
    std::abort(); // a backend that returned from ExitProcess would be a fault
}

namespace {

#ifdef PELLORIN_DATA_FROM_PROGRAMS
constexpr char kDataFromPrograms[] = PELLORIN_DATA_FROM_PROGRAMS;
#else
constexpr char kDataFromPrograms[] = "";
#endif
// A file every start reads, so a folder that has it holds the program's data.
constexpr char kDataMarker[] = "game.dat";

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool Exists(const std::string& hostPath) {
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0;
}

// ---- Folder listings ----
// Case-blind lookups match each component of a path against its folder's entries. A start looks
// up thousands of names in a handful of folders, so each folder is read once and its names kept
// for the run, by the folder's absolute path. The program's own changes to a folder forget its
// listing (ForgetListings). A name the listing lacks may have come since from another program
// (the editor saving beside the game, a player adding a file): then the folder's time stamp
// tells whether the listing is still what the folder holds.
struct FolderListing {
    bool readable = false;
    std::vector<std::string> names;
    timespec modified{};
    // Read so soon after the folder last changed that a change in the same tick of the file
    // system's clock would leave the time stamp as it was: the stamp cannot vouch for it.
    bool racy = true;
};
std::map<std::string, FolderListing> folderListings;
// Longer than the tick of the time stamps of the file systems the program runs from.
constexpr long kTimeStampTickNs = 20'000'000;

FolderListing ReadListing(const std::string& key) {
    FolderListing listing;
    DIR* dir = ::opendir(key.c_str());
    if (!dir) return listing;
    listing.readable = true;
    struct stat info;
    timespec now{};
    if (::fstat(::dirfd(dir), &info) == 0 && ::clock_gettime(CLOCK_REALTIME, &now) == 0) {
        listing.modified = info.st_mtim;
        const long long sinceNs = (now.tv_sec - info.st_mtim.tv_sec) * 1'000'000'000LL +
                                  (now.tv_nsec - info.st_mtim.tv_nsec);
        listing.racy = sinceNs < kTimeStampTickNs;
    }
    while (dirent* entry = ::readdir(dir))
        listing.names.emplace_back(entry->d_name);
    ::closedir(dir);
    return listing;
}

// Whether the folder still holds what `listing` says.
bool StillCurrent(const std::string& key, const FolderListing& listing) {
    struct stat info;
    if (listing.racy || ::stat(key.c_str(), &info) != 0) return false;
    return info.st_mtim.tv_sec == listing.modified.tv_sec &&
           info.st_mtim.tv_nsec == listing.modified.tv_nsec;
}

// One key a folder: absolute, without "." components or doubled slashes.
std::string ListingKey(const std::string& hostPath) {
    const bool absolute = !hostPath.empty() && hostPath[0] == '/';
    std::string key;
    for (const std::string& part :
         SplitComponents(absolute ? hostPath : GetCurrentDirectory() + "/" + hostPath))
        if (part != ".") key += "/" + part;
    return key.empty() ? "/" : key;
}

const std::string* FindInListing(const FolderListing& listing, const std::string& name) {
    for (const std::string& entry : listing.names)
        if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return &entry;
    return nullptr;
}

// The entry at `hostPath` was created, replaced or removed: the listing of its folder, and its
// own if it is a folder, no longer hold.
void ForgetListings(const std::string& hostPath) {
    const std::string key = ListingKey(hostPath);
    folderListings.erase(key);
    const size_t slash = key.find_last_of('/');
    folderListings.erase(slash == 0 ? "/" : key.substr(0, slash));
}

// Whether `folder` ("" for the current one) has an entry named `name` ignoring letter case, with
// `match` set to the entry's own spelling; nullopt when the folder cannot be read.
std::optional<bool> MatchInFolder(const std::string& folder, const std::string& name,
                                  std::string& match) {
    const std::string key = ListingKey(folder.empty() ? "." : folder);
    auto known = folderListings.find(key);
    if (known == folderListings.end())
        known = folderListings.emplace(key, ReadListing(key)).first;
    else if (!FindInListing(known->second, name) && !StillCurrent(key, known->second))
        known->second = ReadListing(key);
    match = name;
    if (!known->second.readable) return std::nullopt;
    const std::string* found = FindInListing(known->second, name);
    if (found) match = *found;
    return found != nullptr;
}

} // namespace

namespace {

// The host path of an engine path, case-blind, with no player folder involved.
std::string ResolveHostPath(const std::string& path) {
    if (path.empty()) return path;
    const bool absolute = path[0] == '/' || path[0] == '\\';
    std::string direct = path;
    for (char& c : direct)
        if (c == '\\') c = '/';
    if (Exists(direct)) return direct;

    std::string resolved = absolute ? "/" : "";
    bool stillExists = true;
    for (const std::string& part : SplitComponents(path)) {
        std::string next = part;
        std::optional<bool> listed;
        if (stillExists && part != "." && part != "..") listed = MatchInFolder(resolved, part, next);
        std::string candidate = resolved.empty() || resolved == "/" ? resolved + next
                                                                       : resolved + "/" + next;
        // A folder's listing tells whether the entry is there; an unreadable one does not.
        if (stillExists) stillExists = listed ? *listed : Exists(candidate);
        resolved = candidate;
    }
    return resolved;
}

std::string programRoot; // canonical host paths; empty when writes stay beside the program
std::string playerRoot;

std::string Canonical(const std::string& folder) {
    char buffer[PATH_MAX];
    if (::realpath(folder.c_str(), buffer)) return buffer;
    return folder;
}

bool IsRelative(const std::string& path) {
    return !path.empty() && path[0] != '/' && path[0] != '\\';
}

// The player-folder twin of a relative engine path, or empty when there is no player folder or
// the current directory lies outside the program's folder (then the path is not the program's).
std::string PlayerTwin(const std::string& path) {
    if (playerRoot.empty() || !IsRelative(path)) return {};
    const std::string current = GetCurrentDirectory();
    if (current != programRoot && current.rfind(programRoot + "/", 0) != 0) return {};
    return playerRoot + current.substr(programRoot.size()) + "/" + path;
}

} // namespace

std::string ResolvePath(const std::string& path) {
    const std::string twin = PlayerTwin(path);
    if (!twin.empty()) {
        const std::string resolved = ResolveHostPath(twin);
        if (Exists(resolved)) return resolved;
    }
    return ResolveHostPath(path);
}

std::string ResolvePathForWriting(const std::string& path) {
    const std::string twin = PlayerTwin(path);
    return ResolveHostPath(twin.empty() ? path : twin);
}

void SetPlayerFolder(const std::string& programFolder, const std::string& playerFolder) {
    if (playerFolder.empty()) {
        programRoot.clear();
        playerRoot.clear();
        return;
    }
    programRoot = Canonical(programFolder);
    playerRoot = Canonical(playerFolder);
}

const std::string& PlayerFolder() { return playerRoot; }

bool FolderIsWritable(const std::string& folder) {
    return ::access(ResolveHostPath(folder).c_str(), W_OK | X_OK) == 0;
}

std::string DefaultPlayerFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // The desktop's rules ignore a relative XDG_DATA_HOME.
    if (data && data[0] == '/') return std::string(data) + "/pellorin";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/pellorin";
    return {};
}

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat info;
    return ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& path) {
    const std::string host = ResolvePathForWriting(path);
    ForgetListings(host);
    return ::unlink(host.c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
    const std::string host = ResolvePathForWriting(path);
    std::string partial;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '/') {
            if (!partial.empty() && !Exists(partial)) {
                if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
                ForgetListings(partial);
            }
        }
        if (i < host.size()) partial += host[i];
    }
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    const std::string source = ResolvePathForWriting(from);
    const std::string target = ResolvePathForWriting(to);
    ForgetListings(source);
    ForgetListings(target);
    return ::rename(source.c_str(), target.c_str()) == 0;
}

std::string GetCurrentDirectory() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return ".";
    return buffer;
}

bool SetCurrentDirectory(const std::string& path) {
    // Always a folder of the program's own tree, so paths inside it keep their player twins.
    return ::chdir(ResolveHostPath(path).c_str()) == 0;
}

std::string ProgramFolder(const char* argv0) {
    // The executable's own link is the reliable answer; argument 0 may be a bare name.
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string program;
    if (length > 0) {
        program.assign(buffer, static_cast<size_t>(length));
    } else if (argv0) {
        program = argv0;
    }
    const size_t slash = program.find_last_of('/');
    if (slash == std::string::npos) return GetCurrentDirectory();
    const std::string folder = slash == 0 ? "/" : program.substr(0, slash);
    // An installed copy keeps its programs and its data in separate folders (the build sets
    // where, relative to the programs); a folder with the data beside the programs wins.
    const std::string installed = folder + "/" + kDataFromPrograms;
    if (kDataFromPrograms[0] != '\0' && !Exists(folder + "/" + kDataMarker) &&
        Exists(installed + "/" + kDataMarker))
        return Canonical(installed);
    return folder;
}

namespace {

// Adds the entries of one host folder that no earlier entry names (ignoring letter case).
void AppendListing(const std::string& host, std::vector<DirectoryEntry>& entries) {
    DIR* dir = ::opendir(host.c_str());
    if (!dir) return;
    const size_t earlier = entries.size();
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const bool hidden = std::any_of(
            entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(earlier),
            [&](const DirectoryEntry& e) { return ::strcasecmp(e.name.c_str(), entry->d_name) == 0; });
        if (hidden) continue;
        struct stat info;
        const std::string full = host + "/" + entry->d_name;
        const bool isDirectory = ::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries.push_back({entry->d_name, isDirectory});
    }
    ::closedir(dir);
}

} // namespace

std::vector<DirectoryEntry> ListDirectory(const std::string& path) {
    std::vector<DirectoryEntry> entries;
    const std::string folder = path.empty() ? "." : path;
    const std::string twin = PlayerTwin(folder);
    if (!twin.empty()) AppendListing(ResolveHostPath(twin), entries);
    AppendListing(ResolveHostPath(folder), entries);
    return entries;
}

namespace {

// Prepares a write into the player folder: its folders exist, and a file changed in place
// starts as a copy of the shipped one, so a table or mission is never half the player's.
void PrepareWrite(const std::string& path, const std::string& host, bool changesInPlace) {
    if (PlayerTwin(path).empty()) return;
    const size_t slash = host.find_last_of('/');
    if (slash != std::string::npos && slash > 0) CreateDirectory(host.substr(0, slash));
    if (!changesInPlace || Exists(host)) return;
    std::vector<uint8_t> shipped;
    const std::string source = ResolveHostPath(path);
    if (source != host && ReadWholeFile(source, shipped))
        WriteFileAtomically(host, shipped.data(), shipped.size());
}

} // namespace

bool HostFile::Open(const std::string& path, Mode mode) {
    Close();
    const bool writes = mode != Mode::Read;
    const std::string host = writes ? ResolvePathForWriting(path) : ResolvePath(path);
    if (writes) PrepareWrite(path, host, mode == Mode::ReadWrite || mode == Mode::ReadWriteCreate);
    if (writes) ForgetListings(host);
    switch (mode) {
    case Mode::Read:
        file_ = std::fopen(host.c_str(), "rb");
        break;
    case Mode::ReadWrite:
        file_ = std::fopen(host.c_str(), "r+b");
        break;
    case Mode::ReadWriteCreate:
        file_ = std::fopen(host.c_str(), "r+b");
        if (!file_ && errno == ENOENT) file_ = std::fopen(host.c_str(), "w+b");
        break;
    case Mode::CreateTruncate:
        file_ = std::fopen(host.c_str(), "w+b");
        break;
    case Mode::Append:
        file_ = std::fopen(host.c_str(), "ab");
        break;
    }
    if (file_) {
        // A folder opens fine with fopen on Linux; the engine means regular files only.
        struct stat info;
        if (::fstat(::fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) Close();
    }
    return file_ != nullptr;
}

bool HostFile::Seek(int64_t offset) {
    return file_ && offset >= 0 && ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t HostFile::Size() {
    if (!file_) return -1;
    struct stat info;
    std::fflush(file_);
    if (::fstat(::fileno(file_), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

size_t HostFile::Read(void* buffer, size_t count) {
    if (!file_ || count == 0) return 0;
    return std::fread(buffer, 1, count, file_);
}

bool HostFile::Write(const void* buffer, size_t count) {
    if (!file_) return false;
    return count == 0 || std::fwrite(buffer, 1, count, file_) == count;
}

bool HostFile::Close() {
    if (!file_) return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    HostFile file;
    if (!file.Open(path, HostFile::Mode::Read)) return false;
    const int64_t size = file.Size();
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

namespace {
int lastSaveErrno = 0;

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FailSave(const std::string& temporary) {
    lastSaveErrno = errno;
    std::remove(temporary.c_str());
    return false;
}
} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    const std::string host = ResolvePathForWriting(path);
    ForgetListings(host);
    const size_t slash = host.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    if (slash != std::string::npos && slash > 0 && !CreateDirectory(folder)) {
        lastSaveErrno = errno;
        return false;
    }
    const std::string temporary = host + kTemporarySuffix;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        lastSaveErrno = errno;
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = ok && std::fflush(file) == 0;
    ok = ok && ::fsync(::fileno(file)) == 0;
    const int writeErrno = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        errno = writeErrno;
        return FailSave(temporary);
    }
    if (std::rename(temporary.c_str(), host.c_str()) != 0) return FailSave(temporary);
    // The rename is only durable once the folder's own entry list is on disk.
    if (!SyncFolder(folder)) {
        lastSaveErrno = errno;
        return false;
    }
    return true;
}

std::string LastSaveFailure() {
    switch (lastSaveErrno) {
    case ENOSPC:
        return "disk full";
    case EDQUOT:
        return "disk quota exceeded";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "access denied";
    case EISDIR:
        return "a folder has the file's name";
    default:
        return std::strerror(lastSaveErrno);
    }
}

int RemoveLeftoverTemporaries(const std::string& folder) {
    const std::string suffix = kTemporarySuffix;
    int removed = 0;
    for (const DirectoryEntry& entry : ListDirectory(folder)) {
        const std::string& name = entry.name;
        if (entry.isDirectory || name.size() <= suffix.size() ||
            ::strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0)
            continue;
        // Through the engine path, so a leftover in the player folder goes too.
        if (DeleteFile(folder.empty() ? name : folder + "/" + name)) ++removed;
    }
    return removed;
}

void WriteErrorLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
