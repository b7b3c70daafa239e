// Fuzz target for the image script interpreter: random script text over a few small source
// images (themselves scripts), run on the headless display with both fonts loaded. A script
// error ends the program (the picture it composes is missing); here that end comes back as an
// exception and the display is set up afresh for the next input. The target works inside the
// folder "fuzz_script_work" below the one it starts in, so give it corpus folders by absolute
// path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "resources/ImageScript.h"
#include "services/Ulog.h"
#include "support/TestFonts.h"

namespace {

struct ProgramEnded {};

constexpr char kWorkFolder[] = "fuzz_script_work";
// Longer scripts only repeat what short ones reach.
constexpr size_t kMaxScriptBytes = 4096;
// Numbers of more digits make canvases and blur passes large enough to time out without
// finding anything new.
constexpr int kMaxDigitRun = 3;

// Source images the random scripts can name: plain, text, nested with variables, and a mask.
const char* const kSources[][2] = {
    {"a.lay", "WIDTH=6 HEIGHT=4 FILL=FF8040H\nSX1=2 SX2=3 FILL=0"},
    {"b.lay", "WIDTH=9 HEIGHT=7 FILL=80H\nTEXT=AB FONT=-1 X=1 Y=1 PRINT FILL=FFFFFFH"},
    {"c.lay", "SRC=a$VAR1 FLIPX\nTEXT=A_B X=1 DIRECT ;BLT"},
    {"aA.lay", "WIDTH=3 HEIGHT=3 FILL=FFH"},
    {"m.lay", "WIDTH=8 HEIGHT=8 FILL=FFFFFFH\nSX1=2 SY1=2 SX2=5 SY2=5 FILL=0"},
};

void WriteFile(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, text.data(), text.size());
}

void Prepare() {
    HeadlessBackend& backend = InstallHeadlessBackend();
    backend.OnExit([](int) { throw ProgramEnded{}; });
    CreateDirectory(kWorkFolder);
    SetCurrentDirectory(kWorkFolder);
    for (const auto& [name, text] : kSources)
        WriteFile(name, text);
    const std::vector<uint8_t> font = MakeStartupTestFont();
    WriteFileAtomically("font.fnt", font.data(), font.size());
    InitDirectText();
    LoadFont("font.fnt", 0);
    RegisterFont(MakeAddedTestFont());
    BuildGammaTable(0);
    CreateLog(GetCurrentDirectory());
    LoggingEnabled = false;
}

// After a program end, or at the start: the display and a window background.
void EnsureDisplay() {
    if (MainDisplay) return;
    MainDisplay = std::make_unique<DisplayDevice>();
    SpareSurface = DxCreateSystemSurface(12, 10);
}

bool Acceptable(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxScriptBytes) return false;
    int digits = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        // Names stay inside the work folder.
        if (c == '\\' || c == '/' || (c == '.' && i + 1 < size && data[i + 1] == '.')) return false;
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits > kMaxDigitRun) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    if (!Acceptable(data, size)) return 0;
    EnsureDisplay();
    // The first byte picks the editor's rules: whole lines, and the script bitmap cache.
    ScriptKeepsWholeLines = data[0] & 1;
    ScriptBitmapCacheEnabled = data[0] & 2;
    SetScriptVariable(1, "A");
    try {
        Surface out;
        RunImageScript(std::vector<uint8_t>(data + 1, data + size), "fuzz", out);
    } catch (const ProgramEnded&) {
        // DxClose released the display; the next input sets it up again.
    }
    return 0;
}
