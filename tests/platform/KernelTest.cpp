// Files through the engine's path syntax: case-blind resolution, directory listing, safe saves.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>

#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "support/Harness.h"

namespace {

// Each engine path, with backslashes or slashes in any case, must resolve to the names as they are
// stored on disk.
TEST(ResolvePath, FindsExistingFoldersAndFilesWhateverTheirCase) {
    TempFolder folder;
    WriteTextFile(folder / "inf/game.inf", "saved");
    WriteTextFile(folder / "Levels/TUTORIAL.map", "m");
    const struct {
        const char* enginePath;
        const char* expected;
    } cases[] = {
        {"inf\\game.inf", "inf/game.inf"},
        {"Inf\\Game.INF", "inf/game.inf"},
        {"INF/game.inf", "inf/game.inf"},
        {"levels\\tutorial.MAP", "Levels/TUTORIAL.map"},
        // A new file in an existing folder reuses the folder's case and keeps its own.
        {"Inf\\Options.inf", "inf/Options.inf"},
        // Nothing exists: the path keeps the case it was given.
        {"Missing\\New.txt", "Missing/New.txt"},
    };
    // Each path is joined to the folder's own path, so only the engine part is matched without
    // regard to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enginePath);
        EXPECT_EQ(ResolvePath(folder.Path() + "/" + c.enginePath), folder / c.expected);
    }
}

// "inf" and "Inf" resolve to the one folder: the first save creates "inf", and the second finds it
// instead of making "Inf".
TEST(ResolvePath, OptionsAndSavedGameShareOneFolder) {
    TempFolder folder;
    InstallHeadlessBackend();
    const std::string start = GetCurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectory(folder.Path()));
    ASSERT_TRUE(WriteFileAtomically("inf\\game.inf", "g", 1));
    ASSERT_TRUE(WriteFileAtomically("Inf\\Options.inf", "o", 1));
    // The current folder is restored before the checks, so a failed check cannot leave it changed.
    SetCurrentDirectory(start);
    const std::vector<DirectoryEntry> top = ListDirectory(folder.Path());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "inf");
    EXPECT_TRUE(top[0].isDirectory);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : ListDirectory(folder / "inf")) names.push_back(entry.name);
    // Sorted, since the checks do not rely on the order of the listing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Options.inf", "game.inf"}));
}

// Two saves to one name leave a single file holding the second content.
TEST(WriteFileAtomically, ReplacesTheOldFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string path = folder / "inf/name.inf";
    ASSERT_TRUE(WriteFileAtomically(path, "first", 5));
    ASSERT_TRUE(WriteFileAtomically(path, "second", 6));
    EXPECT_EQ(ReadTextFile(path), "second");
    EXPECT_EQ(ListDirectory(folder / "inf").size(), 1u);
}

// A save onto a folder's name fails with its message and does not touch the other file.
TEST(WriteFileAtomically, AFailedSaveKeepsWhatWasThere) {
    TempFolder folder;
    const std::string path = folder / "scores.scr";
    ASSERT_TRUE(WriteFileAtomically(path, "kept", 4));
    // A folder standing where the file must go makes the save fail.
    const std::string occupied = folder / "occupied";
    ASSERT_TRUE(CreateDirectory(occupied));
    EXPECT_FALSE(WriteFileAtomically(occupied, "lost", 4));
    EXPECT_EQ(LastSaveFailure(), "a folder has the file's name");
    EXPECT_EQ(ReadTextFile(path), "kept");
}

// With a 2-byte file-size limit, the 4-byte write fails after the temporary exists. SIGXFSZ is
// ignored so the write returns an error instead of ending the process.
TEST(WriteFileAtomically, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    const std::string path = folder / "game.inf";
    ASSERT_TRUE(WriteFileAtomically(path, "kept", 4));
    // A file-size limit of two bytes makes the temporary's write fail after it was created.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    tiny.rlim_cur = 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool written = WriteFileAtomically(path, "lost", 4);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(LastSaveFailure(), "the file is too large to write");
    EXPECT_EQ(ReadTextFile(path), "kept");
    // The failed save removed its temporary: only game.inf remains.
    EXPECT_EQ(ListDirectory(folder.Path()).size(), 1u);
}

// Only names of prefix, 8 characters, suffix count as temporaries. Of those, only one aged 10
// minutes is removed; one aged 1 minute stays. Look-alikes aged 60 minutes all stay.
TEST(RemoveLeftoverTemporaries, RemovesOnlyOldTemporariesOfTheWritersOwnName) {
    TempFolder folder;
    const auto age = [](const std::string& path, std::chrono::minutes minutes) {
        std::filesystem::last_write_time(path,
                                         std::filesystem::file_time_type::clock::now() - minutes);
    };
    const std::string old = std::string(kTemporaryPrefix) + "Ab12Cd34" + kTemporarySuffix;
    const std::string fresh = std::string(kTemporaryPrefix) + "Zz98Yy76" + kTemporarySuffix;
    const std::string inf = folder / "inf/";
    WriteTextFile(inf + "game.inf", "saved");
    WriteTextFile(inf + old, "half");
    // Another program's save still under way, and files that only look like temporaries.
    WriteTextFile(inf + fresh, "writing");
    const std::string others[] = {"game.inf.tmp", "notes.tmp", ".pellorin-save-short.tmp"};
    for (const std::string& name : others)
        WriteTextFile(inf + name, "mine");
    for (const std::string& name : others)
        age(inf + name, std::chrono::minutes(60));
    age(inf + old, std::chrono::minutes(10));
    age(inf + fresh, std::chrono::minutes(1));
    // The folder named in upper case still finds "inf"; exactly one file is removed.
    EXPECT_EQ(RemoveLeftoverTemporaries(folder / "INF"), 1);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : ListDirectory(folder / "inf"))
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{fresh, ".pellorin-save-short.tmp", "game.inf",
                                               "game.inf.tmp", "notes.tmp"}));
    // A missing folder removes nothing and returns 0.
    EXPECT_EQ(RemoveLeftoverTemporaries(folder / "missing"), 0);
}

// CreateNew fails on an existing file, Append adds to it, and Read refuses a folder or a missing
// file.
TEST(HostFile, ReadsAppendsAndRefusesFolders) {
    TempFolder folder;
    HostFile file;
    ASSERT_TRUE(file.Open(folder / "log.txt", HostFile::Mode::CreateNew));
    ASSERT_TRUE(file.Write("ab", 2));
    file.Close();
    EXPECT_FALSE(file.Open(folder / "log.txt", HostFile::Mode::CreateNew));
    ASSERT_TRUE(file.Open(folder / "log.txt", HostFile::Mode::Append));
    ASSERT_TRUE(file.Write("cd", 2));
    file.Close();
    ASSERT_TRUE(file.Open(folder / "log.txt", HostFile::Mode::Read));
    // "ab" plus the appended "cd" make 4 bytes.
    EXPECT_EQ(file.Size(), 4);
    ASSERT_TRUE(file.Seek(3));
    char tail[4] = {};
    // After seeking to 3, a 4-byte read returns the one byte left, 'd'.
    EXPECT_EQ(file.Read(tail, sizeof tail), 1u);
    EXPECT_EQ(tail[0], 'd');
    file.Close();
    EXPECT_FALSE(file.Open(folder.Path(), HostFile::Mode::Read));
    EXPECT_FALSE(file.Open(folder / "missing", HostFile::Mode::Read));
}

TEST(HeadlessClock, AdvancesOnSleepAndOnEveryRead) {
    HeadlessBackend& backend = InstallHeadlessBackend();
    uint64_t frequency = 0, first = 0, second = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(frequency));
    QueryPerformanceCounter(first);
    QueryPerformanceCounter(second);
    // Each counter read advances the headless clock, so a second read is always later.
    EXPECT_GT(second, first);
    const uint32_t before = backend.NowMs();
    Sleep(250);
    // Sleep advances the clock by exactly the time asked for.
    EXPECT_EQ(backend.NowMs(), before + 250);
    // A busy wait on the tick count ends by itself.
    const uint32_t start = GetTickCount();
    // This loop ends only because every GetTickCount read moves the clock forward.
    while (GetTickCount() - start < 10) {
    }
}

} // namespace
