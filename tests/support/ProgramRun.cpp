// Program folders, whole runs, input and screenshots for the whole-program tests.
#include "support/ProgramRun.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "display/DxUse.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/structs.h"
#include "support/Png.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kClockReadStepMicros = 500;

// Creates the parent folders first, so a path under a "Levels" folder that does not exist yet can
// be written.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
} // namespace

// Modes and Fonts serve only as markers that the runtime data exists; other missing folders are
// not caught here.
void PrepareProgramFolder(const TempFolder& folder) {
    // Every folder the game reads (screens, fonts, cursors, sound, missions) and the archives
    // beside the program.
    if (!DirectoryExists(RuntimeDir() + "/Modes") || !DirectoryExists(RuntimeDir() + "/Fonts"))
        throw std::runtime_error("the runtime data is not built: build the targets screens, "
                                 "cursors, fonts, levels and audio first");
    // Copies every subfolder whole, but only the .dat files at the top level. copy_file with
    // default options fails if the target already exists, so `folder` should not already contain
    // them.
    for (const fs::directory_entry& entry : fs::directory_iterator(RuntimeDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory())
            CopyTree(entry.path().string(), folder / name);
        else if (entry.path().extension() == ".dat")
            fs::copy_file(entry.path(), folder / name);
    }
}

void WriteTestMission(const std::string& folder, const std::string& name, int levels,
                      uint8_t order) {
    // Zeroed on every call, so nothing from an earlier mission carries over.
    static tMissionFile file;
    std::memset(&file, 0, sizeof file);
    file.order = order;
    WriteShortString(file.header, kMissionHeaderText);
    // Level numbers run from 1 but are stored from index 0, so `levels` must fit within
    // store.levels.
    file.store.count = levels;
    for (int level = 1; level <= levels; ++level) {
        file.store.levels[level - 1].marker = kNewLevelMarker;
        file.store.levels[level - 1].Cell(1, 8) = kFirstCannonKind;
        file.store.levels[level - 1].Cell(3, 3) = 1;
    }
    // The struct's bytes are written as they lie in memory.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&file);
    WriteBytes(folder + "/Levels/" + name + kMissionExtension,
               std::vector<uint8_t>(bytes, bytes + sizeof file));
}

namespace {
// Set only by RunProgramBody's prepare step, so it is non-null only in a child that has run that
// step.
HeadlessBackend* TheChildBackend = nullptr;
constexpr uint32_t kRunDeadlineMs = 120000;
} // namespace

HeadlessBackend& ChildBackend() {
    return *TheChildBackend;
}

ChildRun RunProgramBody(const TempFolder& folder,
                        const std::function<void(HeadlessBackend&)>& script,
                        const std::function<void()>& body, const std::string& startFolder) {
    HeadlessBackend::Options options;
    options.deadlineMs = kRunDeadlineMs;
    // Busy-wait loops (transitions, the init screen's wait) read the clock thousands of times;
    // a coarser step keeps a whole run quick without changing what happens when.
    options.readStepMicros = kClockReadStepMicros;
    const auto prepare = [&script](HeadlessBackend& backend) {
        TheChildBackend = &backend;
        if (script) script(backend);
    };
    // An empty `startFolder` means the child starts in the test folder.
    return RunInChild(startFolder.empty() ? folder.Path() : startFolder, options, prepare, body);
}

void Note(const std::string& line) {
    // Opens relative to the current folder, appends one line, and closes again, so each note is on
    // disk as soon as the call returns.
    std::ofstream("notes.txt", std::ios::app) << line << "\n";
}

// Reads the file from the test folder, so it finds the notes only when the child ran there and not
// in a different `startFolder`.
std::vector<std::string> Notes(const TempFolder& folder) {
    return ReadLines(folder / "notes.txt");
}

void WhenCurrent(HeadlessBackend& backend, std::function<tmode*()> mode,
                 std::function<void()> action, uint32_t delayMs) {
    constexpr uint32_t kPollMs = 20;
    backend.At(backend.NowMs() + kPollMs, [&backend, mode, action, delayMs] {
        // `mode()` is called afresh at each check because the global stays null until the program
        // body creates the mode.
        if (!mode() || CurrentMode() != mode()) {
            WhenCurrent(backend, mode, action, delayMs);
            return;
        }
        // Long enough for the screen's transition to end; still current then, it is settled.
        backend.At(backend.NowMs() + delayMs, [&backend, mode, action, delayMs] {
            if (CurrentMode() == mode())
                action();
            else
                WhenCurrent(backend, mode, action, delayMs);
        });
    });
}

void Click(HeadlessBackend& backend, int x, int y) {
    // Moving the pointer first lets the program see it over the target before the press; the down
    // and up events come at the same point.
    backend.PostMouseMove(x, y);
    backend.PostButtonDown(PointerButton::Left, x, y);
    backend.PostButtonUp(PointerButton::Left, x, y);
}

void ClickButton(HeadlessBackend& backend, const tmode* mode, int button) {
    const tbutton& b = mode->Buttons[button];
    // Mode origin plus button offset plus half its size; for example, a mode at (100,50) with a
    // button at (10,20) sized 80×30 is clicked at (150,85).
    Click(backend, mode->X + b.X + b.Width / 2, mode->Y + b.Y + b.Height / 2);
}

uint32_t PresentedColour(const HeadlessBackend& backend, int x, int y) {
    const std::vector<uint16_t>& frame = backend.LastPresentedFrame();
    // `at` throws when nothing has been presented or the point lies outside the frame.
    const uint16_t p = frame.at(static_cast<size_t>(y) * kScreenWidth + x);
    const uint32_t r = (p >> 11) & 0x1F;
    const uint32_t g = (p >> 5) & 0x3F;
    const uint32_t b = p & 0x1F;
    // Uses the same widening as the PNG writer, so 0xFFFF gives 0xFFFFFF.
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

void SaveScreenshot(const HeadlessBackend& backend, const std::string& name) {
    const std::vector<uint16_t>& frame = backend.LastPresentedFrame();
    // Returns without writing when no full frame has been presented.
    if (frame.size() != static_cast<size_t>(kScreenWidth) * kScreenHeight) return;
    const std::string folder = RuntimeDir() + "/../screenshots";
    fs::create_directories(folder);
    WritePng565(folder + "/" + name + ".png", frame.data(), kScreenWidth, kScreenHeight);
}

void TraceModes(HeadlessBackend& backend, const tmode* last) {
    constexpr uint32_t kTraceStepMs = 10;
    // Each step passes the mode it saw to the next step as `last`, so a note appears only on a
    // change. A null mode writes nothing but still becomes `last`, so A, null, A notes A twice.
    const tmode* now = CurrentMode();
    if (now != last && now) Note("mode " + now->Name + " at " + std::to_string(backend.NowMs()));
    // Reschedules itself every 10 ms for as long as the child runs.
    backend.At(backend.NowMs() + kTraceStepMs, [&backend, now] { TraceModes(backend, now); });
}

[[noreturn]] void EndRun() {
    // Notes survive because each Note call has already closed its file.
    ExitProcess(0);
}

std::vector<std::string> ModeSequence(const std::vector<std::string>& notes) {
    std::vector<std::string> names;
    for (const std::string& note : notes)
        if (note.rfind("mode ", 0) == 0) names.push_back(note.substr(5, note.find(" at ") - 5));
    return names;
}

uint32_t ModeTime(const std::vector<std::string>& notes, const std::string& name) {
    for (const std::string& note : notes)
        if (note.rfind("mode " + name + " at ", 0) == 0)
            return static_cast<uint32_t>(std::stoul(note.substr(note.find(" at ") + 4)));
    return 0;
}
