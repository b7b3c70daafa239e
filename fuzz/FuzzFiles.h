// Shared by the fuzz targets that feed several files at once: one input is cut into pieces at
// a marker line, each piece becoming one file of a fixed list. The marker is text, so seed
// inputs can be written by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel.h"

// The line that separates the files of one input.
constexpr char kFuzzFileMarker[] = "\n--next file--\n";

// The input cut at every marker into at most `count` pieces (fewer when it has fewer markers:
// the files of the missing pieces are absent, not empty).
inline std::vector<std::string> SplitFuzzInput(const uint8_t* data, size_t size, size_t count) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string marker = kFuzzFileMarker;
    std::vector<std::string> pieces;
    size_t start = 0;
    while (pieces.size() < count) {
        const size_t end = text.find(marker, start);
        pieces.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + marker.size();
    }
    return pieces;
}

// Names in the pieces must stay inside the work folder: no folder separators, no "..".
inline bool StaysInFolder(const std::string& text) {
    return text.find('/') == std::string::npos && text.find("..") == std::string::npos;
}

// Writes the bytes plainly: the atomic writer's flush to disk would cost more than the run
// itself, and a fuzzing run has nothing to keep safe. The folder must exist.
inline void WriteScratchFile(const std::string& path, const void* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void WriteScratchFile(const std::string& path, const std::string& bytes) {
    WriteScratchFile(path, bytes.data(), bytes.size());
}

// Writes piece `index` to `path`, or removes the file when the input has no such piece.
inline void PlaceFuzzFile(const std::vector<std::string>& pieces, size_t index,
                          const std::string& path) {
    if (index < pieces.size())
        WriteScratchFile(path, pieces[index]);
    else
        DeleteFile(path);
}

// A small 24-bit BMP of one colour, for the images a target needs around the fuzzed files.
inline std::vector<uint8_t> SolidBmp(int width, int height, uint32_t rgb) {
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t pixelsAt = 54;
    std::vector<uint8_t> bmp(pixelsAt + stride * height, 0);
    const auto put = [&bmp](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<uint32_t>(bmp.size()), 4);
    put(10, pixelsAt, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(pixelsAt + y * stride + x * 3, rgb, 3);
    return bmp;
}

inline void WriteFuzzFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFileAtomically(path, bytes.data(), bytes.size());
}
