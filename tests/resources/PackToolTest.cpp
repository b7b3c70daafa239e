// packtool's command line: the archives it makes are the ones the programs read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "resources/Files.h"
#include "support/TestFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters as bytes, without a terminating zero.
Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class PackTool : public TestFolderTest {
  protected:
    void TearDown() override {
        // Closes the archive opened by PackOpen before the base class tears down the test folder.
        PackClose();
        TestFolderTest::TearDown();
    }
    // Runs packtool with the arguments; true when it exits with status 0.
    static bool Run(const std::string& arguments) {
        // The tool path is quoted so a folder name with spaces still works, and the tool's output
        // goes to tool.out rather than to the test output.
        const std::string command =
            std::string("\"") + PELLORIN_TOOLS_DIR + "/packtool\" " + arguments + " >tool.out 2>&1";
        // Any status other than 0 counts as failure, including a tool that could not be started.
        return std::system(command.c_str()) == 0;
    }
    static void Write(const std::string& path, const Bytes& bytes) {
        ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
    }
    static Bytes Wave(int samples) {
        // A 44-byte wave header carrying the data size in bytes, then a ramp rising by 40 per
        // sample, each sample written low byte first.
        Bytes wave = ToBytes("RIFF----WAVEfmt ");
        wave.resize(wave.size() + 20, 1);
        const Bytes tag = ToBytes("data");
        wave.insert(wave.end(), tag.begin(), tag.end());
        for (int i = 0; i < 4; ++i)
            wave.push_back(uint8_t((samples * 2) >> (8 * i)));
        for (int i = 0; i < samples; ++i) {
            wave.push_back(uint8_t(i * 40));
            wave.push_back(uint8_t((i * 40) >> 8));
        }
        return wave;
    }
};

TEST_F(PackTool, MakesImageArchivesTheLookupReads) {
    Write("src/Back.bmp", Bytes(4000, 'b'));
    Write("src/photo.JPG", ToBytes("not really a jpeg"));
    Write("src/menu.lay", ToBytes("SRC back\n"));
    Write("list.txt", ToBytes("# the script\n\n  src/menu.lay  \n"));
    // The list file adds one name: the comment and blank lines are skipped and the blanks around
    // the name are trimmed, which makes menu.lay the third entry.
    ASSERT_TRUE(Run("Modes/Main/graphics.dat src/Back.bmp src/photo.JPG --list list.txt"));

    ResourceData data;
    // Each entry is looked up under the archive's folder by its input's base name, lowercased,
    // with .dat. The kind is the extension in upper case, and index counts entries from 1.
    ASSERT_EQ(ReadResource("Modes\\Main\\back.dat", data), ResourceReadStatus::Ok);
    EXPECT_EQ(data.bytes, Bytes(4000, 'b'));
    EXPECT_EQ(data.kind, "BMP");
    EXPECT_EQ(data.index, 1);
    ASSERT_EQ(ReadResource("Modes\\Main\\photo.dat", data), ResourceReadStatus::Ok);
    EXPECT_EQ(data.kind, "JPG");
    EXPECT_EQ(data.bytes, ToBytes("not really a jpeg"));
    ASSERT_EQ(ReadResource("Modes\\Main\\menu.dat", data), ResourceReadStatus::Ok);
    EXPECT_EQ(data.kind, "LAY");
    EXPECT_EQ(data.index, 3);
    EXPECT_TRUE(Run("--show Modes/Main/graphics.dat"));
}

TEST_F(PackTool, MakesTheSoundArchive) {
    const Bytes first = Wave(500);
    Write("one.wav", first);
    Write("two.wav", Wave(300));
    ASSERT_TRUE(Run("--sounds --bits 6 audio/sounds.dat one.wav two.wav"));
    ASSERT_TRUE(PackOpen("audio\\sounds.dat", kPackSoundKey));
    PackBuffer buffer;
    ASSERT_EQ(GetData(1, buffer), first.size());
    const size_t header = 44;
    // The header comes back unchanged; only the samples go through the lossy coding.
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + header, buffer.get()));
    // A slow ramp stays within a few units of the source.
    for (size_t at = header; at < first.size(); at += 2) {
        const int want = int16_t(first[at] | first[at + 1] << 8);
        const int got = int16_t(buffer[at] | buffer[at + 1] << 8);
        // The tolerance of 40 equals one step of the ramp.
        EXPECT_NEAR(got, want, 40) << at;
    }
    ASSERT_EQ(GetData(2, buffer), Wave(300).size());
}

TEST_F(PackTool, RefusesBadInputWithoutWritingAnArchive) {
    Write("a.bmp", {1});
    Write("sub/A.bmp", {2});
    Write("odd.wav", Bytes(7, 0));
    Write("pic.png", {3});
    const char* cases[] = {
        "out.dat a.bmp sub/A.bmp",           // equal names in different case
        "out.dat pic.png",                   // not an image kind
        "out.dat missing.bmp",               // no such input
        "out.dat",                           // no inputs
        "--method zip out.dat a.bmp",        // unknown method
        "--bits 5 --sounds out.dat odd.wav", // no such width
        "--sounds out.dat odd.wav",          // no wave header and an odd byte count
        "--frobnicate out.dat a.bmp",        // unknown option
        "--list missing.txt out.dat a.bmp",  // unreadable list
    };
    for (const char* arguments : cases) {
        EXPECT_FALSE(Run(arguments)) << arguments;
        // A failing run must leave no out.dat behind, whatever the reason for the failure.
        EXPECT_FALSE(FileExists("out.dat")) << arguments;
    }
    // --help exits with status 0.
    EXPECT_TRUE(Run("--help"));
}

} // namespace
