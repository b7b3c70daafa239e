// Keeping the unsaved level at an unasked end, and offering it back at the next start.
#include "editor/LevelRecovery.h"

#include <cstring>
#include <string>

#include "editor/UMain.h"
#include "editor/USaveLoad.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "services/BlockFiles.h"
#include "services/Errors.h"
#include "services/Ulog.h"
#include "services/structs.h"

namespace {
constexpr char kTag[8] = {'K', 'E', 'P', 'T', 'L', 'V', 'L', '1'};

// The kept level, or false when there is none or its file is not one (then it goes, logged).
bool ReadKeptLevel(tKeptLevel& kept, std::string& mission) {
    if (!FileExists(kKeptLevelFile)) return false;
    // One byte more than the record: a longer file is not one of ours, and is never read whole.
    uint8_t bytes[sizeof kept + 1];
    size_t got = 0;
    try {
        got = ReadBlock(kKeptLevelFile, bytes, 0, sizeof bytes);
    } catch (const EInOutError& error) {
        WriteLog(std::string("Kept level refused: ") + error.what());
        return false;
    }
    std::memcpy(&kept, bytes, sizeof kept);
    mission = ReadShortString(kept.mission);
    if (got != sizeof kept || std::memcmp(kept.tag, kTag, sizeof kTag) != 0 ||
        (!mission.empty() && !IsValidMissionName(mission))) {
        WriteLog("Kept level refused: " + std::string(kKeptLevelFile) + " is damaged");
        DeleteFile(kKeptLevelFile);
        return false;
    }
    return true;
}
} // namespace

void KeepUnsavedLevel() {
    if (!MainMode || !MainMode->LevelUnsaved()) return;
    tKeptLevel kept{};
    std::memcpy(kept.tag, kTag, sizeof kTag);
    kept.order = MissionOrder;
    WriteShortString(kept.mission, CurrentMission);
    kept.level = EditLevel;
    if (WriteFileAtomically(kKeptLevelFile, &kept, sizeof kept))
        WriteLog("Unsaved level kept in " + std::string(kKeptLevelFile));
    else
        WriteLog("Can't keep the unsaved level: " + LastSaveFailure());
}

void OfferKeptLevel() {
    tKeptLevel kept{};
    std::string mission;
    if (!ReadKeptLevel(kept, mission)) return;
    const bool restore = Question("UNSAVED LEVEL", "Restore the level you were editing?",
                                  mission.empty() ? std::string() : "Mission " + mission);
    DeleteFile(kKeptLevelFile);
    if (!restore) return;
    // A mission file that cannot be read now says so; the level comes back all the same, and
    // the list then asks which mission it goes into.
    const uint8_t orderBefore = MissionOrder;
    MissionOrder = kept.order;
    if (!mission.empty() && !LoadMission(mission)) MissionOrder = orderBefore;
    MainMode->ReplaceLevel(kept.level);
    MainMode->Redraw(true);
}
