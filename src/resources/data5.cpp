// Display set-up and image loading: resources become system-memory surfaces in the display's
// pixel format, and every image loaded by name is kept for the rest of the run.
#include "resources/data5.h"

#include <jpeglib.h>
// The message codes come after the library header, which they need.
#include <jerror.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <exception>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "platform/kernel.h"
#include "resources/Files.h"
#include "resources/ImageScript.h"
#include "services/Errors.h"
#include "services/MyServis.h"
#include "services/Ulog.h"

tcashedsurfaces CashedSurfaces;
TScriptBitmapSlot ScriptBitmaps[kScriptBitmapSlots];
bool ScriptBitmapCacheEnabled = false;

namespace {

// ---- Display set-up ----

constexpr const char* kStartupFonts[] = {"Fonts\\font16.fnt", "Fonts\\font20.fnt",
                                         "Fonts\\font12.fnt", "Fonts\\font14.fnt"};
constexpr const char kErrorCaption[] = "Error";

// The display cannot run without these calls, and nothing else has been set up that could
// report the failure, so the user is told in a message box and the process ends at once.
[[noreturn]] void SetupFailed(const char* call) {
    MessageBox(MainWindow, std::string(call) + "() failed", kErrorCaption, MB_OK);
    ExitProcess(kDisplaySetupFailedExitCode);
}

// ---- Pixel conversion ----

// Components this dark or darker are made exact black, the transparent key colour.
constexpr int kNearBlack = 12;
constexpr int kBytesPerDisplayPixel = 2;
constexpr int kPaletteEntries = 256;
constexpr int kFiveBitEntries = 32768;
// A 5-bit channel stands for the middle of its 8-bit step.
constexpr int kFiveBitStep = 8;
constexpr int kFiveBitMiddle = 4;

// Every colour routine set packs its channels independently, so a pixel is the OR of one lookup
// per component; the tables are built from RGBToPixel itself, gamma included.
struct ChannelTables {
    std::array<uint16_t, 256> red, green, blue;
    ChannelTables() {
        for (int i = 0; i < 256; ++i) {
            red[i] = RGBToPixel(i, 0, 0);
            green[i] = RGBToPixel(0, i, 0);
            blue[i] = RGBToPixel(0, 0, i);
        }
    }
    uint16_t NearBlackRule(uint8_t r, uint8_t g, uint8_t b) const {
        const bool dark = r <= kNearBlack && g <= kNearBlack && b <= kNearBlack;
        const uint16_t pixel = red[r] | green[g] | blue[b];
        return dark ? uint16_t{0} : pixel;
    }
};

Surface NewImageSurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<int64_t>(width) * height > kMaxImagePixels)
        throw EFormatError("image size out of range");
    Surface surface = DxCreateSystemSurface(width, height);
    if (!surface) throw EFormatError("no surface for the image");
    return surface;
}

// Locks the surface and hands each row to `fill` (row index, first pixel); false when the lock
// failed and nothing was written.
template <typename Fill> bool FillRows(const Surface& surface, Fill fill) {
    SurfaceDesc desc;
    if (surface->Lock(nullptr, desc, DDLOCK_WAIT) != DD_OK) return false;
    const int stride = desc.pitch / kBytesPerDisplayPixel;
    uint16_t* base = static_cast<uint16_t*>(desc.bits);
    for (int y = 0; y < desc.height; ++y)
        fill(y, base + static_cast<ptrdiff_t>(y) * stride);
    surface->Unlock();
    return true;
}

// ---- JPEG ----

struct JpegImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // three bytes per pixel, top row first
};

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings are ignored, except that a file cut short is corrupt, not an image with a grey end.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JpegFail(info);
}

void JpegSilence(j_common_ptr) {}

// The library reports errors by jumping back here, so nothing with a destructor may live in this
// frame between setjmp and the end of decoding; the caller owns the output.
bool DecodeJpeg(const uint8_t* data, size_t size, JpegImage* out) {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegMessage;
    errors.manager.output_message = JpegSilence;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxImageSide ||
        info.image_height > kMaxImageSide ||
        static_cast<int64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST; // the fastest setting: images are decoded once, at load time
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    const size_t rowBytes = static_cast<size_t>(out->width) * 3;
    out->rgb.resize(rowBytes * out->height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgb.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

Surface LoadJpeg(const std::vector<uint8_t>& bytes) {
    KeepWindowResponsive();
    JpegImage image;
    if (bytes.empty() || !DecodeJpeg(bytes.data(), bytes.size(), &image))
        throw EFormatError("corrupt JPEG image");
    KeepWindowResponsive();
    Surface surface = NewImageSurface(image.width, image.height);
    const ChannelTables tables;
    FillRows(surface, [&](int y, uint16_t* out) {
        const uint8_t* in = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
        for (int x = 0; x < image.width; ++x, in += 3)
            out[x] = tables.NearBlackRule(in[0], in[1], in[2]);
    });
    return surface;
}

// ---- BMP ----

#pragma pack(push, 1)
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
constexpr uint32_t kMask555Red = 0x7C00, kMask555Green = 0x03E0, kMask555Blue = 0x001F;
constexpr uint32_t kMask888Red = 0xFF0000, kMask888Green = 0x00FF00, kMask888Blue = 0x0000FF;

struct BmpImage {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kBmpRgb;
    uint32_t masks[3] = {0, 0, 0}; // red, green, blue
    std::array<RGBQuad, kPaletteEntries> palette{};
    const uint8_t* pixels = nullptr;       // the file's rows, when they are stored plainly
    std::vector<uint8_t> expandedPixels;   // the rows of a run-length coded file, expanded
    size_t stride = 0;

    // The stored row that shows as image row y.
    const uint8_t* Row(int y) const {
        const uint8_t* first = expandedPixels.empty() ? pixels : expandedPixels.data();
        return first + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    }
};

template <typename T> T ReadAt(const std::vector<uint8_t>& bytes, size_t offset) {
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
    std::vector<uint8_t> rows(image.stride * image.height, 0);
    size_t at = 0;
    int x = 0;
    int row = 0;
    const auto need = [&](size_t count) {
        if (size - at < count) throw EFormatError("BMP pixels cut short");
    };
    const auto put = [&](int index) {
        if (x < image.width && row < image.height) {
            uint8_t* line = rows.data() + static_cast<size_t>(row) * image.stride;
            if (fourBits) {
                const int shift = x % 2 == 0 ? 4 : 0;
                line[x / 2] = static_cast<uint8_t>((line[x / 2] & ~(0xF << shift)) | index << shift);
            } else {
                line[x] = static_cast<uint8_t>(index);
            }
        }
        x = std::min(x + 1, image.width);
    };
    // In four-bit codes the k-th pixel of a byte pair alternates between the high and low half.
    const auto nibbleOrByte = [&](uint8_t value, int k) {
        if (!fourBits) return static_cast<int>(value);
        return k % 2 == 0 ? value >> 4 : value & 0xF;
    };
    while (row < image.height) {
        need(2);
        const uint8_t count = data[at];
        const uint8_t code = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(nibbleOrByte(code, k));
            continue;
        }
        if (code == kEndOfLine) {
            x = 0;
            ++row;
        } else if (code == kEndOfBitmap) {
            break;
        } else if (code == kDelta) {
            need(2);
            x = std::min(x + data[at], image.width);
            row += data[at + 1];
            at += 2;
        } else {
            // Literal pixels, padded to a whole number of 16-bit words.
            const size_t literalBytes = fourBits ? (code + 1u) / 2 : code;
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
    size_t paletteEntrySize = sizeof(RGBQuad);
    uint32_t paletteCount = 0;
    int64_t height = 0;
    if (headerSize == kBmpCoreHeaderSize) {
        const auto core = ReadAt<TBitmapCoreHeader>(bytes, headerAt);
        image.width = core.width;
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
        paletteAt = headerAt + headerSize;
        if (image.compression == kBmpBitfields) {
            const size_t masksAt = headerAt + kBmpInfoHeaderSize;
            for (int i = 0; i < 3; ++i)
                image.masks[i] = ReadAt<uint32_t>(bytes, masksAt + 4 * i);
            if (headerSize < kBmpHeaderWithMasks) paletteAt += 3 * sizeof(uint32_t);
        }
    } else {
        throw EFormatError("unknown BMP header");
    }
    image.topDown = height < 0;
    height = height < 0 ? -height : height;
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
        paletteCount = paletteCount == 0 ? full : std::min(paletteCount, full);
        for (uint32_t i = 0; i < paletteCount; ++i) {
            const size_t at = paletteAt + i * paletteEntrySize;
            if (at + paletteEntrySize > bytes.size()) throw EFormatError("BMP palette cut short");
            image.palette[i] = {bytes[at], bytes[at + 1], bytes[at + 2], 0};
        }
    }
    image.stride = (static_cast<size_t>(image.width) * bits + 31) / 32 * 4;
    const size_t pixelsAt = file.pixelOffset != 0
                                ? file.pixelOffset
                                : paletteAt + (bits <= 8 ? paletteCount * paletteEntrySize : 0);
    if (pixelsAt > bytes.size()) throw EFormatError("BMP pixels cut short");
    if (image.compression == kBmpRle8 || image.compression == kBmpRle4) {
        image.expandedPixels =
            ExpandRunLengths(bytes.data() + pixelsAt, bytes.size() - pixelsAt, image);
        return image;
    }
    if ((bytes.size() - pixelsAt) / image.stride < static_cast<size_t>(image.height))
        throw EFormatError("BMP pixels cut short");
    image.pixels = bytes.data() + pixelsAt;
    return image;
}

// One channel of a bit-field pixel, widened to 8 bits.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t maximum = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

// The layouts the loader does not convert itself become a 32-bit bitmap that the device context
// converts, as the system would have drawn them.
Dib BmpToDib(const BmpImage& image) {
    Dib dib(image.width, image.height, 32);
    uint32_t masks[3] = {image.masks[0], image.masks[1], image.masks[2]};
    if (image.compression == kBmpRgb && image.bitCount == 16)
        masks[0] = kMask555Red, masks[1] = kMask555Green, masks[2] = kMask555Blue;
    if (image.compression == kBmpRgb && image.bitCount == 32)
        masks[0] = kMask888Red, masks[1] = kMask888Green, masks[2] = kMask888Blue;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = image.Row(y);
        uint8_t* out = dib.Row(y);
        for (int x = 0; x < image.width; ++x, out += 4) {
            RGBQuad colour{};
            if (image.bitCount <= 8) {
                const int perByte = 8 / image.bitCount;
                const int shift = 8 - image.bitCount * (x % perByte + 1);
                const int index = (in[x / perByte] >> shift) & ((1 << image.bitCount) - 1);
                colour = image.palette[index];
            } else {
                const int bytesPerPixel = image.bitCount / 8;
                uint32_t pixel = 0;
                std::memcpy(&pixel, in + static_cast<size_t>(x) * bytesPerPixel, bytesPerPixel);
                colour = {MaskedChannel(pixel, masks[2]), MaskedChannel(pixel, masks[1]),
                          MaskedChannel(pixel, masks[0]), 0};
            }
            out[0] = colour.blue, out[1] = colour.green, out[2] = colour.red, out[3] = 0;
        }
    }
    return dib;
}

Surface LoadBmp(const std::vector<uint8_t>& bytes) {
    KeepWindowResponsive();
    const BmpImage image = ParseBmp(bytes);
    Surface surface = NewImageSurface(image.width, image.height);
    const bool fiveFiveFive = image.bitCount == 16 && image.compression == kBmpBitfields &&
                              image.masks[0] == kMask555Red && image.masks[1] == kMask555Green &&
                              image.masks[2] == kMask555Blue;
    if (image.bitCount == 8) {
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
            for (int x = 0; x < image.width; ++x, in += 3)
                out[x] = tables.NearBlackRule(in[2], in[1], in[0]);
        });
    } else if (fiveFiveFive) {
        std::vector<uint16_t> table(kFiveBitEntries);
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
        Dib dib = BmpToDib(image);
        std::shared_ptr<DeviceContext> dc;
        if (surface->GetDC(dc) != DD_OK) DxClose("Error in loadsurface");
        dc->BitBlt(0, 0, image.width, image.height, DeviceContext(&dib), 0, 0, SRCCOPY);
        surface->ReleaseDC(dc);
        KeepWindowResponsive();
    }
    return surface;
}

// ---- Text and composite images: small text files of numbers, one group per line ----

std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    // Blank lines at the end of a file are no more groups.
    while (!lines.empty() && TrimBlanks(lines.back()).empty())
        lines.pop_back();
    return lines;
}

// Reads `count` integers from the front of `line`; `rest` receives what follows them.
std::vector<int> ReadNumbers(const std::string& line, int count, std::string* rest = nullptr) {
    std::vector<int> numbers;
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        while (at < line.size() && static_cast<uint8_t>(line[at]) <= ' ')
            ++at;
        const size_t start = at;
        if (at < line.size() && (line[at] == '-' || line[at] == '+')) ++at;
        const size_t digits = at;
        long long value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && value < kMaxImageSide * 16)
            value = value * 10 + (line[at++] - '0');
        if (at == digits || (at < line.size() && static_cast<uint8_t>(line[at]) > ' '))
            throw EFormatError("number expected in \"" + line + "\"");
        numbers.push_back(static_cast<int>(line[start] == '-' ? -value : value));
    }
    if (rest) *rest = line.substr(at);
    return numbers;
}

// Reads a loose file only: these kinds are never packed.
std::vector<std::string> ReadLooseLines(const std::string& name) {
    ResourceData data;
    if (ReadResource(name, data) != ResourceReadStatus::Ok || data.index != 0)
        throw EInOutError("File not found", name);
    return SplitLines(data.bytes);
}

constexpr int kTextImageFont = 2;
constexpr int kTextImageMarkedFont = 1;
constexpr char kTextImageFontMark = '!';
constexpr int kTextImageClipExtent = 3000;

Surface LoadTextImage(const std::string& name) {
    const std::vector<std::string> lines = ReadLooseLines(name);
    if (lines.size() < 4) throw EFormatError("text image header cut short");
    const std::vector<int> size = ReadNumbers(lines[0], 2);
    const std::vector<int> background = ReadNumbers(lines[1], 3);
    const std::vector<int> frame = ReadNumbers(lines[2], 3);
    const std::vector<int> text = ReadNumbers(lines[3], 3);
    Surface surface = NewImageSurface(size[0], size[1]);
    CurrentColour = RGBToPixel(background[0], background[1], background[2]);
    DxClearSurface(surface);
    CurrentColour = RGB(static_cast<uint8_t>(frame[0]), static_cast<uint8_t>(frame[1]),
                        static_cast<uint8_t>(frame[2]));
    DxFrameRect(surface, 0, 0, size[0], size[1]);
    TextColours[0] = RGBToPixel(text[0], text[1], text[2]);
    PushTextClip(0, 0, kTextImageClipExtent, kTextImageClipExtent, 0);
    for (size_t i = 4; i < lines.size(); i += 2) {
        const std::vector<int> at = ReadNumbers(lines[i], 2);
        std::string line = i + 1 < lines.size() ? lines[i + 1] : std::string();
        int font = kTextImageFont;
        if (!line.empty() && line[0] == kTextImageFontMark) {
            font = kTextImageMarkedFont;
            line.erase(0, 1);
        }
        if (!line.empty()) DxDrawText(surface, at[0], at[1], font, line, true);
    }
    PopTextClip();
    return surface;
}

// Composite images name other images, which may be composite themselves; a file naming itself,
// or two naming each other, would recurse without end. The image script stops at the same depth.
constexpr int kMaxCompositeNesting = 8;
int compositeNesting = 0;

class CompositeNesting {
  public:
    CompositeNesting() {
        if (compositeNesting >= kMaxCompositeNesting) throw EFormatError("images nested too deeply");
        ++compositeNesting;
    }
    ~CompositeNesting() { --compositeNesting; }
    CompositeNesting(const CompositeNesting&) = delete;
    CompositeNesting& operator=(const CompositeNesting&) = delete;
};

Surface LoadCompositeImage(const std::string& name) {
    const CompositeNesting nesting;
    const std::vector<std::string> lines = ReadLooseLines(name);
    if (lines.empty()) throw EFormatError("composite image without a size");
    const std::vector<int> size = ReadNumbers(lines[0], 2);
    Surface surface = NewImageSurface(size[0], size[1]);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string source;
        const std::vector<int> piece = ReadNumbers(lines[i], 6, &source);
        const Surface image = LoadCachedSurface(source);
        const Rect from{piece[2], piece[3], piece[2] + piece[4], piece[3] + piece[5]};
        surface->BltFast(piece[0], piece[1], image, &from, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    }
    return surface;
}

// Loads a name that carries its extension.
void LoadByKind(const std::string& name, Surface& surface) {
    const std::string kind = ResourceKindOf(name);
    if (kind == "LNK") {
        surface = LoadCompositeImage(name);
        return;
    }
    if (kind == "TXT") {
        surface = LoadTextImage(name);
        return;
    }
    ResourceData data;
    switch (ReadResource(name, data)) {
    case ResourceReadStatus::NotFound: {
        const std::string message = "Resource file " + EscapeControlCharacters(name) + " not found!";
        WriteLog(message);
        DxClose(message);
    }
    case ResourceReadStatus::DataError:
        DxClose("Error in GetData for record " + std::to_string(data.index));
    case ResourceReadStatus::Ok:
        break;
    }
    if (data.kind == "LAY") {
        RunImageScript(data.bytes, name, surface);
    } else if (data.kind == "JPG") {
        surface = LoadJpeg(data.bytes);
    } else if (data.kind == "BMP") {
        surface = LoadBmp(data.bytes);
    } else {
        WriteLog("Unknown image format");
        DxClose("Unknown image format");
    }
}

// ---- Script bitmaps ----

std::shared_ptr<Dib> CopySurfaceToBitmap(const Surface& surface) {
    SurfaceDesc desc;
    surface->GetSurfaceDesc(desc);
    auto bitmap = std::make_shared<Dib>(desc.width, desc.height, 32);
    std::shared_ptr<DeviceContext> dc;
    if (surface->GetDC(dc) != DD_OK) DxClose("Error in loadsurface: can't get DC");
    DeviceContext(bitmap.get()).BitBlt(0, 0, desc.width, desc.height, *dc, 0, 0, SRCCOPY);
    surface->ReleaseDC(dc);
    return bitmap;
}

TScriptBitmapSlot* SlotHolding(const std::shared_ptr<Dib>& bitmap) {
    if (!bitmap) return nullptr;
    for (TScriptBitmapSlot& slot : ScriptBitmaps)
        if (slot.State == kScriptSlotUsed && slot.Bitmap == bitmap) return &slot;
    return nullptr;
}

// The first free slot, else the used slot with the lowest score (the first of equals).
TScriptBitmapSlot& SlotToReuse() {
    TScriptBitmapSlot* best = nullptr;
    for (TScriptBitmapSlot& slot : ScriptBitmaps) {
        if (slot.State == kScriptSlotFree) return slot;
        if (!best || slot.Score < best->Score) best = &slot;
    }
    return *best;
}

constexpr uint32_t kScriptHitScore = 10;

} // namespace

void DxInit(WindowHandle window) {
    MainWindow = window;
    ProgramHooks.ReleaseLoadedImages = ReleaseLoadedImages;
    OpenEngineControlFile();
    ReleaseLoadedImages();
    for (const char* font : kStartupFonts)
        LoadFont(font, 0);
    ShowCursor(false);
    if (DirectDrawCreate(nullptr, DDraw) != DD_OK) SetupFailed("DirectDrawCreate");
    if (DDraw->SetCooperativeLevel(MainWindow, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK)
        SetupFailed("SetCooperativeLevel");
    if (DDraw->SetDisplayMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel) != DD_OK)
        SetupFailed("SetDisplayMode");
    SurfaceDesc primary;
    primary.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    primary.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    primary.backBufferCount = 1;
    if (DDraw->CreateSurface(primary, PrimarySurface) != DD_OK) SetupFailed("CreateSurface");
    CurrentColour = 0;
    DxClearSurface(PrimarySurface);
    if (PrimarySurface->GetAttachedSurface(DDSCAPS_BACKBUFFER, BackBuffer) != DD_OK)
        SetupFailed("GetAttachedSurface");
    StaticSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    OldScreenSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    NewScreenSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    PixelFormatInit();
    InitCursor(loadsurface);
    if (ProgramHooks.ShowFirstMode) ProgramHooks.ShowFirstMode();
    CursorTracking = true;
    DispatchEnabled = true;
}

void loadsurface(const std::string& requested, Surface& surface) {
    try {
        // What follows "(" is for the image script; the resource is named by what precedes it.
        const std::string name = requested.substr(0, requested.find('('));
        if (!ResourceHasExtension(name)) {
            loadsurface(FindResourceFile(name), surface);
            return;
        }
        LoadByKind(name, surface);
    } catch (const std::exception&) {
        DxClose("An exception occured during loading of image: " + EscapeControlCharacters(requested));
    }
}

Surface LoadCachedSurface(const std::string& requested) {
    const std::string name = TrimBlanks(requested);
    for (int i = 1; i <= CashedSurfaces.Count; ++i)
        if (CashedSurfaces.Names[i] == name) return CashedSurfaces.Surfaces[i];
    Surface surface;
    loadsurface(name, surface);
    if (!surface) return nullptr;
    if (CashedSurfaces.Count >= kImageCacheLimit) {
        WriteLog("Surface cache overflow!");
        DxClose("");
    }
    const int slot = ++CashedSurfaces.Count;
    CashedSurfaces.Names[slot] = name;
    CashedSurfaces.Surfaces[slot] = surface;
    surface->SetColorKey(DDCKEY_SRCBLT, ColorKey{0, 0});
    return surface;
}

std::shared_ptr<Dib> SurfaceToBitmap(const std::string& name) {
    if (ScriptBitmapCacheEnabled) {
        for (TScriptBitmapSlot& slot : ScriptBitmaps) {
            if (slot.State != kScriptSlotUsed) continue;
            if (slot.Name == name) {
                slot.Score += kScriptHitScore;
                return slot.Bitmap;
            }
            ++slot.Score;
        }
    }
    const Surface surface = LoadCachedSurface(name);
    if (!surface) {
        WriteLog("Can't load image surface: " + name);
        DxClose("Error");
    }
    std::shared_ptr<Dib> bitmap = CopySurfaceToBitmap(surface);
    if (ScriptBitmapCacheEnabled) {
        TScriptBitmapSlot& slot = SlotToReuse();
        slot.Bitmap = bitmap;
        slot.PixelCount = static_cast<uint32_t>(bitmap->width) * bitmap->height;
        slot.Score = 1;
        slot.State = kScriptSlotUsed;
        slot.Name = name;
    }
    return bitmap;
}

// Bitmaps are shared: a slot of the cache keeps its own reference, so letting go of the caller's
// reference frees the bitmap exactly when no slot holds it.
void ReleaseScriptBitmap(std::shared_ptr<Dib>& bitmap) {
    bitmap.reset();
}

void DetachScriptBitmap(const std::shared_ptr<Dib>& bitmap) {
    if (TScriptBitmapSlot* slot = SlotHolding(bitmap))
        slot->Bitmap = std::make_shared<Dib>(*bitmap);
}

void ReleaseLoadedImages() {
    for (int i = 0; i <= kImageCacheSlots; ++i) {
        CashedSurfaces.Names[i].clear();
        CashedSurfaces.Surfaces[i].reset();
    }
    CashedSurfaces.Count = 0;
    for (TScriptBitmapSlot& slot : ScriptBitmaps)
        slot = TScriptBitmapSlot{};
}
