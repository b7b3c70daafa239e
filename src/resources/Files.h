// Pack files: the archive reader, its entry decoders and the lookup of resources by name.
#pragma once

#include "services/structs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- Archive layout -----------------------------------------------------------------------

constexpr uint8_t kPackMagic0 = 0x94;
constexpr uint8_t kPackMagic1 = 0x80;
constexpr int kPackMaxEntries = 255;     // the entry count is one byte
constexpr int kPackEntryNameLength = 13; // characters after the length byte

#pragma pack(push, 1)
struct TPackHeader {
    uint8_t magic[2];    // kPackMagic0, kPackMagic1
    uint8_t reserved[8]; // never interpreted
    uint8_t count;       // number of directory entries
    uint8_t scrambled;   // nonzero: every entry's stored bytes are scrambled
    uint32_t fileSize;   // must equal the real size of the file
};

struct TPackEntry {
    uint32_t offset;           // of the stored bytes, from the start of the file
    uint32_t storedSize;       // as the bytes lie in the file
    uint32_t unpackedSize;     // what GetData returns
    uint16_t storedChecksum;   // PackChecksum of the stored bytes after descrambling
    uint16_t unpackedChecksum; // PackChecksum of the unpacked bytes (stored and LZW only)
    uint8_t kind;              // TPackKind for images; free for other archives
    uint8_t method;            // TPackMethod
    uint8_t name[1 + kPackEntryNameLength]; // length byte, then the base name
};
#pragma pack(pop)

static_assert(sizeof(TPackHeader) == 16);
static_assert(offsetof(TPackHeader, magic) == 0);
static_assert(offsetof(TPackHeader, reserved) == 2);
static_assert(offsetof(TPackHeader, count) == 10);
static_assert(offsetof(TPackHeader, scrambled) == 11);
static_assert(offsetof(TPackHeader, fileSize) == 12);

static_assert(sizeof(TPackEntry) == 32);
static_assert(offsetof(TPackEntry, offset) == 0);
static_assert(offsetof(TPackEntry, storedSize) == 4);
static_assert(offsetof(TPackEntry, unpackedSize) == 8);
static_assert(offsetof(TPackEntry, storedChecksum) == 12);
static_assert(offsetof(TPackEntry, unpackedChecksum) == 14);
static_assert(offsetof(TPackEntry, kind) == 16);
static_assert(offsetof(TPackEntry, method) == 17);
static_assert(offsetof(TPackEntry, name) == 18);

// The kind byte of image archives.
enum TPackKind : uint8_t { kPackKindBmp = 0, kPackKindJpg = 1, kPackKindLay = 2 };

// The method byte. Delta audio methods add the bits per sample (4, 6 or 8) to their base.
enum TPackMethod : uint8_t {
    kPackStored = 0,
    kPackLzw = 1,
    kPackDeltaRaw = 20,  // delta-coded 16-bit samples, no header
    kPackDeltaWave = 30, // the same after a wave file header that is copied unchanged
};
// Whether the method is one of delta audio (21-29, 31-39), and its header handling and bits.
bool PackAudioMethod(uint8_t method, bool& header, int& bits);
// Methods below this carry an unpacked checksum that GetData tests.
constexpr uint8_t kPackFirstUncheckedMethod = 10;

// The key of every image archive ("game.dat" and the folders' "graphics.dat"). The sound
// archive is read with key 0, so it is never scrambled.
constexpr uint32_t kPackImageKey = 0x6D2B79F5;
constexpr uint32_t kPackSoundKey = 0;

// Entries and loose resource files larger than this are refused before anything is allocated:
// no resource of the programs comes near it, and a lying size field must not make the reader
// allocate gigabytes.
constexpr uint32_t kPackMaxUnpackedSize = 64u << 20;
// GetData's buffers have this many bytes after the unpacked data; they are zero.
constexpr size_t kPackSpareBytes = 4;

// ---- Reader ---------------------------------------------------------------------------------

// Result of the last failing reader operation; callers reset it before an operation whose
// result they test.
enum : int {
    kPackOk = 0,
    kPackErrorArchive = 1,  // missing, unreadable, too short, bad magic or size field
    kPackErrorNoEntry = 2,  // PackFind found no such name
    kPackErrorStored = 5,   // checksum of the stored bytes wrong
    kPackErrorUnpacked = 6, // unpacked bytes wrong (checksum, or a stream that does not decode)
};
extern int PackError;

// The buffer GetData hands out: the unpacked bytes followed by kPackSpareBytes zero bytes.
using PackBuffer = std::unique_ptr<uint8_t[]>;

// Opens an archive (".dat" is appended to a path without any "."), reads its header and
// directory and keeps the file open. On failure PackError is 1 and no archive is open.
// An archive already open is not closed: callers close each before opening the next.
bool PackOpen(const std::string& path, uint32_t key);
void PackClose();
// 1-based index of the first entry whose name matches (first 13 characters, any case);
// 0 when none does (PackError 2) or no archive is open (PackError untouched).
int PackFind(const std::string& name);
// The entry's kind byte, or `fallback` when there is no such entry.
uint8_t PackKind(int index, uint8_t fallback);
// Reads and decodes entry `index` (1..count). Returns its unpacked size and the bytes in
// `buffer`; returns 0 and leaves `buffer` empty on failure (PackError says why, except for
// an index out of range or no open archive, which only return 0).
uint32_t GetData(int index, PackBuffer& buffer);

// ---- Resource lookup ------------------------------------------------------------------------

// A name has an extension when its fourth character from the end is ".".
bool ResourceHasExtension(const std::string& name);
// The last three characters in capitals ("JPG", "LAY", ...).
std::string ResourceKindOf(const std::string& name);
// "game.dat" for a name without a folder, else the folder part followed by "\graphics.dat".
std::string ResourceArchivePath(const std::string& name);
// The entry name of a name with an extension: its base part without the last four characters.
std::string ResourceEntryName(const std::string& name);
// For a name without extension: the first of name".lay", ".lnk", ".jpg", ".bmp", ".txt" that
// exists as a loose file; name".dat" (the archive form) when none does.
std::string FindResourceFile(const std::string& name);
// Whether the resource (a name without extension) exists as a loose image file or in its
// archive. A loose name".dat" answers false: such a file is never an image.
bool ResourceExists(const std::string& name);

enum class ResourceReadStatus {
    Ok,
    NotFound,  // no loose file and no archive entry of that name
    DataError, // the archive entry could not be read or decoded
};
struct ResourceData {
    std::vector<uint8_t> bytes;
    std::string kind; // "BMP", "JPG", "LAY" from an archive's kind byte, else from the name
    int index = 0;    // the archive entry, 0 for a loose file
};
// Reads a resource named with an extension: the loose file of that name if it exists (an
// unreadable one raises EInOutError), else the entry of the archive for its folder, which is
// opened with the image key and closed again.
ResourceReadStatus ReadResource(const std::string& name, ResourceData& out);
