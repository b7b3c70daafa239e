// The binary form: a file built here byte by byte from the header and record layout, the
// writer's bytes against it, body scrambling and keys, and hostile bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "ControlFixture.h"
#include "services/crypto.h"

namespace {

// Clear record bytes, appended field by field as the record table lays them out.
class Body {
  public:
    // Multi-byte fields are copied from memory, so they land in the host's byte order.
    Body& U8(uint8_t v) { bytes.push_back(v); return *this; }
    Body& U16(uint16_t v) { return Raw(&v, 2); }
    Body& U32(uint32_t v) { return Raw(&v, 4); }
    Body& F64(double v) { return Raw(&v, 8); }
    // A 16-bit length comes before the bytes, which is why the form cannot hold more than 65535 of
    // them.
    Body& Str(const std::string& s) {
        U16(static_cast<uint16_t>(s.size()));
        return Raw(s.data(), s.size());
    }
    // A record starts with its length, its type and a zero byte; the length counts these four
    // bytes and everything after them, nested records included.
    Body& Record(uint16_t length, uint8_t type) { return U16(length).U8(type).U8(0); }
    Body& Append(const Body& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    std::vector<uint8_t> bytes;

  private:
    Body& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
};

const TBinaryKey kFixedKey{2, {11, 22, 33, 44, 55, 66}};

// Header plus the body scrambled under `key`.
std::vector<uint8_t> Wrap(const Body& body, const TBinaryKey& key = kFixedKey) {
    Body file;
    // Magic word, selector and six numbers make a 32-byte header, the offset the tests below skip
    // to reach the body.
    file.U32(0x3E1F5F2D).U32(key.Selector);
    for (uint32_t r : key.Numbers)
        file.U32(r);
    // Scrambles a copy; the selector and the next index wrap modulo 6, so selector 5 joins
    // Numbers[5] with Numbers[0].
    std::vector<uint8_t> clear = body.bytes;
    // Selector 2 takes r2 and r3: the key text is "33" followed by "44".
    EncodeWords(clear.data(), clear.size(),
                BuildKeyMatrix(std::to_string(key.Numbers[key.Selector % 6]) +
                               std::to_string(key.Numbers[(key.Selector + 1) % 6])));
    file.bytes.insert(file.bytes.end(), clear.begin(), clear.end());
    return file.bytes;
}

// One of every record: a comment, an integer, a boolean, a real, a section holding a string
// and an array (one element empty), a blank line and an include of a missing file.
Body GoldenBody() {
    Body section;
    section.Record(37, 6).Str("S").U32(2);
    section.Record(10, 4).Str("T").Str("x");
    section.Record(16, 5).Str("L").U32(2).Str("p").Str("");
    Body body;
    // Seven top-level records follow. Lengths add up as, for A, 4 + (2 + 1) + 4 = 11, and S's 37
    // is its own 11 plus its two children's 10 and 16.
    body.U32(7);
    body.Record(11, 0).U8(0).Str("; hi");
    body.Record(11, 1).Str("A").U32(static_cast<uint32_t>(-5));
    body.Record(8, 2).Str("B").U8(1);
    body.Record(15, 3).Str("R").F64(1.5);
    body.Append(section);
    body.Record(5, 0).U8(1);
    body.Record(14, 7).Str("none.cfg");
    return body;
}

TEST_F(ControlFileTest, HandBuiltFileReadsAndOurWriterGivesTheSameBytes) {
    const std::vector<uint8_t> golden = Wrap(GoldenBody());
    PutBytes("golden.bin", golden);
    const int h = OpenControlFile("golden.bin");
    ASSERT_GT(h, 0) << ControlFileError;
    EXPECT_EQ(ControlFileError, kControlFileOk);
    TControlFile& file = *ControlFileAt(h);
    EXPECT_EQ(file.Mode, kBinaryForm);
    // Only values and sections are listed; the comment, blank line and include carry no name.
    EXPECT_EQ(DescribeValues(h), ":\\A int -5\n"
                                 ":\\B bool ON\n"
                                 ":\\R real 1.5\n"
                                 ":\\S section\n"
                                 ":\\S\\T string [x]\n"
                                 ":\\S\\L array [p] []\n");
    EXPECT_EQ(file.NameAt(0), "GOLDEN.BIN:\\A");
    // Those three unnamed records still count among the root's seven items.
    ASSERT_EQ(file.Root->Count, 7);
    EXPECT_EQ(dynamic_cast<TCommentLine*>(file.Root->Items[0])->Text, "; hi");
    EXPECT_EQ(dynamic_cast<TCommentLine*>(file.Root->Items[5])->IsEmpty, 1);
    auto* include = dynamic_cast<TIncludeCommand*>(file.Root->Items[6]);
    ASSERT_NE(include, nullptr);
    EXPECT_EQ(include->FileName, "none.cfg");
    // A missing include leaves the pointer null without failing the open.
    EXPECT_EQ(include->IncludedFile, nullptr);

    std::vector<uint8_t> written;
    // Equal bytes need the same key, since a save otherwise draws its own, as
    // EachBinarySaveDrawsANewKeyAndReadsTheSame shows.
    ASSERT_TRUE(EncodeControlBinary(file, kFixedKey, written));
    EXPECT_EQ(written, golden);
}

TEST_F(ControlFileTest, BodyIsScrambledAndEveryKeySelectorReads) {
    const Body clear = GoldenBody();
    for (uint32_t selector = 0; selector < 6; ++selector) {
        // Each selector picks a different neighbouring pair, including 0 and 2147483646, the
        // largest number a save draws.
        const TBinaryKey key{selector, {2147483646, 0, 1, 1234567, 99, 2000000000}};
        const std::vector<uint8_t> bytes = Wrap(clear, key);
        // The body starts at byte 32; it must differ from the clear bytes.
        EXPECT_FALSE(std::equal(clear.bytes.begin(), clear.bytes.end(), bytes.begin() + 32))
            << "selector " << selector;
        PutBytes("k.bin", bytes);
        const int h = OpenControlFile("k.bin");
        ASSERT_GT(h, 0) << "selector " << selector;
        EXPECT_EQ(Find<TIntValue>(h, "K.BIN:\\A")->GetValue(), -5);
        EXPECT_EQ(Find<TStringValue>(h, "K.BIN:\\S\\T")->GetValue(), "x");
        CloseControlFile(h);
    }
}

TEST_F(ControlFileTest, EachBinarySaveDrawsANewKeyAndReadsTheSame) {
    const int h = OpenText("v.cfg", "Width 640\r\nTitle \"A long enough title\"\r\n");
    ASSERT_TRUE(SaveControlFileAs(*ControlFileAt(h), kBinaryForm, "one.bin"));
    ASSERT_TRUE(SaveControlFileAs(*ControlFileAt(h), kBinaryForm, "two.bin"));
    const std::vector<uint8_t> one = Bytes("one.bin"), two = Bytes("two.bin");
    EXPECT_NE(one, two);
    uint32_t selector, number;
    // The selector sits at byte 4 and the six numbers at bytes 8 to 28, four apart.
    std::memcpy(&selector, one.data() + 4, 4);
    EXPECT_LE(selector, 5u);
    for (int i = 0; i < 6; ++i) {
        std::memcpy(&number, one.data() + 8 + 4 * i, 4);
        EXPECT_LE(number, 2147483646u);
    }
    const int a = OpenControlFile("one.bin"), b = OpenControlFile("two.bin");
    EXPECT_EQ(DescribeValues(a), DescribeValues(b));
    EXPECT_EQ(Find<TStringValue>(b, "TWO.BIN:\\TITLE")->GetValue(), "A long enough title");
    // The clear text of a value appears nowhere in the file.
    const std::string raw(one.begin(), one.end());
    EXPECT_EQ(raw.find("long enough"), std::string::npos);
}

struct HostileBinary {
    const char* label;
    std::vector<uint8_t> bytes;
};

// A count of 1 at each level: depth sections each holding the next, the innermost holding integer
// A.
Body Nested(int depth) {
    Body body;
    body.U32(1);
    for (int i = 0; i < depth; ++i)
        body.Record(0, 6).Str("N").U32(1);
    body.Record(11, 1).Str("A").U32(1);
    return body;
}

TEST_F(ControlFileTest, HostileBinaryGivesErrorMinusOneAndNothingOpen) {
    Body countPastEnd;
    // Each body below promises more than it holds or holds what the reader cannot take: here 1000
    // records are promised and one follows.
    countPastEnd.U32(1000).Record(11, 1).Str("A").U32(1);
    Body nameLengthPastEnd;
    // A name of 60000 bytes with one byte behind it.
    nameLengthPastEnd.U32(1).Record(11, 1).U16(60000).U8('A');
    Body arrayCountPastEnd;
    arrayCountPastEnd.U32(1).Record(16, 5).Str("L").U32(0xFFFFFFF0u).Str("a");
    Body unknownType;
    unknownType.U32(1).Record(4, 9);
    Body truncatedValue;
    // Two bytes where A's four-byte value belongs.
    truncatedValue.U32(1).Record(11, 1).Str("A").U16(7);
    Body sectionCountPastEnd;
    sectionCountPastEnd.U32(1).Record(0, 6).Str("S").U32(5);
    // Wrap still scrambles under index 6 % 6, but the header stores selector 6, outside 0 to 5.
    std::vector<uint8_t> badSelector = Wrap(GoldenBody(), TBinaryKey{6, {1, 2, 3, 4, 5, 6}});

    const HostileBinary cases[] = {
        {"CountPastTheEnd", Wrap(countPastEnd)},
        {"StringLengthPastTheEnd", Wrap(nameLengthPastEnd)},
        {"ArrayCountPastTheEnd", Wrap(arrayCountPastEnd)},
        {"UnknownRecordType", Wrap(unknownType)},
        {"ValueCutShort", Wrap(truncatedValue)},
        {"SectionCountPastTheEnd", Wrap(sectionCountPastEnd)},
        {"NestingDeeperThanAnySaneFile", Wrap(Nested(kMaxSectionDepth + 1))},
        {"KeySelectorOutOfRange", badSelector},
        {"HeaderOnly", Wrap(Body())},
    };
    for (const HostileBinary& c : cases) {
        PutBytes("bad.bin", c.bytes);
        // Reset so each case's error is its own and not left over from the case before.
        ControlFileError = kControlFileOk;
        EXPECT_EQ(OpenControlFile("bad.bin"), 0) << c.label;
        EXPECT_EQ(ControlFileError, kControlFileUnreadable) << c.label;
        // Slot 1 staying empty shows the failed open kept nothing.
        EXPECT_EQ(ControlFileAt(1), nullptr) << c.label;
    }
    // The deepest nesting still accepted reads in full.
    PutBytes("deep.bin", Wrap(Nested(kMaxSectionDepth)));
    EXPECT_GT(OpenControlFile("deep.bin"), 0);
}

TEST_F(ControlFileTest, StringsTooLongForTheBinaryFormAreRefusedAndTheOldFileKept) {
    const int h = OpenText("long.cfg", "Title short\r\nList (a, b)\r\n");
    ASSERT_TRUE(SaveControlFile(h, kBinaryForm));
    const std::vector<uint8_t> before = Bytes("long.cfg");

    // 65536 bytes is one more than a 16-bit length holds; the save fails before touching the file,
    // so its bytes stay as they were.
    Find<TStringValue>(h, "LONG.CFG:\\TITLE")->SetValue(std::string(65536, 'x'));
    ControlFileError = kControlFileOk;
    EXPECT_FALSE(SaveControlFile(h, kBinaryForm));
    EXPECT_EQ(ControlFileError, kControlFileStringTooLong);
    EXPECT_EQ(Bytes("long.cfg"), before);

    Find<TStringValue>(h, "LONG.CFG:\\TITLE")->SetValue(std::string(65535, 'x'));
    // The title is back within range, so only the array element makes this save fail.
    Find<TArrayValue>(h, "LONG.CFG:\\LIST")->SetItem(1, std::string(65536, 'y'));
    EXPECT_FALSE(SaveControlFile(h, kBinaryForm)) << "an array element is held the same way";
    EXPECT_EQ(Bytes("long.cfg"), before);

    Find<TArrayValue>(h, "LONG.CFG:\\LIST")->SetItem(1, "y");
    ASSERT_TRUE(SaveControlFile(h, kBinaryForm)) << "65535 bytes still fit";
    CloseControlFile(h);
    // Reopening proves the 65535-byte title came back in full from the binary form.
    const int again = OpenControlFile("long.cfg");
    EXPECT_EQ(Find<TStringValue>(again, "LONG.CFG:\\TITLE")->GetValue().size(), 65535u);
    EXPECT_EQ(ListDirectory(".").size(), 1u) << "no temporary file left behind";
}

} // namespace
