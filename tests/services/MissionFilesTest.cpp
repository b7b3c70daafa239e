// Tests of mission files: layout, reading with a bounded level count, writing, the folder scan.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/TestFolder.h"
#include "platform/kernel.h"
#include "services/BlockFiles.h"
#include "services/Errors.h"
#include "services/MissionFiles.h"

namespace {

// Mission files live under a Levels folder of the current directory, so the fixture creates that
// folder before each test.
class MissionFilesTest : public TestFolderTest {
  protected:
    void SetUp() override {
        TestFolderTest::SetUp();
        ASSERT_TRUE(CreateDirectory("Levels"));
    }

    // A raw mission file: order byte, count and whatever fill the caller wants.
    static void MakeMissionFile(const std::string& fileName, uint8_t order, int32_t count = 1,
                                size_t size = kMissionFileSize) {
        // The buffer starts as zeros. The order byte is set only if the file has at least one
        // byte, and the count only if all four of its bytes fit, so the helper can also make
        // cut-short files. The count is copied in native byte order.
        std::vector<uint8_t> bytes(size, 0);
        if (size > 0) bytes[0] = order;
        if (size >= kMissionStoreOffset + sizeof count) {
            std::memcpy(&bytes[kMissionStoreOffset], &count, sizeof count);
        }
        const std::string path = std::string("Levels/") + fileName;
        ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
    }

    static std::vector<uint8_t> Contents(const std::string& path) {
        std::vector<uint8_t> bytes;
        // This is EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        return bytes;
    }

    static std::vector<std::string> Names(const tMissionsInfo& list) {
        std::vector<std::string> names;
        // Entries are numbered from 1.
        for (int i = 1; i <= list.Count(); ++i)
            names.push_back(list.Entry(i).name);
        return names;
    }
};

TEST_F(MissionFilesTest, CellAccessorFollowsTheFileLayout) {
    tMissionLevels store{};
    store.count = 3;
    LevelCell(store, 3, 2, 5) = 27;
    LevelCell(store, 1, 16, 16) = 9;
    store.Level(2).marker = 4;
    WriteMission("LAYOUT", 12, store);

    const std::vector<uint8_t> bytes = Contents("Levels/LAYOUT.map");
    // 5178 is 38 bytes before the levels plus 20 slots of 257 bytes, where each slot is a marker
    // byte and 16 by 16 cells.
    ASSERT_EQ(bytes.size(), 5178u);
    // Slot L at 38 + (L - 1) * 257; cell (r, c) at 1 + (r - 1) * 16 + (c - 1) within it.
    EXPECT_EQ(bytes[38 + 2 * 257 + 1 + 1 * 16 + 4], 27);
    EXPECT_EQ(bytes[38 + 0 * 257 + 1 + 15 * 16 + 15], 9);
    EXPECT_EQ(bytes[38 + 1 * 257], 4);
    EXPECT_EQ(bytes[0], 12);
    // The count starts at byte 34, after the order byte and a 33-byte header; its first byte
    // equals 3 on a little-endian machine.
    EXPECT_EQ(bytes[34], 3);
}

// Levels run from 1 to 20 and rows and columns from 1 to 16. One step outside any of these ranges
// throws, while the far corner of level 20 is accepted.
TEST_F(MissionFilesTest, CellAccessorRefusesPlacesOutsideTheGrid) {
    tMissionLevels store{};
    EXPECT_THROW(LevelCell(store, 0, 1, 1), std::out_of_range);
    EXPECT_THROW(LevelCell(store, 21, 1, 1), std::out_of_range);
    EXPECT_THROW(LevelCell(store, 1, 17, 1), std::out_of_range);
    EXPECT_THROW(LevelCell(store, 1, 1, 0), std::out_of_range);
    EXPECT_NO_THROW(LevelCell(store, 20, 16, 16));
}

TEST_F(MissionFilesTest, WriterAlwaysGivesTheWholeFileWithDefaultHeader) {
    tMissionLevels store{};
    store.count = 1;
    store.Level(1).marker = kNewLevelMarker;
    LevelCell(store, 1, 1, 1) = 5;
    MakeMissionFile("ONE.map", 3, 20, 9000); // an oversized file it replaces
    WriteMission("ONE", 7, store);

    const std::vector<uint8_t> bytes = Contents("Levels/ONE.map");
    ASSERT_EQ(bytes.size(), 5178u);
    EXPECT_EQ(bytes[0], 7);
    // Bytes 1 to 33 hold a length byte of 7, then "Default", then zeros.
    const uint8_t header[33] = {7, 'D', 'e', 'f', 'a', 'u', 'l', 't'};
    EXPECT_EQ(std::memcmp(&bytes[1], header, sizeof header), 0);
    EXPECT_EQ(std::memcmp(&bytes[34], &store, sizeof store), 0);
    // A single entry in Levels means the atomic write left no temporary file behind.
    EXPECT_EQ(ListDirectory("Levels").size(), 1u); // no temporary left behind
}

TEST_F(MissionFilesTest, WriterCreatesTheFolderAndRefusesNamesThatLeaveIt) {
    // There is no Levels folder inside Levels, so WriteMission has to create it. The check path
    // uses a backslash, which FileExists must accept as a separator.
    ASSERT_TRUE(SetCurrentDirectory("Levels")); // a program folder with no "Levels" yet
    tMissionLevels store{};
    WriteMission("FRESH", 1, store);
    EXPECT_TRUE(FileExists("Levels\\FRESH.map"));
    // Each of these is refused with EInOutError: the empty name, "..", names with a slash, a
    // backslash or a drive colon, and a name with a control character.
    for (const char* name : {"", "..", "A/B", "..\\UP", "C:X", "TAB\tNAME"}) {
        EXPECT_THROW(WriteMission(name, 1, store), EInOutError) << name;
    }
}

TEST_F(MissionFilesTest, ReadsBackWhatWasWritten) {
    tMissionLevels store{};
    store.count = 20;
    for (int level = 1; level <= 20; ++level)
        LevelCell(store, level, level % 16 + 1, 3) = level;
    WriteMission("ROUND", 9, store);

    tMissionLevels back{};
    uint8_t order = 0;
    ASSERT_TRUE(ReadMission("ROUND", back, &order));
    EXPECT_EQ(order, 9);
    EXPECT_EQ(std::memcmp(&back, &store, sizeof store), 0);
}

TEST_F(MissionFilesTest, LoadFindsTheFileWhateverItsLetterCase) {
    MakeMissionFile("tutorial.Map", 1, 4);
    CurrentMission = "TUTORIAL";
    // The count is zeroed first, so a 4 can only come from the file found as "tutorial.Map".
    MissionLevels.count = 0;
    LoadMissionLevels();
    EXPECT_EQ(MissionLevels.count, 4);
}

TEST_F(MissionFilesTest, MissingOrUnusableNameGivesAnEmptyMissionAndKeepsTheSlots) {
    // "../OUTSIDE.map" lands in the test folder beside Levels, so the escaping name has a real
    // file it could reach.
    MakeMissionFile("../OUTSIDE.map", 1, 5);
    for (const char* name : {"NOSUCH", "..\\OUTSIDE", ""}) {
        // After each failed load the count is 0 but the marked cell still holds 13, so the level
        // slots are not cleared.
        MissionLevels.count = 6;
        LevelCell(MissionLevels, 1, 1, 1) = 13;
        CurrentMission = name;
        LoadMissionLevels();
        EXPECT_EQ(MissionLevels.count, 0) << name;
        EXPECT_EQ(LevelCell(MissionLevels, 1, 1, 1), 13) << name;
    }
}

TEST_F(MissionFilesTest, LevelCountIsClampedToTheSlotsThereAre) {
    const std::pair<int32_t, int32_t> cases[] = {
        {-5, 0}, {0, 0}, {1, 1}, {20, 20}, {21, 20}, {0x7FFFFFFF, 20}, {INT32_MIN, 0}};
    for (auto [stored, loaded] : cases) {
        MakeMissionFile("COUNT.map", 1, stored);
        tMissionLevels store{};
        ASSERT_TRUE(ReadMission("COUNT", store));
        EXPECT_EQ(store.count, loaded) << "stored " << stored;
    }
}

TEST_F(MissionFilesTest, AShortFileHoldsOnlyTheLevelsItReachesAndLendsNoOthers) {
    // The store holds another mission's levels, as it does after TUTORIAL was opened.
    const auto fullStore = [] {
        tMissionLevels store{};
        // Filling the store with 0x11 makes any byte the read fails to overwrite stand out.
        std::memset(&store, 0x11, sizeof store);
        store.count = 20;
        return store;
    };
    // This is 38: the order byte, the 33-byte header and the four count bytes.
    constexpr size_t kLevelsStart = kMissionStoreOffset + 4;
    // With a stored count of 2, the loaded count is the number of whole levels the file reaches.
    // For example, 38 + 257 + 10 = 305 bytes hold level 1 and only part of level 2, so the count
    // becomes 1.
    const struct {
        size_t size;
        int32_t count;
    } cases[] = {
        {0, 0},                            // not even the order byte
        {kLevelsStart - 2, 0},             // the count cut short
        {kLevelsStart, 0},                 // count 2, no level
        {kLevelsStart + 257 + 10, 1},      // level 2 cut after its marker and nine cells
        {kLevelsStart + 2 * 257, 2},       // both levels whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        MakeMissionFile("SHORT.map", 2, 2, c.size);
        if (c.size > kLevelsStart) {
            std::vector<uint8_t> bytes = Contents("Levels/SHORT.map");
            // The level bytes become 5, which differs from both the zero fill and the 0x11 left in
            // the store.
            for (size_t at = kLevelsStart; at < bytes.size(); ++at) bytes[at] = 5;
            ASSERT_TRUE(WriteFileAtomically("Levels/SHORT.map", bytes.data(), bytes.size()));
        }
        tMissionLevels store = fullStore();
        uint8_t order = 9;
        ASSERT_TRUE(ReadMission("SHORT", store, &order));
        EXPECT_EQ(store.count, c.count);
        // Only an empty file leaves the order at 9.
        EXPECT_EQ(order, c.size == 0 ? 9 : 2);
        // Every byte past the file's end is an empty cell, in the levels counted or not.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&store.levels);
        // For the 305-byte file the first 267 level bytes must be 5, including the marker and nine
        // cells of the uncounted level 2, and every later byte must be 0.
        const size_t reached = c.size > kLevelsStart ? c.size - kLevelsStart : 0;
        for (size_t at = 0; at < sizeof store.levels; ++at)
            ASSERT_EQ(bytes[at], at < reached ? 5 : 0) << "byte " << at;
    }
}

TEST_F(MissionFilesTest, AFileThatCannotBeReadThrowsAndChangesNothing) {
    // A folder stands where FOLDER.map should be, so the read fails. It throws EInOutError and
    // leaves the store and the order as they were.
    ASSERT_TRUE(CreateDirectory("Levels/FOLDER.map"));
    tMissionLevels store{};
    store.count = 3;
    LevelCell(store, 2, 4, 4) = 7;
    const tMissionLevels before = store;
    uint8_t order = 6;
    EXPECT_THROW(ReadMission("FOLDER", store, &order), EInOutError);
    EXPECT_EQ(std::memcmp(&store, &before, sizeof store), 0);
    EXPECT_EQ(order, 6);
}

TEST_F(MissionFilesTest, CannonPlacementRule) {
    tLevelRecord level{};
    level.Cell(5, 5) = 10;
    level.Cell(8, 2) = 9; // a wall does not count
    // Kind 10 at row 5, column 5 is a cannon. The places directly above and below it are Stacked,
    // while the place beside it and the place above the wall are Allowed. Row 16 gives LastRow.
    // Empty row 1, column 1 is judged by its position alone.
    EXPECT_EQ(CheckCannonPlacement(level, 1, 1), CannonPlacement::Allowed);
    EXPECT_EQ(CheckCannonPlacement(level, 16, 3), CannonPlacement::LastRow);
    EXPECT_EQ(CheckCannonPlacement(level, 4, 5), CannonPlacement::Stacked);
    EXPECT_EQ(CheckCannonPlacement(level, 6, 5), CannonPlacement::Stacked);
    EXPECT_EQ(CheckCannonPlacement(level, 5, 6), CannonPlacement::Allowed); // side by side
    EXPECT_EQ(CheckCannonPlacement(level, 7, 2), CannonPlacement::Allowed);
    EXPECT_EQ(CheckCannonPlacement(level, 5, 5), CannonPlacement::Allowed); // itself
}

TEST_F(MissionFilesTest, ScanListsMissionsByOrderThenName) {
    MakeMissionFile("tutorial.Map", 3);
    MakeMissionFile("beta.map", 7);
    MakeMissionFile("ALPHABET.MAP", 7);
    MakeMissionFile("Alpha.map", 7);
    MakeMissionFile("low.map", 1);
    MakeMissionFile("high.map", 15);
    MakeMissionFile("Star Raid.map", 3, 12);
    // Left out: reserved names, order bytes outside 1..15, other extensions, a folder, an empty
    // file and a file named only by its extension.
    MakeMissionFile("Levels01.map", 5);
    MakeMissionFile("custom.map", 5);
    MakeMissionFile("CUSTOMIZED.map", 5);
    MakeMissionFile("zero.map", 0);
    MakeMissionFile("sixteen.map", 16);
    MakeMissionFile("max.map", 255);
    MakeMissionFile("notes.txt", 5);
    MakeMissionFile("map", 5);
    MakeMissionFile(".map", 5);
    MakeMissionFile("empty.map", 0, 0, 0);
    ASSERT_TRUE(CreateDirectory("Levels/folder.map"));

    tMissionsInfo list;
    // The scan must drop this stale entry and leave the current directory unchanged.
    list.entries.push_back({"STALE", 1});
    const std::string before = GetCurrentDirectory();
    ScanMissions(list);

    EXPECT_EQ(GetCurrentDirectory(), before);
    // Order 15 comes first, then the three of order 7 by name, with ALPHA before the longer
    // ALPHABET, then order 3, then order 1. The level count of Star Raid plays no part.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"HIGH", "ALPHA", "ALPHABET", "BETA",
                                                     "STAR RAID", "TUTORIAL", "LOW"}));
    EXPECT_EQ(list.Entry(1).order, 15);
    EXPECT_EQ(list.Entry(7).order, 1);
    // There are seven entries, so asking for the eighth throws.
    EXPECT_THROW(list.Entry(8), std::out_of_range);
}

// The first scan sees an empty Levels folder. The second runs inside Levels, where there is no
// Levels folder at all, and still clears the stale entry.
TEST_F(MissionFilesTest, ScanOfAnEmptyOrMissingFolderGivesAnEmptyList) {
    tMissionsInfo list;
    ScanMissions(list);
    EXPECT_EQ(list.Count(), 0);

    ASSERT_TRUE(SetCurrentDirectory("Levels"));
    list.entries.push_back({"STALE", 1});
    ScanMissions(list);
    EXPECT_EQ(list.Count(), 0);
}

// This is a strict ordering. Higher order comes first. Equal orders go by name, with a prefix
// before its longer form. Bytes compare unsigned, so 0xC0 follows the ASCII letters. No entry
// comes before itself.
TEST(MissionOrderTest, HigherOrderFirstThenBytewiseName) {
    const tMissionEntry alpha{"ALPHA", 5}, alphabet{"ALPHABET", 5}, high{"ZED", 9},
        cyrillic{"\xC0", 5};
    EXPECT_TRUE(MissionListedBefore(alpha, alphabet));
    EXPECT_FALSE(MissionListedBefore(alphabet, alpha));
    EXPECT_TRUE(MissionListedBefore(high, alpha));
    EXPECT_TRUE(MissionListedBefore(alphabet, cyrillic)); // bytes compare unsigned
    EXPECT_FALSE(MissionListedBefore(alpha, alpha));
}

} // namespace
