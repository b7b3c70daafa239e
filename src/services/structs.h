// Shared ground rules of the fixed-layout records: little-endian packing and the one way to read
// and write a length-prefixed short string inside a record field.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "record images are stored byte for byte and assume a little-endian machine");

// A short string holds at most this many characters after its length byte.
constexpr size_t kShortStringMax = 255;

// The text of a short-string field of `fieldSize` bytes (length byte included). A length byte
// that claims more than the field holds is cut to the field, so no byte past it is read.
std::string ReadShortString(const uint8_t* field, size_t fieldSize);
// Stores `text` in a field of `fieldSize` bytes: length byte, characters, zeros to the end. Text
// longer than the field (or than 255 characters) is cut.
void WriteShortString(uint8_t* field, size_t fieldSize, const std::string& text);

template <size_t N> std::string ReadShortString(const uint8_t (&field)[N]) {
    return ReadShortString(field, N);
}
template <size_t N> void WriteShortString(uint8_t (&field)[N], const std::string& text) {
    WriteShortString(field, N, text);
}
