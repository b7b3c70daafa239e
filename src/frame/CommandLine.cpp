// Reading the programs' command line and the usage made from their option tables.
#include "frame/CommandLine.h"

#include <algorithm>
#include <iostream>

#include "platform/Backend.h"

#ifndef PELLORIN_VERSION
#error "PELLORIN_VERSION names the version the build makes"
#endif

namespace {

// Compared by name in ReadCommandLine, which answers these two itself before any option is taken,
// so their table entries have no Take.
constexpr const char* kHelp = "--help";
constexpr const char* kVersion = "--version";
// Help lines start in this column, or after two blanks when the option is wider.
constexpr size_t kHelpColumn = 24;
// Both the left margin of each usage line and the least gap left between a wide option and its
// help text.
constexpr size_t kOptionIndent = 2;

// The options both programs take: how the window first shows. --help and --version end the run
// before any option is taken, so they take nothing.
std::vector<tCommandOption> SharedOptions() {
    // These follow the program's own options, and lookup takes the first entry with a matching
    // name, so a program option of the same name hides the shared one.
    return {
        {"--windowed", "", "start in an 800 x 600 window",
         [](const std::string&) { ChooseStartWindow(StartWindow::Windowed); }},
        {"--fullscreen", "", "start in full screen (the default)",
         [](const std::string&) { ChooseStartWindow(StartWindow::FullScreen); }},
        {kHelp, "", "show this help and exit", nullptr},
        {kVersion, "", "show the version and exit", nullptr},
    };
}

// The name the program was started by, without its folder: the launcher's name for an
// installed copy.
std::string CommandName(int argc, const char* const* argv, const tCommandLine& program) {
    // An empty or absent argv[0] falls back to the program's name from its table.
    if (argc < 1 || !argv[0] || !argv[0][0]) return program.Program;
    const std::string path = argv[0];
    // With no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole string is kept;
    // "/usr/bin/game" gives "game".
    return path.substr(path.find_last_of('/') + 1);
}

void WriteUsage(std::ostream& to, const std::string& command, const tCommandLine& program,
                const std::vector<tCommandOption>& options) {
    to << "Usage: " << command << " [OPTION]...\n" << program.Summary << "\n\nOptions:\n";
    for (const tCommandOption& option : options) {
        std::string left(kOptionIndent, ' ');
        left += option.Name;
        if (!option.Value.empty()) left += " " + option.Value;
        // "--windowed" makes a left part of 12 characters, padded to 24; a left part of 30 becomes
        // 32, two blanks before its help.
        left.resize(std::max(kHelpColumn, left.size() + kOptionIndent), ' ');
        to << left << option.Help << "\n";
    }
}

} // namespace

const char* ProgramVersion() { return PELLORIN_VERSION; }

std::optional<int> ReadCommandLine(int argc, const char* const* argv, const tCommandLine& program,
                                   std::ostream& out, std::ostream& err) {
    // A copy, so the shared options can be appended without touching the caller's table.
    std::vector<tCommandOption> options = program.Options;
    for (tCommandOption& shared : SharedOptions())
        options.push_back(std::move(shared));
    const std::string command = CommandName(argc, argv, program);
    const auto mistake = [&](const std::string& what) {
        err << command << ": " << what << "\n";
        WriteUsage(err, command, program, options);
        return kCommandLineMistake;
    };

    // Options are only collected here and taken after the last argument, so a later mistake or
    // --help leaves every option untaken.
    std::vector<std::pair<const tCommandOption*, std::string>> taken;
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty string, which matches no option and is reported as an
        // unexpected argument.
        const std::string argument = argv[i] ? argv[i] : "";
        // "--name=value" and "--name value" are the same.
        const size_t equals = argument.find('=');
        // With no '=', substr(0, npos) keeps the whole argument; "--size=3" gives the name
        // "--size".
        const std::string name = argument.substr(0, equals);
        const auto found = std::find_if(options.begin(), options.end(),
                                        [&](const tCommandOption& o) { return o.Name == name; });
        if (found == options.end())
            return mistake((name.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") +
                           argument + "'");
        // A flag written with '=' is refused, even "--windowed=" with nothing after it.
        if (found->Value.empty() && equals != std::string::npos)
            return mistake("option '" + name + "' takes no value");
        std::string value;
        if (!found->Value.empty()) {
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            else if (i + 1 < argc && argv[i + 1])
                value = argv[++i];
            // "--file=" and a value-taking option given last both end here; a following argument
            // is used as the value even when it starts with dashes.
            if (value.empty()) return mistake("option '" + name + "' needs a " + found->Value);
        }
        // Checked as each argument is read: "--help --bogus" prints the usage, "--bogus --help"
        // reports the mistake.
        if (name == kHelp) {
            WriteUsage(out, command, program, options);
            return kCommandLineAnswered;
        }
        if (name == kVersion) {
            out << program.Program << " " << ProgramVersion() << "\n";
            return kCommandLineAnswered;
        }
        // The pointer into options stays valid because the vector is not resized after this point.
        taken.emplace_back(&*found, value);
    }
    // --help and --version have no Take, but both return before reaching this point.
    for (const auto& [option, value] : taken)
        if (option->Take) option->Take(value);
    return std::nullopt;
}

std::optional<int> ReadCommandLine(int argc, const char* const* argv, const tCommandLine& program) {
    // Flushed so the usage or version is out before the caller exits with the status.
    const std::optional<int> status = ReadCommandLine(argc, argv, program, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
