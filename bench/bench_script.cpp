// Composing an 800 × 600 screen with the image script: a background, ten sprites blended through
// the alpha map, a blur over the whole screen and three lines of text, from loose image files
// as the game loads them. Run with --benchmark_repetitions=N for the median.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tests/support/ImageFiles.h"
#include "../tests/support/TestFonts.h"
#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "resources/ImageScript.h"
#include "services/Ulog.h"

namespace {

constexpr int kSprites = 10;
constexpr int kSpriteSize = 64;

std::string ScreenScript() {
    std::string script = "; a menu screen\nSRC=back\n";
    for (int i = 0; i < kSprites; ++i) {
        const std::string at =
            " X=" + std::to_string(20 + i * 75) + " Y=" + std::to_string(150 + (i % 3) * 90);
        script += "SRC=glow" + at + " ALPHA BLT SRC=ball" + at + " TRANSPALPHA BLT\n";
    }
    script += "ALL BLUR(4/8)=1 RUNBLUR=B ;BLT\n";
    script += "TEXT=PELLORIN FONT=-1 X=400 Y=40 ALIGN=CENTER PRINT FILL=FFD040H\n";
    script += "TEXT=NEW_GAME FONT=-1 X=400 Y=480 ALIGN=CENTER PRINT FILL=FFFFFFH\n";
    script += "TEXT=HIGH_SCORES X=400 Y=520 ALIGN=CENTER TEXTCOLOR=C0C0C0H DIRECT ;BLT\n";
    return script;
}

// The display, the fonts and the image files, once for all benchmarks.
struct ScriptBench {
    std::vector<uint8_t> script;
    ScriptBench() {
        InstallHeadlessBackend();
        CreateDirectory("bench_script_work");
        SetCurrentDirectory("bench_script_work");
        CreateLog(GetCurrentDirectory());
        LoggingEnabled = false;
        InitDirectText();
        const std::vector<uint8_t> font = MakeStartupTestFont();
        WriteFileAtomically("font.fnt", font.data(), font.size());
        LoadFont("font.fnt", 0);
        RegisterFont(MakeAddedTestFont());
        BuildGammaTable(0);
        MainDisplay = std::make_unique<DisplayDevice>();
        Write("back.bmp", MakeBmp24(800, 600, [](int x, int y) {
                  return PackRGB(x * 255 / 800, y * 255 / 600, (x ^ y) & 0xFF);
              }));
        Write("ball.bmp", MakeBmp24(kSpriteSize, kSpriteSize,
                                    [](int x, int y) { return PackRGB(255, x * 4, y * 4); }));
        Write("glow.bmp", MakeBmp24(kSpriteSize, kSpriteSize, [](int x, int y) {
                  const int dx = x - kSpriteSize / 2, dy = y - kSpriteSize / 2;
                  return static_cast<uint32_t>(std::max(0, 255 - (dx * dx + dy * dy) / 4));
              }));
        const std::string text = ScreenScript();
        script.assign(text.begin(), text.end());
    }
    static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFileAtomically(name, bytes.data(), bytes.size());
    }
};

ScriptBench& Bench() {
    static ScriptBench bench;
    return bench;
}

// The composition on the 32-bit canvas alone.
void BM_ComposeScreen(benchmark::State& state) {
    ScriptBench& bench = Bench();
    for (auto _ : state) {
        bool skipped = false;
        auto canvas = ComposeImageScript(bench.script, "screen", skipped);
        benchmark::DoNotOptimize(canvas.get());
    }
}
BENCHMARK(BM_ComposeScreen)->Unit(benchmark::kMillisecond);

// The whole load as loadsurface runs it: composition and conversion to a display surface.
void BM_LoadScriptScreen(benchmark::State& state) {
    ScriptBench& bench = Bench();
    for (auto _ : state) {
        Surface surface;
        RunImageScript(bench.script, "screen", surface);
        benchmark::DoNotOptimize(surface.get());
    }
}
BENCHMARK(BM_LoadScriptScreen)->Unit(benchmark::kMillisecond);

} // namespace
