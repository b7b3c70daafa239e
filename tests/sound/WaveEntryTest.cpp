// The sound archive's wave entries: the header fields read at fixed offsets, never past the
// entry, and what the sound manager makes of short, lying or stereo entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "support/AudioProbe.h"
#include "imx/Imix.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "sound/USound.h"
#include "sound/WaveEntry.h"
#include "support/Harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the value's bytes in host order at offset at. The vector must already reach at + 4, or at
// + 2 for PutU16.
void PutU32(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
void PutU16(Bytes& bytes, size_t at, uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); }

// A plain mono 16-bit wave file: the format chunk (16 bytes) and the data chunk behind it.
Bytes Wave(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels = 1) {
    Bytes bytes(44, 0);
    std::memcpy(bytes.data(), "RIFF", 4);
    PutU32(bytes, 4, static_cast<uint32_t>(36 + samples.size() * 2));
    std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
    PutU32(bytes, 16, 16);
    PutU16(bytes, 20, 1);
    PutU16(bytes, 22, channels);
    PutU32(bytes, 24, rate);
    PutU32(bytes, 28, rate * 2 * channels);
    PutU16(bytes, 32, static_cast<uint16_t>(2 * channels));
    PutU16(bytes, 34, 16);
    std::memcpy(bytes.data() + 36, "data", 4);
    PutU32(bytes, 40, static_cast<uint32_t>(samples.size() * 2));
    for (int16_t sample : samples) {
        bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
    return bytes;
}

TEST(WaveEntry, FieldsAreReadAtTheirOffsetsAndNeverTrustedPastTheEntry) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        bool readable;
    };
    // The plain entry is 244 bytes, 44 of header and 200 of data. A claim of 202 ends at 246, past
    // the entry. A format chunk of 220 bytes ends at 240, leaving four of the next chunk's eight
    // header bytes. Cutting at 30 ends inside the format chunk, and cutting at 42 splits the data
    // length at 40 to 43.
    const Case cases[] = {
        {"a plain entry", [](Bytes&) {}, true},
        {"data chunk claims two bytes more", [](Bytes& b) { PutU32(b, 40, 202); }, false},
        {"data chunk claims less (the rest is ignored)", [](Bytes& b) { PutU32(b, 40, 100); }, true},
        {"format chunk longer than the entry", [](Bytes& b) { PutU32(b, 16, 0xFFFFFFF0u); }, false},
        {"format chunk reaching just past the data length", [](Bytes& b) { PutU32(b, 16, 220); },
         false},
        {"cut inside the header", [](Bytes& b) { b.resize(30); }, false},
        {"cut before the data length", [](Bytes& b) { b.resize(42); }, false},
        {"rate 0", [](Bytes& b) { PutU32(b, 24, 0); }, false},
        {"rate beyond 16 bits", [](Bytes& b) { PutU32(b, 24, 70000); }, false},
    };
    const Bytes plain = Wave(std::vector<int16_t>(100, 5), 11025);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes entry = plain;
        c.change(entry);
        WaveEntryFormat format;
        EXPECT_EQ(ReadWaveEntry(entry.data(), entry.size(), format), c.readable);
    }
    WaveEntryFormat format;
    ASSERT_TRUE(ReadWaveEntry(plain.data(), plain.size(), format));
    EXPECT_EQ(format.rate, 11025);
    EXPECT_TRUE(format.sixteenBit);
    EXPECT_FALSE(format.stereo);
    // The data starts right after the 44-byte header and holds 100 samples of two bytes each.
    EXPECT_EQ(format.dataOffset, 44u);
    EXPECT_EQ(format.dataBytes, 200u);
    // A null entry of size 0 is refused without being read.
    EXPECT_FALSE(ReadWaveEntry(nullptr, 0, format));
}

// A runtime folder of our own whose sound archive holds damaged entries.
class DamagedArchiveTest : public ::testing::Test {
  protected:
    // Entry 3 claims 2002 data bytes but holds 2000. Entry 7 claims a format chunk of 0x7FFFFFFF
    // bytes. Entry 5 is stereo, with left at +kLevel and right at −kLevel.
    static constexpr int kLying = 3;
    static constexpr int kHugeFormat = 7;
    static constexpr int kStereo = 5;
    static constexpr int16_t kLevel = 12000;

    void SetUp() override {
        HeadlessBackend::Options options;
        options.readStepMicros = 0;
        backend_ = &InstallHeadlessBackend(options);
        previousFolder_ = GetCurrentDirectory();
        // packtool writes sounds.dat into this subfolder, and InitSound reads the archive from it
        // under SoundProgramFolder.
        ASSERT_TRUE(CreateDirectory(folder_ / "audio"));
        std::string inputs;
        for (int entry = 1; entry <= kSoundEntryCount; ++entry) {
            Bytes wave = Wave(std::vector<int16_t>(1000, kLevel), 11025);
            if (entry == kLying) PutU32(wave, 40, 2002);
            if (entry == kHugeFormat) PutU32(wave, 16, 0x7FFFFFFF);
            if (entry == kStereo) {
                std::vector<int16_t> frames;
                for (int i = 0; i < 1000; ++i) {
                    frames.push_back(kLevel);
                    frames.push_back(-kLevel);
                }
                wave = Wave(frames, 11025, 2);
            }
            const std::string path = folder_ / ("e" + std::to_string(entry) + ".wav");
            ASSERT_TRUE(WriteFileAtomically(path, wave.data(), wave.size()));
            // Each path is quoted so the shell keeps paths with spaces whole.
            inputs += " \"" + path + "\"";
        }
        const std::string command = std::string("\"") + PELLORIN_TOOLS_DIR +
                                    "/packtool\" --sounds \"" + (folder_ / "audio/sounds.dat") +
                                    "\"" + inputs + " >\"" + (folder_ / "packtool.out") + "\" 2>&1";
        // The tool's combined output goes to packtool.out and is shown only if the tool fails.
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadTextFile(folder_ / "packtool.out");
        SoundProgramFolder = folder_.Path();
        GameState.simulation = 0;
        InitSound();
        SetEffectsVolume(9);
    }
    void TearDown() override {
        ShutdownSound();
        SoundProgramFolder.clear();
        SetCurrentDirectory(previousFolder_);
    }

    TempFolder folder_;
    HeadlessBackend* backend_ = nullptr;
    std::string previousFolder_;
};

TEST_F(DamagedArchiveTest, LyingEntriesGetNoSampleAndTheRestLoad) {
    for (int entry = 1; entry <= kSoundEntryCount; ++entry) {
        // Only the lying and huge-format entries lack a sample. The stereo entry loads.
        const bool damaged = entry == kLying || entry == kHugeFormat;
        EXPECT_EQ(EffectSamples[entry] == 0, damaged) << "entry " << entry;
    }
    // The sample files and the music are missing here: the library refuses them quietly.
    for (int file = 0; file < kSoundFileCount; ++file) EXPECT_EQ(FileSamples[file], 0);
    EXPECT_EQ(MusicModule, 0);
    // Number 202 plays entry 3, the lying one: nothing.
    PlaySound(202);
    // With no buffer, ImixActiveChannels serves only as a count.
    EXPECT_EQ(ImixActiveChannels(nullptr, 0), 0);
}

TEST_F(DamagedArchiveTest, AStereoEntryPlaysItsLeftChannel) {
    PlaySound(204); // entry 5 at volume 64
    // Marks the current frame count, at two samples per frame, before the 200 ms are rendered.
    const size_t from = backend_->AudioOutput().size() / 2;
    backend_->AdvanceMs(200);
    const AudioSpan heard = Span(backend_->AudioOutput(), from, backend_->AudioOutput().size() / 2);
    int lowest = 0;
    for (size_t i = 0; i < heard.Frames(); ++i) lowest = std::min(lowest, heard.At(i, kLeft));
    // The right channel is always −kLevel, so a lowest value of 0 shows none of it reached the
    // left output.
    EXPECT_EQ(lowest, 0);
    // Volume 64 of 128, amplified by half again: three quarters of the level.
    EXPECT_NEAR(Peak(heard, kLeft), kLevel * 0.75, 60);
    // A thousand frames at 11025 Hz last about 91 ms of output.
    size_t sounding = 0;
    for (size_t i = 0; i < heard.Frames(); ++i) sounding += heard.At(i, kLeft) != 0;
    // At an output rate of 44100 Hz, this would be 4000 sounding frames, within 8.
    EXPECT_NEAR(double(sounding), 1000.0 * backend_->AudioFrequency() / 11025, 8.0);
}

} // namespace
