// The readable mission source format of the level compiler: parsing, checking and printing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/MissionFiles.h"

struct tMissionSource {
    std::string name; // upper case
    uint8_t order = 0;
    tMissionLevels store{};
};

// One complaint about a source, with the line it concerns (0 when it concerns the whole file).
struct tSourceMessage {
    int line = 0;
    std::string text;
};

// The block kind a grid character stands for, or -1 for a character with no meaning.
int KindOfChar(char c);
// The grid character of a block kind 0..27.
char CharOfKind(int kind);

// Parses a source. Errors make the result unusable; warnings (a level without cannons, an order
// byte the mission list will not show) do not.
bool ParseMissionSource(const std::string& text, tMissionSource& mission,
                        std::vector<tSourceMessage>& errors, std::vector<tSourceMessage>& warnings);
// Cannons that break the placement rule or that walls shut off from the ball, one message each.
std::vector<std::string> CheckLevel(const tLevelRecord& level);
// The source text of a mission; parsing it gives the same mission back.
std::string FormatMissionSource(const tMissionSource& mission);
