// Mission files: reading into the level store, scanning and ordering the "Levels" folder, and
// writing a whole mission in one safe step.
#include "services/MissionFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "platform/kernel.h"
#include "services/BlockFiles.h"
#include "services/Errors.h"
#include "services/structs.h"

alignas(4) tMissionLevels MissionLevels;
std::string CurrentMission;

namespace {

constexpr unsigned char kLastControlChar = 31;
constexpr size_t kExtensionLength = 4; // ".map"
constexpr size_t kMaxMissionNameLength = kShortStringMax - kExtensionLength;
// Files whose names start like this are kept out of the list.
constexpr const char* kHiddenPrefixes[] = {"LEVELS", "CUSTOM"};
constexpr size_t kHiddenPrefixLength = 6;
// Where level 1 starts in the file: a level the file holds begins here or later and is whole.
constexpr size_t kFirstLevelOffset =
    offsetof(tMissionFile, store) + offsetof(tMissionLevels, levels);

void CheckIndex(int value, int last, const char* what) {
    if (value < 1 || value > last) throw std::out_of_range(what);
}

bool EndsWithMapExtension(const std::string& fileName) {
    return fileName.size() >= kExtensionLength &&
           UpperCaseName(fileName.substr(fileName.size() - kExtensionLength)) == ".MAP";
}

// Makes a folder current for its lifetime and always returns to the folder it came from, even
// when a read in between throws.
class CurrentFolder {
  public:
    explicit CurrentFolder(const std::string& path)
        : previous_(GetCurrentDirectory()), entered_(SetCurrentDirectory(path)) {}
    ~CurrentFolder() {
        if (entered_) SetCurrentDirectory(previous_);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    bool Entered() const { return entered_; }

  private:
    std::string previous_;
    bool entered_;
};

// The order byte of a candidate file, or 0 (never listed) when it cannot be read.
uint8_t ReadOrderByte(const std::string& fileName) {
    uint8_t order = 0;
    try {
        ReadBlock(fileName, &order, kMissionOrderOffset, sizeof order);
    } catch (const EInOutError&) {
        return 0;
    }
    return order;
}

} // namespace

uint8_t& tLevelRecord::Cell(int row, int col) {
    CheckIndex(row, kLevelRows, "level row out of range");
    CheckIndex(col, kLevelCols, "level column out of range");
    return cells[(row - 1) * kLevelCols + (col - 1)];
}

uint8_t tLevelRecord::Cell(int row, int col) const {
    return const_cast<tLevelRecord*>(this)->Cell(row, col);
}

tLevelRecord& tMissionLevels::Level(int level) {
    CheckIndex(level, kMaxMissionLevels, "level number out of range");
    return levels[level - 1];
}

const tLevelRecord& tMissionLevels::Level(int level) const {
    return const_cast<tMissionLevels*>(this)->Level(level);
}

uint8_t& LevelCell(tMissionLevels& store, int level, int row, int col) {
    return store.Level(level).Cell(row, col);
}

uint8_t LevelCell(const tMissionLevels& store, int level, int row, int col) {
    return store.Level(level).Cell(row, col);
}

CannonPlacement CheckCannonPlacement(const tLevelRecord& level, int row, int col) {
    if (row == kLevelRows) return CannonPlacement::LastRow;
    const bool above = row > 1 && IsCannonKind(level.Cell(row - 1, col));
    const bool below = IsCannonKind(level.Cell(row + 1, col));
    return above || below ? CannonPlacement::Stacked : CannonPlacement::Allowed;
}

bool IsValidMissionName(const std::string& name) {
    if (name.empty() || name.size() > kMaxMissionNameLength) return false;
    if (name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || c == '/' || c == ':' ||
               static_cast<unsigned char>(c) <= kLastControlChar;
    });
}

bool IsUnlistedMissionName(const std::string& name) {
    const std::string head = UpperCaseName(name.substr(0, kHiddenPrefixLength));
    return std::any_of(std::begin(kHiddenPrefixes), std::end(kHiddenPrefixes),
                       [&](const char* prefix) { return head == prefix; });
}

std::string MissionFilePath(const std::string& missionName) {
    return std::string(kMissionFolder) + "\\" + missionName + kMissionExtension;
}

std::string UpperCaseName(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void ClampLevelCount(tMissionLevels& store) {
    // By value: the count of a packed record may sit at an odd address.
    const int32_t count = store.count;
    store.count = std::clamp<int32_t>(count, 0, kMaxMissionLevels);
}

bool ReadMission(const std::string& missionName, tMissionLevels& store, uint8_t* order) {
    if (!IsValidMissionName(missionName)) {
        store.count = 0;
        return false;
    }
    return ReadMissionFile(MissionFilePath(missionName), store, order);
}

bool ReadMissionFile(const std::string& path, tMissionLevels& store, uint8_t* order) {
    if (!FileExists(path) && !DirectoryExists(path)) {
        store.count = 0;
        return false;
    }
    // Something stands under the mission's name but holds no levels: that is a mission that
    // cannot be read, not one that is missing.
    if (!FileExists(path)) throw EInOutError("Not a file", path);
    // Read whole before anything is kept, so a read that fails changes nothing. What the file
    // does not reach stays empty: a short file must never lend another mission's levels.
    tMissionFile file{};
    const size_t got = ReadBlock(path, &file, 0, sizeof file);
    const int32_t held =
        got < kFirstLevelOffset
            ? 0
            : static_cast<int32_t>((got - kFirstLevelOffset) / sizeof(tLevelRecord));
    ClampLevelCount(file.store);
    const int32_t count = file.store.count;
    file.store.count = std::min(count, held);
    if (order != nullptr && got >= sizeof file.order) *order = file.order;
    std::memcpy(&store, &file.store, sizeof store);
    return true;
}

void LoadMissionLevels() {
    ReadMission(CurrentMission, MissionLevels);
}

void WriteMission(const std::string& missionName, uint8_t order, const tMissionLevels& store) {
    const std::string path = MissionFilePath(missionName);
    if (!IsValidMissionName(missionName)) throw EInOutError("Invalid mission name", path);
    WriteMissionFile(path, order, store);
}

void WriteMissionFile(const std::string& path, uint8_t order, const tMissionLevels& store) {
    tMissionFile file;
    file.order = order;
    WriteShortString(file.header, kMissionHeaderText);
    std::memcpy(&file.store, &store, sizeof store);
    if (!WriteFileAtomically(path, &file, sizeof file)) {
        throw EInOutError("Cannot write mission file", path);
    }
}

const tMissionEntry& tMissionsInfo::Entry(int i) const {
    CheckIndex(i, Count(), "mission list index out of range");
    return entries[i - 1];
}

bool MissionListedBefore(const tMissionEntry& a, const tMissionEntry& b) {
    if (a.order != b.order) return a.order > b.order;
    // Byte-wise, as unsigned characters: a prefix sorts first.
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

void ScanMissions(tMissionsInfo& list) {
    list.entries.clear();
    {
        CurrentFolder levels(kMissionFolder);
        if (!levels.Entered()) return;
        for (const DirectoryEntry& entry : ListDirectory(".")) {
            if (entry.isDirectory || !EndsWithMapExtension(entry.name)) continue;
            const std::string upper = UpperCaseName(entry.name);
            if (IsUnlistedMissionName(upper)) continue;
            std::string name = upper.substr(0, upper.size() - kExtensionLength);
            if (!IsValidMissionName(name)) continue; // ".map" alone names no mission
            const uint8_t order = ReadOrderByte(entry.name);
            if (order < kFirstListedOrder || order > kLastListedOrder) continue;
            list.entries.push_back({std::move(name), order});
        }
    }
    // A stable sort gives the same order as repeated adjacent swaps of neighbours out of
    // order, without their quadratic cost on a full folder.
    std::stable_sort(list.entries.begin(), list.entries.end(), MissionListedBefore);
    // Beyond the list's capacity the lowest-ranked missions are the ones left out.
    if (list.entries.size() > kMaxListedMissions) list.entries.resize(kMaxListedMissions);
}
