// The mixer library, heard through the headless backend's rendered output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/AudioProbe.h"
#include "imx/CasFormat.h"
#include "imx/Imix.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "support/Harness.h"

namespace {

constexpr int kChannels = 10;
constexpr int kBufferMs = 5;
// This rate code is passed to `ImixInit`; codes 1 to 8 are accepted. With this one the device
// opens at `kOutputRate`, as the mixer restart test checks.
constexpr int kRateCode44100 = 8;
constexpr int kOutputRate = 44100;
// A pan of 128 is centred and a volume of 128 is full; the cases below show that 64 halves the
// output.
constexpr unsigned char kCentre = 128;
constexpr unsigned char kFull = 128;
// The window handle given to `ImixStartMixer`.
constexpr WindowHandle kWindow = 1;

// The frames an output of `ms` milliseconds holds.
constexpr size_t FramesIn(uint32_t ms) { return size_t{ms} * kOutputRate / 1000; }

class ImixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend_ = &InstallHeadlessBackend();
        ASSERT_TRUE(ImixInit(kChannels, kBufferMs, kRateCode44100));
        // Full separation is set so that a hard pan gives silence on the far side.
        ImixSetStereoSeparation(100);
        ASSERT_TRUE(ImixStartMixer(kWindow));
    }
    void TearDown() override { ImixUninit(); }

    // The output holds left and right values interleaved, so half its size is the number of frames
    // rendered so far.
    size_t Mark() const { return backend_->AudioOutput().size() / 2; }
    // What the mixer renders over the next `ms` milliseconds. Read it before listening again.
    AudioSpan Listen(uint32_t ms) {
        const size_t from = Mark();
        // Advancing the backend renders `ms` milliseconds of mixer output, and the span covers
        // only those new frames.
        backend_->AdvanceMs(ms);
        return Span(backend_->AudioOutput(), from, Mark());
    }

    static int Constant(int16_t value, unsigned long frames, unsigned short rate) {
        unsigned char* buffer = nullptr;
        // `ImixCreateSample` returns the handle and points `buffer` at storage for `frames` 16-bit
        // values, which the loop fills in native byte order.
        const int sample = ImixCreateSample(&buffer, frames, rate, true);
        for (unsigned long i = 0; i < frames; ++i) std::memcpy(buffer + 2 * i, &value, 2);
        return sample;
    }
    static int Tone(double hertz, unsigned short rate, unsigned long frames) {
        unsigned char* buffer = nullptr;
        const int sample = ImixCreateSample(&buffer, frames, rate, true);
        for (unsigned long i = 0; i < frames; ++i) {
            const auto value =
                static_cast<int16_t>(std::lround(12000 * std::sin(6.283185307179586 * hertz * i / rate)));
            std::memcpy(buffer + 2 * i, &value, 2);
        }
        return sample;
    }

    HeadlessBackend* backend_ = nullptr;
};

TEST_F(ImixTest, VolumePanSeparationAndGainsScaleTheSample) {
    struct Case {
        const char* name;
        unsigned char volume, pan, separation, fxVolume, amplification;
        int left, right;
    };
    // Volume and effects volume scale by value/128, effects volume above 128 acts as 128, and
    // amplification 2 is unity. For example, half volume gives 16000*64/128 = 8000, and
    // amplification 3 gives 8000*3/2 = 12000. At half separation the far side of a hard pan keeps
    // half its level.
    const Case cases[] = {
        {"full, centred", 128, 128, 100, 128, 2, 16000, 16000},
        {"half volume", 64, 128, 100, 128, 2, 8000, 8000},
        {"hard left", 128, 0, 100, 128, 2, 16000, 0},
        {"hard right", 128, 255, 100, 128, 2, 0, 16000},
        {"left at half separation", 128, 0, 50, 128, 2, 16000, 8000},
        {"left without separation", 128, 0, 0, 128, 2, 16000, 16000},
        {"half effects volume", 128, 128, 100, 64, 2, 8000, 8000},
        {"effects volume beyond full", 128, 128, 100, 200, 2, 16000, 16000},
        {"amplified by half again", 64, 128, 100, 128, 3, 12000, 12000},
        {"amplification 0", 128, 128, 100, 128, 0, 0, 0},
    };
    // Two seconds at its own rate, so the sample outlives every 50 ms listen. Each case stops it
    // before the next.
    const int sample = Constant(16000, 44100, 22050);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImixSetStereoSeparation(c.separation);
        ImixSetFXVolume(c.fxVolume);
        ImixSetFXAmplification(c.amplification);
        ASSERT_NE(ImixPlaySample(sample, c.volume, c.pan, 0), 0);
        const AudioSpan heard = Listen(50);
        // The middle frame is read to stay clear of the span's edges.
        EXPECT_EQ(heard.At(heard.Frames() / 2, kLeft), c.left);
        EXPECT_EQ(heard.At(heard.Frames() / 2, kRight), c.right);
        ImixStopAllSamples();
    }
}

TEST_F(ImixTest, FrequencyZeroPlaysAtTheSamplesOwnRateAndOthersResample) {
    struct Case {
        unsigned short frequency;
        double pitch;
    };
    // A 441 Hz tone recorded at 22050 Hz.
    const Case cases[] = {{0, 441}, {22050, 441}, {11025, 220.5}, {44100, 882}, {33075, 661.5}};
    const int tone = Tone(441, 22050, 22050 * 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        ASSERT_NE(ImixPlaySample(tone, kFull, kCentre, c.frequency), 0);
        // The tolerance is 0.2% of the expected pitch.
        EXPECT_NEAR(ZeroCrossingFrequency(Listen(200), kOutputRate), c.pitch, c.pitch * 0.002);
        ImixStopAllSamples();
    }
}

TEST_F(ImixTest, FrequencyDecidesHowLongASampleLasts) {
    const int sample = Constant(10000, 2205, 22050); // 100 ms at its own rate
    for (unsigned short frequency : {0, 44100}) {
        SCOPED_TRACE(frequency);
        ImixPlaySample(sample, kFull, kCentre, frequency);
        const AudioSpan heard = Listen(300);
        size_t sounding = 0;
        for (size_t i = 0; i < heard.Frames(); ++i) sounding += heard.At(i, kLeft) != 0;
        // At 44100 the 2205 frames last 50 ms, which is `FramesIn(50)` = 2205 output frames. At
        // its own rate they last 100 ms, which is 4410 frames.
        const size_t expected = frequency == 0 ? FramesIn(100) : FramesIn(50);
        EXPECT_NEAR(double(sounding), double(expected), 2.0);
        // Once the sample ends, its channel is free again.
        EXPECT_EQ(ImixActiveChannels(nullptr, 0), 0);
    }
}

TEST_F(ImixTest, SlideGlidesInAStraightLineAndLandsOnItsTarget) {
    const int tone = Tone(441, 22050, 22050 * 3);
    // The slide starts at 22050, which gives 441 Hz, and goes to 44100, which gives 882 Hz, over
    // 400 ms.
    const int channel = ImixPlaySample(tone, kFull, kCentre, 22050);
    ASSERT_TRUE(ImixSlideChannel(channel, 44100, 400, 0));
    ImixChannelState state;
    ASSERT_EQ(ImixActiveChannels(&state, 1), 1);
    EXPECT_EQ(state.slideTarget, 44100u);

    const AudioSpan heard = Listen(600);
    // Around 10 ms, 200 ms and 500 ms: on the way, half way, and arrived.
    EXPECT_NEAR(ZeroCrossingFrequency(Part(heard, 0, FramesIn(20)),
                                      kOutputRate),
                452, 6);
    EXPECT_NEAR(ZeroCrossingFrequency(Part(heard, FramesIn(190), FramesIn(210)),
                                      kOutputRate),
                661.5, 6);
    EXPECT_NEAR(ZeroCrossingFrequency(Part(heard, FramesIn(450), FramesIn(550)),
                                      kOutputRate),
                882, 2);
    ASSERT_EQ(ImixActiveChannels(&state, 1), 1);
    EXPECT_EQ(state.frequency, 44100u);
    // Once the target is reached, the frequency holds the target and `slideTarget` returns to 0.
    EXPECT_EQ(state.slideTarget, 0u);
}

TEST_F(ImixTest, SlideWaitsForItsDelayAndAZeroDurationJumps) {
    const int tone = Tone(441, 22050, 22050 * 2);
    const int channel = ImixPlaySample(tone, kFull, kCentre, 0);
    // Duration 0 with a 100 ms delay: the pitch stays at 441 Hz for the first 100 ms and then
    // jumps to 220.5 Hz.
    ASSERT_TRUE(ImixSlideChannel(channel, 11025, 0, 100));
    const AudioSpan heard = Listen(300);
    EXPECT_NEAR(ZeroCrossingFrequency(Part(heard, FramesIn(10), FramesIn(90)),
                                      kOutputRate),
                441, 1);
    EXPECT_NEAR(ZeroCrossingFrequency(Part(heard, FramesIn(120), FramesIn(280)),
                                      kOutputRate),
                220.5, 1);
}

TEST_F(ImixTest, SumsSaturateInsteadOfWrapping) {
    const int high = Constant(30000, 22050, 22050);
    const int low = Constant(-30000, 22050, 22050);
    ImixPlaySample(high, kFull, kCentre, 0);
    ImixPlaySample(high, kFull, kCentre, 0);
    AudioSpan heard = Listen(50);
    // 30000 + 30000 stops at 32767 instead of wrapping to a negative value.
    EXPECT_EQ(heard.At(heard.Frames() / 2, kLeft), 32767);
    EXPECT_EQ(heard.At(heard.Frames() / 2, kRight), 32767);
    ImixStopAllSamples();

    ImixPlaySample(low, kFull, kCentre, 0);
    ImixPlaySample(low, kFull, kCentre, 0);
    heard = Listen(50);
    // On the negative side the sum stops at -32768.
    EXPECT_EQ(heard.At(heard.Frames() / 2, kLeft), -32768);
    ImixStopAllSamples();

    ImixSetFXAmplification(8); // four times: 16000 becomes 64000
    ImixPlaySample(Constant(16000, 22050, 22050), kFull, kCentre, 0);
    heard = Listen(50);
    EXPECT_EQ(heard.At(heard.Frames() / 2, kLeft), 32767);
}

TEST_F(ImixTest, HandleZeroAndUnknownHandlesAreIgnored) {
    const int sample = Constant(10000, 22050, 22050);
    // After this unload, `sample` is a stale handle, tested alongside 0, -1 and a number never
    // issued.
    ASSERT_TRUE(ImixUnloadSample(sample));
    for (int handle : {0, -1, sample, 987654}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(ImixPlaySample(handle, kFull, kCentre, 0), 0);
        EXPECT_FALSE(ImixSlideChannel(handle, 22050, 400, 0));
        EXPECT_FALSE(ImixUnloadSample(handle));
        EXPECT_FALSE(ImixUnloadModule(handle));
        EXPECT_FALSE(ImixPlayModule(handle, true));
    }
    // No module is playing, so stopping one fails.
    EXPECT_FALSE(ImixStopModule());
    EXPECT_EQ(Peak(Listen(50), kLeft), 0);
}

TEST_F(ImixTest, NothingWorksBeforeInitAndNothingBreaks) {
    ASSERT_TRUE(ImixUninit());
    // The pointer is set to a non-null value first, to show that a refused create clears it to
    // `nullptr`.
    unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ImixCreateSample(&buffer, 100, 22050, true), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(ImixLoadSample("missing.cas", 0), 0);
    EXPECT_FALSE(ImixStartMixer(kWindow));
    EXPECT_EQ(ImixPlaySample(1, kFull, kCentre, 0), 0);
    EXPECT_FALSE(ImixStopAllSamples());
    EXPECT_FALSE(ImixStopMixer());
    // A second uninit, without an init in between, fails.
    EXPECT_FALSE(ImixUninit());
    // The volume setters are still tolerated before init.
    ImixSetFXVolume(64);
    ImixSetMusicVolume(64);
}

TEST_F(ImixTest, InitRefusesValuesOutsideItsRangesAndASecondInit) {
    ASSERT_TRUE(ImixUninit());
    struct Case {
        int channels, bufferMs, rateCode;
        bool accepted;
    };
    // Accepted ranges: 1 to 32 channels, 5 to 500 ms of buffer, and rate codes 1 to 8. Each value
    // just outside a range is refused.
    const Case cases[] = {{10, 50, 8, true}, {1, 5, 1, true},   {32, 500, 8, true},
                          {0, 50, 8, false}, {33, 50, 8, false}, {10, 4, 8, false},
                          {10, 501, 8, false}, {10, 50, 0, false}, {10, 50, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.bufferMs << " " << c.rateCode);
        EXPECT_EQ(ImixInit(c.channels, c.bufferMs, c.rateCode), c.accepted);
        if (c.accepted) {
            // An init while the mixer is already initialised is refused.
            EXPECT_FALSE(ImixInit(c.channels, c.bufferMs, c.rateCode));
            ImixUninit();
        }
    }
}

TEST_F(ImixTest, WhenEveryChannelIsBusyTheOneNearestItsEndMakesWay) {
    ImixUninit();
    // Re-initialised with only three channels, so that a fourth sample finds every channel busy.
    ASSERT_TRUE(ImixInit(3, kBufferMs, kRateCode44100));
    ASSERT_TRUE(ImixStartMixer(kWindow));
    const int sample = Constant(1000, 22050, 22050); // one second at its own rate
    const int early = ImixPlaySample(sample, kFull, kCentre, 0);
    Listen(300);
    const int fast = ImixPlaySample(sample, kFull, kCentre, 44100); // done in half a second
    const int late = ImixPlaySample(sample, kFull, kCentre, 0);
    Listen(100);
    // Left to play: early 600 ms, fast 400 ms, late 900 ms.
    const int newest = ImixPlaySample(sample, kFull, kCentre, 0);
    EXPECT_NE(newest, 0);
    EXPECT_EQ(ImixActiveChannels(nullptr, 0), 3);
    // `fast`'s handle no longer names a playing channel, so the slide fails, while the other three
    // still work.
    EXPECT_FALSE(ImixSlideChannel(fast, 11025, 0, 0));
    for (int channel : {early, late, newest}) EXPECT_TRUE(ImixSlideChannel(channel, 22050, 0, 0));
}

TEST_F(ImixTest, UnloadingOrStoppingSilencesWhatPlays) {
    const int sample = Constant(10000, 44100, 22050);
    ImixPlaySample(sample, kFull, kCentre, 0);
    EXPECT_GT(Peak(Listen(20), kLeft), 0);
    // Unloading a sample that is playing silences it at once.
    ASSERT_TRUE(ImixUnloadSample(sample));
    EXPECT_EQ(Peak(Listen(20), kLeft), 0);

    ImixPlaySample(Constant(10000, 44100, 22050), kFull, kCentre, 0);
    ASSERT_TRUE(ImixStopAllSamples());
    EXPECT_EQ(Peak(Listen(20), kLeft), 0);
}

TEST_F(ImixTest, StoppingTheMixerClosesTheDeviceAndItCanStartAgain) {
    ASSERT_TRUE(ImixStopMixer());
    // Stopping the mixer closes the audio device, a second stop fails, and samples cannot play
    // until the mixer is started again.
    EXPECT_FALSE(backend_->AudioOpen());
    EXPECT_FALSE(ImixStopMixer());
    EXPECT_EQ(ImixPlaySample(Constant(100, 100, 22050), kFull, kCentre, 0), 0);
    ASSERT_TRUE(ImixStartMixer(kWindow));
    EXPECT_TRUE(backend_->AudioOpen());
    // The restart reopens the device at the output rate.
    EXPECT_EQ(backend_->AudioFrequency(), kOutputRate);
}

TEST(ImixDevice, StartFailsWithoutAnAudioDevice) {
    HeadlessBackend::Options options;
    options.audioAvailable = false;
    InstallHeadlessBackend(options);
    // Init needs no device and succeeds; starting the mixer is what fails.
    ASSERT_TRUE(ImixInit(kChannels, 50, kRateCode44100));
    EXPECT_FALSE(ImixStartMixer(kWindow));
    EXPECT_EQ(ImixPlaySample(0, kFull, kCentre, 0), 0);
    EXPECT_TRUE(ImixUninit());
}

// ---- ".cas" sample files ----

std::vector<uint8_t> CasFile(uint32_t rate, uint16_t bits, uint16_t channels, uint32_t frames,
                             const std::vector<uint8_t>& samples) {
    CasHeader header{};
    std::memcpy(header.magic, kCasMagic, sizeof kCasMagic);
    header.rate = rate;
    header.bits = bits;
    header.channels = channels;
    header.frames = frames;
    // The output is the header's bytes followed by the sample bytes, laid out as `CasHeader` is in
    // memory. The spoil cases below rely on rate at offset 4, bits at 8, channels at 10 and frames
    // at 12.
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

// 100 frames of a mono 16-bit constant.
std::vector<uint8_t> GoodCas() {
    std::vector<uint8_t> samples;
    for (int i = 0; i < 100; ++i) {
        const int16_t value = 20000;
        // Low byte first, so the 100 frames take 200 bytes after the header.
        samples.push_back(static_cast<uint8_t>(value & 0xFF));
        samples.push_back(static_cast<uint8_t>(value >> 8));
    }
    return CasFile(22050, 16, 1, 100, samples);
}

class CasFileTest : public ImixTest {
  protected:
    void SetUp() override {
        ImixTest::SetUp();
        // Each test runs in its own temporary folder with a Sounds directory, and `TearDown`
        // returns to the previous folder before the mixer is shut down.
        previous_ = GetCurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectory(folder_.Path()));
        ASSERT_TRUE(CreateDirectory("Sounds"));
    }
    void TearDown() override {
        SetCurrentDirectory(previous_);
        ImixTest::TearDown();
    }
    static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileAtomically("Sounds/" + name, bytes.data(), bytes.size()));
    }

    TempFolder folder_;
    std::string previous_;
};

TEST_F(CasFileTest, AValidFileLoadsThroughAnEnginePathAndPlays) {
    Write("good.cas", GoodCas());
    // A backslash path in different letter case still finds `Sounds/good.cas`.
    const int sample = ImixLoadSample("SOUNDS\\Good.CAS", 0);
    ASSERT_NE(sample, 0);
    ImixPlaySample(sample, kFull, kCentre, 0);
    // At full volume and centred, the stored 20000 comes out unchanged.
    EXPECT_EQ(Peak(Listen(20), kLeft), 20000);
}

TEST_F(CasFileTest, StereoEightBitFilesPlayEachSideUnsigned) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < 1000; ++i) {
        samples.push_back(192); // left: 64 above silence
        samples.push_back(64);  // right: 64 below
    }
    Write("stereo.cas", CasFile(22050, 8, 2, 1000, samples));
    const int sample = ImixLoadSample("Sounds\\stereo.cas", 0);
    ASSERT_NE(sample, 0);
    ImixPlaySample(sample, kFull, kCentre, 0);
    const AudioSpan heard = Listen(20);
    // 8-bit values are unsigned around 128 and scaled by 256: 192 gives 64*256 = 16384, and 64
    // gives -16384.
    EXPECT_EQ(heard.At(heard.Frames() / 2, kLeft), 64 * 256);
    EXPECT_EQ(heard.At(heard.Frames() / 2, kRight), -64 * 256);
}

TEST_F(CasFileTest, ShortLyingOrMalformedFilesGiveNoSample) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const auto setU32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
    };
    const auto setU16 = [](std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
        std::memcpy(bytes.data() + at, &value, 2);
    };
    // Each case spoils a fresh copy of the good file. A frame count of 101 against 200 data bytes
    // is refused, and so is a file one byte shorter or longer, so the size must match the header
    // exactly.
    const Case cases[] = {
        {"shorter than a header", [](auto& b) { b.resize(10); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"wrong magic", [](auto& b) { b[3] = '2'; }},
        {"rate too low", [&](auto& b) { setU32(b, 4, kCasMinRate - 1); }},
        {"rate too high", [&](auto& b) { setU32(b, 4, kCasMaxRate + 1); }},
        {"12 bits", [&](auto& b) { setU16(b, 8, 12); }},
        {"no channels", [&](auto& b) { setU16(b, 10, 0); }},
        {"three channels", [&](auto& b) { setU16(b, 10, 3); }},
        {"no frames", [&](auto& b) { setU32(b, 12, 0); }},
        {"absurd frame count", [&](auto& b) { setU32(b, 12, kCasMaxFrames + 1); }},
        {"claims a frame more than it holds", [&](auto& b) { setU32(b, 12, 101); }},
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte too many", [](auto& b) { b.push_back(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = GoodCas();
        c.spoil(bytes);
        Write("bad.cas", bytes);
        EXPECT_EQ(ImixLoadSample("Sounds\\bad.cas", 0), 0);
    }
    // A missing file and a null name both give 0.
    EXPECT_EQ(ImixLoadSample("Sounds\\missing.cas", 0), 0);
    EXPECT_EQ(ImixLoadSample(nullptr, 0), 0);
}

TEST_F(CasFileTest, TheOffsetPicksASampleInsideALargerFile) {
    // Seven junk bytes come before the `.cas` data.
    std::vector<uint8_t> bytes = {'j', 'u', 'n', 'k', '!', '!', '!'};
    const std::vector<uint8_t> cas = GoodCas();
    bytes.insert(bytes.end(), cas.begin(), cas.end());
    Write("bank.cas", bytes);
    // Only offset 7 lands on the header. Offsets 0 and 8 miss the magic, and 100000 lies past the
    // end of the file.
    EXPECT_NE(ImixLoadSample("Sounds\\bank.cas", 7), 0);
    EXPECT_EQ(ImixLoadSample("Sounds\\bank.cas", 0), 0);
    EXPECT_EQ(ImixLoadSample("Sounds\\bank.cas", 8), 0);
    EXPECT_EQ(ImixLoadSample("Sounds\\bank.cas", 100000), 0);
}

// ---- Module music ----

std::string ShippedMusic() { return RuntimeDir() + "/audio/music.imx"; }

TEST_F(ImixTest, TheShippedMusicPlaysAtItsVolumeAndStops) {
    const int music = ImixLoadModule(ShippedMusic().c_str(), 0);
    ASSERT_NE(music, 0);
    ASSERT_TRUE(ImixPlayModule(music, true));
    std::vector<int16_t> full;
    {
        const AudioSpan heard = Listen(1000);
        EXPECT_GT(Rms(heard, kLeft), 300.0);
        // The first second's left channel is kept to compare against the half-volume replay.
        for (size_t i = 0; i < heard.Frames(); ++i) full.push_back(heard.At(i, kLeft));
    }
    // The same second again from the start, at half the volume.
    ImixSetMusicVolume(64);
    // Playing the module again restarts it from the beginning, so each frame should be half of the
    // first run's, within 1.
    ASSERT_TRUE(ImixPlayModule(music, true));
    const AudioSpan half = Listen(1000);
    // The device renders whole buffers, so the two seconds may differ by one.
    const size_t frames = std::min(half.Frames(), full.size());
    ASSERT_GT(frames, FramesIn(900));
    // Every 97th frame is compared.
    for (size_t i = 0; i < frames; i += 97)
        EXPECT_NEAR(half.At(i, kLeft), full[i] / 2.0, 1.0) << "frame " << i;

    ASSERT_TRUE(ImixStopModule());
    EXPECT_EQ(Peak(Listen(50), kLeft), 0);
    EXPECT_TRUE(ImixUnloadModule(music));
    // An unloaded module's handle is refused.
    EXPECT_FALSE(ImixPlayModule(music, true));
}

TEST_F(CasFileTest, ModulesLoadFromAnOffsetAndGarbageIsRefused) {
    std::vector<uint8_t> module;
    ASSERT_TRUE(ReadWholeFile(ShippedMusic(), module));
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    bytes.insert(bytes.end(), module.begin(), module.end());
    Write("music.bin", bytes);
    EXPECT_NE(ImixLoadModule("Sounds\\music.bin", 5), 0);
    EXPECT_EQ(ImixLoadModule("Sounds\\music.bin", 0), 0);
    // An offset far past the end of the file is refused.
    EXPECT_EQ(ImixLoadModule("Sounds\\music.bin", 1u << 30), 0);

    std::vector<uint8_t> garbage(4000);
    // A fixed byte pattern that is not a module, so the load fails the same way on every run.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    Write("garbage.imx", garbage);
    EXPECT_EQ(ImixLoadModule("Sounds\\garbage.imx", 0), 0);
    EXPECT_EQ(ImixLoadModule("Sounds\\none.imx", 0), 0);
}

TEST_F(CasFileTest, AModuleCutShortPlaysWhatItHolds) {
    // The module player keeps what a truncated file still holds; that must play safely.
    std::vector<uint8_t> module;
    ASSERT_TRUE(ReadWholeFile(ShippedMusic(), module));
    // Only the first third of the module is kept.
    module.resize(module.size() / 3);
    Write("cut.imx", module);
    const int cut = ImixLoadModule("Sounds\\cut.imx", 0);
    ASSERT_NE(cut, 0);
    ASSERT_TRUE(ImixPlayModule(cut, true));
    // The cut module still renders the full two seconds of output without failing.
    EXPECT_GT(Listen(2000).Frames(), FramesIn(1900));
    EXPECT_TRUE(ImixUnloadModule(cut));
}

} // namespace
