// The byte-level routines behind the pack reader: LZW, delta audio, checksum and scrambler.
#include "resources/PackDecoders.h"

#include <cstring>

namespace {

// ---- LZW ----------------------------------------------------------------------------------

// One code. Every string the decoder defines is already in the output in one piece (the
// previous string followed by the first byte of the next), so a code is kept as the place of
// such an occurrence and copied from there, instead of chasing prefix links byte by byte.
struct TLzwEntry {
    size_t start;    // where an occurrence of the string begins in the output
    uint16_t length; // at most the number of string codes plus one
    uint8_t first;   // the string's first byte
};

// Room for every 12-bit code and a few more; a stream never defines codes past kLzwMaxCode.
constexpr size_t kLzwTableSize = 4100;
constexpr uint32_t kByteCodes = 256;
static_assert(kLzwMaxCode < kLzwTableSize);

// Allocated once for the whole run; a decode only trusts the codes it defined itself.
TLzwEntry LzwTable[kLzwTableSize];

// Codes are packed least-significant bit first; bytes past the end read as zero, but a code
// that starts past the end means the stream lost its end code.
class LzwBitReader {
  public:
    LzwBitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Read(int width, uint32_t& code) {
        if (bit_ >= uint64_t(size_) * 8) return false;
        const size_t byte = size_t(bit_ >> 3);
        uint32_t window = 0;
        if (size_ - byte >= sizeof window) {
            std::memcpy(&window, data_ + byte, sizeof window);
        } else {
            for (size_t i = 0; byte + i < size_; ++i)
                window |= uint32_t(data_[byte + i]) << (8 * i);
        }
        code = (window >> (bit_ & 7)) & ((1u << width) - 1);
        bit_ += width;
        return true;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    uint64_t bit_ = 0;
};

// ---- Delta audio --------------------------------------------------------------------------

struct DeltaAudioShape {
    int lo;    // step index of code 0
    int32_t a; // linear factor of the step curve
    int32_t d; // divisor of its cubic part
};

bool DeltaAudioShapeOf(int bits, DeltaAudioShape& shape) {
    switch (bits) {
    case 4:
        shape = {-8, 100, 1};
        return true;
    case 6:
        shape = {-32, 30, 12};
        return true;
    case 8:
        shape = {-128, 10, 300};
        return true;
    default:
        return false;
    }
}

constexpr int kMaxDeltaCodes = 256;
constexpr size_t kWaveTagLength = 4;
constexpr uint8_t kWaveHeaderFirstByte = 'R';
constexpr char kWaveDataTag[] = "data";
constexpr size_t kWaveChunkSizeLength = 4;

inline void PutSample(uint8_t* out, uint32_t accumulator) {
    const uint16_t sample = uint16_t(accumulator);
    std::memcpy(out, &sample, sizeof sample);
}

} // namespace

// ---- LZW ------------------------------------------------------------------------------------

size_t LzwDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t capacity) {
    LzwBitReader reader(input, inputSize);
    int width = kLzwMinWidth;
    uint32_t last = kLzwEndCode; // the highest code defined so far
    uint32_t previous = 0;
    size_t previousStart = 0; // where the previous code's string was just written
    size_t written = 0;

    auto lengthOf = [](uint32_t code) { return code < kByteCodes ? 1u : LzwTable[code].length; };
    auto firstOf = [](uint32_t code) {
        return code < kByteCodes ? uint8_t(code) : LzwTable[code].first;
    };

    // The stream, and every table reset, opens with a byte code sent at the narrowest width.
    // An end code there ends the stream (an empty one, for the opening code).
    enum class Opening { Byte, End, Bad };
    auto readOpening = [&]() {
        uint32_t code;
        if (!reader.Read(kLzwMinWidth, code)) return Opening::Bad;
        if (code == kLzwEndCode) return Opening::End;
        if (code >= kByteCodes || written >= capacity) return Opening::Bad;
        previousStart = written;
        output[written++] = uint8_t(code);
        previous = code;
        return Opening::Byte;
    };

    Opening opening = readOpening();
    if (opening != Opening::Byte) return opening == Opening::End ? written : kDecodeFailed;
    for (;;) {
        uint32_t code;
        if (!reader.Read(width, code)) return kDecodeFailed;
        if (code == kLzwEndCode) return written;
        if (code == kLzwControlCode) {
            if (width < kLzwMaxWidth) {
                ++width;
                continue;
            }
            width = kLzwMinWidth;
            last = kLzwEndCode;
            opening = readOpening();
            if (opening != Opening::Byte) return opening == Opening::End ? written : kDecodeFailed;
            continue;
        }
        // Only the code being defined right now may be used before it exists, and no code
        // may be defined past the widest one.
        if (code > last + 1 || last >= kLzwMaxCode) return kDecodeFailed;
        const size_t previousLength = lengthOf(previous);
        const size_t length = code <= last ? lengthOf(code) : previousLength + 1;
        if (length > capacity - written) return kDecodeFailed;
        uint8_t* to = output + written;
        if (code < kByteCodes) {
            *to = uint8_t(code);
        } else if (code <= last) {
            // The occurrence lies wholly before the write position.
            std::memcpy(to, output + LzwTable[code].start, length);
        } else {
            // The previous string, which ends right here, followed by its own first byte.
            std::memcpy(to, output + previousStart, previousLength);
            to[previousLength] = firstOf(previous);
        }
        // The new code: the previous string and the first byte just written after it.
        ++last;
        LzwTable[last] = {previousStart, uint16_t(previousLength + 1), firstOf(previous)};
        previousStart = written;
        written += length;
        previous = code;
    }
}

// ---- Delta audio ----------------------------------------------------------------------------

size_t DeltaAudioHeaderLength(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] != kWaveHeaderFirstByte) return 0;
    for (size_t i = 0; i + kWaveTagLength <= size; ++i) {
        if (std::memcmp(data + i, kWaveDataTag, kWaveTagLength) == 0) {
            const size_t length = i + kWaveTagLength + kWaveChunkSizeLength;
            return length <= size ? length : kDecodeFailed;
        }
    }
    return kDecodeFailed;
}

int32_t DeltaAudioStep(int bits, int index) {
    DeltaAudioShape shape;
    if (!DeltaAudioShapeOf(bits, shape)) return 0;
    return 4 * index * index * index / shape.d + shape.a * index;
}

size_t DeltaAudioDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t size,
                        bool header, int bits) {
    DeltaAudioShape shape;
    if (!DeltaAudioShapeOf(bits, shape)) return kDecodeFailed;
    // Steps are added modulo 2^32: only the low 16 bits of the running value are kept, and a
    // long hostile entry must not overflow a signed sum.
    uint32_t steps[kMaxDeltaCodes];
    const int codes = 1 << bits;
    for (int c = 0; c < codes; ++c)
        steps[c] = uint32_t(DeltaAudioStep(bits, c + shape.lo));

    const size_t headerLength = header ? DeltaAudioHeaderLength(input, inputSize) : 0;
    if (headerLength == kDecodeFailed || headerLength > size) return kDecodeFailed;
    if (headerLength > 0) std::memcpy(output, input, headerLength);
    const size_t samplesSize = size - headerLength;
    const size_t count = samplesSize / 2;
    const uint8_t* in = input + headerLength;
    const size_t inSize = inputSize - headerLength;
    const size_t needed = count / 8 * size_t(bits) + (count % 8 * size_t(bits) + 7) / 8;
    if (needed > inSize) return kDecodeFailed;

    uint8_t* out = output + headerLength;
    uint32_t accumulator = 0;
    if (bits == 8) {
        for (size_t i = 0; i < count; ++i) {
            accumulator += steps[in[i]];
            PutSample(out + 2 * i, accumulator);
        }
    } else if (bits == 4) {
        for (size_t i = 0; i < count; ++i) {
            accumulator += steps[(in[i / 2] >> (4 * (i & 1))) & 0x0F];
            PutSample(out + 2 * i, accumulator);
        }
    } else {
        // Least-significant bit first, refilled a byte at a time; `needed` covers every byte.
        const uint32_t mask = uint32_t(codes - 1);
        uint32_t buffer = 0;
        int valid = 0;
        size_t next = 0;
        for (size_t i = 0; i < count; ++i) {
            if (valid < bits) {
                buffer |= uint32_t(in[next++]) << valid;
                valid += 8;
            }
            accumulator += steps[buffer & mask];
            buffer >>= bits;
            valid -= bits;
            PutSample(out + 2 * i, accumulator);
        }
    }
    return samplesSize;
}

// ---- Checksum and scrambler -----------------------------------------------------------------

uint16_t PackChecksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t k = 0; k < length; ++k)
        sum += data[k] ^ uint8_t(length - k);
    return uint16_t(sum);
}

namespace {
constexpr uint32_t kScrambleMultiplier = 69069;
}

void PackDescramble(uint8_t* data, size_t length, uint32_t key) {
    uint32_t state = key;
    for (size_t k = 0; k < length; ++k) {
        state *= kScrambleMultiplier;
        data[k] ^= uint8_t(state ^ (state >> 8));
    }
}
