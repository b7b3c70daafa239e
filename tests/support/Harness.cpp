// Test support: temporary folders, small file helpers and child-process runs of program bodies.
#include "support/Harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// mkdtemp swaps the trailing XXXXXX in place for a unique suffix and creates the folder, so once
// the constructor returns the folder exists; when mkdtemp returns null the constructor throws and
// no TempFolder is made.
TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "pellorin-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

// The error_code overload keeps a removal failure from throwing out of a destructor; such a
// failure is ignored.
TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Binary mode returns the bytes as stored, so "\r\n" stays two characters; a file that cannot be
// opened yields an empty string.
std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void WriteTextFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool PathExists(const std::string& path) { return fs::exists(path); }

void CopyTree(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

ChildRun RunInChild(const std::string& folder, const HeadlessBackend::Options& options,
                    const std::function<void(HeadlessBackend&)>& script,
                    const std::function<void()>& body) {
    // Flushing every stdio stream before fork keeps buffered output from being written twice, once
    // by the parent and once by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    // In the child, a failed chdir ends it with code 99 before any backend exists; otherwise the
    // child ends through the backend with code 0 once the body returns.
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(99);
        HeadlessBackend& backend = InstallHeadlessBackend(options);
        if (script) script(backend);
        body();
        backend.ExitProcess(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit codes are decoded as a shell would report them: a normal exit gives its code, and the
    // backend's timeout code is also flagged as timedOut; a signal gives 128 + its number, so
    // SIGSEGV (11) gives 139; any other status leaves exitCode at -1.
    ChildRun run;
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.timedOut = run.exitCode == HeadlessBackend::kTimeoutExitCode;
    } else if (WIFSIGNALED(status)) {
        run.exitCode = 128 + WTERMSIG(status);
    }
    return run;
}

// Both macros are build-time definitions.
std::string RuntimeDir() { return PELLORIN_RUNTIME_DIR; }
std::string SourceDir() { return PELLORIN_SOURCE_DIR; }
