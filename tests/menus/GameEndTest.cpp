// The ends of a level and of a game, played through the real screens: the notice of a cleared
// level and the next level, a lost game without a place, and one that earns a place in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/GameState.h"
#include "game/UAttention.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UNewName.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "modes/UMessage.h"
#include "services/MissionFiles.h"

namespace {

// The test expects this score to take place 1 in the table of a freshly prepared folder.
constexpr int32_t kPlacingScore = 123456;

bool Has(const std::vector<std::string>& notes, const std::string& line) {
    return std::find(notes.begin(), notes.end(), line) != notes.end();
}

// Loses the last bat: the next world update ends the game.
void LoseLastBat(int32_t score) {
    // This score is what the game over notice reports and what a placing entry stores.
    GameState.score = score;
    GameState.lives = 0;
    GameState.batDeadTimer = 1;
}

// Every cannon on the field is destroyed, clearing level 1, and then the test waits for the
// message screen.
TEST(GameEnd, AClearedLevelShowsCongratulationsAndTheNextLevelStarts) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        StartFirstGame(backend, [&backend] {
            Note("playing level " + std::to_string(GameState.level));
            // DestroyCell is called again on the same cell while it still holds a cannon kind, so
            // a cell that keeps a cannon after one call is hit until it is clear.
            for (int col = 1; col <= kGridColumns; ++col)
                for (int row = 1; row <= kGridRows; ++row)
                    while (GameState.Cell(col, row).kind >= kFirstCannonKind)
                        DestroyCell(col, row, true);
            WhenCurrent(backend, MesMode, [&backend] {
                Note(MesMode->Title + " / " + MesMode->Line1);
                SaveScreenshot(backend, "level_cleared");
                // Dismissing the notice should start level 2 in MainMode.
                backend.PostKey(VK_SPACE, ' ');
                WhenCurrent(backend, MainMode, [] {
                    Note("playing level " + std::to_string(GameState.level));
                    EndRun();
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "playing level 1"));
    EXPECT_TRUE(Has(notes, "CONGRATULATIONS! / You have completed level 1"));
    EXPECT_TRUE(Has(notes, "playing level 2"));
}

TEST(GameEnd, ALostGameWithoutAPlaceSaysGameOverAndReturnsToTheMenu) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        StartFirstGame(backend, [&backend] {
            // A score of 0 earns no place, so the game over message is followed by the start menu
            // instead of the name entry.
            LoseLastBat(0);
            WhenCurrent(backend, MesMode, [&backend] {
                Note(MesMode->Title + " / " + MesMode->Line1);
                SaveScreenshot(backend, "game_over");
                backend.PostKey(VK_SPACE, ' ');
                WhenCurrent(backend, StartMenuMode, [] {
                    Note("menu");
                    EndRun();
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "GAME OVER / You scored 0 points"));
    EXPECT_TRUE(Has(notes, "menu"));
}

TEST(GameEnd, ALostGameWithAPlaceAsksTheNameAndShowsItInTheTable) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        StartFirstGame(backend, [&backend] {
            LoseLastBat(kPlacingScore);
            WhenCurrent(backend, NewNameMode, [&backend] {
                Note("name asked");
                // The first Backspace clears the proposed name; then the player types one.
                backend.PostKey(VK_BACK, 8);
                for (const char c : std::string("ACE")) {
                    // The delay grows with the letter's offset from A: A at +100 ms, C at +300 ms,
                    // E at +500 ms, so the letters arrive in order after the Backspace.
                    backend.At(backend.NowMs() + 100 * (1 + (c - 'A')), [&backend, c] {
                        backend.PostKey(static_cast<uint32_t>(c), static_cast<uint8_t>(c));
                    });
                }
                // Return at +800 ms comes after the last letter and submits the name.
                backend.At(backend.NowMs() + 800, [&backend] { backend.PostKey(VK_RETURN, 13); });
                WhenCurrent(backend, HiScoresMode, [&backend] {
                    // NewEntryPlace 1 means the new entry went to the top of the table.
                    Note("place " + std::to_string(NewEntryPlace));
                    SaveScreenshot(backend, "new_high_score");
                    EndRun();
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "name asked"));
    EXPECT_TRUE(Has(notes, "place 1"));
    // The table on disk holds the new entry at the top.
    const std::string table = ReadTextFile(folder / "Levels/TUTORIAL.scr");
    // The file must be exactly one tScoreTable, so the memcpy below fills every byte of stored.
    ASSERT_EQ(table.size(), sizeof(tScoreTable));
    tScoreTable stored;
    std::memcpy(&stored, table.data(), sizeof stored);
    EXPECT_EQ(EntryName(stored.Entries[0]), "ACE");
    const int32_t topScore = stored.Entries[0].Score; // a packed field: read, not referenced
    EXPECT_EQ(topScore, kPlacingScore);
}

} // namespace
