// The text form of the control files: the line reader with its classification rules, the
// value syntax, and the writer (CR LF line ends, two spaces of indentation per section).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "services/ControlBinary.h"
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

// The longest line the writer makes from what the binary form holds: at the deepest level, a
// name of quotes only, quoted, and an array element of quotes only, quoted twice.
constexpr size_t QuotedLength(size_t length) { return 2 * length + 2; }
constexpr size_t kLongestBinaryLine =
    kIndentPerLevel * kMaxSectionDepth + QuotedLength(kMaxBinaryStringLength) +
    std::char_traits<char>::length(kNameGap) + kValueColumnStep + 1 +
    QuotedLength(QuotedLength(kMaxBinaryStringLength)) + 2;
static_assert(kLongestBinaryLine <= kMaxTextLineLength,
              "the reader must take every line the writer makes of a binary file");

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool StartsWithQuote(const std::string& text) { return !text.empty() && text[0] == kQuote; }

// `text` in quotes with each quote in it doubled: the splitter gives it back whole.
std::string Quoted(const std::string& text) {
    std::string quoted(1, kQuote);
    for (char c : text) {
        quoted += c;
        if (c == kQuote) quoted += kQuote;
    }
    return quoted + kQuote;
}

// Quoting cannot carry these through a read: lines end at CR and LF, and tokens are trimmed.
const char* TokenProblem(const std::string& text) {
    if (text.find_first_of("\r\n") != std::string::npos) return "it holds a line break";
    if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())))
        return "it begins or ends with a blank, which reading removes";
    return nullptr;
}

// The token after a name or a directive: a string value, a section's name, an included file.
const char* ValueTokenProblem(const std::string& text) {
    if (const char* problem = TokenProblem(text)) return problem;
    if (!text.empty() && text[0] == '(') return "it begins with \"(\", which reads as an array";
    return nullptr;
}

// A string the reader types as a switch or a number comes back as one, by the form's own rule;
// the value survives only when the switch or number is written as the very same text.
std::string TypedReadingProblem(const std::string& text) {
    bool flag;
    int32_t integer;
    double real;
    std::string reading, written;
    if (ParseControlBoolean(text, flag)) {
        written = flag ? "ON" : "OFF";
        reading = "the switch " + written;
    } else if (ParseControlInteger(text, integer)) {
        written = std::to_string(integer);
        reading = "the integer " + written;
    } else if (ParseControlReal(text, real)) {
        written = FormatControlReal(real);
        reading = "the real " + written;
    }
    if (written.empty() || written == text) return {};
    return "it reads back as " + reading;
}

const char* NameProblem(const std::string& name, bool ofArray) {
    if (const char* problem = TokenProblem(name)) return problem;
    const std::string upper = ControlUpper(name);
    if (upper == "$INCLUDE" || upper == "$SECTION") return "its name reads as a directive";
    // The reader finds an array's first element after the line's first "(", quoted or not.
    if (ofArray && name.find('(') != std::string::npos)
        return "the name of an array cannot hold \"(\"";
    return nullptr;
}

const char* ElementProblem(const std::string& element) {
    if (element.find_first_of("\r\n") != std::string::npos) return "an element holds a line break";
    // The reader ends an array at its first ")", quoted or not.
    if (element.find(')') != std::string::npos) return "an element holds \")\"";
    return nullptr;
}

// A name opens its line: quoted also when it begins with a comment character.
std::string FormatName(const std::string& name) {
    return !name.empty() && IsCommentStart(name[0]) ? Quoted(name) : FormatControlString(name);
}

// An array's line is split at ", " and each piece trimmed and then unquoted once. Where the
// splitter itself meets a quote (at the start of a line, or right after a quoted element with
// no padding between) it unquotes the element first, trims it and unquotes again if a quote
// still opens it. Where it does not, it cuts at the next ", " even inside quotes.
enum class ElementStart { AfterSeparator, TokenStart };

bool NeedsQuotesInArray(const std::string& element) {
    return element.empty() || element.find(' ') != std::string::npos ||
           StartsWithQuote(element) || IsBlank(element.front()) || IsBlank(element.back()) ||
           element.back() == ',';
}

std::string FormatElement(const std::string& element, ElementStart start) {
    if (!NeedsQuotesInArray(element)) return element;
    if (start == ElementStart::AfterSeparator) return Quoted(element);
    // The splitter's unquoting comes first; what it leaves must survive the trim and the second
    // unquoting.
    const bool secondPass = !element.empty() && (StartsWithQuote(element) ||
                                                 IsBlank(element.front()) || IsBlank(element.back()));
    return secondPass ? Quoted(Quoted(element)) : Quoted(element);
}

// One item of a section's path, for naming what could not be written as the index names it.
struct PathLink {
    const PathLink* parent;
    const std::string& name;
    std::string Text() const {
        return parent ? parent->Text() + "\\" + ControlUpper(name) : name;
    }
    // The path of the section itself, which for the root ends in its backslash.
    std::string SectionText() const { return parent ? Text() : Text() + "\\"; }
};

// Writes the text form line by line and stops at the first thing it cannot write so that it
// reads back the same.
class TextWriter {
  public:
    explicit TextWriter(const TControlFile& file) : prefix_(file.PathPrefix() + ":") {}

    bool Write(const TSection& root) {
        const PathLink path{nullptr, prefix_};
        Items(root, 0, path);
        return problem_.empty();
    }
    std::string& Text() { return out_; }
    const std::string& Problem() const { return problem_; }

  private:
    void Items(const TSection& section, int level, const PathLink& path) {
        const std::string indent = Indent(level);
        for (const TObject* item : section.Items) {
            if (!problem_.empty()) return;
            if (auto* comment = dynamic_cast<const TCommentLine*>(item)) {
                Comment(*comment, indent, path);
            } else if (auto* nested = dynamic_cast<const TSection*>(item)) {
                const PathLink nestedPath{&path, nested->Name};
                if (Refused(ValueTokenProblem(nested->Name), "the section", nestedPath)) return;
                Line(indent + "$Section " + FormatControlString(nested->Name), nestedPath);
                Items(*nested, level + 1, nestedPath);
                Line(indent + "$EndOfSection", nestedPath);
            } else if (auto* include = dynamic_cast<const TIncludeCommand*>(item)) {
                if (const char* problem = ValueTokenProblem(include->FileName)) {
                    Refused(problem, "an include in", path.SectionText());
                    return;
                }
                Line(indent + "$Include " + FormatControlString(include->FileName), path);
            } else if (auto* value = dynamic_cast<const TNamedValue*>(item)) {
                Value(*value, indent, PathLink{&path, value->Name});
            }
        }
    }

    void Comment(const TCommentLine& comment, const std::string& indent, const PathLink& path) {
        // A comment without text is a blank line, whatever it says it is.
        if (comment.IsEmpty || comment.Text.empty()) {
            Line("", path);
            return;
        }
        const char* problem = TokenProblem(comment.Text);
        if (!problem && !IsCommentStart(comment.Text[0]))
            problem = "it does not begin with \"#\", \"%\" or \";\"";
        if (problem) {
            Refused(problem, "a comment line in", path.SectionText());
            return;
        }
        Line(indent + comment.Text, path);
    }

    void Value(const TNamedValue& value, const std::string& indent, const PathLink& path) {
        auto* array = dynamic_cast<const TArrayValue*>(&value);
        if (Refused(NameProblem(value.Name, array != nullptr), "the value at", path)) return;
        std::string line = indent + FormatName(value.Name);
        PadToValueColumn(line);
        if (array) {
            ArrayLines(*array, std::move(line), path);
            return;
        }
        if (auto* i = dynamic_cast<const TIntValue*>(&value)) {
            line += std::to_string(i->GetValue());
        } else if (auto* r = dynamic_cast<const TRealValue*>(&value)) {
            const double real = r->GetValue();
            if (Refused(std::isfinite(real) ? nullptr : "the text form has no infinite or "
                                                        "undefined reals",
                        "the value at", path))
                return;
            line += FormatControlReal(real);
        } else if (auto* b = dynamic_cast<const TBoolValue*>(&value)) {
            line += b->GetValue() ? "ON" : "OFF";
        } else if (auto* s = dynamic_cast<const TStringValue*>(&value)) {
            const std::string text = s->GetValue();
            if (Refused(ValueTokenProblem(text), "the value at", path)) return;
            const std::string typed = TypedReadingProblem(text);
            if (!typed.empty() && Refused(typed.c_str(), "the value at", path)) return;
            line += FormatControlString(text);
        }
        Line(line, path);
    }

    // Rows of elements under the opening parenthesis. An element holding ", " can only be read
    // back where the splitter meets its quote, so it begins a line of its own.
    void ArrayLines(const TArrayValue& array, std::string line, const PathLink& path) {
        line += '(';
        const int count = array.GetCount();
        if (count == 0) {
            Line(line + ")", path);
            return;
        }
        const int column = static_cast<int>(line.size());
        int widest = 0;
        for (int i = 0; i < count; ++i) {
            const std::string element = array.GetItem(i);
            if (Refused(ElementProblem(element), "the value at", path)) return;
            widest = std::max(widest, static_cast<int>(element.size()));
        }
        const int perRow = std::max(1, (kArrayLineWidth - column) / (widest + kArrayElementGap));
        ElementStart start = ElementStart::TokenStart;
        int inRow = 0;
        for (int i = 0; i < count; ++i) {
            const bool last = i == count - 1;
            const std::string element = array.GetItem(i);
            if (start == ElementStart::AfterSeparator &&
                element.find(kArraySeparator) != std::string::npos) {
                Line(line, path);
                line.assign(static_cast<size_t>(column), ' ');
                start = ElementStart::TokenStart;
                inRow = 0;
            }
            const std::string written = FormatElement(element, start);
            line += written + (last ? ")" : kArraySeparator);
            // A quoted element the splitter took whole hands the next one a token start, unless
            // padding comes between.
            start = start == ElementStart::TokenStart && StartsWithQuote(written)
                        ? ElementStart::TokenStart
                        : ElementStart::AfterSeparator;
            if (inRow == perRow - 1 && !last) {
                Line(line, path);
                line.assign(static_cast<size_t>(column), ' ');
                start = ElementStart::TokenStart;
                inRow = 0;
            } else {
                const size_t target =
                    static_cast<size_t>((inRow + 1) * (widest + kArrayElementPitch) + column);
                if (line.size() < target) {
                    line.resize(target, ' ');
                    start = ElementStart::AfterSeparator;
                }
                ++inRow;
            }
        }
        Line(line, path);
    }

    void Line(const std::string& line, const PathLink& path) {
        if (!problem_.empty()) return;
        if (line.size() > kMaxTextLineLength) {
            Refused("its line would be longer than a line may be", "the item at", path.Text());
            return;
        }
        out_ += line;
        out_ += kLineEnd;
    }

    // Records the first problem; true when there is one.
    bool Refused(const char* problem, const char* what, const PathLink& path) {
        return problem && Refused(problem, what, path.Text());
    }
    bool Refused(const char* problem, const char* what, const std::string& path) {
        if (!problem) return false;
        if (problem_.empty())
            problem_ = "the text form cannot hold " + std::string(what) + " " + Abbreviated(path) +
                       ": " + problem;
        return true;
    }

    // Names of tens of thousands of characters would bury the message.
    static std::string Abbreviated(const std::string& text) {
        constexpr size_t kShown = 120;
        return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
    }

    std::string prefix_;
    std::string out_;
    std::string problem_;
};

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
    // An empty value would leave a line of one token, which the reader drops; a value opening
    // with a quote would be taken for a quoted one.
    if (value.empty() || StartsWithQuote(value) || value.find(' ') != std::string::npos)
        return Quoted(value);
    return value;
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

bool FormatControlText(const TControlFile& file, std::string& text) {
    TextWriter writer(file);
    if (!writer.Write(*file.Root)) {
        SetControlFileError(kControlFileNotText, writer.Problem());
        return false;
    }
    text = std::move(writer.Text());
    return true;
}
