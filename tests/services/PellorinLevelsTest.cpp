// pellorin-levels, run as the built tool: missions to text and back, the check of their levels,
// broken texts, where an import goes; and the missions shipped with the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "support/Harness.h"
#include "support/TestFolder.h"

namespace {

const std::string kRuntime = PELLORIN_RUNTIME_DIR;
const std::string kTool = kRuntime + "/pellorin-levels";
// The exit code of a finished child, from std::system's wait status.
constexpr int kExitCodeShift = 8;
constexpr int kShippedMissions = 7;

// A level grid from its top rows, each padded with empty cells to 16 unless it is longer.
std::string Grid(std::vector<std::string> rows) {
    rows.resize(kLevelRows);
    std::string text;
    for (std::string& row : rows) {
        if (row.size() < static_cast<size_t>(kLevelCols)) row.resize(kLevelCols, '.');
        text += row + "\n";
    }
    return text;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// The files of a folder, sorted.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : ListDirectory(folder))
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

class PellorinLevelsTest : public TestFolderTest {
  protected:
    // Runs `tool` (by default the built one) in the current folder; its output goes to
    // "out.txt", its messages to "err.txt"; returns its exit code.
    static int Levels(const std::string& arguments, const std::string& tool = kTool) {
        const int status =
            std::system(("\"" + tool + "\" " + arguments + " >out.txt 2>err.txt").c_str());
        return status >> kExitCodeShift;
    }
    static void Put(const std::string& path, const std::string& text) {
        ASSERT_TRUE(WriteFileAtomically(path, text.data(), text.size()));
    }
    static std::string Out() { return ReadTextFile("out.txt"); }
    static std::string Err() { return ReadTextFile("err.txt"); }
    // A mission file of `levels` as given, written byte by byte as another program might.
    static void WriteMap(const std::string& path, int32_t count, uint8_t order,
                         const std::vector<tLevelRecord>& levels) {
        tMissionFile file{};
        file.order = order;
        file.store.count = count;
        std::memcpy(file.store.levels, levels.data(), levels.size() * sizeof(tLevelRecord));
        ASSERT_TRUE(WriteFileAtomically(path, &file, sizeof file));
    }
    // Everything but the tool's own output files.
    static std::vector<std::string> Written() {
        std::vector<std::string> names = Listing(".");
        std::erase_if(names, [](const std::string& n) { return n == "out.txt" || n == "err.txt"; });
        return names;
    }
};

TEST_F(PellorinLevelsTest, ReadsEveryBlockCharacterAndWritesTheSameTextBack) {
    // Rows 2 and 4 hold all 18 cannons and row 6 the other kinds; none is above another.
    const std::string text =
        "mission SMALL ONE\norder 4\n\nlevel\n" +
        Grid({"", "ABCDEFGHIJKLMNOP", "", "QR..............", "", ".123?$*!~#......"}) +
        "\nlevel 5\n" + Grid({"#.......A.......", "1111111111111111"});
    Put("small.lvl", text);
    ASSERT_EQ(Levels("import small.lvl \"small one.map\""), 0) << Err();

    tMissionLevels store{};
    uint8_t order = 0;
    ASSERT_TRUE(ReadMissionFile("small one.map", store, &order));
    EXPECT_EQ(Bytes("small one.map").size(), kMissionFileSize);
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

    // Without OUT the text is named after the mission, in lower case, in the current folder.
    ASSERT_EQ(Levels("export \"small one.map\""), 0) << Err();
    EXPECT_EQ(ReadTextFile("small one.lvl"), text);
    EXPECT_NE(Out().find("small one.lvl"), std::string::npos) << Out();
}

struct CheckCase {
    const char* label;
    const char* order;
    std::string levels;  // the text's levels, after its mission and order lines
    int line;            // where the finding is, in the text; 0 for the mission as a whole
    const char* finding; // what check must say
};

// Each finding on a small level, read as text and as the mission file made from it. The line
// of a level's finding is the line of its "level" keyword (the third line here).
TEST_F(PellorinLevelsTest, CheckReportsWhatMakesALevelUnplayableOrUnfair) {
    std::vector<std::string> lastRow(kLevelRows);
    lastRow.back() = ".......A";
    const CheckCase cases[] = {
        {"empty", "3", "level\n" + Grid({}), 3,
         "level 1: the level is empty: the game clears it at once"},
        {"no cannon", "3", "level\n" + Grid({"111"}), 3,
         "level 1: no cannon: the game clears the level at once"},
        {"bottom row", "3", "level\n" + Grid(lastRow), 3,
         "level 1: cannon at row 16, column 8 stands in the bottom row"},
        {"above another", "3", "level\n" + Grid({"", "...A", "...M"}), 3,
         "level 1: cannon at row 2, column 4 stands directly above another cannon"},
        {"walled in", "3", "level\n" + Grid({"###", "#A#", "###"}), 3,
         "level 1: cannon at row 2, column 2 is walled in: no ball or blast can reach it"},
        // The outer bomb's blast sets off the bomb inside, whose blast stops short of the
        // cannon: the ball itself never gets in.
        {"walled in beyond a chain of blasts", "3", "level\n" + Grid({"#####", "#A.*#", "####*"}),
         3, "level 1: cannon at row 2, column 2 is walled in: no ball or blast can reach it"},
        {"second level", "3", "level\n" + Grid({"A"}) + "level\n" + Grid({"1"}), 20,
         "level 2: no cannon: the game clears the level at once"},
        {"order", "0", "level\n" + Grid({"A"}), 0,
         "order byte 0: the mission list shows only missions of order 1 to 15"},
        {"no levels", "3", "", 0, "the mission has no levels: the game reports it as empty"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.label);
        Put("case.lvl", std::string("mission CASE\norder ") + c.order + "\n" + c.levels);
        EXPECT_EQ(Levels("check case.lvl"), 1) << Err();
        const std::string where =
            c.line > 0 ? "case.lvl:" + std::to_string(c.line) + ": " : "case.lvl: ";
        EXPECT_EQ(Out(), where + c.finding + "\n");

        // The same mission as its file (import warns of the finding and writes it): findings
        // name the file and the level.
        ASSERT_EQ(Levels("import --force case.lvl case.map"), 0) << Err();
        EXPECT_NE(Err().find("warning: " + std::string(c.finding)), std::string::npos) << Err();
        EXPECT_EQ(Levels("check case.map"), 1);
        EXPECT_EQ(Out(), "case.map: " + std::string(c.finding) + "\n");
    }
}

TEST_F(PellorinLevelsTest, CheckPassesPlayableLevelsAndLooksAtNoSlotBeyondTheCount) {
    // The cannon is walled in, but the bomb touching its corner is open to the ball; a ';'
    // comment may follow a grid row.
    Put("blast.lvl", "; a bunker\nmission BLAST\norder 2\nlevel\n" +
                         Grid({"##*.", "#A#.", "###.............  ; the fuse"}));
    EXPECT_EQ(Levels("check blast.lvl"), 0) << Out() << Err();
    EXPECT_EQ(Out(), "blast.lvl: 1 level, nothing found\n");

    // Level 2 lies beyond the count of 1: its unknown kinds and stacked cannons are never played.
    tLevelRecord good{}, junk{};
    good.Cell(5, 5) = kFirstCannonKind;
    std::memset(junk.cells, 200, sizeof junk.cells);
    junk.Cell(1, 1) = junk.Cell(2, 1) = kFirstCannonKind;
    WriteMap("ONE.map", 1, 3, {good, junk});
    EXPECT_EQ(Levels("check ONE.map blast.lvl"), 0) << Out();

    // Within the count the same slot is found out, and export refuses what the text cannot hold.
    WriteMap("TWO.map", 2, 3, {good, junk});
    EXPECT_EQ(Levels("check TWO.map"), 1);
    EXPECT_NE(Out().find("TWO.map: level 2: unknown block kind 200 at row 1, column 2, and 253 "
                         "more such cells"),
              std::string::npos)
        << Out();
    EXPECT_NE(Out().find("TWO.map: level 2: cannon at row 1, column 1 stands directly above"),
              std::string::npos)
        << Out();
    EXPECT_EQ(Levels("export TWO.map two.lvl"), 1);
    EXPECT_NE(Err().find("level 2: unknown block kind 200"), std::string::npos) << Err();
    EXPECT_FALSE(FileExists("two.lvl"));

    // Every file is checked, and one with findings fails the run.
    EXPECT_EQ(Levels("check blast.lvl TWO.map ONE.map"), 1);
    EXPECT_NE(Out().find("blast.lvl: 1 level, nothing found"), std::string::npos) << Out();
    EXPECT_NE(Out().find("ONE.map: 1 level, nothing found"), std::string::npos) << Out();
}

struct BrokenText {
    const char* label;
    std::string text;
    const char* message; // what must be said, from the line number on
};

TEST_F(PellorinLevelsTest, RefusesABrokenTextWithItsLineAndWritesNothing) {
    const std::string head = "mission BAD\norder 3\nlevel\n";
    std::string tooMany = "mission BAD\norder 3\n";
    for (int i = 0; i < 21; ++i)
        tooMany += "level\n" + Grid({"", ".A"});
    const BrokenText cases[] = {
        {"unknown character", head + Grid({"", "..x"}),
         "5: error: expected a block character at column 3, found \"x\""},
        {"short row", head + "........\n" + Grid({}).substr(kLevelCols + 1),
         "4: error: expected grid row 1 of 16 characters, found 8"},
        {"text after a row", head + Grid({"................ 1"}),
         "4: error: expected the end of the grid row or a ';' comment"},
        {"level cut short", head + "................\n",
         "4: error: expected 16 grid rows for the level of line 3, found 1"},
        {"too many levels", tooMany, "343: error: expected at most 20 levels"},
        {"name that leaves the folder", "mission ../UP\norder 3\n",
         "1: error: expected a mission name that can be a file name"},
        {"order too big", "mission BAD\norder 256\n",
         "2: error: expected an order byte from 0 to 255"},
        {"no order", "mission BAD\n", "1: error: expected an \"order\" line"},
        {"unknown keyword", "mission BAD\norder 3\nlevle\n",
         "3: error: expected \"mission\", \"order\", \"level\""},
        {"stray bytes shown as codes",
         "mission BAD\norder 3\n\x9b"
         "2J\n",
         "3: error: expected \"mission\", \"order\", \"level\" or a ';' comment, found "
         "\"\\x9b2J\""},
        {"marker", head.substr(0, head.size() - 1) + " x\n", "3: error: expected a marker byte"},
    };
    for (const BrokenText& c : cases) {
        SCOPED_TRACE(c.label);
        Put("bad.lvl", c.text);
        EXPECT_EQ(Levels("import bad.lvl bad.map"), 1);
        EXPECT_NE(Err().find("bad.lvl:" + std::string(c.message)), std::string::npos) << Err();
        EXPECT_EQ(Levels("check bad.lvl"), 1);
        EXPECT_NE(Err().find("bad.lvl:" + std::string(c.message)), std::string::npos) << Err();
        EXPECT_EQ(Written(), std::vector<std::string>{"bad.lvl"});
    }
}

// The tool and its library copied into a program folder of the test's own, as a copy run from
// where it was unpacked.
class ImportDestinationTest : public PellorinLevelsTest {
  protected:
    void SetUp() override {
        PellorinLevelsTest::SetUp();
        ASSERT_TRUE(CreateDirectory("program"));
        for (const char* file : {"pellorin-levels", "libpellorin_platform.so"}) {
            const std::vector<uint8_t> bytes = Bytes(kRuntime + "/" + file);
            ASSERT_FALSE(bytes.empty()) << file;
            ASSERT_TRUE(
                WriteFileAtomically(std::string("program/") + file, bytes.data(), bytes.size()));
        }
        ASSERT_EQ(std::system("chmod +x program/pellorin-levels"), 0);
        ASSERT_TRUE(CreateDirectory("work"));
        ASSERT_TRUE(SetCurrentDirectory("work"));
    }
    static int Copy(const std::string& arguments) {
        return Levels(arguments, "../program/pellorin-levels");
    }
};

TEST_F(ImportDestinationTest, GoesIntoTheProgramsLevelsFolderWhereTheGameListsIt) {
    Put("shared.lvl", "mission Shared Raid\norder 7\nlevel\n" + Grid({"A"}));
    ASSERT_EQ(Copy("import shared.lvl"), 0) << Err();
    const std::string map = Folder() + "/program/Levels/SHARED RAID.map";
    EXPECT_NE(Out().find("written to " + map), std::string::npos) << Out();
    EXPECT_EQ(Written(), std::vector<std::string>{"shared.lvl"});

    ASSERT_TRUE(SetCurrentDirectory(Folder() + "/program"));
    tMissionsInfo list;
    ScanMissions(list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Entry(1).name, "SHARED RAID");
    EXPECT_EQ(list.Entry(1).order, 7);
    ASSERT_TRUE(SetCurrentDirectory(Folder() + "/work"));

    // An existing mission is replaced only on request.
    Put("shared.lvl", "mission SHARED RAID\norder 9\nlevel\n" + Grid({"B"}));
    const std::vector<uint8_t> first = Bytes(map);
    EXPECT_EQ(Copy("import shared.lvl"), 1);
    EXPECT_NE(Err().find("--force"), std::string::npos) << Err();
    EXPECT_EQ(Bytes(map), first);
    ASSERT_EQ(Copy("import --force shared.lvl"), 0) << Err();
    EXPECT_EQ(Bytes(map)[0], 9);

    // The same holds for a text.
    ASSERT_EQ(Copy("export \"" + map + "\""), 0) << Err();
    Put("shared raid.lvl", "; my notes\n");
    EXPECT_EQ(Copy("export \"" + map + "\""), 1);
    EXPECT_EQ(ReadTextFile("shared raid.lvl"), "; my notes\n");
}

TEST_F(ImportDestinationTest, RefusesNamesTheMissionListWouldHide) {
    struct Refused {
        const char* mission;
        const char* out; // empty: the default destination
        const char* message;
    };
    const Refused cases[] = {
        {"CUSTOM LEVELS", "", "never shows a mission whose name starts with CUSTOM or LEVELS"},
        {"levels 2", "", "never shows"},
        {"FINE", "custom1.map", "never shows"},
        {"FINE", "Levels01.MAP", "never shows"},
        {"FINE", "fine.txt", "a mission file is named <NAME>.map"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + " " + c.out);
        Put("named.lvl", std::string("mission ") + c.mission + "\norder 3\nlevel\n" + Grid({"A"}));
        EXPECT_EQ(Copy("import named.lvl " + std::string(c.out)), 1);
        EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
        EXPECT_EQ(Written(), std::vector<std::string>{"named.lvl"});
        EXPECT_FALSE(DirectoryExists(Folder() + "/program/Levels"));
    }
}

TEST_F(PellorinLevelsTest, CommandLineMistakesGiveTheUsageAndStatusTwo) {
    ASSERT_EQ(Levels("--help"), 0);
    EXPECT_EQ(Out().rfind("Usage: pellorin-levels COMMAND [OPTION]... FILE...\n", 0), 0u) << Out();
    EXPECT_EQ(Err(), "");
    const std::pair<const char*, const char*> mistakes[] = {
        {"", "pellorin-levels: no command given\n"},
        {"--no-such-option check a.lvl", "pellorin-levels: unknown option '--no-such-option'\n"},
        {"convert a.lvl", "pellorin-levels: unknown command 'convert'\n"},
        {"check", "pellorin-levels: check takes one file or more\n"},
        {"export a.map b.lvl c.lvl", "pellorin-levels: export takes one file"},
        {"import", "pellorin-levels: import takes one file"},
        {"check --force a.lvl", "pellorin-levels: option '--force' is for export and import\n"},
    };
    for (const auto& [arguments, message] : mistakes) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Levels(arguments), 2);
        EXPECT_EQ(Err().rfind(message, 0), 0u) << Err();
        EXPECT_NE(Err().find("Usage: pellorin-levels COMMAND"), std::string::npos);
        EXPECT_EQ(Out(), "");
    }
    EXPECT_EQ(Written(), std::vector<std::string>{});
}

// The shipped missions, as the build put them into the runtime folder.
class ShippedMissionsTest : public ::testing::Test {
  protected:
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
                    EXPECT_EQ(CheckCannonPlacement(record, row, col), CannonPlacement::Allowed)
                        << "level " << level << " row " << row << " col " << col;
                }
            }
            EXPECT_GT(cannons, 0) << "level " << level;
        }
    }
}

// Map, text, map: the same bytes for every shipped mission, and the check finds nothing.
TEST_F(PellorinLevelsTest, EveryShippedMissionGoesToTextAndBackUnchanged) {
    const std::vector<std::string> shipped = Listing(kRuntime + "/Levels");
    ASSERT_EQ(shipped.size(), static_cast<size_t>(kShippedMissions));
    for (const std::string& file : shipped) {
        SCOPED_TRACE(file);
        const std::string map = kRuntime + "/Levels/" + file;
        ASSERT_EQ(Levels("export \"" + map + "\" text.lvl"), 0) << Err();
        EXPECT_EQ(Err(), "");
        ASSERT_EQ(Levels("import text.lvl back.map"), 0) << Err();
        EXPECT_EQ(Bytes("back.map"), Bytes(map));
        EXPECT_EQ(Levels("check \"" + map + "\" text.lvl"), 0) << Out();
        ASSERT_TRUE(DeleteFile("text.lvl") && DeleteFile("back.map"));
    }
}

} // namespace
