// Fuzz target for loose image files: BMP, JPEG, text images and composite images that name one
// another. One input holds up to six files, separated by the marker line of FuzzFiles.h, in the
// order "a.bmp", "b.lnk", "c.txt", "d.jpg", "e.lnk", "f.bmp"; each file present is then loaded
// by its name without extension, as the game asks for images. A loading error ends the program
// (the game cannot go on without its picture); here that end comes back as an exception and
// the display is set up afresh for the next input. The target works inside the folder
// "fuzz_images_work" below the one it starts in, so give it corpus folders by absolute path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "FuzzFiles.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Ulog.h"
#include "support/TestFonts.h"

namespace {

struct ProgramEnded {};

constexpr char kWorkFolder[] = "fuzz_images_work";
// Larger inputs only make bigger pictures of what small ones reach.
constexpr size_t kMaxInputBytes = 16384;

struct ImageFile {
    const char* file;
    const char* name; // what the game would ask for
};
const ImageFile kImageFiles[] = {{"a.bmp", "a"}, {"b.lnk", "b"}, {"c.txt", "c"},
                                 {"d.jpg", "d"}, {"e.lnk", "e"}, {"f.bmp", "f"}};
constexpr size_t kImageFileCount = sizeof kImageFiles / sizeof kImageFiles[0];

void Prepare() {
    HeadlessBackend& backend = InstallHeadlessBackend();
    backend.OnExit([](int) { throw ProgramEnded{}; });
    CreateDirectory(kWorkFolder);
    SetCurrentDirectory(kWorkFolder);
    // Text images draw with start-up fonts 1 and 2.
    const std::vector<uint8_t> font = MakeStartupTestFont();
    WriteFileAtomically("font.fnt", font.data(), font.size());
    InitDirectText();
    LoadFont("font.fnt", 0);
    LoadFont("font.fnt", 0);
    BuildGammaTable(0);
    CreateLog(GetCurrentDirectory());
    LoggingEnabled = false;
}

// After a program end, or at the start: the display.
void EnsureDisplay() {
    if (MainDisplay) return;
    MainDisplay = std::make_unique<DisplayDevice>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    if (size > kMaxInputBytes) return 0;
    const std::vector<std::string> pieces = SplitFuzzInput(data, size, kImageFileCount);
    // Only composite images name other files.
    for (size_t i = 0; i < pieces.size(); ++i)
        if (std::string(kImageFiles[i].file).find(".lnk") != std::string::npos &&
            !StaysInFolder(pieces[i]))
            return 0;
    for (size_t i = 0; i < kImageFileCount; ++i)
        PlaceFuzzFile(pieces, i, kImageFiles[i].file);
    EnsureDisplay();
    try {
        for (size_t i = 0; i < pieces.size(); ++i) {
            Surface surface;
            loadsurface(kImageFiles[i].name, surface);
        }
    } catch (const ProgramEnded&) {
        // DxClose released the display and the images; the next input sets it up again.
    }
    ReleaseLoadedImages();
    return 0;
}
