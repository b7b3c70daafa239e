// Decimal integers of the layout files, read the way a person who edits them expects: blank
// lines, tabs, several numbers on one line or one number per line all read the same.
#include "services/LayoutNumbers.h"

#include <algorithm>

namespace {
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

LayoutNumbers::LayoutNumbers(const std::vector<uint8_t>& bytes)
    : text_(bytes.begin(), bytes.end()) {}

void LayoutNumbers::SkipWhiteSpace() {
    while (at_ < text_.size() && IsWhiteSpace(text_[at_]))
        ++at_;
}

std::optional<int> LayoutNumbers::Next(int limit) {
    SkipWhiteSpace();
    size_t at = at_;
    const bool negative = at < text_.size() && text_[at] == '-';
    if (negative || (at < text_.size() && text_[at] == '+')) ++at;
    if (at >= text_.size() || !IsDigit(text_[at])) return std::nullopt;
    int64_t value = 0;
    for (; at < text_.size() && IsDigit(text_[at]); ++at)
        value = std::min<int64_t>(value * 10 + (text_[at] - '0'), limit);
    at_ = at;
    return static_cast<int>(negative ? -value : value);
}

void LayoutNumbers::SkipRestOfLine() {
    while (at_ < text_.size() && text_[at_] != '\n')
        ++at_;
    if (at_ < text_.size()) ++at_;
}
