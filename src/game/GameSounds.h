// The sound effects the game's rules ask the sound manager for, by number.
#pragma once

// Ball classes: they choose a ball's sounds and what it does to blocks.
constexpr int kGreyBall = 0;
constexpr int kNormalBall = 1;
constexpr int kNuclearBall = 2;

// Indexed by ball class.
constexpr int kWallSound[3] = {101, 201, 301};
constexpr int kBatSound[3] = {102, 202, 302};
constexpr int kWallBlockSound[3] = {103, 203, 303};
constexpr int kGreyBlockSound = 104;
constexpr int kBlockRemovedSound = 204;
constexpr int kBlockWornSound = 205;
constexpr int kNuclearBlockSound = 304;

constexpr int kCannonDestroyedSound = 206;
constexpr int kBombSound = 207;
constexpr int kBonusBlockSound = 501;
constexpr int kShotSoundBase = 400; // + shot kind

constexpr int kMoneySound = 24;
constexpr int kLevelClearedSound = 25;
constexpr int kBatDestroyedSound = 26;
constexpr int kShieldHitSound = 27;
constexpr int kGameOverSound = 29;
constexpr int kBonusSoundBase = 30; // + bonus kind
constexpr int kMissionCompleteSound = 40;

// Asks the sound manager for an effect; trial runs of the demonstration player stay silent.
void RequestSound(int id);
// Where requested effects go: the sound manager's PlaySound; tests listen here instead.
extern void (*PlayGameSound)(int id);
