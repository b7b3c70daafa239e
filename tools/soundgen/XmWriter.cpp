// Lays a module out in the extended tracker format (version 1.04, linear frequencies, 16-bit
// delta-coded samples).
#include "XmWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Serialises an XmModule into one little-endian byte vector through the Bytes helper. WriteXm
// first checks the channel count, the order length and that every order entry names an existing
// pattern. It then writes the song header with its order table padded to 256 entries, every
// pattern in turn and finally every instrument. Each pattern is stored packed, cell by cell. Each
// instrument gets a fixed-size header and one 16-bit sample, tuned from its rate at C-4, whose
// data is stored as differences.
constexpr char kSignature[] = "Extended Module: ";
constexpr char kTrackerName[] = "soundgen";
constexpr uint8_t kNameEnd = 0x1A;
constexpr uint16_t kVersion = 0x0104;
// 276 = the 4-byte size field, eight 16-bit fields (16 bytes) and the 256-entry order table.
constexpr uint32_t kHeaderSize = 276; // counted from the header-size field itself
constexpr size_t kTitleLength = 20;
constexpr size_t kOrderTableSize = 256;
constexpr uint16_t kLinearFrequencies = 1;
// A 4-byte size, 1 byte of packing type, 2 bytes of rows and 2 bytes of packed data size.
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kSampleHeaderSize = 40;
constexpr size_t kInstrumentNameLength = 22;
constexpr size_t kNotesInKeymap = 96;
constexpr size_t kEnvelopePoints = 12;
constexpr uint8_t kEnvelopeOn = 1;
constexpr uint8_t kEnvelopeSustain = 2;
constexpr uint8_t kForwardLoop = 1;
constexpr uint8_t kSixteenBit = 0x10;
constexpr uint8_t kPackedCell = 0x80;
constexpr int kMaxChannels = 32;
constexpr int kMaxRows = 256;
constexpr double kMiddleCRate = 8363.0;
constexpr int kFinetuneSteps = 128; // finetune counts 128ths of a semitone
constexpr int kSemitonesPerOctave = 12;

class Bytes {
  public:
    // Multi-byte values are written low byte first.
    void U8(unsigned value) { out_.push_back(static_cast<uint8_t>(value)); }
    void U16(unsigned value) {
        U8(value & 0xFF);
        U8((value >> 8) & 0xFF);
    }
    void U32(uint32_t value) {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void Text(const std::string& text, size_t length) {
        // Fixed-width text: cut at length and padded with zero bytes.
        for (size_t i = 0; i < length; ++i) U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }
    size_t Size() const { return out_.size(); }
    std::vector<uint8_t>& Out() { return out_; }

  private:
    std::vector<uint8_t> out_;
};

void WritePattern(Bytes& bytes, const XmPattern& pattern, int channels) {
    // The cell list must hold exactly rows × channels entries, and a pattern has 1 to 256 rows.
    if (pattern.rows < 1 || pattern.rows > kMaxRows ||
        pattern.cells.size() != static_cast<size_t>(pattern.rows * channels))
        throw std::runtime_error("a pattern's cells do not fit its rows and channels");
    Bytes packed;
    for (const XmCell& cell : pattern.cells) {
        // Each cell starts with a byte saying which of its five fields follow.
        uint8_t present = 0;
        if (cell.note) present |= 1;
        if (cell.instrument) present |= 2;
        if (cell.volume) present |= 4;
        if (cell.effect) present |= 8;
        if (cell.parameter) present |= 16;
        // The high bit marks the byte as a mask, and zero fields are omitted. An empty cell takes
        // one byte, 0x80; a cell with only a note and an instrument takes three: 0x83, note,
        // instrument.
        packed.U8(kPackedCell | present);
        if (cell.note) packed.U8(cell.note);
        if (cell.instrument) packed.U8(cell.instrument);
        if (cell.volume) packed.U8(cell.volume);
        if (cell.effect) packed.U8(cell.effect);
        if (cell.parameter) packed.U8(cell.parameter);
    }
    bytes.U32(kPatternHeaderSize);
    bytes.U8(0); // packing type
    bytes.U16(static_cast<unsigned>(pattern.rows));
    bytes.U16(static_cast<unsigned>(packed.Size()));
    bytes.Out().insert(bytes.Out().end(), packed.Out().begin(), packed.Out().end());
}

void WriteInstrument(Bytes& bytes, const XmInstrument& instrument) {
    if (instrument.envelope.size() > kEnvelopePoints)
        throw std::runtime_error(instrument.name + ": too many envelope points");
    // The start is remembered so the header can be zero-padded to exactly kInstrumentHeaderSize
    // bytes, whatever was written.
    const size_t start = bytes.Size();
    bytes.U32(kInstrumentHeaderSize);
    bytes.Text(instrument.name, kInstrumentNameLength);
    bytes.U8(0); // type
    bytes.U16(1); // one sample
    bytes.U32(kSampleHeaderSize);
    bytes.Zeros(kNotesInKeymap); // every note plays sample 0
    for (size_t p = 0; p < kEnvelopePoints; ++p) {
        const bool used = p < instrument.envelope.size();
        bytes.U16(used ? static_cast<unsigned>(instrument.envelope[p].first) : 0);
        bytes.U16(used ? static_cast<unsigned>(instrument.envelope[p].second) : 0);
    }
    bytes.Zeros(kEnvelopePoints * 4); // no panning envelope
    // The number of volume points, then the number of panning points (none).
    bytes.U8(static_cast<unsigned>(instrument.envelope.size()));
    bytes.U8(0);
    // A negative sustain point is stored as 0, and the sustain flag is left off below.
    bytes.U8(static_cast<unsigned>(std::max(0, instrument.sustainPoint)));
    bytes.U8(0); // volume loop start
    bytes.U8(0); // volume loop end
    bytes.Zeros(3); // panning sustain and loop
    uint8_t volumeType = 0;
    if (!instrument.envelope.empty()) volumeType |= kEnvelopeOn;
    if (instrument.sustainPoint >= 0) volumeType |= kEnvelopeSustain;
    bytes.U8(volumeType);
    bytes.U8(0); // panning type
    bytes.U8(0); // vibrato wave: sine
    bytes.U8(static_cast<unsigned>(instrument.vibratoSweep));
    bytes.U8(static_cast<unsigned>(instrument.vibratoDepth));
    bytes.U8(static_cast<unsigned>(instrument.vibratoRate));
    bytes.U16(static_cast<unsigned>(instrument.fadeout));
    // The fields so far take 241 bytes; the remaining 22 up to 263 are zeros.
    bytes.Zeros(start + kInstrumentHeaderSize - bytes.Size());

    // Tuning: the rate at C-4 as a whole number of semitones from 8363 Hz plus a finetune.
    const double semitones = kSemitonesPerOctave * std::log2(instrument.rateAtMiddleC / kMiddleCRate);
    // Example: a rate of 22050 at C-4 is 12·log2(22050/8363) ≈ 16.78 semitones, so the relative
    // note is 17 and the finetune is round(−0.216·128) = −28.
    int relative = static_cast<int>(std::lround(semitones));
    int finetune = static_cast<int>(std::lround((semitones - relative) * kFinetuneSteps));
    // The finetune must fit a signed byte.
    finetune = std::clamp(finetune, -kFinetuneSteps, kFinetuneSteps - 1);
    const uint32_t frameBytes = sizeof(int16_t);
    // Length and loop points are stored in bytes, two per frame for 16-bit data.
    bytes.U32(static_cast<uint32_t>(instrument.sample.size()) * frameBytes);
    bytes.U32(instrument.loopStart * frameBytes);
    bytes.U32(instrument.loopLength * frameBytes);
    bytes.U8(static_cast<unsigned>(instrument.volume));
    bytes.U8(static_cast<uint8_t>(static_cast<int8_t>(finetune)));
    bytes.U8((instrument.loopLength > 0 ? kForwardLoop : 0) | kSixteenBit);
    bytes.U8(static_cast<unsigned>(instrument.pan));
    bytes.U8(static_cast<uint8_t>(static_cast<int8_t>(relative)));
    bytes.U8(0);
    bytes.Text(instrument.name, kInstrumentNameLength);
    // Sample data is stored as the difference to the previous sample.
    int16_t previous = 0;
    for (int16_t value : instrument.sample) {
        // The difference wraps in 16 bits: samples 100, 300, −200 are stored as 100, 200, −500.
        bytes.U16(static_cast<uint16_t>(value - previous));
        previous = value;
    }
}

} // namespace

std::vector<uint8_t> WriteXm(const XmModule& module) {
    if (module.channels < 1 || module.channels > kMaxChannels)
        throw std::runtime_error("a module has 1 to 32 channels");
    // The order table holds at most 256 entries and must name at least one pattern.
    if (module.order.empty() || module.order.size() > kOrderTableSize)
        throw std::runtime_error("a module plays 1 to 256 patterns in order");
    for (int pattern : module.order)
        if (pattern < 0 || pattern >= static_cast<int>(module.patterns.size()))
            throw std::runtime_error("the order names a pattern that does not exist");
    Bytes bytes;
    bytes.Text(kSignature, sizeof kSignature - 1);
    bytes.Text(module.title, kTitleLength);
    bytes.U8(kNameEnd);
    bytes.Text(kTrackerName, kTitleLength);
    bytes.U16(kVersion);
    bytes.U32(kHeaderSize);
    bytes.U16(static_cast<unsigned>(module.order.size()));
    bytes.U16(static_cast<unsigned>(module.restart));
    bytes.U16(static_cast<unsigned>(module.channels));
    bytes.U16(static_cast<unsigned>(module.patterns.size()));
    bytes.U16(static_cast<unsigned>(module.instruments.size()));
    bytes.U16(kLinearFrequencies);
    bytes.U16(static_cast<unsigned>(module.speed));
    bytes.U16(static_cast<unsigned>(module.bpm));
    // Unused order slots are written as pattern 0.
    for (size_t i = 0; i < kOrderTableSize; ++i)
        bytes.U8(i < module.order.size() ? static_cast<unsigned>(module.order[i]) : 0);
    // Patterns follow the order table, and instruments follow all patterns; each block carries its
    // own sizes.
    for (const XmPattern& pattern : module.patterns) WritePattern(bytes, pattern, module.channels);
    for (const XmInstrument& instrument : module.instruments) WriteInstrument(bytes, instrument);
    return std::move(bytes.Out());
}
