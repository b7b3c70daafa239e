// Code page 1251 <-> Unicode: the upper half of the code page is a table, the lower half is
// ASCII.
#include "platform/sdl/Cp1251.h"

#include <array>

namespace {

// Bytes below 0x80 are ASCII and map to themselves both ways; the table holds only 0x80..0xBF,
// because 0xC0..0xFF run straight through А..я and are computed instead.
constexpr uint8_t kFirstUpperByte = 0x80;
// Fills the table's one unassigned slot; UnicodeToCp1251 tests for it before searching the table,
// so U+FFFD gives 0 rather than the byte 0x98.
constexpr char32_t kUnassigned = 0xFFFD;
constexpr char32_t kCyrillicCapitalA = 0x0410;
constexpr char32_t kCyrillicSmallYa = 0x044F;
constexpr uint8_t kCp1251CapitalA = 0xC0;

// Unicode of the bytes 0x80..0xBF; 0xC0..0xFF are А..я in alphabetical order.
constexpr std::array<char32_t, 64> kUpperHalf = {
    0x0402,      0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC,      0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    kUnassigned, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0,      0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401,      0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0,      0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451,      0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
};

char32_t Cp1251ToUnicode(uint8_t byte) {
    if (byte < kFirstUpperByte) return byte;
    // The 64 letters follow each other in both sets: 0xC0 gives U+0410 and 0xFF gives 0x0410 +
    // 0x3F = U+044F.
    if (byte >= kCp1251CapitalA) return kCyrillicCapitalA + (byte - kCp1251CapitalA);
    return kUpperHalf[byte - kFirstUpperByte];
}

// Reads one UTF-8 sequence at `pos`, advancing it; returns false for a malformed sequence
// (then `pos` has moved past the offending byte).
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& out) {
    // The caller must ensure pos < text.size(); the lead byte is always consumed, so a malformed
    // sequence still moves pos forward.
    const auto lead = static_cast<uint8_t>(text[pos++]);
    int continuation = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        out = lead;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        continuation = 1;
        value = lead & 0x1F;
        // `smallest` is the lowest value this length may carry: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return false;
    }
    for (int i = 0; i < continuation; ++i) {
        if (pos >= text.size()) return false;
        const auto next = static_cast<uint8_t>(text[pos]);
        // A byte that is not a continuation is left unconsumed, so the next decode starts from it.
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
        ++pos;
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    out = value;
    return true;
}

// Three bytes at most suffice here: every value Cp1251ToUnicode gives is below 0x10000. For
// example, U+0410 becomes D0 90 and U+2116 becomes E2 84 96.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

uint8_t UnicodeToCp1251(char32_t character) {
    if (character < kFirstUpperByte) return static_cast<uint8_t>(character);
    if (character >= kCyrillicCapitalA && character <= kCyrillicSmallYa)
        return static_cast<uint8_t>(kCp1251CapitalA + (character - kCyrillicCapitalA));
    if (character == kUnassigned) return 0;
    // A linear search over the 64 table entries; index i stands for byte 0x80 + i, so U+2116 at
    // index 0x39 gives 0xB9.
    for (size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == character) return static_cast<uint8_t>(kFirstUpperByte + i);
    return 0;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        // A malformed sequence is dropped; DecodeUtf8 has already advanced pos by at least one
        // byte, so the loop still ends.
        if (!DecodeUtf8(utf8, pos, c)) continue;
        const uint8_t byte = UnicodeToCp1251(c);
        // A 0 from UnicodeToCp1251 is ambiguous: it is kept only when the decoded character really
        // was U+0000.
        if (byte != 0 || c == 0) out += static_cast<char>(byte);
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    // Lower-half bytes take one UTF-8 byte and upper-half bytes two or three, so doubling is an
    // estimate that the string may still grow past.
    out.reserve(text.size() * 2);
    for (char c : text)
        AppendUtf8(out, Cp1251ToUnicode(static_cast<uint8_t>(c)));
    return out;
}
