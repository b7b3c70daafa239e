// pellorin-levels: missions as readable text, to share and review them, and a check of what
// makes a level unplayable or unfair. The build makes the shipped missions with it from
// content/levels. The text itself is described in MissionText.h.
//
//   pellorin-levels export FILE.map [OUT.lvl]   the mission as text
//   pellorin-levels import FILE.lvl [OUT.map]   the mission file, by default where the game
//                                               reads missions from
//   pellorin-levels check FILE...               findings per level, map or text
#include <cstdio>
#include <string>
#include <vector>

#include "MissionText.h"
#include "frame/CommandLine.h"
#include "frame/ProgramFrame.h"
#include "platform/kernel.h"
#include "services/Errors.h"
#include "services/MissionFiles.h"

namespace {

// Usage mistakes return kCommandLineMistake instead, and --help and --version return
// kCommandLineAnswered.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr const char* kCommand = "pellorin-levels";
// A mission's text is a few kilobytes of grids; a file near this size is none.
constexpr size_t kMaxTextFileSize = 1 << 20;
constexpr const char* kTextExtension = ".lvl";

constexpr const char* kUsage =
    "Usage: pellorin-levels COMMAND [OPTION]... FILE...\n"
    "Shares and checks Pellorin missions as readable text.\n"
    "\n"
    "Commands:\n"
    "  export FILE.map [OUT.lvl]\n"
    "                        write the mission as text; OUT is by default the mission's\n"
    "                        name in lower case plus .lvl, in the current folder\n"
    "  import FILE.lvl [OUT.map]\n"
    "                        write the mission file; OUT is by default <NAME>.map in the\n"
    "                        Levels folder the game reads missions from\n"
    "  check FILE...         report what makes each level unplayable or unfair; a FILE\n"
    "                        named *.map is a mission file, any other a mission's text\n"
    "\n"
    "Options:\n"
    "  --force               replace OUT when it exists\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Exit status: 0 done (check: nothing found), 1 refused or findings, 2 usage mistake.\n";

// The message is followed by the whole usage text, both on stderr.
int Mistake(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n%s", kCommand, what.c_str(), kUsage);
    return kCommandLineMistake;
}

// "FILE:LINE: " or "FILE: ", as compilers name the place a message is about.
std::string Where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

// Always returns kExitFailed, so callers can write `return Fail(...)`.
int Fail(const std::string& file, const std::string& text) {
    std::fprintf(stderr, "%serror: %s\n", Where(file, 0).c_str(), text.c_str());
    return kExitFailed;
}

// The path must be longer than the extension, so a bare ".map" does not count. Case is ignored:
// "STAR.MAP" has ".map".
bool HasExtension(const std::string& path, const std::string& extension) {
    return path.size() > extension.size() &&
           UpperCaseName(path.substr(path.size() - extension.size())) == UpperCaseName(extension);
}

// Only '/' separates folders: "levels/star.map" gives "star.map".
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mission a file is: its name without ".map", upper-cased, as the game lists it.
std::string MissionNameOfPath(const std::string& path) {
    // "levels/Star Raid.map" gives "STAR RAID".
    std::string name = FileNameOf(path);
    if (HasExtension(name, kMissionExtension))
        name.resize(name.size() - std::string(kMissionExtension).size());
    return UpperCaseName(name);
}

// ASCII letters only; other bytes stay as they are. "STAR RAID" becomes "star raid".
std::string LowerCaseName(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void PrintFinding(std::FILE* to, const std::string& file, const tMission& mission,
                  const tMissionFinding& finding, const char* kind) {
    // A level's finding points at its "level" line. A mission read from a map has all levelLines
    // at 0, so Where falls back to "FILE: ".
    const int line = finding.level > 0 ? mission.levelLines[finding.level - 1] : 0;
    std::string text = finding.text;
    if (finding.level > 0) text = "level " + std::to_string(finding.level) + ": " + text;
    std::fprintf(to, "%s%s%s\n", Where(file, line).c_str(), kind, text.c_str());
}

bool ReadMissionText(const std::string& path, tMission& mission) {
    std::vector<uint8_t> bytes;
    // A failed read covers both a missing file and one over the size limit; FileExists tells the
    // two apart for the message.
    if (!ReadWholeFile(path, bytes, kMaxTextFileSize)) {
        Fail(path, FileExists(path) ? "cannot read the file (larger than 1 MB?)" : "no such file");
        return false;
    }
    std::vector<tTextError> errors;
    // On failure every parse error is printed with its own line, in the order found.
    if (ParseMissionText(std::string(bytes.begin(), bytes.end()), mission, errors)) return true;
    for (const tTextError& error : errors)
        std::fprintf(stderr, "%serror: %s\n", Where(path, error.line).c_str(), error.text.c_str());
    return false;
}

bool ReadMissionMap(const std::string& path, tMission& mission) {
    // The name comes from the path; ReadMissionFile is handed only the level store and the order.
    mission.name = MissionNameOfPath(path);
    try {
        // A false return is reported as a missing file, while a fault in reading arrives as
        // EPellorinError.
        if (ReadMissionFile(path, mission.store, &mission.order)) return true;
        Fail(path, "no such file");
    } catch (const EPellorinError& error) {
        Fail(path, std::string("cannot read the mission file (") + error.what() + ")");
    }
    return false;
}

// Where an existing file may only be replaced on request.
bool MayWrite(const std::string& path, bool force) {
    // An existing file is replaced only with --force.
    if (force || !FileExists(path)) return true;
    Fail(path, "the file exists; --force replaces it");
    return false;
}

// A mission file must carry a name the mission list shows: the editor's new-mission window
// refuses the same names.
bool IsListableName(const std::string& source, const std::string& name) {
    // Validity is tested before the unlisted prefixes, so a name gets at most one message.
    if (!IsValidMissionName(name)) {
        Fail(source, "\"" + name +
                         "\" cannot be a mission name: leave out \\ / : and control "
                         "characters");
        return false;
    }
    if (IsUnlistedMissionName(name)) {
        Fail(source, "the mission list never shows a mission whose name starts with CUSTOM or "
                     "LEVELS: choose another");
        return false;
    }
    return true;
}

// Every finding is printed first. Only unknown kinds stop the export; the other faults are
// warnings and the text is still written.
int Export(const std::string& mapPath, std::string out, bool force) {
    if (!HasExtension(mapPath, kMissionExtension))
        return Fail(mapPath, "export reads a mission file, <NAME>.map");
    tMission mission;
    if (!ReadMissionMap(mapPath, mission)) return kExitFailed;
    bool writable = true;
    for (const tMissionFinding& finding : CheckMission(mission)) {
        // The text has no character for a kind the game does not know.
        const bool stops = finding.fault == MissionFault::UnknownKind;
        // Once false it stays false, while the loop goes on printing the remaining findings.
        writable = writable && !stops;
        PrintFinding(stderr, mapPath, mission, finding, stops ? "error: " : "warning: ");
    }
    if (!writable) return kExitFailed;
    // With no OUT given, a mission named STAR RAID is written to "star raid.lvl" in the current
    // folder.
    if (out.empty()) out = LowerCaseName(mission.name) + kTextExtension;
    if (!MayWrite(out, force)) return kExitFailed;
    const std::string text = FormatMissionText(mission);
    if (!WriteFileAtomically(out, text.data(), text.size()))
        return Fail(out, "cannot write the file: " + LastSaveFailure());
    std::printf("%s written to %s\n", mission.name.c_str(), out.c_str());
    return kExitOk;
}

// The text must read without a single error. Its findings are only warnings: the mission file is
// written even when a level is unplayable.
int Import(const char* argv0, const std::string& textPath, const std::string& out, bool force) {
    if (HasExtension(textPath, kMissionExtension))
        return Fail(textPath,
                    "import reads a mission's text; export turns a mission file into one");
    tMission mission;
    if (!ReadMissionText(textPath, mission)) return kExitFailed;
    // The game lists the file under its own name, whatever the text calls the mission.
    if (!out.empty() && !HasExtension(out, kMissionExtension))
        return Fail(out, "a mission file is named <NAME>.map");
    const std::string name = out.empty() ? mission.name : MissionNameOfPath(out);
    // The message names the file the name came from: OUT when given, else the text.
    if (!IsListableName(out.empty() ? textPath : out, name)) return kExitFailed;
    for (const tMissionFinding& finding : CheckMission(mission))
        PrintFinding(stderr, textPath, mission, finding, "warning: ");

    std::string path = out;
    if (out.empty()) {
        // Where the game itself reads and the editor writes: the player's data folder for an
        // installed copy, else the program's own folder.
        const std::string folder = ProgramFolder(argv0);
        ChoosePlayerFolder(folder);
        if (!SetCurrentDirectory(folder)) return Fail(folder, "cannot use the program's folder");
        path = ResolvePathForWriting(MissionFilePath(name));
        // A relative result is joined to the program's folder, so the path printed at the end
        // names the file wherever the tool was started.
        if (path.front() != '/') path = folder + "/" + path;
    }
    if (!MayWrite(path, force)) return kExitFailed;
    try {
        // A failed write arrives as EInOutError and is reported with LastSaveFailure.
        WriteMissionFile(path, mission.order, mission.store);
    } catch (const EInOutError&) {
        return Fail(path, "cannot write the file: " + LastSaveFailure());
    }
    std::printf("%s written to %s\n", name.c_str(), path.c_str());
    return kExitOk;
}

// Every file is checked even after one fails. The status is 1 when any file could not be read or
// had any finding, so one clean file and one faulty file together still give 1.
int Check(const std::vector<std::string>& files) {
    int status = kExitOk;
    for (const std::string& file : files) {
        tMission mission;
        const bool read = HasExtension(file, kMissionExtension) ? ReadMissionMap(file, mission)
                                                                : ReadMissionText(file, mission);
        if (!read) {
            status = kExitFailed;
            continue;
        }
        const std::vector<tMissionFinding> findings = CheckMission(mission);
        for (const tMissionFinding& finding : findings)
            PrintFinding(stdout, file, mission, finding, "");
        if (!findings.empty()) {
            status = kExitFailed;
        } else {
            const int count = mission.store.count;
            // "1 level", but "0 levels" and "2 levels".
            std::printf("%s: %d level%s, nothing found\n", file.c_str(), count,
                        count == 1 ? "" : "s");
        }
    }
    return status;
}

// Handed to SetFileRefusalReporter so file refusals are printed with the command's name in front.
void ReportRefusedFile(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kCommand, line.c_str());
}

} // namespace

// Options may come anywhere among the operands and are acted on in order, so an unknown option
// before --help is a usage mistake. A lone "-" counts as an operand, and "--" makes every later
// argument an operand, even one starting with '-'.
int main(int argc, char** argv) {
    std::vector<std::string> operands;
    bool force = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return kCommandLineAnswered;
        } else if (argument == "--version") {
            std::printf("Pellorin level tool %s\n", ProgramVersion());
            return kCommandLineAnswered;
        } else if (argument == "--force") {
            force = true;
        } else {
            return Mistake("unknown option '" + argument + "'");
        }
    }
    if (operands.empty()) return Mistake("no command given");
    // Installed only once the arguments have been accepted, before any file is touched.
    SetFileRefusalReporter(ReportRefusedFile);
    const std::string command = operands[0];
    const std::vector<std::string> files(operands.begin() + 1, operands.end());
    if (command == "export" || command == "import") {
        // One input and an optional OUT; an empty OUT tells Export and Import to choose the
        // default place.
        if (files.empty() || files.size() > 2)
            return Mistake(command + " takes one file and, if you like, where to write it");
        const std::string out = files.size() == 2 ? files[1] : "";
        return command == "export" ? Export(files[0], out, force)
                                   : Import(argv[0], files[0], out, force);
    }
    if (command == "check") {
        if (files.empty()) return Mistake("check takes one file or more");
        // --force is refused for check, since check writes nothing.
        if (force) return Mistake("option '--force' is for export and import");
        return Check(files);
    }
    return Mistake("unknown command '" + command + "'");
}
