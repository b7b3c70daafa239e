// The functions of the mixer library: handles, sample and module files, the audio device and
// the settings, around the mixing core.
#include "imx/Imix.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>

#include "imx/CasFormat.h"
#include "imx/ImixMixer.h"
#include "platform/Backend.h"
#include "platform/kernel.h"

namespace {

// These are the limits ImixInit puts on the device buffer length, in ms.
constexpr int kMinBufferMs = 5;
constexpr int kMaxBufferMs = 500;
constexpr int kMinRateCode = 1;
constexpr int kMaxRateCode = 8;
// Rate code n gives n × 11025 / 2 Hz: code 1 gives 5512, code 4 gives 22050 and code 8 gives
// 44100.
constexpr int kRateStepTwice = 11025; // the rate code counts steps of 5512.5 Hz
// The device's actual rate must lie between this and kMixMaxFrequency, or the start is undone.
constexpr int kMinDeviceRate = 4000;
constexpr int kStereo = 2;
// This is the largest sample that can be created, in frames, and the same limit a .cas file has.
constexpr unsigned long kMaxCreatedFrames = 1ul << 24;
// A module that runs more than 64 MiB from the offset is refused before anything is read.
constexpr int64_t kMaxModuleBytes = 64ll << 20;
constexpr uint64_t kMillisecondsPerSecond = 1000;

// playerStarted records whether xmp_start_player succeeded, so xmp_end_player runs only on a
// started player.
struct Module {
    int handle = 0;
    xmp_context context = nullptr;
    bool playerStarted = false;
};

// What only the program's thread touches.
struct Library {
    bool initialised = false;
    // This is true while the audio device is open and its callback may run; AudioLock locks only
    // then.
    bool running = false;
    int bufferMs = 0;
    int lastHandle = 0;
    int lastChannelId = 0;
    // Samples and modules share one handle space, as NextHandle checks both maps, and each map
    // owns its entries.
    std::unordered_map<int, std::unique_ptr<MixSample>> samples;
    std::unordered_map<int, std::unique_ptr<Module>> modules;
    // This is the module whose context the mixer plays, or null. It points into modules, so it is
    // cleared before that entry is removed.
    Module* current = nullptr;
};

// The audio callback reads this through MixOutput, so changes to it go through AudioLock.
MixerState Mixer;
Library Lib;

// Holds the device lock while the mixer's shared state changes; nothing to hold while no
// device runs.
class AudioLock {
  public:
    // Whether to lock is fixed at construction, so the destructor unlocks exactly when the
    // constructor locked.
    AudioLock() : locked_(Lib.running) {
        if (locked_) CurrentBackend().LockAudio();
    }
    ~AudioLock() {
        if (locked_) CurrentBackend().UnlockAudio();
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

  private:
    bool locked_;
};

// Handles count up and skip those in use, so a handle released long ago is not mistaken for a
// new sample or module.
int NextHandle() {
    do {
        // After INT_MAX comes 1, so handles are always positive and 0 can stand for failure. The
        // loop skips handles that are still held.
        Lib.lastHandle = Lib.lastHandle == INT_MAX ? 1 : Lib.lastHandle + 1;
    } while (Lib.samples.count(Lib.lastHandle) != 0 || Lib.modules.count(Lib.lastHandle) != 0);
    return Lib.lastHandle;
}

int NextChannelId() {
    // Ids are not checked for reuse. FindChannel finds only a channel that is still sounding, so
    // the id of a finished sound matches nothing.
    Lib.lastChannelId = Lib.lastChannelId == INT_MAX ? 1 : Lib.lastChannelId + 1;
    return Lib.lastChannelId;
}

MixSample* FindSample(int handle) {
    const auto found = Lib.samples.find(handle);
    return found == Lib.samples.end() ? nullptr : found->second.get();
}

Module* FindModule(int handle) {
    const auto found = Lib.modules.find(handle);
    return found == Lib.modules.end() ? nullptr : found->second.get();
}

// The sounding channel with this id; the caller holds the lock.
MixChannel* FindChannel(int id) {
    // Ids start at 1, so 0 and negative ids never match, and a free channel (null sample) is never
    // returned.
    if (id <= 0) return nullptr;
    for (int c = 0; c < Mixer.channelCount; ++c) {
        MixChannel& channel = Mixer.channels[c];
        if (channel.sample != nullptr && channel.id == id) return &channel;
    }
    return nullptr;
}

void DetachMusic() {
    if (Lib.current == nullptr) return;
    AudioLock lock;
    // This is cleared under the lock, so the callback has stopped using the context before the
    // caller may end or free it.
    Mixer.music = nullptr;
    Lib.current = nullptr;
}

void SilenceChannels() {
    AudioLock lock;
    // Every channel of the array is cleared, not only the first channelCount.
    for (MixChannel& channel : Mixer.channels) channel.sample = nullptr;
}

void ReleaseModule(Module& module) {
    // The module is detached first, so the callback can no longer reach the context that is freed
    // below.
    if (Lib.current == &module) DetachMusic();
    if (module.playerStarted) xmp_end_player(module.context);
    xmp_release_module(module.context);
    xmp_free_context(module.context);
    module.context = nullptr;
}

int DeviceBufferFrames(int rate, int bufferMs) {
    // Example: 44100 Hz and 100 ms want 4410 frames, which lies between 4096 and 8192; 4096 is
    // nearer, so it is chosen. A wanted 3100 would round up to 4096. A tie takes the smaller
    // power, and a wanted length of 0 gives 1.
    const int wanted = rate * bufferMs / static_cast<int>(kMillisecondsPerSecond);
    int frames = 1;
    while (frames * 2 <= wanted) frames *= 2;
    // The nearer of the two powers of two around the wanted length.
    return wanted - frames > frames * 2 - wanted ? frames * 2 : frames;
}

// The count is computed in 64 bits and capped at UINT32_MAX. For example, 250 ms at 44100 Hz is
// 11025 frames.
uint32_t FramesFor(unsigned long milliseconds) {
    const uint64_t frames = uint64_t{milliseconds} * static_cast<uint64_t>(Mixer.outputRate) /
                            kMillisecondsPerSecond;
    return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
}

// How much longer a channel sounds at its present rate. When every channel is busy, the one
// closest to its end makes way: our sounds fade out, so cutting it off is heard least.
double OutputFramesLeft(const MixChannel& channel) {
    // The shift by 32 shows that position counts frames in units of 2^-32. Dividing by the step,
    // which is the advance per output frame, turns the input frames left into output frames. A
    // step of 0 leaves the input count as it is.
    const double left = double(uint64_t{channel.sample->frames} << 32) - double(channel.position);
    return channel.step == 0 ? left : left / double(channel.step);
}

// Reads `count` bytes at `offset` of an opened file in full.
bool ReadAt(HostFile& file, int64_t offset, void* to, size_t count) {
    // A failed seek or a short read returns false.
    return file.Seek(offset) && file.Read(to, count) == count;
}

} // namespace

bool ImixInit(int channels, int bufferMs, int rateCode) {
    // A second init without ImixUninit fails, and nothing changes when any argument is out of
    // range.
    if (Lib.initialised) return false;
    if (channels < 1 || channels > kMixMaxChannels) return false;
    if (bufferMs < kMinBufferMs || bufferMs > kMaxBufferMs) return false;
    if (rateCode < kMinRateCode || rateCode > kMaxRateCode) return false;
    // The device is not opened here. ImixStartMixer opens it, using the rate and buffer length
    // stored now.
    Mixer = MixerState{};
    Mixer.channelCount = channels;
    Mixer.outputRate = rateCode * kRateStepTwice / 2;
    Lib.bufferMs = bufferMs;
    Lib.initialised = true;
    return true;
}

void ImixSetStereoSeparation(unsigned char percent) {
    AudioLock lock;
    Mixer.separation = std::min<int>(percent, kMixFullSeparation);
    if (Mixer.music != nullptr) xmp_set_player(Mixer.music, XMP_PLAYER_MIX, Mixer.separation);
}

void ImixSetFXAmplification(unsigned char halfSteps) {
    AudioLock lock;
    Mixer.amplification = std::min<int>(halfSteps, kMixMaxAmplification);
}

bool ImixStartMixer(WindowHandle) {
    if (!Lib.initialised) return false;
    if (Lib.running) return true;
    AudioSpec wanted;
    wanted.frequency = Mixer.outputRate;
    wanted.channels = kStereo;
    wanted.bufferFrames = DeviceBufferFrames(Mixer.outputRate, Lib.bufferMs);
    AudioSpec obtained;
    if (!CurrentBackend().OpenAudio(wanted, obtained,
                                    [](int16_t* samples, int frames) {
                                        MixOutput(Mixer, samples, frames);
                                    }))
        return false;
    // running is set before the checks because ImixStopMixer returns at once when not running;
    // setting it first lets that call close the device on refusal.
    Lib.running = true;
    if (obtained.channels != kStereo || obtained.frequency < kMinDeviceRate ||
        obtained.frequency > static_cast<int>(kMixMaxFrequency)) {
        ImixStopMixer();
        return false;
    }
    // The device may grant a different rate than the one asked for. From now on, steps and frame
    // counts use it, and it is changed under the lock because the callback already runs.
    AudioLock lock;
    Mixer.outputRate = obtained.frequency;
    return true;
}

int ImixCreateSample(unsigned char** buffer, unsigned long length, unsigned short rate,
                     bool sixteenBit) {
    // *buffer is null on every failure. On success it points to the zeroed sample bytes, which the
    // caller fills: length frames of one channel, 1 or 2 bytes each.
    if (buffer == nullptr) return 0;
    *buffer = nullptr;
    if (!Lib.initialised || length == 0 || length > kMaxCreatedFrames || rate == 0) return 0;
    auto sample = std::make_unique<MixSample>();
    sample->bytesPerSample = sixteenBit ? 2 : 1;
    sample->channels = 1;
    sample->frames = static_cast<uint32_t>(length);
    sample->rate = rate;
    sample->bytes.assign(length * static_cast<unsigned long>(sample->bytesPerSample), 0);
    sample->handle = NextHandle();
    *buffer = sample->bytes.data();
    const int handle = sample->handle;
    Lib.samples.emplace(handle, std::move(sample));
    return handle;
}

int ImixLoadSample(const char* fileName, unsigned long offset) {
    if (!Lib.initialised || fileName == nullptr) return 0;
    HostFile file;
    if (!file.Open(fileName, HostFile::Mode::Read)) return 0;
    const int64_t size = file.Size();
    const int64_t start = static_cast<int64_t>(offset);
    // The header must fit between the offset and the end of the file.
    if (size < 0 || start < 0 || size - start < static_cast<int64_t>(sizeof(CasHeader))) return 0;
    CasHeader header;
    if (!ReadAt(file, start, &header, sizeof header)) return 0;
    const size_t bytes = CasSampleBytes(header);
    // What follows the header must be exactly the announced sample bytes. A header at offset 100
    // of a 1116-byte file that announces 1000 bytes passes, since 1016 - 16 = 1000.
    if (bytes == 0 ||
        static_cast<uint64_t>(size - start) - sizeof header != static_cast<uint64_t>(bytes))
        return 0;
    auto sample = std::make_unique<MixSample>();
    sample->bytes.resize(bytes);
    if (!ReadAt(file, start + static_cast<int64_t>(sizeof header), sample->bytes.data(), bytes))
        return 0;
    sample->frames = header.frames;
    sample->rate = header.rate;
    sample->bytesPerSample = header.bits / 8;
    sample->channels = header.channels;
    sample->handle = NextHandle();
    const int handle = sample->handle;
    Lib.samples.emplace(handle, std::move(sample));
    return handle;
}

int ImixLoadModule(const char* fileName, unsigned long offset) {
    if (!Lib.initialised || fileName == nullptr) return 0;
    HostFile file;
    if (!file.Open(fileName, HostFile::Mode::Read)) return 0;
    const int64_t size = file.Size();
    const int64_t start = static_cast<int64_t>(offset);
    // The module runs from the offset to the end of the file, so an offset at or past the end
    // leaves nothing to load.
    if (size < 0 || start < 0 || start >= size || size - start > kMaxModuleBytes) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size - start));
    if (!ReadAt(file, start, bytes.data(), bytes.size())) return 0;
    xmp_context context = xmp_create_context();
    if (context == nullptr) return 0;
    // When libxmp cannot load the module, its context is freed and no handle is used up.
    if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(context);
        return 0;
    }
    auto module = std::make_unique<Module>();
    module->context = context;
    module->handle = NextHandle();
    const int handle = module->handle;
    Lib.modules.emplace(handle, std::move(module));
    return handle;
}

bool ImixPlayModule(int handle, bool loop) {
    Module* module = FindModule(handle);
    if (module == nullptr || !Lib.running) return false;
    // The music is detached first, so the callback no longer reads any context before this
    // module's player is ended and restarted. This includes this module's own context if it is the
    // one playing.
    DetachMusic();
    // Starting the player allocates, so it happens here and not in the callback; the module
    // is handed to the callback only once it is ready.
    if (module->playerStarted) xmp_end_player(module->context);
    // A restarted player plays from the start at the present output rate. If the start fails, the
    // module stays loaded but no music plays.
    module->playerStarted = xmp_start_player(module->context, Mixer.outputRate, 0) == 0;
    if (!module->playerStarted) return false;
    xmp_set_player(module->context, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
    AudioLock lock;
    // The separation is read under the lock, because ImixSetStereoSeparation changes it under the
    // lock.
    xmp_set_player(module->context, XMP_PLAYER_MIX, Mixer.separation);
    Mixer.music = module->context;
    Mixer.musicLoops = loop;
    Mixer.musicEnded = false;
    Mixer.musicFresh = true;
    Lib.current = module;
    return true;
}

bool ImixStopModule() {
    if (Lib.current == nullptr) return false;
    DetachMusic();
    return true;
}

int ImixPlaySample(int handle, unsigned char volume, unsigned char pan, unsigned short frequency) {
    const MixSample* sample = FindSample(handle);
    if (sample == nullptr || !Lib.running) return 0;
    // A frequency of 0 plays the sample at its own rate.
    const uint32_t hertz = frequency != 0 ? frequency : sample->rate;
    const int id = NextChannelId();
    AudioLock lock;
    MixChannel* chosen = nullptr;
    // The first free channel among the first channelCount wins. When none is free, the busy
    // channel with the fewest output frames left is taken over.
    for (int c = 0; c < Mixer.channelCount; ++c) {
        MixChannel& channel = Mixer.channels[c];
        if (channel.sample == nullptr) {
            chosen = &channel;
            break;
        }
        if (chosen == nullptr || OutputFramesLeft(channel) < OutputFramesLeft(*chosen))
            chosen = &channel;
    }
    MixChannel& channel = *chosen;
    // The channel is reset so that no slide or position of the replaced sound carries over.
    channel = MixChannel{};
    channel.id = id;
    channel.step = MixStepFor(hertz, Mixer.outputRate);
    channel.volume = volume;
    channel.pan = pan;
    channel.sample = sample;
    return id;
}

bool ImixSlideChannel(int id, unsigned long frequency, unsigned long durationMs,
                      unsigned long delayMs) {
    if (!Lib.running) return false;
    AudioLock lock;
    MixChannel* channel = FindChannel(id);
    if (channel == nullptr) return false;
    // A frequency of 0 slides back to the sample's own rate; other frequencies are kept between 1
    // Hz and kMixMaxFrequency.
    const uint32_t hertz = static_cast<uint32_t>(std::clamp<unsigned long>(
        frequency != 0 ? frequency : channel->sample->rate, 1, kMixMaxFrequency));
    const uint64_t target = MixStepFor(hertz, Mixer.outputRate);
    // A glide of one frame is a jump on the next frame, which also serves a delayed jump.
    const uint32_t frames = std::max<uint32_t>(1, FramesFor(durationMs));
    channel->slideTarget = target;
    channel->slideTargetHz = hertz;
    // The glide first waits delayMs, then spreads the step change over its frames. stepDelta is
    // the change per frame, truncated toward zero by the division.
    channel->slideDelay = FramesFor(delayMs);
    channel->slideFrames = frames;
    channel->stepDelta = (static_cast<int64_t>(target) - static_cast<int64_t>(channel->step)) /
                         static_cast<int64_t>(frames);
    return true;
}

void ImixSetFXVolume(unsigned char volume) {
    AudioLock lock;
    Mixer.fxVolume = std::min<int>(volume, kMixFullVolume);
}

void ImixSetMusicVolume(unsigned char volume) {
    AudioLock lock;
    Mixer.musicVolume = std::min<int>(volume, kMixFullVolume);
}

bool ImixUnloadModule(int handle) {
    Module* module = FindModule(handle);
    if (module == nullptr) return false;
    // The module is released before its entry is erased, because ReleaseModule may detach it from
    // the mixer through Lib.current.
    ReleaseModule(*module);
    Lib.modules.erase(handle);
    return true;
}

bool ImixUnloadSample(int handle) {
    const MixSample* sample = FindSample(handle);
    if (sample == nullptr) return false;
    {
        AudioLock lock;
        // Every channel playing this sample stops under the lock before the sample is freed, so
        // the callback never reads freed bytes.
        for (MixChannel& channel : Mixer.channels)
            if (channel.sample == sample) channel.sample = nullptr;
    }
    Lib.samples.erase(handle);
    return true;
}

bool ImixStopAllSamples() {
    if (!Lib.initialised) return false;
    SilenceChannels();
    return true;
}

bool ImixStopMixer() {
    if (!Lib.running) return false;
    // Closing the device first ends the callback. With running now false, the clearing below takes
    // no lock.
    CurrentBackend().CloseAudio();
    Lib.running = false;
    // Nothing carries over to a later start: the music would have its player at the old rate.
    SilenceChannels();
    DetachMusic();
    return true;
}

bool ImixUninit() {
    if (!Lib.initialised) return false;
    // After this, ImixInit may be called again.
    ImixStopMixer();
    for (auto& [handle, module] : Lib.modules) ReleaseModule(*module);
    Lib.modules.clear();
    Lib.samples.clear();
    Lib.initialised = false;
    Mixer = MixerState{};
    return true;
}

int ImixActiveChannels(ImixChannelState* states, int capacity) {
    AudioLock lock;
    int count = 0;
    for (int c = 0; c < Mixer.channelCount; ++c) {
        const MixChannel& channel = Mixer.channels[c];
        if (channel.sample == nullptr) continue;
        // Every sounding channel is counted even past capacity, so states may be null to ask only
        // how many channels sound.
        if (states != nullptr && count < capacity) {
            ImixChannelState& state = states[count];
            state.channel = channel.id;
            state.sample = channel.sample->handle;
            state.volume = channel.volume;
            state.pan = channel.pan;
            state.frequency = MixFrequencyOf(channel.step, Mixer.outputRate);
            // This is 0 when no slide is waiting or under way.
            state.slideTarget =
                channel.slideDelay > 0 || channel.slideFrames > 0 ? channel.slideTargetHz : 0;
        }
        ++count;
    }
    return count;
}
