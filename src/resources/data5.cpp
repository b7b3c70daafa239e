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

// The display cannot run without these calls, and nothing else has been set up that could
// report the failure, so the user is told in a message box and the process ends at once.
[[noreturn]] void SetupFailed(const char* call) {
    ShowMessageBox(kErrorCaption, std::string(call) + "() failed");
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
    if (DirectDrawCreate(nullptr, DDraw) != DD_OK) SetupFailed("DirectDrawCreate");
    if (DDraw->SetCooperativeLevel(MainWindow, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK)
        SetupFailed("SetCooperativeLevel");
    if (DDraw->SetDisplayMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel) != DD_OK)
        SetupFailed("SetDisplayMode");
    SurfaceDesc primary;
    primary.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    primary.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    primary.backBufferCount = 1;
    if (DDraw->CreateSurface(primary, PrimarySurface) != DD_OK) SetupFailed("CreateSurface");
    CurrentColour = 0;
    DxClearSurface(PrimarySurface);
    if (PrimarySurface->GetAttachedSurface(DDSCAPS_BACKBUFFER, BackBuffer) != DD_OK)
        SetupFailed("GetAttachedSurface");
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
        DxClose("An exception occured during loading of image: " + EscapeControlCharacters(requested));
    }
}
