// Tests of the text services: splitter, joiner, trimming, code pages, warnings, stopwatch.
#include <gtest/gtest.h>

#include <memory>

#include "support/TestFolder.h"
#include "platform/Backend.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "services/MyServis.h"

namespace {

// Its label doubles as the gtest parameter name, so it must stay a valid identifier.
struct SplitCase {
    const char* label;
    std::string separator;
    std::string text;
    StringArr expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitQuotedTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitQuotedTest, GivesTheExpectedParts) {
    const SplitCase& c = GetParam();
    // Starting with a stale part checks that SplitQuoted replaces its output rather than appending
    // to it.
    StringArr parts = {"stale"};
    SplitQuoted(c.separator, c.text, '"', parts);
    EXPECT_EQ(parts, c.expected);
}

// Runs of separators and separators at either end give no empty parts, while an explicit "" does.
// A quote opens a token only at the start of a piece, and a doubled quote inside a token stands
// for one quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitQuotedTest,
    ::testing::Values(
        SplitCase{"RunOfSeparatorsCountsAsOne", " ", "a  b", {"a", "b"}},
        SplitCase{"SeparatorsOnly", " ", "   ", {}}, SplitCase{"EmptyText", " ", "", {}},
        SplitCase{"LeadingAndTrailingSeparators", ",", ",a,,b,", {"a", "b"}},
        SplitCase{"QuotedTokenKeepsItsSeparator", " ", "a \"b c\"", {"a", "b c"}},
        SplitCase{"DoubledQuoteGivesOne", " ", "\"say \"\"hi\"\" now\" x", {"say \"hi\" now", "x"}},
        SplitCase{"EmptyQuotedToken", " ", "x \"\"", {"x", ""}},
        SplitCase{"TextAfterClosingQuoteIsAPart", " ", "\"ab\"cd e", {"ab", "cd", "e"}},
        SplitCase{"QuoteAloneIsOrdinary", " ", "\"", {"\""}},
        SplitCase{"QuoteInsideAPieceIsOrdinary", " ", "a\"b c", {"a\"b", "c"}},
        SplitCase{"LongSeparatorLeavesItsTail", ", ", "a, b", {"a", " b"}},
        SplitCase{"LongSeparatorMustMatchWhole", ", ", "1,2", {"1,2"}},
        SplitCase{"HighBytesAreOrdinary", " ", "\xC0\xC1 \xFF", {"\xC0\xC1", "\xFF"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.label; });

class WarningTest : public TestFolderTest {};

TEST_F(WarningTest, UnterminatedQuoteKeepsEarlierPartsAndWarns) {
    // Setting WarningFileName sends warnings to that file, and clearing it afterwards keeps later
    // tests from writing there.
    WarningFileName = "warnings.txt";
    StringArr parts;
    // An unterminated quote logs the text from the quote to the end. Each warning is its own line,
    // appended in call order.
    SplitQuoted(" ", "a b \"c d", '"', parts);
    SplitQuoted(" ", "\"x", '"', parts);
    WarningFileName.clear();

    EXPECT_TRUE(parts.empty()); // the second split had nothing before its open quote
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile("warnings.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Warning! Unterminated string: \"c d\n"
                                                       "Warning! Unterminated string: \"x\n");
}

TEST_F(WarningTest, UnterminatedQuoteReturnsThePartsBeforeIt) {
    StringArr parts;
    SplitQuoted(" ", "a b \"c d", '"', parts);
    // Without a warning file, the split still returns the parts that came before the open quote.
    EXPECT_EQ(parts, (StringArr{"a", "b"}));
}

TEST_F(WarningTest, FailuresAreIgnoredAndEmptyNameWritesNothing) {
    WarningFileName = "no such folder/w.txt";
    // A failed write to an unreachable path is swallowed rather than thrown. The empty listing
    // shows that neither call created a file.
    EXPECT_NO_THROW(WriteWarning("lost"));
    WarningFileName.clear();
    WriteWarning("nowhere");
    EXPECT_TRUE(ListDirectory(".").empty());
}

struct JoinCase {
    StringArr parts;
    std::string expected;
};

TEST(JoinQuotedTest, QuotesOnlyPartsHoldingTheSeparator) {
    // A part is quoted only when it holds the separator, and a quote inside such a part is
    // doubled. A quote in an unquoted part stays as it is.
    const JoinCase cases[] = {
        {{}, ""},
        {{"x"}, "x"},
        {{"x", "y z"}, "x \"y z\""},
        {{"a\"b", "c"}, "a\"b c"},
        {{"say \"hi\" now"}, "\"say \"\"hi\"\" now\""},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(JoinQuoted(c.parts, " ", '"'), c.expected);
}

TEST(JoinQuotedTest, SplittingTheJoinGivesThePartsBack) {
    // Joining and then splitting must return parts with spaces, quotes and high bytes unchanged.
    const StringArr parts = {"plain", "two words", "quote \" inside", "x\"y", "\xE0\xE1"};
    StringArr back;
    SplitQuoted(" ", JoinQuoted(parts, " ", '"'), '"', back);
    EXPECT_EQ(back, parts);
}

TEST(QuoteIfNeededTest, LeavesTextWithoutSeparatorAlone) {
    std::string text = "\"already\"";
    // Text without the separator is left alone even if it is already quoted. The quote character
    // is a parameter, so the second call wraps the text in single quotes.
    QuoteIfNeeded(text, ",", '"');
    EXPECT_EQ(text, "\"already\"");
    text = "a,b";
    QuoteIfNeeded(text, ",", '\'');
    EXPECT_EQ(text, "'a,b'");
}

TEST(TrimBlanksTest, RemovesEveryControlCharacterAtBothEnds) {
    // Control bytes such as 0x01 and 0x1F count as blanks at the ends, like tab and space, while
    // the run of spaces inside is kept.
    EXPECT_EQ(TrimBlanks("\t\r\n a  b \x01\x1f"), "a  b");
    EXPECT_EQ(TrimBlanks(" \t "), "");
    EXPECT_EQ(TrimBlanks(""), "");
    // Bytes above 127 are letters of the Cyrillic code page, not blanks.
    EXPECT_EQ(TrimBlanks("\xC0 x \xFF"), "\xC0 x \xFF");
}

TEST(Win1251ToCp866Test, MapsTheCyrillicLettersOnly) {
    // Codes 192 to 239 move down 64, codes 240 to 255 move down 16, and 168 and 184 go to 240 and
    // 241. The other codes tested stay the same, including 169 and 191, which sit next to the
    // letters.
    const std::pair<int, int> cases[] = {{192, 128}, {223, 159}, {224, 160}, {239, 175},
                                         {240, 224}, {255, 239}, {168, 240}, {184, 241},
                                         {65, 65},   {169, 169}, {191, 191}, {0, 0}};
    for (auto [from, to] : cases) {
        EXPECT_EQ(Win1251ToCp866(static_cast<uint8_t>(from)), to) << "code " << from;
    }
}

// A machine without a performance counter.
class NoCounterBackend : public HeadlessBackend {
  public:
    // A frequency of zero is how this backend reports that it has no counter.
    uint64_t PerformanceFrequency() const override { return 0; }
};

TEST(StopwatchTest, SlotsOutsideTheRangeReadZero) {
    InstallBackend(std::make_unique<HeadlessBackend>());
    InitMyServis();
    // Slots 0, 17 and -1 lie outside the 1 to 16 range the next test uses, and they read 0 even
    // after 50 ms.
    StartTimer(0);
    StartTimer(17);
    Sleep(50);
    EXPECT_EQ(ElapsedTime(0), 0.0);
    EXPECT_EQ(ElapsedTime(17), 0.0);
    EXPECT_EQ(ElapsedTime(-1), 0.0);
}

TEST(StopwatchTest, CountsTenthsOfAMillisecondPerSlot) {
    InstallBackend(std::make_unique<HeadlessBackend>());
    InitMyServis();
    // Readings are in tenths of a millisecond. Slot 1 spans both 500 ms sleeps, so it reads 10000,
    // and slot 16 spans only the second, so it reads 5000. The tolerance of 5 is half a
    // millisecond.
    StartTimer(1);
    Sleep(500);
    StartTimer(16);
    Sleep(500);
    // The virtual clock also moves a few microseconds on every reading.
    EXPECT_NEAR(ElapsedTime(1), 10000.0, 5.0);
    EXPECT_NEAR(ElapsedTime(16), 5000.0, 5.0);
}

TEST(StopwatchTest, ReadsZeroWithoutAPerformanceCounter) {
    InstallBackend(std::make_unique<NoCounterBackend>());
    InitMyServis();
    StartTimer(2);
    Sleep(100);
    // Without a counter the reading stays 0 even after 100 ms.
    EXPECT_EQ(ElapsedTime(2), 0.0);
}

} // namespace
