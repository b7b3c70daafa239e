// The pack writer: encoders and archive builder, the exact inverse of the pack reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/Files.h"
#include "resources/PackDecoders.h"

// Packs codes least-significant bit first, the order both decoders read.
class PackBitWriter {
  public:
    void Put(uint32_t code, int width);
    // The bytes written so far, the last partial byte padded with zero bits.
    std::vector<uint8_t> Finish();

  private:
    std::vector<uint8_t> bytes_;
    uint64_t buffer_ = 0;
    int bits_ = 0;
};

struct LzwEncodeStats {
    int widthSteps = 0; // control codes sent to widen the codes
    int resets = 0;     // table resets
};

// LZW with codes from 9 to 12 bits: a width step is announced just before the first code
// that needs it, and a full table is reset. Empty input gives a stream of the end code only.
std::vector<uint8_t> LzwEncode(const uint8_t* data, size_t size, LzwEncodeStats* stats = nullptr);

// Delta-codes 16-bit little-endian samples with 4, 6 or 8 bits per sample, always picking the
// step that comes closest without leaving the 16-bit range. With `header`, data starting with
// "R" keep everything up to the first "data" marker and its chunk size unchanged. `decoded`
// receives what the reader will return. False for other widths, a header without the marker,
// an odd number of sample bytes (the reader rebuilds whole samples only), or, with `header`,
// bare samples whose first code byte would be "R" (the reader would look for a header).
bool DeltaAudioEncode(const uint8_t* data, size_t size, bool header, int bits,
                      std::vector<uint8_t>& encoded, std::vector<uint8_t>* decoded = nullptr);

// Picks stored or LZW, whichever is smaller.
constexpr uint8_t kPackMethodAuto = 0xFF;

struct PackWriterEntry {
    std::string name; // entry name: up to 13 characters, unique without regard to case
    uint8_t kind = kPackKindBmp;
    uint8_t method = kPackMethodAuto;
    std::vector<uint8_t> data; // the bytes GetData should give back (for audio: the samples)
};

// Builds an archive image. Entries are stored in the order given, scrambled when `key` is
// not zero. `unpacked`, when given, receives what the reader returns for each entry (the data
// itself, except for the lossy audio methods). On failure `error` says why.
bool BuildPack(const std::vector<PackWriterEntry>& entries, uint32_t key,
               std::vector<uint8_t>& archive, std::string& error,
               std::vector<std::vector<uint8_t>>* unpacked = nullptr);

// The method byte of a delta audio method, with or without header handling.
uint8_t DeltaAudioMethod(bool header, int bits);
