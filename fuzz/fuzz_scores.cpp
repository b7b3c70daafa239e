// Fuzz target for the ".scr" score tables: the input is cut into up to four files of "Levels"
// (some named after the mission they may claim, some not, two differing only in case), the
// tables are loaded, looked up, changed and saved as the game does, and no file may end up
// holding another mission's table. Run it from a scratch folder; it works in
// "fuzz_scores_work" below it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "game/UHiscores.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/structs.h"
#include "services/Ulog.h"

namespace {

const char* const kFileNames[] = {"TUTORIAL.scr", "Copy.SCR", "STAR RAID.scr", "tutorial.SCR"};
constexpr size_t kFileSlots = sizeof kFileNames / sizeof kFileNames[0];
const char* const kLookedUp[] = {"TUTORIAL", "STAR RAID", "NEMESIS", "Copy"};
constexpr size_t kLookups = sizeof kLookedUp / sizeof kLookedUp[0];

std::string LevelsPath(const std::string& name) {
    return std::string(kMissionFolder) + "\\" + name;
}

std::string ReadAll(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(LevelsPath(name), bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

// The mission a file's bytes claim, as the loader reads it.
std::string ClaimedMission(const std::string& bytes) {
    uint8_t field[sizeof(tScoreTable::Mission)] = {};
    std::memcpy(field, bytes.data(), std::min(bytes.size(), sizeof field));
    return ReadShortString(field);
}

void EmptyLevels() {
    for (const DirectoryEntry& entry : ListDirectory(kMissionFolder))
        DeleteFile(LevelsPath(entry.name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = [] {
        InstallHeadlessBackend();
        CreateDirectory("fuzz_scores_work/Levels");
        SetCurrentDirectory("fuzz_scores_work");
        CreateLog(GetCurrentDirectory());
        LoggingEnabled = false;
        return true;
    }();
    (void)prepared;
    if (size < 1 || size > kFileSlots * sizeof(tScoreTable) + 1) return 0;
    EmptyLevels();
    const size_t files = 1 + data[0] % kFileSlots;
    const size_t chunk = (size - 1 + files - 1) / files;
    std::vector<std::string> before(files);
    for (size_t i = 0; i < files; ++i) {
        const size_t start = std::min(size - 1, i * chunk);
        const size_t length = std::min(chunk, size - 1 - start);
        WriteScratchFile(LevelsPath(kFileNames[i]), data + 1 + start, length);
    }
    // Names equal but for case are one file: read back what each name holds now.
    for (size_t i = 0; i < files; ++i)
        before[i] = ReadAll(kFileNames[i]);

    LoadScoreTables();
    for (size_t i = 0; i < kLookups; ++i) {
        tScoreTable& table = ScoreTables[FindOrCreateTable(kLookedUp[i])];
        table.Entries[i].Score = static_cast<int32_t>(i);
    }
    SaveScoreTables();

    for (size_t i = 0; i < files; ++i) {
        const std::string after = ReadAll(kFileNames[i]);
        const std::string mission = ClaimedMission(before[i]);
        if (after == before[i] || !IsValidMissionName(mission)) continue;
        // A file is only ever rewritten with its own table.
        if (ClaimedMission(after) != mission) std::abort();
    }
    return 0;
}
