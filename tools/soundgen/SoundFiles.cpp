// Writes generated sounds as mono 16-bit wave files or ".cas" sample files.
#include "SoundFiles.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "imx/CasFormat.h"

namespace {

// The plainest wave file: the format chunk of 16 bytes and the data chunk right behind it,
// which is the layout the game's sound manager reads at fixed offsets.
#pragma pack(push, 1)
struct WaveHeader {
    // Fills a fixed 44-byte wave header or a ".cas" header for mono 16-bit samples and passes it,
    // with the raw samples, to Write. Write creates or truncates the file, writes the header and
    // then the data, and throws if the stream failed at any point. WriteBytes uses the same path
    // with an empty header, so a prepared byte buffer is stored unchanged.
    char riff[4];
    uint32_t riffSize;
    char wave[4];
    char fmt[4];
    uint32_t fmtSize;
    uint16_t format;
    uint16_t channels;
    uint32_t rate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bits;
    char data[4];
    uint32_t dataSize;
};
#pragma pack(pop)
// The asserts pin the packed layout, so each field sits at the byte offset a wave reader expects,
// with no padding between fields.
static_assert(sizeof(WaveHeader) == 44);
static_assert(offsetof(WaveHeader, fmtSize) == 16);
static_assert(offsetof(WaveHeader, channels) == 22);
static_assert(offsetof(WaveHeader, rate) == 24);
static_assert(offsetof(WaveHeader, bits) == 34);
static_assert(offsetof(WaveHeader, dataSize) == 40);

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kSampleBits = 16;
constexpr uint32_t kFmtChunkSize = 16;
constexpr uint32_t kRiffFormSize = 4; // "WAVE" counts towards the RIFF size

void Write(const std::string& path, const void* header, size_t headerSize, const void* data,
           size_t dataSize) {
    // Opening and the two writes are not checked one by one: a failed stream stays failed, so the
    // single good() test afterwards catches a failure at any step.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(header), static_cast<std::streamsize>(headerSize));
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(dataSize));
    if (!file.good()) throw std::runtime_error("cannot write " + path);
}

} // namespace

void WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    WaveHeader header{};
    std::memcpy(header.riff, "RIFF", 4);
    // The RIFF size counts everything after its own field: 4 for "WAVE", the 32 header bytes from
    // "fmt " on, and the data. For 1000 samples that is 36 + 2000 = 2036, the file size minus 8.
    header.riffSize = kRiffFormSize + (sizeof header - offsetof(WaveHeader, fmt)) + dataSize;
    std::memcpy(header.wave, "WAVE", 4);
    std::memcpy(header.fmt, "fmt ", 4);
    header.fmtSize = kFmtChunkSize;
    header.format = kPcmFormat;
    header.channels = 1;
    header.rate = static_cast<uint32_t>(rate);
    // Each mono 16-bit frame is 2 bytes, so 22050 Hz gives 44100 bytes per second.
    header.byteRate = static_cast<uint32_t>(rate) * sizeof(int16_t);
    header.blockAlign = sizeof(int16_t);
    header.bits = kSampleBits;
    std::memcpy(header.data, "data", 4);
    header.dataSize = dataSize;
    Write(path, &header, sizeof header, samples.data(), dataSize);
}

void WriteCasFile(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    CasHeader header{};
    std::memcpy(header.magic, kCasMagic, sizeof kCasMagic);
    header.rate = static_cast<uint32_t>(rate);
    header.bits = kSampleBits;
    header.channels = 1;
    header.frames = static_cast<uint32_t>(samples.size());
    // The header must account for exactly the bytes that follow it; when it does not, the file is
    // not written at all.
    if (CasSampleBytes(header) != samples.size() * sizeof(int16_t))
        throw std::runtime_error(path + ": the sound does not fit a sample file");
    Write(path, &header, sizeof header, samples.data(), samples.size() * sizeof(int16_t));
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A header size of zero writes nothing before the data, so the bytes go out unchanged.
    Write(path, bytes.data(), 0, bytes.data(), bytes.size());
}
