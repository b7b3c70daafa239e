// Throughput of the pack entry decoders (LZW, delta audio) and the checksum.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "PackWriter.h"
#include "resources/Files.h"
#include "resources/PackDecoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An image-like 800 × 600 × 3 picture: smooth gradients with some noise, which LZW packs
// to roughly half.
Bytes Picture() {
    std::mt19937 random(1);
    Bytes bytes;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            for (int c = 0; c < 3; ++c)
                bytes.push_back(uint8_t((x / 8 + y / 6 * c) + random() % 3));
    return bytes;
}

// The same size of large flat areas, as drawn screen backgrounds are: long LZW strings.
Bytes FlatPicture() {
    Bytes bytes;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            for (int c = 0; c < 3; ++c)
                bytes.push_back(uint8_t((x / 100 + y / 75) * 20 + c));
    return bytes;
}

void BM_LzwDecode(benchmark::State& state) {
    const Bytes picture = state.range(0) != 0 ? FlatPicture() : Picture();
    const Bytes stream = LzwEncode(picture.data(), picture.size());
    Bytes output(picture.size() + kPackSpareBytes);
    for (auto _ : state) {
        const size_t written =
            LzwDecode(stream.data(), stream.size(), output.data(), picture.size());
        benchmark::DoNotOptimize(written);
        if (written != picture.size()) state.SkipWithError("stream does not decode");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
    state.counters["ratio"] = double(stream.size()) / double(picture.size());
}
BENCHMARK(BM_LzwDecode)->ArgName("flat")->Arg(0)->Arg(1);

// One second of 22 kHz audio as delta codes of the given width (random codes: the decoder's
// work does not depend on them).
void BM_DeltaAudioDecode(benchmark::State& state) {
    const int bits = int(state.range(0));
    const size_t samples = 22050;
    std::mt19937 random(2);
    PackBitWriter codes;
    for (size_t i = 0; i < samples; ++i)
        codes.Put(random() & ((1u << bits) - 1), bits);
    const Bytes stream = codes.Finish();
    Bytes output(samples * 2 + kPackSpareBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeltaAudioDecode(stream.data(), stream.size(), output.data(),
                                                  samples * 2, false, bits));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(samples * 2));
}
BENCHMARK(BM_DeltaAudioDecode)->Arg(4)->Arg(6)->Arg(8);

void BM_PackChecksum(benchmark::State& state) {
    const Bytes picture = Picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(PackChecksum(picture.data(), picture.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
}
BENCHMARK(BM_PackChecksum);

} // namespace
