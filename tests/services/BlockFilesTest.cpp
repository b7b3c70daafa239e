// Tests of byte-run file access and of the short-string helper of fixed-layout records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "support/TestFolder.h"
#include "platform/kernel.h"
#include "services/BlockFiles.h"
#include "services/Errors.h"
#include "services/structs.h"

namespace {

// Builds files through an independent whole-file reader and writer, so each test checks ReadBlock
// and WriteBlock against bytes that those two functions did not produce.
class BlockFilesTest : public TestFolderTest {
  protected:
    static std::vector<uint8_t> Contents(const std::string& path) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        return bytes;
    }
    static void MakeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        // ASSERT_TRUE inside a void helper returns only from the helper, so a failed write here
        // still lets the calling test go on.
        ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
    }
};

TEST_F(BlockFilesTest, ReadsAtAnOffsetAndStopsAtTheEnd) {
    MakeFile("ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::array<uint8_t, 4> buffer{0xAA, 0xAA, 0xAA, 0xAA};

    // Offset 3 and count 2 put bytes 3 and 4 in the first two slots and leave the other two
    // untouched.
    EXPECT_EQ(ReadBlock("ten.bin", buffer.data(), 3, 2), 2u);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{3, 4, 0xAA, 0xAA}));

    // Asking for 4 bytes at offset 8 of a ten-byte file yields just 8 and 9: the short read
    // returns 2 rather than failing.
    EXPECT_EQ(ReadBlock("ten.bin", buffer.data(), 8, 4), 2u);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{8, 9, 0xAA, 0xAA}));

    buffer.fill(0xBB);
    // An offset past the end returns 0 and leaves the buffer as it was.
    EXPECT_EQ(ReadBlock("ten.bin", buffer.data(), 20, 4), 0u);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{0xBB, 0xBB, 0xBB, 0xBB}));
}

TEST_F(BlockFilesTest, FindsFilesWhateverTheLetterCase) {
    ASSERT_TRUE(CreateDirectory("levels"));
    MakeFile("levels/Mixed.Map", {42});
    uint8_t byte = 0;
    // Backslash separators and a different letter case must still resolve to levels/Mixed.Map.
    EXPECT_EQ(ReadBlock("LEVELS\\MIXED.map", &byte, 0, 1), 1u);
    EXPECT_EQ(byte, 42);
}

TEST_F(BlockFilesTest, ReadingWhatCannotBeOpenedThrows) {
    ASSERT_TRUE(CreateDirectory("folder"));
    // A FIFO where a mission belongs: opened to be read it would wait for a writer for ever, so
    // the alarm ends a test that waits.
    ASSERT_EQ(::mkfifo("fifo.map", 0600), 0);
    ::alarm(20);
    uint8_t byte = 0;
    // Each path that cannot be read as a file must throw EInOutError whose Path() is the path
    // exactly as given.
    for (const char* path : {"missing.bin", "folder", "fifo.map"}) {
        try {
            ReadBlock(path, &byte, 0, 1);
            ADD_FAILURE() << path << " did not throw";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Path(), path);
        }
    }
    ::alarm(0);
    MakeFile("one.bin", {1});
    // A negative offset throws even when the file exists.
    EXPECT_THROW(ReadBlock("one.bin", &byte, -1, 1), EInOutError);
}

TEST_F(BlockFilesTest, WriteCreatesAMissingFile) {
    const uint8_t bytes[] = {7, 8, 9};
    WriteBlock("new.bin", bytes, 0, sizeof bytes);
    EXPECT_EQ(Contents("new.bin"), (std::vector<uint8_t>{7, 8, 9}));
}

TEST_F(BlockFilesTest, WriteKeepsTheRestAndExtendsPastTheEnd) {
    MakeFile("file.bin", {1, 2, 3, 4});
    const uint8_t middle[] = {0x20, 0x30};
    WriteBlock("file.bin", middle, 1, sizeof middle);
    EXPECT_EQ(Contents("file.bin"), (std::vector<uint8_t>{1, 0x20, 0x30, 4}));

    const uint8_t tail[] = {0xEE};
    // Writing at offset 6 of a four-byte file zero-fills bytes 4 and 5, giving seven bytes.
    WriteBlock("file.bin", tail, 6, sizeof tail);
    EXPECT_EQ(Contents("file.bin"), (std::vector<uint8_t>{1, 0x20, 0x30, 4, 0, 0, 0xEE}));

    // A new file written at offset 3 gets zeros in bytes 0 to 2.
    WriteBlock("gap.bin", tail, 3, sizeof tail);
    EXPECT_EQ(Contents("gap.bin"), (std::vector<uint8_t>{0, 0, 0, 0xEE}));
}

TEST_F(BlockFilesTest, WriteIntoAMissingFolderThrows) {
    const uint8_t byte = 1;
    EXPECT_THROW(WriteBlock("no folder\\x.bin", &byte, 0, 1), EInOutError);
    EXPECT_THROW(WriteBlock("x.bin", &byte, -4, 1), EInOutError);
}

TEST(ShortStringTest, NeverReadsPastTheField) {
    // A length byte that claims more than the field holds, followed by bytes that must not be
    // read: the field is the first 5 bytes.
    const uint8_t bytes[] = {200, 'a', 'b', 'c', 'd', 'X', 'Y'};
    // The length byte 200 is cut to the field's 5 bytes minus the length byte, giving four
    // characters, so X and Y stay unread.
    EXPECT_EQ(ReadShortString(bytes, 5), "abcd");
    const uint8_t shorter[] = {2, 'h', 'i', 'z'};
    EXPECT_EQ(ReadShortString(shorter), "hi");
    EXPECT_EQ(ReadShortString(bytes, 0), "");
}

TEST(ShortStringTest, WritesLengthTextAndZerosAndCutsToTheField) {
    uint8_t field[8];
    std::fill(std::begin(field), std::end(field), 0xFF);
    WriteShortString(field, "abc");
    EXPECT_EQ(std::vector<uint8_t>(std::begin(field), std::end(field)),
              (std::vector<uint8_t>{3, 'a', 'b', 'c', 0, 0, 0, 0}));

    // Ten characters are cut to 7, the eight-byte field less its length byte.
    WriteShortString(field, "0123456789");
    EXPECT_EQ(field[0], 7);
    EXPECT_EQ(ReadShortString(field), "0123456");

    std::vector<uint8_t> big(300, 0);
    // 280 characters are cut to 255, the most one length byte can hold, and byte 256 just after
    // the text stays zero.
    WriteShortString(big.data(), big.size(), std::string(280, 'q'));
    EXPECT_EQ(big[0], 255);
    EXPECT_EQ(big[256], 0);
}

} // namespace
