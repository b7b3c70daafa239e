// Short strings inside fixed-layout records, bounded by their field.
#include "services/structs.h"

#include <algorithm>
#include <cstring>

// The length byte is capped at fieldSize - 1, so a 10-byte field whose first byte is 200 gives 9
// characters.
std::string ReadShortString(const uint8_t* field, size_t fieldSize) {
    if (field == nullptr || fieldSize == 0) return {};
    const size_t length = std::min<size_t>(field[0], fieldSize - 1);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void WriteShortString(uint8_t* field, size_t fieldSize, const std::string& text) {
    if (field == nullptr || fieldSize == 0) return;
    const size_t length = std::min({text.size(), fieldSize - 1, kShortStringMax});
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
    // Zeroing the rest of the field leaves no bytes from an earlier, longer text.
    std::memset(field + 1 + length, 0, fieldSize - 1 - length);
}
