// Encoders and the archive builder behind packtool; the tests use them too.
#include "PackWriter.h"

#include <algorithm>
#include <cstring>

#include "services/structs.h"

// ---- Bits ---------------------------------------------------------------------------------

void PackBitWriter::Put(uint32_t code, int width) {
    // Each call masks the code to its low `width` bits and places them above the bits still
    // pending, so earlier codes land in lower bits: Put(5, 3) then Put(1, 1) leaves the pending
    // value 0b1101 = 13.
    buffer_ |= uint64_t(code & ((1u << width) - 1)) << bits_;
    bits_ += width;
    // Whole bytes leave low byte first, so at most 7 bits stay pending between calls.
    while (bits_ >= 8) {
        bytes_.push_back(uint8_t(buffer_));
        buffer_ >>= 8;
        bits_ -= 8;
    }
}

// The writer is copied rather than emptied, so calling Finish again gives the same bytes; the
// pending bits sit in the low end of the last byte with zeros above, e.g. 4 pending bits of 13
// give 0x0D.
std::vector<uint8_t> PackBitWriter::Finish() {
    std::vector<uint8_t> result = bytes_;
    if (bits_ > 0) result.push_back(uint8_t(buffer_));
    return result;
}

// ---- LZW ------------------------------------------------------------------------------------

namespace {

// The strings of the table, as (code, next byte) → code, in an open-addressed hash that is
// small enough to clear on every reset.
class LzwDictionary {
  public:
    LzwDictionary() : slots_(kSlots, kEmpty) {}
    void Clear() { std::fill(slots_.begin(), slots_.end(), kEmpty); }

    // The slot of the string `code` followed by `byte`: it holds that string's code, or
    // kEmpty when the string is not in the table yet.
    uint32_t& Find(uint32_t code, uint8_t byte) {
        // The prefix code goes above the next byte, so one number names the string; codes of at
        // most kCodeBits bits keep it within kCodeBits + 8 bits.
        const uint32_t key = code << 8 | byte;
        // Multiplicative hashing: the product wraps at 32 bits and its top kSlotBits bits pick the
        // first slot, so the index is always below kSlots.
        size_t at = (key * kHashMultiplier) >> (32 - kSlotBits);
        // Linear probing stops at an empty slot or at one whose upper bits hold the same key,
        // wrapping through the mask because kSlots is a power of two; the static_assert keeps the
        // table under half full, so an empty slot is always met.
        while (slots_[at] != kEmpty && slots_[at] >> kCodeBits != key)
            at = (at + 1) & (kSlots - 1);
        // A reference is returned so that on a miss the caller fills the very slot the probe ended
        // on, without probing again.
        return slots_[at];
    }
    static uint32_t CodeIn(uint32_t slot) { return slot & ((1u << kCodeBits) - 1); }
    static uint32_t Slot(uint32_t code, uint8_t byte, uint32_t newCode) {
        return (code << 8 | byte) << kCodeBits | newCode;
    }
    // New codes start at 258, so no filled slot is zero.
    static constexpr uint32_t kEmpty = 0;

  private:
    // Twice the number of string codes keeps the probes short.
    static constexpr int kSlotBits = 13;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;
    static constexpr int kCodeBits = kLzwMaxWidth;
    static constexpr uint32_t kHashMultiplier = 2654435761u;
    // The packed slot must fit 32 bits, and twice the code count must stay below the slot count
    // for the probing above to end.
    static_assert(kLzwMaxWidth + 8 + kCodeBits <= 32 && (1u << kSlotBits) > 2 * kLzwMaxCode);
    std::vector<uint32_t> slots_;
};

// Output and table state live in the members and Encode never clears them, so LzwEncode builds one
// encoder per input.
class LzwEncoder {
  public:
    explicit LzwEncoder(LzwEncodeStats& stats) : stats_(stats) {}

    std::vector<uint8_t> Encode(const uint8_t* data, size_t size) {
        // Empty input yields only the end code, written at the starting width.
        if (size == 0) {
            out_.Put(kLzwEndCode, width_);
            return out_.Finish();
        }
        // `current` is the code of the longest string matched so far; a single byte is its own
        // code.
        uint32_t current = data[0];
        for (size_t i = 1; i < size; ++i) {
            // A hit extends the match by one byte and goes on; a miss ends the string at
            // `current`.
            uint32_t& slot = dictionary_.Find(current, data[i]);
            if (slot != LzwDictionary::kEmpty) {
                current = LzwDictionary::CodeIn(slot);
                continue;
            }
            // The finished string's code goes out before the table changes, at the width that was
            // current when it was matched.
            Emit(current);
            // While free codes remain, the matched string plus the unmatched byte gets the next
            // code in the slot Find just reached; once they run out the table is reset and that
            // string is not added.
            if (next_ <= kLzwMaxCode) {
                slot = LzwDictionary::Slot(current, data[i], next_++);
            } else {
                Reset();
            }
            // The unmatched byte starts the next string, which is why a reset can rely on the next
            // Emit sending a one-byte code.
            current = data[i];
        }
        Emit(current);
        // The end code is written with Put, not Emit, so no width step is announced before it.
        out_.Put(kLzwEndCode, width_);
        return out_.Finish();
    }

  private:
    // The reader never widens by itself: each step is announced before the code needing it.
    void Emit(uint32_t code) {
        // One step per missing bit: at 9 bits a code of 512 first sends one control code and goes
        // out at 10 bits.
        while (code >= (1u << width_))
            Step();
        out_.Put(code, width_);
    }

    void Step() {
        // The control code is written at the old width, which is the width the reader is still
        // using.
        out_.Put(kLzwControlCode, width_);
        ++width_;
        ++stats_.widthSteps;
    }

    // A control code at the widest width empties the table; the reader then expects a byte
    // code, which the next Emit sends since the current string is one byte long.
    void Reset() {
        // The table is only emptied by a control code sent at the widest width, so any narrower
        // width is first stepped up to it.
        while (width_ < kLzwMaxWidth)
            Step();
        out_.Put(kLzwControlCode, width_);
        width_ = kLzwMinWidth;
        next_ = kLzwFirstFreeCode;
        dictionary_.Clear();
        ++stats_.resets;
    }

    LzwDictionary dictionary_;
    // A reference: the stats object must outlive the encoder.
    LzwEncodeStats& stats_;
    PackBitWriter out_;
    int width_ = kLzwMinWidth;
    uint32_t next_ = kLzwFirstFreeCode;
};

constexpr uint8_t kWaveHeaderFirstByte = 'R';
constexpr int32_t kSampleMin = -32768;
constexpr int32_t kSampleMax = 32767;

// Lowest signed value a code stands for: 4 bits give -8, so code c means c - 8 in -8..7.
int DeltaAudioLo(int bits) {
    return -(1 << (bits - 1));
}

// Little-endian two's complement: -2 becomes 0xFFFE and is appended as FE then FF.
void AppendSample(std::vector<uint8_t>& out, int32_t sample) {
    const uint16_t value = uint16_t(sample);
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

} // namespace

std::vector<uint8_t> LzwEncode(const uint8_t* data, size_t size, LzwEncodeStats* stats) {
    LzwEncodeStats ignored;
    // Stats are optional; without them the counts go to a local that is thrown away.
    LzwEncoder encoder(stats != nullptr ? *stats : ignored);
    return encoder.Encode(data, size);
}

// ---- Delta audio ----------------------------------------------------------------------------

bool DeltaAudioEncode(const uint8_t* data, size_t size, bool header, int bits,
                      std::vector<uint8_t>& encoded, std::vector<uint8_t>* decoded) {
    if (bits != 4 && bits != 6 && bits != 8) return false;
    // Without header handling nothing is kept verbatim; with it, a missing marker makes the length
    // kDecodeFailed and the call fails.
    const size_t headerLength = header ? DeltaAudioHeaderLength(data, size) : 0;
    if (headerLength == kDecodeFailed) return false;
    if ((size - headerLength) % 2 != 0) return false;

    const int codes = 1 << bits;
    // steps[c] is the delta code c stands for; the lower_bound and upper_bound calls below need
    // this table to be ascending.
    std::vector<int32_t> steps(codes);
    for (int c = 0; c < codes; ++c)
        steps[c] = DeltaAudioStep(bits, c + DeltaAudioLo(bits));

    // Header bytes are copied unchanged both to the output and to the reconstruction the reader
    // will return.
    encoded.assign(data, data + headerLength);
    std::vector<uint8_t> rebuilt(data, data + headerLength);
    PackBitWriter writer;
    // The accumulator follows the reader's rebuilt sample, not the input, so each pick corrects
    // the rounding error of the earlier ones instead of letting it add up.
    int32_t accumulator = 0;
    for (size_t at = headerLength; at < size; at += 2) {
        const int32_t target = int16_t(uint16_t(data[at] | data[at + 1] << 8));
        // Steps grow with the code, so the codes that keep the sample in range form one run.
        const auto lowest = std::lower_bound(steps.begin(), steps.end(), kSampleMin - accumulator);
        const auto highest =
            std::upper_bound(steps.begin(), steps.end(), kSampleMax - accumulator) - 1;
        // Start at the first allowed step at or above the wanted delta, clamp to the largest
        // allowed one, then take the step below when it is as close or closer: wanting 5 between
        // steps 3 and 8 gives 3, since 2 <= 3.
        auto best = std::lower_bound(lowest, highest + 1, target - accumulator);
        if (best > highest) best = highest;
        if (best > lowest && target - accumulator - best[-1] <= best[0] - (target - accumulator))
            --best;
        accumulator += *best;
        // The code written is the step's index in the table, which is why DeltaAudioLo offsets the
        // value passed to DeltaAudioStep.
        writer.Put(uint32_t(best - steps.begin()), bits);
        AppendSample(rebuilt, accumulator);
    }
    const std::vector<uint8_t> packed = writer.Finish();
    // The reader takes any header-handled entry whose first stored byte is "R" for a wave
    // file, so bare samples must not start their codes with that byte.
    if (header && headerLength == 0 && !packed.empty() && packed[0] == kWaveHeaderFirstByte)
        return false;
    encoded.insert(encoded.end(), packed.begin(), packed.end());
    // The reconstruction is handed out only on success, so a failed call leaves `decoded`
    // untouched.
    if (decoded != nullptr) *decoded = std::move(rebuilt);
    return true;
}

uint8_t DeltaAudioMethod(bool header, int bits) {
    // The method byte is the base plus the width: 6 bits with header handling give kPackDeltaWave
    // + 6.
    return uint8_t((header ? kPackDeltaWave : kPackDeltaRaw) + bits);
}

// ---- Archive --------------------------------------------------------------------------------

namespace {

char AsciiUpper(char c) {
    // Only ASCII letters change; other bytes pass as they are.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Fills `stored` and `unpacked` for one entry; `method` becomes the method actually used.
bool EncodeEntry(const PackWriterEntry& entry, uint8_t& method, std::vector<uint8_t>& stored,
                 std::vector<uint8_t>& unpacked, std::string& error) {
    method = entry.method;
    const std::vector<uint8_t>& data = entry.data;
    // Lossless methods return the input itself; the audio path below replaces this with its
    // reconstruction.
    unpacked = data;
    if (method == kPackMethodAuto || method == kPackLzw) {
        stored = LzwEncode(data.data(), data.size());
        // With auto, LZW is kept only when strictly smaller; a tie or growth falls through to
        // stored.
        if (method == kPackLzw || stored.size() < data.size()) {
            method = kPackLzw;
            return true;
        }
        method = kPackStored;
    }
    if (method == kPackStored) {
        stored = data;
        return true;
    }
    bool header = false;
    int bits = 0;
    // Any method byte that PackAudioMethod does not decode into header handling and a width is
    // reported as unknown.
    if (PackAudioMethod(method, header, bits)) {
        if (DeltaAudioEncode(data.data(), data.size(), header, bits, stored, &unpacked))
            return true;
        error = "entry " + entry.name + ": cannot be delta coded with " + std::to_string(bits) +
                " bits (needs 4, 6 or 8 bits, whole 16-bit samples and, for a wave file, its "
                "\"data\" marker; bare samples whose codes start with the byte \"R\" need a "
                "method without header handling)";
        return false;
    }
    error = "entry " + entry.name + ": unknown method " + std::to_string(method);
    return false;
}

} // namespace

bool BuildPack(const std::vector<PackWriterEntry>& entries, uint32_t key,
               std::vector<uint8_t>& archive, std::string& error,
               std::vector<std::vector<uint8_t>>* unpacked) {
    // The count is also stored in the header's one-byte count field.
    if (entries.size() > size_t(kPackMaxEntries)) {
        error = "an archive holds at most " + std::to_string(kPackMaxEntries) + " entries";
        return false;
    }
    std::vector<std::string> names;
    for (const PackWriterEntry& entry : entries) {
        // Names are compared the way the archive keeps them: cut to kPackEntryNameLength
        // characters and upper-cased, so "Title" and "TITLE" clash.
        std::string name = entry.name.substr(0, kPackEntryNameLength);
        std::transform(name.begin(), name.end(), name.begin(), AsciiUpper);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            error = "two entries are named " + name + " (names are cut to " +
                    std::to_string(kPackEntryNameLength) + " characters and ignore case)";
            return false;
        }
        names.push_back(name);
    }

    const size_t count = entries.size();
    std::vector<TPackEntry> directory(count);
    std::vector<std::vector<uint8_t>> stored(count);
    std::vector<std::vector<uint8_t>> decoded(count);
    // Entry data starts after the header and the whole directory and follows in the given order.
    uint64_t offset = sizeof(TPackHeader) + count * sizeof(TPackEntry);
    for (size_t i = 0; i < count; ++i) {
        TPackEntry& record = directory[i];
        // The method the encoder actually used goes into the record, so an auto entry shows stored
        // or LZW.
        if (!EncodeEntry(entries[i], record.method, stored[i], decoded[i], error)) return false;
        // The limit applies to what the reader returns, which for audio is the reconstruction.
        if (decoded[i].size() > kPackMaxUnpackedSize) {
            error = "entry " + entries[i].name + " is larger than the reader accepts";
            return false;
        }
        record.offset = uint32_t(offset);
        record.storedSize = uint32_t(stored[i].size());
        record.unpackedSize = uint32_t(decoded[i].size());
        // Both checksums cover unscrambled bytes, as they are taken before PackDescramble changes
        // the stored bytes in place.
        record.storedChecksum = PackChecksum(stored[i].data(), stored[i].size());
        record.unpackedChecksum = PackChecksum(decoded[i].data(), decoded[i].size());
        record.kind = entries[i].kind;
        WriteShortString(record.name, entries[i].name);
        if (key != 0) PackDescramble(stored[i].data(), stored[i].size(), key);
        offset += stored[i].size();
        // Checked after every entry, so the 32-bit offsets and file size written here never wrap.
        if (offset > UINT32_MAX) {
            error = "the archive would pass 4 GiB";
            return false;
        }
    }

    TPackHeader header{};
    header.magic[0] = kPackMagic0;
    header.magic[1] = kPackMagic1;
    header.count = uint8_t(count);
    header.scrambled = key != 0;
    header.fileSize = uint32_t(offset);
    archive.resize(sizeof header + count * sizeof(TPackEntry));
    std::memcpy(archive.data(), &header, sizeof header);
    // memcpy needs valid pointers even for zero bytes, and an empty directory's data() may be
    // null.
    if (count > 0)
        std::memcpy(archive.data() + sizeof header, directory.data(), count * sizeof(TPackEntry));
    for (const std::vector<uint8_t>& bytes : stored)
        archive.insert(archive.end(), bytes.begin(), bytes.end());
    // The reconstructions are moved out only when the whole archive was built.
    if (unpacked != nullptr) *unpacked = std::move(decoded);
    return true;
}
