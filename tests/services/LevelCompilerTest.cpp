// Tests of the level compiler (run as the built tool) and of the missions shipped with the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestFolder.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"

namespace {

// The compiler runs as a separate program from the build's tools folder, so these tests exercise
// its command line and exit status, not its code directly.
const std::string kLevelc = std::string(PELLORIN_TOOLS_DIR) + "/levelc";

// A level grid from its top rows, each padded with empty cells to 16 unless it is longer.
std::string Grid(std::vector<std::string> rows) {
    // Missing rows become empty strings and extra rows are dropped, so there are always kLevelRows
    // lines; Grid({"", ".A"}) gives an all-dot row, then ".A" with fourteen dots, then fourteen
    // more all-dot rows.
    rows.resize(kLevelRows);
    std::string text;
    for (std::string& row : rows) {
        // A row already kLevelCols long or longer is left as it is, so a case can put a comment or
        // stray text after a full row.
        if (row.size() < static_cast<size_t>(kLevelCols)) row.resize(kLevelCols, '.');
        text += row + "\n";
    }
    return text;
}

class LevelCompilerTest : public TestFolderTest {
  protected:
    static void WriteText(const std::string& path, const std::string& text) {
        // An ASSERT in a void helper returns only from the helper, so a failed write is reported
        // and the calling test goes on.
        ASSERT_TRUE(WriteFileAtomically(path, text.data(), text.size()));
    }
    static std::string ReadText(const std::string& path) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, bytes)) return {};
        return std::string(bytes.begin(), bytes.end());
    }
    // Runs levelc with the given arguments, its messages going to "levelc.err"; the exit code.
    static int Levelc(const std::string& arguments) {
        // The tool path is quoted so a folder with spaces still works. std::system returns a wait
        // status, not the exit code itself, which is enough because callers only compare it with
        // zero.
        return std::system(("\"" + kLevelc + "\" " + arguments + " 2>levelc.err").c_str());
    }
};

// Letters A to P become kinds 10 to 25, Q and R become 26 and 27, and ".123?$*!~#" become kinds 0
// to 9. A bare "level" line stores kNewLevelMarker and "level 5" stores marker 5.
TEST_F(LevelCompilerTest, CompilesEveryBlockCharacterAndDecompilesToTheSameText) {
    // Rows 2 and 4 hold all 18 cannons and row 6 the other kinds; none is above another.
    const std::string source =
        "mission SMALL ONE\norder 4\n\nlevel\n" +
        Grid({"", "ABCDEFGHIJKLMNOP", "", "QR..............", "", ".123?$*!~#......"}) +
        "\nlevel 5\n" + Grid({"#.......A.......", "1111111111111111"});
    WriteText("small.lvl", source);
    ASSERT_EQ(Levelc("-o out small.lvl"), 0) << ReadText("levelc.err");

    // ReadMission looks in a Levels folder under the current directory, so the test steps into
    // "out" to reach out/Levels/SMALL ONE.map, then steps back so later relative paths start from
    // the test folder.
    ASSERT_TRUE(SetCurrentDirectory("out"));
    tMissionLevels store{};
    uint8_t order = 0;
    ASSERT_TRUE(ReadMission("SMALL ONE", store, &order));
    ASSERT_TRUE(SetCurrentDirectory(".."));
    EXPECT_EQ(order, 4);
    EXPECT_EQ(int{store.count}, 2);
    for (int col = 1; col <= 16; ++col)
        EXPECT_EQ(LevelCell(store, 1, 2, col), 9 + col);
    EXPECT_EQ(LevelCell(store, 1, 4, 1), 26);
    EXPECT_EQ(LevelCell(store, 1, 4, 2), 27);
    for (int kind = 0; kind <= 9; ++kind)
        EXPECT_EQ(LevelCell(store, 1, 6, kind + 1), kind);
    EXPECT_EQ(store.Level(1).marker, kNewLevelMarker);
    EXPECT_EQ(store.Level(2).marker, 5);
    EXPECT_EQ(LevelCell(store, 2, 1, 9), 10);
    EXPECT_EQ(LevelCell(store, 2, 2, 16), 1);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile("out/Levels/SMALL ONE.map", bytes));
    // The file has the full fixed size even though only two level slots are used.
    EXPECT_EQ(bytes.size(), kMissionFileSize);

    ASSERT_EQ(Levelc("--decompile \"out/Levels/SMALL ONE.map\" back.lvl"), 0);
    EXPECT_EQ(ReadText("back.lvl"), source);
}

struct BadSource {
    const char* label;
    std::string text;
    const char* message; // a piece of what levelc must say
};

// Each broken source must give a non-zero exit and a message naming the place or the reason, and
// it must leave no "out" folder.
TEST_F(LevelCompilerTest, RefusesBrokenSourcesAndWritesNothing) {
    const std::string head = "mission BAD\norder 3\nlevel\n";
    std::string tooMany = "mission BAD\norder 3\n";
    // Twenty-one levels is one more than the limit the expected message names.
    for (int i = 0; i < 21; ++i)
        tooMany += "level\n" + Grid({"", ".A"});
    // In "short row" the substring drops the first padded row and its newline, leaving an
    // 8-character row before fifteen full ones. In "walled in, bomb out of reach" the bomb is two
    // rows below the cannon, so it cannot reach it, unlike the bunker accepted below.
    const BadSource cases[] = {
        {"stacked", head + Grid({"", "...A", "...M"}), "row 2, column 4 stands directly above"},
        {"last row",
         head + Grid({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ".......A"}),
         "row 16, column 8"},
        {"walled in", head + Grid({"###", "#A#", "###"}), "row 2, column 2 is walled in"},
        {"walled in, bomb out of reach", head + Grid({"###", "#A#", "###", "..*"}), "walled in"},
        {"unknown character", head + Grid({"..x"}), "unknown block character 'x' at column 3"},
        {"short row", head + "........\n" + Grid({}).substr(kLevelCols + 1) + "\n", "this one 8"},
        {"text after row", head + Grid({"................ 1"}), "only a ';' comment"},
        {"truncated level", head + "................\n", "ends after 1 of its 16 rows"},
        {"too many levels", tooMany, "at most 20 levels"},
        {"name leaves the folder", "mission ../UP\norder 3\n", "cannot be a mission file name"},
        {"order too big", "mission BAD\norder 256\n", "order byte must be 0 to 255"},
        {"no order", "mission BAD\n", "no \"order\" line"},
    };
    for (const BadSource& c : cases) {
        SCOPED_TRACE(c.label);
        WriteText("bad.lvl", c.text);
        EXPECT_NE(Levelc("-o out bad.lvl"), 0);
        EXPECT_NE(ReadText("levelc.err").find(c.message), std::string::npos)
            << ReadText("levelc.err");
        EXPECT_FALSE(DirectoryExists("out"));
    }
}

// The bomb at row 1, column 3 touches the cannon at row 2, column 2 diagonally and has an open
// cell to its right. The last row is a full grid row followed by a ';' comment.
TEST_F(LevelCompilerTest, AcceptsCannonsABlastCanReachAndCommentsAfterRows) {
    // The cannon is walled in, but the bomb touching its corner is open to the ball.
    WriteText("blast.lvl", "; a bunker\nmission BLAST\norder 2\nlevel\n" +
                               Grid({"##*.", "#A#.", "###.............  ; the fuse"}));
    ASSERT_EQ(Levelc("-o out blast.lvl"), 0) << ReadText("levelc.err");
    EXPECT_TRUE(FileExists("out/Levels/BLAST.map"));
}

// Both sources name the mission TWIN, so the whole run fails and not even the first source's
// mission is written.
TEST_F(LevelCompilerTest, RefusesTwoSourcesForOneMission) {
    const std::string source = "mission TWIN\norder 2\nlevel\n" + Grid({".A"});
    WriteText("a.lvl", source);
    WriteText("b.lvl", source);
    EXPECT_NE(Levelc("-o out a.lvl b.lvl"), 0);
    EXPECT_FALSE(DirectoryExists("out"));
}

// The shipped missions, as the build put them into the runtime folder.
class ShippedMissionsTest : public ::testing::Test {
  protected:
    // Scanning and loading missions work from the current directory, so the fixture moves into the
    // runtime folder, and TearDown returns to the saved one for later tests.
    void SetUp() override {
        home_ = GetCurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectory(PELLORIN_RUNTIME_DIR));
    }
    void TearDown() override { SetCurrentDirectory(home_); }
    std::string home_;
};

TEST_F(ShippedMissionsTest, TutorialComesFirstAndTheDemonstrationMissionsAreThere) {
    tMissionsInfo list;
    ScanMissions(list);
    ASSERT_GE(list.Count(), 6);
    EXPECT_LE(list.Count(), 8);
    EXPECT_EQ(list.Entry(1).name, "TUTORIAL");
    std::vector<std::string> names;
    for (int i = 1; i <= list.Count(); ++i)
        names.push_back(list.Entry(i).name);
    for (const char* demo : {"STAR RAID", "INVASION", "NEMESIS"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), demo), names.end()) << demo;
    }
}

TEST_F(ShippedMissionsTest, EveryLevelIsPlayableAndFollowsTheCannonRule) {
    tMissionsInfo list;
    ScanMissions(list);
    for (int i = 1; i <= list.Count(); ++i) {
        // LoadMissionLevels takes its mission from the global CurrentMission and fills the global
        // MissionLevels, so the name has to be set first.
        CurrentMission = list.Entry(i).name;
        LoadMissionLevels();
        SCOPED_TRACE(CurrentMission);
        // The demonstration plays one of the levels from 2 on, so every mission has two at least.
        EXPECT_GE(int{MissionLevels.count}, CurrentMission == "TUTORIAL" ? 3 : 5);
        for (int level = 1; level <= MissionLevels.count; ++level) {
            const tLevelRecord& record = MissionLevels.Level(level);
            int cannons = 0;
            for (int row = 1; row <= kLevelRows; ++row) {
                for (int col = 1; col <= kLevelCols; ++col) {
                    const uint8_t kind = record.Cell(row, col);
                    EXPECT_LE(kind, kMaxBlockKind);
                    if (!IsCannonKind(kind)) continue;
                    ++cannons;
                    // Only cannon cells are checked for placement, and a failure names the level,
                    // row and column.
                    EXPECT_EQ(CheckCannonPlacement(record, row, col), CannonPlacement::Allowed)
                        << "level " << level << " row " << row << " col " << col;
                }
            }
            EXPECT_GT(cannons, 0) << "level " << level;
        }
    }
}

} // namespace
