// fontpreview: draws sample lines with ".fnt" files through the game's own font engine into a
// PPM picture, to judge how the fonts look.
//
//   fontpreview OUTPUT.ppm startup|added FILE [startup|added FILE ...]
#include <cstdio>
#include <string>
#include <vector>

#include "Cp866.h"
#include "display/DirectText.h"
#include "platform/kernel.h"

namespace {

// Every picture is kWidth pixels wide, and its height follows from the fonts given. kMargin pads
// the left edge, the top and the space after each font's block of samples.
constexpr int kWidth = 640;
constexpr int kMargin = 8;
constexpr int kLineGap = 3;
// Colours are packed as 0xRRGGBB, the order the PPM writer at the end takes apart with shifts of
// 16, 8 and 0.
constexpr uint32_t kBackdropTop = 0x0A1020;
constexpr uint32_t kBackdropBottom = 0x283850;
constexpr uint32_t kStartupFace = 0xF0F064;
constexpr uint32_t kStartupShadow = 0x000000;
constexpr uint32_t kAddedFace = 0x78FF78;
constexpr uint32_t kAddedShadow = 0x285028;

const char* const kSamples[] = {
    "Pellorin: STAR RAID, INVASION, NEMESIS - Level 12",
    "AV Wa To 0123456789 ()[]{}?!@#$%&*+-=/.,:;\"'",
    "Съешь же ещё этих мягких булок, да выпей чаю.",
    "ЖИЗНЬ ЩИТ ЁЛКА Йод Ъ Ы Ю Я - Рекорды: 250000",
};

// Maps each UTF-8 character of a sample to one CP866 byte. The loop never advances at itself, so
// DecodeUtf8 must move it past the character it reads. A character with no CP866 code (a negative
// result) becomes '?'.
std::string ToCp866(const std::string& utf8) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const int code = fontmaker::UnicodeToCp866(fontmaker::DecodeUtf8(utf8, at));
        out.push_back(static_cast<char>(code < 0 ? '?' : code));
    }
    return out;
}

// Blends each of the three low bytes of a and b on its own, as a + (b - a) * num / den. With the
// left backdrop's top byte 0x0A, its bottom byte 0x28 and num/den = 1/2, that byte comes out as 10
// + 30 / 2 = 25. The fourth byte of the result is always zero.
uint32_t Mix(uint32_t a, uint32_t b, int num, int den) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= static_cast<uint32_t>(ca + (cb - ca) * num / den) << shift;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // The arguments after the output path come in kind/file pairs, so a valid count is even and at
    // least 4, as in program, out.ppm, added, a.fnt.
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: fontpreview OUTPUT.ppm startup|added FILE ...\n");
        return 1;
    }
    InitDirectText();
    struct Entry {
        bool added;
        int id;
        int height;
    };
    std::vector<Entry> entries;
    for (int i = 2; i + 1 < argc; i += 2) {
        // Any word other than "added" takes the startup path.
        const bool added = std::string(argv[i]) == "added";
        if (added) {
            std::vector<uint8_t> image;
            // Added fonts are read whole, up to kMaxAddedFontFileSize bytes, and handed to
            // RegisterFont, which answers 0 to refuse one.
            if (!ReadWholeFile(argv[i + 1], image, kMaxAddedFontFileSize))
                return std::fprintf(stderr, "cannot read %s\n", argv[i + 1]), 1;
            const int id = RegisterFont(image);
            if (!id) return std::fprintf(stderr, "refused: %s\n", argv[i + 1]), 1;
            entries.push_back({true, id, AddedFontHeight()});
        } else {
            // LoadFont returns nothing, so success is judged by the startup font count growing.
            // The new count then serves as the id later given to SelectFont.
            const int before = StartupFontCount();
            LoadFont(argv[i + 1], 0);
            if (StartupFontCount() == before)
                return std::fprintf(stderr, "refused: %s\n", argv[i + 1]), 1;
            entries.push_back({false, StartupFontCount(), FontHeight()});
        }
    }
    // Each font gets one line per sample with kLineGap after each, then kMargin. With a font 8
    // pixels high, one font gives 8 + (8 + 3) * 4 + 8 = 60 rows.
    int height = kMargin;
    for (const Entry& entry : entries)
        height += (entry.height + kLineGap) * 4 + kMargin;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * height);
    // The left and right halves get two different vertical gradients, so each sample is seen on
    // both grounds.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = x < kWidth / 2 ? Mix(kBackdropTop, kBackdropBottom, y, height)
                                                    : Mix(0xC8C8C8, 0x909090, y, height);
    // Text is drawn straight into pixels, with rows kWidth * 4 bytes apart and 4 bytes per pixel,
    // matching the vector's layout.
    SetTextTarget(pixels.data(), kWidth, height, kWidth * 4, 4);
    SetSpacing(1);
    int y = kMargin;
    for (const Entry& entry : entries) {
        SelectFont(entry.id);
        for (const char* sample : kSamples) {
            const std::string text = ToCp866(sample);
            // Added fonts draw a shadow copy one pixel down and right, then the face over it.
            // Startup fonts take both colours at once through TextColours and are drawn by a
            // single DrawText call, with kerning on.
            if (entry.added) {
                KerningOn = false;
                AddedTextColour = kAddedShadow;
                DrawAddedText(kMargin + 1, y + 1, text);
                AddedTextColour = kAddedFace;
                DrawAddedText(kMargin, y, text);
            } else {
                KerningOn = true;
                TextColours[0] = kStartupFace;
                TextColours[1] = kStartupShadow;
                DrawText(kMargin, y, text);
            }
            y += entry.height + kLineGap;
        }
        y += kMargin;
    }
    // This builds a binary PPM: the header, then three bytes per pixel taken from bits 16-23, 8-15
    // and 0-7. The cast to char keeps only the low eight bits of each shift.
    std::string image = "P6\n" + std::to_string(kWidth) + " " + std::to_string(height) + "\n255\n";
    for (uint32_t pixel : pixels) {
        image += static_cast<char>(pixel >> 16);
        image += static_cast<char>(pixel >> 8);
        image += static_cast<char>(pixel);
    }
    // The picture is written in one piece; on failure the reason comes from LastSaveFailure.
    if (WriteFileAtomically(argv[1], image.data(), image.size())) return 0;
    return std::fprintf(stderr, "cannot write %s: %s\n", argv[1], LastSaveFailure().c_str()), 1;
}
