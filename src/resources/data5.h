// Display set-up and image loading: DxInit, loadsurface and the caches of loaded images. The
// unit is split by concern: the set-up and loading by name (data5.cpp), the decoders behind it
// (JpegImages, BmpImages, TextImages, sharing ImageSurfaces) and the caches (ImageCaches.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Surface.h"
#include "platform/types.h"

// Sets the display up in its fifteen steps and makes the program's first screen current (the
// screens' unit installs how); never returns on a set-up failure.
void DxInit(WindowHandle window);
// Exit code of the process when the display cannot be set up.
constexpr int kDisplaySetupFailedExitCode = 1;

// Loads the named resource into a new system-memory surface; failures end the program.
void loadsurface(const std::string& name, Surface& surface);
// The image of that name, loaded once per run.
Surface LoadCachedSurface(const std::string& name);
// A 32-bit bitmap copy of a cached image, for the image script.
std::shared_ptr<PixelBitmap> SurfaceToBitmap(const std::string& name);
void ReleaseScriptBitmap(std::shared_ptr<PixelBitmap>& bitmap);
void DetachScriptBitmap(const std::shared_ptr<PixelBitmap>& bitmap);
// Releases the loaded-image cache (the display's finalisation).
void ReleaseLoadedImages();

// ---- The loaded-image cache: slots 1 .. Count in load order, never emptied during a run ----
constexpr int kImageCacheSlots = 256;
// The most images the cache takes; the next one ends the program.
constexpr int kImageCacheLimit = 254;
struct tcashedsurfaces {
    std::string Names[kImageCacheSlots + 1];
    Surface Surfaces[kImageCacheSlots + 1];
    int Count = 0;
};
extern tcashedsurfaces CashedSurfaces;

// ---- The script bitmap cache: the editor keeps the bitmaps its image scripts ask for ----
constexpr int kScriptBitmapSlots = 16;
constexpr size_t kScriptBitmapNameLength = 64;
enum : int { kScriptSlotFree = 0, kScriptSlotUsed = 1 };
struct TScriptBitmapSlot {
    uint32_t PixelCount = 0;
    std::shared_ptr<::PixelBitmap> Bitmap;
    int State = kScriptSlotFree;
    uint32_t Score = 0;
    std::string Name;
};
extern TScriptBitmapSlot ScriptBitmaps[kScriptBitmapSlots];
// Set by the editor: SurfaceToBitmap then keeps its bitmaps in ScriptBitmaps. The game leaves it
// clear and every bitmap belongs to its caller.
extern bool ScriptBitmapCacheEnabled;

// Largest image side and pixel count the loader accepts; a header claiming more is corrupt.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = 16 * 1024 * 1024;
