// Byte scrambler, key matrix construction and inversion, and the chained word cipher.
#include "services/crypto.h"

#include <algorithm>
#include <cstring>

namespace {

// Full-period LCG constants (multiplier = 1 mod 4, odd increment).
constexpr uint32_t kScrambleMultiplier = 1664525u;
constexpr uint32_t kScrambleIncrement = 1013904223u;
constexpr int kTopByteShift = 24;
constexpr size_t kMaxKeyTextLength = 255;
constexpr int kBitsPerByte = 8;

uint32_t ScramblerState = 0; // shared by every use, as the facility is single-threaded

// The key text's bits in the order the matrix consumes them: the length byte and the
// characters after it, the first L bytes only, least significant bit first, repeating.
class KeyBitSource {
  public:
    explicit KeyBitSource(const std::string& keyText) {
        const size_t length = std::min(keyText.size(), kMaxKeyTextLength);
        bytes_[0] = static_cast<uint8_t>(length);
        for (size_t i = 0; i < length; ++i)
            bytes_[i + 1] = static_cast<uint8_t>(keyText[i]);
        bitCount_ = length * kBitsPerByte;
    }
    uint32_t Next() {
        // An empty key text has no bits to give; a constant stream still yields an
        // invertible matrix.
        if (bitCount_ == 0) return 0;
        const size_t bit = position_++ % bitCount_;
        return (bytes_[bit / kBitsPerByte] >> (bit % kBitsPerByte)) & 1u;
    }

  private:
    std::array<uint8_t, kMaxKeyTextLength + 1> bytes_{};
    size_t bitCount_ = 0;
    size_t position_ = 0;
};

void SetBit(TKeyMatrix& m, int word, int bit, uint32_t value) {
    const uint32_t mask = 1u << bit;
    m[word] = value ? (m[word] | mask) : (m[word] & ~mask);
}

// Bits b..b+n-1 of words w..w+n-1; bit position outer, word inner.
void FillBlock(TKeyMatrix& m, int b, int w, int n, KeyBitSource& source) {
    for (int bit = b; bit < b + n; ++bit)
        for (int word = w; word < w + n; ++word)
            SetBit(m, word, bit, source.Next());
}

void ClearBlock(TKeyMatrix& m, int b, int w, int n) {
    for (int bit = b; bit < b + n; ++bit)
        for (int word = w; word < w + n; ++word)
            SetBit(m, word, bit, 0);
}

// Block-triangular with ones on the diagonal, hence invertible whatever the key bits are.
void Build(TKeyMatrix& m, int b, int w, int n, KeyBitSource& source) {
    if (n == 1) {
        SetBit(m, w, b, 1);
        return;
    }
    const int h = n / 2;
    Build(m, b, w, h, source);
    Build(m, b + h, w + h, h, source);
    if (source.Next() == 1) {
        ClearBlock(m, b + h, w, h);
        FillBlock(m, b, w + h, h, source);
    } else {
        FillBlock(m, b + h, w, h, source);
        ClearBlock(m, b, w + h, h);
    }
}

// The matrix applied a byte at a time: entry v of table j is what byte j of a word equal to v
// contributes, so a word costs four lookups instead of 32 bit tests.
class ByteTables {
  public:
    explicit ByteTables(const TKeyMatrix& matrix) {
        for (int j = 0; j < kBytesPerWord; ++j)
            for (uint32_t v = 0; v < kByteValues; ++v)
                tables_[j][v] = ApplyKeyMatrix(matrix, v << (kBitsPerByte * j));
    }
    uint32_t Apply(uint32_t word) const {
        uint32_t result = 0;
        for (int j = 0; j < kBytesPerWord; ++j)
            result ^= tables_[j][(word >> (kBitsPerByte * j)) & kByteMask];
        return result;
    }

  private:
    static constexpr int kBytesPerWord = 4;
    static constexpr uint32_t kByteValues = 256;
    static constexpr uint32_t kByteMask = 0xFF;
    std::array<std::array<uint32_t, kByteValues>, kBytesPerWord> tables_;
};

uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void StoreWord(uint8_t* p, uint32_t word) { std::memcpy(p, &word, sizeof word); }

} // namespace

void ScrambleBytes(void* buffer, size_t length, uint32_t seed) {
    ScramblerState = seed;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < length; ++i) {
        ScramblerState = ScramblerState * kScrambleMultiplier + kScrambleIncrement;
        bytes[i] ^= static_cast<uint8_t>(ScramblerState >> kTopByteShift);
    }
}

TKeyMatrix BuildKeyMatrix(const std::string& keyText) {
    TKeyMatrix matrix{};
    KeyBitSource source(keyText);
    Build(matrix, 0, 0, kKeyMatrixWords, source);
    return matrix;
}

TKeyMatrix InvertKeyMatrix(const TKeyMatrix& matrix) {
    // Gauss-Jordan on rows: the row operations that turn `work` into the identity turn the
    // identity into the inverse.
    TKeyMatrix work = matrix;
    TKeyMatrix inverse{};
    for (int i = 0; i < kKeyMatrixWords; ++i)
        inverse[i] = 1u << i;
    for (int column = 0; column < kKeyMatrixWords; ++column) {
        const uint32_t mask = 1u << column;
        int pivot = column;
        while (pivot < kKeyMatrixWords && !(work[pivot] & mask))
            ++pivot;
        if (pivot == kKeyMatrixWords) continue; // singular; BuildKeyMatrix never makes one
        std::swap(work[pivot], work[column]);
        std::swap(inverse[pivot], inverse[column]);
        for (int row = 0; row < kKeyMatrixWords; ++row) {
            if (row != column && (work[row] & mask)) {
                work[row] ^= work[column];
                inverse[row] ^= inverse[column];
            }
        }
    }
    return inverse;
}

uint32_t ApplyKeyMatrix(const TKeyMatrix& matrix, uint32_t word) {
    uint32_t result = 0;
    for (int i = 0; word != 0; ++i, word >>= 1)
        if (word & 1u) result ^= matrix[i];
    return result;
}

void EncodeWords(void* buffer, size_t length, const TKeyMatrix& matrix) {
    if (length < sizeof(uint32_t)) return;
    const ByteTables tables(matrix);
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t previous = 0;
    for (size_t i = 0; i + sizeof(uint32_t) <= length; i += sizeof(uint32_t)) {
        const uint32_t plain = LoadWord(bytes + i);
        StoreWord(bytes + i, tables.Apply(plain - previous));
        previous = plain;
    }
}

void DecodeWords(void* buffer, size_t length, const TKeyMatrix& inverse) {
    if (length < sizeof(uint32_t)) return;
    const ByteTables tables(inverse);
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t sum = 0;
    for (size_t i = 0; i + sizeof(uint32_t) <= length; i += sizeof(uint32_t)) {
        sum += tables.Apply(LoadWord(bytes + i));
        StoreWord(bytes + i, sum);
    }
}
