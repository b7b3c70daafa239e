// pellorin-ctl end to end: conversions both ways, get, set in the file's own form, dump, help
// and the exits on bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ControlFixture.h"
#include "support/Harness.h"

namespace {

// The exit code of a finished child, from std::system's wait status.
constexpr int kExitCodeShift = 8;

// Each call overwrites out.txt and err.txt, so Out() and Err() always describe only the latest
// run; tests must read them before the next Ctl call.
class CtlToolTest : public ControlFileTest {
  protected:
    // Runs the tool; its output goes to "out.txt", its messages to "err.txt".
    static int Ctl(const std::string& arguments) {
        const std::string tool = RuntimeDir() + "/pellorin-ctl";
        // std::system gives a wait status, and shifting it right by 8 leaves the exit code of a
        // normal exit (a status of 256 gives 1). The arguments reach the shell unquoted, so the
        // tests wrap paths holding backslashes in single quotes and escape a dollar sign
        // themselves.
        const int status =
            std::system(("\"" + tool + "\" " + arguments + " >out.txt 2>err.txt").c_str());
        return status >> kExitCodeShift;
    }
    static std::string Out() { return Text("out.txt"); }
    static std::string Err() { return Text("err.txt"); }
};

// One section holds one value of each kind that dump names (integer, real, boolean, string,
// array), then includes sound.cfg, so every test using kSetup must put sound.cfg beside it.
constexpr const char* kSetup = "# Settings\r\n"
                               "$Section Video\r\n"
                               "  Width 640\r\n"
                               "  Gamma 1.5\r\n"
                               "  Full on\r\n"
                               "  Title \"My Game\"\r\n"
                               "  Modes (640x480, 800x600)\r\n"
                               "$EndOfSection\r\n"
                               "$Include sound.cfg\r\n";

TEST_F(CtlToolTest, ConvertsBothWaysAndReadsEveryValue) {
    Put("setup.cfg", kSetup);
    Put("sound.cfg", "; sound settings for the test\r\nVolume 7\r\n");
    // A binary round trip must give exactly the text a direct conversion gives; the tests take a
    // first byte of 0x2D as the sign that a file was written in binary form.
    ASSERT_EQ(Ctl("binary setup.cfg setup.bin"), 0) << Err();
    EXPECT_EQ(Bytes("setup.bin")[0], 0x2D);
    ASSERT_EQ(Ctl("text setup.bin back.cfg"), 0) << Err();
    ASSERT_EQ(Ctl("text setup.cfg direct.cfg"), 0) << Err();
    EXPECT_EQ(Text("back.cfg"), Text("direct.cfg"));

    // Dump prints each entry as full path, tab, kind, tab, value, with names upper-cased; the
    // value from the included file carries its own file prefix SOUND.CFG: instead of the section
    // path of the file that includes it.
    ASSERT_EQ(Ctl("dump setup.bin"), 0) << Err();
    EXPECT_EQ(Out(), "SETUP.BIN:\\VIDEO\tsection\n"
                     "SETUP.BIN:\\VIDEO\\WIDTH\tinteger\t640\n"
                     "SETUP.BIN:\\VIDEO\\GAMMA\treal\t1.5\n"
                     "SETUP.BIN:\\VIDEO\\FULL\tboolean\tON\n"
                     "SETUP.BIN:\\VIDEO\\TITLE\tstring\tMy Game\n"
                     "SETUP.BIN:\\VIDEO\\MODES\tarray\t(640x480, 800x600)\n"
                     "SOUND.CFG:\\VOLUME\tinteger\t7\n");

    // A path may be given in full upper-case form or as a lower-case slash path relative to the
    // file named, so "video/title" resolves to SETUP.CFG:\VIDEO\TITLE; the single quotes added in
    // the loop keep the shell from eating the backslashes.
    const std::pair<const char*, const char*> gets[] = {
        {"SETUP.CFG:\\VIDEO\\WIDTH", "640\n"},
        {"video/title", "My Game\n"},
        {"SOUND.CFG:\\VOLUME", "7\n"},
    };
    for (const auto& [path, expected] : gets) {
        ASSERT_EQ(Ctl(std::string("get setup.cfg '") + path + "'"), 0) << path << Err();
        EXPECT_EQ(Out(), expected) << path;
    }
}

TEST_F(CtlToolTest, SetChangesOneValueAndKeepsTheFilesForm) {
    Put("setup.cfg", kSetup);
    Put("sound.cfg", "; sound settings for the test\r\nVolume 7\r\n");
    ASSERT_EQ(Ctl("binary setup.cfg setup.bin"), 0) << Err();
    // The shell turns \\$320 into $320, and the get below returns 800, so the tool reads $320 as
    // hexadecimal: 3*256 + 2*16 = 800.
    ASSERT_EQ(Ctl("set setup.bin video/width \\$320"), 0) << Err();
    ASSERT_EQ(Ctl("set setup.bin video/modes '(1, \"2 3\")'"), 0) << Err();
    // This value lives in the included sound.cfg; the checks that follow show that each file keeps
    // its own form, with setup.bin still binary and sound.cfg still text.
    ASSERT_EQ(Ctl("set setup.bin 'SOUND.CFG:\\VOLUME' 9"), 0) << Err();
    EXPECT_EQ(Bytes("setup.bin")[0], 0x2D) << "still binary";
    EXPECT_EQ(Text("sound.cfg").substr(0, 1), ";") << "the included file stays text";
    ASSERT_EQ(Ctl("get setup.bin video/width"), 0);
    EXPECT_EQ(Out(), "800\n");
    ASSERT_EQ(Ctl("get setup.bin video/modes"), 0);
    EXPECT_EQ(Out(), "(1, \"2 3\")\n");
    // The short form "sound.cfg:volume" names a value through its file prefix in lower case and
    // works from the text main file as well.
    ASSERT_EQ(Ctl("get setup.cfg sound.cfg:volume"), 0) << Err();
    EXPECT_EQ(Out(), "9\n");
}

// Usage errors exit with 2 and failed operations with 1; each message only has to appear somewhere
// in err.txt.
TEST_F(CtlToolTest, BadInputGivesAMessageAndANonZeroExit) {
    Put("setup.cfg", kSetup);
    struct Case {
        const char* arguments;
        int exit;
        const char* message;
    };
    const Case cases[] = {
        {"", 2, "no command given"},
        {"frobnicate setup.cfg", 2, "unknown command frobnicate"},
        {"get setup.cfg", 2, "wrong number of arguments for get"},
        {"get missing.cfg video/width", 1, "cannot read control file missing.cfg (error -1)"},
        {"get setup.cfg video/height", 1, "no value at SETUP.CFG:\\VIDEO\\HEIGHT"},
        {"get setup.cfg video", 1, "SETUP.CFG:\\VIDEO is a section, not a value"},
        {"set setup.cfg video/width wide", 1, "\"wide\" is not a valid integer"},
        {"set setup.cfg video/full maybe", 1, "\"maybe\" is not a valid boolean"},
        {"set setup.cfg video/modes 1", 1, "\"1\" is not a valid array"},
    };
    // The text is captured once before all cases and compared after them, so the three refused
    // sets among the cases must each have left setup.cfg untouched.
    const std::string before = Text("setup.cfg");
    for (const Case& c : cases) {
        EXPECT_EQ(Ctl(c.arguments), c.exit) << c.arguments;
        EXPECT_NE(Err().find(c.message), std::string::npos) << c.arguments << ": " << Err();
    }
    EXPECT_EQ(Text("setup.cfg"), before) << "a refused set writes nothing";

    ASSERT_EQ(Ctl("--help"), 0);
    EXPECT_NE(Out().find("usage: pellorin-ctl"), std::string::npos);
}

// A binary file whose root holds the one string value S.
void PutBinaryString(const std::string& name, const std::string& value) {
    // The value is built in memory and encoded straight to binary, so the text form's rules never
    // run; this is how a test gets strings that text cannot hold. An ASSERT failing here returns
    // only from this helper, and the test goes on.
    TControlFile built(kBinaryForm, name);
    built.Root->Append(std::make_unique<TStringValue>("S", value));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeControlBinary(built, DrawBinaryKey(), bytes));
    ASSERT_TRUE(WriteFileAtomically(name, bytes.data(), bytes.size()));
}

TEST_F(CtlToolTest, SetRefusesAValueTheTextFormWouldReadAsSomethingElse) {
    Put("s.cfg", "; a control file for the test of set\r\nTitle x\r\nNext 5\r\n");
    Put("evil.cfg", "; a file the value must not include\r\nEvil 1\r\n");
    const std::string before = Text("s.cfg");
    // The $(printf …) substitutions put a real newline or carriage return into the argument; the
    // first one would otherwise write an $Include line of its own into s.cfg.
    const std::pair<const char*, const char*> refused[] = {
        {"'(draft'", "it begins with \"(\", which reads as an array"},
        {"\"$(printf 'a\\n$Include evil.cfg')\"", "it holds a line break"},
        {"\"$(printf 'a\\rb')\"", "it holds a line break"},
        {"' lead'", "it begins or ends with a blank"},
    };
    for (const auto& [value, reason] : refused) {
        EXPECT_EQ(Ctl(std::string("set s.cfg Title ") + value), 1) << value;
        EXPECT_NE(Err().find("the text form cannot hold the value at S.CFG:\\TITLE: " +
                             std::string(reason)),
                  std::string::npos)
            << value << ": " << Err();
        EXPECT_EQ(Text("s.cfg"), before) << value << ": nothing written";
    }
    // Text that reads as a number or a switch follows the form's own rule.
    ASSERT_EQ(Ctl("set s.cfg Title 640"), 0) << Err();
    ASSERT_EQ(Ctl("dump s.cfg"), 0);
    EXPECT_EQ(Out(), "S.CFG:\\TITLE\tinteger\t640\nS.CFG:\\NEXT\tinteger\t5\n");

    // The binary form holds what the text form cannot.
    PutBinaryString("s.bin", "x");
    // The same value refused for s.cfg at the start is accepted here, because the binary form
    // stores the string as it is.
    ASSERT_EQ(Ctl("set s.bin S '(draft'"), 0) << Err();
    ASSERT_EQ(Ctl("get s.bin S"), 0);
    EXPECT_EQ(Out(), "(draft\n");
}

TEST_F(CtlToolTest, TextOfABinaryFileIsReadableOrRefusedWithNothingWritten) {
    PutBinaryString("break.bin", "two\r\nlines");
    // The conversion must fail before creating anything, so out.cfg does not exist afterwards.
    EXPECT_EQ(Ctl("text break.bin out.cfg"), 1);
    EXPECT_NE(Err().find("it holds a line break"), std::string::npos) << Err();
    EXPECT_FALSE(PathExists("out.cfg"));

    // The longest string the binary form holds, all quotes: twice as long once written.
    const std::string quotes(kMaxBinaryStringLength, '"');
    PutBinaryString("quotes.bin", quotes);
    // Reading the converted file back with get must yield the original quotes, so the doubling on
    // write is undone on read with no truncation at the limit.
    ASSERT_EQ(Ctl("text quotes.bin quotes.cfg"), 0) << Err();
    ASSERT_EQ(Ctl("get quotes.cfg S"), 0) << Err();
    EXPECT_EQ(Out(), quotes + "\n");
}

TEST_F(CtlToolTest, SetWritesOnlyTheFileHoldingTheValueAndNothingOutsideTheFolder) {
    // Includes resolve against the current folder: "outside.cfg" and the absolute name lie
    // outside work/, the folder of the file named; "work/inner.cfg" lies in it.
    CreateDirectory("work");
    // The absolute include is built from Folder(), so it names abs.cfg by its full path.
    const std::string absolute = Folder() + "/abs.cfg";
    // The files are written with \n line ends; a file the tool rewrites comes back with \r\n line
    // ends and the value padded, as the expected "Depth   32" shows.
    const std::string main = "; the file named\nWidth 640\n$Include work/inner.cfg\n"
                             "$Include outside.cfg\n$Include " + absolute + "\n";
    const std::string inner = "; in the folder of the file named\nDepth 16\n";
    const std::string outside = "; outside the folder of the file named\nVolume 7\n";
    const std::string abs = "; outside, by its full name\nSpeed 3\n";
    Put("work/main.cfg", main);
    Put("work/inner.cfg", inner);
    Put("outside.cfg", outside);
    Put("abs.cfg", abs);

    // Only main.cfg holds Width, so only it may change; the byte-for-byte checks on the other
    // three prove that they were not rewritten.
    ASSERT_EQ(Ctl("set work/main.cfg width 800"), 0) << Err();
    EXPECT_NE(Text("work/main.cfg"), main);
    EXPECT_EQ(Text("work/inner.cfg"), inner) << "unchanged files are not written";
    EXPECT_EQ(Text("outside.cfg"), outside);
    EXPECT_EQ(Text("abs.cfg"), abs);

    // inner.cfg lies inside work/, the folder of the file named, so a set through its file prefix
    // is allowed there.
    ASSERT_EQ(Ctl("set work/main.cfg inner.cfg:depth 32"), 0) << Err();
    EXPECT_EQ(Text("work/inner.cfg"), "; in the folder of the file named\r\nDepth   32\r\n");

    const std::string mainNow = Text("work/main.cfg");
    // Both the relative and the absolute include resolve outside work/, so each set is refused
    // with exit 1, and main.cfg is not rewritten either.
    for (const std::string path : {"outside.cfg:volume", "abs.cfg:speed"}) {
        EXPECT_EQ(Ctl("set work/main.cfg " + path + " 1"), 1) << path;
        EXPECT_NE(Err().find("lies outside the folder of " + Folder() + "/work/main.cfg: it is "
                             "read but never written"),
                  std::string::npos)
            << path << ": " << Err();
    }
    EXPECT_EQ(Text("work/main.cfg"), mainNow) << "nothing written";
    EXPECT_EQ(Text("outside.cfg"), outside);
    EXPECT_EQ(Text("abs.cfg"), abs);
}

} // namespace
