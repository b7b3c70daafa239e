// Display set-up and image loading: DxInit, loadsurface and the caches of loaded images.
#pragma once

#include <memory>
#include <string>

#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/winapi.h"

// Sets the display up in its fifteen steps; never returns on a set-up failure.
void DxInit(WindowHandle window);

// Loads the named resource into a new system-memory surface; failures end the program.
void loadsurface(const std::string& name, Surface& surface);
// The image of that name, loaded once per run.
Surface LoadCachedSurface(const std::string& name);
// A 32-bit bitmap copy of a cached image, for the image script.
std::shared_ptr<Dib> SurfaceToBitmap(const std::string& name);
void ReleaseScriptBitmap(std::shared_ptr<Dib>& bitmap);
void DetachScriptBitmap(const std::shared_ptr<Dib>& bitmap);
// Releases the loaded-image cache (the display's finalisation).
void ReleaseLoadedImages();
