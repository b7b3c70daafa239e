// PNG encoding with stored deflate blocks: no compression library needed, and any viewer reads
// the result.
#include "support/Png.h"

#include <algorithm>
#include <array>

#include "platform/kernel.h"

namespace {

// The eight bytes every PNG file must begin with.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
// Colour type 2 is truecolour RGB, so with 8-bit depth each pixel takes three bytes and no palette
// chunk is needed.
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kNoFilter = 0;
// A stored deflate block has a 16-bit length, so one block carries at most 65535 bytes.
constexpr size_t kMaxStoredBlock = 65535;
// Adler-32 reduces both of its sums modulo 65521, the largest prime below 65536.
constexpr uint32_t kAdlerModulus = 65521;

// CRC-32 lookup table for the reflected polynomial 0xEDB88320, which PNG chunks use; the
// function-local static is built once, on the first call.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Starts from all ones, and the caller inverts the result, as PutChunk does; passing an earlier
// result as `crc` continues a running checksum.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < size; ++i)
        crc = CrcTable()[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// PNG lengths and CRCs, and the zlib Adler-32 trailer, are stored most significant byte first.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk is its length, a four-byte type, the data, then a CRC. The CRC covers the type and data
// but not the length, which is why `start` is taken after the length is written.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks around `raw`.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    // The zlib header: deflate with a 32K window, and a pair whose value 0x7801 is a multiple of
    // 31, as the header check requires.
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // A do-while loop, so that empty `raw` still gets one final block of length 0. For example,
    // 70000 bytes become blocks of 65535 and 4465 bytes, and only the second is marked last.
    do {
        const size_t length = std::min(kMaxStoredBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        // BFINAL in bit 0 and BTYPE 00 (stored); the rest of the byte is padding up to the byte
        // boundary that stored blocks need.
        out.push_back(last ? 1 : 0);
        // LEN is written low byte first, then NLEN, its ones' complement.
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes. Reducing after every byte keeps `a` and `b` below 65521,
    // so they cannot overflow.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// 5- and 6-bit channels widened to 8 bits with their top bits repeated below.
uint8_t Widen5(int v) {
    // Full range maps to full range: 31 becomes 248|7 = 255, 0 stays 0, and 16 becomes 132.
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
uint8_t Widen6(int v) {
    // 63 becomes 252|3 = 255.
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

} // namespace

std::vector<uint8_t> EncodePng565(const uint16_t* pixels, int width, int height) {
    std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // Bit depth, colour type, then compression 0, filter method 0 and no interlacing.
    header.insert(header.end(), {kBitDepth, kColourTypeRgb, 0, 0, 0});
    PutChunk(out, "IHDR", header);

    std::vector<uint8_t> raw;
    // Each row is one filter byte plus three bytes per pixel; for example, 320 pixels wide gives
    // 961 bytes per row.
    raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(kNoFilter);
        for (int x = 0; x < width; ++x) {
            // Pixels are row-major with no padding between rows.
            const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
            // Red is the top 5 bits, green the middle 6, and blue the low 5.
            raw.push_back(Widen5(p >> 11));
            raw.push_back(Widen6((p >> 5) & 0x3F));
            raw.push_back(Widen5(p & 0x1F));
        }
    }
    PutChunk(out, "IDAT", Stored(raw));
    // An empty IEND chunk ends the file.
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng565(const std::string& path, const uint16_t* pixels, int width, int height) {
    const std::vector<uint8_t> png = EncodePng565(pixels, width, height);
    return WriteFileAtomically(path, png.data(), png.size());
}
