// The game started from another folder than its own: every file of its folder is still found
// there, the log is written with them, and nothing lands in the folder it was started from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "display/UColors.h"
#include "game/UHiscores.h"
#include "game/UOptions.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "platform/kernel.h"
#include "services/structs.h"

namespace {

// A music volume the start menu must report back as "music 5"; it can only come from the
// Options.inf written into the program folder below, not from the folder the game is started in.
constexpr int32_t kChosenMusic = 5;
constexpr int32_t kMarkedScore = 123456;

TEST(ProgramFolder, SettingsScoresAndSavedGameComeFromTheProgramsFolderWhereverItStarts) {
    TempFolder program;
    TempFolder start;
    PrepareProgramFolder(program);
    // The options file is the raw bytes of tOptions, so the struct is written as it lies in
    // memory.
    const tOptions chosen{kDefaultSetting, kDefaultSetting, kChosenMusic};
    WriteTextFile(program / "Inf/Options.inf",
                  std::string(reinterpret_cast<const char*>(&chosen), sizeof chosen));
    WriteTextFile(program / "inf/gamma.inf", "7\n");
    tScoreTable table;
    // The whole table is written as raw bytes, so it is zeroed first to give every byte, padding
    // included, a known value before the defaults and the marked score go in.
    std::memset(&table, 0, sizeof table);
    SetDefaultEntries(table);
    WriteShortString(table.Mission, "TUTORIAL");
    table.Entries[0].Score = kMarkedScore;
    WriteTextFile(program / "Levels/TUTORIAL.scr",
                  std::string(reinterpret_cast<const char*>(&table), sizeof table));

    // The game runs with `start` as its working folder (the last argument), while its files sit in
    // `program`; the callback runs inside the game.
    const ChildRun run = RunGame(
        program,
        [](HeadlessBackend& backend) {
            WhenCurrent(backend, StartMenuMode, [&backend] {
                // One note carries all three readings, so a single comparison shows that the
                // options, gamma.inf and the TUTORIAL score table were all read from the program
                // folder.
                Note("music " + std::to_string(Options.MusicVolume) + " gamma " +
                     std::to_string(GammaSetting) + " best " +
                     std::to_string(ScoreTables[FindOrCreateTable("TUTORIAL")].Entries[0].Score));
                backend.PostClose();
            });
        },
        nullptr, start.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Notes(program), (std::vector<std::string>{"music 5 gamma 7 best 123456"}));
    // The log is looked for in the program folder, and its last line shows the game closed
    // normally.
    EXPECT_EQ(ReadLines(program / "Log.txt").back(), "DxClose launched");
    // An empty start folder proves neither the log nor any other file was written relative to the
    // working folder.
    EXPECT_TRUE(std::filesystem::is_empty(start.Path()));
}

} // namespace
