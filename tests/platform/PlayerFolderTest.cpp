// The player folder of an installed copy: reads look there first, writes land only there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "services/BlockFiles.h"
#include "support/Harness.h"

namespace {

// A shipped program folder, a player folder beside it, and the program folder made current.
class PlayerFolderTest : public ::testing::Test {
  protected:
    // Builds a shipped program folder holding Levels/TUTORIAL.map, Levels/STAR RAID.map and
    // Inf/Options.inf, plus a player folder holding only levels/tutorial.MAP. The player copy
    // differs from the shipped one only in letter case, so the tests show that names are matched
    // without regard to case. The program folder is made current before SetPlayerFolder, so the
    // relative backslash paths in the tests resolve inside it.
    void SetUp() override {
        InstallHeadlessBackend();
        // Kept so TearDown can put the process back where it was, since the current directory
        // outlives this fixture.
        home_ = GetCurrentDirectory();
        WriteTextFile(root_ / "program/Levels/TUTORIAL.map", "shipped tutorial");
        WriteTextFile(root_ / "program/Levels/STAR RAID.map", "shipped raid");
        WriteTextFile(root_ / "program/Inf/Options.inf", "shipped options");
        WriteTextFile(root_ / "player/levels/tutorial.MAP", "player tutorial");
        ASSERT_TRUE(SetCurrentDirectory(Program()));
        SetPlayerFolder(Program(), Player());
    }
    void TearDown() override {
        // Clears the redirection so later tests in the same process read and write the program
        // folder directly.
        SetPlayerFolder({}, {});
        SetCurrentDirectory(home_);
    }
    std::string Program() const { return root_ / "program"; }
    std::string Player() const { return root_ / "player"; }

    // Every path in a test is built beneath this folder, joined with operator/.
    TempFolder root_;
    std::string home_;
};

// Keeps the order of the entries, so tests can check which copy a listing puts first.
std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
    return names;
}

TEST_F(PlayerFolderTest, ThePlayersFileStandsInForTheShippedOneAndOthersStayShipped) {
    std::vector<uint8_t> bytes;
    // The request is spelled TUTORIAL.map with a backslash, yet it reads the player's
    // tutorial.MAP.
    ASSERT_TRUE(ReadWholeFile("Levels\\TUTORIAL.map", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "player tutorial");
    ASSERT_TRUE(ReadWholeFile("Levels\\STAR RAID.map", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "shipped raid");
    // Listing shows each name once, the player's first, from inside the folder too.
    EXPECT_EQ(Names(ListDirectory("Levels")),
              (std::vector<std::string>{"tutorial.MAP", "STAR RAID.map"}));
    // From inside Levels, "." still merges the shipped folder with the player's levels folder.
    ASSERT_TRUE(SetCurrentDirectory("Levels"));
    EXPECT_EQ(Names(ListDirectory(".")),
              (std::vector<std::string>{"tutorial.MAP", "STAR RAID.map"}));
    // A file only the shipped folder has is still found.
    EXPECT_TRUE(FileExists("STAR RAID.map"));
}

TEST_F(PlayerFolderTest, EveryKindOfWriteLandsInThePlayerFolderAndNothingShippedChanges) {
    // Neither folder has inf yet, so this write creates player/inf. The Options.inf write
    // afterwards reuses that directory through a case-blind match, which is why its copy ends up
    // under inf rather than Inf.
    ASSERT_TRUE(WriteFileAtomically("inf\\game.inf", "saved", 5));
    HostFile log;
    ASSERT_TRUE(log.Open("Log.txt", HostFile::Mode::Append));
    ASSERT_TRUE(log.Write("line", 4));
    log.Close();
    // Changing part of a shipped file starts from its bytes.
    WriteBlock("Inf\\Options.inf", "PLAYER", 0, 6);
    // Lands under the player's existing levels directory, as checked below.
    ASSERT_TRUE(CreateDirectory("Levels\\Drafts"));

    EXPECT_EQ(ReadTextFile(Player() + "/inf/game.inf"), "saved");
    EXPECT_EQ(ReadTextFile(Player() + "/Log.txt"), "line");
    // The shipped "shipped options" is 15 bytes, and 6 bytes at offset 0 replace "shippe", giving
    // "PLAYERd options".
    EXPECT_EQ(ReadTextFile(Player() + "/inf/Options.inf"), "PLAYERd options");
    EXPECT_TRUE(PathExists(Player() + "/levels/Drafts"));
    EXPECT_EQ(ReadTextFile(Program() + "/Inf/Options.inf"), "shipped options");
    // Sorted because listing order is not what is checked here: only Inf and Levels, with no
    // Log.txt or inf, may appear in the shipped folder.
    std::vector<std::string> shipped = Names(ListDirectory(Program()));
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(shipped, (std::vector<std::string>{"Inf", "Levels"}));
}

TEST_F(PlayerFolderTest, DeletingRemovesOnlyThePlayersCopy) {
    // Removes only player/levels/tutorial.MAP, after which reads fall back to the shipped copy.
    EXPECT_TRUE(DeleteFile("Levels\\TUTORIAL.map"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile("Levels\\TUTORIAL.map", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "shipped tutorial");
    // Fails because the player folder has no copy of this file, and the shipped file stays.
    EXPECT_FALSE(DeleteFile("Levels\\STAR RAID.map"));
    EXPECT_TRUE(PathExists(Program() + "/Levels/STAR RAID.map"));
}

TEST_F(PlayerFolderTest, PathsOutsideTheProgramFolderAndNoPlayerFolderAreUntouched) {
    const std::string elsewhere = root_ / "elsewhere.txt";
    // An absolute path outside the program folder is written where it names.
    ASSERT_TRUE(WriteFileAtomically(elsewhere, "x", 1));
    EXPECT_TRUE(PathExists(elsewhere));
    // With no player folder, the lowercase inf\game.inf matches the shipped Inf directory, and
    // reads see only shipped files.
    SetPlayerFolder({}, {});
    ASSERT_TRUE(WriteFileAtomically("inf\\game.inf", "beside", 6));
    EXPECT_EQ(ReadTextFile(Program() + "/Inf/game.inf"), "beside");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile("Levels\\TUTORIAL.map", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "shipped tutorial");
}

// Cases: an absolute XDG_DATA_HOME is used directly; when it is unset or relative, the path is
// built under HOME/.local/share; with neither set the result is empty.
TEST(DefaultPlayerFolder, FollowsTheDesktopsDataFolder) {
    // The value is copied because later setenv and unsetenv calls may invalidate the pointer
    // getenv returned; only its nullness is used afterwards.
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string keepData = savedData ? savedData : "";
    const struct {
        const char* data; // null: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/p", "/data/pellorin"},
        {nullptr, "/home/p", "/home/p/.local/share/pellorin"},
        {"relative", "/home/p", "/home/p/.local/share/pellorin"},
        {nullptr, "", ""},
    };
    const std::string keepHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        // Labels any failure with the expected path; the last case's label is empty.
        SCOPED_TRACE(c.expected);
        if (c.data)
            setenv("XDG_DATA_HOME", c.data, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(DefaultPlayerFolder(), c.expected);
    }
    setenv("HOME", keepHome.c_str(), 1);
    if (savedData)
        setenv("XDG_DATA_HOME", keepData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
