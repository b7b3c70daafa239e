// Image files made in memory for the tests: BMPs of every layout the loader knows, and JPEGs
// written with libjpeg.
#pragma once

#include <jpeglib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The fields describe a BMP with a 40-byte info header; bitCount may be 1, 4, 8, 16, 24 or 32, and
// the header's colour count is palette.size().
struct BmpSpec {
    int width = 1;
    int height = 1;
    int bitCount = 24;
    uint32_t compression = 0;                    // 0 plain, 3 bit fields
    std::array<uint32_t, 3> masks{};             // red, green, blue, for bit fields
    std::vector<std::array<uint8_t, 3>> palette; // red, green, blue
    bool topDown = false;
};

// Writes `bytes` bytes, lowest first: PutLe(out, 0x1234, 2) appends 0x34 then 0x12.
inline void PutLe(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// `value(x, y)` is the raw pixel: a palette index for 1, 4 and 8 bits, 0xRRGGBB for 24 bits,
// the stored 16- or 32-bit value otherwise. (x, y) counts from the top-left corner.
inline Bytes MakeBmp(const BmpSpec& spec, const std::function<uint32_t(int, int)>& value) {
    // Rows are padded to a multiple of 4 bytes. Width 3 at 24 bits is 72 bits, and (72 + 31) / 32
    // * 4 gives 12 bytes, so 3 bytes of the 12 are padding.
    const size_t stride = (static_cast<size_t>(spec.width) * spec.bitCount + 31) / 32 * 4;
    const bool masks = spec.compression == 3;
    // The pixels start after the 14-byte file header, the 40-byte info header, the three 4-byte
    // masks when compression is 3, and 4 bytes per palette entry.
    const size_t header = 14 + 40 + (masks ? 12 : 0) + spec.palette.size() * 4;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    PutLe(out, static_cast<uint32_t>(header + stride * spec.height), 4);
    PutLe(out, 0, 4);
    PutLe(out, static_cast<uint32_t>(header), 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(spec.width), 4);
    // A negative height marks top-down row order; the cast stores it in two's complement.
    PutLe(out, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(spec.bitCount), 2);
    PutLe(out, spec.compression, 4);
    PutLe(out, static_cast<uint32_t>(stride * spec.height), 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, static_cast<uint32_t>(spec.palette.size()), 4);
    PutLe(out, 0, 4);
    if (masks)
        for (uint32_t mask : spec.masks)
            PutLe(out, mask, 4);
    // Palette entries are stored blue, green, red, then a zero byte.
    for (const auto& [r, g, b] : spec.palette) {
        out.push_back(b);
        out.push_back(g);
        out.push_back(r);
        out.push_back(0);
    }
    for (int row = 0; row < spec.height; ++row) {
        // In a bottom-up file, the first stored row is the picture's last line.
        const int y = spec.topDown ? row : spec.height - 1 - row;
        Bytes line(stride, 0);
        for (int x = 0; x < spec.width; ++x) {
            const uint32_t v = value(x, y);
            switch (spec.bitCount) {
            case 1:
            case 4: {
                // Packed pixels fill each byte from the high bits down. At 4 bits, x = 0 shifts by
                // 4 and x = 1 shifts by 0.
                const int perByte = 8 / spec.bitCount;
                const int shift = 8 - spec.bitCount * (x % perByte + 1);
                line[x / perByte] |= static_cast<uint8_t>(v << shift);
                break;
            }
            case 8:
                line[x] = static_cast<uint8_t>(v);
                break;
            case 16:
                // memcpy copies v as the host lays it out, so only on a little-endian host are
                // these the file's low two bytes.
                std::memcpy(&line[x * 2], &v, 2);
                break;
            case 24:
                // 24-bit pixels are stored blue, green, red.
                line[x * 3] = static_cast<uint8_t>(v);
                line[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
                line[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
                break;
            default:
                std::memcpy(&line[x * 4], &v, 4);
                break;
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// A 24-bit BMP whose pixels come from `colour(x, y)` = 0xRRGGBB.
inline Bytes MakeBmp24(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    return MakeBmp(spec, colour);
}

// A JPEG of `colour(x, y)` = 0xRRGGBB at full quality without chroma subsampling.
inline Bytes MakeJpeg(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    // jpeg_mem_dest allocates the output buffer, which is freed after the compressor is destroyed.
    // The standard error manager ends the process on a fatal libjpeg error.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after that field is set.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Sampling factors of 1 on all three components override the defaults, which subsample the
    // chroma.
    for (int c = 0; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    Bytes row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            row[x * 3] = static_cast<uint8_t>(c >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // size and buffer are final only after jpeg_finish_compress, so they are copied out here,
    // before the buffer is freed.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}
