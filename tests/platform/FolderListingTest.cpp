// The folder listings case-blind lookups keep for the run: whatever the program itself or
// another program changes in a folder, the next lookup sees; a relative path is looked up in the
// current folder of the moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/kernel.h"
#include "support/Harness.h"

namespace {

TEST(FolderListings, WhatTheProgramItselfChangesShowsInTheNextLookup) {
    TempFolder folder;
    const std::string root = folder.Path() + "/";
    const auto lookUp = [&root](const std::string& name) { return ResolvePath(root + name); };
    // Each lookup before a change has read the folders it went through.
    EXPECT_EQ(lookUp("SAVES\\a.txt"), root + "SAVES/a.txt");

    ASSERT_TRUE(CreateDirectory(root + "saves"));
    EXPECT_EQ(lookUp("SAVES\\a.txt"), root + "saves/a.txt");

    ASSERT_TRUE(WriteFileAtomically(root + "saves/Game.inf", "g", 1));
    EXPECT_EQ(lookUp("SAVES\\GAME.INF"), root + "saves/Game.inf");

    ASSERT_TRUE(WriteFileAtomically(root + "saves/Moved.inf", "m", 1));
    EXPECT_EQ(lookUp("Saves\\MOVED.INF"), root + "saves/Moved.inf");
    ASSERT_TRUE(DeleteFile(root + "saves/Game.inf"));
    EXPECT_EQ(lookUp("Saves\\GAME.INF"), root + "saves/GAME.INF");

    ASSERT_TRUE(DeleteFile(root + "saves/Moved.inf"));
    EXPECT_EQ(lookUp("Saves\\MOVED.INF"), root + "saves/MOVED.INF");

    HostFile log;
    ASSERT_TRUE(log.Open(root + "saves/Log.txt", HostFile::Mode::Append));
    EXPECT_EQ(lookUp("SAVES\\LOG.TXT"), root + "saves/Log.txt");
}

TEST(FolderListings, WhatAnotherProgramAddsIsFoundByTheNextLookup) {
    TempFolder folder;
    WriteTextFile(folder / "Levels/OLD.map", "m");
    // A folder last changed a while ago, so its time stamp vouches for the listing read now.
    const timespec aMinuteAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "Levels").c_str(), aMinuteAgo, 0), 0);
    EXPECT_EQ(ResolvePath(folder.Path() + "/levels/new.map"), folder / "Levels/new.map");
    WriteTextFile(folder / "Levels/NEW.map", "m"); // as the editor, running beside, saves it
    EXPECT_EQ(ResolvePath(folder.Path() + "/levels/new.map"), folder / "Levels/NEW.map");
    EXPECT_EQ(ResolvePath(folder.Path() + "/levels/old.map"), folder / "Levels/OLD.map");
}

TEST(FolderListings, ARelativePathIsLookedUpInTheCurrentFolderOfTheMoment) {
    TempFolder first;
    TempFolder second;
    WriteTextFile(first / "Modes/StartMenu.lay", "a");
    WriteTextFile(second / "modes/startmenu.LAY", "b");
    const std::string start = GetCurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectory(first.Path()));
    EXPECT_EQ(ResolvePath("MODES\\STARTMENU.lay"), "Modes/StartMenu.lay");
    ASSERT_EQ(::chdir(second.Path().c_str()), 0);
    EXPECT_EQ(ResolvePath("MODES\\STARTMENU.lay"), "modes/startmenu.LAY");
    ASSERT_TRUE(SetCurrentDirectory(start));
}

} // namespace
