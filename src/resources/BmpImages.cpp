// BMP decoding: the file and info headers, palettes, bit fields and run-length coding.
#include "resources/BmpImages.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "platform/Bitmap.h"
#include "resources/ImageSurfaces.h"
#include "resources/data5.h"
#include "services/Errors.h"

namespace {

constexpr int kPaletteEntries = 256;
constexpr int kFiveBitEntries = 32768;
// A 5-bit channel stands for the middle of its 8-bit step.
constexpr int kFiveBitStep = 8;
constexpr int kFiveBitMiddle = 4;

#pragma pack(push, 1)
// Packing to one byte removes padding, and the static_asserts below pin every field to its offset
// in the file, so ReadAt can memcpy raw header bytes straight into these structs.
struct TBitmapFileHeader {
    uint8_t magic[2]; // "BM"
    uint32_t fileSize;
    uint32_t reserved;
    uint32_t pixelOffset;
};
struct TBitmapCoreHeader {
    uint32_t size; // 12
    uint16_t width;
    uint16_t height;
    uint16_t planes;
    uint16_t bitCount;
};
struct TBitmapInfoHeader {
    uint32_t size; // 40 or more
    int32_t width;
    int32_t height; // negative: rows stored top-down
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMetre;
    int32_t yPixelsPerMetre;
    uint32_t coloursUsed;
    uint32_t coloursImportant;
};
#pragma pack(pop)
static_assert(sizeof(TBitmapFileHeader) == 14);
static_assert(offsetof(TBitmapFileHeader, fileSize) == 2);
static_assert(offsetof(TBitmapFileHeader, reserved) == 6);
static_assert(offsetof(TBitmapFileHeader, pixelOffset) == 10);
static_assert(sizeof(TBitmapCoreHeader) == 12);
static_assert(offsetof(TBitmapCoreHeader, width) == 4);
static_assert(offsetof(TBitmapCoreHeader, height) == 6);
static_assert(offsetof(TBitmapCoreHeader, planes) == 8);
static_assert(offsetof(TBitmapCoreHeader, bitCount) == 10);
static_assert(sizeof(TBitmapInfoHeader) == 40);
static_assert(offsetof(TBitmapInfoHeader, width) == 4);
static_assert(offsetof(TBitmapInfoHeader, height) == 8);
static_assert(offsetof(TBitmapInfoHeader, planes) == 12);
static_assert(offsetof(TBitmapInfoHeader, bitCount) == 14);
static_assert(offsetof(TBitmapInfoHeader, compression) == 16);
static_assert(offsetof(TBitmapInfoHeader, imageSize) == 20);
static_assert(offsetof(TBitmapInfoHeader, xPixelsPerMetre) == 24);
static_assert(offsetof(TBitmapInfoHeader, yPixelsPerMetre) == 28);
static_assert(offsetof(TBitmapInfoHeader, coloursUsed) == 32);
static_assert(offsetof(TBitmapInfoHeader, coloursImportant) == 36);

enum : uint32_t { kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitfields = 3 };
constexpr uint32_t kBmpCoreHeaderSize = sizeof(TBitmapCoreHeader);
constexpr uint32_t kBmpInfoHeaderSize = sizeof(TBitmapInfoHeader);
// Headers from this size on hold the three channel masks themselves.
constexpr uint32_t kBmpHeaderWithMasks = 52;
// Plain 16-bit and 32-bit pixels are decoded with these fixed layouts in BmpToBitmap, and a
// bit-field file whose masks equal the 5-5-5 set takes the table path in LoadBmp.
constexpr uint32_t kMask555Red = 0x7C00, kMask555Green = 0x03E0, kMask555Blue = 0x001F;
constexpr uint32_t kMask888Red = 0xFF0000, kMask888Green = 0x00FF00, kMask888Blue = 0x0000FF;

// A palette entry as the file stores it.
struct PaletteEntry {
    // Fields are in the file's blue, green, red order, so ParseBmp fills an entry from three
    // consecutive palette bytes.
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};

struct BmpImage {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kBmpRgb;
    uint32_t masks[3] = {0, 0, 0}; // red, green, blue
    std::array<PaletteEntry, kPaletteEntries> palette{};
    // Points into the byte vector given to ParseBmp, which must outlive the image and stay
    // unchanged while Row is used.
    const uint8_t* pixels = nullptr;       // the file's rows, when they are stored plainly
    std::vector<uint8_t> expandedPixels;   // the rows of a run-length coded file, expanded
    // Bytes in one stored row, rounded up to a multiple of four; always nonzero once ParseBmp has
    // accepted the size.
    size_t stride = 0;

    // The stored row that shows as image row y.
    const uint8_t* Row(int y) const {
        // Run-length files read from the expanded copy, all others straight from the file bytes.
        const uint8_t* first = expandedPixels.empty() ? pixels : expandedPixels.data();
        // Bottom-up files store the last image row first: with height 4, image row 0 is stored row
        // 3.
        return first + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    }
};

template <typename T> T ReadAt(const std::vector<uint8_t>& bytes, size_t offset) {
    // The offset is compared before the subtraction so that a large offset cannot wrap the
    // unsigned size and pass the check.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        throw EFormatError("BMP header cut short");
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Run-length coded rows (8-bit indices, or 4-bit ones two to a byte) expanded into plain rows of
// the image's stride, in stored order. Pixels the codes skip keep index 0; runs past a row's end
// are cut there. Codes that end before every row is reached, without the end-of-bitmap code,
// mean a damaged file.
std::vector<uint8_t> ExpandRunLengths(const uint8_t* data, size_t size, const BmpImage& image) {
    enum : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };
    const bool fourBits = image.compression == kBmpRle4;
    // Starts zeroed, which is how skipped pixels end up with index 0.
    std::vector<uint8_t> rows(image.stride * image.height, 0);
    size_t at = 0;
    int x = 0;
    int row = 0;
    // Throws unless `count` bytes remain; at never passes size, so the subtraction cannot wrap.
    const auto need = [&](size_t count) {
        if (size - at < count) throw EFormatError("BMP pixels cut short");
    };
    const auto put = [&](int index) {
        if (x < image.width && row < image.height) {
            uint8_t* line = rows.data() + static_cast<size_t>(row) * image.stride;
            if (fourBits) {
                // Even pixels take the high half of a byte: x 0 writes bits 4 to 7 of byte 0, x 1
                // writes bits 0 to 3.
                const int shift = x % 2 == 0 ? 4 : 0;
                line[x / 2] = static_cast<uint8_t>((line[x / 2] & ~(0xF << shift)) | index << shift);
            } else {
                line[x] = static_cast<uint8_t>(index);
            }
        }
        // x stops at the width, so the rest of a run that overruns the row is dropped rather than
        // spilling into the next row.
        x = std::min(x + 1, image.width);
    };
    // In four-bit codes the k-th pixel of a byte pair alternates between the high and low half.
    const auto nibbleOrByte = [&](uint8_t value, int k) {
        if (!fourBits) return static_cast<int>(value);
        // A four-bit run of count 5 with code 0x12 gives pixels 1, 2, 1, 2, 1.
        return k % 2 == 0 ? value >> 4 : value & 0xF;
    };
    while (row < image.height) {
        need(2);
        const uint8_t count = data[at];
        const uint8_t code = data[at + 1];
        at += 2;
        // A nonzero first byte is an encoded run: `code` is repeated `count` times. A zero first
        // byte makes the second an escape.
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(nibbleOrByte(code, k));
            continue;
        }
        if (code == kEndOfLine) {
            x = 0;
            ++row;
        } else if (code == kEndOfBitmap) {
            // Leaves the remaining rows at index 0.
            break;
        } else if (code == kDelta) {
            need(2);
            // Delta moves right by the first byte, clamped to the width, and down by the second;
            // moving past the last row ends the loop.
            x = std::min(x + data[at], image.width);
            row += data[at + 1];
            at += 2;
        } else {
            // Literal pixels, padded to a whole number of 16-bit words.
            const size_t literalBytes = fourBits ? (code + 1u) / 2 : code;
            // Four-bit literal of 5 pixels: 3 bytes, padded to 4; eight-bit literal of 3 pixels: 3
            // bytes, padded to 4.
            const size_t paddedBytes = (literalBytes + 1) / 2 * 2;
            need(paddedBytes);
            for (int k = 0; k < code; ++k)
                put(nibbleOrByte(data[at + (fourBits ? k / 2 : k)], k));
            at += paddedBytes;
        }
    }
    return rows;
}

BmpImage ParseBmp(const std::vector<uint8_t>& bytes) {
    const auto file = ReadAt<TBitmapFileHeader>(bytes, 0);
    if (file.magic[0] != 'B' || file.magic[1] != 'M') throw EFormatError("not a BMP file");
    const size_t headerAt = sizeof(TBitmapFileHeader);
    const uint32_t headerSize = ReadAt<uint32_t>(bytes, headerAt);
    BmpImage image;
    size_t paletteAt = 0;
    size_t paletteEntrySize = sizeof(PaletteEntry);
    uint32_t paletteCount = 0;
    // Held in 64 bits so that negating the most negative 32-bit height cannot overflow.
    int64_t height = 0;
    // The core header has no compression field, so such files stay kBmpRgb, and its palette
    // entries are three bytes, with no reserved byte.
    if (headerSize == kBmpCoreHeaderSize) {
        const auto core = ReadAt<TBitmapCoreHeader>(bytes, headerAt);
        image.width = core.width;
        // The core height is unsigned, so core files are always bottom-up.
        height = core.height;
        image.bitCount = core.bitCount;
        paletteAt = headerAt + kBmpCoreHeaderSize;
        paletteEntrySize = 3;
    } else if (headerSize >= kBmpInfoHeaderSize) {
        const auto info = ReadAt<TBitmapInfoHeader>(bytes, headerAt);
        image.width = info.width;
        height = info.height;
        image.bitCount = info.bitCount;
        image.compression = info.compression;
        paletteCount = info.coloursUsed;
        // For info headers the palette starts right after the declared header size, which may
        // exceed 40.
        paletteAt = headerAt + headerSize;
        if (image.compression == kBmpBitfields) {
            const size_t masksAt = headerAt + kBmpInfoHeaderSize;
            for (int i = 0; i < 3; ++i)
                image.masks[i] = ReadAt<uint32_t>(bytes, masksAt + 4 * i);
            // Headers shorter than 52 bytes carry the masks as 12 bytes after them, ahead of the
            // palette; longer headers already hold them, and paletteAt is past them.
            if (headerSize < kBmpHeaderWithMasks) paletteAt += 3 * sizeof(uint32_t);
        }
    } else {
        throw EFormatError("unknown BMP header");
    }
    image.topDown = height < 0;
    height = height < 0 ? -height : height;
    // Both sides and their product are bounded before any buffer is sized from them.
    if (image.width <= 0 || height <= 0 || image.width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<int64_t>(image.width) * height > kMaxImagePixels)
        throw EFormatError("BMP size out of range");
    image.height = static_cast<int>(height);

    const int bits = image.bitCount;
    const bool knownDepth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool knownCompression =
        image.compression == kBmpRgb ||
        (image.compression == kBmpBitfields && (bits == 16 || bits == 32)) ||
        (image.compression == kBmpRle8 && bits == 8) || (image.compression == kBmpRle4 && bits == 4);
    if (!knownDepth || !knownCompression) throw EFormatError("unsupported BMP layout");

    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        // A colour count of 0 means a full palette; counts above 1 << bits are cut, so 300 in an
        // 8-bit file reads 256 entries. Entries not read stay zero.
        paletteCount = paletteCount == 0 ? full : std::min(paletteCount, full);
        for (uint32_t i = 0; i < paletteCount; ++i) {
            const size_t at = paletteAt + i * paletteEntrySize;
            if (at + paletteEntrySize > bytes.size()) throw EFormatError("BMP palette cut short");
            image.palette[i] = {bytes[at], bytes[at + 1], bytes[at + 2], 0};
        }
    }
    // Width 10 at 4 bits: (40 + 31) / 32 * 4 = 8 bytes; at 24 bits: (240 + 31) / 32 * 4 = 32
    // bytes.
    image.stride = (static_cast<size_t>(image.width) * bits + 31) / 32 * 4;
    // A zero pixel offset falls back to the byte right after the palette.
    const size_t pixelsAt = file.pixelOffset != 0
                                ? file.pixelOffset
                                : paletteAt + (bits <= 8 ? paletteCount * paletteEntrySize : 0);
    if (pixelsAt > bytes.size()) throw EFormatError("BMP pixels cut short");
    if (image.compression == kBmpRle8 || image.compression == kBmpRle4) {
        image.expandedPixels =
            ExpandRunLengths(bytes.data() + pixelsAt, bytes.size() - pixelsAt, image);
        return image;
    }
    // Divides instead of multiplying stride by height, so the check cannot overflow.
    if ((bytes.size() - pixelsAt) / image.stride < static_cast<size_t>(image.height))
        throw EFormatError("BMP pixels cut short");
    image.pixels = bytes.data() + pixelsAt;
    return image;
}

// One channel of a bit-field pixel, widened to 8 bits.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    // Ends because the mask is nonzero; finds the lowest set bit.
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t maximum = mask >> shift;
    // Scales the field's range onto 0 to 255: with mask 0x7C00, shift 10 and maximum 31, so field
    // 31 gives 255 and field 16 gives 131.
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

// The layouts the loader does not convert itself become a 32-bit bitmap, which the surface then
// takes in its own pixel format.
PixelBitmap BmpToBitmap(const BmpImage& image) {
    PixelBitmap bitmap(image.width, image.height, 32);
    uint32_t masks[3] = {image.masks[0], image.masks[1], image.masks[2]};
    // Uncompressed 16-bit and 32-bit files carry no masks, so the fixed layouts stand in for them
    // here.
    if (image.compression == kBmpRgb && image.bitCount == 16)
        masks[0] = kMask555Red, masks[1] = kMask555Green, masks[2] = kMask555Blue;
    if (image.compression == kBmpRgb && image.bitCount == 32)
        masks[0] = kMask888Red, masks[1] = kMask888Green, masks[2] = kMask888Blue;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = image.Row(y);
        uint8_t* out = bitmap.Row(y);
        for (int x = 0; x < image.width; ++x, out += 4) {
            PaletteEntry colour{};
            if (image.bitCount <= 8) {
                const int perByte = 8 / image.bitCount;
                // The leftmost pixel sits in the highest bits: at 1 bit, x 3 shifts by 4; at 4
                // bits, x 1 shifts by 0, the low half.
                const int shift = 8 - image.bitCount * (x % perByte + 1);
                const int index = (in[x / perByte] >> shift) & ((1 << image.bitCount) - 1);
                colour = image.palette[index];
            } else {
                const int bytesPerPixel = image.bitCount / 8;
                uint32_t pixel = 0;
                std::memcpy(&pixel, in + static_cast<size_t>(x) * bytesPerPixel, bytesPerPixel);
                // Built in the entry's blue, green, red order from the blue, green and red masks.
                colour = {MaskedChannel(pixel, masks[2]), MaskedChannel(pixel, masks[1]),
                          MaskedChannel(pixel, masks[0]), 0};
            }
            out[0] = colour.blue, out[1] = colour.green, out[2] = colour.red, out[3] = 0;
        }
    }
    return bitmap;
}

} // namespace

Surface LoadBmp(const std::vector<uint8_t>& bytes) {
    KeepWindowResponsive();
    const BmpImage image = ParseBmp(bytes);
    // The layout decides the path below: 8-bit through a palette table, 24-bit channel by channel,
    // 5-5-5 bit fields through a 15-bit table, and every other layout through a 32-bit bitmap.
    Surface surface = NewImageSurface(image.width, image.height);
    const bool fiveFiveFive = image.bitCount == 16 && image.compression == kBmpBitfields &&
                              image.masks[0] == kMask555Red && image.masks[1] == kMask555Green &&
                              image.masks[2] == kMask555Blue;
    if (image.bitCount == 8) {
        // All 256 entries are converted, so every possible index has a value even when the file's
        // palette is shorter.
        std::array<uint16_t, kPaletteEntries> table;
        for (int i = 0; i < kPaletteEntries; ++i)
            table[i] =
                RGBToPixel(image.palette[i].red, image.palette[i].green, image.palette[i].blue);
        const bool locked = FillRows(surface, [&](int y, uint16_t* out) {
            const uint8_t* in = image.Row(y);
            for (int x = 0; x < image.width; ++x)
                out[x] = table[in[x]];
        });
        if (!locked) DxClose("Can't lock temporary surface");
    } else if (image.bitCount == 24) {
        const ChannelTables tables;
        FillRows(surface, [&](int y, uint16_t* out) {
            const uint8_t* in = image.Row(y);
            // Stored bytes are blue, green, red, hence the reversed order passed in.
            for (int x = 0; x < image.width; ++x, in += 3)
                out[x] = tables.NearBlackRule(in[2], in[1], in[0]);
        });
    } else if (fiveFiveFive) {
        std::vector<uint16_t> table(kFiveBitEntries);
        // Each 15-bit value maps its channels to the middle of their 8-bit steps: 0 gives 4 and 31
        // gives 31 * 8 + 4 = 252.
        for (int i = 0; i < kFiveBitEntries; ++i)
            table[i] = RGBToPixel(((i >> 10) & 31) * kFiveBitStep + kFiveBitMiddle,
                                  ((i >> 5) & 31) * kFiveBitStep + kFiveBitMiddle,
                                  (i & 31) * kFiveBitStep + kFiveBitMiddle);
        FillRows(surface, [&](int y, uint16_t* out) {
            const uint8_t* in = image.Row(y);
            for (int x = 0; x < image.width; ++x, in += 2)
                out[x] = table[(in[0] | (in[1] << 8)) & (kFiveBitEntries - 1)];
        });
    } else {
        // Covers 1-bit, 4-bit, plain 16-bit, 32-bit, other 16-bit bit fields and run-length 4-bit
        // images.
        const PixelBitmap bitmap = BmpToBitmap(image);
        if (!surface->CopyFromBitmap(0, 0, bitmap, 0, 0, image.width, image.height))
            DxClose("Error in loadsurface");
        KeepWindowResponsive();
    }
    return surface;
}
