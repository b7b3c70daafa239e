// The pack reader (one archive open at a time) and the lookup of resources by name.
#include "resources/Files.h"
#include "resources/PackDecoders.h"

#include "platform/kernel.h"
#include "services/Errors.h"
#include "services/structs.h"

#include <algorithm>
#include <cstring>

// Holds the code of the last failure; successes leave it alone, so ReadResource resets it before
// the GetData call whose result it tests.
int PackError = kPackOk;

namespace {

constexpr char kArchiveExtension[] = ".dat";

// The reader's state: one archive at a time, its directory kept in memory.
struct TPackReader {
    HostFile file;
    // True only after PackOpen has read a valid header and the whole directory; every reader
    // function tests it before using the entries.
    bool open = false;
    std::string path;
    TPackHeader header{};
    // Copied from the one-byte header count, so it never exceeds the directory array's
    // kPackMaxEntries.
    int count = 0;
    TPackEntry directory[kPackMaxEntries]{};
    bool scrambled = false;
    uint32_t key = 0;
    uint64_t fileSize = 0;
};
// The one reader that all Pack functions share, which is why only one archive can be open at a
// time.
TPackReader Pack;

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string AsciiUpper(std::string text) {
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}

bool FailOpen() {
    Pack.file.Close();
    PackError = kPackErrorArchive;
    return false;
}

// Decodes `stored` by the entry's method into `output` (unpacked size + spare bytes).
bool DecodeEntry(const TPackEntry& entry, const std::vector<uint8_t>& stored, uint8_t* output) {
    // Stored and LZW entries must yield exactly unpackedSize bytes; for delta audio only a decoder
    // failure counts.
    const size_t size = entry.unpackedSize;
    if (entry.method == kPackStored) {
        if (stored.size() != size) return false;
        if (size > 0) std::memcpy(output, stored.data(), size);
        return true;
    }
    if (entry.method == kPackLzw)
        return LzwDecode(stored.data(), stored.size(), output, size) == size;
    bool header = false;
    int bits = 0;
    if (!PackAudioMethod(entry.method, header, bits)) return false;
    return DeltaAudioDecode(stored.data(), stored.size(), output, size, header, bits) !=
           kDecodeFailed;
}

// A resource name may not leave the program's folder: it comes from scripts and layout
// files, which are data, and is turned into a path.
bool IsSafeResourceName(const std::string& name) {
    // Names starting with a separator are refused; the rest is split at both "\" and "/", and any
    // part that is exactly ".." refuses it: "gfx/../x" fails, while "a..b" passes.
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        // After the last part, start becomes size + 1 and the loop ends; a trailing separator
        // yields one empty part, which passes.
        start = end + 1;
    }
    return true;
}

// "gfx\menu.lay" gives 4; a name with no separator gives 0.
size_t FolderEnd(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Not a TPackKind value, so ReadResource's switch keeps the kind taken from the name.
constexpr uint8_t kUnknownKind = 0xFF;
constexpr size_t kExtensionLength = 4; // "." and three letters
// The loose forms of a resource named without extension, in the order they are looked for.
constexpr const char* kLooseImageExtensions[] = {".lay", ".lnk", ".jpg", ".bmp", ".txt"};

// Opens the archive of the resource's folder and finds its entry; 0 when either is missing.
// The archive stays open for the caller, who closes it.
int OpenResourceEntry(const std::string& name) {
    // The open's result is not tested: after a failed open no archive is open, so PackFind returns
    // 0. "gfx\menu.lay" opens "gfx\graphics.dat" and looks for "menu".
    PackOpen(ResourceArchivePath(name), kPackImageKey);
    return PackFind(ResourceEntryName(name));
}

} // namespace

// ---- Reader ---------------------------------------------------------------------------------

bool PackOpen(const std::string& path, uint32_t key) {
    Pack.open = false;
    Pack.file.Close(); // a caller that forgot PackClose must not leak the old handle
    // Any "." counts, also one in a folder name: "game" becomes "game.dat", but "v1.2\game" is
    // opened as it stands.
    Pack.path = path.find('.') == std::string::npos ? path + kArchiveExtension : path;
    if (!Pack.file.Open(Pack.path, HostFile::Mode::Read)) return FailOpen();
    const int64_t size = Pack.file.Size();
    if (size < int64_t(sizeof(TPackHeader)) || !Pack.file.Seek(0)) return FailOpen();
    if (Pack.file.Read(&Pack.header, sizeof Pack.header) != sizeof Pack.header) return FailOpen();
    // The header's size field must equal the real size, which also catches a file cut short.
    if (Pack.header.magic[0] != kPackMagic0 || Pack.header.magic[1] != kPackMagic1 ||
        Pack.header.fileSize != uint64_t(size)) {
        return FailOpen();
    }
    Pack.count = Pack.header.count;
    const size_t directoryBytes = size_t(Pack.count) * sizeof(TPackEntry);
    if (Pack.file.Read(Pack.directory, directoryBytes) != directoryBytes) return FailOpen();
    Pack.scrambled = Pack.header.scrambled != 0;
    Pack.key = key;
    Pack.fileSize = uint64_t(size);
    Pack.open = true;
    return true;
}

void PackClose() {
    if (Pack.open) Pack.file.Close();
    Pack.open = false;
}

// Only the first kPackEntryNameLength characters take part, both sides upper-cased; the first
// matching entry wins, numbered from 1 so that 0 can mean none.
int PackFind(const std::string& name) {
    if (!Pack.open) return 0;
    const std::string wanted = AsciiUpper(name.substr(0, kPackEntryNameLength));
    for (int i = 0; i < Pack.count; ++i) {
        if (AsciiUpper(ReadShortString(Pack.directory[i].name)) == wanted) return i + 1;
    }
    PackError = kPackErrorNoEntry;
    return 0;
}

uint8_t PackKind(int index, uint8_t fallback) {
    if (!Pack.open || index < 1 || index > Pack.count) return fallback;
    return Pack.directory[index - 1].kind;
}

uint32_t GetData(int index, PackBuffer& buffer) {
    buffer.reset();
    if (!Pack.open || index < 1 || index > Pack.count) return 0;
    const TPackEntry& entry = Pack.directory[index - 1];
    // Directory fields are outside input: the stored bytes must lie inside the file and the
    // unpacked size must be one the reader is willing to allocate.
    if (uint64_t(entry.offset) + entry.storedSize > Pack.fileSize) {
        // The test above sums in 64 bits: offset 0xFFFFFFF0 plus 32 stored bytes would wrap to 16
        // in 32 bits, but here gives 0x100000010, past the end of the file.
        PackError = kPackErrorArchive;
        return 0;
    }
    if (entry.unpackedSize > kPackMaxUnpackedSize) {
        PackError = kPackErrorUnpacked;
        return 0;
    }
    std::vector<uint8_t> stored(entry.storedSize);
    if (!Pack.file.Seek(entry.offset) ||
        Pack.file.Read(stored.data(), stored.size()) != stored.size()) {
        PackError = kPackErrorArchive;
        return 0;
    }
    // Must come before the stored checksum test, or every entry of a scrambled archive would fail
    // it.
    if (Pack.scrambled) PackDescramble(stored.data(), stored.size(), Pack.key);
    if (PackChecksum(stored.data(), stored.size()) != entry.storedChecksum) {
        PackError = kPackErrorStored;
        return 0;
    }
    // The () zero-initialises the array, so the spare bytes, and any bytes a decoder leaves
    // unwritten, are zero.
    PackBuffer output(new uint8_t[entry.unpackedSize + kPackSpareBytes]());
    // Delta audio methods lie at or above kPackFirstUncheckedMethod, so only their decoder's
    // result judges them.
    if (!DecodeEntry(entry, stored, output.get()) ||
        (entry.method < kPackFirstUncheckedMethod &&
         PackChecksum(output.get(), entry.unpackedSize) != entry.unpackedChecksum)) {
        PackError = kPackErrorUnpacked;
        return 0;
    }
    buffer = std::move(output);
    return entry.unpackedSize;
}

// Each family takes the nine methods after its base: 36 lies between 30 and 40, giving header true
// and 6 bits, while 20 and 30 themselves match neither.
bool PackAudioMethod(uint8_t method, bool& header, int& bits) {
    constexpr int kMethodsPerFamily = 10;
    for (const uint8_t base : {kPackDeltaRaw, kPackDeltaWave}) {
        if (method > base && method < base + kMethodsPerFamily) {
            header = base == kPackDeltaWave;
            bits = method - base;
            return true;
        }
    }
    return false;
}

// ---- Resource lookup ------------------------------------------------------------------------

bool ResourceHasExtension(const std::string& name) {
    // "menu.lay" has its "." at index 4 of 8, so it has an extension; "a.b" is too short to have
    // one.
    return name.size() >= kExtensionLength && name[name.size() - kExtensionLength] == '.';
}

std::string ResourceKindOf(const std::string& name) {
    return AsciiUpper(name.substr(name.size() - std::min<size_t>(name.size(), 3)));
}

std::string ResourceArchivePath(const std::string& name) {
    const size_t folderEnd = FolderEnd(name);
    if (folderEnd == 0) return "game.dat";
    // The separator at folderEnd - 1 is replaced by a backslash: "gfx/menu.lay" gives
    // "gfx\graphics.dat".
    return name.substr(0, folderEnd - 1) + "\\graphics.dat";
}

std::string ResourceEntryName(const std::string& name) {
    const std::string base = name.substr(FolderEnd(name));
    return base.substr(0, base.size() - std::min(base.size(), kExtensionLength));
}

std::string FindResourceFile(const std::string& name) {
    if (IsSafeResourceName(name)) {
        for (const char* extension : kLooseImageExtensions) {
            if (FileExists(name + extension)) return name + extension;
        }
    }
    return name + kArchiveExtension;
}

bool ResourceExists(const std::string& name) {
    if (!IsSafeResourceName(name)) return false;
    for (const char* extension : kLooseImageExtensions) {
        if (FileExists(name + extension)) return true;
    }
    const std::string archiveForm = name + kArchiveExtension;
    if (FileExists(archiveForm)) return false;
    // OpenResourceEntry strips ".dat" again as the extension, so "gfx\menu" looks for entry "menu"
    // in "gfx\graphics.dat"; the archive is closed whether or not it is found.
    const bool found = OpenResourceEntry(archiveForm) != 0;
    PackClose();
    return found;
}

ResourceReadStatus ReadResource(const std::string& name, ResourceData& out) {
    out = ResourceData{};
    if (!IsSafeResourceName(name)) return ResourceReadStatus::NotFound;
    out.kind = ResourceKindOf(name);
    if (FileExists(name)) {
        if (!ReadWholeFile(name, out.bytes, kPackMaxUnpackedSize))
            throw EInOutError("Cannot read resource", name);
        return ResourceReadStatus::Ok;
    }
    const int index = OpenResourceEntry(name);
    if (index == 0) {
        // A failed lookup can still leave an archive open, so it is closed before returning.
        PackClose();
        return ResourceReadStatus::NotFound;
    }
    out.index = index;
    switch (PackKind(index, kUnknownKind)) {
    case kPackKindBmp:
        out.kind = "BMP";
        break;
    case kPackKindJpg:
        out.kind = "JPG";
        break;
    case kPackKindLay:
        out.kind = "LAY";
        break;
    default:
        break; // the name's own kind
    }
    // A code left by an earlier operation would otherwise make this read look failed.
    PackError = kPackOk;
    PackBuffer data;
    const uint32_t size = GetData(index, data);
    PackClose();
    // An entry whose unpacked size is 0 also lands here, since GetData returns 0 on failure too.
    if (size == 0 || !data || PackError != kPackOk) return ResourceReadStatus::DataError;
    out.bytes.assign(data.get(), data.get() + size);
    return ResourceReadStatus::Ok;
}
