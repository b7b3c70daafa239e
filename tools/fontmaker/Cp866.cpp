// Code page 866 to Unicode and back, and a small UTF-8 decoder.
#include "Cp866.h"

#include <array>

namespace fontmaker {

namespace {

constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kFirstHighCode = 128;
constexpr uint8_t kFirstBoxDrawing = 176;
constexpr uint8_t kLastBoxDrawing = 223;
constexpr uint8_t kFirstRareSign = 248;
constexpr char32_t kReplacement = 0xFFFD;

// Codes 128 to 255.
constexpr std::array<char32_t, 128> kHighHalf = {
    // А … п
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // р … я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F,
    // Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0};

} // namespace

// Controls below 32 give 0, 32–127 are ASCII and pass through unchanged, and 128–255 index the
// table from 0, so 0x80 reads its first entry.
char32_t Cp866ToUnicode(uint8_t code) {
    if (code < kFirstPrintable) return 0;
    if (code < kFirstHighCode) return code;
    return kHighHalf[code - kFirstHighCode];
}

// Searches the forward map over 32–255 and returns the first byte that matches; control codes are
// never returned, so code point 0 gives -1.
int UnicodeToCp866(char32_t codePoint) {
    for (int code = kFirstPrintable; code < 256; ++code)
        if (Cp866ToUnicode(static_cast<uint8_t>(code)) == codePoint) return code;
    return -1;
}

// The caller must have at < text.size(): the lead byte is read without a check.
char32_t DecodeUtf8(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at++);
    if (lead < 0x80) return lead;
    // 0xC0–0xDF take one continuation byte, 0xE0–0xEF two and 0xF0 upwards three; 0x80–0xBF cannot
    // start a character.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return kReplacement;
    // The mask keeps the lead byte's payload bits (0x1F, 0x0F or 0x07); for D0 96 the value
    // becomes 0x10 << 6 | 0x16 = 0x416.
    char32_t value = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // On a short or broken sequence, at is left on the offending byte, so the next call starts
        // there.
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return kReplacement;
        value = (value << 6) | (byte(at++) & 0x3F);
    }
    return value;
}

// True for 32–175 and 224–247.
bool SizesTheCell(uint8_t code) {
    if (code < kFirstPrintable) return false;
    if (code >= kFirstBoxDrawing && code <= kLastBoxDrawing) return false;
    return code < kFirstRareSign;
}

} // namespace fontmaker
