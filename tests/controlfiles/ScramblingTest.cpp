// The string hash table and the value scrambling under the control files.
#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <random>
#include <vector>

#include "services/ControlValues.h"
#include "services/StrHash.h"
#include "services/crypto.h"

namespace {

class Tag : public TObject {};

// LISTEN and SILENT have the same byte sum and so share a bucket; Find has to compare whole
// strings to tell them apart.
TEST(StrHash, AnagramsShareABucketAndAreToldApart) {
    TStrHash table;
    const TStrHashKey listen(nullptr, "LISTEN"), silent(nullptr, "SILENT");
    ASSERT_EQ(table.HashOf("LISTEN"), table.HashOf("SILENT"));
    Tag a, b;
    table.Add(&listen, &a);
    table.Add(&silent, &b);
    EXPECT_EQ(table.Count, 2);
    EXPECT_EQ(table.Find("LISTEN"), &a);
    EXPECT_EQ(table.Find("SILENT"), &b);
    EXPECT_EQ(table.LastResult, TStrHash::kFound);
}

// The default table has 256 buckets, and bytes count as unsigned: "A" gives 65, and "\xFF\xFF"
// gives 510 % 256 = 254.
TEST(StrHash, HashIsTheByteSumModuloTheBuckets) {
    TStrHash table;
    EXPECT_EQ(table.HashOf(""), 0);
    EXPECT_EQ(table.HashOf("A"), 65);
    EXPECT_EQ(table.HashOf("\xFF\xFF"), (255 + 255) % 256) << "characters count as 0..255";
}

// The two key objects are distinct but hold the same text, so the second Add replaces the data and
// Count stays at 1.
TEST(StrHash, AddingAKeyAgainReplacesItsData) {
    TStrHash table;
    const TStrHashKey first(nullptr, "KEY"), second(nullptr, "KEY");
    Tag a, b;
    table.Add(&first, &a);
    table.Add(&second, &b);
    EXPECT_EQ(table.Count, 1);
    EXPECT_EQ(table.Find("KEY"), &b);
}

TEST(StrHash, FindIsCaseSensitiveAndReportsAMiss) {
    TStrHash table;
    const TStrHashKey key(nullptr, "SETUP.CFG:\\VIDEO");
    Tag a;
    table.Add(&key, &a);
    EXPECT_EQ(table.Find("setup.cfg:\\video"), nullptr);
    EXPECT_EQ(table.LastResult, TStrHash::kNotFound);
}

TEST(StrHash, OneBucketAndManyKeysStillFindEveryOne) {
    // One bucket is a single list; many keys make its storage grow past several steps.
    TStrHash table(1);
    // A deque, unlike a vector, keeps earlier elements in place as it grows, so the addresses
    // passed to Add stay valid.
    std::deque<TStrHashKey> keys;
    for (int i = 0; i < 100; ++i)
        keys.emplace_back(nullptr, "K" + std::to_string(i));
    std::vector<Tag> tags(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        table.Add(&keys[i], &tags[i]);
    EXPECT_EQ(table.Count, 100);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(table.Find(keys[i].Part()), &tags[i]) << keys[i].Part();
}

TEST(StrHash, KeysInPartsAreTheirWholeStringAndShareTheirBeginning) {
    // Paths hang from their section's key: the long part is held once however many hang there.
    const TStrHashKey file(nullptr, "SETUP.CFG:");
    const TStrHashKey section(&file, std::string(1000, 'S'));
    const TStrHashKey width(&section, "WIDTH"), depth(&section, "DEPTH");
    // Both children hang from the same section key, so their parents' parts are the very same
    // string object.
    EXPECT_EQ(&width.Parent()->Part(), &depth.Parent()->Part());
    const std::string widthPath = "SETUP.CFG:\\" + std::string(1000, 'S') + "\\WIDTH";
    EXPECT_EQ(width.Text(), widthPath);
    EXPECT_EQ(width.Length(), widthPath.size());

    TStrHash table;
    Tag a, b, c;
    table.Add(&width, &a);
    table.Add(&depth, &b);
    EXPECT_EQ(table.HashOf(widthPath), table.HashOf(width.Text()));
    EXPECT_EQ(table.Find(widthPath), &a);
    EXPECT_EQ(table.Find(depth), &b);
    // A key's prefix is not itself a key, and a path that lacks the backslash between the file
    // prefix and the section does not match.
    EXPECT_EQ(table.Find("SETUP.CFG:\\" + std::string(1000, 'S')), nullptr) << "no such key";
    EXPECT_EQ(table.Find("SETUP.CFG:" + std::string(1000, 'S') + "\\WIDTH"), nullptr);

    // The same string cut into other parts is the same key: a name may hold a backslash.
    const TStrHashKey a1(&file, "A\\B"), joined(&a1, "C");
    const TStrHashKey a2(&file, "A"), b2(&a2, "B"), nested(&b2, "C");
    table.Add(&joined, &a);
    table.Add(&nested, &c);
    EXPECT_EQ(table.Count, 3);
    EXPECT_EQ(table.Find("SETUP.CFG:\\A\\B\\C"), &c);
    EXPECT_TRUE(joined.Equals(nested));
    EXPECT_FALSE(joined.Equals(b2));
}

// Scrambling with the same seed twice restores the bytes, so the pair with seed 1235 cancels out
// and the final 1234 undoes the first. The 257 bytes wrap from 255 back to 0.
TEST(Scrambler, LengthZeroChangesNothingAndTwiceRestores) {
    std::vector<uint8_t> bytes(257);
    std::iota(bytes.begin(), bytes.end(), 0);
    const std::vector<uint8_t> original = bytes;
    ScrambleBytes(bytes.data(), 0, 1234);
    EXPECT_EQ(bytes, original);
    ScrambleBytes(bytes.data(), bytes.size(), 1234);
    EXPECT_NE(bytes, original);
    ScrambleBytes(bytes.data(), bytes.size(), 1235);
    ScrambleBytes(bytes.data(), bytes.size(), 1235);
    ScrambleBytes(bytes.data(), bytes.size(), 1234);
    EXPECT_EQ(bytes, original);
}

TEST(KeyMatrix, EveryKeyTextGivesAnInvertibleMatrix) {
    std::mt19937 random(7);
    // The keys include an empty one, a long one and one of non-printing bytes; each must give a
    // matrix whose inverse undoes it on every single bit and on 200 words from a fixed-seed
    // generator.
    for (const std::string& key : std::vector<std::string>{"", "0", "12", "21474836462147483646", "abc", std::string(255, 'z'),
                                  std::string(300, '\x01')}) {
        const TKeyMatrix matrix = BuildKeyMatrix(key);
        const TKeyMatrix inverse = InvertKeyMatrix(matrix);
        for (int bit = 0; bit < kKeyMatrixWords; ++bit)
            EXPECT_EQ(ApplyKeyMatrix(inverse, ApplyKeyMatrix(matrix, 1u << bit)), 1u << bit);
        for (int i = 0; i < 200; ++i) {
            const uint32_t x = random();
            EXPECT_EQ(ApplyKeyMatrix(inverse, ApplyKeyMatrix(matrix, x)), x) << key;
        }
    }
    EXPECT_NE(BuildKeyMatrix("12"), BuildKeyMatrix("21")) << "the key text shapes the matrix";
    // The matrix is linear, so a zero word always maps to zero.
    EXPECT_EQ(ApplyKeyMatrix(BuildKeyMatrix("12"), 0), 0u);
}

TEST(KeyMatrix, KeyBitsComeFromTheLengthByteAndTheFirstCharacters) {
    // Only the first L bytes of (length byte, characters) feed the matrix: the last character
    // of the text never does.
    EXPECT_EQ(BuildKeyMatrix("ab"), BuildKeyMatrix("ac"));
    EXPECT_NE(BuildKeyMatrix("ab"), BuildKeyMatrix("bb"));
}

TEST(WordCipher, ShortAndOddLengthsRoundTrip) {
    const TKeyMatrix matrix = BuildKeyMatrix("16807282475249");
    const TKeyMatrix inverse = InvertKeyMatrix(matrix);
    // With 4 * 9 + 3 = 39 bytes, nine whole words change and the last 3 bytes stay as they are;
    // below 4 bytes nothing is encoded at all.
    for (size_t length : {0u, 3u, 4u, 7u, 4u * 9 + 3}) {
        std::vector<uint8_t> bytes(length);
        std::iota(bytes.begin(), bytes.end(), 1);
        const std::vector<uint8_t> original = bytes;
        EncodeWords(bytes.data(), bytes.size(), matrix);
        if (length < 4) {
            EXPECT_EQ(bytes, original) << "under one word nothing changes";
            continue;
        }
        EXPECT_NE(bytes, original);
        EXPECT_TRUE(std::equal(bytes.end() - length % 4, bytes.end(), original.end() - length % 4))
            << "trailing bytes stay";
        DecodeWords(bytes.data(), bytes.size(), inverse);
        EXPECT_EQ(bytes, original) << length;
    }
}

TEST(WordCipher, EqualWordsEncodeDifferentlyAfterTheFirst) {
    // Each word is encoded as its difference from the previous one.
    const TKeyMatrix matrix = BuildKeyMatrix("99");
    uint32_t words[3] = {5, 5, 5};
    // The array holds three words in 12 bytes. The second and third words differ from their
    // predecessors by 0, and the matrix maps 0 to 0, so both encode to 0.
    EncodeWords(words, sizeof words, matrix);
    EXPECT_EQ(words[0], ApplyKeyMatrix(matrix, 5));
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0u);
}

TEST(NameKey, DependsOnEveryCharacterItsPositionAndCase) {
    EXPECT_NE(NameKey("Width"), NameKey("WIDTH"));
    EXPECT_NE(NameKey("ab"), NameKey("ba"));
    // Each character is weighted by its 1-based position: 'a' * 1 + 'b' * 2 = 97 + 196 = 293 above
    // the key of the empty name.
    EXPECT_EQ(NameKey("ab") - NameKey(""), uint32_t('a') * 1 + uint32_t('b') * 2);
}

TEST(HeldValues, ReadBackWhatWasSetAndAreNotHeldInTheClear) {
    TIntValue integer("Width", 640);
    EXPECT_EQ(integer.GetValue(), 640);
    integer.SetValue(-1);
    EXPECT_EQ(integer.GetValue(), -1);

    TRealValue real("Gamma", 1.25);
    EXPECT_EQ(real.GetValue(), 1.25);

    for (bool flag : {false, true}) {
        TBoolValue b("Full", flag);
        EXPECT_EQ(b.GetValue(), flag);
        TBoolValue b2("Fulll", flag); // a key of the other parity
        EXPECT_EQ(b2.GetValue(), flag);
    }

    const std::string secret = "visible text";
    TStringValue text("Title", secret);
    EXPECT_EQ(text.GetValue(), secret);
    // Only the object's own sizeof bytes are searched, and the test requires that the string's
    // text is not found among them.
    const auto* raw = reinterpret_cast<const uint8_t*>(&text);
    const std::string held(reinterpret_cast<const char*>(raw), sizeof text);
    EXPECT_EQ(held.find("visible"), std::string::npos);

    TArrayValue array("Modes");
    array.SetCount(2);
    array.SetItem(0, "a");
    array.SetItem(1, "bb");
    // A set past the count is ignored, and a get past the count returns an empty string.
    array.SetItem(2, "ignored, past the count");
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetItem(1), "bb");
    EXPECT_EQ(array.GetItem(2), "");
    // Shrinking to 1 drops the second element, so growing back to 3 gives empty elements in its
    // place.
    array.SetCount(1);
    array.SetCount(3);
    EXPECT_EQ(array.GetItem(1), "") << "an element dropped by SetCount does not come back";
}

} // namespace
