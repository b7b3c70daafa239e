// libFuzzer target: the pack reader and its decoders on hostile bytes.
//
// The first byte picks what the rest of the input feeds:
//   0  a whole archive file, read through PackOpen, PackFind, PackKind and GetData
//   1  an LZW stream (two more bytes give the output room)
//   2  a delta audio entry (bits, header flag and size come first)
//   3  bytes that go through the LZW and delta audio encoders and must come back
//   4  entries packed by the writer, then damaged at chosen places, then read back
// Run it from a scratch folder: mode 0 and 4 write their archive there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "platform/kernel.h"
#include "resources/Files.h"
#include "resources/PackDecoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One file per fuzzing process, so parallel jobs in one folder do not share it.
const std::string& ArchivePath() {
    static const std::string path = "fuzz_pack_" + std::to_string(std::random_device{}()) + ".dat";
    return path;
}

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word() { return Byte() | Byte() << 8; }
    Bytes Take(size_t count) {
        count = std::min(count, size_ - at_);
        Bytes bytes(data_ + at_, data_ + at_ + count);
        at_ += count;
        return bytes;
    }
    Bytes Rest() { return Take(size_ - at_); }
    bool Empty() const { return at_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void ReadArchive(const Bytes& archive, uint32_t key) {
    std::ofstream file(ArchivePath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    if (!file.flush()) std::abort();
    PackError = kPackOk;
    if (!PackOpen(ArchivePath(), key)) {
        if (PackError != kPackErrorArchive) std::abort();
        return;
    }
    for (int index = 0; index <= kPackMaxEntries + 1; ++index) {
        PackBuffer buffer;
        PackError = kPackOk;
        const uint32_t size = GetData(index, buffer);
        if (size != 0 && !buffer) std::abort();
        // The spare bytes are there and zero.
        if (buffer && (buffer[size] | buffer[size + kPackSpareBytes - 1]) != 0) std::abort();
        PackKind(index, 0);
    }
    for (const char* name : {"a", "A", "background", "averylongname!"})
        PackFind(name);
    PackClose();
}

void FuzzLzw(Input& in) {
    const size_t room = in.Word();
    const Bytes stream = in.Rest();
    // The output sits in its own allocation, so the sanitizer sees any write past it.
    std::unique_ptr<uint8_t[]> output(new uint8_t[room + 1]);
    const size_t written = LzwDecode(stream.data(), stream.size(), output.get(), room);
    if (written != kDecodeFailed && written > room) std::abort();
}

void FuzzDeltaAudio(Input& in) {
    const uint8_t choice = in.Byte();
    const int bits = choice % 10;
    const bool header = (choice & 0x80) != 0;
    const size_t size = in.Word();
    const Bytes stored = in.Rest();
    std::unique_ptr<uint8_t[]> output(new uint8_t[size + 1]);
    const size_t result =
        DeltaAudioDecode(stored.data(), stored.size(), output.get(), size, header, bits);
    if (result != kDecodeFailed && result > size) std::abort();
}

void FuzzRoundTrips(Input& in) {
    const uint8_t choice = in.Byte();
    const Bytes data = in.Rest();
    const Bytes stream = LzwEncode(data.data(), data.size());
    Bytes back(data.size() + 1);
    if (LzwDecode(stream.data(), stream.size(), back.data(), data.size()) != data.size() ||
        !std::equal(data.begin(), data.end(), back.begin())) {
        std::abort();
    }
    const int bits = 4 + 2 * (choice % 3);
    const bool header = (choice & 0x80) != 0;
    Bytes encoded, decoded;
    if (!DeltaAudioEncode(data.data(), data.size(), header, bits, encoded, &decoded)) return;
    Bytes out(data.size());
    if (DeltaAudioDecode(encoded.data(), encoded.size(), out.data(), out.size(), header, bits) ==
            kDecodeFailed ||
        out != decoded) {
        std::abort();
    }
}

void FuzzDamagedArchive(Input& in) {
    const uint8_t methods[] = {kPackStored,
                               kPackLzw,
                               kPackMethodAuto,
                               DeltaAudioMethod(true, 4),
                               DeltaAudioMethod(true, 6),
                               DeltaAudioMethod(false, 8)};
    std::vector<PackWriterEntry> entries;
    const int count = in.Byte() % 5;
    for (int i = 0; i < count; ++i) {
        PackWriterEntry entry;
        entry.name = "e" + std::to_string(i);
        entry.method = methods[in.Byte() % sizeof methods];
        entry.kind = in.Byte();
        entry.data = in.Take(in.Word() % 2048);
        if (entry.data.size() % 2 != 0) entry.data.pop_back(); // keep audio entries whole
        entries.push_back(std::move(entry));
    }
    const uint32_t key = in.Byte() % 2 != 0 ? kPackImageKey : 0;
    Bytes archive;
    std::string error;
    if (!BuildPack(entries, key, archive, error)) return;
    // Then damage: pairs of (position, value), positions mostly in the header and directory.
    while (!in.Empty() && !archive.empty()) {
        const size_t at = in.Word() % archive.size();
        archive[at] = in.Byte();
    }
    ReadArchive(archive, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    switch (in.Byte() % 5) {
    case 0:
        ReadArchive(in.Rest(), kPackImageKey);
        break;
    case 1:
        FuzzLzw(in);
        break;
    case 2:
        FuzzDeltaAudio(in);
        break;
    case 3:
        FuzzRoundTrips(in);
        break;
    default:
        FuzzDamagedArchive(in);
        break;
    }
    return 0;
}
