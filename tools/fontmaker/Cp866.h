// The DOS Cyrillic code page the game's bitmap fonts are indexed by, and UTF-8 decoding for the
// font maker's pattern files.
#pragma once

#include <cstdint>
#include <string>

namespace fontmaker {

// Unicode code point of each byte of the code page (0 for the control codes below 32).
char32_t Cp866ToUnicode(uint8_t code);
// The byte for a code point, or -1 when the code page has none.
int UnicodeToCp866(char32_t codePoint);
// Decodes one UTF-8 character at `text[at]`, advancing `at`; U+FFFD for a malformed sequence.
char32_t DecodeUtf8(const std::string& text, size_t& at);

// Codes whose glyphs decide the height of a font: letters, digits and punctuation. Box drawing
// and the rarer signs are drawn clipped to the cell instead of making every line taller.
bool SizesTheCell(uint8_t code);

} // namespace fontmaker
