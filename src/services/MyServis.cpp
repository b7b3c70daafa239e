// Text services shared by the whole engine: splitter, joiner, trimming, code pages, warnings and
// the stopwatch.
#include "services/MyServis.h"

#include "platform/kernel.h"

std::string WarningFileName;

namespace {

constexpr unsigned char kLastBlank = 32;
constexpr const char* kUnterminatedWarning = "Warning! Unterminated string: ";

// Win1251 Cyrillic ranges and where they land in code page 866.
constexpr uint8_t kCapitalA1251 = 192;  // А
constexpr uint8_t kSmallPe1251 = 239;   // п, last of the first block
constexpr uint8_t kSmallEr1251 = 240;   // р
constexpr int kFirstBlockShift = 64;    // А..п move down by 64
constexpr int kSecondBlockShift = 16;   // р..я move down by 16
constexpr uint8_t kCapitalYo1251 = 168; // Ё
constexpr uint8_t kSmallYo1251 = 184;   // ё
constexpr uint8_t kCapitalYo866 = 240;
constexpr uint8_t kSmallYo866 = 241;

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kTenthsPerMillisecond = 10.0;

struct Stopwatch {
    bool ready;
    double msPerTick; // 0 when there is no performance counter
    uint64_t starts[kLastTimerSlot + 1];
};
Stopwatch TheStopwatch; // zero-initialised: no constructor runs

void EnsureStopwatch() {
    if (!TheStopwatch.ready) InitMyServis();
}

bool ValidSlot(int slot) {
    return slot >= kFirstTimerSlot && slot <= kLastTimerSlot;
}

bool StartsWith(const std::string& text, size_t from, const std::string& prefix) {
    return text.compare(from, prefix.size(), prefix) == 0;
}

} // namespace

void SplitQuoted(const std::string& separator, const std::string& text, char quote,
                 StringArr& parts) {
    parts.clear();
    // The working text is consumed from the left by advancing `pos` instead of copying.
    size_t pos = 0;
    const size_t end = text.size();
    while (true) {
        if (!separator.empty()) {
            while (pos < end && StartsWith(text, pos, separator))
                pos += separator.size();
        }
        if (pos >= end) return;

        if (end - pos >= 2 && text[pos] == quote) {
            std::string part;
            size_t i = pos + 1;
            bool closed = false;
            while (i < end) {
                if (text[i] != quote) {
                    part += text[i++];
                } else if (i + 1 < end && text[i + 1] == quote) {
                    part += quote;
                    i += 2;
                } else {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                WriteWarning(kUnterminatedWarning + text.substr(pos));
                return;
            }
            parts.push_back(std::move(part));
            // Whatever follows the closing quote before the next separator is a piece of its own.
            pos = i + 1;
            continue;
        }

        const size_t found = separator.empty() ? std::string::npos : text.find(separator, pos);
        if (found == std::string::npos) {
            parts.push_back(text.substr(pos));
            return;
        }
        parts.push_back(text.substr(pos, found - pos));
        // Only the separator's first character goes: with a longer separator the rest of it
        // starts the next piece, which is why readers trim their pieces.
        pos = found + 1;
    }
}

void QuoteIfNeeded(std::string& text, const std::string& separator, char quote) {
    if (separator.empty() || text.find(separator) == std::string::npos) return;
    std::string quoted(1, quote);
    for (char c : text) {
        quoted += c;
        if (c == quote) quoted += quote;
    }
    quoted += quote;
    text = std::move(quoted);
}

std::string JoinQuoted(const StringArr& parts, const std::string& separator, char quote) {
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        QuoteIfNeeded(part, separator, quote);
        if (i > 0) result += separator;
        result += part;
    }
    return result;
}

std::string TrimBlanks(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= kLastBlank)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= kLastBlank)
        --last;
    return text.substr(first, last - first);
}

uint8_t Win1251ToCp866(uint8_t code) {
    if (code >= kCapitalA1251 && code <= kSmallPe1251) return code - kFirstBlockShift;
    if (code >= kSmallEr1251) return code - kSecondBlockShift;
    if (code == kCapitalYo1251) return kCapitalYo866;
    if (code == kSmallYo1251) return kSmallYo866;
    return code;
}

void WriteWarning(const std::string& text) {
    if (WarningFileName.empty()) return;
    HostFile file;
    if (!file.Open(WarningFileName, HostFile::Mode::Append)) return;
    const std::string line = text + "\n";
    file.Write(line.data(), line.size());
    file.Close();
}

void InitMyServis() {
    uint64_t frequency = 0;
    const bool present = QueryPerformanceFrequency(frequency);
    TheStopwatch.msPerTick =
        present && frequency != 0 ? kMillisecondsPerSecond / static_cast<double>(frequency) : 0.0;
    TheStopwatch.ready = true;
}

void StartTimer(int slot) {
    if (!ValidSlot(slot)) return;
    EnsureStopwatch();
    uint64_t now = 0;
    QueryPerformanceCounter(now);
    TheStopwatch.starts[slot] = now;
}

double ElapsedTime(int slot) {
    if (!ValidSlot(slot)) return 0.0;
    EnsureStopwatch();
    if (TheStopwatch.msPerTick == 0.0) return 0.0;
    uint64_t now = 0;
    QueryPerformanceCounter(now);
    // Signed difference: a slot never started reads from 0 and stays positive; the counter
    // itself never runs backwards.
    const double ticks = static_cast<double>(static_cast<int64_t>(now - TheStopwatch.starts[slot]));
    return ticks * TheStopwatch.msPerTick * kTenthsPerMillisecond;
}
