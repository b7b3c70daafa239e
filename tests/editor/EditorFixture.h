// Whole runs of the editor on the headless backend: its program body in a test folder, input
// aimed at its grid, palette, slots and list, and scripts written as a list of steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/MissionFiles.h"
#include "support/ProgramRun.h"

// Runs the editor's program body in `folder`; `script` schedules input and notes.
ChildRun RunEditor(const TempFolder& folder, const std::function<void(HeadlessBackend&)>& script);

// One step of a script: once `mode()` is current and settled, `action` runs.
struct EditorStep {
    std::function<tmode*()> mode;
    std::function<void()> action;
};
// A step's mode, looked up in the child when the step's checks run.
template <typename Mode>
std::function<tmode*()> When(Mode* const& global) {
    Mode* const* where = &global;
    return [where]() -> tmode* { return *where; };
}
// Runs the steps in order, each after the one before has acted.
void RunSteps(HeadlessBackend& backend, std::vector<EditorStep> steps);

// ---- Input, inside the child ----
// The middle of grid cell (row, col) and of a palette kind, in screen pixels.
int CellCentreX(int col);
int CellCentreY(int row);
void ClickCell(HeadlessBackend& backend, int row, int col, bool right = false);
void ClickKind(HeadlessBackend& backend, int kind);
// Clicks slot s (1..20) of the save and load window.
void ClickSlot(HeadlessBackend& backend, int slot);
// Types text into the focused field, one key with its character per letter.
void Type(HeadlessBackend& backend, const std::string& text);
// Ctrl (and Shift) held around one key press.
void PressWithControl(HeadlessBackend& backend, uint32_t key, bool shift = false);
// The point on the named mission's name in the list; false (and a note) when it is not among
// the rows shown.
bool MissionRowPoint(const std::string& name, int& x, int& y);
// Clicks the name of the named mission in the list (it must be among the rows shown).
void ClickMissionRow(HeadlessBackend& backend, const std::string& name);
// Opens the new-mission window from the list and creates the mission typed as `typed`.
void CreateMissionFromList(HeadlessBackend& backend, const std::string& typed);

// ---- Checks, in the parent ----
// The bytes of a mission file of the test folder, empty when there is none.
std::vector<uint8_t> MissionBytes(const TempFolder& folder, const std::string& name);
tMissionFile ReadMissionFile(const TempFolder& folder, const std::string& name);
// A level in a note: "<marker> <cell 1> ... <cell 256>" (so a note compares whole levels).
std::string LevelText(const tLevelRecord& level);
// The value after "<key> " of the last note that starts with it, or "" when none does.
std::string NoteValue(const std::vector<std::string>& notes, const std::string& key);
