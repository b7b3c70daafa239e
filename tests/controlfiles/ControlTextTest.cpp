// The text form: every line rule of the reader, the writer's layout, and text round trips.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "ControlFixture.h"
#include "services/MyServis.h"

namespace {

// One value line and what it gives at PATH, described as DescribeValues does.
struct LineCase {
    // The label is also the test's name suffix, through the name generator below.
    const char* label;
    std::string lines;
    std::string expected; // the description of every value after the root, "" for none
};

// gtest prints a parameter through PrintTo when one exists for its type, so a failing case shows
// its label instead of raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class TextLineTest : public ControlFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TextLineTest, GivesTheExpectedValues) {
    const LineCase& c = GetParam();
    // Each case opens its lines as t.cfg and compares the description of the values they gave.
    const int handle = OpenText("t.cfg", c.lines);
    ASSERT_GT(handle, 0);
    std::string described = DescribeValues(handle);
    // DescribeValues gives one line per entry in the form "path type value". The first line is the
    // root's own path; dropping it leaves only values, so a line that gives no value leaves "".
    described.erase(0, described.find('\n') + 1); // the root's own path
    EXPECT_EQ(described, c.expected);
}

// Each label becomes a test name, so labels must be unique and made only of letters, digits and
// underscores. Some worked cases: $FFFFFFFF fills 32 bits and reads as -1, while $100000000 has
// nine digits and stays a string. 2147483648 no longer fits an int and becomes a real. "L (1,2,3)"
// keeps one element because no blank follows the commas. A name given twice is described twice,
// both times with the later value 2.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextLineTest,
    ::testing::Values(
        LineCase{"OneSpace", "Width 640\r\n", ":\\WIDTH int 640\n"},
        LineCase{"SeveralSpacesAndBlanksAtTheEnds", "\t  Width     640  \t\r\n", ":\\WIDTH int 640\n"},
        LineCase{"TabDoesNotSeparate", "Width\t640\r\n", ""},
        LineCase{"QuotedValueWithSpaces", "Title \"  Two words \"\r\n",
                 ":\\TITLE string [Two words]\n"},
        LineCase{"UnquotedSpacesMakeTooManyTokens", "Title Two words\r\n", ""},
        LineCase{"QuotedNumberIsANumber", "N \"12\"\r\n", ":\\N int 12\n"},
        LineCase{"HexPrefixes", "A 0x1F\nB 0X1f\nC $1F\nD x1F\nE X1F\nF $FFFFFFFF\n",
                 ":\\A int 31\n:\\B int 31\n:\\C int 31\n:\\D int 31\n:\\E int 31\n:\\F int -1\n"},
        LineCase{"HexTooLongOrSignedIsAString", "A $100000000\nB -$1\nC 0x\n",
                 ":\\A string [$100000000]\n:\\B string [-$1]\n:\\C string [0x]\n"},
        LineCase{"IntegerLimits", "A -2147483648\nB 2147483647\nC +5\n",
                 ":\\A int -2147483648\n:\\B int 2147483647\n:\\C int 5\n"},
        LineCase{"PastThirtyTwoBitsIsAReal", "A 2147483648\nB -2147483649\n",
                 ":\\A real 2147483648.0\n:\\B real -2147483649.0\n"},
        LineCase{"RealForms", "A 1e3\nB 1.5\nC -.25\nD 2.\nE 1E-2\n",
                 ":\\A real 1000.0\n:\\B real 1.5\n:\\C real -0.25\n:\\D real 2.0\n:\\E real 0.01\n"},
        LineCase{"NotQuiteNumbersAreStrings", "A 1e\nB inf\nC 1.2.3\nD 1e999\nE .\n",
                 ":\\A string [1e]\n:\\B string [inf]\n:\\C string [1.2.3]\n"
                 ":\\D string [1e999]\n:\\E string [.]\n"},
        LineCase{"Booleans", "A on\nB OFF\nC \"On\"\n", ":\\A bool ON\n:\\B bool OFF\n:\\C bool ON\n"},
        LineCase{"CommentsAndLoneTokensGiveNoValue", "# a 1\n% b 2\n; c 3\nlonely\n", ""},
        LineCase{"CommentCannotFollowAValue", "A 1 ; note\n", ""},
        LineCase{"ArrayOnOneLine", "L (a, b)\n", ":\\L array [a] [b]\n"},
        LineCase{"CommaWithoutSpaceKeepsOneElement", "L (1,2,3)\n", ":\\L array [1,2,3]\n"},
        LineCase{"ArrayOverLines", "L (a, b,\n   c)\nAfter 1\n",
                 ":\\L array [a] [b] [c]\n:\\AFTER int 1\n"},
        LineCase{"EmptyArray", "L ()\n", ":\\L array\n"},
        LineCase{"QuotedAndEmptyElements", "L (\"x, y\", a, , \"\")\n",
                 ":\\L array [x, y] [a] [] []\n"},
        LineCase{"QuotedElementAfterASpace", "L (a, \"b c\")\n", ":\\L array [a] [b c]\n"},
        LineCase{"ArrayNeverClosedEndsWithTheFile", "L (a,\nb,\nc", ":\\L array [a] [b] [c]\n"},
        LineCase{"ArrayWithMoreTokensStillCounts", "L ( a b )\n", ":\\L array [a b]\n"},
        LineCase{"SameNameTwiceIndexesTheLater", "A 1\nA 2\n", ":\\A int 2\n:\\A int 2\n"},
        LineCase{"EmptyQuotedStringIsKept", "S \"\"\n", ":\\S string []\n"},
        LineCase{"UnterminatedQuoteDropsTheLine", "S \"abc\n", ""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.label; });

// A close before any section is ignored, and directive names match in any case. A section still
// open at the end of the file ends with the file. Each section's Parent is the section around it,
// and the path with nothing after ":\" finds the root.
TEST_F(ControlFileTest, SectionsNestCloseInAnyCaseAndStrayClosesAreIgnored) {
    const int h = OpenText("s.cfg", "$endofsection\n"
                                    "$Section Video\n"
                                    "  $SECTION Mode\n"
                                    "    Width 800\n"
                                    "  $EndOfSection\n"
                                    "  Depth 16\n"
                                    "$ENDOFSECTION\n"
                                    "Top 1\n"
                                    "$section Open\n"
                                    "Inner 2\n");
    ASSERT_GT(h, 0);
    EXPECT_EQ(Find<TIntValue>(h, "S.CFG:\\VIDEO\\MODE\\WIDTH")->GetValue(), 800);
    EXPECT_EQ(Find<TIntValue>(h, "S.CFG:\\VIDEO\\DEPTH")->GetValue(), 16);
    EXPECT_EQ(Find<TIntValue>(h, "S.CFG:\\TOP")->GetValue(), 1);
    EXPECT_EQ(Find<TIntValue>(h, "S.CFG:\\OPEN\\INNER")->GetValue(), 2) << "unclosed at the end";
    TSection* mode = Find<TSection>(h, "S.CFG:\\VIDEO\\MODE");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Parent, Find<TSection>(h, "S.CFG:\\VIDEO"));
    EXPECT_EQ(Find<TSection>(h, "S.CFG:\\"), ControlFileAt(h)->Root.get());
}

TEST_F(ControlFileTest, CommentsAndBlankLinesStayInFileOrder) {
    // Each of the three characters '#', ';' and '%' opens a comment line. A blank line is kept as
    // an empty comment with IsEmpty set to 1, and comment text loses its surrounding blanks. The
    // root's 5 items keep file order, with the value fourth.
    const int h = OpenText("c.cfg", "# first\r\n\r\n  ; indented  \r\nA 1\r\n% last\r\n");
    TSection& root = *ControlFileAt(h)->Root;
    ASSERT_EQ(root.Count, 5);
    auto* blank = dynamic_cast<TCommentLine*>(root.Items[1]);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->IsEmpty, 1);
    EXPECT_EQ(dynamic_cast<TCommentLine*>(root.Items[2])->Text, "; indented");
    EXPECT_NE(dynamic_cast<TIntValue*>(root.Items[3]), nullptr);
    EXPECT_EQ(dynamic_cast<TCommentLine*>(root.Items[4])->Text, "% last");
}

// The writer indents section contents by 2 and starts every value of a section at one column, here
// after 16 characters ("  Width" plus 9 blanks). It writes 1.50 as 1.5 and on as ON, doubles the
// quotes inside a quoted string, keeps an empty string as "" and ends lines with CRLF. The include
// of the missing file is written back as it was read.
TEST_F(ControlFileTest, WriterLaysValuesOutInColumns) {
    const int h = OpenText("w.cfg", "$Section Video\n"
                                    "Width 640\n"
                                    "LongerName 1.50\n"
                                    "Flag on\n"
                                    "Title \"say \"\"hi\"\" now\"\n"
                                    "Plain word\n"
                                    "Empty \"\"\n"
                                    "$EndOfSection\n"
                                    "$Include missing.cfg\n");
    ASSERT_GT(h, 0);
    ASSERT_TRUE(SaveControlFile(h, kTextForm));
    EXPECT_EQ(Text("w.cfg"), "$Section Video\r\n"
                             "  Width         640\r\n"
                             "  LongerName    1.5\r\n"
                             "  Flag          ON\r\n"
                             "  Title         \"say \"\"hi\"\" now\"\r\n"
                             "  Plain         word\r\n"
                             "  Empty         \"\"\r\n"
                             "$EndOfSection\r\n"
                             "$Include missing.cfg\r\n");
}

// Reals keep at most five decimals, with trailing zeros dropped but one digit kept after the
// point. So 2.0 stays "2.0", 1/3 becomes "0.33333", and -0.000001 rounds to zero yet keeps its
// sign as "-0.0".
TEST_F(ControlFileTest, RealsKeepFiveDecimalsWithoutTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"}, {2.0, "2.0"}, {1.0 / 3, "0.33333"}, {-0.000001, "-0.0"}, {1e6, "1000000.0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatControlReal(value), text);
}

// Each element cell is 10 wide, for example "one," plus 6 blanks. A full row ends with the comma
// and blank after its sixth element, and the next row starts 9 blanks in, under the first element.
// The last cell of each array is padded too, so these lines end in blanks.
TEST_F(ControlFileTest, LongArraysWrapInRowsUnderTheOpeningParenthesis) {
    const int h = OpenText("a.cfg", "Items (one, two, three, four, five, six, seven, eight, nine)\n"
                                    "Wide (\"a b\")\n");
    ASSERT_TRUE(SaveControlFile(h, kTextForm));
    // "Items   (" is 9 wide; the widest element has 5 letters, so 64 - 9 = 55 holds 6 columns
    // of 10.
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::string text = Text("a.cfg");
        size_t start = 0, end;
        while ((end = text.find("\r\n", start)) != std::string::npos) {
            out.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return out;
    }();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Items   (one,      two,      three,    four,     five,     six, ");
    EXPECT_EQ(lines[1], "         seven,    eight,    nine)     ");
    EXPECT_EQ(lines[2], "Wide    (\"a b\")  ");
}

// Every construct goes from text, through a text save, a binary copy and a binary read, back to
// text. The two texts written must be identical, and both sides must have the same values. The
// rewritten text, when reread, gives the source's description again and the included file's value.
TEST_F(ControlFileTest, RoundTripOfEveryConstructThroughBinaryGivesTheSameText) {
    Put("inc.cfg", "; included settings, long enough to open\r\nSound 5\r\n");
    const std::string source = "# Settings of the test\r\n"
                               "\r\n"
                               "$Section Video\r\n"
                               "  Width 640\r\n"
                               "  Depth $10\r\n"
                               "  Gamma 1.25\r\n"
                               "  Big 1e12\r\n"
                               "  Full on\r\n"
                               "  Title \"My \"\"Game\"\"\"\r\n"
                               "  $Section Modes\r\n"
                               "    List (640x480, \"a b\", , 800x600,\r\n"
                               "          \"\", last)\r\n"
                               "    Empty ()\r\n"
                               "  $EndOfSection\r\n"
                               "$EndOfSection\r\n"
                               "; between\r\n"
                               "$Include inc.cfg\r\n"
                               "Tail -7\r\n";
    const int text = OpenText("all.cfg", source);
    ASSERT_GT(text, 0);
    const std::string values = DescribeValues(text);
    ASSERT_TRUE(SaveControlFile(text, kTextForm));
    const std::string written = Text("all.cfg");

    // SaveControlFileAs writes the open text file's tree in binary under another name. Opening
    // that copy gives a file whose Mode is binary.
    ASSERT_TRUE(SaveControlFileAs(*ControlFileAt(text), kBinaryForm, "all.bin"));
    const int binary = OpenControlFile("all.bin");
    ASSERT_GT(binary, 0);
    EXPECT_EQ(ControlFileAt(binary)->Mode, kBinaryForm);
    std::string binaryValues = DescribeValues(binary);
    // The binary form registers no root path of its own.
    EXPECT_EQ(values.substr(values.find('\n') + 1), binaryValues);
    ASSERT_TRUE(SaveControlFileAs(*ControlFileAt(binary), kTextForm, "again.cfg"));
    // The text written from the binary reading must equal, byte for byte, the text written from
    // the text reading.
    EXPECT_EQ(Text("again.cfg"), written);

    // And the rewritten text reads to the same values as the source.
    CloseControlFile(text);
    const int reread = OpenControlFile("all.cfg");
    EXPECT_EQ(DescribeValues(reread), values);
    EXPECT_EQ(Find<TIntValue>(reread, "INC.CFG:\\SOUND")->GetValue(), 5);
}

// Strings are appended straight into the tree, which the reader would never produce from "12" or
// "ON". They are written as they stand, because the writing of the type they read back as is the
// same text. So they return as an integer and a switch, while "a b" is quoted and stays a string.
TEST_F(ControlFileTest, StringsThatReadAsOtherTypesComeBackAsThoseTypes) {
    const int h = OpenText("s.cfg", "Dummy 0\n");
    TSection& root = *ControlFileAt(h)->Root;
    root.Append(std::make_unique<TStringValue>("Number", "12"));
    root.Append(std::make_unique<TStringValue>("Switch", "ON"));
    root.Append(std::make_unique<TStringValue>("Spaced", "a b"));
    ASSERT_TRUE(SaveControlFile(h, kTextForm));
    CloseControlFile(h);
    const int again = OpenControlFile("s.cfg");
    EXPECT_NE(Find<TIntValue>(again, "S.CFG:\\NUMBER"), nullptr);
    EXPECT_NE(Find<TBoolValue>(again, "S.CFG:\\SWITCH"), nullptr);
    EXPECT_EQ(Find<TStringValue>(again, "S.CFG:\\SPACED")->GetValue(), "a b");
}

struct RefusedText {
    const char* label;
    std::string text;
};

// The deep text opens kMaxSectionDepth + 1 sections, one more than the reader takes. The long
// lines are one byte past kMaxTextLineLength; the second is the continuation of an open array.
// Each case is refused as unreadable with handle 0, and slot 1 stays empty, so a refused read
// leaves no partial file in the table.
TEST_F(ControlFileTest, HostileTextIsRefusedWithErrorMinusOne) {
    std::string deep;
    for (int i = 0; i <= kMaxSectionDepth; ++i)
        deep += "$Section S\n";
    const RefusedText cases[] = {
        {"NestingTooDeep", deep},
        {"ValueLineOfMegabytes", "Big " + std::string(kMaxTextLineLength + 1, 'x') + "\n"},
        {"ArrayLineOfMegabytes", "L (a,\n" + std::string(kMaxTextLineLength + 1, 'x')},
        {"ShorterThanAHeader", "A 1\n"},
    };
    for (const RefusedText& c : cases) {
        Put("bad.cfg", c.text);
        // The reset is done for each case, since the error number is sticky and a later case could
        // otherwise pass on an earlier case's value.
        ControlFileError = kControlFileOk;
        EXPECT_EQ(OpenControlFile("bad.cfg"), 0) << c.label;
        EXPECT_EQ(ControlFileError, kControlFileUnreadable) << c.label;
        EXPECT_EQ(ControlFileAt(1), nullptr) << c.label << ": nothing left in a slot";
    }
}

// One item the text form must write so that it reads back the same, or refuse.
struct OddItem {
    const char* label;
    // A factory, so that each case builds its own item to hand to Append.
    std::function<std::unique_ptr<TObject>()> make;
    std::string written; // the lines written, or "" when refused
    std::string refusal; // what the refusal says, after the item's path
};

// Captures the arguments by value, so each call of the returned function builds a new T from the
// same arguments.
template <typename T, typename... Args> std::function<std::unique_ptr<TObject>()> Make(Args... args) {
    return [=] { return std::make_unique<T>(args...); };
}

// Works the same way for an array, whose elements are appended one by one after construction.
std::function<std::unique_ptr<TObject>()> MakeArray(std::string name,
                                                    std::vector<std::string> elements) {
    return [=] {
        auto array = std::make_unique<TArrayValue>(name);
        for (const std::string& e : elements)
            array->Append(e);
        return array;
    };
}

// A name opening with '#' is quoted so it does not read as a comment, while '$' matters only in a
// name that spells a directive. A string that reads back as another type is written only when that
// type's writing is the same text ("640", "ON", "1.5"). Otherwise it is refused, naming the value
// it would become: "on" as the switch ON, "0x1F" as 31, "1e3" as 1000.0. A refusal message starts
// with the item's path in capitals, as in S.CFG:\$INCLUDE.
TEST_F(ControlFileTest, OddValuesAreWrittenToReadBackTheSameOrRefused) {
    const OddItem cases[] = {
        {"CommentCharacterOpeningAName", Make<TIntValue>("#Note", 1),
         "\"#Note\"         1\r\n", ""},
        {"DollarOpeningAName", Make<TIntValue>("$Width", 2), "$Width          2\r\n", ""},
        {"QuoteOpeningAString", Make<TStringValue>("S", "\"quoted"), "S       \"\"\"quoted\"\r\n",
         ""},
        {"NumberLikeStringKeepsTheFormsRule", Make<TStringValue>("S", "640"), "S       640\r\n", ""},
        {"SwitchLikeStringKeepsTheFormsRule", Make<TStringValue>("S", "ON"), "S       ON\r\n", ""},
        {"RealLikeStringKeepsTheFormsRule", Make<TStringValue>("S", "1.5"), "S       1.5\r\n", ""},
        {"SwitchInOtherLettersWouldChange", Make<TStringValue>("S", "on"), "",
         "S.CFG:\\S: it reads back as the switch ON"},
        {"HexadecimalWouldChange", Make<TStringValue>("S", "0x1F"), "",
         "S.CFG:\\S: it reads back as the integer 31"},
        {"RealInOtherDigitsWouldChange", Make<TStringValue>("S", "1e3"), "",
         "S.CFG:\\S: it reads back as the real 1000.0"},
        {"SeparatorInAnElementStartsItsLine", MakeArray("L", {"x", "a, b", " y"}),
         "L       (x,       \r\n"
         "         \"a, b\",  \" y\")    \r\n",
         ""},
        {"LineBreakInAString", Make<TStringValue>("S", "a\nb"), "", "S.CFG:\\S: it holds a line break"},
        {"ParenthesisOpeningAString", Make<TStringValue>("S", "(draft"), "",
         "S.CFG:\\S: it begins with \"(\", which reads as an array"},
        {"BlankEndingAString", Make<TStringValue>("S", "trail "), "",
         "S.CFG:\\S: it begins or ends with a blank"},
        {"DirectiveAsAName", Make<TIntValue>("$include", 3), "",
         "S.CFG:\\$INCLUDE: its name reads as a directive"},
        {"ParenthesisInAnArraysName", MakeArray("f(x)", {"a"}), "",
         "S.CFG:\\F(X): the name of an array cannot hold \"(\""},
        {"ClosingParenthesisInAnElement", MakeArray("L", {"a)"}), "",
         "S.CFG:\\L: an element holds \")\""},
        {"InfiniteReal", Make<TRealValue>("R", std::numeric_limits<double>::infinity()), "",
         "S.CFG:\\R: the text form has no infinite or undefined reals"},
        {"SectionNameOpeningWithAParenthesis", Make<TSection>("(s"), "",
         "the section S.CFG:\\(S: it begins with \"(\""},
        {"CommentWithoutItsCharacter",
         [] {
             // Text with no comment character would read back as the value Width 5, so the writer
             // refuses it.
             auto comment = std::make_unique<TCommentLine>();
             comment->Text = "Width 5";
             return comment;
         },
         "", "a comment line in S.CFG:\\: it does not begin with"},
    };
    // Each case formats a fresh file that is never opened in the table; it is named s.cfg so paths
    // start with S.CFG:\. text must equal written exactly, so a refusal must leave it empty. After
    // a write the error stays kControlFileOk; after a refusal it is kControlFileNotText.
    for (const OddItem& c : cases) {
        TControlFile file(kTextForm, "s.cfg");
        file.Root->Append(c.make());
        std::string text;
        ControlFileError = kControlFileOk;
        const bool written = FormatControlText(file, text);
        EXPECT_EQ(written, !c.written.empty()) << c.label;
        EXPECT_EQ(text, c.written) << c.label;
        if (written) {
            EXPECT_EQ(ControlFileError, kControlFileOk) << c.label;
        } else {
            EXPECT_EQ(ControlFileError, kControlFileNotText) << c.label;
            EXPECT_NE(DescribeControlFileError().find(c.refusal), std::string::npos)
                << c.label << ": " << DescribeControlFileError();
        }
    }
}

} // namespace
