// The cannons' fire and their shots in flight. Works on GameState.
#pragma once

void CannonsFire(int dt);
void FireShot(int col, int row, int shotKind, int cellKind);
void UpdateShots(int dt);
