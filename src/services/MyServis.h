// Text services shared by the whole engine: string arrays, the quote-aware splitter and joiner,
// blank trimming, the Cyrillic code-page mapping, the warning sink and the stopwatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Dynamic array of strings indexed from 0; functions that fill one size it to what they produce.
using StringArr = std::vector<std::string>;

// The stopwatch has slots 1 to 16; other slot numbers are ignored.
constexpr int kFirstTimerSlot = 1;
constexpr int kLastTimerSlot = 16;

// Name of the text file that receives warnings; empty means warnings go nowhere.
extern std::string WarningFileName;

// Splits `text` at every occurrence of `separator`. Runs of separators count as one; a piece that
// starts with `quote` (and is longer than the quote alone) runs to its closing quote, with two
// quotes inside standing for one. An unterminated quoted piece ends the split with a warning.
void SplitQuoted(const std::string& separator, const std::string& text, char quote,
                 StringArr& parts);
// The parts joined by `separator`, each one quoted first when it holds the separator.
std::string JoinQuoted(const StringArr& parts, const std::string& separator, char quote);
// When `text` holds `separator`: doubles every quote in it and encloses it in quotes.
void QuoteIfNeeded(std::string& text, const std::string& separator, char quote);
// `text` without the characters of code 32 or less at both ends.
std::string TrimBlanks(const std::string& text);
// Maps a Cyrillic letter of the Windows code page to the DOS code page the bitmap fonts use.
uint8_t Win1251ToCp866(uint8_t code);

// Appends `text` as one line to WarningFileName; never fails.
void WriteWarning(const std::string& text);

// The unit's initialisation: reads the performance-counter frequency for the stopwatch. The
// stopwatch also does this itself on first use, so calling it is optional.
void InitMyServis();
void StartTimer(int slot);
// Tenths of a millisecond since StartTimer(slot); 0 for a slot outside 1..16 or when the machine
// has no performance counter.
double ElapsedTime(int slot);
