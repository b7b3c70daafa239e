// Clock, sleep and files for the engine, with its "\"-separated, case-blind paths.
#include "platform/kernel.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/Backend.h"
#include "platform/ddraw.h"

void Sleep(uint32_t milliseconds) {
    // A real display shows the front buffer continuously; here it reaches the screen whenever
    // the program pauses.
    if (DirectDraw* display = CurrentDirectDraw()) display->PresentPendingFrame();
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

// The entry of `folder` whose name equals `name` ignoring letter case, or `name` itself.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return name;
    std::string found = name;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string ResolvePath(const std::string& path) {
    if (path.empty()) return path;
    const bool absolute = path[0] == '/' || path[0] == '\\';
    std::string direct = path;
    for (char& c : direct)
        if (c == '\\') c = '/';
    if (Exists(direct)) return direct;

    std::string resolved = absolute ? "/" : "";
    bool stillExists = true;
    for (const std::string& part : SplitComponents(path)) {
        std::string next;
        if (part == "." || part == "..") {
            next = part;
        } else if (stillExists) {
            next = MatchInFolder(resolved, part);
        } else {
            next = part;
        }
        std::string candidate = resolved.empty() || resolved == "/" ? resolved + next
                                                                       : resolved + "/" + next;
        if (stillExists && !Exists(candidate)) stillExists = false;
        resolved = candidate;
    }
    return resolved;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat info;
    return ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& path) { return ::unlink(ResolvePath(path).c_str()) == 0; }

bool CreateDirectory(const std::string& path) {
    const std::string host = ResolvePath(path);
    std::string partial;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '/') {
            if (!partial.empty() && !Exists(partial) && ::mkdir(partial.c_str(), 0755) != 0 &&
                errno != EEXIST)
                return false;
        }
        if (i < host.size()) partial += host[i];
    }
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

std::string GetCurrentDirectory() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return ".";
    return buffer;
}

bool SetCurrentDirectory(const std::string& path) {
    return ::chdir(ResolvePath(path).c_str()) == 0;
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
    return slash == 0 ? "/" : program.substr(0, slash);
}

std::vector<DirectoryEntry> ListDirectory(const std::string& path) {
    std::vector<DirectoryEntry> entries;
    const std::string host = path.empty() ? "." : ResolvePath(path);
    DIR* dir = ::opendir(host.c_str());
    if (!dir) return entries;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info;
        const std::string full = host + "/" + entry->d_name;
        const bool isDirectory = ::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries.push_back({entry->d_name, isDirectory});
    }
    ::closedir(dir);
    return entries;
}

bool HostFile::Open(const std::string& path, Mode mode) {
    Close();
    const std::string host = ResolvePath(path);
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
std::string LastWriteFailure;

// Keeps the system's words for why the last atomic write failed, before cleanup can change errno.
bool WriteFailed() {
    LastWriteFailure = std::strerror(errno);
    return false;
}
} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    const std::string host = ResolvePath(path);
    const size_t slash = host.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !CreateDirectory(host.substr(0, slash)))
        return WriteFailed();
    const std::string temporary = host + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return WriteFailed();
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    if (!ok) WriteFailed();
    if (std::fclose(file) != 0 && ok) ok = WriteFailed();
    if (ok && std::rename(temporary.c_str(), host.c_str()) != 0) ok = WriteFailed();
    if (!ok) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

const std::string& LastWriteFailureText() { return LastWriteFailure; }
