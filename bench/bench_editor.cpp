// The editor's editing screen: one full redraw, as after every click on the grid or the
// palette (DrawBackground composes the level and the palette, DrawControls lays the buttons
// over it, DxFlip presents), with every cell of the level filled. Reports the median of the
// repetitions beside the mean.
#include <benchmark/benchmark.h>

#include "display/DxUse.h"
#include "editor/PellorinEditor.h"
#include "editor/UMain.h"
#include "modes/PrMessages.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "support/Harness.h"

namespace {
constexpr const char* kAddedFonts[] = {"Fonts\\techno13.fnt", "Fonts\\techno15.fnt",
                                       "Fonts\\aksent16.fnt", "Fonts\\eden12b.fnt"};
constexpr int kRepetitions = 9;

// Every cell filled: rows of blocks with a cannon in every other column of every third row, so
// both drawing passes work on a full grid.
void FillLevel() {
    for (int row = 1; row <= kLevelRows; ++row)
        for (int col = 1; col <= kLevelCols; ++col) {
            const bool cannon = row % 3 == 1 && col % 2 == 0 && row < kLevelRows;
            EditLevel.Cell(row, col) = static_cast<uint8_t>(
                cannon ? kFirstCannonKind + (row + col) % (kMaxBlockKind - kFirstCannonKind + 1)
                       : 1 + (row * 3 + col) % 9);
        }
}

struct EditorScreen {
    TempFolder folder;

    EditorScreen() {
        HeadlessBackend::Options options;
        options.deadlineMs = UINT32_MAX;
        InstallHeadlessBackend(options);
        CopyTree(RuntimeDir() + "/Modes", folder / "Modes");
        CopyTree(RuntimeDir() + "/Fonts", folder / "Fonts");
        CopyTree(RuntimeDir() + "/Mouse", folder / "Mouse");
        std::vector<uint8_t> shared;
        if (ReadWholeFile(RuntimeDir() + "/game.dat", shared))
            WriteFileAtomically(folder / "game.dat", shared.data(), shared.size());
        SetCurrentDirectory(folder.Path());
        InitEditorUnits(folder.Path());
        const WindowHandle window = StartProgramBody(folder.Path(), EditorStart());
        FirstMode = nullptr;
        DxInit(window);
        for (const char* font : kAddedFonts) LoadAddedFontOrClose(font);
        MainMode->Load();
        ModeDepth = 1;
        ModeStack[1] = MainMode;
        CurrentMission = "BENCHMARK";
        FillLevel();
        DispatchEnabled = true;
    }
};

void BM_EditingScreenFullRedraw(benchmark::State& state) {
    static EditorScreen screen;
    for (auto _ : state) MainMode->Redraw(true);
}
BENCHMARK(BM_EditingScreenFullRedraw)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace
