// Missions as readable text, the form content/levels is written in and pellorin-levels shares:
// reading it, writing it, and judging whether a mission's levels can be played and are fair.
//
// A text is a file of lines. Blank lines and lines starting with ';' are ignored outside grids.
//
//   mission STAR RAID        the mission's name (stored upper case; it names the file)
//   order 12                 order byte 0..255; the mission list shows 1..15, higher first
//   level                    starts a level (up to 20, played in the order written);
//                            "level N" gives the marker byte N, 1 by default
//   ................         then exactly 16 grid rows of 16 characters, top row first;
//   ..111111111111..  ; ok   a ';' comment may follow a row after its 16th character
//
// Grid characters, one per block kind:
//
//   .  0 empty               ?  4 bonus block         !  7 releases a homing shot
//   1  1 block, one hit      $  5 money block         ~  8 releases a weaving shot
//   2  2 block, two hits     *  6 bomb                #  9 wall, never destroyed
//   3  3 block, three hits
//
//   Cannons, by family; the first letter takes one hit, the second two, the third three:
//   A B C  10-12 spreading shots      J K L  19-21 homing shots
//   D E F  13-15 shots drifting left  M N O  22-24 turning, aimed at the bat
//   G H I  16-18 shots drifting right P Q R  25-27 weaving shots
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/MissionFiles.h"

struct tMission {
    std::string name; // upper case
    uint8_t order = 0;
    tMissionLevels store{};
    // The line of each level's "level" keyword in the text it was read from; 0 for a mission
    // read from its file.
    std::array<int, kMaxMissionLevels> levelLines{};
};

// What stops a text from being read, with the line it was found on (counted from 1).
struct tTextError {
    int line = 0;
    std::string text;
};

// The block kind a grid character stands for, or -1 for a character with no meaning.
int KindOfChar(char c);
// The grid character of a block kind 0..27.
char CharOfKind(int kind);

// Reads a mission from its text; false, with one error for each fault found, when it cannot.
bool ParseMissionText(const std::string& text, tMission& mission, std::vector<tTextError>& errors);
// The text of a mission whose cells all hold known kinds; reading it gives the same mission back.
std::string FormatMissionText(const tMission& mission);

// What makes a mission unplayable or unfair.
enum class MissionFault {
    HiddenName,      // the mission list never shows the name
    UnlistedOrder,   // nor an order byte outside 1..15
    NoLevels,        // the game reports the mission as empty
    EmptyLevel,      // a level without a single block, cleared at once
    NoCannon,        // a level with blocks but no cannon, cleared at once too
    UnknownKind,     // cells the game plays as empty and the text has no character for
    CannonInLastRow, // the editor never places these two
    StackedCannons,
    WalledInCannon, // neither ball nor blast can reach it, so the level never ends
};

struct tMissionFinding {
    int level = 0; // 1..count; 0 for the mission as a whole
    MissionFault fault;
    std::string text;
};

// Everything that makes the mission unplayable or unfair, the mission's own faults first, then
// level by level in playing order. Slots beyond the level count are not looked at: the game
// never plays them.
std::vector<tMissionFinding> CheckMission(const tMission& mission);
