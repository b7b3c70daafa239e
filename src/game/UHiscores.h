// The high-score tables, as far as the game hands a finished game's score to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kScorePlaces = 10;
constexpr int kMaxScoreTables = 1024;

#pragma pack(push, 1)
struct tScoreEntry {
    uint8_t Name[36]; // short string of at most 35 characters
    int32_t Score;
};
struct tScoreTable {
    uint8_t Mission[256]; // short string
    tScoreEntry Entries[kScorePlaces];
};
#pragma pack(pop)
static_assert(sizeof(tScoreEntry) == 40);
static_assert(offsetof(tScoreEntry, Score) == 36);
static_assert(sizeof(tScoreTable) == 656);
static_assert(offsetof(tScoreTable, Entries) == 256);

// Tables 1 .. ScoreTableCount (entry 0 unused).
extern tScoreTable ScoreTables[kMaxScoreTables + 1];
extern int32_t ScoreTableCount;

// The number of the mission's table, made (with the default entries) and saved when new.
int FindOrCreateTable(const std::string& mission);
// Enters a finished game's score: name entry and the table when it earns a place, else the
// start menu.
void InsertHighScore(const std::string& mission, int32_t score);
