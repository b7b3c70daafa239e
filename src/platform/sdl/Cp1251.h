// Conversion between the engine's single-byte Cyrillic text (code page 1251) and the UTF-8
// the operating system speaks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decodes UTF-8 into code-page-1251 bytes. Characters the code page cannot hold, and bytes
// that are not valid UTF-8, are left out.
std::string Utf8ToCp1251(std::string_view utf8);

// The code-page-1251 byte for one Unicode character; 0 when the code page has none (the
// character U+0000 itself also gives 0).
uint8_t UnicodeToCp1251(char32_t character);

// Encodes code-page-1251 bytes as UTF-8; the one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view text);
