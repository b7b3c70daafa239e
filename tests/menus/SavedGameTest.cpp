// Leaving a game by quitting and taking it up again at the next start; the saved game file and
// the files that must not be taken for one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "game/UAttention.h"
#include "game/UChooseMission.h"
#include "game/UMain.h"
#include "game/UOptions.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"

namespace {

// A score set during play that must come back out of the saved file and, after continuing, as
// "score 4321".
constexpr int32_t kMarkedScore = 4321;
// Button indices passed to ClickButton on a message box, for the quit question and for the
// failed-save question alike.
constexpr int kYes = 2;
constexpr int kNo = 3;

// Whole-line match: a note only counts if it equals `line` exactly, not if it merely contains it.
bool Has(const std::vector<std::string>& notes, const std::string& line) {
    return std::find(notes.begin(), notes.end(), line) != notes.end();
}

// Runs `action` once the message box asks the question titled `title`.
void WhenAsked(HeadlessBackend& backend, const std::string& title, std::function<void()> action) {
    // The predicate form of WhenCurrent: the lambda yields MesMode only while its title equals
    // `title`, so another message box, such as the quit question, does not trigger `action`;
    // `title` is captured by value because the lambda outlives this call.
    WhenCurrent(
        backend,
        [title]() -> tmode* { return MesMode && MesMode->Title == title ? MesMode : nullptr; },
        std::move(action));
}

// The quit question answered with `button`, then `after` once the menu is back.
void AnswerQuit(HeadlessBackend& backend, int button) {
    // Notes the question's title and first line before answering, so tests can check which
    // question was asked and count how many times.
    ClickButton(backend, StartMenuMode, kQuitButton);
    WhenCurrent(backend, MesMode, [&backend, button] {
        Note("asked " + MesMode->Title + " / " + MesMode->Line1);
        SaveScreenshot(backend, "confirm_exit");
        ClickButton(backend, MesMode, button);
    });
}

// A left click in the middle of the 800 by 600 window; during play it brings the start menu back
// with Playing at 0, as the first test checks.
void PauseGame(HeadlessBackend& backend) {
    backend.PostButtonDown(PointerButton::Left, 400, 300);
    backend.PostButtonUp(PointerButton::Left, 400, 300);
}

// Reads one 32-bit field of the saved record at byte `offset`; anything but a file of exactly
// sizeof(tGameState) gives 0, so callers compare with nonzero values such as kMarkedScore or
// kBatDestroyed.
int32_t SavedField(const TempFolder& folder, size_t offset) {
    const std::string saved = ReadTextFile(folder / "inf/game.inf");
    int32_t value = 0;
    if (saved.size() == sizeof(tGameState)) std::memcpy(&value, saved.data() + offset, sizeof value);
    return value;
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
                // Space dismisses the attention screen and play begins in MainMode.
                backend.PostKey(VK_SPACE, ' ');
                WhenCurrent(backend, MainMode, [&backend] {
                    // Set directly in the game process, so the saved score can only be this marked
                    // value if the quit really saved the running game.
                    GameState.score = kMarkedScore;
                    Note("left level " + std::to_string(GameState.level));
                    backend.PostButtonDown(PointerButton::Left, 400, 300);
                    backend.PostButtonUp(PointerButton::Left, 400, 300);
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
    EXPECT_TRUE(Has(notes, "asked CONFIRM EXIT / Do you really want to quit?"));
    // "inf\game.inf" lands in the folder that already holds the options, whatever its case.
    const std::string saved = ReadTextFile(folder / "Inf/game.inf");
    ASSERT_EQ(saved.size(), sizeof(tGameState));
    int32_t score = 0;
    std::memcpy(&score, saved.data() + offsetof(tGameState, score), sizeof score);
    EXPECT_EQ(score, kMarkedScore);
    EXPECT_EQ(ReadTextFile(folder / "Inf/Options.inf"),
              std::string(reinterpret_cast<const char*>(&chosen), sizeof chosen));

    // Notes from the first run are removed so the checks below see only what the second run wrote.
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
    // The second run shows the continue button instead of the demonstration, stays idle, and
    // resumes the TUTORIAL game with score 4321 on level 1.
    EXPECT_EQ(run.exitCode, 0);
    notes = Notes(folder);
    // The file stays while the game is played: a crash now would not lose it.
    EXPECT_TRUE(Has(notes, "continue 1 demo 0 file 1")) << ReadTextFile(folder / "notes.txt");
    EXPECT_TRUE(Has(notes, "idle StartMenu"));
    EXPECT_TRUE(Has(notes, "resumed 1 TUTORIAL score 4321 level 1"));
    // After resuming and closing the window the file is still a whole record.
    EXPECT_EQ(ReadTextFile(folder / "Inf/game.inf").size(), sizeof(tGameState));
}

// No game is running, so quitting asks but saves nothing.
TEST(SavedGame, QuitWithoutAGameAsksAndWritesNothing) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            AnswerQuit(backend, kNo);
            // Back in the menu after "no": everything as it was, then quit for real.
            backend.At(backend.NowMs() + 2000, [&backend] {
                WhenCurrent(backend, StartMenuMode, [&backend] {
                    // Depth 2 here is checked against the notes below, showing the refused quit
                    // left the mode stack as it was before the question.
                    Note("after no " + std::to_string(ModeDepth));
                    AnswerQuit(backend, kYes);
                });
            });
        });
    });
    // Both questions are counted, no game.inf appears, and the log ends with the normal close.
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "after no 2")) << ReadTextFile(folder / "notes.txt");
    EXPECT_EQ(
        std::count(notes.begin(), notes.end(), "asked CONFIRM EXIT / Do you really want to quit?"),
        2);
    EXPECT_FALSE(PathExists(folder / "inf/game.inf"));
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    EXPECT_EQ(ReadLines(folder / "Log.txt").back(), "DxClose launched");
}

// One static record, zeroed and refilled on every call and returned by reference, so each call
// discards the changes made after the previous one and every case starts from the same valid
// state: level 3, two lives, two of three balls, one homing shot, one bombs item, the bat at its
// start and mission STAR RAID; the memset also fixes the padding bytes written to files.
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

// Each change is applied alone to a fresh record, and SavedGameUsable must still accept it.
TEST(SavedGame, EveryStatePlayLeavesIsAccepted) {
    const std::vector<std::pair<const char*, std::function<void(tGameState&)>>> states = {
        {"as laid out", [](tGameState&) {}},
        {"bat destroyed, replacement coming",
         [](tGameState& s) {
             // A destroyed bat with its replacement timer still running is accepted, unlike the
             // same bat with the timer at 0 among the refused records.
             s.batX = kBatDestroyed;
             s.batDeadTimer = 900;
         }},
        {"no balls while a new bat comes", [](tGameState& s) { s.ballCount = 0; }},
        {"last bat", [](tGameState& s) { s.lives = 0; }},
        {"bat at both ends", [](tGameState& s) { s.batX = kBatMaxX; }},
        {"every kind of cell",
         [](tGameState& s) {
             // Places every kind from kEmpty to kLastKind once, row after row: kind k goes to
             // column k % kGridColumns + 1 and row k / kGridColumns + 1, both counted from 1.
             for (int kind = kEmpty; kind <= kLastKind; ++kind)
                 s.Cell(kind % kGridColumns + 1, kind / kGridColumns + 1).kind = kind;
         }},
        {"a ball lost below the field", [](tGameState& s) { s.Ball(1).fy = 560; }},
    };
    for (const auto& [what, change] : states) {
        tGameState& record = PlayableRecord();
        change(record);
        EXPECT_TRUE(SavedGameUsable(record)) << what;
    }
}

TEST(SavedGame, HostileRecordsAreRefused) {
    // Values that fit a double but no field, checked next to NaN and infinity.
    constexpr double kHuge = 1e300;
    const double nan = std::nan("");
    const std::vector<std::pair<const char*, std::function<void(tGameState&)>>> faults = {
        {"17 balls", [](tGameState& s) { s.ballCount = kMaxBalls + 1; }},
        {"negative balls", [](tGameState& s) { s.ballCount = -1; }},
        {"ball limit", [](tGameState& s) { s.maxBalls = 100; }},
        {"shots", [](tGameState& s) { s.shotCount = kMaxShots + 1; }},
        {"items", [](tGameState& s) { s.itemCount = -5; }},
        {"level 0", [](tGameState& s) { s.level = 0; }},
        {"level 21", [](tGameState& s) { s.level = kMaxMissionLevels + 1; }},
        {"lives", [](tGameState& s) { s.lives = -1; }},
        {"lives that overflow", [](tGameState& s) { s.lives = INT32_MAX; }},
        {"score that overflows", [](tGameState& s) { s.score = INT32_MAX; }},
        {"negative score", [](tGameState& s) { s.score = -1; }},
        {"bat", [](tGameState& s) { s.batX = kBatMaxX + 1; }},
        {"bat destroyed for ever",
         [](tGameState& s) {
             s.batX = kBatDestroyed;
             s.batDeadTimer = 0;
         }},
        {"cell kind 28", [](tGameState& s) { s.Cell(4, 2).kind = kLastKind + 1; }},
        {"cell kind -1", [](tGameState& s) { s.Cell(16, 16).kind = -1; }},
        {"shot kind", [](tGameState& s) { s.Shot(1).kind = 9; }},
        {"item kind", [](tGameState& s) { s.Item(1).kind = kBonusKinds + 1; }},
        {"ball at NaN", [nan](tGameState& s) { s.Ball(2).fx = nan; }},
        {"ball far away", [](tGameState& s) { s.Ball(1).fy = kHuge; }},
        {"ball image far away", [](tGameState& s) { s.Ball(1).x = INT32_MIN; }},
        {"ball too fast", [](tGameState& s) { s.Ball(1).vx = kHuge; }},
        {"shot at infinity", [](tGameState& s) { s.Shot(1).fy = INFINITY; }},
        {"shot image far away", [](tGameState& s) { s.Shot(1).x = INT32_MAX; }},
        {"wavy shot origin far away", [](tGameState& s) { s.Shot(1).originX = INT32_MAX; }},
        {"item too fast", [nan](tGameState& s) { s.Item(1).vy = nan; }},
        {"item image far away", [](tGameState& s) { s.Item(1).y = INT32_MAX; }},
        {"mission path", [](tGameState& s) { SetMissionName(s, "..\\..\\x"); }},
        {"no mission", [](tGameState& s) { SetMissionName(s, ""); }},
    };
    // Each fault is applied alone to a fresh record, so the failure message names the one fault
    // that was accepted.
    for (const auto& [what, fault] : faults) {
        tGameState& record = PlayableRecord();
        fault(record);
        EXPECT_FALSE(SavedGameUsable(record)) << what;
    }
}

// The game record is packed: its fields are read by value, never bound to a reference.
template <typename T>
T Copy(T value) {
    // Returning by value makes a temporary that EXPECT_EQ's reference parameters can bind to.
    return value;
}

TEST(SavedGame, SettlingPutsRightWhatPlayWouldNeverLeave) {
    tGameState& record = PlayableRecord();
    // The record's clock; the timestamps below are judged against 5000.
    record.now = 5000;
    record.Cell(2, 2).kind = 12;
    record.Cell(3, 3).kind = 25;
    // Two cannon cells stand, so SettleSavedGame is expected to bring the stored 9 down to 2.
    record.cannonsLeft = 9; // two cannons stand
    // A fire timer at INT32_MIN is expected back at 0, and a last turn at INT32_MAX, after the
    // clock, at the clock's 5000.
    record.Cell(2, 2).fireTimer = INT32_MIN;
    record.Cell(3, 3).lastTurn = INT32_MAX;
    // 4950, fifty before the clock, is a plausible reading and stays; INT32_MIN on the second ball
    // is reset to the clock.
    record.Ball(1).lastBatHit = 4950;
    record.Ball(2).lastBatHit = INT32_MIN;
    // The shot's age and the shield timer are only required to land in a bounded range below half
    // of INT32_MAX, not at a particular value.
    record.Shot(1).age = INT32_MAX;
    record.shieldTimer = INT32_MAX;
    record.newBatTimer = -7;
    // The demo and simulation flags, the bat hit quality and the second plan entry's time are all
    // expected at 0 after settling.
    record.demo = 1;
    record.simulation = 1;
    record.batHitQuality = INT32_MAX;
    record.plan[1] = {INT32_MAX, INT32_MIN};
    SettleSavedGame(record);
    EXPECT_EQ(Copy(record.cannonsLeft), 2);
    EXPECT_EQ(Copy(record.Cell(2, 2).fireTimer), 0);
    EXPECT_EQ(Copy(record.Cell(3, 3).lastTurn), 5000);
    EXPECT_EQ(Copy(record.Ball(1).lastBatHit), 4950); // a real reading keeps its cooldown
    EXPECT_EQ(Copy(record.Ball(2).lastBatHit), 5000);
    EXPECT_GE(Copy(record.Shot(1).age), 0);
    EXPECT_LT(Copy(record.Shot(1).age), INT32_MAX / 2);
    EXPECT_GT(Copy(record.shieldTimer), 0);
    EXPECT_LT(Copy(record.shieldTimer), INT32_MAX / 2);
    EXPECT_EQ(Copy(record.newBatTimer), 0);
    EXPECT_EQ(Copy(record.demo), 0);
    EXPECT_EQ(Copy(record.simulation), 0);
    EXPECT_EQ(Copy(record.batHitQuality), 0);
    EXPECT_EQ(Copy(record.plan[1].time), 0);
}

TEST(SavedGame, ARefusedFileOfTheRightSizeOffersNoContinueAndStays) {
    const std::vector<std::pair<const char*, std::function<void(tGameState&)>>> faults = {
        {"17 balls", [](tGameState& s) { s.ballCount = kMaxBalls + 1; }},
        {"a ball beyond any field", [](tGameState& s) { s.Ball(1).fy = 1e300; }},
        {"an item drawn at the end of the int range", [](tGameState& s) { s.Item(1).x = INT32_MAX; }},
        {"a cell of kind 28", [](tGameState& s) { s.Cell(5, 5).kind = kLastKind + 1; }},
    };
    // Each fault gets a fresh folder and game run, and SCOPED_TRACE names it in any failure.
    for (const auto& [what, fault] : faults) {
        SCOPED_TRACE(what);
        TempFolder folder;
        PrepareProgramFolder(folder);
        tGameState& record = PlayableRecord();
        fault(record);
        // Kept to prove afterwards that the refused file was left byte for byte as written.
        const std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
        WriteTextFile(folder / "inf/game.inf", bytes);
        const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
            WhenCurrent(backend, StartMenuMode, [&backend] {
                Note("continue " + std::to_string(StartMenuMode->Buttons[kResumeButton].Visible) +
                     " demo " +
                     std::to_string(StartMenuMode->Buttons[kDemonstrationButton].Visible));
                backend.PostClose();
            });
        });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(PathExists(folder / "Error.rep"));
        // A refused record offers no continue and the menu shows the demonstration button again,
        // as if no file were there.
        EXPECT_TRUE(Has(Notes(folder), "continue 0 demo 1"));
        EXPECT_EQ(ReadTextFile(folder / "inf/game.inf"), bytes);
        EXPECT_TRUE(Has(ReadLines(folder / "Log.txt"), "Saved game refused"));
    }
}

TEST(SavedGame, AGiantFileIsRefusedUnreadAndStays) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const std::string path = folder / "inf/game.inf";
    // The empty file is created first so truncate has something to extend.
    WriteTextFile(path, "");
    // A gigabyte that takes no room on the disk.
    ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            Note("continue " + std::to_string(StartMenuMode->Buttons[kResumeButton].Visible));
            backend.PostClose();
        });
    });
    // The size is checked before reading, so the game reports the file as too large, offers no
    // continue and leaves it at full size.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Has(Notes(folder), "continue 0"));
    EXPECT_EQ(std::filesystem::file_size(path), uintmax_t{1} << 30);
    EXPECT_TRUE(Has(ReadLines(folder / "Log.txt"),
                    "File too large, not read: inf/game.inf (1073741824 bytes, at most 31916)"));
}

// A shot standing on the bat's middle: the next world update destroys the bat, as in play.
void ShootTheBat() {
    // Works on the running game's state, so it must be called from a callback inside the game
    // process.
    tGameState& st = GameState;
    // Both timers are zeroed so neither is running when the shot meets the bat.
    st.newBatTimer = 0;
    st.shieldTimer = 0;
    st.shotCount = 1;
    tShot& shot = st.Shot(1);
    // The shot is reset first so no field of an earlier shot in slot 1 stays behind.
    shot = tShot{};
    shot.kind = kStraightShot;
    shot.fx = st.batX + kBatMiddle;
    shot.fy = 505;
    // The integer image position is truncated from the floating one, keeping the two in step as
    // the refused records require.
    shot.x = static_cast<int32_t>(shot.fx);
    shot.y = static_cast<int32_t>(shot.fy);
}

// A bat at -1 in these notes is the destroyed bat, kBatDestroyed, as the saved field check below
// shows.
std::string BatNote(const char* when) {
    return std::string(when) + " bat " + std::to_string(GameState.batX) + " lives " +
           std::to_string(GameState.lives);
}

TEST(SavedGame, ABatLostJustBeforeThePauseComesBackAfterContinue) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        StartFirstGame(backend, [&backend] {
            ShootTheBat();
            // Paused while the destroyed bat's replacement is still coming.
            backend.At(backend.NowMs() + 300, [&backend] {
                Note(BatNote("paused"));
                PauseGame(backend);
                WhenCurrent(backend, StartMenuMode, [&backend] { AnswerQuit(backend, kYes); });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Has(Notes(folder), "paused bat -1 lives 2")) << ReadTextFile(folder / "notes.txt");
    // The saved record keeps the bat destroyed, so the pending replacement, not a live bat, is
    // saved.
    EXPECT_EQ(SavedField(folder, offsetof(tGameState, batX)), kBatDestroyed);

    std::remove((folder / "notes.txt").c_str());
    run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            Note("continue " + std::to_string(StartMenuMode->Buttons[kResumeButton].Visible));
            ClickButton(backend, StartMenuMode, kResumeButton);
            WhenCurrent(
                backend, MainMode,
                [&backend] {
                    // Noted at once after resuming: still destroyed, still two lives.
                    Note(BatNote("resumed"));
                    // Two seconds later the replacement has come and cost a life, so the note must
                    // read bat 334 with one life.
                    backend.At(backend.NowMs() + 2000, [&backend] {
                        Note(BatNote("later"));
                        backend.PostClose();
                    });
                },
                0);
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "continue 1")) << ReadTextFile(folder / "notes.txt");
    EXPECT_TRUE(Has(notes, "resumed bat -1 lives 2"));
    EXPECT_TRUE(Has(notes, "later bat 334 lives 1"));
    const std::vector<std::string> log = ReadLines(folder / "Log.txt");
    // The record with the destroyed bat must pass the check on continue, so no refusal is logged.
    EXPECT_EQ(std::find(log.begin(), log.end(), "Saved game refused"), log.end());
}

TEST(SavedGame, ASavedGameWhoseMissionCannotBeReadStaysAndIsNotOffered) {
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> damage;
        const char* logLine;
    } cases[] = {
        {"mission gone", [](const TempFolder& f) { std::remove((f / "Levels/STAR RAID.map").c_str()); },
         "Saved game's mission not found: STAR RAID"},
        {"a folder in its place",
         [](const TempFolder& f) {
             // A folder under the mission's file name makes the mission exist but unreadable,
             // which must log a different line than a missing one.
             std::remove((f / "Levels/STAR RAID.map").c_str());
             CreateDirectory(f / "Levels/STAR RAID.map");
         },
         "Saved game's mission can't be read: STAR RAID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        PrepareProgramFolder(folder);
        c.damage(folder);
        const tGameState& record = PlayableRecord();
        const std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
        WriteTextFile(folder / "inf/game.inf", bytes);
        const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
            WhenCurrent(backend, StartMenuMode, [&backend] {
                Note("continue " + std::to_string(StartMenuMode->Buttons[kResumeButton].Visible));
                backend.PostClose();
            });
        });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(PathExists(folder / "Error.rep"));
        EXPECT_TRUE(Has(Notes(folder), "continue 0"));
        // Even with its mission unreadable, the saved file is kept unchanged and no continue is
        // offered.
        EXPECT_EQ(ReadTextFile(folder / "inf/game.inf"), bytes);
        EXPECT_TRUE(Has(ReadLines(folder / "Log.txt"), c.logLine));
    }
}

TEST(SavedGame, ClosingTheWindowOrEndingTheSessionInAGameSavesIt) {
    const struct {
        const char* what;
        std::function<void(HeadlessBackend&)> end;
    } endings[] = {
        {"window closed", [](HeadlessBackend& backend) { backend.PostClose(); }},
        {"SIGTERM", [](HeadlessBackend&) { ::kill(::getpid(), SIGTERM); }},
        {"SIGHUP", [](HeadlessBackend&) { ::kill(::getpid(), SIGHUP); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.what);
        TempFolder folder;
        PrepareProgramFolder(folder);
        // A reference to this entry's function, which lives for the whole loop body and so
        // outlasts the RunGame call that uses it.
        const auto& end = e.end;
        const ChildRun run = RunGame(folder, [&end](HeadlessBackend& backend) {
            StartFirstGame(backend, [&backend, &end] {
                GameState.score = kMarkedScore;
                end(backend);
            });
        });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(PathExists(folder / "Error.rep"));
        // Each ending must save the marked score and still close normally, with exit code 0 and
        // "DxClose launched" last in the log.
        EXPECT_EQ(SavedField(folder, offsetof(tGameState, score)), kMarkedScore);
        EXPECT_EQ(ReadLines(folder / "Log.txt").back(), "DxClose launched");
    }
}

TEST(SavedGame, AFinishedOrReplacedGameTakesItsSavedFileAlong) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    WriteTextFile(folder / "inf/wasinfo.inf", "");
    tGameState& record = PlayableRecord();
    // Moved to TUTORIAL on level 1 so this record resumes the tutorial mission.
    SetMissionName(record, "TUTORIAL");
    record.level = 1;
    const std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
    WriteTextFile(folder / "inf/game.inf", bytes);
    // Game over on the last bat: the game cannot be continued, now or later.
    ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            ClickButton(backend, StartMenuMode, kResumeButton);
            WhenCurrent(backend, MainMode, [&backend] {
                // No lives left, so the destroyed bat ends the game and a message box appears.
                GameState.lives = 0;
                ShootTheBat();
                WhenCurrent(backend, MesMode, [&backend] {
                    // Notes whether the saved file still exists while GAME OVER is shown; the note
                    // must read file 0.
                    Note(MesMode->Title + " file " + std::to_string(FileExists(kSavedGameFile)));
                    backend.PostClose();
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Has(Notes(folder), "GAME OVER file 0")) << ReadTextFile(folder / "notes.txt");
    EXPECT_FALSE(PathExists(folder / "inf/game.inf"));

    // A new game from the mission choice replaces the saved one.
    WriteTextFile(folder / "inf/game.inf", bytes);
    run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            ClickButton(backend, StartMenuMode, kNewGameButton);
            WhenCurrent(backend, ChooseMode, [&backend] {
                // The file still exists while missions are being chosen; only starting one removes
                // it.
                Note("choosing file " + std::to_string(FileExists(kSavedGameFile)));
                // The first entry's row.
                Click(backend, ChooseMode->X + ChooseMode->Missions.ListMargin + 10,
                      ChooseMode->Y + 78 + kMissionRowHeight + kMissionRowHeight / 2);
                WhenCurrent(backend, MainMode, [] {
                    Note("playing " + std::to_string(Playing) + " file " +
                         std::to_string(FileExists(kSavedGameFile)));
                    // EndRun, not PostClose, ends this run; the note has already recorded that the
                    // saved file was gone once the new game began.
                    EndRun();
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(notes, "choosing file 1")) << ReadTextFile(folder / "notes.txt");
    EXPECT_TRUE(Has(notes, "playing 1 file 0"));
}

// From the call on, no file of the process may grow past `bytes` (none when RLIM_INFINITY).
void LimitFileSize(rlim_t bytes) {
    // SIGXFSZ is ignored so a write past the limit fails with an error the game can report,
    // instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed; the hard limit read by getrlimit is written back as it was.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(SavedGame, AFailedSaveAtQuitSaysWhyAndAsksWhetherToQuitAnyway) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    // The saved game can no longer be written; the log, far shorter, still can.
    const auto limitFiles = [] { LimitFileSize(sizeof(tGameState) - 1); };
    const ChildRun run = RunGame(folder, [limitFiles](HeadlessBackend& backend) {
        StartFirstGame(backend, [&backend, limitFiles] {
            PauseGame(backend);
            WhenCurrent(backend, StartMenuMode, [&backend, limitFiles] {
                // The limit goes on only now, after the game started, so nothing written earlier
                // in the run is held to it.
                limitFiles();
                AnswerQuit(backend, kYes);
                WhenAsked(backend, "SAVE FAILED", [&backend, limitFiles] {
                    Note("asked " + MesMode->Title + " / " + MesMode->Line1 + " / " +
                         MesMode->Line2);
                    // Lifted before the screenshot, which is held to the same limit as every other
                    // file of the process.
                    LimitFileSize(RLIM_INFINITY);
                    SaveScreenshot(backend, "save_failed");
                    // "No" keeps the game: the menu must come back with the continue button still
                    // visible.
                    ClickButton(backend, MesMode, kNo);
                    // Still in the menu with the game; the save fails again, and this time the
                    // player quits anyway.
                    WhenCurrent(backend, StartMenuMode, [&backend, limitFiles] {
                        Note("stayed " +
                             std::to_string(StartMenuMode->Buttons[kResumeButton].Visible));
                        // The limit goes back on so the second quit fails too, and this time "yes"
                        // quits anyway.
                        limitFiles();
                        AnswerQuit(backend, kYes);
                        WhenAsked(backend, "SAVE FAILED",
                                  [&backend] { ClickButton(backend, MesMode, kYes); });
                    });
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    const std::vector<std::string> notes = Notes(folder);
    EXPECT_TRUE(Has(
        notes,
        "asked SAVE FAILED / Can't save the game: the file is too large to write / Quit anyway?"))
        << ReadTextFile(folder / "notes.txt");
    EXPECT_TRUE(Has(notes, "stayed 1"));
    // Both saves failed, so no game.inf may exist, complete or partial.
    EXPECT_FALSE(PathExists(folder / "inf/game.inf"));
    // No file left in inf may match IsSaveTemporaryName after the failed saves.
    for (const DirectoryEntry& entry : ListDirectory(folder / "inf"))
        EXPECT_FALSE(IsSaveTemporaryName(entry.name)) << entry.name;
    const std::vector<std::string> log = ReadLines(folder / "Log.txt");
    EXPECT_TRUE(Has(log, "Can't save the game in progress: the file is too large to write"));
}

} // namespace
