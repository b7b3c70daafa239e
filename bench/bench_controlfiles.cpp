// Control files: open a 10,000-value file, index it and read every value back, in the text
// form and in the binary form; and what a file of a few long section names over many short
// values, or of nothing but blank lines, costs to open and holds in memory.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "services/ControlFiles.h"

namespace {

constexpr const char* kScratchFolder = "/tmp/pellorin-bench-controlfiles";
constexpr const char* kTextFile = "/tmp/pellorin-bench-controlfiles/values.cfg";
constexpr const char* kBinaryFile = "/tmp/pellorin-bench-controlfiles/values.bin";
constexpr const char* kLongNamesFile = "/tmp/pellorin-bench-controlfiles/longnames.cfg";
constexpr const char* kLongNamesBinary = "/tmp/pellorin-bench-controlfiles/longnames.bin";
constexpr const char* kBlankLinesFile = "/tmp/pellorin-bench-controlfiles/blank.cfg";
constexpr int kSections = 100;
constexpr int kValuesPerSection = 100; // 10,000 values in all

// The paths of every value, the same for both files after their prefix.
struct Files {
    std::vector<std::string> textPaths;
    std::vector<std::string> binaryPaths;
};

const Files& MakeFiles() {
    static Files files = [] {
        Files made;
        CreateDirectory(kScratchFolder);
        std::string text = "# 10,000 values of every kind\r\n";
        for (int s = 0; s < kSections; ++s) {
            const std::string section = "Section" + std::to_string(s);
            text += "$Section " + section + "\r\n";
            for (int v = 0; v < kValuesPerSection; ++v) {
                const std::string name = "Value" + std::to_string(v);
                switch (v % 5) {
                case 0: text += name + " " + std::to_string(v * 37) + "\r\n"; break;
                case 1: text += name + " " + std::to_string(v) + ".125\r\n"; break;
                case 2: text += name + " " + (v % 2 ? "ON" : "OFF") + "\r\n"; break;
                case 3: text += name + " \"a string of some length " + name + "\"\r\n"; break;
                default: text += name + " (one, two, three, \"four five\")\r\n"; break;
                }
                const std::string tail = "\\" + section + "\\" + name;
                made.textPaths.push_back(ControlUpper("VALUES.CFG:" + tail));
                made.binaryPaths.push_back(ControlUpper("VALUES.BIN:" + tail));
            }
            text += "$EndOfSection\r\n";
        }
        WriteFileAtomically(kTextFile, text.data(), text.size());
        const int h = OpenControlFile(kTextFile);
        SaveControlFileAs(*ControlFileAt(h), kBinaryForm, kBinaryFile);
        CloseControlFile(h);
        return made;
    }();
    return files;
}

// Reads the value at each path through the index; the sum keeps the reads from being dropped.
size_t ReadEveryValue(TControlFile& file, const std::vector<std::string>& paths) {
    size_t sum = 0;
    for (const std::string& path : paths) {
        TObject* item = file.Index.Find(path);
        if (auto* i = dynamic_cast<TIntValue*>(item)) sum += static_cast<size_t>(i->GetValue());
        else if (auto* r = dynamic_cast<TRealValue*>(item)) sum += static_cast<size_t>(r->GetValue());
        else if (auto* b = dynamic_cast<TBoolValue*>(item)) sum += b->GetValue();
        else if (auto* s = dynamic_cast<TStringValue*>(item)) sum += s->GetValue().size();
        else if (auto* a = dynamic_cast<TArrayValue*>(item))
            for (int e = 0; e < a->GetCount(); ++e) sum += a->GetItem(e).size();
    }
    return sum;
}

void OpenIndexAndRead(benchmark::State& state, const char* fileName,
                      const std::vector<std::string>& paths) {
    for (auto _ : state) {
        const int h = OpenControlFile(fileName);
        if (h <= 0) {
            state.SkipWithError("the control file did not open");
            return;
        }
        benchmark::DoNotOptimize(ReadEveryValue(*ControlFileAt(h), paths));
        CloseControlFile(h);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void BM_ControlFileText(benchmark::State& state) {
    OpenIndexAndRead(state, kTextFile, MakeFiles().textPaths);
}
void BM_ControlFileBinary(benchmark::State& state) {
    OpenIndexAndRead(state, kBinaryFile, MakeFiles().binaryPaths);
}

// Five names of 65,535 letters (the longest the binary form holds) over 9,000 values of a few
// bytes, about 400 KB; and a million blank lines, each one an item.
void MakeShapeFiles() {
    static const bool made = [] {
        CreateDirectory(kScratchFolder);
        std::string text = "; long section names and many short values\r\n";
        for (int s = 0; s < 5; ++s) {
            text += "$Section " + std::string(65535, static_cast<char>('A' + s)) + "\r\n";
            for (int v = 0; v < 1800; ++v)
                text += "v" + std::to_string(v) + " 1\r\n";
            text += "$EndOfSection\r\n";
        }
        WriteFileAtomically(kLongNamesFile, text.data(), text.size());
        const int h = OpenControlFile(kLongNamesFile);
        SaveControlFileAs(*ControlFileAt(h), kBinaryForm, kLongNamesBinary);
        CloseControlFile(h);
        std::string blank = "; a million blank lines\r\n";
        blank.append(1000000, '\n');
        WriteFileAtomically(kBlankLinesFile, blank.data(), blank.size());
        return true;
    }();
    (void)made;
}

size_t FileSize(const char* name) {
    std::vector<uint8_t> bytes;
    ReadWholeFile(name, bytes);
    return bytes.size();
}

// Opens and closes the file; "held" is what the open tree keeps allocated, "per_file_byte" that
// over the file's size.
void OpenAndMeasure(benchmark::State& state, const char* fileName) {
    MakeShapeFiles();
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        const int h = OpenControlFile(fileName);
        if (h <= 0) {
            state.SkipWithError("the control file did not open");
            return;
        }
        held = mallinfo2().uordblks + mallinfo2().hblkhd - before;
        CloseControlFile(h);
    }
    state.counters["held_MB"] = static_cast<double>(held) / (1 << 20);
    state.counters["per_file_byte"] = static_cast<double>(held) / FileSize(fileName);
}

void BM_ControlFileLongSectionNamesText(benchmark::State& state) {
    OpenAndMeasure(state, kLongNamesFile);
}
void BM_ControlFileLongSectionNamesBinary(benchmark::State& state) {
    OpenAndMeasure(state, kLongNamesBinary);
}
void BM_ControlFileMillionBlankLines(benchmark::State& state) {
    OpenAndMeasure(state, kBlankLinesFile);
}

BENCHMARK(BM_ControlFileLongSectionNamesText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlFileLongSectionNamesBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlFileMillionBlankLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlFileText)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_ControlFileBinary)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

} // namespace
