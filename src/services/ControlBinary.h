// The binary form of the control files: its header with the key that scrambles the body, the
// reader and the writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/ControlValues.h"

constexpr uint32_t kBinarySignature = 0x3E1F5F2D;
constexpr size_t kBinaryHeaderSize = 32;
constexpr int kBinaryKeyNumbers = 6;
constexpr uint32_t kBinaryKeyNumberLimit = 2147483646; // each key number is 0..this
// String lengths are stored in 16 bits.
constexpr size_t kMaxBinaryStringLength = 0xFFFF;

// The header's key: the selector k (0..5) and the six numbers r0..r5.
struct TBinaryKey {
    uint32_t Selector = 0;
    std::array<uint32_t, kBinaryKeyNumbers> Numbers{};
};

// A fresh key from a generator reseeded from the clock, so every save looks different.
TBinaryKey DrawBinaryKey();
// Decimal r[k] followed by decimal r[(k + 1) mod 6].
std::string BinaryKeyText(const TBinaryKey& key);

// Fill `file` (already in its slot, with an empty root) from the binary form. False on
// malformed input; what was read so far stays in the tree.
bool LoadControlBinary(TControlFile& file, const uint8_t* data, size_t size);
// The whole binary form under `key`. False, with ControlFileError set to
// kControlFileStringTooLong, when a name or string is longer than the form can hold.
bool EncodeControlBinary(const TControlFile& file, const TBinaryKey& key,
                         std::vector<uint8_t>& bytes);
