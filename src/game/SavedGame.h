// The saved game "inf\game.inf": which records can be played, the values put right on reading,
// and the file's life from one quit to the game's end.
#pragma once

#include <string>

#include "game/GameState.h"

constexpr const char* kSavedGameFile = "inf\\game.inf";

// True when a saved record can be played: every count and list inside its capacity, every cell a
// known kind, every position and speed a finite number near the field, a level a mission can
// have, a mission name that stays a file name inside "Levels". Every state that play itself
// produces passes, including a destroyed bat whose replacement is still coming.
bool SavedGameUsable(const tGameState& state);
// Puts right what play would never leave but cannot harm once corrected: timers beyond any
// bonus, clock readings far from the game clock, the look-ahead's plan and measures, and the
// cannon count, which is taken from the cells.
void SettleSavedGame(tGameState& state);

// Writes the game record atomically; false (logged, reason in LastSaveFailure) when it failed.
bool SaveGameState();
// The saved game holds a game that has ended or been replaced by a new one.
void DiscardSavedGame();
