// A double click on something whose first click closes its window (a mission's name, CREATE,
// YES): the second half never reaches the editing screen that shows next, while a deliberate
// click there works at once.
#include <gtest/gtest.h>

#include "editor/EditorFixture.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "modes/UMessage.h"
#include "platform/Keys.h"

namespace {

constexpr int kYesButton = 2;
// Longer than the double-click time after a click, a press is a click of its own.
constexpr uint32_t kPastDoubleClickMs = 600;

// Where the last click was aimed, for the step that follows.
int aimX = 0;
int aimY = 0;

void ClickTwice(HeadlessBackend& b, int x, int y) {
    aimX = x;
    aimY = y;
    Click(b, x, y);
    Click(b, x, y);
}

void ClickButtonTwice(HeadlessBackend& b, const tmode* mode, int button) {
    const tbutton& target = mode->Buttons[button];
    ClickTwice(b, mode->X + target.X + target.Width / 2, mode->Y + target.Y + target.Height / 2);
}

// The grid cell under the last aim, and whether the second click would have landed in it.
std::string AimedCell() {
    int row = 0;
    int col = 0;
    if (!GridCellAt(aimX, aimY, row, col)) return "off the grid";
    return "cell " + std::to_string(EditLevel.Cell(row, col));
}

int FilledCells() {
    int filled = 0;
    for (const uint8_t cell : EditLevel.cells) filled += cell != kEmptyKind;
    return filled;
}

TEST(EditorDoubleClick, TheSecondHalfNeverReachesTheEditingScreen) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    WriteTestMission(folder.Path(), "TWICE", 1);
    const ChildRun run = RunEditor(folder, [](HeadlessBackend& backend) {
        auto& b = backend;
        RunSteps(backend, {
            {When(MissionListMode),
             [&b] {
                 int x = 0;
                 int y = 0;
                 if (MissionRowPoint("TWICE", x, y)) ClickTwice(b, x, y);
             }},
            {When(MainMode),
             [&b] {
                 Note("name " + CurrentMission + " " + AimedCell() + " filled " +
                      std::to_string(FilledCells()));
                 ClickButton(b, MainMode, tMainMode::kMissionsButton);
             }},
            {When(MissionListMode),
             [&b] { ClickButton(b, MissionListMode, tChooseMode::kNewMissionButton); }},
            {When(NewMissionMode),
             [&b] {
                 Type(b, "fresh");
                 ClickButtonTwice(b, NewMissionMode, tnewmissionmode::kCreateButton);
             }},
            {When(MainMode),
             [&b] {
                 Note("create " + CurrentMission + " " + AimedCell() + " filled " +
                      std::to_string(FilledCells()));
                 ClickButton(b, MainMode, tMainMode::kMissionsButton);
             }},
            {When(MissionListMode),
             [&b] { ClickButton(b, MissionListMode, tChooseMode::kNewMissionButton); }},
            // The field still holds the name typed before.
            {When(NewMissionMode),
             [&b] {
                 for (int i = 0; i < 5; ++i) b.PostKey(VK_BACK, 8);
                 Type(b, "twice");
                 ClickButton(b, NewMissionMode, tnewmissionmode::kCreateButton);
             }},
            {When(MesMode), [&b] { ClickButtonTwice(b, MesMode, kYesButton); }},
            {When(MainMode),
             [&b] {
                 Note("yes " + CurrentMission + " " + AimedCell() + " filled " +
                      std::to_string(FilledCells()));
                 // Elsewhere at once, and on the same place after the double-click time: both
                 // are clicks of their own.
                 ClickCell(b, 14, 2);
                 b.At(b.NowMs() + kPastDoubleClickMs, [&b] { Click(b, aimX, aimY); });
                 b.At(b.NowMs() + 2 * kPastDoubleClickMs, [&b] {
                     Note("later " + AimedCell() + " elsewhere " +
                          std::to_string(EditLevel.Cell(14, 2)));
                     b.PostClose();
                 });
             }},
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    // Each double click ended on the grid, where a second click would have placed kind 1.
    EXPECT_EQ(NoteValue(notes, "name"), "TWICE cell 0 filled 2");
    EXPECT_EQ(NoteValue(notes, "create"), "FRESH cell 0 filled 0");
    EXPECT_EQ(NoteValue(notes, "yes"), "TWICE cell 0 filled 0");
    EXPECT_EQ(NoteValue(notes, "later"), "cell 1 elsewhere 1");
}

} // namespace
