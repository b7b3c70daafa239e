// packtool: packs resource files into the programs' archives and checks them with the reader.
//
// Usage:
//   packtool [options] OUTPUT INPUT...     build the archive OUTPUT from the INPUT files
//   packtool --show [--key K] ARCHIVE      list the entries of an archive
//
// Options:
//   --sounds        a sound archive ("audio\sounds.dat"): key 0, kind 0, every entry delta
//                   coded after its wave header with --bits bits (method wave8 by default)
//   --bits N        bits per sample of sound entries: 4, 6 or 8 (default 8)
//   --method M      auto (images: LZW when smaller, else stored), stored, lzw,
//                   wave4|wave6|wave8 (delta audio after a wave header),
//                   delta4|delta6|delta8 (delta audio of bare 16-bit samples)
//   --key K         scrambling key, decimal or 0x hex (default: the image archive key);
//                   0 leaves the entries unscrambled
//   --list FILE     more inputs, one path per line (blank lines and lines starting with #
//                   are skipped); they follow the inputs named on the command line
//   --help          this text
//
// Entries are numbered in the order the inputs are given. An entry is named after its input's
// base name without extension, cut to 13 characters; two inputs with the same name (in any
// case) are an error. In an image archive the kind byte comes from the extension (.bmp 0,
// .jpg 1, .lay 2) and other extensions are refused. The archive is written atomically, then
// read back with the programs' own reader: every entry must give back what was packed.
// Exit status: 0 done, 1 wrong command line, 2 the archive could not be made.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "platform/kernel.h"

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitFailed = 2;
constexpr int kDefaultSoundBits = 8;

const char kHelp[] =
    "Usage:\n"
    "  packtool [options] OUTPUT INPUT...     build the archive OUTPUT from the INPUT files\n"
    "  packtool --show [--key K] ARCHIVE      list the entries of an archive\n"
    "\n"
    "Options:\n"
    "  --sounds        a sound archive: key 0, kind 0, every entry delta coded after its\n"
    "                  wave header with --bits bits (method wave8 by default)\n"
    "  --bits N        bits per sample of sound entries: 4, 6 or 8 (default 8)\n"
    "  --method M      auto (LZW when smaller, else stored), stored, lzw,\n"
    "                  wave4|wave6|wave8 (delta audio after a wave header),\n"
    "                  delta4|delta6|delta8 (delta audio of bare 16-bit samples)\n"
    "  --key K         scrambling key, decimal or 0x hex (default: the image archive key);\n"
    "                  0 leaves the entries unscrambled\n"
    "  --list FILE     more inputs, one path per line (blank lines and lines starting with #\n"
    "                  are skipped); they follow the inputs named on the command line\n"
    "  --help          this text\n"
    "\n"
    "Entries are numbered in the order the inputs are given and named after the input's base\n"
    "name without extension, cut to 13 characters; equal names (in any case) are an error.\n"
    "In an image archive the kind comes from the extension: .bmp 0, .jpg 1, .lay 2.\n"
    "The archive is written atomically and then read back and compared entry by entry.\n"
    "Exit status: 0 done, 1 wrong command line, 2 the archive could not be made.\n";

struct Options {
    bool show = false;
    bool sounds = false;
    int bits = kDefaultSoundBits;
    std::string method; // empty: the archive's default
    bool keyGiven = false;
    uint32_t key = kPackImageKey;
    std::string output;
    std::vector<std::string> inputs;
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "packtool: %s\n(packtool --help shows the command line)\n",
                 message.c_str());
    return kExitUsage;
}

int Failed(const std::string& message) {
    std::fprintf(stderr, "packtool: %s\n", message.c_str());
    return kExitFailed;
}

bool ParseNumber(const std::string& text, uint32_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || parsed > UINT32_MAX || text[0] == '-') return false;
    value = uint32_t(parsed);
    return true;
}

bool ReadList(const std::string& path, std::vector<std::string>& inputs) {
    // A list names files, a line each; anything near this size is not a list.
    constexpr size_t kMaxListFileSize = 1 << 20;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, kMaxListFileSize)) return false;
    std::string line;
    auto finish = [&]() {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line[start] != '#') inputs.push_back(line.substr(start));
        line.clear();
    };
    for (uint8_t byte : bytes) {
        if (byte == '\n') {
            finish();
        } else {
            line += char(byte);
        }
    }
    finish();
    return true;
}

// Returns 0 when the options are complete, else the exit status of the usage error.
int ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> lists;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (arg == "--show") {
            options.show = true;
        } else if (arg == "--sounds") {
            options.sounds = true;
        } else if (arg == "--bits") {
            uint32_t bits = 0;
            if (!value(text) || !ParseNumber(text, bits) || (bits != 4 && bits != 6 && bits != 8))
                return UsageError("--bits takes 4, 6 or 8");
            options.bits = int(bits);
        } else if (arg == "--method") {
            if (!value(options.method)) return UsageError("--method needs a method");
        } else if (arg == "--key") {
            if (!value(text) || !ParseNumber(text, options.key))
                return UsageError("--key takes a 32-bit number");
            options.keyGiven = true;
        } else if (arg == "--list") {
            if (!value(text)) return UsageError("--list needs a file");
            lists.push_back(text);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else if (options.output.empty()) {
            options.output = arg;
        } else {
            options.inputs.push_back(arg);
        }
    }
    for (const std::string& list : lists) {
        if (!ReadList(list, options.inputs)) return UsageError("cannot read the list " + list);
    }
    if (options.output.empty())
        return UsageError(options.show ? "no archive named" : "no output named");
    if (options.sounds && !options.keyGiven) options.key = kPackSoundKey;
    return 0;
}

bool MethodByName(const std::string& name, int soundBits, bool sounds, uint8_t& method) {
    if (name.empty()) {
        method = sounds ? DeltaAudioMethod(true, soundBits) : kPackMethodAuto;
        return true;
    }
    const struct {
        const char* name;
        uint8_t method;
    } methods[] = {
        {"auto", kPackMethodAuto},
        {"stored", kPackStored},
        {"lzw", kPackLzw},
        {"wave4", DeltaAudioMethod(true, 4)},
        {"wave6", DeltaAudioMethod(true, 6)},
        {"wave8", DeltaAudioMethod(true, 8)},
        {"delta4", DeltaAudioMethod(false, 4)},
        {"delta6", DeltaAudioMethod(false, 6)},
        {"delta8", DeltaAudioMethod(false, 8)},
    };
    for (const auto& known : methods) {
        if (name == known.name) {
            method = known.method;
            return true;
        }
    }
    return false;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LowerExtension(const std::string& base) {
    const size_t dot = base.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : base.substr(dot);
    for (char& c : extension)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

bool KindOf(const std::string& path, uint8_t& kind) {
    const std::string extension = LowerExtension(BaseName(path));
    if (extension == ".bmp")
        kind = kPackKindBmp;
    else if (extension == ".jpg")
        kind = kPackKindJpg;
    else if (extension == ".lay")
        kind = kPackKindLay;
    else
        return false;
    return true;
}

// Reads the archive back through the programs' reader and compares every entry.
bool Verify(const Options& options, const std::vector<PackWriterEntry>& entries,
            const std::vector<std::vector<uint8_t>>& expected, std::string& error) {
    PackError = kPackOk;
    if (!PackOpen(options.output, options.key)) {
        error = "the written archive does not open (error " + std::to_string(PackError) + ")";
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const int index = int(i) + 1;
        PackBuffer data;
        PackError = kPackOk;
        const uint32_t size = GetData(index, data);
        const bool same = PackError == kPackOk && data && size == expected[i].size() &&
                          std::equal(expected[i].begin(), expected[i].end(), data.get());
        const bool found = PackFind(entries[i].name) == index;
        if (!same || !found) {
            PackClose();
            error = "entry " + entries[i].name +
                    (found ? " does not read back as packed" : " is not found by its name");
            return false;
        }
    }
    PackClose();
    return true;
}

// Lists the directory as it lies in the file, then reads each entry through the reader.
int Show(const Options& options) {
    std::vector<uint8_t> bytes;
    PackError = kPackOk;
    if (!ReadWholeFile(options.output, bytes, kMaxWholeFileSize) ||
        !PackOpen(options.output, options.key))
        return Failed("cannot open " + options.output + " as an archive");
    TPackHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::printf("%-5s %-13s %4s %6s %10s %10s\n", "entry", "name", "kind", "method", "stored",
                "unpacked");
    int failures = 0;
    for (int index = 1; index <= header.count; ++index) {
        TPackEntry entry;
        std::memcpy(&entry, bytes.data() + sizeof header + (index - 1) * sizeof entry,
                    sizeof entry);
        PackBuffer data;
        PackError = kPackOk;
        GetData(index, data);
        std::printf("%-5d %-13s %4d %6d %10u %10u%s\n", index, ReadShortString(entry.name).c_str(),
                    entry.kind, entry.method, unsigned(entry.storedSize),
                    unsigned(entry.unpackedSize),
                    data ? "" : ("  unreadable, error " + std::to_string(PackError)).c_str());
        failures += data ? 0 : 1;
    }
    PackClose();
    return failures == 0 ? 0 : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = ParseOptions(argc, argv, options)) return status;
    if (options.show) return Show(options);
    if (options.inputs.empty()) return UsageError("no input files");

    uint8_t method = kPackMethodAuto;
    if (!MethodByName(options.method, options.bits, options.sounds, method))
        return UsageError("unknown method " + options.method);

    std::vector<PackWriterEntry> entries;
    for (const std::string& path : options.inputs) {
        PackWriterEntry entry;
        const std::string base = BaseName(path);
        const size_t dot = base.find_last_of('.');
        entry.name = dot == std::string::npos ? base : base.substr(0, dot);
        entry.method = method;
        if (options.sounds) {
            entry.kind = 0;
        } else if (!KindOf(path, entry.kind)) {
            return Failed(path + ": an image archive takes .bmp, .jpg and .lay files only");
        }
        if (!ReadWholeFile(path, entry.data, kPackMaxUnpackedSize))
            return Failed("cannot read " + path);
        entries.push_back(std::move(entry));
    }

    std::vector<uint8_t> archive;
    std::vector<std::vector<uint8_t>> expected;
    std::string error;
    if (!BuildPack(entries, options.key, archive, error, &expected)) return Failed(error);
    if (!WriteFileAtomically(options.output, archive.data(), archive.size()))
        return Failed("cannot write " + options.output);
    if (!Verify(options, entries, expected, error)) return Failed(options.output + ": " + error);
    return 0;
}
