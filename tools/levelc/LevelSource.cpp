// Parsing, checking and printing of readable mission sources.
#include "LevelSource.h"

#include <array>
#include <cstring>

#include "services/MyServis.h"

namespace {

// Grid characters of kinds 0..9; cannons 10..27 are the letters from 'A'.
constexpr char kOrdinaryChars[] = ".123?$*!~#";
// This must equal the number of characters in kOrdinaryChars. kBombKind and kWallKind are the
// positions of '*' and '#' in that string.
constexpr int kOrdinaryKinds = 10;
constexpr char kFirstCannonChar = 'A';
constexpr uint8_t kBombKind = 6;
constexpr uint8_t kWallKind = 9;
constexpr int kMaxByte = 255;
constexpr char kCommentChar = ';';

std::string Place(int row, int col) {
    return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

// A whole decimal number 0..255, nothing else.
bool ParseByte(const std::string& text, int& value) {
    if (text.empty() || text.size() > 3) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= kMaxByte;
}

// Takes text that is already trimmed, so a ';' counts as a comment only at its start.
bool IsBlankOrComment(const std::string& trimmed) {
    return trimmed.empty() || trimmed[0] == kCommentChar;
}

// Cells the ball can ever clear: those joined to the bottom row by cells that are not walls, and
// then whatever a bomb among them blows up, bomb after bomb.
using CellSet = std::array<std::array<bool, kLevelCols + 2>, kLevelRows + 2>;

CellSet ClearableCells(const tLevelRecord& level) {
    CellSet clearable{};
    std::vector<std::pair<int, int>> todo;
    auto mark = [&](int row, int col) {
        if (row < 1 || row > kLevelRows || col < 1 || col > kLevelCols) return;
        if (clearable[row][col] || level.Cell(row, col) == kWallKind) return;
        clearable[row][col] = true;
        todo.emplace_back(row, col);
    };
    for (int col = 1; col <= kLevelCols; ++col)
        mark(kLevelRows, col);
    while (!todo.empty()) {
        auto [row, col] = todo.back();
        todo.pop_back();
        mark(row - 1, col);
        mark(row + 1, col);
        mark(row, col - 1);
        mark(row, col + 1);
        // Blast cells are marked, but only the bombs among them are pushed. A pushed bomb, once
        // popped, also marks its four neighbours just as the flood does. Walls are never marked,
        // by flood or by blast.
        if (level.Cell(row, col) == kBombKind) {
            // A blast reaches past walls into the eight neighbours, but opens no way for the ball.
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int r = row + dr, c = col + dc;
                    if (r < 1 || r > kLevelRows || c < 1 || c > kLevelCols) continue;
                    if (clearable[r][c] || level.Cell(r, c) == kWallKind) continue;
                    clearable[r][c] = true;
                    if (level.Cell(r, c) == kBombKind) todo.emplace_back(r, c);
                }
        }
    }
    return clearable;
}

// Reads one source line by line into mission_, appending to the caller's error and warning lists.
// Run does not reset the parser's own flags, so ParseMissionSource builds a new Parser for each
// text.
class Parser {
  public:
    Parser(tMissionSource& mission, std::vector<tSourceMessage>& errors,
           std::vector<tSourceMessage>& warnings)
        : mission_(mission), errors_(errors), warnings_(warnings) {}

    void Run(const std::string& text) {
        // Clears the mission so that fields from an earlier mission do not survive a failed parse.
        mission_ = tMissionSource{};
        size_t start = 0;
        int number = 0;
        // Lines are split on '\n' with a trailing '\r' dropped, and numbered from 1. A text ending
        // in '\n' gets no extra empty line, while a last line without one is still read.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ++number;
            // While grid rows are owed, every line is a grid row, blank and comment lines
            // included. Otherwise the line is a header line.
            if (rowsLeft_ > 0) {
                GridRow(line, number);
            } else {
                HeaderLine(line, number);
            }
            start = end + 1;
        }
        if (rowsLeft_ > 0) {
            Error(levelLine_, "level ends after " + std::to_string(kLevelRows - rowsLeft_) +
                                  " of its " + std::to_string(kLevelRows) + " rows");
        }
        if (!haveName_) Error(0, "no \"mission\" line names the mission");
        if (!haveOrder_) Error(0, "no \"order\" line gives the order byte");
        if (haveName_ && mission_.store.count == 0) {
            Warn(0, "the mission has no levels; the game reports it as empty");
        }
    }

  private:
    void Error(int line, const std::string& text) { errors_.push_back({line, text}); }
    void Warn(int line, const std::string& text) { warnings_.push_back({line, text}); }

    void HeaderLine(const std::string& line, int number) {
        const std::string trimmed = TrimBlanks(line);
        if (IsBlankOrComment(trimmed)) return;
        size_t split = 0;
        // The keyword is the leading run of bytes above 32, so a space, tab or control character
        // ends it. Upper-casing it makes keywords case-insensitive.
        while (split < trimmed.size() && static_cast<unsigned char>(trimmed[split]) > 32)
            ++split;
        const std::string keyword = UpperCaseName(trimmed.substr(0, split));
        const std::string rest = TrimBlanks(trimmed.substr(split));

        if (keyword == "MISSION") {
            if (haveName_) return Error(number, "the mission is named twice");
            // The flag is set even when the name proves invalid, so a second mission line still
            // counts as a repeat.
            haveName_ = true;
            mission_.name = UpperCaseName(rest);
            if (!IsValidMissionName(mission_.name)) {
                return Error(number, "\"" + rest + "\" cannot be a mission file name");
            }
        } else if (keyword == "ORDER") {
            int order = 0;
            if (haveOrder_) return Error(number, "the order byte is given twice");
            haveOrder_ = true;
            // On a bad byte, mission_.order keeps its reset value. An order outside the listed
            // range is kept and draws only a warning.
            if (!ParseByte(rest, order)) return Error(number, "the order byte must be 0 to 255");
            if (order < kFirstListedOrder || order > kLastListedOrder) {
                Warn(number, "the mission list shows only missions of order 1 to 15");
            }
            mission_.order = static_cast<uint8_t>(order);
        } else if (keyword == "LEVEL") {
            int marker = kNewLevelMarker;
            if (!rest.empty() && !ParseByte(rest, marker)) {
                return Error(number, "a level's marker must be 0 to 255");
            }
            // When the store is full the level is refused and rowsLeft_ stays 0, so its grid rows
            // are then read as header lines.
            if (mission_.store.count == kMaxMissionLevels) {
                return Error(number, "a mission holds at most 20 levels");
            }
            // The count grows first so that CurrentLevel names the level just started.
            ++mission_.store.count;
            CurrentLevel().marker = static_cast<uint8_t>(marker);
            rowsLeft_ = kLevelRows;
            levelLine_ = number;
        } else {
            Error(number, "unknown keyword \"" + keyword + "\"");
        }
    }

    void GridRow(const std::string& line, int number) {
        // This is computed before the decrement: with rowsLeft_ equal to kLevelRows it is row 1,
        // and with rowsLeft_ 1 it is the last row.
        const int row = kLevelRows - rowsLeft_ + 1;
        --rowsLeft_;
        // A short row still uses up one of the level's rows, so the rows after it keep their
        // places.
        if (line.size() < static_cast<size_t>(kLevelCols)) {
            Error(number, "a grid row has 16 characters, this one " + std::to_string(line.size()));
        } else {
            ReadCells(line, row, number);
        }
        if (rowsLeft_ == 0) FinishLevel();
    }

    void ReadCells(const std::string& line, int row, int number) {
        // Only the text after column kLevelCols is trimmed. The grid characters are taken as they
        // stand, so a leading blank is an unknown block character.
        const std::string after = TrimBlanks(line.substr(kLevelCols));
        if (!IsBlankOrComment(after)) {
            Error(number, "a grid row has 16 characters; only a ';' comment may follow");
        }
        for (int col = 1; col <= kLevelCols; ++col) {
            const char c = line[col - 1];
            const int kind = KindOfChar(c);
            // A bad character is reported and its cell left as it was. The rest of the row is
            // still read, so one row can give several errors.
            if (kind < 0) {
                Error(number, std::string("unknown block character '") + c + "' at column " +
                                  std::to_string(col));
                continue;
            }
            CurrentLevel().Cell(row, col) = static_cast<uint8_t>(kind);
        }
    }

    // Checks the level just read, once its rows are all in.
    void FinishLevel() {
        // Levels are numbered from 1 by their place in the store, which count gives at this point.
        const std::string name = "level " + std::to_string(mission_.store.count) + ": ";
        // Problems found by CheckLevel become errors, reported at the line of the level's "level"
        // keyword.
        for (const std::string& problem : CheckLevel(CurrentLevel())) {
            Error(levelLine_, name + problem);
        }
        bool cannon = false;
        for (uint8_t kind : CurrentLevel().cells)
            cannon = cannon || IsCannonKind(kind);
        if (!cannon) Warn(levelLine_, name + "no cannon, so the level is cleared at once");
    }

    // This is valid only after a "level" line has raised count above 0.
    tLevelRecord& CurrentLevel() { return mission_.store.Level(mission_.store.count); }

    tMissionSource& mission_;
    std::vector<tSourceMessage>& errors_;
    std::vector<tSourceMessage>& warnings_;
    bool haveName_ = false;
    bool haveOrder_ = false;
    // Grid rows still owed to the current level; 0 means header lines are being read.
    int rowsLeft_ = 0;
    // Line of the current level's "level" keyword, kept for messages that arise after its rows are
    // read.
    int levelLine_ = 0;
};

} // namespace

// Ordinary characters are looked up first. Letters from 'A' then map in order to cannon kinds up
// to kMaxBlockKind; for example, 'C' gives kFirstCannonKind + 2. A character below 'A' gives a
// negative offset and returns -1, as does one past the last cannon letter.
int KindOfChar(char c) {
    for (int kind = 0; kind < kOrdinaryKinds; ++kind) {
        if (kOrdinaryChars[kind] == c) return kind;
    }
    const int cannon = c - kFirstCannonChar;
    if (cannon >= 0 && cannon <= kMaxBlockKind - kFirstCannonKind) return kFirstCannonKind + cannon;
    return -1;
}

char CharOfKind(int kind) {
    if (kind >= 0 && kind < kOrdinaryKinds) return kOrdinaryChars[kind];
    return static_cast<char>(kFirstCannonChar + (kind - kFirstCannonKind));
}

bool ParseMissionSource(const std::string& text, tMissionSource& mission,
                        std::vector<tSourceMessage>& errors,
                        std::vector<tSourceMessage>& warnings) {
    // Success means this parse added no error. Errors already in the list and any warnings do not
    // count.
    const size_t before = errors.size();
    Parser(mission, errors, warnings).Run(text);
    return errors.size() == before;
}

std::vector<std::string> CheckLevel(const tLevelRecord& level) {
    std::vector<std::string> problems;
    // Each cannon is checked for placement and, separately, for reach, so one cannon can give two
    // problems.
    const CellSet clearable = ClearableCells(level);
    for (int row = 1; row <= kLevelRows; ++row) {
        for (int col = 1; col <= kLevelCols; ++col) {
            if (!IsCannonKind(level.Cell(row, col))) continue;
            switch (CheckCannonPlacement(level, row, col)) {
            case CannonPlacement::LastRow:
                problems.push_back("cannon at " + Place(row, col) +
                                   ": cannons cannot stand in the bottom row");
                break;
            case CannonPlacement::Stacked:
                // Reported once, by the upper cannon of the pair.
                if (row == 1 || !IsCannonKind(level.Cell(row - 1, col))) {
                    problems.push_back("cannon at " + Place(row, col) +
                                       " stands directly above another cannon");
                }
                break;
            case CannonPlacement::Allowed:
                break;
            }
            if (!clearable[row][col]) {
                problems.push_back("cannon at " + Place(row, col) +
                                   " is walled in: no ball or blast can reach it");
            }
        }
    }
    return problems;
}

std::string FormatMissionSource(const tMissionSource& mission) {
    std::string text =
        "mission " + mission.name + "\norder " + std::to_string(mission.order) + "\n";
    for (int level = 1; level <= mission.store.count; ++level) {
        const tLevelRecord& record = mission.store.Level(level);
        text += "\nlevel";
        if (record.marker != kNewLevelMarker) text += " " + std::to_string(record.marker);
        text += "\n";
        for (int row = 1; row <= kLevelRows; ++row) {
            for (int col = 1; col <= kLevelCols; ++col)
                text += CharOfKind(record.Cell(row, col));
            text += "\n";
        }
    }
    return text;
}
