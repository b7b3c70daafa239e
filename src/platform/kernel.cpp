// Clock, sleep and files for the engine, with its "\"-separated, case-blind paths.
#include "platform/kernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ctime>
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

void (*refusalReporter)(const std::string&) = nullptr;
constexpr mode_t kNewFileMode = 0666; // the user's umask decides the rest

void ReportRefusal(const std::string& line) {
    if (refusalReporter) refusalReporter(line);
}

// Opens without waiting (a FIFO would block a plain open until someone writes to it, for ever
// if nobody does) and keeps the descriptor only for a regular file.
int OpenRegularFile(const std::string& host, int flags, bool reportRefusal) {
    const int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kNewFileMode);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (reportRefusal) ReportRefusal("Not a regular file, not read: " + host);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A write into the player folder finds the folders it mirrors there.
void CreatePlayerFolders(const std::string& path, const std::string& host) {
    if (PlayerTwin(path).empty()) return;
    const size_t slash = host.find_last_of('/');
    if (slash != std::string::npos && slash > 0) CreateDirectory(host.substr(0, slash));
}

} // namespace

void SetFileRefusalReporter(void (*report)(const std::string& line)) {
    refusalReporter = report;
}

bool HostFile::Open(const std::string& path, Mode mode) {
    Close();
    const bool writes = mode != Mode::Read;
    const std::string host = writes ? ResolvePathForWriting(path) : ResolvePath(path);
    if (writes) ForgetListings(host);
    if (writes) CreatePlayerFolders(path, host);
    int flags = O_RDONLY;
    const char* stdioMode = "rb";
    if (mode == Mode::Append) {
        flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW;
        stdioMode = "ab";
    } else if (mode == Mode::CreateNew) {
        flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
        stdioMode = "wb";
    }
    const int fd = OpenRegularFile(host, flags, !writes);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, stdioMode);
    if (!file_) ::close(fd);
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    HostFile file;
    if (!file.Open(path, HostFile::Mode::Read)) return false;
    const int64_t size = file.Size();
    if (size < 0) return false;
    if (static_cast<uint64_t>(size) > limit) {
        ReportRefusal("File too large, not read: " + ResolvePath(path) + " (" +
                      std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")");
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

namespace {

int lastSaveErrno = 0;
std::string lastSaveRefusal; // a reason no error number names

bool FailSave(int error) {
    lastSaveErrno = error;
    return false;
}

bool RefuseSave(const char* reason) {
    lastSaveRefusal = reason;
    return false;
}

constexpr size_t kTemporaryRandomLength = 8;
constexpr char kTemporaryAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Attempts at a fresh name before giving up (each clash is a one-in-2^47 chance).
constexpr int kTemporaryAttempts = 16;
// A pipe whose reader stops reading for this long ends the save.
constexpr int kWriteThroughWaitMs = 10000;

std::string NewTemporaryName() {
    uint8_t random[kTemporaryRandomLength];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Uniqueness is what matters here, not secrecy: the exclusive open refuses a clash.
        static uint64_t counter = 0;
        uint64_t seed = (static_cast<uint64_t>(::getpid()) << 32) ^ ++counter ^
                        static_cast<uint64_t>(std::time(nullptr));
        for (uint8_t& byte : random) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<uint8_t>(seed >> 56);
        }
    }
    std::string name = kTemporaryPrefix;
    for (const uint8_t byte : random)
        name += kTemporaryAlphabet[byte % (sizeof kTemporaryAlphabet - 1)];
    return name + kTemporarySuffix;
}

// A folder held open for one save: the temporary, the rename and the sync all name their files
// relative to it, so they happen in one folder whatever happens to its path meanwhile.
class SaveFolder {
  public:
    explicit SaveFolder(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~SaveFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_;
};

struct HostName {
    std::string folder;
    std::string name;
};

HostName SplitHostPath(const std::string& host) {
    const size_t slash = host.find_last_of('/');
    if (slash == std::string::npos) return {".", host};
    return {slash == 0 ? "/" : host.substr(0, slash), host.substr(slash + 1)};
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            const int polled = ::poll(&ready, 1, kWriteThroughWaitMs);
            if (polled == 0) errno = ETIMEDOUT;
            if (polled <= 0) return false;
            continue;
        }
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A device or a pipe takes the bytes as they are: there is nothing to rename over, and
// replacing it by a regular file would destroy what the name stands for (/dev/null, a pipe to
// another program). The open does not wait for a pipe's reader; a pipe nobody reads fails.
bool WriteThrough(const std::string& host, const struct stat& expected, bool followLink,
                  const void* data, size_t size) {
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(host.c_str(), flags);
    if (fd < 0) return errno == ENXIO ? RefuseSave("nobody reads the pipe") : FailSave(errno);
    struct stat info;
    if (::fstat(fd, &info) != 0 || info.st_dev != expected.st_dev ||
        info.st_ino != expected.st_ino) {
        ::close(fd);
        return RefuseSave("the file changed during the save");
    }
    const bool ok = WriteAll(fd, data, size);
    const int error = errno;
    ::close(fd);
    return ok || FailSave(error);
}

// Read-only by its mode bits (so even a process that may write anything refuses it), or not
// writable by this user.
bool IsReadOnly(const struct stat& info, int folder, const std::string& name) {
    constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((info.st_mode & kAnyWrite) == 0) return true;
    return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// The temporary takes the old file's mode and owner before it takes its name, so the file is
// never readable by more people than before, not even for a moment.
bool ReplaceFile(const SaveFolder& folder, const std::string& name, const struct stat* old,
                 const void* data, size_t size) {
    constexpr mode_t kPrivateMode = 0600;
    constexpr mode_t kModeBits = 07777;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
        temporary = NewTemporaryName();
        fd = ::openat(folder.Fd(), temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      old ? kPrivateMode : kNewFileMode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return FailSave(errno);
    bool ok = WriteAll(fd, data, size);
    if (ok && old) {
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Only a process with the right may give a file away; for others it becomes theirs.
        }
        ok = ::fchmod(fd, old->st_mode & kModeBits) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::renameat(folder.Fd(), temporary.c_str(), folder.Fd(), name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlinkat(folder.Fd(), temporary.c_str(), 0);
        return FailSave(error);
    }
    // The rename is only durable once the folder's own entry list is on disk.
    return ::fsync(folder.Fd()) == 0 || FailSave(errno);
}

// A link is followed when the user made it, or when the system did in a folder only the system
// may change (/dev/stdout): nobody else can have planted either.
bool MayFollowLink(const struct stat& link, const SaveFolder& folder) {
    if (link.st_uid == ::geteuid()) return true;
    struct stat info;
    return link.st_uid == 0 && ::fstat(folder.Fd(), &info) == 0 && info.st_uid == 0 &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Saves into the file `host` names; `viaLink` when `host` is the file a link named.
bool SaveInto(const std::string& host, bool viaLink, const void* data, size_t size) {
    const HostName target = SplitHostPath(host);
    if (target.name.empty()) return FailSave(EISDIR);
    const SaveFolder folder(target.folder);
    if (folder.Fd() < 0) return FailSave(errno);
    struct stat info;
    if (::fstatat(folder.Fd(), target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return FailSave(errno);
        return ReplaceFile(folder, target.name, nullptr, data, size);
    }
    if (S_ISLNK(info.st_mode)) {
        // A link planted under the target's name must not send the save elsewhere; a link of the
        // user's own is followed once, and what it names is saved as if named directly.
        if (viaLink) return RefuseSave("the link changed during the save");
        if (!MayFollowLink(info, folder)) return RefuseSave("the file is a link another user made");
        struct stat named;
        if (::stat(host.c_str(), &named) != 0)
            return errno == ENOENT ? RefuseSave("the link names no file") : FailSave(errno);
        if (S_ISCHR(named.st_mode) || S_ISFIFO(named.st_mode))
            return WriteThrough(host, named, true, data, size);
        char real[PATH_MAX];
        if (!::realpath(host.c_str(), real)) return FailSave(errno);
        return SaveInto(real, true, data, size);
    }
    if (S_ISDIR(info.st_mode)) return FailSave(EISDIR);
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
        return WriteThrough(host, info, false, data, size);
    if (!S_ISREG(info.st_mode)) return RefuseSave("not a regular file");
    if (IsReadOnly(info, folder.Fd(), target.name)) return RefuseSave("the file is read-only");
    return ReplaceFile(folder, target.name, &info, data, size);
}

} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    lastSaveErrno = 0;
    lastSaveRefusal.clear();
    const std::string host = ResolvePathForWriting(path);
    ForgetListings(host);
    const std::string folder = SplitHostPath(host).folder;
    if (folder != "." && folder != "/" && !CreateDirectory(folder)) return FailSave(errno);
    return SaveInto(host, false, data, size);
}

std::string LastSaveFailure() {
    if (!lastSaveRefusal.empty()) return lastSaveRefusal;
    switch (lastSaveErrno) {
    case ENOSPC:
        return "disk full";
    case EDQUOT:
        return "disk quota exceeded";
    case EFBIG:
        return "the file is too large to write";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "access denied";
    case EISDIR:
        return "a folder has the file's name";
    case ETIMEDOUT:
        return "the pipe's reader stopped reading";
    default:
        return std::strerror(lastSaveErrno);
    }
}

bool IsSaveTemporaryName(const std::string& name) {
    const std::string prefix = kTemporaryPrefix;
    const std::string suffix = kTemporarySuffix;
    if (name.size() != prefix.size() + kTemporaryRandomLength + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = name.substr(prefix.size(), kTemporaryRandomLength);
    return middle.find_first_not_of(kTemporaryAlphabet) == std::string::npos;
}

int RemoveLeftoverTemporaries(const std::string& folder) {
    // Far longer than any save takes, so a temporary the other program is writing stays.
    constexpr time_t kLeftoverAgeSeconds = 5 * 60;
    const time_t now = std::time(nullptr);
    int removed = 0;
    for (const DirectoryEntry& entry : ListDirectory(folder)) {
        if (entry.isDirectory || !IsSaveTemporaryName(entry.name)) continue;
        // Through the engine path, so a leftover in the player folder goes too.
        const std::string host =
            ResolvePathForWriting(folder.empty() ? entry.name : folder + "/" + entry.name);
        struct stat info;
        if (::lstat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            now - info.st_mtime < kLeftoverAgeSeconds)
            continue;
        ForgetListings(host);
        if (::unlink(host.c_str()) == 0) ++removed;
    }
    return removed;
}

void WriteErrorLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
