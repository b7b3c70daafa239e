// Files through the engine's path syntax: case-blind resolution, directory listing, safe saves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "support/Harness.h"

namespace {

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enginePath);
        EXPECT_EQ(ResolvePath(folder.Path() + "/" + c.enginePath), folder / c.expected);
    }
}

TEST(ResolvePath, OptionsAndSavedGameShareOneFolder) {
    TempFolder folder;
    InstallHeadlessBackend();
    const std::string start = GetCurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectory(folder.Path()));
    ASSERT_TRUE(WriteFileAtomically("inf\\game.inf", "g", 1));
    ASSERT_TRUE(WriteFileAtomically("Inf\\Options.inf", "o", 1));
    SetCurrentDirectory(start);
    const std::vector<DirectoryEntry> top = ListDirectory(folder.Path());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "inf");
    EXPECT_TRUE(top[0].isDirectory);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : ListDirectory(folder / "inf")) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Options.inf", "game.inf"}));
}

TEST(WriteFileAtomically, ReplacesTheOldFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string path = folder / "inf/name.inf";
    ASSERT_TRUE(WriteFileAtomically(path, "first", 5));
    ASSERT_TRUE(WriteFileAtomically(path, "second", 6));
    EXPECT_EQ(ReadTextFile(path), "second");
    EXPECT_EQ(ListDirectory(folder / "inf").size(), 1u);
}

TEST(WriteFileAtomically, AFailedSaveKeepsWhatWasThere) {
    TempFolder folder;
    const std::string path = folder / "scores.scr";
    ASSERT_TRUE(WriteFileAtomically(path, "kept", 4));
    // A folder standing where the temporary file must go makes the save fail early.
    ASSERT_TRUE(CreateDirectory(path + ".tmp"));
    EXPECT_FALSE(WriteFileAtomically(path, "lost", 4));
    EXPECT_EQ(ReadTextFile(path), "kept");
}

TEST(WriteFileAtomically, AFullDiskFailsWithItsReasonAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder / "game.inf";
    ASSERT_TRUE(WriteFileAtomically(path, "kept", 4));
    // Every write through the temporary's name lands on a device that is always full.
    ASSERT_EQ(::symlink("/dev/full", (path + kTemporarySuffix).c_str()), 0);
    EXPECT_FALSE(WriteFileAtomically(path, "lost", 4));
    EXPECT_EQ(LastSaveFailure(), "disk full");
    EXPECT_EQ(ReadTextFile(path), "kept");
    EXPECT_FALSE(PathExists(path + kTemporarySuffix));
}

TEST(RemoveLeftoverTemporaries, RemovesOnlyTheTemporariesOfInterruptedSaves) {
    TempFolder folder;
    WriteTextFile(folder / "inf/game.inf", "saved");
    WriteTextFile(folder / "inf/game.inf.tmp", "half");
    WriteTextFile(folder / "inf/Options.inf.TMP", "half");
    WriteTextFile(folder / "inf/notes.txt", "mine");
    ASSERT_TRUE(CreateDirectory(folder / "inf/kept.tmp"));
    EXPECT_EQ(RemoveLeftoverTemporaries(folder / "INF"), 2);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : ListDirectory(folder / "inf")) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"game.inf", "kept.tmp", "notes.txt"}));
    EXPECT_EQ(RemoveLeftoverTemporaries(folder / "missing"), 0);
}

TEST(HostFile, ReadsWritesAndRefusesFolders) {
    TempFolder folder;
    HostFile file;
    ASSERT_TRUE(file.Open(folder / "block.bin", HostFile::Mode::ReadWriteCreate));
    ASSERT_TRUE(file.Seek(4));
    ASSERT_TRUE(file.Write("ab", 2));
    EXPECT_EQ(file.Size(), 6);
    ASSERT_TRUE(file.Seek(5));
    char tail[4] = {};
    EXPECT_EQ(file.Read(tail, sizeof tail), 1u);
    EXPECT_EQ(tail[0], 'b');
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
    EXPECT_GT(second, first);
    const uint32_t before = backend.NowMs();
    Sleep(250);
    EXPECT_EQ(backend.NowMs(), before + 250);
    // A busy wait on the tick count ends by itself.
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < 10) {
    }
}

} // namespace
