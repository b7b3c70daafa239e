// Whole runs of the editor, input aimed at its screens, and reading what it wrote.
#include "editor/EditorFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include "editor/PellorinEditor.h"
#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "editor/UNewMission.h"
#include "editor/USaveLoad.h"
#include "platform/Keys.h"

ChildRun RunEditor(const TempFolder& folder, const std::function<void(HeadlessBackend&)>& script) {
    // The editor's own body, with the test's folder as the program's folder.
    return RunProgramBody(folder, script, [&folder] { PellorinEditorBody(folder.Path()); });
}

namespace {
// Waits for the mode of step next, runs its action, and only then starts waiting for the following
// step, so a step cannot fire on a screen that was current before the previous action's input took
// effect. The steps live in a shared_ptr copied into each callback, because the callbacks run
// after RunSteps has returned.
void RunStepsFrom(HeadlessBackend& backend, std::shared_ptr<std::vector<EditorStep>> steps,
                  size_t next) {
    // Past the last step nothing more is scheduled; an empty list schedules nothing at all.
    if (next >= steps->size()) return;
    WhenCurrent(backend, (*steps)[next].mode, [&backend, steps, next] {
        (*steps)[next].action();
        RunStepsFrom(backend, steps, next + 1);
    });
}
} // namespace

void RunSteps(HeadlessBackend& backend, std::vector<EditorStep> steps) {
    RunStepsFrom(backend, std::make_shared<std::vector<EditorStep>>(std::move(steps)), 0);
}

// Rows and columns count from 1: column 1's centre is kGridLeft + kCellWidth / 2, and each further
// column adds kCellWidth.
int CellCentreX(int col) { return kGridLeft + (col - 1) * kCellWidth + kCellWidth / 2; }
int CellCentreY(int row) { return kGridTop + (row - 1) * kCellHeight + kCellHeight / 2; }

void ClickCell(HeadlessBackend& backend, int row, int col, bool right) {
    const int x = CellCentreX(col);
    const int y = CellCentreY(row);
    backend.PostMouseMove(x, y);
    // Move, press and release all happen at the cell's centre; right = true sends the right
    // button, which the tests use to erase.
    const PointerButton button = right ? PointerButton::Right : PointerButton::Left;
    backend.PostButtonDown(button, x, y);
    backend.PostButtonUp(button, x, y);
}

void ClickKind(HeadlessBackend& backend, int kind) {
    // The palette fills column by column, kPaletteRows kinds to a column: kind 1 sits at the top
    // of the first column and kind kPaletteRows + 1 at the top of the second.
    const int col = (kind - 1) / kPaletteRows;
    const int row = (kind - 1) % kPaletteRows;
    Click(backend, kPaletteLeft + col * kPaletteCellWidth + kPaletteCellWidth / 2,
          kPaletteTop + row * kPaletteCellHeight + kPaletteCellHeight / 2);
}

void DragAlongRow(HeadlessBackend& backend, int row, int from, int to, bool right) {
    const PointerButton button = right ? PointerButton::Right : PointerButton::Left;
    // Each move between press and release carries the held flag of the pressed button, so it
    // arrives with that button down; every column from from + 1 to to gets one move.
    const uint8_t held = right ? kRightHeld : kLeftHeld;
    backend.PostMouseMove(CellCentreX(from), CellCentreY(row));
    backend.PostButtonDown(button, CellCentreX(from), CellCentreY(row));
    for (int col = from + 1; col <= to; ++col)
        backend.PostMouseMove(CellCentreX(col), CellCentreY(row), held);
    backend.PostButtonUp(button, CellCentreX(to), CellCentreY(row));
}

void ClickSlot(HeadlessBackend& backend, int slot) {
    constexpr int kSlotsLeft = 238;
    constexpr int kSlotsTop = 82;
    constexpr int kSlotWidth = 36;
    constexpr int kSlotHeight = 24;
    // Slots run left to right in rows of kSlotColumns, counted from 1 from the corner of the save
    // and load window; slot kSlotColumns + 1 is the first slot of the second row.
    Click(backend,
          SaveLoadMode->X + kSlotsLeft + kSlotWidth * ((slot - 1) % kSlotColumns) + kSlotWidth / 2,
          SaveLoadMode->Y + kSlotsTop + kSlotHeight * ((slot - 1) / kSlotColumns) +
              kSlotHeight / 2);
}

void Type(HeadlessBackend& backend, const std::string& text) {
    for (const char c : text) {
        // A lower-case letter is sent with the key code of its upper-case letter along with its
        // own character. Other characters use their byte as the key code, except '.' and '-',
        // which have their own keys.
        uint32_t key = static_cast<uint8_t>(c);
        if (c >= 'a' && c <= 'z') key = static_cast<uint32_t>(c - 'a' + 'A');
        if (c == '.') key = VK_OEM_PERIOD;
        if (c == '-') key = VK_OEM_MINUS;
        backend.PostKey(key, static_cast<uint8_t>(c));
    }
}

void PressWithControl(HeadlessBackend& backend, uint32_t key, bool shift) {
    constexpr uint32_t kHoldMs = 50;
    // Ctrl, and Shift when asked for, are posted as held presses (the false argument) and are
    // released only by the PostKeyUp calls below.
    backend.PostKey(VK_CONTROL, 0, false);
    if (shift) backend.PostKey(VK_SHIFT, 0, false);
    backend.PostKey(key, 0);
    // Released later, as fingers do: the key reaches the screen at the pump's next idle moment,
    // after every waiting message has been taken.
    backend.At(backend.NowMs() + kHoldMs, [&backend, shift] {
        if (shift) backend.PostKeyUp(VK_SHIFT);
        backend.PostKeyUp(VK_CONTROL);
    });
}

bool MissionRowPoint(const std::string& name, int& x, int& y) {
    // Row i's name is drawn from (ListMargin + 25, 82 + 22 i) of the window: the point lies on
    // its upper part, as a user aims at the letters.
    constexpr int kNameLeft = 25;
    constexpr int kNameTop = 82;
    constexpr int kIntoName = 4;
    const tChooseMode& list = *MissionListMode;
    for (int n = 1; n <= list.Missions.Count(); ++n) {
        if (list.Missions.Entry(n).name != name) continue;
        // The row number is n minus FirstShown(), and only 1 to kVisibleMissionRows count as
        // shown. A match that is scrolled out of view ends the search and gets the same note as a
        // name with no match; with duplicate names, the first one decides.
        const int row = n - list.FirstShown();
        if (row < 1 || row > kVisibleMissionRows) break;
        x = list.X + list.Missions.ListMargin + kNameLeft + kIntoName;
        y = list.Y + kNameTop + row * kMissionRowHeight + kIntoName;
        return true;
    }
    Note("no mission " + name + " among the rows shown");
    return false;
}

void ClickMissionRow(HeadlessBackend& backend, const std::string& name) {
    int x = 0;
    int y = 0;
    // When the name is not shown, nothing is clicked, so a step waiting for the editing screen
    // keeps waiting.
    if (MissionRowPoint(name, x, y)) Click(backend, x, y);
}

void CreateMissionFromList(HeadlessBackend& backend, const std::string& typed) {
    ClickButton(backend, MissionListMode, tChooseMode::kNewMissionButton);
    // The name is captured by value because it is typed only once the new-mission window is
    // current, after this function has returned.
    WhenCurrent(backend, NewMissionMode, [&backend, typed] {
        Type(backend, typed);
        ClickButton(backend, NewMissionMode, tnewmissionmode::kCreateButton);
    });
}

std::vector<uint8_t> MissionBytes(const TempFolder& folder, const std::string& name) {
    const std::string path = folder / ("Levels/" + name + ".map");
    if (!PathExists(path)) return {};
    const std::string text = ReadTextFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

tMissionFile ReadMissionFile(const TempFolder& folder, const std::string& name) {
    tMissionFile file{};
    const std::vector<uint8_t> bytes = MissionBytes(folder, name);
    // The struct starts zeroed and takes at most sizeof file bytes, so a short or missing file
    // leaves the rest zero.
    std::memcpy(&file, bytes.data(), std::min(bytes.size(), sizeof file));
    return file;
}

std::string LevelText(const tLevelRecord& level) {
    std::ostringstream text;
    // The marker and cells are cast to int so they print as numbers rather than as characters.
    text << int(level.marker);
    for (const uint8_t cell : level.cells) text << ' ' << int(cell);
    return text.str();
}

std::string NoteValue(const std::vector<std::string>& notes, const std::string& key) {
    std::string value;
    for (const std::string& note : notes)
        if (note.rfind(key + " ", 0) == 0) value = note.substr(key.size() + 1);
    return value;
}
