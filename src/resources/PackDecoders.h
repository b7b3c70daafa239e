// The byte-level routines behind the pack reader: LZW, delta audio, checksum and scrambler. The
// pack writer uses the same tables, so both sides agree by construction.
#pragma once

#include <cstddef>
#include <cstdint>

// Returned by the decoders for input that does not decode within its buffers.
constexpr size_t kDecodeFailed = SIZE_MAX;

// LZW codes: 0-255 the bytes themselves, then the two control codes, then the strings.
constexpr uint32_t kLzwControlCode = 256; // a width step, or a table reset at the widest width
constexpr uint32_t kLzwEndCode = 257;
constexpr uint32_t kLzwFirstFreeCode = 258;
constexpr int kLzwMinWidth = 9;
constexpr int kLzwMaxWidth = 12;
constexpr uint32_t kLzwMaxCode = (1u << kLzwMaxWidth) - 1;

// Decodes an LZW stream that ends with the end code. Returns the number of bytes written, or
// kDecodeFailed when the stream is cut short, uses a code that is not defined, defines codes
// beyond the widest width or would write more than `capacity` bytes.
size_t LzwDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t capacity);

// Decodes `size` bytes of delta-coded audio (bits: 4, 6 or 8). With `header`, input that
// starts with "R" begins with a wave header up to the "data" marker and its chunk size, which
// is copied unchanged. Returns `size` less the header, or kDecodeFailed for other widths, a
// missing marker, a header longer than `size` or input too short for the samples.
size_t DeltaAudioDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t size,
                        bool header, int bits);

// The wave header that header handling copies: everything through the first "data" marker
// and the 4-byte chunk size after it. 0 when `data` does not start with "R"; kDecodeFailed
// when it does but the marker or the chunk size is missing.
size_t DeltaAudioHeaderLength(const uint8_t* data, size_t size);

// The step a delta audio code adds to the running sample: index is code + lo, where lo is
// -2^(bits-1). Shared with the writer so that both sides use one table.
int32_t DeltaAudioStep(int bits, int index);

uint16_t PackChecksum(const uint8_t* data, size_t length);
// XORs the bytes with a key stream; applying it twice with the same key restores them.
void PackDescramble(uint8_t* data, size_t length, uint32_t key);
