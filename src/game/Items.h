// Falling money and bonuses: dropping them, their fall, the catch and the bonuses' timers.
// Works on GameState.
#pragma once

void DropBonus(int col, int row);
void DropMoney(int col, int row);
bool AllowedBonus(int kind);
void UpdateItems(int dt);
// The four bonus timers run down; the nuclear ball ends with the last cannon.
void UpdateBonusTimers(int dt);
