// Leaving a game by quitting and taking it up again at the next start; the saved game file and
// the files that must not be taken for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/UAttention.h"
#include "game/UMain.h"
#include "game/UOptions.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"

namespace {

constexpr int32_t kMarkedScore = 4321;
constexpr int kYes = 2;
constexpr int kNo = 3;

bool Has(const std::vector<std::string>& notes, const std::string& line) {
    return std::find(notes.begin(), notes.end(), line) != notes.end();
}

// The quit question answered with `button`, then `after` once the menu is back.
void AnswerQuit(HeadlessBackend& backend, int button) {
    ClickButton(backend, StartMenuMode, kQuitButton);
    WhenCurrent(backend, MesMode, [&backend, button] {
        Note("asked " + MesMode->Title + " / " + MesMode->Line1);
        SaveScreenshot(backend, "confirm_exit");
        ClickButton(backend, MesMode, button);
    });
}

TEST(SavedGame, QuitInAGameSavesItAndTheNextStartContinuesIt) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // The player's music volume, which the quit's fade must not save over.
    const tOptions chosen{kDefaultSetting, kDefaultSetting, 5};
    WriteTextFile(folder / "Inf/Options.inf",
                  std::string(reinterpret_cast<const char*>(&chosen), sizeof chosen));

    ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            ClickButton(backend, StartMenuMode, kNewGameButton);
            WhenCurrent(backend, AttentionMode, [&backend] {
                backend.PostKey(VK_SPACE, ' ');
                WhenCurrent(backend, MainMode, [&backend] {
                    GameState.score = kMarkedScore;
                    Note("left level " + std::to_string(GameState.level));
                    backend.PostButton(WM_LBUTTONDOWN, 400, 300);
                    backend.PostButton(WM_LBUTTONUP, 400, 300);
                    WhenCurrent(backend, StartMenuMode, [&backend] {
                        Note("paused " + std::to_string(Playing));
                        AnswerQuit(backend, kYes);
                    });
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "paused 0"));
    EXPECT_TRUE(Has(notes, "asked CONFIRM EXIT / Are you really want to quit?"));
    // "inf\game.inf" lands in the folder that already holds the options, whatever its case.
    const std::string saved = ReadTextFile(folder / "Inf/game.inf");
    ASSERT_EQ(saved.size(), sizeof(tGameState));
    int32_t score = 0;
    std::memcpy(&score, saved.data() + offsetof(tGameState, score), sizeof score);
    EXPECT_EQ(score, kMarkedScore);
    EXPECT_EQ(ReadTextFile(folder / "Inf/Options.inf"),
              std::string(reinterpret_cast<const char*>(&chosen), sizeof chosen));

    std::remove((folder / "notes.txt").c_str());
    run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            Note("continue " + std::to_string(StartMenuMode->Buttons[kResumeButton].Visible) +
                 " demo " + std::to_string(StartMenuMode->Buttons[kDemonstrationButton].Visible) +
                 " file " + std::to_string(FileExists(kSavedGameFile)));
            SaveScreenshot(backend, "start_menu_with_continue");
            // With a game to continue, nothing starts by itself.
            backend.At(backend.NowMs() + kDemonstrationDelayMs + 1000, [&backend] {
                Note("idle " + CurrentMode()->Name);
                ClickButton(backend, StartMenuMode, kResumeButton);
                WhenCurrent(backend, MainMode, [&backend] {
                    Note("resumed " + std::to_string(Playing) + " " + CurrentMission + " score " +
                         std::to_string(GameState.score) + " level " +
                         std::to_string(GameState.level));
                    backend.PostClose();
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "continue 1 demo 0 file 0")) << ReadTextFile(folder / "notes.txt");
    EXPECT_TRUE(Has(notes, "idle StartMenu"));
    EXPECT_TRUE(Has(notes, "resumed 1 TUTORIAL score 4321 level 1"));
    EXPECT_FALSE(PathExists(folder / "Inf/game.inf"));
}

TEST(SavedGame, QuitWithoutAGameAsksAndWritesNothing) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            AnswerQuit(backend, kNo);
            // Back in the menu after "no": everything as it was, then quit for real.
            backend.At(backend.NowMs() + 2000, [&backend] {
                WhenCurrent(backend, StartMenuMode, [&backend] {
                    Note("after no " + std::to_string(ModeDepth));
                    AnswerQuit(backend, kYes);
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "after no 2")) << ReadTextFile(folder / "notes.txt");
    EXPECT_EQ(
        std::count(notes.begin(), notes.end(), "asked CONFIRM EXIT / Are you really want to quit?"),
        2);
    EXPECT_FALSE(PathExists(folder / "inf/game.inf"));
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    EXPECT_EQ(ReadLines(folder / "Log.txt").back(), "DxClose launched");
}

tGameState& PlayableRecord() {
    static tGameState record;
    std::memset(&record, 0, sizeof record);
    record.level = 3;
    record.lives = 2;
    record.ballCount = 2;
    record.maxBalls = 3;
    record.shotCount = 1;
    record.Shot(1).kind = kHomingShot;
    record.itemCount = 1;
    record.Item(1).kind = kBombsBonus;
    record.batX = kBatStartX;
    record.cannonsLeft = 4;
    SetMissionName(record, "STAR RAID");
    return record;
}

TEST(SavedGame, RecordsWhoseCountsLeaveTheirListsAreRefused) {
    EXPECT_TRUE(SavedGameUsable(PlayableRecord()));
    const std::vector<std::pair<const char*, std::function<void(tGameState&)>>> faults = {
        {"17 balls", [](tGameState& s) { s.ballCount = kMaxBalls + 1; }},
        {"negative balls", [](tGameState& s) { s.ballCount = -1; }},
        {"ball limit", [](tGameState& s) { s.maxBalls = 100; }},
        {"shots", [](tGameState& s) { s.shotCount = kMaxShots + 1; }},
        {"items", [](tGameState& s) { s.itemCount = -5; }},
        {"level 0", [](tGameState& s) { s.level = 0; }},
        {"level 21", [](tGameState& s) { s.level = kMaxMissionLevels + 1; }},
        {"lives", [](tGameState& s) { s.lives = -1; }},
        {"bat", [](tGameState& s) { s.batX = kBatMaxX + 1; }},
        {"shot kind", [](tGameState& s) { s.Shot(1).kind = 9; }},
        {"item kind", [](tGameState& s) { s.Item(1).kind = kBonusKinds + 1; }},
        {"mission path", [](tGameState& s) { SetMissionName(s, "..\\..\\x"); }},
        {"no mission", [](tGameState& s) { SetMissionName(s, ""); }},
    };
    for (const auto& [what, fault] : faults) {
        tGameState& record = PlayableRecord();
        fault(record);
        EXPECT_FALSE(SavedGameUsable(record)) << what;
    }
}

TEST(SavedGame, ARefusedFileOfTheRightSizeOffersNoContinueAndStays) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    tGameState& record = PlayableRecord();
    record.ballCount = kMaxBalls + 1;
    const std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
    WriteTextFile(folder / "inf/game.inf", bytes);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            Note("continue " + std::to_string(StartMenuMode->Buttons[kResumeButton].Visible) +
                 " demo " + std::to_string(StartMenuMode->Buttons[kDemonstrationButton].Visible));
            backend.PostClose();
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Has(Notes(folder), "continue 0 demo 1"));
    EXPECT_EQ(ReadTextFile(folder / "inf/game.inf"), bytes);
    const std::vector<std::string> log = ReadLines(folder / "Log.txt");
    EXPECT_NE(std::find(log.begin(), log.end(), "Saved game refused"), log.end());
}

} // namespace
