// Program start-up up to the window, and the main loop with its guard.
#include "frame/ProgramFrame.h"

#include <exception>
#include <string>

#include "display/DxUse.h"
#include "modes/PrMessages.h"
#include "platform/Window.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"

namespace {
constexpr uint32_t kMainLoopSleepMs = 5;
// The folders the programs save into (settings, saved game, score tables, missions).
constexpr const char* kSaveFolders[] = {"inf", kMissionFolder};

// A save interrupted between writing its temporary file and renaming it leaves the temporary
// behind; the file it was meant to replace is intact, so the temporary is only clutter.
void RemoveInterruptedSaves() {
    int removed = 0;
    for (const char* folder : kSaveFolders)
        removed += RemoveLeftoverTemporaries(folder);
    if (removed > 0) WriteLog("Unfinished saves removed: " + std::to_string(removed));
}
} // namespace

void ChoosePlayerFolder(const std::string& programFolder) {
    if (FolderIsWritable(programFolder)) return;
    const std::string player = DefaultPlayerFolder();
    // With nowhere to write, saves fail one by one and say so; the program itself still runs.
    if (player.empty() || !CreateDirectory(player)) return;
    SetPlayerFolder(programFolder, player);
}

WindowHandle StartProgramBody(const std::string& programFolder, const tProgramStart& start) {
    WriteLog(start.FirstLogLine);
    WriteLog("Files written to " + (PlayerFolder().empty() ? programFolder : PlayerFolder()));
    SetCurrentDirectory(programFolder);
    DeleteFile("Error.rep");
    RemoveInterruptedSaves();
    return OpenMainWindow(start.Title, MainWndProc);
}

void RunMainLoop() {
    try {
        for (;;) {
            const uint64_t changesBefore = DxScreenChanges();
            ProcessMessages();
            // A pass that left the screen as it was (a menu waiting for the player) waits for
            // input or the next refresh instead: a still screen then costs one wake-up per
            // refresh rather than two hundred a second, and input is taken the moment it comes.
            if (DxScreenChanges() == changesBefore)
                WaitForInput(DxRefreshMs());
            else
                Sleep(kMainLoopSleepMs);
        }
    } catch (...) {
        DxClose("Internal error");
    }
}
