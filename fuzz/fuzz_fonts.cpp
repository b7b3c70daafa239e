// Fuzz target for both font formats. The first byte chooses how the rest is read and drawn:
//   bit 0      0 = a start-up font file (loaded from disk), 1 = an added font image
//   bit 1      kerning on (for fonts whose cells are at most 24 pixels each way)
//   bits 2-3   wrap mode of the clip window (0, 1, 2; 3 counts as 0)
//   bit 4      the targets are bottom-up (negative row stride)
// the next two bytes are the signed x and y where the text starts, and the rest is the font.
// Every character code is then measured and drawn, alone and in pairs, into exactly sized 1-,
// 2- and 4-byte targets under a clip window narrower than the target, so a read outside the
// font or a write outside the target shows at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "display/DirectText.h"
#include "platform/kernel.h"

namespace {

constexpr char kFontFile[] = "fuzz_fonts.fnt";
constexpr size_t kHeaderBytes = 3;
constexpr size_t kMaxFontBytes = 1 << 16;
constexpr int kTargetWidth = 48;
constexpr int kTargetHeight = 24;
constexpr int kClipInset = 3;
constexpr int kWrapModes = 3;
// Kerning compares the pixels of two glyphs for every shift, so its work grows with the height
// and the square of the width of a cell: a kerned font with cells taller or wider than the
// targets are tall only makes the same comparisons take longer, up to seconds an input.
constexpr int kMaxKernedSide = kTargetHeight;

bool WithinKerningSize(bool startup, const std::vector<uint8_t>& font) {
    const size_t heightAt = startup ? kStartupHeightAt : kAddedHeightAt;
    const size_t cellWidthAt = startup ? kStartupCellWidthAt : kAddedCellWidthAt;
    return font.size() > std::max(heightAt, cellWidthAt) && font[heightAt] <= kMaxKernedSide &&
           font[cellWidthAt] <= kMaxKernedSide;
}

// All 256 codes, then words with blanks and break marks for the wrap modes.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    texts.push_back(every);
    texts.push_back("AV Wo-rd, text=more+words! (x)");
    texts.push_back("");
    for (int c = 0; c < 256; c += 7)
        texts.push_back(std::string(2, static_cast<char>(c)) + 'A' + static_cast<char>(255 - c));
    return texts;
}

template <typename Pixel>
void DrawInto(bool startup, bool bottomUp, int x, int y, int wrapMode,
              const std::vector<std::string>& texts) {
    std::vector<Pixel> pixels(static_cast<size_t>(kTargetWidth) * kTargetHeight, 0);
    const int stride = kTargetWidth * static_cast<int>(sizeof(Pixel));
    void* base = bottomUp ? static_cast<void*>(&pixels[(kTargetHeight - 1) * kTargetWidth])
                          : static_cast<void*>(pixels.data());
    SetTextTarget(base, kTargetWidth, kTargetHeight, bottomUp ? -stride : stride, sizeof(Pixel));
    PushTextClip(kClipInset, kClipInset, kTargetWidth - kClipInset, kTargetHeight - kClipInset,
                 wrapMode);
    for (const std::string& text : texts) {
        if (startup) {
            DrawText(x, y, text);
            DrawTextCentred(x, y, text);
        } else if (sizeof(Pixel) == 1) {
            DrawAddedTextMask(x, y, text);
        } else {
            DrawAddedText(x, y, text);
        }
    }
    PopTextClip();
    SetTextTarget(nullptr, 0, 0, 0, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes || size - kHeaderBytes > kMaxFontBytes) return 0;
    const uint8_t flags = data[0];
    const bool startup = (flags & 1) == 0;
    const bool kerning = (flags & 2) != 0;
    const int wrapMode = ((flags >> 2) & 3) % kWrapModes;
    const bool bottomUp = (flags & 16) != 0;
    const int x = static_cast<int8_t>(data[1]);
    const int y = static_cast<int8_t>(data[2]);
    const std::vector<uint8_t> font(data + kHeaderBytes, data + size);
    if (kerning && !WithinKerningSize(startup, font)) return 0;

    InitDirectText();
    if (startup) {
        WriteScratchFile(kFontFile, std::string(font.begin(), font.end()));
        LoadFont(kFontFile, 0);
        if (StartupFontCount() == 0) return 0;
    } else if (RegisterFont(font) == 0) {
        return 0;
    }
    KerningOn = kerning;
    TextColours[0] = 0x11111111;
    TextColours[1] = 0x22222222;
    TextColours[2] = 0x33333333;
    AddedTextColour = 0x8040C0;
    const std::vector<std::string> texts = Texts();
    for (const std::string& text : texts) {
        if (startup) {
            TextWidth(text);
        } else {
            AddedTextWidth(text);
        }
    }
    if (startup) {
        FontHeight();
    } else {
        AddedFontHeight();
    }
    DrawInto<uint8_t>(startup, bottomUp, x, y, wrapMode, texts);
    DrawInto<uint16_t>(startup, bottomUp, x, y, wrapMode, texts);
    DrawInto<uint32_t>(startup, bottomUp, x, y, wrapMode, texts);
    return 0;
}
