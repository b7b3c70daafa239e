// Display set-up and loading by name: the display's fifteen steps, and every image resource
// handed to the loader of its kind.
#include "resources/data5.h"

#include <exception>
#include <string>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "platform/Window.h"
#include "platform/kernel.h"
#include "resources/BmpImages.h"
#include "resources/Files.h"
#include "resources/ImageScript.h"
#include "resources/JpegImages.h"
#include "resources/TextImages.h"
#include "services/MyServis.h"
#include "services/Ulog.h"

namespace {

constexpr const char* kStartupFonts[] = {"Fonts\\font16.fnt", "Fonts\\font20.fnt",
                                         "Fonts\\font12.fnt", "Fonts\\font14.fnt"};
constexpr const char kErrorCaption[] = "Error";

// The display cannot run without these steps, and nothing else has been set up that could
// report the failure, so the user is told in a message box, which names the step, and the
// process ends at once.
[[noreturn]] void SetupFailed(const char* step) {
    ShowMessageBox(kErrorCaption, std::string(step) + "() failed");
    ExitProcess(kDisplaySetupFailedExitCode);
}

// Loads a name that carries its extension.
void LoadByKind(const std::string& name, Surface& surface) {
    const std::string kind = ResourceKindOf(name);
    if (kind == "LNK") {
        surface = LoadCompositeImage(name);
        return;
    }
    if (kind == "TXT") {
        surface = LoadTextImage(name);
        return;
    }
    ResourceData data;
    switch (ReadResource(name, data)) {
    case ResourceReadStatus::NotFound: {
        const std::string message = "Resource file " + EscapeControlCharacters(name) + " not found!";
        WriteLog(message);
        DxClose(message);
    }
    case ResourceReadStatus::DataError:
        DxClose("Error in GetData for record " + std::to_string(data.index));
    case ResourceReadStatus::Ok:
        break;
    }
    if (data.kind == "LAY") {
        RunImageScript(data.bytes, name, surface);
    } else if (data.kind == "JPG") {
        surface = LoadJpeg(data.bytes);
    } else if (data.kind == "BMP") {
        surface = LoadBmp(data.bytes);
    } else {
        WriteLog("Unknown image format");
        DxClose("Unknown image format");
    }
}

} // namespace

void DxInit(WindowHandle window) {
    MainWindow = window;
    ProgramHooks.ReleaseLoadedImages = ReleaseLoadedImages;
    OpenEngineControlFile();
    ReleaseLoadedImages();
    for (const char* font : kStartupFonts)
        LoadFont(font, 0);
    HideSystemPointer();
    MainDisplay = std::make_unique<DisplayDevice>();
    if (!MainDisplay->TakeScreen(MainWindow)) SetupFailed("SetCooperativeLevel");
    if (!MainDisplay->SetDisplayMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel))
        SetupFailed("SetDisplayMode");
    PrimarySurface = MainDisplay->CreatePrimarySurface();
    if (!PrimarySurface) SetupFailed("CreateSurface");
    CurrentColour = 0;
    DxClearSurface(PrimarySurface);
    BackBuffer = PrimarySurface->BackBuffer();
    if (!BackBuffer) SetupFailed("GetAttachedSurface");
    StaticSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    OldScreenSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    NewScreenSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    PixelFormatInit();
    InitCursor(loadsurface);
    if (ProgramHooks.ShowFirstMode) ProgramHooks.ShowFirstMode();
    CursorTracking = true;
    DispatchEnabled = true;
}

void loadsurface(const std::string& requested, Surface& surface) {
    try {
        // What follows "(" is for the image script; the resource is named by what precedes it.
        const std::string name = requested.substr(0, requested.find('('));
        if (!ResourceHasExtension(name)) {
            loadsurface(FindResourceFile(name), surface);
            return;
        }
        LoadByKind(name, surface);
    } catch (const std::exception&) {
        DxClose("An exception occurred while loading the image: " +
                EscapeControlCharacters(requested));
    }
}
