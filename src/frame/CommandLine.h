// The programs' command line. Each program lists the options of its own in a table; reading the
// arguments, the options both programs take, the usage and the answers to --help and --version
// are made from the tables in this one place.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct tCommandOption {
    std::string Name;  // with its dashes: "--windowed"
    std::string Value; // what follows the name, as the usage calls it ("FILE"); empty for none
    std::string Help;  // one line of the usage
    // Runs once the whole command line has been read and found sound, with the option's value.
    std::function<void(const std::string& value)> Take;
};

struct tCommandLine {
    std::string Program; // as --version names it: "Pellorin"
    std::string Summary; // the usage's second line: what the program is
    std::vector<tCommandOption> Options; // the program's own; the shared ones follow them
};

// Exit statuses of a run that ends on its command line.
constexpr int kCommandLineAnswered = 0; // --help, --version
constexpr int kCommandLineMistake = 2;  // an unknown option, a missing or unwanted value

// The program's version, as --version prints it.
const char* ProgramVersion();

// Reads the arguments that follow the program's name, in order. --help writes the usage and
// --version the version to `out`; a mistake writes one line naming it and the usage to `err`.
// Either way the status to exit with is returned and no option has been taken. Otherwise every
// option is taken, in the order given (the last of --windowed and --fullscreen wins), and
// nothing is returned: the program starts. Nothing here opens a display or writes a file.
std::optional<int> ReadCommandLine(int argc, const char* const* argv, const tCommandLine& program,
                                   std::ostream& out, std::ostream& err);
// The same on the process's own standard output and error.
std::optional<int> ReadCommandLine(int argc, const char* const* argv, const tCommandLine& program);
