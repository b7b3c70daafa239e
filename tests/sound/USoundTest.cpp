// The sound manager with the shipped sounds, heard through the headless backend's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Pellorin.h"
#include "imx/CasFormat.h"
#include "imx/Imix.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "resources/Files.h"
#include "services/Errors.h"
#include "sound/USound.h"
#include "sound/WaveEntry.h"
#include "support/AudioProbe.h"
#include "support/Harness.h"

namespace {

// Highest volume level. The effects test expects level 10 to sound like it, and the music test
// maps it to 96 of 128.
constexpr int kTopLevel = 9;
// Capacity of the buffer Channels() hands to ImixActiveChannels, so at most this many channel
// states are read back.
constexpr int kMaxChannels = 32;
constexpr unsigned long kCentre = 128;

// The own rate of every shipped effect, read from the files themselves.
struct ShippedRates {
    // Entries are numbered from 1 to kSoundEntryCount, so slot 0 stays unused and the array has
    // one extra element.
    uint32_t entry[kSoundEntryCount + 1] = {};
    // Indexed in the order of the file names in ReadShippedRates, the same index the table's kFile
    // rows use for FileSamples.
    uint32_t file[kSoundFileCount] = {};
};

// Failures are EXPECTs, not ASSERTs, so one unreadable entry or file still lets the rest be read,
// and the test that compares rates then fails on that row.
ShippedRates ReadShippedRates() {
    ShippedRates rates;
    const std::string audio = RuntimeDir() + "/audio/";
    // GetData reads from the pack opened here, so every entry is read between PackOpen and
    // PackClose.
    EXPECT_TRUE(PackOpen(audio + "sounds.dat", kPackSoundKey));
    for (int entry = 1; entry <= kSoundEntryCount; ++entry) {
        PackBuffer bytes;
        const uint32_t size = GetData(entry, bytes);
        WaveEntryFormat format;
        EXPECT_TRUE(size > 0 && ReadWaveEntry(bytes.get(), size, format)) << "entry " << entry;
        rates.entry[entry] = format.rate;
    }
    PackClose();
    // The position of each name is its file index: 0 for exp1.cas up to 3 for wow.cas.
    const char* files[kSoundFileCount] = {"exp1.cas", "exp2.cas", "exp3.cas", "wow.cas"};
    for (int file = 0; file < kSoundFileCount; ++file) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(audio + files[file], bytes));
        CasHeader header{};
        // A file shorter than a header leaves the zero-initialised header, so its rate reads as 0.
        if (bytes.size() >= sizeof header) std::memcpy(&header, bytes.data(), sizeof header);
        rates.file[file] = header.rate;
    }
    return rates;
}

// Each test gets a headless backend, the runtime folder as program folder, and sound initialised
// at the top levels. TearDown undoes this in reverse, restoring the working directory that
// InitSound moved, as InitLoadsEveryEffectSampleAndTheMusic shows.
class SoundTest : public ::testing::Test {
  protected:
    // Reading the clock leaves it where it is, so requests land on whole milliseconds.
    static HeadlessBackend::Options SteadyClock() {
        HeadlessBackend::Options options;
        options.readStepMicros = 0;
        return options;
    }
    void SetUp() override { Start(SteadyClock()); }
    void TearDown() override {
        ShutdownSound();
        SoundProgramFolder.clear();
        GameState.simulation = 0;
        SetCurrentDirectory(previousFolder_);
    }

    void Start(const HeadlessBackend::Options& options, bool initSound = true) {
        // The backend is installed before InitSound so the library finds its audio device, or its
        // absence.
        backend_ = &InstallHeadlessBackend(options);
        // Recorded before InitSound changes the current directory, so TearDown can go back.
        previousFolder_ = GetCurrentDirectory();
        SoundProgramFolder = RuntimeDir();
        GameState.simulation = 0;
        InstallGameHooks();
        if (!initSound) return;
        InitSound();
        SetEffectsVolume(kTopLevel);
        SetMusicVolume(kTopLevel);
    }

    // Output is counted in frames of two samples each, which is why the sample count is halved
    // here and in Listen.
    size_t Mark() const { return backend_->AudioOutput().size() / 2; }
    // Advancing the backend clock renders audio. The span covers only the frames produced during
    // these milliseconds.
    AudioSpan Listen(uint32_t ms) {
        const size_t from = Mark();
        backend_->AdvanceMs(ms);
        return Span(backend_->AudioOutput(), from, Mark());
    }
    std::vector<ImixChannelState> Channels() const {
        std::vector<ImixChannelState> states(kMaxChannels);
        // The library reports how many channels it filled, and the vector is shrunk to that count.
        states.resize(static_cast<size_t>(ImixActiveChannels(states.data(), kMaxChannels)));
        return states;
    }
    // The loudest the effect gets in its first 300 ms when requested now, and how many
    // channels it started.
    int PeakOfEffect(int number, size_t* started = nullptr) {
        // Waiting 10 ms after stopping puts any earlier request of the same number outside the 5
        // ms repeat window, so this request always starts.
        ImixStopAllSamples();
        backend_->AdvanceMs(10);
        PlaySound(number);
        if (started != nullptr) *started = Channels().size();
        return Peak(Listen(300), kLeft);
    }

    HeadlessBackend* backend_ = nullptr;
    std::string previousFolder_;
};

TEST_F(SoundTest, InitLoadsEveryEffectSampleAndTheMusic) {
    for (int entry = 1; entry <= kSoundEntryCount; ++entry)
        EXPECT_NE(EffectSamples[entry], 0) << "entry " << entry;
    for (int file = 0; file < kSoundFileCount; ++file)
        EXPECT_NE(FileSamples[file], 0) << "file " << file;
    EXPECT_NE(MusicModule, 0);
    EXPECT_EQ(GetCurrentDirectory(), SoundProgramFolder);
}

TEST_F(SoundTest, EveryNumberOfTheTablePlaysItsSampleAtItsVolumeAndFrequency) {
    enum { kEntry, kFile };
    struct Row {
        int number, kind, index, volume;
        unsigned long frequency; // 0: the sample's own rate
        unsigned long slideTo;
    };
    // Each row is number, sample kind, sample index, volume, start frequency and slide target. For
    // example, {32, kEntry, 17, 40, 10000, 6000} plays entry 17 at volume 40, starting at 10000 Hz
    // and gliding to 6000 Hz, while 33 glides the other way.
    const Row rows[] = {
        {10, kEntry, 14, 48, 9000, 0},    {11, kEntry, 15, 20, 9000, 0},
        {22, kEntry, 16, 40, 0, 0},       {23, kFile, 3, 40, 0, 0},
        {24, kEntry, 7, 40, 0, 0},        {26, kFile, 0, 60, 0, 0},
        {31, kEntry, 17, 40, 0, 0},       {32, kEntry, 17, 40, 10000, 6000},
        {36, kEntry, 17, 40, 10000, 6000}, {33, kEntry, 17, 40, 6000, 10000},
        {37, kEntry, 17, 40, 6000, 10000}, {34, kEntry, 11, 40, 0, 0},
        {35, kEntry, 18, 40, 7000, 0},    {38, kEntry, 18, 40, 10000, 0},
        {101, kEntry, 6, 30, 0, 0},       {102, kEntry, 2, 35, 0, 0},
        {103, kEntry, 4, 60, 0, 0},       {104, kEntry, 1, 50, 0, 0},
        {201, kEntry, 6, 45, 0, 0},       {202, kEntry, 3, 40, 0, 0},
        {203, kEntry, 4, 64, 0, 0},       {204, kEntry, 5, 64, 0, 0},
        {205, kEntry, 1, 64, 0, 0},       {206, kFile, 1, 40, 0, 0},
        {207, kFile, 2, 64, 0, 0},        {301, kEntry, 6, 64, 0, 0},
        {302, kEntry, 3, 50, 0, 0},       {303, kEntry, 4, 64, 0, 0},
        {304, kFile, 1, 45, 0, 0},        {401, kEntry, 13, 45, 25000, 0},
        {402, kEntry, 10, 42, 25000, 0},  {403, kEntry, 12, 42, 25000, 0},
        {404, kEntry, 9, 45, 25000, 0},
    };
    const ShippedRates rates = ReadShippedRates();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        // Every number in the table is distinct, so the 5 ms repeat guard never refuses a row and
        // no clock advance is needed between rows.
        ImixStopAllSamples();
        PlaySound(row.number);
        const std::vector<ImixChannelState> channels = Channels();
        // ASSERT stops the loop at the first number that starts no channel or several, and
        // SCOPED_TRACE names that number.
        ASSERT_EQ(channels.size(), 1u);
        const bool entry = row.kind == kEntry;
        EXPECT_EQ(channels[0].sample, entry ? EffectSamples[row.index] : FileSamples[row.index]);
        EXPECT_EQ(channels[0].volume, row.volume);
        EXPECT_EQ(channels[0].pan, kCentre);
        const unsigned long ownRate = entry ? rates.entry[row.index] : rates.file[row.index];
        EXPECT_EQ(channels[0].frequency, row.frequency != 0 ? row.frequency : ownRate);
        EXPECT_EQ(channels[0].slideTarget, row.slideTo);
    }
}

TEST_F(SoundTest, NumbersOutsideTheTablePlayNothing) {
    // The list covers gaps inside the table (25, 27 to 29, 40), numbers below 10 and past 404, and
    // negative and large values.
    for (int number : {0, 1, 25, 27, 28, 29, 40, 501, 1024, 1025, -1, 99999}) {
        PlaySound(number);
        EXPECT_TRUE(Channels().empty()) << number;
    }
    EXPECT_EQ(Peak(Listen(100), kLeft), 0);
}

TEST_F(SoundTest, TheSameNumberDoesNotStartTwiceWithin5Ms) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> requests; // (ms after the first, number)
        size_t plays;
    };
    const Case cases[] = {
        {"4 ms apart", {{0, 201}, {4, 201}}, 1},
        {"5 ms apart", {{0, 201}, {5, 201}}, 1},
        {"6 ms apart", {{0, 201}, {6, 201}}, 2},
        {"a refused request does not restart the wait", {{0, 201}, {4, 201}, {6, 201}}, 2},
        {"different numbers at once", {{0, 201}, {0, 202}, {0, 101}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImixStopAllSamples();
        // 100 ms clears the previous case's plays of 201 from the repeat window.
        backend_->AdvanceMs(100);
        const uint32_t start = backend_->NowMs();
        for (const auto& [at, number] : c.requests) {
            // Reading the clock moves it on a little; land on the requested millisecond.
            if (backend_->NowMs() < start + at) backend_->AdvanceMs(start + at - backend_->NowMs());
            PlaySound(number);
        }
        // In the refused case, 201 plays at 0, is refused at 4, and plays again at 6 because the
        // wait counts from 0, not from 4, giving 2.
        EXPECT_EQ(Channels().size(), c.plays);
    }
    // And it is heard.
    ImixStopAllSamples();
    backend_->AdvanceMs(100);
    PlaySound(201);
    // A peak above 1000 shows the started channel is actually heard, not just registered.
    EXPECT_GT(Peak(Listen(100), kLeft), 1000);
}

TEST_F(SoundTest, EffectsVolumeFollowsTheLevelAndLevelZeroSkipsEverything) {
    const int full = PeakOfEffect(201);
    ASSERT_GT(full, 1000);
    struct Case {
        int level;
        double share; // of the level-9 loudness
    };
    // (level − 1) × 16 of 128; levels outside 1 to 9 take the nearest end of the range.
    const Case cases[] = {{9, 1.0}, {5, 0.5}, {2, 0.125}, {1, 0.0}, {10, 1.0}, {-3, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetEffectsVolume(c.level);
        size_t started = 0;
        // A tolerance of 2 sample units absorbs rounding in the volume scaling.
        EXPECT_NEAR(PeakOfEffect(201, &started), full * c.share, 2.0);
        EXPECT_EQ(started, 1u); // silent or not, it is requested
    }
    // Level 0, unlike the silent level 1, refuses the request outright, so no channel appears.
    SetEffectsVolume(0);
    ImixStopAllSamples();
    PlaySound(201);
    EXPECT_TRUE(Channels().empty());
}

TEST_F(SoundTest, MusicVolumeFollowsTheLevelUpTo96) {
    // The first second of the music at the library's full volume, then at the levels.
    ImixSetMusicVolume(128);
    PlayMusic();
    std::vector<int16_t> reference;
    {
        const AudioSpan heard = Listen(1000);
        ASSERT_GT(Rms(heard, kLeft), 300.0);
        for (size_t i = 0; i < heard.Frames(); ++i) reference.push_back(heard.At(i, kLeft));
    }
    struct Case {
        int level;
        double share; // (level − 1) × 12 of 128
    };
    // Level 9 gives 8 × 12 = 96, level 5 gives 4 × 12 = 48, and level 1 gives 0.
    for (const Case& c : {Case{9, 96.0 / 128}, Case{5, 48.0 / 128}, Case{1, 0.0}}) {
        SCOPED_TRACE(c.level);
        SetMusicVolume(c.level);
        PlayMusic();
        const AudioSpan heard = Listen(1000);
        // The device renders whole buffers, so the two seconds differ in length by a buffer.
        const size_t frames = std::min(heard.Frames(), reference.size());
        // At least half a second of frames must overlap for the comparison to mean anything.
        ASSERT_GT(frames, size_t(backend_->AudioFrequency() / 2));
        // Every 101st frame is compared, with one unit of tolerance for rounding.
        for (size_t i = 0; i < frames; i += 101)
            ASSERT_NEAR(heard.At(i, kLeft), reference[i] * c.share, 1.0) << "frame " << i;
    }
    StopMusic();
    EXPECT_EQ(Peak(Listen(100), kLeft), 0);
}

TEST_F(SoundTest, BonusGlidesGoDownAndUpInPitch) {
    struct Case {
        int number;
        double ratio; // pitch at the start over pitch after the glide
    };
    // Number 32 expects 10000/6000 ≈ 1.667 ± 0.1, and 33 expects 0.6 ± 0.036, both with 6%
    // tolerance.
    for (const Case& c : {Case{32, 10000.0 / 6000}, Case{33, 6000.0 / 10000}}) {
        SCOPED_TRACE(c.number);
        ImixStopAllSamples();
        backend_->AdvanceMs(10);
        PlaySound(c.number);
        const AudioSpan heard = Listen(500);
        const int rate = backend_->AudioFrequency();
        // Pitch is measured in the first 30 ms and again between 420 and 470 ms, searching 200 to
        // 1600 Hz.
        const double early = DominantFrequency(Part(heard, 0, rate * 30 / 1000), rate, 200, 1600, 2);
        const double late =
            DominantFrequency(Part(heard, rate * 420 / 1000, rate * 470 / 1000), rate, 200, 1600, 2);
        ASSERT_GT(late, 0);
        // The first window hears the first few percent of the glide already.
        EXPECT_NEAR(early / late, c.ratio, c.ratio * 0.06);
    }
}

TEST_F(SoundTest, NothingPlaysWhileTheGameSimulates) {
    GameState.simulation = 1;
    PlaySound(201);
    EXPECT_TRUE(Channels().empty());
    // The simulated request did not count as a play.
    GameState.simulation = 0;
    // Played at the same clock reading, this request would be refused if the simulated one had
    // started the 5 ms wait.
    PlaySound(201);
    EXPECT_EQ(Channels().size(), 1u);
}

TEST_F(SoundTest, AFailedLibraryLeavesTheGameSilentAndWorking) {
    ShutdownSound();
    // The library is already taken, so the manager's ImixInit fails.
    ASSERT_TRUE(ImixInit(10, 50, 8));
    InitSound();
    for (int entry = 1; entry <= kSoundEntryCount; ++entry) EXPECT_EQ(EffectSamples[entry], 0);
    EXPECT_EQ(MusicModule, 0);
    SetEffectsVolume(kTopLevel);
    SetMusicVolume(kTopLevel);
    PlayMusic();
    for (int number : {10, 24, 201, 207, 401}) PlaySound(number);
    EXPECT_TRUE(Channels().empty());
    // The backend never opened its audio device.
    EXPECT_FALSE(backend_->AudioOpen());
    StopMusic();
}

TEST_F(SoundTest, WithoutAnAudioDeviceNothingLoadsAndNothingBreaks) {
    ShutdownSound();
    HeadlessBackend::Options options = SteadyClock();
    options.audioAvailable = false;
    // A fresh backend without audio replaces the one from SetUp before sound is initialised again.
    Start(options);
    for (int entry = 1; entry <= kSoundEntryCount; ++entry) EXPECT_EQ(EffectSamples[entry], 0);
    for (int file = 0; file < kSoundFileCount; ++file) EXPECT_EQ(FileSamples[file], 0);
    PlayMusic();
    PlaySound(201);
    EXPECT_TRUE(Channels().empty());
    StopMusic();
}

TEST_F(SoundTest, AMissingProgramFolderIsAnInputOutputError) {
    ShutdownSound();
    SoundProgramFolder = RuntimeDir() + "/no such folder";
    // InitSound reports the absent folder by throwing EInOutError.
    EXPECT_THROW(InitSound(), EInOutError);
}

} // namespace
