// The game's sound manager: effects from the sound archive and the mixer's sample files, the
// music, the volumes, and the table that turns effect numbers into samples.
#include "sound/USound.h"

#include <algorithm>

#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "imx/Imix.h"
#include "platform/kernel.h"
#include "resources/Files.h"
#include "services/Errors.h"
#include "sound/WaveEntry.h"

std::string SoundProgramFolder;
int EffectSamples[kSoundEntryCount + 1] = {};
int FileSamples[kSoundFileCount] = {};
int MusicModule = 0;

namespace {

// What the mixer is started with: ten effects at once, 50 ms buffers, 44100 Hz output.
constexpr int kMixerChannels = 10;
constexpr int kMixerBufferMs = 50;
constexpr int kMixerRateCode = 8;
constexpr unsigned char kStereoSeparation = 50;
constexpr unsigned char kEffectsAmplification = 3;
constexpr unsigned char kCentre = 128;

constexpr int kEffectsVolumeStep = 16;
constexpr int kMusicVolumeStep = 12;
constexpr int kTopLevel = 9;
constexpr int kDefaultEffectsLevel = 7; // the options' default, until they are applied

// The same number is not started twice within this many milliseconds.
constexpr uint32_t kRepeatGuardMs = 5;
constexpr int kLastTimedNumber = 1024;

// Every glide of the table takes this long and starts at once.
constexpr unsigned long kSlideMs = 400;
constexpr unsigned long kSlideDelayMs = 0;

constexpr char kSoundArchive[] = "audio\\sounds.dat";
constexpr char kMusicFile[] = "audio\\music.imx";
constexpr const char* kSampleFiles[kSoundFileCount] = {"audio\\exp1.cas", "audio\\exp2.cas",
                                                       "audio\\exp3.cas", "audio\\wow.cas"};

enum class Source { Entry, File };
// File samples, by their place in kSampleFiles.
constexpr int kExp1 = 0;
constexpr int kExp2 = 1;
constexpr int kExp3 = 2;
constexpr int kWow = 3;

struct SoundRow {
    int number;
    Source source;
    int index; // entry 1 to 18, or a file sample
    unsigned char volume;
    unsigned short frequency; // 0: the sample's own rate
    unsigned long slideTo;    // 0: no glide
};

constexpr SoundRow kSoundTable[] = {
    {10, Source::Entry, 14, 48, 9000, 0},     {11, Source::Entry, 15, 20, 9000, 0},
    {22, Source::Entry, 16, 40, 0, 0},        {23, Source::File, kWow, 40, 0, 0},
    {24, Source::Entry, 7, 40, 0, 0},         {26, Source::File, kExp1, 60, 0, 0},
    {31, Source::Entry, 17, 40, 0, 0},        {32, Source::Entry, 17, 40, 10000, 6000},
    {36, Source::Entry, 17, 40, 10000, 6000}, {33, Source::Entry, 17, 40, 6000, 10000},
    {37, Source::Entry, 17, 40, 6000, 10000}, {34, Source::Entry, 11, 40, 0, 0},
    {35, Source::Entry, 18, 40, 7000, 0},     {38, Source::Entry, 18, 40, 10000, 0},
    {101, Source::Entry, 6, 30, 0, 0},        {102, Source::Entry, 2, 35, 0, 0},
    {103, Source::Entry, 4, 60, 0, 0},        {104, Source::Entry, 1, 50, 0, 0},
    {201, Source::Entry, 6, 45, 0, 0},        {202, Source::Entry, 3, 40, 0, 0},
    {203, Source::Entry, 4, 64, 0, 0},        {204, Source::Entry, 5, 64, 0, 0},
    {205, Source::Entry, 1, 64, 0, 0},        {206, Source::File, kExp2, 40, 0, 0},
    {207, Source::File, kExp3, 64, 0, 0},     {301, Source::Entry, 6, 64, 0, 0},
    {302, Source::Entry, 3, 50, 0, 0},        {303, Source::Entry, 4, 64, 0, 0},
    {304, Source::File, kExp2, 45, 0, 0},     {401, Source::Entry, 13, 45, 25000, 0},
    {402, Source::Entry, 10, 42, 25000, 0},   {403, Source::Entry, 12, 42, 25000, 0},
    {404, Source::Entry, 9, 45, 25000, 0},
};

int EffectsLevel = kDefaultEffectsLevel;
uint32_t LastPlayTimes[kLastTimedNumber + 1] = {};

// A level of the options as a mixer volume; levels outside 1 to 9 (a damaged options file)
// give the nearest volume of the range instead of wrapping round in the byte.
unsigned char LevelVolume(int level, int step) {
    return static_cast<unsigned char>(std::clamp(level - 1, 0, kTopLevel - 1) * step);
}

// One entry of the open sound archive as a mixer sample; 0 when it cannot be read.
int LoadEffectEntry(int entry) {
    PackBuffer bytes;
    const uint32_t size = GetData(entry, bytes);
    return size == 0 || !bytes ? 0 : SampleFromWaveEntry(bytes.get(), size);
}

const SoundRow* FindRow(int number) {
    for (const SoundRow& row : kSoundTable)
        if (row.number == number) return &row;
    return nullptr;
}

} // namespace

void InitSound() {
    if (!SoundProgramFolder.empty() && !SetCurrentDirectory(SoundProgramFolder))
        throw EInOutError("Cannot make the program's folder current", SoundProgramFolder);
    std::fill(std::begin(LastPlayTimes), std::end(LastPlayTimes), 0u);
    if (!ImixInit(kMixerChannels, kMixerBufferMs, kMixerRateCode)) return;
    ImixSetStereoSeparation(kStereoSeparation);
    ImixSetFXAmplification(kEffectsAmplification);
    if (!ImixStartMixer(MainWindow)) return;

    PackOpen(kSoundArchive, kPackSoundKey);
    for (int entry = 1; entry <= kSoundEntryCount; ++entry)
        EffectSamples[entry] = LoadEffectEntry(entry);
    for (int file = 0; file < kSoundFileCount; ++file)
        FileSamples[file] = ImixLoadSample(kSampleFiles[file], 0);
    PackClose();
    MusicModule = ImixLoadModule(kMusicFile, 0);
}

void SetEffectsVolume(int level) {
    EffectsLevel = level;
    ImixSetFXVolume(LevelVolume(level, kEffectsVolumeStep));
}

void SetMusicVolume(int level) { ImixSetMusicVolume(LevelVolume(level, kMusicVolumeStep)); }

void PlayMusic() { ImixPlayModule(MusicModule, true); }

void StopMusic() { ImixStopModule(); }

void PlaySound(int number) {
    if (EffectsLevel == 0 || (ProgramHooks.SoundSilenced && ProgramHooks.SoundSilenced())) return;
    if (number >= 0 && number <= kLastTimedNumber) {
        const uint32_t now = MsTimer();
        if (now - LastPlayTimes[number] <= kRepeatGuardMs) return;
        LastPlayTimes[number] = now;
    }
    const SoundRow* row = FindRow(number);
    if (row == nullptr) return;
    const int sample =
        row->source == Source::Entry ? EffectSamples[row->index] : FileSamples[row->index];
    const int channel = ImixPlaySample(sample, row->volume, kCentre, row->frequency);
    if (row->slideTo != 0) ImixSlideChannel(channel, row->slideTo, kSlideMs, kSlideDelayMs);
}

void ShutdownSound() {
    ImixUnloadModule(MusicModule);
    for (int entry = 1; entry <= kSoundEntryCount; ++entry) ImixUnloadSample(EffectSamples[entry]);
    for (int file = 0; file < kSoundFileCount; ++file) ImixUnloadSample(FileSamples[file]);
    ImixStopAllSamples();
    ImixStopMixer();
    ImixUninit();
    MusicModule = 0;
    std::fill(std::begin(EffectSamples), std::end(EffectSamples), 0);
    std::fill(std::begin(FileSamples), std::end(FileSamples), 0);
}
