// Missions as readable text: reading, writing and judging them.
#include "MissionText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "services/MyServis.h"

namespace {

// Grid characters of kinds 0..9; cannons 10..27 are the letters from 'A'.
constexpr char kOrdinaryChars[] = ".123?$*!~#";
// The count of characters in kOrdinaryChars without its terminating zero. KindOfChar and
// CharOfKind index only below it, so that zero is never taken as a grid character.
constexpr int kOrdinaryKinds = 10;
// Cannon kinds run in step with the letters: kFirstCannonKind is 'A', the next kind 'B', and so on
// up to kMaxBlockKind. So 'C' stands for kFirstCannonKind + 2.
constexpr char kFirstCannonChar = 'A';
// ClearableCells treats these two kinds specially: a cleared bomb blasts its eight neighbours, and
// a wall is never cleared.
constexpr uint8_t kBombKind = 6;
constexpr uint8_t kWallKind = 9;
constexpr int kMaxByte = 255;
// Starts a comment line outside grids, and a trailing comment after a grid row's characters.
constexpr char kCommentChar = ';';

// Positions are counted from 1, as the grid is indexed everywhere in this file.
std::string Place(int row, int col) {
    return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

// A whole decimal number 0..255, nothing else.
bool ParseByte(const std::string& text, int& value) {
    // More than three characters is refused before any digits are summed, so the sum cannot
    // overflow. "0255" is refused although it means 255, "007" gives 7, "-1" fails on the '-', and
    // "256" sums to 256 and then fails the range check.
    if (text.empty() || text.size() > 3) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= kMaxByte;
}

// Expects text already passed through TrimBlanks, so leading blanks before ';' are gone.
bool IsBlankOrComment(const std::string& trimmed) {
    return trimmed.empty() || trimmed[0] == kCommentChar;
}

// Cells that can ever be cleared: those the ball reaches, joined to the bottom row by cells
// that are not walls, and then whatever a bomb among them blows up, bomb after bomb. A blast
// reaches past walls into the eight neighbours but opens no way for the ball: walls stay.
using CellSet = std::array<std::array<bool, kLevelCols + 1>, kLevelRows + 1>;

// The set is one larger in each direction so rows and columns index from 1 directly; row 0 and
// column 0 stay false. Two stacks drive it: the ball's flood fill runs first, then the chain of
// blasts.
CellSet ClearableCells(const tLevelRecord& level) {
    CellSet clearable{};
    std::vector<std::pair<int, int>> ball, bombs;
    // Clears a cell that is not cleared yet and is no wall; true when it did.
    const auto clear = [&](int row, int col) {
        if (row < 1 || row > kLevelRows || col < 1 || col > kLevelCols) return false;
        if (clearable[row][col] || level.Cell(row, col) == kWallKind) return false;
        clearable[row][col] = true;
        // A bomb is recorded however it was cleared, by the ball or by another blast, which is
        // what makes blasts chain.
        if (level.Cell(row, col) == kBombKind) bombs.emplace_back(row, col);
        return true;
    };
    // Only cells the ball itself reaches spread further. Cells a blast clears are never put on the
    // ball's stack, so a blast opens no path.
    const auto reach = [&](int row, int col) {
        if (clear(row, col)) ball.emplace_back(row, col);
    };
    // Every bottom-row cell that is not a wall seeds the fill. If the bottom row is all walls,
    // nothing is cleared at all.
    for (int col = 1; col <= kLevelCols; ++col)
        reach(kLevelRows, col);
    // A depth-first fill on an explicit stack. The order cells come off the stack does not change
    // the final set.
    while (!ball.empty()) {
        const auto [row, col] = ball.back();
        ball.pop_back();
        reach(row - 1, col);
        reach(row + 1, col);
        reach(row, col - 1);
        reach(row, col + 1);
    }
    // Each blast tries the full 3 by 3 square, including the already cleared bomb itself. A bomb
    // newly cleared here is pushed by clear, so it is popped later in this same loop.
    while (!bombs.empty()) {
        const auto [row, col] = bombs.back();
        bombs.pop_back();
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                clear(row + dr, col + dc);
    }
    return clearable;
}

// Outside text in a message: quoted, with anything that is not a printable ASCII character
// shown as its code, so a stray byte cannot disturb the terminal that shows the message.
std::string Quoted(const std::string& text) {
    // Printable bytes, quote and backslash included, are copied as they are.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            quoted += c;
        } else {
            quoted += "\\x";
            // High half first, then low half: byte 200 gives 200 >> 4 = 12 and 200 & 15 = 8, so
            // "\xc8".
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 15];
        }
    }
    return quoted + "\"";
}

// Reads the text line by line, switching between header lines and the grid rows of the level last
// opened. It is meant for one Run: Run clears the mission but not haveName_, haveOrder_ or
// rowsLeft_, and ParseMissionText builds a fresh Parser for each text.
class Parser {
  public:
    // Holds references, so the caller's mission and error list must outlive the parser.
    Parser(tMission& mission, std::vector<tTextError>& errors)
        : mission_(mission), errors_(errors) {}

    void Run(std::string_view text) {
        // The mission is reset so nothing from earlier contents survives. Errors are only appended
        // to.
        mission_ = tMission{};
        // Editors elsewhere may start a UTF-8 file with a byte-order mark.
        if (text.substr(0, sizeof kByteOrderMark - 1) == kByteOrderMark)
            text.remove_prefix(sizeof kByteOrderMark - 1);
        size_t start = 0;
        int number = 0;
        // A last line without a newline is still read, and a final newline adds no empty line.
        // Both "a\nb\n" and "a\nb" give two lines.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line(text.substr(start, end - start));
            // One trailing carriage return is dropped, so files with CRLF line ends read the same.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ++number;
            // While a level still wants rows, every line counts as a grid row, blank and ';' lines
            // included.
            if (rowsLeft_ > 0) {
                GridRow(line, number);
            } else {
                HeaderLine(line, number);
            }
            start = end + 1;
        }
        // What is missing is reported at the text's last line, where it ends.
        const int last = std::max(number, 1);
        // Still nonzero here only when the text ends inside the last level's grid. The count of
        // rows found is derived from what remains.
        if (rowsLeft_ > 0) {
            Error(last, "expected " + std::to_string(kLevelRows) +
                            " grid rows for the level of line " + std::to_string(levelLine_) +
                            ", found " + std::to_string(kLevelRows - rowsLeft_) +
                            " before the end of the text");
        }
        if (!haveName_) Error(last, "expected a \"mission\" line naming the mission, found none");
        if (!haveOrder_)
            Error(last, "expected an \"order\" line giving the order byte, found none");
    }

  private:
    // Three bytes. sizeof counts the terminating zero too, hence the - 1 where it is used.
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

    // Returns void, so `return Error(...)` in HeaderLine both reports and leaves.
    void Error(int line, const std::string& text) { errors_.push_back({line, text}); }

    // The keyword is everything up to the first byte of code 32 or below, upper-cased so case does
    // not matter. The rest is trimmed: "Order   12" gives ORDER and "12".
    void HeaderLine(const std::string& line, int number) {
        const std::string trimmed = TrimBlanks(line);
        if (IsBlankOrComment(trimmed)) return;
        size_t split = 0;
        while (split < trimmed.size() && static_cast<unsigned char>(trimmed[split]) > 32)
            ++split;
        const std::string keyword = UpperCaseName(trimmed.substr(0, split));
        const std::string rest = TrimBlanks(trimmed.substr(split));

        if (keyword == "MISSION") {
            // The first "mission" line wins; later ones are only reported.
            if (haveName_) return Error(number, "expected one \"mission\" line, found a second");
            // Set before validating, so a bad name is not also reported as missing at the end of
            // the text.
            haveName_ = true;
            // The name is stored upper-cased before the check, but the error quotes the text as
            // written.
            mission_.name = UpperCaseName(rest);
            if (!IsValidMissionName(mission_.name)) {
                return Error(number, "expected a mission name that can be a file name (not "
                                     "empty, no \\ / : or control characters), found " +
                                         Quoted(rest));
            }
        } else if (keyword == "ORDER") {
            int order = 0;
            // As with the name, a second "order" line is reported and ignored, and the flag is set
            // even when the byte is bad.
            if (haveOrder_) return Error(number, "expected one \"order\" line, found a second");
            haveOrder_ = true;
            if (!ParseByte(rest, order)) {
                return Error(number, "expected an order byte from 0 to 255, found " + Quoted(rest));
            }
            // Stored only when valid; otherwise the order stays 0 from the reset.
            mission_.order = static_cast<uint8_t>(order);
        } else if (keyword == "LEVEL") {
            // A bare "level" takes kNewLevelMarker; "level 0" stores 0.
            int marker = kNewLevelMarker;
            if (!rest.empty() && !ParseByte(rest, marker)) {
                return Error(number,
                             "expected a marker byte from 0 to 255 after \"level\", found " +
                                 Quoted(rest));
            }
            // At the limit, rowsLeft_ stays 0, so the refused level's grid lines are read as
            // header lines after this.
            if (mission_.store.count == kMaxMissionLevels) {
                return Error(number, "expected at most " + std::to_string(kMaxMissionLevels) +
                                         " levels, found one more");
            }
            // The count goes up first because CurrentLevel addresses Level(count), counted from 1.
            // levelLines is indexed from 0, hence count - 1.
            ++mission_.store.count;
            CurrentLevel().marker = static_cast<uint8_t>(marker);
            mission_.levelLines[mission_.store.count - 1] = number;
            // The next kLevelRows lines go to GridRow, whatever they hold.
            rowsLeft_ = kLevelRows;
            levelLine_ = number;
        } else {
            Error(number, "expected \"mission\", \"order\", \"level\" or a ';' comment, found " +
                              Quoted(keyword));
        }
    }

    void GridRow(const std::string& line, int number) {
        // The row number comes from how many rows remain: 16 left gives row 1, 1 left gives row 16
        // when kLevelRows is 16.
        const int row = kLevelRows - rowsLeft_ + 1;
        // Counted down even for a short row, so a bad row still uses up one of the grid's lines.
        // Later header lines are therefore not swallowed as rows.
        --rowsLeft_;
        // Length is counted in bytes. A short row is reported and none of its cells are read.
        if (line.size() < static_cast<size_t>(kLevelCols)) {
            Error(number, "expected grid row " + std::to_string(row) + " of " +
                              std::to_string(kLevelCols) + " characters, found " +
                              std::to_string(line.size()));
        } else {
            ReadCells(line, row, number);
        }
    }

    void ReadCells(const std::string& line, int row, int number) {
        // Whatever follows the grid characters is trimmed and must be empty or a comment:
        // "..111111111111..  ; ok" leaves "; ok".
        const std::string after = TrimBlanks(line.substr(kLevelCols));
        if (!IsBlankOrComment(after)) {
            Error(number, "expected the end of the grid row or a ';' comment after its " +
                              std::to_string(kLevelCols) + " characters, found " + Quoted(after));
        }
        // Every bad character is reported, and the rest of the row is still read, so one row can
        // give several errors. A cell with a bad character keeps the value it had.
        for (int col = 1; col <= kLevelCols; ++col) {
            const char c = line[col - 1];
            const int kind = KindOfChar(c);
            if (kind < 0) {
                Error(number, "expected a block character at column " + std::to_string(col) +
                                  ", found " + Quoted(std::string(1, c)));
                continue;
            }
            CurrentLevel().Cell(row, col) = static_cast<uint8_t>(kind);
        }
    }

    // The level opened by the last "level" line. It is meaningful only after HeaderLine has raised
    // the count.
    tLevelRecord& CurrentLevel() { return mission_.store.Level(mission_.store.count); }

    tMission& mission_;
    std::vector<tTextError>& errors_;
    bool haveName_ = false;
    bool haveOrder_ = false;
    // Grid rows the current level still expects; 0 means lines are header lines.
    int rowsLeft_ = 0;
    // The line of the current level's "level" keyword, named when the text ends inside its grid.
    int levelLine_ = 0;
};

} // namespace

// Ordinary characters are tried first, then letters. A character below 'A' gives a negative
// difference and -1, and so does a letter past the one for kMaxBlockKind.
int KindOfChar(char c) {
    for (int kind = 0; kind < kOrdinaryKinds; ++kind) {
        if (kOrdinaryChars[kind] == c) return kind;
    }
    const int cannon = c - kFirstCannonChar;
    if (cannon >= 0 && cannon <= kMaxBlockKind - kFirstCannonKind) return kFirstCannonKind + cannon;
    return -1;
}

// Gives the inverse of KindOfChar for kinds up to kMaxBlockKind. It does not check its argument,
// so callers pass only known kinds; Export refuses missions with unknown kinds before formatting.
char CharOfKind(int kind) {
    if (kind >= 0 && kind < kOrdinaryKinds) return kOrdinaryChars[kind];
    return static_cast<char>(kFirstCannonChar + (kind - kFirstCannonKind));
}

// Success means no errors were added by this call, so the list may already hold entries. The
// mission is overwritten even when reading fails.
bool ParseMissionText(const std::string& text, tMission& mission, std::vector<tTextError>& errors) {
    const size_t before = errors.size();
    Parser(mission, errors).Run(text);
    return errors.size() == before;
}

// A blank line goes before each level, which the reader skips as a header line. The marker is
// written only when it differs from kNewLevelMarker, so reading the text back restores the
// default.
std::string FormatMissionText(const tMission& mission) {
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

// Findings come as the mission-wide ones first, with level 0, then level by level.
std::vector<tMissionFinding> CheckMission(const tMission& mission) {
    std::vector<tMissionFinding> findings;
    const auto add = [&](int level, MissionFault fault, const std::string& text) {
        findings.push_back({level, fault, text});
    };
    if (IsUnlistedMissionName(mission.name)) {
        add(0, MissionFault::HiddenName,
            "the mission list never shows a mission whose name starts with LEVELS or CUSTOM");
    }
    if (mission.order < kFirstListedOrder || mission.order > kLastListedOrder) {
        add(0, MissionFault::UnlistedOrder,
            "order byte " + std::to_string(mission.order) +
                ": the mission list shows only missions of order 1 to 15");
    }
    // By value: the count of a packed record may sit at an odd address.
    const int32_t stored = mission.store.count;
    // Clamped so a count read from a damaged file cannot index past the store. Zero or a negative
    // count reports NoLevels and skips the loop.
    const int count = std::min(stored, kMaxMissionLevels);
    if (count <= 0) {
        add(0, MissionFault::NoLevels, "the mission has no levels: the game reports it as empty");
    }
    for (int level = 1; level <= count; ++level) {
        const tLevelRecord& record = mission.store.Level(level);
        int blocks = 0, cannons = 0, unknown = 0;
        int firstUnknown = 0;
        // Cells are scanned as one flat array, row after row. Place inverts the index: with 16
        // columns, cell 37 is row 37 / 16 + 1 = 3, column 37 % 16 + 1 = 6.
        for (int cell = 0; cell < kLevelCells; ++cell) {
            const uint8_t kind = record.cells[cell];
            if (!IsKnownKind(kind)) {
                // Only the first unknown cell's place is kept; the others are counted for the
                // "more such cells" tail.
                if (unknown++ == 0) firstUnknown = cell;
            } else if (kind != kEmptyKind) {
                ++blocks;
                if (IsCannonKind(kind)) ++cannons;
            }
        }
        if (unknown > 0) {
            std::string text = "unknown block kind " + std::to_string(record.cells[firstUnknown]) +
                               " at " +
                               Place(firstUnknown / kLevelCols + 1, firstUnknown % kLevelCols + 1);
            if (unknown > 1) text += ", and " + std::to_string(unknown - 1) + " more such cells";
            add(level, MissionFault::UnknownKind,
                text + " (the game plays them as empty cells; kinds go up to 27)");
        }
        // These exclude each other: a level with no blocks has no cannon either, so only the empty
        // finding is made. Unknown kinds count neither as blocks nor as cannons.
        if (blocks == 0) {
            add(level, MissionFault::EmptyLevel, "the level is empty: the game clears it at once");
        } else if (cannons == 0) {
            add(level, MissionFault::NoCannon, "no cannon: the game clears the level at once");
        }
        // Computed once per level and shared by all its cannons.
        const CellSet clearable = ClearableCells(record);
        for (int row = 1; row <= kLevelRows; ++row) {
            for (int col = 1; col <= kLevelCols; ++col) {
                // Each cannon is judged both for placement and for reach, so one cannon can give
                // two findings.
                if (!IsCannonKind(record.Cell(row, col))) continue;
                const std::string cannon = "cannon at " + Place(row, col);
                switch (CheckCannonPlacement(record, row, col)) {
                case CannonPlacement::LastRow:
                    add(level, MissionFault::CannonInLastRow, cannon + " stands in the bottom row");
                    break;
                case CannonPlacement::Stacked:
                    // Reported once, by the upper cannon of the pair.
                    if (row == 1 || !IsCannonKind(record.Cell(row - 1, col))) {
                        add(level, MissionFault::StackedCannons,
                            cannon + " stands directly above another cannon");
                    }
                    break;
                case CannonPlacement::Allowed:
                    break;
                }
                // Walls are never in the set, so a cannon counts as reachable only when the ball's
                // fill or a chain of blasts gets to it.
                if (!clearable[row][col]) {
                    add(level, MissionFault::WalledInCannon,
                        cannon + " is walled in: no ball or blast can reach it");
                }
            }
        }
    }
    return findings;
}
