// The text form of the control files: the line reader with its classification rules, the
// value syntax, and the writer (CR LF line ends, two spaces of indentation per section).
#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include "services/ControlFiles.h"
#include "services/ControlText.h"

namespace {

constexpr char kQuote = '"';
constexpr const char* kTokenSeparator = " ";
constexpr const char* kArraySeparator = ", ";
constexpr const char* kNoSeparator = ""; // unquotes one token without splitting it
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kNameGap = "   ";
constexpr size_t kValueColumnStep = 8;
constexpr size_t kIndentPerLevel = 2;
constexpr int kRealDecimals = 5;
constexpr int kArrayLineWidth = 64;
constexpr int kArrayElementGap = 3;     // room for ", " and a space per element in a row
constexpr int kArrayElementPitch = 5;   // column pitch added to the longest element
constexpr uint32_t kMaxHexValue = 0xFFFFFFFFu;
constexpr int64_t kMinInteger = -2147483648LL;
constexpr int64_t kMaxInteger = 2147483647LL;
constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;

bool IsCommentStart(char c) { return c == '#' || c == '%' || c == ';'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Lines of a byte buffer, ended by LF, CR LF or CR. Refuses lines longer than the limit.
class TextLines {
  public:
    TextLines(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Next(std::string& line) {
        if (pos_ >= size_ || failed_) return false;
        size_t end = pos_;
        while (end < size_ && data_[end] != '\n' && data_[end] != '\r')
            ++end;
        if (end - pos_ > kMaxTextLineLength) {
            failed_ = true;
            return false;
        }
        line.assign(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
        if (end < size_ && data_[end] == '\r') {
            ++end;
            if (end < size_ && data_[end] == '\n') ++end;
        } else if (end < size_) {
            ++end;
        }
        pos_ = end;
        return true;
    }
    bool Failed() const { return failed_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// The loader's position in the tree while it reads: the open sections from the root inwards,
// each with the key its items' paths hang from.
struct TextLoad {
    struct Open {
        TSection* section;
        const TStrHashKey* path;
    };
    TControlFile& file;
    std::vector<Open> open;

    TSection& Current() const { return *open.back().section; }
    const TStrHashKey* Path() const { return open.back().path; }
};

const TStrHashKey* AddNamed(TextLoad& load, std::unique_ptr<TNamedValue> value) {
    const std::string& name = value->Name;
    TObject* item = load.Current().Append(std::move(value));
    return load.file.Register(load.Path(), name, item);
}

// A two-token line; false when it opens a section too deep to accept.
bool AddPair(TextLoad& load, const std::string& name, const std::string& value) {
    const std::string upperName = ControlUpper(name);
    if (upperName == "$INCLUDE") {
        auto* include = static_cast<TIncludeCommand*>(
            load.Current().Append(std::make_unique<TIncludeCommand>(value)));
        // A missing include is skipped; it must not make the including file look failed.
        ControlFileError = kControlFileOk;
        if (include->IncludedFile) MergeIncludedPaths(load.file, *include->IncludedFile);
        return true;
    }
    if (upperName == "$SECTION") {
        if (load.open.size() > static_cast<size_t>(kMaxSectionDepth)) return false;
        auto owned = std::make_unique<TSection>(value);
        TSection* section = owned.get();
        section->Parent = &load.Current();
        const TStrHashKey* path = AddNamed(load, std::move(owned));
        load.open.push_back({section, path});
        return true;
    }
    bool flag;
    int32_t integer;
    double real;
    if (ParseControlBoolean(value, flag)) {
        AddNamed(load, std::make_unique<TBoolValue>(name, flag));
    } else if (ParseControlInteger(value, integer)) {
        AddNamed(load, std::make_unique<TIntValue>(name, integer));
    } else if (ParseControlReal(value, real)) {
        AddNamed(load, std::make_unique<TRealValue>(name, real));
    } else {
        AddNamed(load, std::make_unique<TStringValue>(name, value));
    }
    return true;
}

void CloseSection(TextLoad& load) {
    if (load.open.size() > 1) load.open.pop_back();
}

std::string Indent(int level) { return std::string(kIndentPerLevel * level, ' '); }

void PadToValueColumn(std::string& line) {
    line += kNameGap;
    while (line.size() % kValueColumnStep != 0)
        line += ' ';
}

void FormatArrayLines(const TArrayValue& array, std::string line, std::string& out) {
    line += '(';
    const int count = array.GetCount();
    if (count == 0) {
        out += line + ")" + kLineEnd;
        return;
    }
    const int column = static_cast<int>(line.size());
    int widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, static_cast<int>(array.GetItem(i).size()));
    const int perRow = std::max(1, (kArrayLineWidth - column) / (widest + kArrayElementGap));
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        line += FormatControlString(array.GetItem(i)) + (last ? ")" : ", ");
        if (i % perRow == perRow - 1 && !last) {
            out += line + kLineEnd;
            line.assign(static_cast<size_t>(column), ' ');
        } else {
            const size_t target =
                static_cast<size_t>((i % perRow + 1) * (widest + kArrayElementPitch) + column);
            if (line.size() < target) line.resize(target, ' ');
        }
    }
    out += line + kLineEnd;
}

void FormatItems(const TSection& section, int level, std::string& out) {
    const std::string indent = Indent(level);
    for (const TObject* item : section.Items) {
        if (auto* comment = dynamic_cast<const TCommentLine*>(item)) {
            out += (comment->IsEmpty ? std::string() : indent + comment->Text) + kLineEnd;
        } else if (auto* nested = dynamic_cast<const TSection*>(item)) {
            out += indent + "$Section " + FormatControlString(nested->Name) + kLineEnd;
            FormatItems(*nested, level + 1, out);
            out += indent + "$EndOfSection" + kLineEnd;
        } else if (auto* include = dynamic_cast<const TIncludeCommand*>(item)) {
            out += indent + "$Include " + FormatControlString(include->FileName) + kLineEnd;
        } else if (auto* value = dynamic_cast<const TNamedValue*>(item)) {
            std::string line = indent + FormatControlString(value->Name);
            PadToValueColumn(line);
            if (auto* array = dynamic_cast<const TArrayValue*>(value)) {
                FormatArrayLines(*array, line, out);
                continue;
            }
            if (auto* i = dynamic_cast<const TIntValue*>(value)) {
                line += std::to_string(i->GetValue());
            } else if (auto* r = dynamic_cast<const TRealValue*>(value)) {
                line += FormatControlReal(r->GetValue());
            } else if (auto* b = dynamic_cast<const TBoolValue*>(value)) {
                line += b->GetValue() ? "ON" : "OFF";
            } else if (auto* s = dynamic_cast<const TStringValue*>(value)) {
                line += FormatControlString(s->GetValue());
            }
            out += line + kLineEnd;
        }
    }
}

} // namespace

bool ParseControlBoolean(const std::string& text, bool& value) {
    const std::string upper = ControlUpper(text);
    if (upper != "ON" && upper != "OFF") return false;
    value = upper == "ON";
    return true;
}

bool ParseControlInteger(const std::string& text, int32_t& value) {
    std::string hex;
    if (StartsWith(text, "0x") || StartsWith(text, "0X")) {
        hex = text.substr(2);
    } else if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
        hex = text.substr(1);
    } else {
        size_t at = 0;
        const bool negative = !text.empty() && text[0] == '-';
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
        if (at == text.size()) return false;
        int64_t magnitude = 0;
        for (; at < text.size(); ++at) {
            if (!IsDigit(text[at])) return false;
            magnitude = magnitude * kDecimalBase + (text[at] - '0');
            if (magnitude > kMaxInteger + 1) return false;
        }
        const int64_t signedValue = negative ? -magnitude : magnitude;
        if (signedValue < kMinInteger || signedValue > kMaxInteger) return false;
        value = static_cast<int32_t>(signedValue);
        return true;
    }
    if (hex.empty()) return false;
    uint64_t accumulated = 0;
    for (char c : hex) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        accumulated = accumulated * kHexBase + static_cast<uint64_t>(digit);
        if (accumulated > kMaxHexValue) return false;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(accumulated));
    return true;
}

bool ParseControlReal(const std::string& text, double& value) {
    // Sign, digits with an optional point, an optional exponent: nothing else (no "inf", no
    // hexadecimal), whatever the library would also accept.
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const size_t mantissa = at;
    size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && IsDigit(text[at]); ++at)
            ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        size_t exponentDigits = 0;
        for (; at < text.size() && IsDigit(text[at]); ++at)
            ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (at != text.size()) return false;
    const bool negative = text[0] == '-';
    double parsed = 0;
    const char* first = text.data() + mantissa;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last) return false;
    value = negative ? -parsed : parsed;
    return true;
}

std::string FormatControlReal(double value) {
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, kRealDecimals);
    if (result.ec != std::errc()) return std::to_string(value);
    std::string text(buffer, result.ptr);
    const size_t point = text.find('.');
    if (point == std::string::npos) return text; // inf or nan
    while (text.size() > point + 2 && text.back() == '0')
        text.pop_back();
    return text;
}

std::string FormatControlString(const std::string& value) {
    // An empty value would leave a line of one token, which the reader drops.
    if (value.empty()) return std::string(2, kQuote);
    std::string text = value;
    QuoteIfNeeded(text, kTokenSeparator, kQuote);
    return text;
}

std::string FormatControlArray(const TArrayValue& array) {
    std::string text = "(";
    for (int i = 0; i < array.GetCount(); ++i)
        text += (i ? kArraySeparator : "") + FormatControlString(array.GetItem(i));
    return text + ")";
}

void ParseControlArrayLine(std::string text, TArrayValue& array, bool& last) {
    const size_t close = text.find(')');
    last = close != std::string::npos;
    if (last) text.erase(close);
    if (!text.empty() && text.back() == ',') text.pop_back();
    StringArr pieces;
    SplitQuoted(kArraySeparator, text, kQuote, pieces);
    for (const std::string& piece : pieces) {
        std::string element = TrimBlanks(piece);
        if (!element.empty() && element[0] == kQuote) {
            StringArr unquoted;
            SplitQuoted(kNoSeparator, element, kQuote, unquoted);
            element = unquoted.empty() ? std::string() : unquoted[0];
        }
        array.Append(element);
    }
}

bool LoadControlText(TControlFile& file, const uint8_t* data, size_t size) {
    TextLines lines(data, size);
    TextLoad load{file, {{file.Root.get(), file.PrefixKey()}}};
    file.Register(file.PrefixKey(), "", file.Root.get());
    std::string raw;
    StringArr tokens;
    while (lines.Next(raw)) {
        const std::string line = TrimBlanks(raw);
        if (line.empty() || IsCommentStart(line[0])) {
            auto comment = std::make_unique<TCommentLine>();
            comment->IsEmpty = line.empty() ? 1 : 0;
            comment->Text = line;
            load.Current().Append(std::move(comment));
            continue;
        }
        SplitQuoted(kTokenSeparator, line, kQuote, tokens);
        if (tokens.size() == 1) {
            if (ControlUpper(TrimBlanks(tokens[0])) == "$ENDOFSECTION") CloseSection(load);
            continue;
        }
        if (tokens.size() < 2) continue;
        const std::string name = TrimBlanks(tokens[0]);
        const std::string value = TrimBlanks(tokens[1]);
        if (!value.empty() && value[0] == '(') {
            auto array = std::make_unique<TArrayValue>(name);
            bool last = false;
            ParseControlArrayLine(line.substr(line.find('(') + 1), *array, last);
            while (!last && lines.Next(raw))
                ParseControlArrayLine(TrimBlanks(raw), *array, last);
            AddNamed(load, std::move(array));
            continue;
        }
        if (tokens.size() > 2) continue;
        if (!AddPair(load, name, value)) return false;
    }
    return !lines.Failed();
}

std::string FormatControlText(const TControlFile& file) {
    std::string out;
    FormatItems(*file.Root, 0, out);
    return out;
}
