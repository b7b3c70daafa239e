// Text drawing throughput: a 40-character line with the start-up and added font drawers, at
// each target depth, measured alone and through the surface operation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "platform/Surface.h"
#include "platform/kernel.h"

namespace {

// Both fonts use twelve-pixel cells: the start-up font packs a row into kCellWidth / 4 bytes and
// the added font into kCellWidth / 2.
constexpr int kCellWidth = 12;
constexpr int kStartupHeight = 16;
constexpr int kAddedHeight = 13;
const std::string kLine = "Mission: STAR RAID  Level 12  Score 4096"; // 40 characters

// Every glyph a filled box with a ring of second-colour pixels, roughly the ink of real text.
std::vector<uint8_t> StartupFontBytes() {
    // Four pixels share a byte at two bits each, so a row is 12 / 4 = 3 bytes and a glyph 3 × 16 =
    // 48 bytes, which must fit the one-byte glyph size field.
    const int rowBytes = kCellWidth / 4, glyphBytes = rowBytes * kStartupHeight;
    std::vector<uint8_t> file(kStartupHeaderSize + kStartupGlyphCount * glyphBytes, 0);
    file[kStartupCellWidthAt] = kCellWidth;
    file[kStartupHeightAt] = kStartupHeight;
    file[kStartupGlyphBytesAt] = static_cast<uint8_t>(glyphBytes);
    for (int code = kStartupFirstCode; code < 256; ++code) {
        file[kStartupWidthsAt + code - kStartupFirstCode] = 8;
        uint8_t* glyph = &file[kStartupHeaderSize + (code - kStartupFirstCode) * glyphBytes];
        // Rows 3 to 12 and columns 1 to 7 are inked: column / 4 picks the byte and 2 × (column %
        // 4) the bit pair. For row 3, column 3, (3 + 3) % 3 is 0, so value 2 goes at shift 6 of
        // byte 3 × 3 + 0 = 9.
        for (int row = 3; row < 13; ++row)
            for (int column = 1; column < 8; ++column)
                glyph[row * rowBytes + column / 4] |= ((row + column) % 3 ? 1 : 2)
                                                      << (2 * (column % 4));
    }
    return file;
}

std::vector<uint8_t> AddedFontImage() {
    const int rowBytes = kCellWidth / 2, glyphBytes = rowBytes * kAddedHeight;
    // The image has room for exactly two glyphs of 6 × 13 = 78 bytes. The first stays blank and
    // the second gets the byte pattern.
    std::vector<uint8_t> image(kAddedGlyphsAt + 2 * glyphBytes, 0);
    image[kAddedHeightAt] = kAddedHeight;
    image[kAddedCellWidthAt] = kCellWidth;
    image[kAddedGlyphBytesAt] = static_cast<uint8_t>(glyphBytes);
    // Codes 32 to 223 get a 1 at their own offset and a width of 8. The two offsets that hold the
    // height and cell width are skipped so the header keeps its values.
    for (int code = 32; code < 224; ++code) {
        if (code == kAddedHeightAt || code == kAddedCellWidthAt) continue;
        image[code] = 1;
        image[kAddedWidthsAt + code] = 8;
    }
    for (int i = 0; i < glyphBytes; ++i)
        image[kAddedGlyphsAt + glyphBytes + i] = static_cast<uint8_t>(i * 37);
    return image;
}

// The engine with one font of each kind, and an 800 × 600 frame of each depth.
struct TextBench {
    TextBench() {
        InitDirectText();
        const std::vector<uint8_t> bytes = StartupFontBytes();
        // LoadFont reads from disk, so the file exists only until it has loaded.
        WriteFileAtomically("bench_text.fnt", bytes.data(), bytes.size());
        LoadFont("bench_text.fnt", 0);
        DeleteFile("bench_text.fnt");
        RegisterFont(AddedFontImage());
        TextColours[0] = 0xFFFF;
        TextColours[1] = 0x0000;
        AddedTextColour = 0x40F040;
        display = std::make_unique<DisplayDevice>();
        surface = display->CreateSurface(kScreenWidth, kScreenHeight, SurfaceMemory::System);
    }
    // The three text targets share one size and differ only in pixel width. SetTarget points the
    // text engine at one of them.
    std::vector<uint8_t> bytes8 = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0x10);
    std::vector<uint16_t> bytes16 = std::vector<uint16_t>(kScreenWidth * kScreenHeight, 0x1234);
    std::vector<uint32_t> bytes32 = std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0x203040);
    std::unique_ptr<DisplayDevice> display;
    Surface surface;
};

TextBench& Bench() {
    static TextBench bench;
    return bench;
}

void SetTarget(int bytesPerPixel) {
    TextBench& b = Bench();
    // Any depth other than 1 or 2 takes the 32-bit buffer. The row stride is the width times the
    // depth.
    void* base = bytesPerPixel == 1   ? static_cast<void*>(b.bytes8.data())
                 : bytesPerPixel == 2 ? static_cast<void*>(b.bytes16.data())
                                      : static_cast<void*>(b.bytes32.data());
    SetTextTarget(base, kScreenWidth, kScreenHeight, kScreenWidth * bytesPerPixel, bytesPerPixel);
}

void BM_StartupText(benchmark::State& state) {
    // Calling Bench first loads the fonts before the timed loop starts.
    Bench();
    SetTarget(static_cast<int>(state.range(0)));
    SelectFont(1);
    // KerningOn is global, so each run sets it from its own second argument instead of inheriting
    // the last run's value.
    KerningOn = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawText(100, 300, kLine));
    // Items are characters, so the report reads as characters drawn per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_StartupText)
    ->ArgNames({"bytes", "kerning"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({4, 0});

void BM_AddedText(benchmark::State& state) {
    Bench();
    SetTarget(static_cast<int>(state.range(0)));
    // Added fonts are numbered from kAddedFontBase. Kerning is switched off here because an
    // earlier start-up run may have left the global flag on.
    SelectFont(kAddedFontBase + 1);
    KerningOn = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawAddedText(100, 300, kLine));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_AddedText)->ArgName("bytes")->Arg(2)->Arg(4);

void BM_AddedTextMask(benchmark::State& state) {
    Bench();
    // The mask drawer is timed on the 1-byte target only.
    SetTarget(1);
    SelectFont(kAddedFontBase + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawAddedTextMask(100, 300, kLine));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_AddedTextMask);

void BM_DxDrawShadowText(benchmark::State& state) {
    TextBench& b = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DxDrawShadowText(b.surface, 400, 300, 1, 0x40F040, 0x204020, kLine, 2));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_DxDrawShadowText);

void BM_TextWidthKerned(benchmark::State& state) {
    Bench();
    SelectFont(1);
    KerningOn = true;
    // This only measures, so no target is set, but the kerned width still depends on the selected
    // font and the flag set just above.
    for (auto _ : state)
        benchmark::DoNotOptimize(TextWidth(kLine));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_TextWidthKerned);

} // namespace
