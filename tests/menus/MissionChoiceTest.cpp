// The mission choice with a long list: thumb, keys, wheel, dragging, an empty mission and the
// start of a chosen one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "game/UChooseMission.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "modes/UMessage.h"

namespace {

// M05 is written with 0 as its last argument, which the test expects to give the empty-mission
// message.
constexpr int kEmptyEntry = 5;
// The message's button used to dismiss it.
constexpr int kOkButton = 1;

// Pads the number to two digits, e.g. 5 gives M05. The 8-byte buffer holds names up to M99.
std::string MissionName(int n) {
    char name[8];
    std::snprintf(name, sizeof name, "M%02d", n);
    return name;
}

// A program folder whose "Levels" holds exactly `count` missions M01, M02, ... (M05 empty), and
// where the first game has been played, so New game opens the choice.
void PrepareMissions(const TempFolder& folder, int count) {
    PrepareProgramFolder(folder);
    // The folder is emptied first, so the list holds only these missions and the expected names
    // and counts are exact.
    std::filesystem::remove_all(folder / "Levels");
    for (int n = 1; n <= count; ++n)
        WriteTestMission(folder.Path(), MissionName(n), n == kEmptyEntry ? 0 : 1);
    WriteTextFile(folder / "inf/wasinfo.inf", "");
}

// Entries are counted from 1, and row i shows entry FirstShown()+i. The loop stops at the last
// mission when fewer rows are filled.
std::string Shown() {
    std::string names;
    const int first = ChooseMode->FirstShown();
    for (int i = 1; i <= kVisibleMissionRows && first + i <= ChooseMode->Missions.Count(); ++i)
        names += (names.empty() ? "" : " ") + ChooseMode->Missions.Entry(first + i).name;
    return names;
}

// Each action runs 100 virtual ms after the one before. The vector is copied into every scheduled
// lambda, so the caller's vector need not outlive the steps.
void Steps(HeadlessBackend& backend, std::vector<std::function<void()>> actions, size_t at = 0) {
    if (at >= actions.size()) return;
    backend.At(backend.NowMs() + 100, [&backend, actions, at] {
        actions[at]();
        Steps(backend, actions, at + 1);
    });
}

// The middle of entry n's row while the list is at its top, at `column` past the names' start.
void PointAtEntry(HeadlessBackend& backend, int n, int column = 10) {
    // Entry n's row is n rows down and the pointer goes half a row into it. This holds only while
    // the list has not scrolled.
    backend.PostMouseMove(ChooseMode->X + ChooseMode->Missions.ListMargin + column,
                          ChooseMode->Y + 78 + kMissionRowHeight * n + kMissionRowHeight / 2);
}

void OpenChoice(HeadlessBackend& backend, std::function<void()> then) {
    WhenCurrent(backend, StartMenuMode, [&backend, then] {
        ClickButton(backend, StartMenuMode, kNewGameButton);
        // `then` runs only once the choice is on screen.
        WhenCurrent(backend, ChooseMode, then);
    });
}

TEST(MissionChoice, TwentyMissionsScrollByThumbKeysAndWheel) {
    TempFolder folder;
    PrepareMissions(folder, 20);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        OpenChoice(backend, [&backend] {
            // With 20 missions the thumb is expected at 90 and the margin at 9. With six missions,
            // which have no bar, the margin is 15.
            Note("count " + std::to_string(ChooseMode->Missions.Count()) + " thumb " +
                 std::to_string(ChooseMode->Missions.ThumbSize) + " margin " +
                 std::to_string(ChooseMode->Missions.ListMargin));
            SaveScreenshot(backend, "mission_choice_scrolled_top");
            Steps(backend,
                  {
                      [&backend] { backend.PostKey(VK_NEXT, 0); },
                      [&backend] {
                          // Page down from the top moves nine rows: M10 is first instead of M01.
                          Note("page down: " + Shown());
                          SaveScreenshot(backend, "mission_choice_page_down");
                          backend.PostKey(VK_HOME, 0);
                      },
                      // A key without a character reaches the mode at the next idle moment, after
                      // queued input: the wheel comes in a step of its own.
                      [&backend] { backend.PostWheel(-1); },
                      [&backend] {
                          // One notch down scrolls by 66 and puts M04 at the top, three entries
                          // further on.
                          Note("wheel " + std::to_string(ChooseMode->ScrollPos) + ": " + Shown());
                          for (int i = 0; i < 5; ++i)
                              backend.PostWheel(-1);
                      },
                      [&backend] {
                          // Six notches at 66 each would give 396, but the position stops at 242,
                          // with the list at its end.
                          Note("wheel to the end " + std::to_string(ChooseMode->ScrollPos));
                          backend.PostKey(VK_HOME, 0);
                      },
                      // The thumb, at the top of its track, dragged far below it.
                      [&backend] {
                          // Presses on the thumb, then moves with the left button held. The note
                          // is taken one step later, after the move has been handled.
                          backend.PostMouseMove(510, 210);
                          backend.PostButtonDown(PointerButton::Left, 510, 210);
                          backend.PostMouseMove(510, 400, kLeftHeld);
                      },
                      [&backend] {
                          // While the button is held, the drag can carry the position past the end
                          // (418 here).
                          Note("dragging " + std::to_string(ChooseMode->ScrollPos));
                          // The release is expected to bring the position back to the end, 242.
                          backend.PostButtonUp(PointerButton::Left, 510, 400);
                      },
                      [] { Note("released " + std::to_string(ChooseMode->ScrollPos)); },
                  });
            // Seven steps take 700 ms, so the close comes after all of them.
            backend.At(backend.NowMs() + 1000, [&backend] { backend.PostClose(); });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Notes(folder), (std::vector<std::string>{
                                 "count 20 thumb 90 margin 9",
                                 "page down: M10 M11 M12 M13 M14 M15 M16 M17 M18",
                                 "wheel 66: M04 M05 M06 M07 M08 M09 M10 M11 M12",
                                 "wheel to the end 242",
                                 "dragging 418",
                                 "released 242",
                             }));
}

TEST(MissionChoice, EmptyMissionKeepsTheListAndAChosenOneStartsTheGame) {
    TempFolder folder;
    PrepareMissions(folder, 20);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        OpenChoice(backend, [&backend] {
            // Beside the names' column nothing is chosen.
            PointAtEntry(backend, 2, 250);
            // Press and release go to the pointer's current place, where PointAtEntry moved it,
            // instead of to fixed numbers.
            backend.PostButtonDown(PointerButton::Left, backend.PointerPosition().x,
                               backend.PointerPosition().y);
            backend.PostButtonUp(PointerButton::Left, backend.PointerPosition().x,
                               backend.PointerPosition().y);
            // Checked 300 ms later: a click beside the names leaves the choice on screen.
            backend.At(backend.NowMs() + 300, [&backend] {
                Note("beside " + CurrentMode()->Name);
                // M05 is the empty mission, so clicking it gives the message and not a game.
                PointAtEntry(backend, kEmptyEntry);
                const Point at = backend.PointerPosition();
                Click(backend, at.x, at.y);
                WhenCurrent(backend, MesMode, [&backend] {
                    Note("message " + MesMode->Title + " / " + MesMode->Line1 + " / " +
                         MesMode->Line2);
                    SaveScreenshot(backend, "empty_mission");
                    ClickButton(backend, MesMode, kOkButton);
                    // OK returns to the choice with its list kept.
                    WhenCurrent(backend, ChooseMode, [&backend] {
                        Note("back to " + CurrentMode()->Name);
                        PointAtEntry(backend, 2);
                        const Point at = backend.PointerPosition();
                        Click(backend, at.x, at.y);
                        WhenCurrent(backend, MainMode, [&backend] {
                            // Expected: the chosen mission is both the current mission and the
                            // score table's, Playing is 1, the resume button is visible and the
                            // mode depth is 1.
                            Note("playing " + CurrentMission + " " + ScoreTableMission + " " +
                                 std::to_string(Playing) + " continue " +
                                 std::to_string(StartMenuMode->Buttons[kResumeButton].Visible) +
                                 " depth " + std::to_string(ModeDepth));
                            backend.PostClose();
                        });
                    });
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Notes(folder),
              (std::vector<std::string>{
                  "beside MissionChoose",
                  "message EMPTY MISSION / This mission has no levels. / Create them in the level editor.",
                  "back to MissionChoose", "playing M02 M02 1 continue 1 depth 1"}));
}

TEST(MissionChoice, AMissionUnreadableAfterTheListIsShownGivesANoticeAndKeepsTheList) {
    TempFolder folder;
    PrepareMissions(folder, 6);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        OpenChoice(backend, [&backend] {
            // Unreadable for anyone, root too: a folder where the file was.
            std::filesystem::remove("Levels/M03.map");
            // The file is replaced after the list has been read, so the list still shows M03 and
            // only opening it fails.
            std::filesystem::create_directory("Levels/M03.map");
            PointAtEntry(backend, 3);
            const Point at = backend.PointerPosition();
            Click(backend, at.x, at.y);
            WhenCurrent(backend, MesMode, [&backend] {
                Note("message " + MesMode->Title + " / " + MesMode->Line1);
                ClickButton(backend, MesMode, kOkButton);
                WhenCurrent(backend, ChooseMode, [&backend] {
                    // After the failure no game has started: Playing is 0.
                    Note("back to " + CurrentMode()->Name + " playing " + std::to_string(Playing));
                    backend.PostClose();
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    // A failed read gives a message and writes no error report file.
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
    EXPECT_EQ(Notes(folder), (std::vector<std::string>{"message READ FAILED / Can't read mission M03",
                                                       "back to MissionChoose playing 0"}));
}

TEST(MissionChoice, NineOrFewerMissionsHaveNoScrollBar) {
    TempFolder folder;
    PrepareMissions(folder, 6);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        OpenChoice(backend, [&backend] {
            // With six missions neither page down nor the wheel moves the list: scroll stays 0 and
            // all six are shown.
            backend.PostKey(VK_NEXT, 0);
            backend.PostWheel(-1);
            backend.At(backend.NowMs() + 300, [&backend] {
                Note("margin " + std::to_string(ChooseMode->Missions.ListMargin) + " scroll " +
                     std::to_string(ChooseMode->ScrollPos) + ": " + Shown());
                backend.PostClose();
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Notes(folder),
              std::vector<std::string>{"margin 15 scroll 0: M01 M02 M03 M04 M05 M06"});
}

} // namespace
