// Whole runs of a program (the game or the editor) on the headless backend: a program folder
// made from the built runtime data, input aimed at the buttons of the modes as they are laid
// out, notes written from inside the child, and screenshots of what the user saw.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "modes/UModes.h"
#include "support/Harness.h"

// The program folder of a test run: a copy of the built runtime data.
void PrepareProgramFolder(const TempFolder& folder);
// Writes a mission file with `levels` levels (each with one cannon) into "Levels" of `folder`.
void WriteTestMission(const std::string& folder, const std::string& name, int levels,
                      uint8_t order = 1);

// Runs a program body in `folder` on the headless backend, in a child process, with the clock
// steps and deadline that whole runs need; `script` schedules input and notes before the body
// starts. The child starts in `startFolder` when one is given, else in `folder`.
ChildRun RunProgramBody(const TempFolder& folder,
                        const std::function<void(HeadlessBackend&)>& script,
                        const std::function<void()>& body, const std::string& startFolder = "");
// The child's backend (inside the child only).
HeadlessBackend& ChildBackend();

// ---- Inside the child ----
// Appends a line to "notes.txt" of the current folder, for the parent to read.
void Note(const std::string& line);
std::vector<std::string> Notes(const TempFolder& folder);
// Runs `action` once the mode named by `mode()` is current and its screen has appeared: checked
// every 20 ms of virtual time, then again `delayMs` later. The modes are created by the program
// body, after the script has been set up, so they are looked up when the checks run.
void WhenCurrent(HeadlessBackend& backend, std::function<tmode*()> mode,
                 std::function<void()> action, uint32_t delayMs = 400);
// The same for the one instance held in a mode global (StartMenuMode, MesMode, ...).
template <typename Mode>
void WhenCurrent(HeadlessBackend& backend, Mode* const& global, std::function<void()> action,
                 uint32_t delayMs = 400) {
    Mode* const* where = &global;
    WhenCurrent(
        backend, [where]() -> tmode* { return *where; }, std::move(action), delayMs);
}
// Moves the pointer to the middle of a visible button and clicks it.
void ClickButton(HeadlessBackend& backend, const tmode* mode, int button);
void Click(HeadlessBackend& backend, int x, int y);
// Saves the last presented frame as "<build>/screenshots/<name>.png".
void SaveScreenshot(const HeadlessBackend& backend, const std::string& name);
// The presented pixel at (x, y) as 0xRRGGBB (5-6-5 widened).
uint32_t PresentedColour(const HeadlessBackend& backend, int x, int y);
// Notes "mode <Name> at <ms>" each time another mode has become current (polled every 10 ms).
void TraceModes(HeadlessBackend& backend, const tmode* last = nullptr);
// Ends the child with exit code 0 (after the notes are on disk).
[[noreturn]] void EndRun();

// ---- In the parent ----
// The names of the modes in the order they became current, from the trace notes.
std::vector<std::string> ModeSequence(const std::vector<std::string>& notes);
// When the named mode first became current (virtual ms), 0 if never.
uint32_t ModeTime(const std::vector<std::string>& notes, const std::string& name);
