// Control files: open a 10,000-value file, index it and read every value back, in the text
// form and in the binary form.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "services/ControlFiles.h"

namespace {

constexpr const char* kScratchFolder = "/tmp/pellorin-bench-controlfiles";
constexpr const char* kTextFile = "/tmp/pellorin-bench-controlfiles/values.cfg";
constexpr const char* kBinaryFile = "/tmp/pellorin-bench-controlfiles/values.bin";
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

BENCHMARK(BM_ControlFileText)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_ControlFileBinary)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

} // namespace
