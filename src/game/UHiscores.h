// The high-score tables, one per mission in the "Levels" folder, the screen that shows them and
// the insertion of a finished game's score.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "modes/UWindowedMode.h"

constexpr int kScorePlaces = 10;
constexpr int kMaxScoreTables = 1024;
// A name entered into a table keeps at most this many characters.
constexpr size_t kMaxEnteredNameLength = 32;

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
static_assert(offsetof(tScoreEntry, Name) == 0);
static_assert(offsetof(tScoreEntry, Score) == 36);
static_assert(sizeof(tScoreTable) == 656);
static_assert(offsetof(tScoreTable, Mission) == 0);
static_assert(offsetof(tScoreTable, Entries) == 256);

constexpr const char* kScoreFileExtension = ".scr";

// Tables 1 .. ScoreTableCount. Entry 0 is no table of the store: it stands in, unsaved, for a
// mission met when all 1024 places are taken.
extern tScoreTable ScoreTables[kMaxScoreTables + 1];
extern int32_t ScoreTableCount;
// The mission whose table the high-score screen shows.
extern std::string ScoreTableMission;
// Place (1..10) of the entry just added, shown highlighted; 0 = none.
extern int32_t NewEntryPlace;
// Gives a table the ten default entries.
void SetDefaultEntries(tScoreTable& table);

// Reads every ".scr" file of the "Levels" folder.
void LoadScoreTables();
// The number of the mission's table, made (with the default entries) and saved when new.
int FindOrCreateTable(const std::string& mission);
// Writes every table to "Levels\<mission>.scr", each file replaced atomically. Tables whose
// mission name cannot be a file name inside "Levels" are kept in memory only.
void SaveScoreTables();
// Enters a finished game's score: name entry and the table when it earns a place, else the
// start menu.
void InsertHighScore(const std::string& mission, int32_t score);

std::string TableMission(const tScoreTable& table);
std::string EntryName(const tScoreEntry& entry);

class tHiScoresMode : public tWindowedMode {
  public:
    enum : int { kBackButton = 1, kResetButton = 2, kPreviousButton = 3, kNextButton = 4 };

    void ButtonClick(int button) override;
    void DrawBackground() override;
    void Load() override;

  private:
    void ShowTable(int table);
};

extern tHiScoresMode* HiScoresMode;
// Unit initialisation: the one instance, the tables, and the tutorial as the shown mission.
void CreateHiScoresMode();
