// Reading the plain-text layout files ("buttons.inf", "size.inf"): decimal integers separated by
// any white space, with the rest of a record's line free for a comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A layout file larger than this is refused unread (the shipped ones hold a few hundred bytes).
constexpr size_t kMaxLayoutFileSize = 64 << 10;

class LayoutNumbers {
  public:
    explicit LayoutNumbers(const std::vector<uint8_t>& bytes);

    // The next integer, skipping blanks, tabs and line ends before it; it ends at the first
    // character that is not a digit. Empty at the end of the text or where something else than
    // a number stands (the reader then stays there). Values beyond `limit` either way come back
    // as ±limit, so no later sum can overflow.
    std::optional<int> Next(int limit);
    // Skips what is left of the current line, line end included: a record's comment.
    void SkipRestOfLine();

  private:
    void SkipWhiteSpace();
    std::string text_;
    size_t at_ = 0;
};
