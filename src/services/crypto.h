// Value scrambling for the control files: a byte scrambler driven by a linear congruential
// generator, and a 32-bit word cipher keyed by an invertible bit matrix built from a key text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kKeyMatrixWords = 32;

// Word i of the matrix is what bit i of an input word contributes to the output.
using TKeyMatrix = std::array<uint32_t, kKeyMatrixWords>;

// Restarts the shared generator at `seed` and XORs each byte with the top byte of the next
// state. Applying it twice with the same seed gives the bytes back.
void ScrambleBytes(void* buffer, size_t length, uint32_t seed);

// The matrix for a key text (a short string: at most 255 characters are used). Always
// invertible.
TKeyMatrix BuildKeyMatrix(const std::string& keyText);
// The inverse over GF(2): ApplyKeyMatrix(inverse, ApplyKeyMatrix(matrix, x)) == x.
TKeyMatrix InvertKeyMatrix(const TKeyMatrix& matrix);
// The XOR of the words whose bit is set in `word`.
uint32_t ApplyKeyMatrix(const TKeyMatrix& matrix, uint32_t word);

// Transform the first length / 4 little-endian words of `buffer` in place; trailing bytes are
// left alone. DecodeWords with the inverse matrix undoes EncodeWords.
void EncodeWords(void* buffer, size_t length, const TKeyMatrix& matrix);
void DecodeWords(void* buffer, size_t length, const TKeyMatrix& inverse);
