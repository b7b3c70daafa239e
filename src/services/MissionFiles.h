// Mission files: the on-disk layout, the in-memory store of the current mission's levels, the
// scan of the "Levels" folder and the writer. Shared by the game and the editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxMissionLevels = 20;
constexpr int kLevelRows = 16;
constexpr int kLevelCols = 16;
constexpr int kLevelCells = kLevelRows * kLevelCols;

// Block kinds as far as the file cares: 0 empty, 1..9 ordinary blocks, 10..27 cannons. A byte
// above 27 (a damaged or hand-made file) is no block at all: the game plays it as an empty cell.
constexpr uint8_t kEmptyKind = 0;
constexpr uint8_t kFirstCannonKind = 10;
constexpr uint8_t kMaxBlockKind = 27;
inline bool IsKnownKind(int kind) {
    return kind >= kEmptyKind && kind <= kMaxBlockKind;
}
inline bool IsCannonKind(int kind) {
    return kind >= kFirstCannonKind && kind <= kMaxBlockKind;
}

// The marker byte the editor gives a level it creates.
constexpr uint8_t kNewLevelMarker = 1;

// Only missions with an order byte in this range are listed; higher ones come first.
constexpr uint8_t kFirstListedOrder = 1;
constexpr uint8_t kLastListedOrder = 15;
constexpr size_t kMaxListedMissions = 32768;

constexpr const char* kMissionFolder = "Levels";
constexpr const char* kMissionExtension = ".map";
constexpr const char* kMissionHeaderText = "Default";

#pragma pack(push, 1)

// One level: a marker byte the game ignores, then the cells row by row from the top left.
struct tLevelRecord {
    uint8_t marker;
    uint8_t cells[kLevelCells];

    // Row and column count from 1; anything outside 1..16 throws std::out_of_range.
    uint8_t& Cell(int row, int col);
    uint8_t Cell(int row, int col) const;
};

// The image of file bytes 34 onward: the level count and all 20 slots, used or not.
struct tMissionLevels {
    int32_t count;
    tLevelRecord levels[kMaxMissionLevels];

    // Level counts from 1 to 20; anything outside throws std::out_of_range.
    tLevelRecord& Level(int level);
    const tLevelRecord& Level(int level) const;
};

struct tMissionFile {
    uint8_t order;
    uint8_t header[33]; // short string, always "Default" when written
    tMissionLevels store;
};

#pragma pack(pop)

static_assert(sizeof(tLevelRecord) == 257);
static_assert(offsetof(tLevelRecord, marker) == 0);
static_assert(offsetof(tLevelRecord, cells) == 1);
static_assert(sizeof(tMissionLevels) == 5144);
static_assert(offsetof(tMissionLevels, count) == 0);
static_assert(offsetof(tMissionLevels, levels) == 4);
static_assert(sizeof(tMissionFile) == 5178);
static_assert(offsetof(tMissionFile, order) == 0);
static_assert(offsetof(tMissionFile, header) == 1);
static_assert(offsetof(tMissionFile, store) == 34);

constexpr size_t kMissionFileSize = sizeof(tMissionFile);
constexpr int64_t kMissionOrderOffset = offsetof(tMissionFile, order);
constexpr int64_t kMissionStoreOffset = offsetof(tMissionFile, store);

// The levels of the mission being played (or edited).
// Aligned so that its count can be passed by reference like any other integer.
alignas(4) extern tMissionLevels MissionLevels;
// Upper-case name of the mission being played; selects the file LoadMissionLevels reads.
extern std::string CurrentMission;

// Cell (row, col) of level `level` of a store, all counted from 1.
uint8_t& LevelCell(tMissionLevels& store, int level, int row, int col);
uint8_t LevelCell(const tMissionLevels& store, int level, int row, int col);

// Where a cannon may stand: not in the last row and not directly above or below another cannon.
enum class CannonPlacement { Allowed, LastRow, Stacked };
CannonPlacement CheckCannonPlacement(const tLevelRecord& level, int row, int col);

// A name that can become a file in the "Levels" folder: not empty, no folder separators, no
// drive colon, no control characters, not "." or "..", short enough for a short string with
// its extension.
bool IsValidMissionName(const std::string& name);
// A name the folder scan leaves out of every list (it starts with LEVELS or CUSTOM, in any
// letter case): a mission saved under it could never be chosen again.
bool IsUnlistedMissionName(const std::string& name);
// "Levels\NAME.map".
std::string MissionFilePath(const std::string& missionName);
// ASCII upper case, as mission names are compared and stored.
std::string UpperCaseName(const std::string& text);

// Keeps the level count inside 0..20, so no store is ever read past its 20 slots.
void ClampLevelCount(tMissionLevels& store);
// Reads the order byte (when `order` is given) and the store of a mission file. Returns false,
// with the level count set to 0 and the rest of the store untouched, when there is no such file
// or the name cannot be a file name. The count is cut to the levels the file holds whole, and
// whatever lies past the file's end reads as empty cells. Throws EInOutError, changing nothing,
// when the file cannot be read or a folder stands under its name.
bool ReadMission(const std::string& missionName, tMissionLevels& store, uint8_t* order = nullptr);
// The same for the mission file at `path`, whatever its name.
bool ReadMissionFile(const std::string& path, tMissionLevels& store, uint8_t* order = nullptr);
// Reads the file of CurrentMission into MissionLevels.
void LoadMissionLevels();
// Replaces the mission file with order byte, "Default" header and the store: always the full
// 5178 bytes, written beside the old file and moved over it in one step. Throws EInOutError when
// the name cannot be a file name or the file cannot be written.
void WriteMission(const std::string& missionName, uint8_t order, const tMissionLevels& store);
// The same for the mission file at `path`, whatever its name.
void WriteMissionFile(const std::string& path, uint8_t order, const tMissionLevels& store);

struct tMissionEntry {
    std::string name; // upper case, without extension
    uint8_t order = 0;
};

// The scanned mission list, entries from 1 to Count().
struct tMissionsInfo {
    int32_t ListMargin = 0;
    int32_t ThumbSize = 0;
    std::vector<tMissionEntry> entries;

    int Count() const { return static_cast<int>(entries.size()); }
    const tMissionEntry& Entry(int i) const; // 1..Count(), else std::out_of_range
};

// True when `a` is listed before `b`: higher order byte first, equal bytes by name.
bool MissionListedBefore(const tMissionEntry& a, const tMissionEntry& b);
// Fills the list from the mission files of the "Levels" folder of the current directory, in
// listing order. Unreadable entries are left out like any other file that breaks the rules.
void ScanMissions(tMissionsInfo& list);
