// Text and composite images, read from loose files only: these kinds are never packed.
#include "resources/TextImages.h"

#include <cstdint>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "resources/Files.h"
#include "resources/ImageSurfaces.h"
#include "resources/data5.h"
#include "services/Errors.h"
#include "services/MyServis.h"

namespace {

// Splits on '\n' and drops every '\r', so CRLF and LF files give the same lines; for example
// "a\r\nb" gives {"a", "b"}.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    // A last line with no newline after it is kept only when it is not empty.
    if (!line.empty()) lines.push_back(line);
    // Blank lines at the end of a file are no more groups.
    while (!lines.empty() && TrimBlanks(lines.back()).empty())
        lines.pop_back();
    return lines;
}

// Reads `count` integers from the front of `line`; `rest` receives what follows them.
std::vector<int> ReadNumbers(const std::string& line, int count, std::string* rest = nullptr) {
    std::vector<int> numbers;
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        // Any byte up to ' ' counts as a separator, so tabs and control characters also separate
        // numbers.
        while (at < line.size() && static_cast<uint8_t>(line[at]) <= ' ')
            ++at;
        const size_t start = at;
        if (at < line.size() && (line[at] == '-' || line[at] == '+')) ++at;
        const size_t digits = at;
        long long value = 0;
        // Digit reading stops once the value reaches kMaxImageSide * 16 (262144), which keeps it
        // from overflowing. For "999999" it stops at 999999; a further '9' then counts as trailing
        // text and throws.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && value < kMaxImageSide * 16)
            value = value * 10 + (line[at++] - '0');
        // Throws when there are no digits (a lone "-" or an empty line) or when a digit is
        // followed directly by something else, such as "12x".
        if (at == digits || (at < line.size() && static_cast<uint8_t>(line[at]) > ' '))
            throw EFormatError("number expected in \"" + line + "\"");
        numbers.push_back(static_cast<int>(line[start] == '-' ? -value : value));
    }
    // `rest` begins at the first byte after the last number, leading blanks included.
    if (rest) *rest = line.substr(at);
    return numbers;
}

// Reads a loose file only: these kinds are never packed.
std::vector<std::string> ReadLooseLines(const std::string& name) {
    ResourceData data;
    // Any read status other than Ok, or a nonzero record index, is reported as a missing file.
    if (ReadResource(name, data) != ResourceReadStatus::Ok || data.index != 0)
        throw EInOutError("File not found", name);
    return SplitLines(data.bytes);
}

constexpr int kTextImageFont = 2;
constexpr int kTextImageMarkedFont = 1;
constexpr char kTextImageFontMark = '!';
constexpr int kTextImageClipExtent = 3000;

// Composite images name other images, which may be composite themselves; a file naming itself,
// or two naming each other, would recurse without end. The image script stops at the same depth.
constexpr int kMaxCompositeNesting = 8;
// The number of CompositeNesting guards alive at this moment, across all nested loads.
int compositeNesting = 0;

// The constructor throws before it increments, so a refused level leaves the count as it was. The
// destructor decrements during exception unwinding too, so the count returns to 0 after any
// failure.
class CompositeNesting {
  public:
    CompositeNesting() {
        if (compositeNesting >= kMaxCompositeNesting) throw EFormatError("images nested too deeply");
        ++compositeNesting;
    }
    ~CompositeNesting() { --compositeNesting; }
    CompositeNesting(const CompositeNesting&) = delete;
    CompositeNesting& operator=(const CompositeNesting&) = delete;
};

} // namespace

Surface LoadTextImage(const std::string& name) {
    const std::vector<std::string> lines = ReadLooseLines(name);
    if (lines.size() < 4) throw EFormatError("text image header cut short");
    const std::vector<int> size = ReadNumbers(lines[0], 2);
    const std::vector<int> background = ReadNumbers(lines[1], 3);
    const std::vector<int> frame = ReadNumbers(lines[2], 3);
    const std::vector<int> text = ReadNumbers(lines[3], 3);
    Surface surface = NewImageSurface(size[0], size[1]);
    CurrentColour = RGBToPixel(background[0], background[1], background[2]);
    DxClearSurface(surface);
    CurrentColour = PackRGB(static_cast<uint8_t>(frame[0]), static_cast<uint8_t>(frame[1]),
                            static_cast<uint8_t>(frame[2]));
    DxFrameRect(surface, 0, 0, size[0], size[1]);
    TextColours[0] = RGBToPixel(text[0], text[1], text[2]);
    PushTextClip(0, 0, kTextImageClipExtent, kTextImageClipExtent, 0);
    for (size_t i = 4; i < lines.size(); i += 2) {
        const std::vector<int> at = ReadNumbers(lines[i], 2);
        std::string line = i + 1 < lines.size() ? lines[i + 1] : std::string();
        int font = kTextImageFont;
        // A leading '!' selects the marked font instead of the default and is removed; a line of
        // just "!" draws nothing.
        if (!line.empty() && line[0] == kTextImageFontMark) {
            font = kTextImageMarkedFont;
            line.erase(0, 1);
        }
        if (!line.empty()) DxDrawText(surface, at[0], at[1], font, line, true);
    }
    PopTextClip();
    return surface;
}

Surface LoadCompositeImage(const std::string& name) {
    // Built before anything is read, so a nested load through LoadCachedSurface counts toward the
    // depth limit. The ninth level throws.
    const CompositeNesting nesting;
    const std::vector<std::string> lines = ReadLooseLines(name);
    if (lines.empty()) throw EFormatError("composite image without a size");
    const std::vector<int> size = ReadNumbers(lines[0], 2);
    Surface surface = NewImageSurface(size[0], size[1]);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string source;
        // The six numbers are the destination x and y, then the source x, y, width and height; the
        // rest of the line names the source image.
        const std::vector<int> piece = ReadNumbers(lines[i], 6, &source);
        const Surface image = LoadCachedSurface(source);
        // For example, "10 20 0 0 32 16 …" copies source {0, 0, 32, 16} to 10, 20, keyed.
        const Rect from{piece[2], piece[3], piece[2] + piece[4], piece[3] + piece[5]};
        surface->Copy(piece[0], piece[1], image, &from, Keying::Keyed);
    }
    return surface;
}
