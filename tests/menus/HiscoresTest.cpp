// High-score tables: their files, the insertion of a score with the name entry, paging and
// resetting on the high-score screen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "game/UHiscores.h"
#include "game/UNewName.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "services/structs.h"
#include "services/Ulog.h"

namespace {

// Copies the table's raw bytes, padding included, so a file's contents can be compared with a
// table byte for byte.
std::string Bytes(const tScoreTable& table) {
    return std::string(reinterpret_cast<const char*>(&table), sizeof table);
}

tScoreTable MakeTable(const std::string& mission, const std::string& best = "", int32_t score = 0) {
    tScoreTable table;
    // Zeroing first clears padding and the unused tail of each short string, so two tables built
    // from the same values give equal Bytes.
    std::memset(&table, 0, sizeof table);
    // The defaults fill all ten places; a non-empty best then replaces only the first place, and
    // an empty best leaves the defaults whole.
    SetDefaultEntries(table);
    WriteShortString(table.Mission, mission);
    if (!best.empty()) {
        WriteShortString(table.Entries[0].Name, best);
        table.Entries[0].Score = score;
    }
    return table;
}

// Joins every place as name:score with commas between them, the form used both in the notes and in
// the expectations.
std::string Entries(const tScoreTable& table) {
    std::string text;
    for (const tScoreEntry& e : table.Entries)
        text += (text.empty() ? "" : ",") + EntryName(e) + ":" + std::to_string(e.Score);
    return text;
}

// ---- The files, without a screen ----

class ScoreFiles : public ::testing::Test {
  protected:
    // The program folder lies two levels down, so a name that climbs two folders up out of
    // "Levels" would still land inside the test's folder, where the test can look for it.
    void SetUp() override {
        // The old working folder is kept for TearDown. program_ becomes the current folder, so the
        // game's relative Levels folder is the test's own.
        home_ = GetCurrentDirectory();
        program_ = folder_ / "a/b";
        std::filesystem::create_directories(program_ + "/Levels");
        ASSERT_TRUE(SetCurrentDirectory(program_));
        // Forgets tables loaded by an earlier test in this process, so Missions and
        // FindOrCreateTable see only what this test loads.
        ScoreTableCount = 0;
    }
    void TearDown() override { SetCurrentDirectory(home_); }
    void Put(const std::string& name, const std::string& bytes) {
        WriteTextFile(program_ + "/Levels/" + name, bytes);
    }
    // Tables are numbered from 1 to ScoreTableCount. The names are sorted because the folder's
    // listing order is not fixed.
    std::vector<std::string> Missions() const {
        std::vector<std::string> names;
        for (int t = 1; t <= ScoreTableCount; ++t)
            names.push_back(TableMission(ScoreTables[t]));
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder_;
    std::string home_;
    std::string program_;
};

TEST_F(ScoreFiles, StoredNamesThatLeaveTheFolderAreNeverUsedAsPaths) {
    // A stored mission name with path parts is not kept: the table is listed under its file name
    // in capitals (EVIL, SLASH). A plain name such as ELSEWHERE is kept even though it differs
    // from its file's name.
    Put("EVIL.scr", Bytes(MakeTable("..\\..\\x", "Mallory", 77777)));
    Put("slash.scr", Bytes(MakeTable("../y", "Eve", 66666)));
    Put("Other.SCR", Bytes(MakeTable("ELSEWHERE", "Trent", 55555)));
    // A short file keeps the default entries it does not reach.
    Put("SHORT.scr",
        Bytes(MakeTable("SHORT", "Peggy", 44444)).substr(0, offsetof(tScoreTable, Entries) + 40));
    // A folder named like a table and a file with another extension are both skipped, as the
    // expected mission list shows.
    std::filesystem::create_directories(program_ + "/Levels/FOLDER.scr");
    Put("notes.txt", "not a table");

    LoadScoreTables();
    EXPECT_EQ(Missions(), (std::vector<std::string>{"ELSEWHERE", "EVIL", "SHORT", "SLASH"}));
    const tScoreTable& evil = ScoreTables[FindOrCreateTable("EVIL")];
    EXPECT_EQ(EntryName(evil.Entries[0]), "Mallory");
    const tScoreTable& shortTable = ScoreTables[FindOrCreateTable("SHORT")];
    // Cutting the file 40 bytes past Entries leaves only the first place readable, so that place
    // is read and the other nine keep their defaults.
    EXPECT_EQ(Entries(shortTable), "Peggy:44444,Orion:20000,Vega:10000,Lyra:5000,Rigel:3000,"
                                   "Sirius:2500,Altair:2000,Deneb:1500,Castor:1000,Pollux:500");

    // A mission name from a saved game is outside input too.
    const int fromGame = FindOrCreateTable("..\\..\\z");
    // In memory the mission keeps the name exactly as given. The checks below show that saving it
    // creates no file in any folder above Levels.
    EXPECT_EQ(TableMission(ScoreTables[fromGame]), "..\\..\\z");
    SaveScoreTables();

    // Each path is where one of the path-like names would land if joined to a/b/Levels, e.g.
    // "../y" gives a/b/y.scr.
    for (const char* outside : {"a/x.scr", "x.scr", "a/b/y.scr", "a/z.scr", "z.scr"})
        EXPECT_FALSE(PathExists(folder_ / outside)) << outside;
    // The rewritten file has the whole table's size, not the size of what was read.
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/EVIL.scr").size(), sizeof(tScoreTable));
    // A table goes back to the file it came from, whatever mission it names.
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/Other.SCR"),
              Bytes(ScoreTables[FindOrCreateTable("ELSEWHERE")]));
    EXPECT_FALSE(PathExists(program_ + "/Levels/ELSEWHERE.scr"));
    // The short file is written back whole, defaults included, so it now matches the table read
    // from it.
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/SHORT.scr"), Bytes(shortTable));
}

TEST_F(ScoreFiles, ANewMissionGetsTheDefaultTableSavedAtOnce) {
    LoadScoreTables();
    const int t = FindOrCreateTable("FORTRESS");
    // The first table in an empty store gets number 1, and the second call finds it instead of
    // adding another.
    EXPECT_EQ(t, 1);
    EXPECT_EQ(FindOrCreateTable("FORTRESS"), 1);
    // The default table is already on disk right after the call, before any SaveScoreTables.
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/FORTRESS.scr"), Bytes(MakeTable("FORTRESS")));
    EXPECT_EQ(Entries(ScoreTables[t]), Entries(MakeTable("FORTRESS")));
}

TEST_F(ScoreFiles, TablesClaimingOneMissionNeverOverwriteEachOther) {
    // Opens Log.txt in the current folder; the checks at the end read it.
    CreateLog(GetCurrentDirectory());
    // Named after its mission, and a copy under another name: whatever order the folder lists
    // them in, the first is the mission's table and the copy is left as it is.
    const std::string copy = Bytes(MakeTable("TUTORIAL", "Copycat", 90000));
    Put("TUTORIAL.scr", Bytes(MakeTable("TUTORIAL", "Alice", 80000)));
    Put("COPY.scr", copy);
    // Two files, neither named after the mission they claim: one is loaded, neither is lost.
    const std::string first = Bytes(MakeTable("NEMESIS", "Bob", 70000));
    const std::string second = Bytes(MakeTable("NEMESIS", "Carol", 60000));
    Put("N1.scr", first);
    Put("N2.scr", second);
    // A file holding another mission's table under the name a new table would take.
    const std::string squatter = Bytes(MakeTable("STAR RAID", "Dave", 50000));
    Put("INVASION.scr", squatter);

    LoadScoreTables();
    // Five files give three missions. COPY.scr and one of N1/N2 are not loaded, and INVASION.scr
    // is listed under the mission it holds, STAR RAID.
    EXPECT_EQ(Missions(), (std::vector<std::string>{"NEMESIS", "STAR RAID", "TUTORIAL"}));
    tScoreTable& tutorial = ScoreTables[FindOrCreateTable("TUTORIAL")];
    EXPECT_EQ(EntryName(tutorial.Entries[0]), "Alice");
    // Both loaded tables are changed so the checks below can tell which file each one was written
    // to.
    tutorial.Entries[0].Score = 81000;
    ScoreTables[FindOrCreateTable("NEMESIS")].Entries[0].Score = 1;
    // INVASION.scr already holds the STAR RAID table, so the new table goes to "INVASION 2.scr"
    // and that file is left alone.
    const int invasion = FindOrCreateTable("INVASION"); // new: saves every table
    SaveScoreTables();

    EXPECT_EQ(ReadTextFile(program_ + "/Levels/TUTORIAL.scr"), Bytes(tutorial));
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/COPY.scr"), copy);
    // Only the loaded NEMESIS file is rewritten. If N2 still holds its original bytes, N1 was the
    // loaded one and must now differ, because its first score is 1; otherwise the reverse holds.
    const bool firstLoaded = ReadTextFile(program_ + "/Levels/N2.scr") == second;
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/N1.scr") == first, !firstLoaded);
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/INVASION.scr"), squatter);
    EXPECT_EQ(ReadTextFile(program_ + "/Levels/INVASION 2.scr"), Bytes(ScoreTables[invasion]));
    const std::vector<std::string> log = ReadLines("Log.txt");
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Score table COPY.scr repeats mission TUTORIAL: left as it is"),
              log.end());
    // Exactly one of the two NEMESIS files is logged as a repeat, whichever of them lost.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("repeats mission NEMESIS") != std::string::npos;
                            }),
              1);

    // The next start finds every table where this run left it.
    LoadScoreTables();
    // The second load finds INVASION through "INVASION 2.scr". The files that were left as they
    // are still add no missions.
    EXPECT_EQ(Missions(),
              (std::vector<std::string>{"INVASION", "NEMESIS", "STAR RAID", "TUTORIAL"}));
    EXPECT_EQ(ScoreTables[FindOrCreateTable("TUTORIAL")].Entries[0].Score, 81000);
}

TEST_F(ScoreFiles, AFifoOrAFileLongerThanATableIsRefusedUnreadAndLogged) {
    CreateLog(GetCurrentDirectory());
    // A FIFO opened to be read would wait for a writer for ever: the alarm ends the test instead.
    ::alarm(20);
    ASSERT_EQ(::mkfifo((program_ + "/Levels/PIPE.scr").c_str(), 0600), 0);
    // This file is one byte longer than a table, so the size check refuses it; the log line below
    // gives 656 bytes as the limit.
    Put("LONG.scr", Bytes(MakeTable("LONG")) + "x");
    Put("TUTORIAL.scr", Bytes(MakeTable("TUTORIAL", "Alice", 80000)));
    // Refusing both files does not stop the load, so TUTORIAL is still read.
    LoadScoreTables();
    ::alarm(0);
    EXPECT_EQ(Missions(), (std::vector<std::string>{"TUTORIAL"}));
    const std::vector<std::string> log = ReadLines("Log.txt");
    // Each refused file gives two log lines: first the reason with the path under Levels, then the
    // table-level failure with only the file name.
    for (const char* line :
         {"Not a regular file, not read: Levels/PIPE.scr", "Can't read score table PIPE.scr",
          "File too large, not read: Levels/LONG.scr (657 bytes, at most 656)",
          "Can't read score table LONG.scr"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST_F(ScoreFiles, AFullStoreKeepsAFurtherMissionForTheRunOnly) {
    // Every numbered slot is filled directly, without files, to reach the limit without loading.
    for (int t = 1; t <= kMaxScoreTables; ++t)
        ScoreTables[t] = MakeTable("T" + std::to_string(t));
    ScoreTableCount = kMaxScoreTables;
    const int extra = FindOrCreateTable("EXTRA");
    // With no free slot the table gets slot 0. That slot is not counted in ScoreTableCount and is
    // never saved to a file.
    EXPECT_EQ(extra, 0);
    ScoreTables[extra].Entries[0].Score = 123456;
    // A second lookup finds slot 0 by its mission, so the score set through it is still there.
    EXPECT_EQ(FindOrCreateTable("EXTRA"), 0);
    EXPECT_EQ(ScoreTables[0].Entries[0].Score, 123456);
    EXPECT_EQ(ScoreTableCount, kMaxScoreTables);
    EXPECT_FALSE(PathExists(program_ + "/Levels/EXTRA.scr"));
}

// ---- The insertion, with the name entry ----

void TypeKeys(HeadlessBackend& backend, std::vector<std::pair<uint32_t, uint8_t>> keys,
              std::function<void()> then) {
    // Each key is posted 50 virtual ms after the one before, so each one is handled as separate
    // input.
    constexpr uint32_t kKeyGapMs = 50;
    if (keys.empty()) {
        // With no keys left, `then` runs right away, one gap after the last key.
        then();
        return;
    }
    // The remaining keys are copied into the scheduled lambda, which owns them. backend is
    // captured by reference, so it must outlive the whole schedule.
    backend.PostKey(keys.front().first, keys.front().second);
    keys.erase(keys.begin());
    backend.At(backend.NowMs() + kKeyGapMs,
               [&backend, keys, then] { TypeKeys(backend, keys, then); });
}

// One case: the score to insert and the 1-based place it should take.
struct Insertion {
    int32_t score;
    int place; // 0: no place
};

TEST(HighScore, AScoreTakesItsPlaceBelowEqualScoresWithTheNameTyped) {
    // The defaults hold 20000, 10000, 5000 … 1000, 500 in places 2 to 10. So 10000 ties place 3
    // and goes below it to place 4, and 10001 beats it and takes place 3. 501 takes place 10 and
    // pushes the 500 out, while 500 ties the last place and gets none.
    const Insertion cases[] = {{30001, 1}, {10000, 4}, {10001, 3}, {501, 10}, {500, 0}};
    for (const Insertion& c : cases) {
        TempFolder folder;
        PrepareProgramFolder(folder);
        // The stored name's CRLF ending is not part of the proposed name, which is noted as "Old
        // Name".
        WriteTextFile(folder / "inf/name.inf", "Old Name\r\n");
        const int32_t score = c.score;
        const ChildRun run = RunGame(
            folder,
            [](HeadlessBackend& backend) {
                // This is reached only when the score takes a place. With no place the name entry
                // never appears, which is why "proposed" is expected only then.
                WhenCurrent(backend, NewNameMode, [&backend] {
                    Note("proposed " + NewNameMode->Fields[1].Text);
                    SaveScreenshot(backend, "new_name");
                    // One key at a time, as a person types: the first Backspace clears the
                    // proposed name.
                    TypeKeys(backend, {{VK_BACK, 8}, {'A', 'A'}, {'C', 'C'}, {'E', 'E'}},
                             [&backend] {
                                 ClickButton(backend, NewNameMode, tnewnamemode::kConfirmButton);
                             });
                });
            },
            [score] {
                GameState.score = score;
                InsertHighScore("TUTORIAL", score);
                // With a place the next mode is expected to be Hiscores, without one StartMenu.
                Note("place " + std::to_string(NewEntryPlace) + " then " + CurrentMode()->Name);
                Note(Entries(ScoreTables[FindOrCreateTable("TUTORIAL")]));
                if (NewEntryPlace != 0) SaveScreenshot(ChildBackend(), "high_scores_new_entry");
                EndRun();
            });
        EXPECT_EQ(run.exitCode, 0);
        tScoreTable expected = MakeTable("TUTORIAL");
        if (c.place != 0) {
            // Builds the expected table: the places from the new one down shift one lower, the
            // last is dropped, then ACE goes in. For place 4, 0-based entries 3..8 move to 4..9.
            for (int i = kScorePlaces - 1; i >= c.place; --i)
                expected.Entries[i] = expected.Entries[i - 1];
            WriteShortString(expected.Entries[c.place - 1].Name, "ACE");
            expected.Entries[c.place - 1].Score = c.score;
        }
        std::vector<std::string> notes = {"place " + std::to_string(c.place) + " then " +
                                              (c.place ? "Hiscores" : "StartMenu"),
                                          Entries(expected)};
        if (c.place) notes.insert(notes.begin(), "proposed Old Name");
        EXPECT_EQ(Notes(folder), notes) << c.score;
        EXPECT_EQ(ReadTextFile(folder / "Levels/TUTORIAL.scr"), Bytes(expected)) << c.score;
        // The name file is rewritten only when a name was entered, and then with a plain LF
        // ending.
        EXPECT_EQ(ReadTextFile(folder / "inf/name.inf"), c.place ? "ACE\n" : "Old Name\r\n");
    }
}

// ---- The screen ----

TEST(HighScore, PagingWrapsAroundAndResetRestoresTheDefaults) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    WriteTextFile(folder / "Levels/ALPHA.scr", Bytes(MakeTable("ALPHA", "Zed", 99999)));
    WriteTextFile(folder / "Levels/BETA.scr", Bytes(MakeTable("BETA", "Yan", 88888)));
    // Notes the shown table's number and the count. The mission already has a table, so
    // FindOrCreateTable only finds it.
    const auto shown = [] {
        Note(std::to_string(FindOrCreateTable(ScoreTableMission)) + " of " +
             std::to_string(ScoreTableCount));
    };
    const ChildRun run = RunGame(folder, [shown](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend, shown] {
            ClickButton(backend, StartMenuMode, kHiscoresButton);
            WhenCurrent(backend, HiScoresMode, [&backend, shown] {
                SaveScreenshot(backend, "high_scores");
                // The screen opens on table 3 of 3.
                shown();
                // Back, back, back (round the first), forward (round the last).
                for (int i = 0; i < 3; ++i)
                    ClickButton(backend, HiScoresMode, tHiScoresMode::kPreviousButton);
                // Three backs go 3→2→1→3 and the forward goes 3→1, so the second note is "1 of 3".
                ClickButton(backend, HiScoresMode, tHiScoresMode::kNextButton);
                // By the time this runs, 500 ms later, the four clicks have been handled.
                backend.At(backend.NowMs() + 500, [&backend, shown] {
                    shown();
                    // Show ALPHA and reset it.
                    while (ScoreTableMission != "ALPHA")
                        ClickButton(backend, HiScoresMode, tHiScoresMode::kNextButton);
                    ClickButton(backend, HiScoresMode, tHiScoresMode::kResetButton);
                    WhenCurrent(backend, MesMode, [&backend] {
                        Note(MesMode->Title + " / " + MesMode->Line1 + " / " + MesMode->Line2);
                        // Button 2 of the message confirms: ALPHA's file is back to its defaults
                        // below.
                        ClickButton(backend, MesMode, 2);
                        WhenCurrent(backend, HiScoresMode, [&backend] {
                            Note(ScoreTableMission);
                            ClickButton(backend, HiScoresMode, tHiScoresMode::kBackButton);
                            WhenCurrent(backend, StartMenuMode,
                                        [&backend] { backend.PostClose(); });
                        });
                    });
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Notes(folder),
              (std::vector<std::string>{
                  "3 of 3", "1 of 3",
                  "CONFIRMATION / Do you really want to / clear the score table?", "ALPHA"}));
    // Only the reset table's file changes; BETA keeps its best entry.
    EXPECT_EQ(ReadTextFile(folder / "Levels/ALPHA.scr"), Bytes(MakeTable("ALPHA")));
    EXPECT_EQ(ReadTextFile(folder / "Levels/BETA.scr"), Bytes(MakeTable("BETA", "Yan", 88888)));
}

} // namespace
