// levelc: the level compiler. Turns readable mission sources into the mission files of the
// "Levels" folder, and mission files back into sources.
//
//   levelc [-o FOLDER] SOURCE...         writes FOLDER/Levels/<NAME>.map for each source
//                                        (FOLDER defaults to the current folder)
//   levelc --decompile MAPFILE SOURCE    writes the source of an existing mission file
//
// A source is a text file. Blank lines and lines starting with ';' are ignored outside grids.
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
//
// Every level is checked as the editor would: no cannon in row 16 and none directly above or
// below another. Beyond that, every cannon must be within the ball's reach: joined to the
// bottom row by cells that are not walls, or next to a bomb that is. A level without a cannon
// only draws a warning (the game clears it at once). Nothing is written unless every source is
// free of errors.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LevelSource.h"
#include "platform/kernel.h"
#include "services/Errors.h"
#include "services/MissionFiles.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
// A mission source is a few kilobytes of grids; a file near this size is none.
constexpr size_t kMaxSourceFileSize = 1 << 20;

void Report(const std::string& file, const tSourceMessage& message, const char* kind) {
    if (message.line > 0) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", file.c_str(), message.line, kind,
                     message.text.c_str());
    } else {
        std::fprintf(stderr, "%s: %s: %s\n", file.c_str(), kind, message.text.c_str());
    }
}

int Usage() {
    std::fprintf(stderr, "usage: levelc [-o FOLDER] SOURCE...\n"
                         "       levelc --decompile MAPFILE SOURCE\n");
    return kExitUsage;
}

bool ReadText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, kMaxSourceFileSize)) {
        std::fprintf(stderr, "%s: error: cannot read the file\n", path.c_str());
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

int Compile(const std::string& folder, const std::vector<std::string>& sources) {
    std::vector<tMissionSource> missions;
    std::set<std::string> names;
    bool ok = true;
    for (const std::string& path : sources) {
        std::string text;
        if (!ReadText(path, text)) {
            ok = false;
            continue;
        }
        tMissionSource mission;
        std::vector<tSourceMessage> errors, warnings;
        const bool parsed = ParseMissionSource(text, mission, errors, warnings);
        for (const tSourceMessage& m : warnings)
            Report(path, m, "warning");
        for (const tSourceMessage& m : errors)
            Report(path, m, "error");
        if (!parsed) {
            ok = false;
            continue;
        }
        if (!names.insert(mission.name).second) {
            Report(path, {0, "another source already makes the mission " + mission.name}, "error");
            ok = false;
            continue;
        }
        missions.push_back(mission);
    }
    if (!ok) return kExitError;

    if (!CreateDirectory(folder) || !SetCurrentDirectory(folder)) {
        std::fprintf(stderr, "%s: error: cannot use the folder\n", folder.c_str());
        return kExitError;
    }
    try {
        for (const tMissionSource& mission : missions) {
            WriteMission(mission.name, mission.order, mission.store);
        }
    } catch (const EInOutError& error) {
        std::fprintf(stderr, "levelc: error: %s\n", error.what());
        return kExitError;
    }
    return kExitOk;
}

// The mission name a file name stands for: its last component without the extension.
std::string MissionNameOfPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string extension = kMissionExtension;
    if (name.size() > extension.size() &&
        UpperCaseName(name.substr(name.size() - extension.size())) == UpperCaseName(extension)) {
        name.resize(name.size() - extension.size());
    }
    return UpperCaseName(name);
}

int Decompile(const std::string& mapPath, const std::string& sourcePath) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(mapPath, bytes, sizeof(tMissionFile))) {
        std::fprintf(stderr, "%s: error: cannot read the file\n", mapPath.c_str());
        return kExitError;
    }
    if (bytes.size() < kMissionStoreOffset + sizeof(int32_t)) {
        std::fprintf(stderr, "%s: error: too short for a mission file\n", mapPath.c_str());
        return kExitError;
    }
    tMissionFile file{};
    std::memcpy(&file, bytes.data(), std::min(bytes.size(), sizeof file));
    ClampLevelCount(file.store);

    tMissionSource mission;
    mission.name = MissionNameOfPath(mapPath);
    mission.order = file.order;
    mission.store = file.store;
    bool ok = true;
    for (int level = 1; level <= mission.store.count; ++level) {
        const tLevelRecord& record = mission.store.Level(level);
        const std::string name = "level " + std::to_string(level) + ": ";
        // A kind the game does not know has no grid character.
        for (int cell = 0; cell < kLevelCells; ++cell) {
            if (record.cells[cell] <= kMaxBlockKind) continue;
            Report(mapPath,
                   {0, name + "unknown block kind " + std::to_string(record.cells[cell]) +
                           " at row " + std::to_string(cell / kLevelCols + 1) + ", column " +
                           std::to_string(cell % kLevelCols + 1)},
                   "error");
            ok = false;
        }
        // Files made elsewhere may break the editor's rules; they are still worth reading.
        for (const std::string& problem : CheckLevel(record)) {
            Report(mapPath, {0, name + problem}, "warning");
        }
    }
    if (!ok) return kExitError;
    const std::string text = FormatMissionSource(mission);
    if (!WriteFileAtomically(sourcePath, text.data(), text.size())) {
        std::fprintf(stderr, "%s: error: cannot write the file\n", sourcePath.c_str());
        return kExitError;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    if (args[0] == "--decompile") {
        if (args.size() != 3) return Usage();
        return Decompile(args[1], args[2]);
    }
    std::string folder = ".";
    size_t first = 0;
    if (args[0] == "-o") {
        if (args.size() < 2) return Usage();
        folder = args[1];
        first = 2;
    }
    if (first >= args.size()) return Usage();
    return Compile(folder, std::vector<std::string>(args.begin() + first, args.end()));
}
