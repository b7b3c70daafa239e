// The entry decoders against hand-made streams and against the pack writer's encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "resources/Files.h"
#include "resources/PackDecoders.h"
#include "support/RandomBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters as bytes; no terminating zero is added.
Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Decodes with exactly `capacity` bytes of room; the result holds what was written.
size_t Lzw(const Bytes& stream, size_t capacity, Bytes& out) {
    // The 0xEE fill makes any byte the decoder leaves alone stand out; on failure out keeps all
    // `capacity` bytes, so callers go by the returned count.
    out.assign(capacity, 0xEE);
    const size_t written = LzwDecode(stream.data(), stream.size(), out.data(), capacity);
    // kDecodeFailed is distinct from any byte count, so only a success shrinks out to the number
    // of bytes written.
    if (written != kDecodeFailed) out.resize(written);
    return written;
}

// One code of a hand-made stream and the bit width it is written at; width changes are not worked
// out here but spelled out as control codes in the list.
struct Code {
    uint32_t value;
    int width;
};

// Writes the codes in list order through PackBitWriter and returns the bytes Finish gives back, so
// a test controls every width the decoder meets.
Bytes Stream(const std::vector<Code>& codes) {
    PackBitWriter writer;
    for (const Code& code : codes)
        writer.Put(code.value, code.width);
    return writer.Finish();
}

// ---- LZW: the reader's rules on hand-made streams ------------------------------------------

TEST(LzwDecode, ReadsHandMadeStreams) {
    // Traces: after 'a' the next free code is 258, so a 258 read at once is the string being
    // defined, the previous string plus its own first byte, "aa", giving "aaa". In "defined
    // strings", 'b' defines 258 = "ab" and 258 defines 259 = "ba". 260 is again the one being
    // defined: "ab" + 'a' = "aba". So a, b, ab, aba make "abababa".
    const struct {
        const char* what;
        std::vector<Code> codes;
        std::string expected;
    } cases[] = {
        {"one byte code and the end", {{'x', 9}, {kLzwEndCode, 9}}, "x"},
        {"a code used while it is being defined", {{'a', 9}, {258, 9}, {kLzwEndCode, 9}}, "aaa"},
        {"defined strings", {{'a', 9}, {'b', 9}, {258, 9}, {260, 9}, {kLzwEndCode, 9}}, "abababa"},
        {"a width step makes the following codes 10 bits wide",
         {{'a', 9}, {kLzwControlCode, 9}, {'b', 10}, {258, 10}, {kLzwEndCode, 10}},
         "abab"},
        {"steps up to 12 bits",
         {{'a', 9},
          {kLzwControlCode, 9},
          {kLzwControlCode, 10},
          {kLzwControlCode, 11},
          {'b', 12},
          {kLzwEndCode, 12}},
         "ab"},
        {"a control code at 12 bits resets: a byte code at 9 bits follows, codes restart at 258",
         {{'a', 9},
          {'b', 9}, // defines 258 = "ab"
          {kLzwControlCode, 9},
          {kLzwControlCode, 10},
          {kLzwControlCode, 11},
          {kLzwControlCode, 12},
          {'c', 9},
          {'d', 9}, // defines 258 = "cd"
          {258, 9},
          {kLzwEndCode, 9}},
         "abcdcd"},
        {"an end code right after a reset",
         {{'a', 9},
          {kLzwControlCode, 9},
          {kLzwControlCode, 10},
          {kLzwControlCode, 11},
          {kLzwControlCode, 12},
          {kLzwEndCode, 9}},
         "a"},
        {"an empty stream", {{kLzwEndCode, 9}}, ""},
    };
    // The room equals the expected length exactly, so a decoder that needs spare bytes fails here;
    // the empty stream runs with zero room.
    for (const auto& c : cases) {
        Bytes out;
        const Bytes stream = Stream(c.codes);
        ASSERT_EQ(Lzw(stream, c.expected.size(), out), c.expected.size()) << c.what;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.what;
    }
}

TEST(LzwDecode, RefusesBrokenStreamsWithinItsBuffers) {
    // Codes 258..4095 defined in order by repeating the newest code, which ends at the table's
    // last code; one more code would define 4096.
    std::vector<Code> fullTable = {{'a', 9}};
    // Code k, read while it is being defined, expands to k − 256 copies of 'a': 258 gives "aa" and
    // 259 gives "aaa". Each code is the newest one plus 'a'.
    int width = 9;
    for (uint32_t code = kLzwFirstFreeCode; code <= kLzwMaxCode; ++code) {
        // When the next code no longer fits the current width, as 512 does at 9 bits, a control
        // code at the old width comes first and the width grows by one. This puts the steps at
        // 512, 1024 and 2048.
        if (code >= (1u << width)) fullTable.push_back({kLzwControlCode, width++});
        fullTable.push_back({code, width});
    }
    // pastTable copies the full stream and adds one more byte code at 12 bits, which would define
    // the code past kLzwMaxCode. The room of 16 MiB keeps lack of space from being the cause of
    // the refusal.
    std::vector<Code> pastTable = fullTable;
    pastTable.push_back({'a', 12});
    pastTable.push_back({kLzwEndCode, 12});
    fullTable.push_back({kLzwEndCode, 12});

    // Each case names why the decode must fail; the room is ample except in the two cases about
    // room.
    const struct {
        const char* what;
        std::vector<Code> codes;
        size_t capacity;
    } cases[] = {
        {"a code not yet defined", {{'a', 9}, {300, 9}, {kLzwEndCode, 9}}, 64},
        {"a code two past the last one", {{'a', 9}, {259, 9}, {kLzwEndCode, 9}}, 64},
        {"the stream opens with a string code", {{258, 9}, {kLzwEndCode, 9}}, 64},
        {"the stream opens with the control code", {{kLzwControlCode, 9}, {kLzwEndCode, 9}}, 64},
        {"a string code right after a reset",
         {{'a', 9},
          {kLzwControlCode, 9},
          {kLzwControlCode, 10},
          {kLzwControlCode, 11},
          {kLzwControlCode, 12},
          {300, 9},
          {kLzwEndCode, 9}},
         64},
        {"no end code", {{'a', 9}, {'b', 9}}, 64},
        {"more output than room", {{'a', 9}, {'b', 9}, {'c', 9}, {kLzwEndCode, 9}}, 2},
        {"a long string past the room", {{'a', 9}, {258, 9}, {kLzwEndCode, 9}}, 2},
        {"defining a code past the widest width", pastTable, 16u << 20},
    };
    // Every case must give kDecodeFailed, whatever it wrote before meeting the fault.
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_EQ(Lzw(Stream(c.codes), c.capacity, out), kDecodeFailed) << c.what;
    }
    // The same stream one code shorter uses the whole table and is fine.
    Bytes out;
    // The leading 'a' and the codes 258..kLzwMaxCode, each k − 256 bytes long, add up to 1 + 2 + …
    // + (kLzwMaxCode − 256). With kLzwFirstFreeCode at 258, the product below is that triangle
    // number.
    const size_t expected =
        size_t(kLzwMaxCode - kLzwFirstFreeCode + 2) * (kLzwMaxCode - kLzwFirstFreeCode + 3) / 2;
    EXPECT_EQ(Lzw(Stream(fullTable), 16u << 20, out), expected);
    EXPECT_EQ(out, Bytes(expected, 'a'));
}

TEST(LzwDecode, NeverWritesPastItsRoom) {
    // A real encoder stream is the input, so each refusal comes from lack of room and not from a
    // broken stream.
    const Bytes data = RandomBytes(3000, 7, 4);
    const Bytes stream = LzwEncode(data.data(), data.size());
    // Every room is smaller than the data, so each decode must fail. The 16 bytes past the room
    // must also keep their 0xEE fill, so nothing is written beyond it even while failing.
    for (size_t room : {size_t(0), size_t(1), size_t(100), data.size() - 1}) {
        Bytes out(room + 16, 0xEE);
        EXPECT_EQ(LzwDecode(stream.data(), stream.size(), out.data(), room), kDecodeFailed);
        EXPECT_EQ(Bytes(out.begin() + room, out.end()), Bytes(16, 0xEE)) << room;
    }
}

// ---- LZW: round trips through the encoder -----------------------------------------------

TEST(LzwRoundTrip, GivesBackEveryInput) {
    // A run of one byte makes the encoder send 258, 259, 260, ... in turn, each the code being
    // defined; past the full table it resets.
    auto run = [](size_t n) { return Bytes(n, 'q'); };
    // triangle(n) is the length of a run that uses codes 258..256 + n. So triangle(kLzwMaxCode −
    // 256) fills the table exactly, and the extra 5000 bytes force at least one reset.
    auto triangle = [](uint32_t codes) { return size_t(codes) * (codes + 1) / 2; };
    // minSteps and minResets are lower bounds on the encoder's counters; the cases with 0 check
    // only the round trip.
    const struct {
        const char* what;
        Bytes data;
        int minSteps;
        int minResets;
    } cases[] = {
        {"one byte", {0x42}, 0, 0},
        {"text", ToBytes("the bat hits the ball, the ball hits the block"), 0, 0},
        {"run past a full table", run(triangle(kLzwMaxCode - 256) + 5000), 3, 1},
        {"random bytes over many resets", RandomBytes(200000, 1), 3, 10},
        {"few symbols", RandomBytes(300000, 2, 3), 3, 2},
        {"every byte value",
         [] {
             Bytes all(256 * 40);
             for (size_t i = 0; i < all.size(); ++i)
                 all[i] = uint8_t(i * 7);
             return all;
         }(),
         0, 0},
    };
    for (const auto& c : cases) {
        LzwEncodeStats stats;
        const Bytes stream = LzwEncode(c.data.data(), c.data.size(), &stats);
        Bytes out;
        // The room is exactly the input size, and the returned count must match before the
        // contents are compared.
        ASSERT_EQ(Lzw(stream, c.data.size(), out), c.data.size()) << c.what;
        EXPECT_TRUE(out == c.data) << c.what;
        EXPECT_GE(stats.widthSteps, c.minSteps) << c.what;
        EXPECT_GE(stats.resets, c.minResets) << c.what;
    }
}

TEST(LzwRoundTrip, StepsExactlyAtTheWidthBoundaries) {
    // A run of n(n+1)/2 bytes is sent as its first byte and the codes 258 to 256 + n, so the
    // last code of such a run is known and so is the width it needs.
    const struct {
        uint32_t lastCode;
        int steps;
    } cases[] = {{511, 0}, {512, 1}, {1023, 1}, {1024, 2}, {2047, 2}, {2048, 3}, {kLzwMaxCode, 3}};
    // Example: lastCode 512 gives n = 256 and a run of 32896 bytes. 512 is the first code that
    // needs 10 bits, so there is exactly one step. 511 still fits in 9 bits and needs none.
    for (const auto& c : cases) {
        const size_t n = c.lastCode - 256;
        const Bytes data(n * (n + 1) / 2, 'q');
        LzwEncodeStats stats;
        const Bytes stream = LzwEncode(data.data(), data.size(), &stats);
        EXPECT_EQ(stats.widthSteps, c.steps) << c.lastCode;
        // A run that ends exactly on kLzwMaxCode must not reset.
        EXPECT_EQ(stats.resets, 0) << c.lastCode;
        Bytes out;
        ASSERT_EQ(Lzw(stream, data.size(), out), data.size()) << c.lastCode;
        EXPECT_TRUE(out == data) << c.lastCode;
    }
}

// ---- Delta audio ------------------------------------------------------------------------

Bytes Samples(const std::vector<int16_t>& samples) {
    // Copies the samples in host byte order, two bytes each.
    Bytes bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<int16_t> ToSamples(const uint8_t* bytes, size_t size) {
    // An odd trailing byte is dropped: only size / 2 whole samples are copied.
    std::vector<int16_t> samples(size / 2);
    std::memcpy(samples.data(), bytes, samples.size() * 2);
    return samples;
}

Bytes WaveHeader(uint32_t dataBytes) {
    // Builds the 44-byte header the codec looks for. It holds "RIFF", four bytes, "WAVEfmt ", 20
    // filler bytes, "data" at offset 36, then the chunk size with its least significant byte
    // first.
    Bytes header = ToBytes("RIFF....WAVEfmt ");
    const Bytes format(20, 1); // format chunk size and fields; not looked at by the codec
    header.insert(header.end(), format.begin(), format.end());
    const Bytes tag = ToBytes("data");
    header.insert(header.end(), tag.begin(), tag.end());
    for (int i = 0; i < 4; ++i)
        header.push_back(uint8_t(dataBytes >> (8 * i)));
    return header;
}

TEST(DeltaAudioDecode, StepTable) {
    // The expected steps are written as the arithmetic they come from, so truncating integer
    // division stays visible, as in the last line.
    EXPECT_EQ(DeltaAudioStep(4, 0), 0);
    EXPECT_EQ(DeltaAudioStep(4, -8), -2848);
    EXPECT_EQ(DeltaAudioStep(4, 7), 4 * 343 + 700);
    EXPECT_EQ(DeltaAudioStep(6, 31), 119164 / 12 + 930);
    EXPECT_EQ(DeltaAudioStep(6, -32), -131072 / 12 - 960);
    EXPECT_EQ(DeltaAudioStep(8, -128), -8388608 / 300 - 1280);
    EXPECT_EQ(DeltaAudioStep(8, -1), 0 - 10); // 4 * -1 / 300 truncates to 0
}

TEST(DeltaAudioDecode, FourBitCodesLowNibbleFirst) {
    // Codes 8 (no change), 0 (-2848), 15 (+2072), 8: bytes 0x08 and 0x8F.
    const Bytes in = {0x08, 0x8F};
    Bytes out(8, 0xEE);
    // Eight bytes of room hold four 16-bit samples, one per 4-bit code. Each code adds its step to
    // a running value that starts at 0: 0, −2848, −2848 + 2072 = −776, then −776 again.
    ASSERT_EQ(DeltaAudioDecode(in.data(), in.size(), out.data(), 8, false, 4), 8u);
    EXPECT_EQ(ToSamples(out.data(), 8), (std::vector<int16_t>{0, -2848, -776, -776}));
}

TEST(DeltaAudioDecode, HeaderHandling) {
    const std::vector<int16_t> samples = {0, 10, -20, 30, 25};
    for (int bits : {4, 6, 8}) {
        Bytes encoded, decoded;
        // A chunk size of 10 matches the five 16-bit samples.
        const Bytes header = WaveHeader(10);
        Bytes wave = header;
        const Bytes body = Samples(samples);
        wave.insert(wave.end(), body.begin(), body.end());
        // With header handling on, the 44 header bytes pass through unchanged, and the decode
        // counts only the sample bytes written after them.
        ASSERT_TRUE(DeltaAudioEncode(wave.data(), wave.size(), true, bits, encoded, &decoded));
        Bytes out(wave.size(), 0);
        ASSERT_EQ(
            DeltaAudioDecode(encoded.data(), encoded.size(), out.data(), wave.size(), true, bits),
            wave.size() - header.size());
        EXPECT_EQ(out, decoded) << bits;
        EXPECT_TRUE(std::equal(header.begin(), header.end(), out.begin())) << bits;

        // Without the "R" the same bytes are all samples.
        Bytes plain = body;
        ASSERT_TRUE(DeltaAudioEncode(plain.data(), plain.size(), true, bits, encoded, &decoded));
        EXPECT_EQ(encoded.size(), (samples.size() * bits + 7) / 8);
        out.assign(plain.size(), 0);
        EXPECT_EQ(
            DeltaAudioDecode(encoded.data(), encoded.size(), out.data(), plain.size(), true, bits),
            plain.size());
        EXPECT_EQ(out, decoded);
    }
    // Bare samples whose first code byte is "R" would be taken for a wave header, so the
    // writer refuses them for a header-handled method (the fuzzer found this one).
    Bytes bare(67, 0xF8);
    bare.push_back(0x24);
    Bytes encoded;
    EXPECT_FALSE(DeltaAudioEncode(bare.data(), bare.size(), true, 8, encoded));
    ASSERT_TRUE(DeltaAudioEncode(bare.data(), bare.size(), false, 8, encoded));
    EXPECT_EQ(encoded[0], 'R');
}

TEST(DeltaAudioRoundTrip, DecodesToTheEncodersOwnRebuild) {
    // A sine sweep, full-scale square edges (the steps must not wrap past 16 bits) and noise.
    std::vector<int16_t> signal;
    // The sine's frequency grows with i, making a sweep. Only these first 4000 samples enter the
    // error check.
    for (int i = 0; i < 4000; ++i)
        signal.push_back(int16_t(12000 * std::sin(i * i * 1e-5)));
    for (int i = 0; i < 2000; ++i)
        signal.push_back(i / 100 % 2 ? 32767 : -32768);
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i)
        signal.push_back(int16_t(random()));
    const Bytes raw = Samples(signal);
    const struct {
        int bits;
        int meanErrorOfSine; // the encoder tracks a smooth signal closely
    } cases[] = {{4, 100}, {6, 40}, {8, 15}};
    for (const auto& c : cases) {
        for (bool header : {false, true}) {
            Bytes encoded, decoded;
            ASSERT_TRUE(
                DeltaAudioEncode(raw.data(), raw.size(), header, c.bits, encoded, &decoded));
            // The decoder gets raw.size() bytes of room inside a buffer that is kPackSpareBytes
            // longer.
            Bytes out(raw.size() + kPackSpareBytes, 0xEE);
            ASSERT_EQ(DeltaAudioDecode(encoded.data(), encoded.size(), out.data(), raw.size(),
                                       header, c.bits),
                      raw.size());
            // The coding is lossy, so the decoder is held byte for byte to the encoder's own
            // rebuild, not to the source.
            EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), out.begin())) << c.bits;
            const std::vector<int16_t> back = ToSamples(decoded.data(), decoded.size());
            long error = 0;
            for (int i = 0; i < 4000; ++i)
                error += std::abs(back[i] - signal[i]);
            // The mean absolute error per sample over the sine part.
            EXPECT_LT(error / 4000, c.meanErrorOfSine) << c.bits;
            // Samples built only from steps of the table come back exactly.
            std::vector<int16_t> exact;
            int32_t value = 0;
            // Each sample moves by the table's step for a code from −2 to 2, so the encoder can
            // follow it with no loss. The generator keeps running, so each pass builds a different
            // sequence.
            for (int i = 0; i < 500; ++i) {
                value += DeltaAudioStep(c.bits, int(random() % 5) - 2);
                exact.push_back(int16_t(value));
            }
            const Bytes exactRaw = Samples(exact);
            ASSERT_TRUE(DeltaAudioEncode(exactRaw.data(), exactRaw.size(), header, c.bits, encoded,
                                         &decoded));
            EXPECT_EQ(decoded, exactRaw) << c.bits;
        }
    }
}

TEST(DeltaAudioDecode, RefusesWhatItCannotDecodeWithinItsBuffers) {
    const Bytes header = WaveHeader(8);
    Bytes noMarker = header;
    // Overwrites the "data" tag at offset 36 and leaves the rest of the header as it was.
    std::memcpy(noMarker.data() + 36, "dada", 4);
    // Drops the last two bytes of the chunk size.
    Bytes cutChunkSize(header.begin(), header.end() - 2);
    const Bytes samples(4, 0x88);
    Bytes wave = header;
    wave.insert(wave.end(), samples.begin(), samples.end());
    // The size is the room given to the decoder. 18 bytes are 9 samples, which need 9 bytes of
    // 8-bit codes or 5 bytes of 4-bit codes, against the 4 bytes given. 12 bytes are 6 samples,
    // which need 36 bits, or 5 bytes, of 6-bit codes. A room of header.size() − 1 cannot hold even
    // the header.
    const struct {
        const char* what;
        Bytes input;
        size_t size;
        int bits;
        bool header;
    } cases[] = {
        {"5 bits", samples, 8, 5, false},
        {"0 bits", samples, 8, 0, false},
        {"a wave header without the data marker", noMarker, 40, 4, true},
        {"the chunk size cut off", cutChunkSize, 50, 4, true},
        {"a header longer than the entry", wave, header.size() - 1, 4, true},
        {"fewer codes than samples", samples, 18, 8, false},
        {"fewer 4-bit codes than samples", samples, 18, 4, false},
        {"fewer 6-bit codes than samples", samples, 12, 6, false},
        {"fewer codes after the header", wave, header.size() + 18, 4, true},
    };
    for (const auto& c : cases) {
        // Sixteen guard bytes past the room must keep their fill even though the decode fails.
        Bytes out(c.size + 16, 0xEE);
        EXPECT_EQ(
            DeltaAudioDecode(c.input.data(), c.input.size(), out.data(), c.size, c.header, c.bits),
            kDecodeFailed)
            << c.what;
        EXPECT_EQ(Bytes(out.begin() + c.size, out.end()), Bytes(16, 0xEE)) << c.what;
    }
    // An odd size leaves the last byte alone; the codes for the whole samples suffice.
    Bytes out(5, 0xEE);
    // A room of 3 is one whole sample plus a spare byte. One 8-bit code covers the sample, the
    // full 3 is returned, and the spare byte is left as it was.
    EXPECT_EQ(DeltaAudioDecode(samples.data(), 1, out.data(), 3, false, 8), 3u);
    EXPECT_EQ(out[2], 0xEE);
}

// ---- Checksum and scrambler -------------------------------------------------------------

TEST(PackChecksum, SumsBytesXoredWithTheirDistanceFromTheEnd) {
    // "abc" is taken against the distances 3, 2 and 1: 0x61 ^ 3 = 0x62, 0x62 ^ 2 = 0x60 and 0x63 ^
    // 1 = 0x62, which sum to 0x124.
    const Bytes abc = ToBytes("abc");
    EXPECT_EQ(PackChecksum(abc.data(), abc.size()), 0x0124);
    // An empty input sums to 0.
    EXPECT_EQ(PackChecksum(nullptr, 0), 0);
    // The sum keeps its low 16 bits: 300 bytes of 0xFF against distances 300..1.
    const Bytes ff(300, 0xFF);
    // 300 terms of about 255 pass 65535, so only the truncation to uint16_t matches. The distance
    // is reduced modulo 256 to fit one byte.
    uint32_t sum = 0;
    for (size_t k = 0; k < ff.size(); ++k)
        sum += 0xFF ^ ((ff.size() - k) % 256);
    EXPECT_EQ(PackChecksum(ff.data(), ff.size()), uint16_t(sum));
}

TEST(PackDescramble, IsItsOwnInverseAndKeyed) {
    const Bytes original = RandomBytes(1000, 4);
    // Using the same key twice gives back the input, and a different key gives different bytes.
    // Key 0 leaves the bytes unchanged, and a null pointer with size 0 is accepted.
    Bytes data = original;
    PackDescramble(data.data(), data.size(), kPackImageKey);
    EXPECT_NE(data, original);
    Bytes other = original;
    PackDescramble(other.data(), other.size(), kPackImageKey + 1);
    EXPECT_NE(other, data);
    PackDescramble(data.data(), data.size(), kPackImageKey);
    EXPECT_EQ(data, original);
    PackDescramble(data.data(), data.size(), 0);
    EXPECT_EQ(data, original);
    PackDescramble(nullptr, 0, kPackImageKey);
}

} // namespace
