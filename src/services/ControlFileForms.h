// The two file forms of the control files: text and binary readers and writers, the value
// syntax they share, and loading from bytes already in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/ControlFiles.h"

constexpr uint32_t kBinarySignature = 0x3E1F5F2D;
constexpr size_t kBinaryHeaderSize = 32;
constexpr int kBinaryKeyNumbers = 6;
constexpr uint32_t kBinaryKeyNumberLimit = 2147483646; // each key number is 0..this

// Nesting deeper than this is refused by both readers (and would blow the stack elsewhere).
constexpr int kMaxSectionDepth = 256;
// Bigger files and longer text lines are refused rather than read.
constexpr size_t kMaxControlFileSize = 8u << 20;
constexpr size_t kMaxTextLineLength = 128u << 10;
// The binary form stores string lengths in 16 bits.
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

// Fill `file` (already in its slot, with an empty root) from the bytes of one form. False on
// malformed input; what was read so far stays in the tree.
bool LoadControlText(TControlFile& file, const uint8_t* data, size_t size);
bool LoadControlBinary(TControlFile& file, const uint8_t* data, size_t size);

// The whole text form, lines ending in CR LF.
std::string FormatControlText(const TControlFile& file);
// The whole binary form under `key`. False, with ControlFileError set to
// kControlFileStringTooLong, when a name or string is longer than the form can hold.
bool EncodeControlBinary(const TControlFile& file, const TBinaryKey& key,
                         std::vector<uint8_t>& bytes);
// Writes `file` alone (not what it includes) in `form` to `path`, replacing it in one step.
bool SaveControlFileAs(const TControlFile& file, uint8_t form, const std::string& path);

// OpenControlFile after the file has been read: `fileName` names it, `data` is its content.
int LoadControlFileFromBytes(const std::string& fileName, const uint8_t* data, size_t size);
// Enters every path of `included` into `into`'s index, pointing at the included objects.
void MergeIncludedPaths(TControlFile& into, TControlFile& included);

// The value syntax of the text form.
bool ParseControlInteger(const std::string& text, int32_t& value);
bool ParseControlReal(const std::string& text, double& value);
bool ParseControlBoolean(const std::string& text, bool& value);
// Five decimals, trailing zeros dropped, at least one digit after the point.
std::string FormatControlReal(double value);
// A string as the text form writes it: quoted when it holds a space.
std::string FormatControlString(const std::string& value);
// The items of an array written on one line: "(a, b)".
std::string FormatControlArray(const TArrayValue& array);
// The elements of an array's text, "(" and everything before it already removed; `last` tells
// whether a ")" ended it.
void ParseControlArrayLine(std::string text, TArrayValue& array, bool& last);
// ASCII upper case, as paths and names are compared.
std::string ControlUpper(std::string text);
