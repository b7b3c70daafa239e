// The pack reader on archives from the pack writer, on damaged archives, and the resource lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "platform/kernel.h"
#include "resources/Files.h"
#include "resources/PackDecoders.h"
#include "support/RandomBytes.h"
#include "support/TestFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Builds a 16-bit wave file: 16 bytes of "RIFF----WAVEfmt ", the 20 format bytes, the "data" tag
// and a four-byte length make a 44-byte header, then `samples` values from a seeded random walk.
// The same seed always gives the same file.
Bytes WaveFile(size_t samples, uint32_t seed) {
    Bytes wave = ToBytes("RIFF----WAVEfmt "); // the RIFF size is not looked at
    const uint8_t format[] = {16, 0, 0,    0,    1, 0, 1, 0, 0x22, 0x56,
                              0,  0, 0x44, 0xAC, 0, 0, 2, 0, 16,   0};
    wave.insert(wave.end(), format, format + sizeof format);
    const Bytes tag = ToBytes("data");
    wave.insert(wave.end(), tag.begin(), tag.end());
    // The length is written least significant byte first; 999 samples give 1998 data bytes.
    const uint32_t dataBytes = uint32_t(samples * 2);
    for (int i = 0; i < 4; ++i)
        wave.push_back(uint8_t(dataBytes >> (8 * i)));
    std::mt19937 random(seed);
    int value = 0;
    for (size_t i = 0; i < samples; ++i) {
        // Each step moves by -1000..1000 and the walk is held within ±30000, so every value fits a
        // signed 16-bit sample. Each value is stored low byte first.
        value = std::clamp(value + int(random() % 2001) - 1000, -30000, 30000);
        wave.push_back(uint8_t(value));
        wave.push_back(uint8_t(value >> 8));
    }
    return wave;
}

PackWriterEntry Entry(const std::string& name, uint8_t kind, uint8_t method, Bytes data) {
    PackWriterEntry entry;
    entry.name = name;
    entry.kind = kind;
    entry.method = method;
    entry.data = std::move(data);
    return entry;
}

// `unpacked`, when given, receives for each entry the bytes the reader should give back. A failed
// build is only an EXPECT failure, so the caller may go on with an empty archive.
Bytes Build(const std::vector<PackWriterEntry>& entries, uint32_t key,
            std::vector<Bytes>* unpacked = nullptr) {
    Bytes archive;
    std::string error;
    EXPECT_TRUE(BuildPack(entries, key, archive, error, unpacked)) << error;
    return archive;
}

void Write(const std::string& path, const Bytes& bytes) {
    ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size())) << path;
}

// The directory starts right after the header, and indexes count from 1: index 1 lies at
// sizeof(TPackHeader), and index n lies (n - 1) entries further on.
TPackEntry DirectoryEntry(const Bytes& archive, int index) {
    TPackEntry entry;
    std::memcpy(&entry, archive.data() + sizeof(TPackHeader) + (index - 1) * sizeof entry,
                sizeof entry);
    return entry;
}

// Overwrites a directory entry in place; the stored bytes it points at stay as they were.
void SetDirectoryEntry(Bytes& archive, int index, const TPackEntry& entry) {
    std::memcpy(archive.data() + sizeof(TPackHeader) + (index - 1) * sizeof entry, &entry,
                sizeof entry);
}

// Reads one entry of the open archive; the buffer's spare bytes must be there and zero.
Bytes Read(int index) {
    PackBuffer buffer;
    // A size of 0 stands for any failure. The buffer must then be empty, so a failing read is seen
    // to leave nothing allocated.
    const uint32_t size = GetData(index, buffer);
    if (size == 0) {
        EXPECT_FALSE(buffer) << index;
        return {};
    }
    // The kPackSpareBytes past the data must all be zero.
    EXPECT_EQ(Bytes(buffer.get() + size, buffer.get() + size + kPackSpareBytes),
              Bytes(kPackSpareBytes, 0));
    return Bytes(buffer.get(), buffer.get() + size);
}

class PackReader : public TestFolderTest {
  protected:
    // The reader keeps its open archive between calls, so it is closed here before the folder
    // goes, and the next test starts with nothing open.
    void TearDown() override {
        PackClose();
        TestFolderTest::TearDown();
    }
};

// Twelve entries cover the image kinds, a kind byte the reader does not know, and each method:
// stored, LZW, the automatic choice, and delta audio at 4, 6 and 8 bits with and without a wave
// header.
TEST_F(PackReader, GivesBackEveryKindAndMethod) {
    const std::vector<PackWriterEntry> entries = {
        Entry("Back", kPackKindBmp, kPackMethodAuto, Bytes(5000, 0x11)),
        Entry("photo", kPackKindJpg, kPackMethodAuto, RandomBytes(3000, 1)),
        Entry("Script", kPackKindLay, kPackLzw, ToBytes("SRC Back\nBLT X1=10 Y1=20\n")),
        Entry("big", kPackKindBmp, kPackLzw, RandomBytes(120000, 2, 16)),
        Entry("tiny", kPackKindBmp, kPackStored, {7}),
        Entry("other", 9, kPackStored, ToBytes("kind byte left to the user")),
        Entry("wave4", 0, DeltaAudioMethod(true, 4), WaveFile(999, 3)),
        Entry("wave6", 0, DeltaAudioMethod(true, 6), WaveFile(1000, 4)),
        Entry("wave8", 0, DeltaAudioMethod(true, 8), WaveFile(1001, 5)),
        Entry("raw4", 0, DeltaAudioMethod(false, 4), RandomBytes(300, 6)),
        Entry("raw6", 0, DeltaAudioMethod(false, 6), RandomBytes(602, 7, 4)),
        Entry("raw8", 0, DeltaAudioMethod(false, 8), RandomBytes(600, 8, 2)),
    };
    // The same archive is built and read once under each of the two keys.
    for (uint32_t key : {kPackImageKey, kPackSoundKey}) {
        std::vector<Bytes> expected;
        Write("all.dat", Build(entries, key, &expected));
        // Reset before opening, so the check after the loop sees only what the open and the reads
        // set.
        PackError = kPackOk;
        ASSERT_TRUE(PackOpen("all", key)); // ".dat" is added to a path without "."
        for (size_t i = 0; i < entries.size(); ++i) {
            const int index = int(i) + 1;
            EXPECT_EQ(Read(index), expected[i]) << entries[i].name << " key " << key;
            // 77 is a default that these in-range indexes must never return.
            EXPECT_EQ(PackKind(index, 77), entries[i].kind) << entries[i].name;
            EXPECT_EQ(PackFind(entries[i].name), index);
        }
        EXPECT_EQ(PackError, kPackOk);
        PackClose();
        // Lossless methods give back the very bytes; delta audio gives the encoder's rebuild,
        // which keeps a wave header unchanged.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(expected[i], entries[i].data) << entries[i].name;
        // For the 4-bit wave the first 44 bytes, the header made by WaveFile, come back unchanged.
        EXPECT_TRUE(
            std::equal(expected[6].begin(), expected[6].begin() + 44, entries[6].data.begin()));
    }
}

// The directory ends up as BUTTON, averylongname, first, FIRST.
TEST_F(PackReader, FindsNamesInLookupOrder) {
    std::vector<PackWriterEntry> entries = {
        Entry("BUTTON", 0, kPackStored, {1}),
        Entry("averylongname", 0, kPackStored, {2}), // 13 characters, the most a name holds
        Entry("first", 0, kPackStored, {3}),
        Entry("second", 0, kPackStored, {4}),
    };
    Bytes archive = Build(entries, kPackImageKey);
    // Two entries of one name: the writer refuses that, so make one by hand.
    TPackEntry fourth = DirectoryEntry(archive, 4);
    // The name is rewritten in the directory only, so entry 4 keeps its bytes and checksums.
    WriteShortString(fourth.name, "FIRST");
    SetDirectoryEntry(archive, 4, fourth);
    Write("names.dat", archive);
    ASSERT_TRUE(PackOpen("names.dat", kPackImageKey));
    PackError = kPackOk;
    // Names match in any case.
    EXPECT_EQ(PackFind("Button"), 1);
    // Only the first 13 characters of the asked name are compared, so a longer name still finds
    // entry 2.
    EXPECT_EQ(PackFind("averylongnameandmore"), 2);
    // With two entries named alike, the first in the directory wins: 3, not 4.
    EXPECT_EQ(PackFind("first"), 3);
    EXPECT_EQ(PackError, kPackOk);
    // "second" was renamed away, so this miss sets kPackErrorNoEntry.
    EXPECT_EQ(PackFind("second"), 0);
    EXPECT_EQ(PackError, kPackErrorNoEntry);
    // A prefix of a stored name does not match it.
    EXPECT_EQ(PackFind("BUTTO"), 0);
    // PackKind returns the given default for any index outside 1..count; here the archive has 4
    // entries.
    EXPECT_EQ(PackKind(0, 42), 42);
    EXPECT_EQ(PackKind(5, 42), 42);

    // Out-of-range indexes and a closed archive read nothing and leave PackError alone.
    PackError = kPackOk;
    for (int index : {0, -1, 5, 255})
        EXPECT_TRUE(Read(index).empty()) << index;
    EXPECT_EQ(PackError, kPackOk);
    PackClose();
    // 77 is an arbitrary value that proves none of the calls on a closed archive write PackError.
    PackError = 77;
    EXPECT_EQ(PackFind("Button"), 0);
    EXPECT_TRUE(Read(1).empty());
    EXPECT_EQ(PackKind(1, 42), 42);
    EXPECT_EQ(PackError, 77);
}

// Damaged archives that PackOpen refuses.
TEST_F(PackReader, RefusesDamagedArchives) {
    const Bytes good = Build(
        {Entry("a", 0, kPackLzw, Bytes(100, 'a')), Entry("b", 0, kPackStored, Bytes(50, 'b'))},
        kPackImageKey);
    // Copies the header out of the bytes, lets `change` edit it, and copies it back.
    auto header = [](Bytes& archive, const std::function<void(TPackHeader&)>& change) {
        TPackHeader h;
        std::memcpy(&h, archive.data(), sizeof h);
        change(h);
        std::memcpy(archive.data(), &h, sizeof h);
    };
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"empty file", [](Bytes& a) { a.clear(); }},
        {"cut inside the header", [](Bytes& a) { a.resize(15); }},
        {"first magic byte",
         [&](Bytes& a) { header(a, [](TPackHeader& h) { h.magic[0] = 0x95; }); }},
        {"second magic byte", [&](Bytes& a) { header(a, [](TPackHeader& h) { h.magic[1] = 0; }); }},
        {"size field one more", [&](Bytes& a) { header(a, [](TPackHeader& h) { ++h.fileSize; }); }},
        {"size field one less", [&](Bytes& a) { header(a, [](TPackHeader& h) { --h.fileSize; }); }},
        {"a byte appended", [](Bytes& a) { a.push_back(0); }},
        {"more entries than the file holds",
         [&](Bytes& a) {
             // The file now holds 40 directory bytes after the header, and the size field is made
             // to agree with it, so only the entry count is wrong.
             a.resize(sizeof(TPackHeader) + 40);
             header(a, [&](TPackHeader& h) {
                 h.count = 2;
                 h.fileSize = uint32_t(a.size());
             });
         }},
    };
    // Each case starts from a fresh copy of the good archive.
    for (const auto& c : cases) {
        Bytes archive = good;
        c.damage(archive);
        Write("damaged.dat", archive);
        PackError = kPackOk;
        EXPECT_FALSE(PackOpen("damaged.dat", kPackImageKey)) << c.what;
        EXPECT_EQ(PackError, kPackErrorArchive) << c.what;
        // After a refused open nothing may stay open: lookups and reads find nothing.
        EXPECT_EQ(PackFind("a"), 0) << c.what;
        EXPECT_TRUE(Read(1).empty()) << c.what;
    }
    PackError = kPackOk;
    EXPECT_FALSE(PackOpen("missing.dat", kPackImageKey));
    EXPECT_EQ(PackError, kPackErrorArchive);
}

// Entries whose directory fields or stored bytes lie: GetData fails with the error of its
// step, allocates nothing, and the other entries still read.
TEST_F(PackReader, RefusesLyingEntries) {
    // Stored bytes for entries whose method is changed afterwards; their stored checksum holds.
    PackBitWriter beyondTable;
    // A hand-made LZW stream: the literal 'a', then code 300, which this stream has no table entry
    // for, then the end code, all at the smallest code width.
    for (uint32_t code : {uint32_t('a'), 300u, kLzwEndCode})
        beyondTable.Put(code, kLzwMinWidth);
    const Bytes lzwBeyondTable = beyondTable.Finish();
    const Bytes text = ToBytes("abcabcabcabcabcabc");
    const Bytes lzwText = LzwEncode(text.data(), text.size());
    Bytes noMarker = WaveFile(20, 9);
    // Offset 36 is the "data" tag in WaveFile's layout (16 + 20 bytes). The upper-case "DATA" no
    // longer matches it.
    std::memcpy(noMarker.data() + 36, "DATA", 4);

    struct Case {
        const char* what;
        Bytes stored;
        std::function<void(TPackEntry&)> lie;
        int error;
    };
    // Each case names the PackError value its failing step must leave.
    const Case cases[] = {
        {"offset past the end", text, [](TPackEntry& e) { e.offset = 1u << 20; },
         kPackErrorArchive},
        {"stored size past the end", text, [](TPackEntry& e) { e.storedSize += 1000; },
         kPackErrorArchive},
        {"offset plus size past 4 GiB", text,
         [](TPackEntry& e) {
             // In 32 bits, 0xFFFFFFF0 + 0x20 wraps to 0x10, so the end looks small unless the sum
             // is checked for overflow.
             e.offset = 0xFFFFFFF0u;
             e.storedSize = 0x20;
         },
         kPackErrorArchive},
        {"stored bytes changed after packing", text, [](TPackEntry& e) { e.storedChecksum ^= 1; },
         kPackErrorStored},
        {"unpacked checksum wrong", text, [](TPackEntry& e) { e.unpackedChecksum ^= 1; },
         kPackErrorUnpacked},
        {"unpacked size of 4 GiB", text, [](TPackEntry& e) { e.unpackedSize = 0xFFFFFFFFu; },
         kPackErrorUnpacked},
        {"stored entry with a smaller unpacked size", text,
         [](TPackEntry& e) { e.unpackedSize -= 3; }, kPackErrorUnpacked},
        {"stored entry with a larger unpacked size", text,
         [](TPackEntry& e) { e.unpackedSize += 3; }, kPackErrorUnpacked},
        {"LZW code beyond the table", lzwBeyondTable,
         [](TPackEntry& e) {
             // 64 is larger than any output these codes can produce.
             e.method = kPackLzw;
             e.unpackedSize = 64;
         },
         kPackErrorUnpacked},
        {"LZW stream shorter than its unpacked size", lzwText,
         [&](TPackEntry& e) {
             e.method = kPackLzw;
             // One byte more than the stream decodes to. The next case asks for one byte fewer,
             // and it is refused as well.
             e.unpackedSize = uint32_t(text.size() + 1);
         },
         kPackErrorUnpacked},
        {"LZW stream longer than its unpacked size", lzwText,
         [&](TPackEntry& e) {
             e.method = kPackLzw;
             e.unpackedSize = uint32_t(text.size() - 1);
         },
         kPackErrorUnpacked},
        {"wave without its data marker", noMarker,
         [&](TPackEntry& e) { e.method = DeltaAudioMethod(true, 8); }, kPackErrorUnpacked},
        {"audio with fewer codes than samples", text,
         [](TPackEntry& e) {
             // The 18 stored text bytes cannot yield 1000 bytes of audio.
             e.method = DeltaAudioMethod(false, 8);
             e.unpackedSize = 1000;
         },
         kPackErrorUnpacked},
        {"5-bit audio", text, [](TPackEntry& e) { e.method = DeltaAudioMethod(false, 5); },
         kPackErrorUnpacked},
        {"unknown method", text, [](TPackEntry& e) { e.method = 2; }, kPackErrorUnpacked},
        {"unknown method above the audio ones", text, [](TPackEntry& e) { e.method = 40; },
         kPackErrorUnpacked},
    };
    for (const Case& c : cases) {
        // Entry 2 is stored as given, so its stored checksum stays right unless a case changes
        // that field.
        Bytes archive =
            Build({Entry("good", 0, kPackLzw, text), Entry("bad", 0, kPackStored, c.stored)},
                  kPackImageKey);
        TPackEntry entry = DirectoryEntry(archive, 2);
        c.lie(entry);
        SetDirectoryEntry(archive, 2, entry);
        Write("lying.dat", archive);
        // Only directory fields of entry 2 lie, so the header checks still pass and the open must
        // succeed.
        ASSERT_TRUE(PackOpen("lying.dat", kPackImageKey)) << c.what;
        PackError = kPackOk;
        EXPECT_TRUE(Read(2).empty()) << c.what;
        EXPECT_EQ(PackError, c.error) << c.what;
        PackError = kPackOk;
        // The failed read must not spoil the open archive: entry 1 still decodes.
        EXPECT_EQ(Read(1), text) << c.what;
        PackClose();
    }
}

TEST_F(PackReader, WrongKeyIsAStoredChecksumError) {
    Write("keyed.dat", Build({Entry("x", 0, kPackStored, RandomBytes(64, 5))}, kPackImageKey));
    // The key differs in one bit. The open still succeeds, and the read then fails its
    // stored-bytes check.
    ASSERT_TRUE(PackOpen("keyed.dat", kPackImageKey ^ 0x100));
    PackError = kPackOk;
    EXPECT_TRUE(Read(1).empty());
    EXPECT_EQ(PackError, kPackErrorStored);
}

// ---- Resource lookup ------------------------------------------------------------------------

TEST(ResourceNames, ExtensionKindAndArchive) {
    // Only the extensions this lookup knows count: ".jpeg" does not, and a bare "bmp" has no dot.
    EXPECT_TRUE(ResourceHasExtension("a.bmp"));
    EXPECT_TRUE(ResourceHasExtension("Modes\\Main\\Image.dat"));
    EXPECT_FALSE(ResourceHasExtension("Modes\\Main\\Image"));
    EXPECT_FALSE(ResourceHasExtension("a.jpeg"));
    EXPECT_FALSE(ResourceHasExtension("bmp"));
    // The kind is the extension in upper case, without its dot.
    EXPECT_EQ(ResourceKindOf("Modes\\Main\\Image.jpg"), "JPG");
    // A name without a folder lives in game.dat. A name with a folder lives in graphics.dat in
    // that folder, and '/' comes back as '\'.
    EXPECT_EQ(ResourceArchivePath("bita0.dat"), "game.dat");
    EXPECT_EQ(ResourceArchivePath("Modes\\Main\\aBonus1.dat"), "Modes\\Main\\graphics.dat");
    EXPECT_EQ(ResourceArchivePath("Mouse/hand.bmp"), "Mouse\\graphics.dat");
    EXPECT_EQ(ResourceEntryName("Modes\\Main\\aBonus1.dat"), "aBonus1");
    // The entry name is the last path part without its extension, whichever separator comes before
    // it.
    EXPECT_EQ(ResourceEntryName("Modes/Main\\x.bmp"), "x");
    EXPECT_EQ(ResourceEntryName("bita0.dat"), "bita0");
}

class ResourceLookup : public TestFolderTest {
  protected:
    void TearDown() override {
        PackClose();
        TestFolderTest::TearDown();
    }
    // Writes the folder's graphics.dat under the image key.
    void Graphics(const std::string& folder, const std::vector<PackWriterEntry>& entries) {
        Write(folder + "/graphics.dat", Build(entries, kPackImageKey));
    }
};

TEST_F(ResourceLookup, LooseFilesComeFirstInTheirOrder) {
    ASSERT_TRUE(CreateDirectory("Modes/Main"));
    // With no loose file the name falls back to ".dat".
    EXPECT_EQ(FindResourceFile("Modes\\Main\\pic"), "Modes\\Main\\pic.dat");
    const char* order[] = {".txt", ".bmp", ".jpg", ".lnk", ".lay"};
    // Each extension in turn is added beside the earlier ones and must win over them, so ".lay" is
    // tried first and ".txt" last.
    for (const char* extension : order) {
        Write(std::string("Modes/Main/pic") + extension, {1});
        EXPECT_EQ(FindResourceFile("Modes\\Main\\pic"),
                  std::string("Modes\\Main\\pic") + extension);
    }
}

TEST_F(ResourceLookup, ReadsLooseFilesBeforeArchiveEntries) {
    ASSERT_TRUE(CreateDirectory("Modes/Main"));
    Graphics("Modes/Main", {Entry("pic", kPackKindBmp, kPackLzw, ToBytes("packed picture")),
                            Entry("script", kPackKindLay, kPackLzw, ToBytes("SRC pic")),
                            Entry("odd", 9, kPackStored, ToBytes("odd kind"))});
    Write("Modes/Main/pic.jpg", ToBytes("loose picture"));

    ResourceData data;
    ASSERT_EQ(ReadResource("Modes\\Main\\pic.jpg", data), ResourceReadStatus::Ok);
    EXPECT_EQ(data.bytes, ToBytes("loose picture"));
    EXPECT_EQ(data.kind, "JPG");
    // Index 0 marks bytes read from a loose file, not from an archive entry.
    EXPECT_EQ(data.index, 0);

    // The entry's kind byte, not the extension, says what the bytes are; other kind bytes
    // leave the name's kind. Folder and entry names match in any case.
    ASSERT_EQ(ReadResource("modes\\MAIN\\PIC.bmp", data), ResourceReadStatus::Ok);
    EXPECT_EQ(data.bytes, ToBytes("packed picture"));
    EXPECT_EQ(data.kind, "BMP");
    // No loose pic.bmp exists, so the archive entry is used, and its index is given.
    EXPECT_EQ(data.index, 1);
    ASSERT_EQ(ReadResource("Modes\\Main\\script.dat", data), ResourceReadStatus::Ok);
    EXPECT_EQ(data.kind, "LAY");
    EXPECT_EQ(data.bytes, ToBytes("SRC pic"));
    ASSERT_EQ(ReadResource("Modes\\Main\\odd.dat", data), ResourceReadStatus::Ok);
    // Kind byte 9 is not a known kind, so the ".dat" of the asked name gives "DAT".
    EXPECT_EQ(data.kind, "DAT");

    // Each lookup closes the archive again.
    PackError = 77;
    // PackFind answers 0 without touching the sentinel in PackError only when no archive is open.
    EXPECT_EQ(PackFind("pic"), 0);
    EXPECT_EQ(PackError, 77);

    EXPECT_EQ(ReadResource("Modes\\Main\\none.dat", data), ResourceReadStatus::NotFound);
    // A folder without a graphics.dat is simply not found.
    EXPECT_EQ(ReadResource("Modes\\Other\\pic.dat", data), ResourceReadStatus::NotFound);
}

TEST_F(ResourceLookup, NamesWithoutAFolderLiveInGameDat) {
    Write("game.dat",
          Build({Entry("bita0", kPackKindJpg, kPackStored, ToBytes("bat"))}, kPackImageKey));
    ResourceData data;
    // The upper-case name still finds the lower-case entry, and the ".dat" in the name does not
    // override the entry's JPG kind byte.
    ASSERT_EQ(ReadResource("BITA0.dat", data), ResourceReadStatus::Ok);
    EXPECT_EQ(data.bytes, ToBytes("bat"));
    EXPECT_EQ(data.kind, "JPG");
    EXPECT_TRUE(ResourceExists("bita0"));
    EXPECT_FALSE(ResourceExists("BitaSmall"));
}

TEST_F(ResourceLookup, ReportsEntriesThatDoNotDecode) {
    Bytes archive =
        Build({Entry("pic", kPackKindBmp, kPackStored, ToBytes("picture"))}, kPackImageKey);
    TPackEntry entry = DirectoryEntry(archive, 1);
    entry.storedChecksum ^= 1;
    SetDirectoryEntry(archive, 1, entry);
    Write("game.dat", archive);
    ResourceData data;
    // The entry is found but fails its stored checksum. The index is still reported, and PackError
    // keeps the reader's reason.
    EXPECT_EQ(ReadResource("pic.bmp", data), ResourceReadStatus::DataError);
    EXPECT_EQ(data.index, 1);
    EXPECT_EQ(PackError, kPackErrorStored);
    EXPECT_TRUE(ResourceExists("pic")); // it exists, even if it cannot be read
}

TEST_F(ResourceLookup, ExistsAsLooseImageOrArchiveEntry) {
    ASSERT_TRUE(CreateDirectory("Modes/Main"));
    Graphics("Modes/Main", {Entry("defbut1", kPackKindBmp, kPackStored, {1}),
                            Entry("shadowed", kPackKindBmp, kPackStored, {1})});
    for (const char* extension : {".jpg", ".bmp", ".txt", ".lay", ".lnk"}) {
        // Each name is "loose" plus the extension without its dot, for example
        // "Modes\Main\loosejpg" for loosejpg.jpg.
        const std::string name = std::string("Modes\\Main\\loose") + (extension + 1);
        Write(name + extension, {1});
        EXPECT_TRUE(ResourceExists(name)) << extension;
    }
    EXPECT_TRUE(ResourceExists("Modes\\Main\\DEFBUT1"));
    EXPECT_FALSE(ResourceExists("Modes\\Main\\prbut1"));
    // A loose ".dat" is never an image, and hides the archive entry of that name.
    Write("Modes/Main/shadowed.dat", {1});
    // The loose ".dat" wins the lookup but is not an image, so the entry of that name counts for
    // nothing.
    EXPECT_FALSE(ResourceExists("Modes\\Main\\shadowed"));
    // No archive at all.
    EXPECT_FALSE(ResourceExists("Modes\\Other\\defbut1"));
}

TEST_F(ResourceLookup, NamesMayNotLeaveTheProgramFolder) {
    ASSERT_TRUE(CreateDirectory("inner/Modes"));
    Write("outside.bmp", ToBytes("outside"));
    Write("game.dat", Build({Entry("outside", kPackKindBmp, kPackStored, {1})}, kPackImageKey));
    Write("inner/game.dat", Build({Entry("x", kPackKindBmp, kPackStored, {1})}, kPackImageKey));
    ASSERT_TRUE(SetCurrentDirectory("inner"));
    // Names are tried with backslashes, with slashes, climbing out through a subfolder, and as an
    // absolute path. Each one points at a file or entry that does exist one folder up.
    const std::string absolute = Folder() + "/outside";
    for (const std::string& name : {std::string("..\\outside"), std::string("../outside"),
                                    std::string("Modes\\..\\..\\outside"), absolute}) {
        ResourceData data;
        EXPECT_FALSE(ResourceExists(name)) << name;
        EXPECT_EQ(ReadResource(name + ".bmp", data), ResourceReadStatus::NotFound) << name;
        EXPECT_EQ(ReadResource(name + ".dat", data), ResourceReadStatus::NotFound) << name;
        // FindResourceFile only adds the extension: it refuses nothing and reads nothing.
        EXPECT_EQ(FindResourceFile(name), name + ".dat") << name;
    }
    // Dots inside names are fine.
    Write("Modes/a..b.bmp", ToBytes("dots"));
    // Two dots inside a file name are not a step up a folder.
    EXPECT_TRUE(ResourceExists("Modes\\a..b"));
}

} // namespace
