// TEMPORARY stand-ins until the game screen's drawing and the other game screens exist: they
// let the game library link and draw nothing. The screens work deletes this file.
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "game/World.h"

// ---- Other screens ----
tStartMenuMode* StartMenuMode = nullptr;
tScoreTable ScoreTables[kMaxScoreTables + 1];
int32_t ScoreTableCount = 0;
int FindOrCreateTable(const std::string&) { return 1; }
void InsertHighScore(const std::string&, int32_t) {}
void RunAttentionNotice() {}

// ---- Options ----
int CurrentBatSpeed() { return 7; }
