// Fuzz target for the sound readers: wave entries of the sound archive and the mixer's ".cas"
// sample files, down to mixing whatever sample they give on the headless backend.
//
// The first byte chooses: bit 0 set reads the rest as a ".cas" file (bits 4 to 7 give the
// offset the sample is read from), clear as a wave entry; bits 1 to 3 vary how it is played.
#include <cstddef>
#include <cstdint>

#include "FuzzFiles.h"
#include "imx/Imix.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "sound/WaveEntry.h"

namespace {

constexpr char kSampleFile[] = "fuzz_sound.cas";
constexpr uint32_t kListenMs = 20;

HeadlessBackend& FuzzBackend() {
    static HeadlessBackend& backend = [] () -> HeadlessBackend& {
        HeadlessBackend::Options options;
        options.deadlineMs = UINT32_MAX; // the virtual clock moves on with every input
        HeadlessBackend& installed = InstallHeadlessBackend(options);
        ImixInit(4, 5, 8);
        ImixStartMixer(1);
        return installed;
    }();
    return backend;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HeadlessBackend& backend = FuzzBackend();
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    int sample = 0;
    if (choice & 1) {
        WriteScratchFile(kSampleFile, data, size);
        sample = ImixLoadSample(kSampleFile, choice >> 4);
    } else {
        sample = SampleFromWaveEntry(data, size);
    }
    if (sample == 0) return 0;
    const unsigned short frequency = (choice & 2) ? 0 : static_cast<unsigned short>(4000 * choice);
    const int channel = ImixPlaySample(sample, 128, static_cast<unsigned char>(choice), frequency);
    if (choice & 4) ImixSlideChannel(channel, (choice & 8) ? 1 : 192000, kListenMs / 2, 0);
    backend.AdvanceMs(kListenMs);
    ImixUnloadSample(sample);
    backend.ClearAudioOutput();
    return 0;
}
