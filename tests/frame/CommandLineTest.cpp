// The command line both programs read: answers that end the run, mistakes, and options taken
// with their values from a program's own table and the shared one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame/CommandLine.h"
#include "platform/Backend.h"

namespace {

// A program with one option of its own that takes a value, recording what it is handed.
struct Program {
    // Values handed to the --level handler, in the order the reader calls it; the tests expect it
    // to stay empty whenever the run is answered or refused.
    std::vector<std::string> taken;
    // The entry holds the option, the name of its value as the usage prints it, the help text and
    // a handler; the shared --windowed, --fullscreen, --help and --version come on top of it, as
    // kUsage shows.
    tCommandLine commandLine{"Demo Program",
                             "Does what a demonstration needs.",
                             {{"--level", "FILE", "play FILE's level",
                               [this](const std::string& value) { taken.push_back(value); }}}};
};

struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
};

Outcome Read(Program& program, std::vector<const char*> arguments) {
    // Programs get their own path as the first argument; the usage and error lines name the
    // program by the path's last component, demo.
    arguments.insert(arguments.begin(), "/opt/games/demo");
    std::ostringstream out, err;
    Outcome outcome;
    // The tests expect kCommandLineAnswered or kCommandLineMistake when the run should end there,
    // and std::nullopt when it goes on with the options taken.
    outcome.status = ReadCommandLine(static_cast<int>(arguments.size()), arguments.data(),
                                     program.commandLine, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// Each help text starts after 24 characters, so '  --level FILE' (14 characters) gets ten spaces
// of padding and '  --help' (8) gets sixteen.
const std::string kUsage = "Usage: demo [OPTION]...\n"
                           "Does what a demonstration needs.\n"
                           "\n"
                           "Options:\n"
                           "  --level FILE          play FILE's level\n"
                           "  --windowed            start in an 800 x 600 window\n"
                           "  --fullscreen          start in full screen (the default)\n"
                           "  --help                show this help and exit\n"
                           "  --version             show the version and exit\n";

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAndTakeNothing) {
    struct Case {
        std::vector<const char*> arguments;
        std::string out;
    };
    // An answer wins over everything else on the line: options before --help are not handed over,
    // and an unknown option after --version is never reported.
    const Case cases[] = {
        {{"--help"}, kUsage},
        {{"--level", "a.lvl", "--windowed", "--help"}, kUsage},
        {{"--version"}, std::string("Demo Program ") + ProgramVersion() + "\n"},
        {{"--version", "--bogus"}, std::string("Demo Program ") + ProgramVersion() + "\n"},
    };
    for (const Case& c : cases) {
        Program program;
        const Outcome outcome = Read(program, c.arguments);
        EXPECT_EQ(outcome.status, kCommandLineAnswered) << c.arguments[0];
        EXPECT_EQ(outcome.out, c.out) << c.arguments.size();
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(program.taken.empty());
        // No window choice is applied either, though the second case names --windowed.
        EXPECT_EQ(ChosenStartWindow(), StartWindow::Default);
    }
}

TEST(CommandLine, AMistakeNamesItselfAndTheUsageOnStandardErrorAndTakesNothing) {
    struct Case {
        std::vector<const char*> arguments;
        std::string line;
    };
    // Only long options are known, so -h is a mistake; a bare word that no option asked for is
    // refused; an empty value after = counts as a missing one.
    const Case cases[] = {
        {{"--bogus"}, "demo: unknown option '--bogus'"},
        {{"-h"}, "demo: unknown option '-h'"},
        {{"--level", "a.lvl", "--windowed", "--bogus=1"}, "demo: unknown option '--bogus=1'"},
        {{"a.lvl"}, "demo: unexpected argument 'a.lvl'"},
        {{"--windowed=yes"}, "demo: option '--windowed' takes no value"},
        {{"--level"}, "demo: option '--level' needs a FILE"},
        {{"--level="}, "demo: option '--level' needs a FILE"},
    };
    for (const Case& c : cases) {
        Program program;
        const Outcome outcome = Read(program, c.arguments);
        EXPECT_EQ(outcome.status, kCommandLineMistake) << c.line;
        EXPECT_EQ(outcome.err, c.line + "\n" + kUsage);
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(program.taken.empty()) << c.line;
        EXPECT_EQ(ChosenStartWindow(), StartWindow::Default) << c.line;
    }
}

TEST(CommandLine, OptionsAreTakenInOrderWithTheirValuesInEitherForm) {
    Program program;
    // The last --level takes --fullscreen as its value, so the window choice ends at Windowed,
    // from the --windowed before it.
    Outcome outcome = Read(program, {"--level", "one.lvl", "--fullscreen", "--level=two words.lvl",
                                     "--windowed", "--level", "--fullscreen"});
    EXPECT_EQ(outcome.status, std::nullopt);
    EXPECT_EQ(outcome.out + outcome.err, "");
    // A value is whatever follows, even when it looks like an option.
    EXPECT_EQ(program.taken, (std::vector<std::string>{"one.lvl", "two words.lvl", "--fullscreen"}));
    EXPECT_EQ(ChosenStartWindow(), StartWindow::Windowed);

    Program second;
    // The later of --windowed and --fullscreen counts.
    EXPECT_EQ(Read(second, {"--windowed", "--fullscreen"}).status, std::nullopt);
    EXPECT_EQ(ChosenStartWindow(), StartWindow::FullScreen);
    // The choice lasts between reads: a line without a window option keeps the FullScreen set by
    // the read before.
    EXPECT_EQ(Read(second, {}).status, std::nullopt);
    EXPECT_EQ(ChosenStartWindow(), StartWindow::FullScreen);
}

TEST(CommandLine, WithoutAProgramNameTheUsageNamesTheProgram) {
    Program program;
    std::ostringstream out, err;
    // An empty program path leaves nothing to name, so the usage falls back on the program's
    // title.
    const char* arguments[] = {"", "--help"};
    EXPECT_EQ(ReadCommandLine(2, arguments, program.commandLine, out, err), kCommandLineAnswered);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "Usage: Demo Program [OPTION]...");
}

} // namespace
