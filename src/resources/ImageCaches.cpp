// Part of data5 (data5.h): the two caches of loaded images, kept apart from the loaders.
#include <memory>
#include <string>

#include "display/DxUse.h"
#include "platform/Bitmap.h"
#include "resources/data5.h"
#include "services/MyServis.h"
#include "services/Ulog.h"

// Entries 1 to Count are in use and index 0 is never filled; lookups compare names exactly, case
// included.
tcashedsurfaces CashedSurfaces;
TScriptBitmapSlot ScriptBitmaps[kScriptBitmapSlots];
// While false, SurfaceToBitmap neither searches nor fills the slots, and every call makes a new
// bitmap.
bool ScriptBitmapCacheEnabled = false;

namespace {

std::shared_ptr<PixelBitmap> CopySurfaceToBitmap(const Surface& surface) {
    // The bitmap has 32 bits per pixel and the surface's size, and the whole surface is copied
    // into it.
    auto bitmap = std::make_shared<PixelBitmap>(surface->Width(), surface->Height(), 32);
    if (!surface->CopyToBitmap(*bitmap, 0, 0, 0, 0, surface->Width(), surface->Height()))
        DxClose("Error in loadsurface: can't get DC");
    return bitmap;
}

TScriptBitmapSlot* SlotHolding(const std::shared_ptr<PixelBitmap>& bitmap) {
    if (!bitmap) return nullptr;
    for (TScriptBitmapSlot& slot : ScriptBitmaps)
        if (slot.State == kScriptSlotUsed && slot.Bitmap == bitmap) return &slot;
    return nullptr;
}

// The first free slot, else the used slot with the lowest score (the first of equals).
TScriptBitmapSlot& SlotToReuse() {
    TScriptBitmapSlot* best = nullptr;
    for (TScriptBitmapSlot& slot : ScriptBitmaps) {
        if (slot.State == kScriptSlotFree) return slot;
        if (!best || slot.Score < best->Score) best = &slot;
    }
    return *best;
}

// A hit adds this to the found slot; each used slot checked before it, or every used slot on a
// miss, gains 1, and a newly filled slot starts at 1.
constexpr uint32_t kScriptHitScore = 10;

} // namespace

Surface LoadCachedSurface(const std::string& requested) {
    // The cache is keyed by TrimBlanks of the request, not by the request itself.
    const std::string name = TrimBlanks(requested);
    for (int i = 1; i <= CashedSurfaces.Count; ++i)
        if (CashedSurfaces.Names[i] == name) return CashedSurfaces.Surfaces[i];
    Surface surface;
    loadsurface(name, surface);
    // A failed load is not cached, so the next request tries the file again.
    if (!surface) return nullptr;
    if (CashedSurfaces.Count >= kImageCacheLimit) {
        WriteLog("Surface cache overflow!");
        DxClose("");
    }
    // Pre-increment puts the first entry at index 1.
    const int slot = ++CashedSurfaces.Count;
    CashedSurfaces.Names[slot] = name;
    CashedSurfaces.Surfaces[slot] = surface;
    surface->SetColourKey(kBlackKey);
    return surface;
}

std::shared_ptr<PixelBitmap> SurfaceToBitmap(const std::string& name) {
    if (ScriptBitmapCacheEnabled) {
        for (TScriptBitmapSlot& slot : ScriptBitmaps) {
            if (slot.State != kScriptSlotUsed) continue;
            // Matched on the name as given, before any trimming, unlike the surface cache below.
            if (slot.Name == name) {
                slot.Score += kScriptHitScore;
                return slot.Bitmap;
            }
            ++slot.Score;
        }
    }
    const Surface surface = LoadCachedSurface(name);
    if (!surface) {
        WriteLog("Can't load image surface: " + name);
        DxClose("Error");
    }
    // Each miss here makes a fresh copy, even when the surface itself came from the cache.
    std::shared_ptr<PixelBitmap> bitmap = CopySurfaceToBitmap(surface);
    if (ScriptBitmapCacheEnabled) {
        TScriptBitmapSlot& slot = SlotToReuse();
        slot.Bitmap = bitmap;
        slot.PixelCount = static_cast<uint32_t>(bitmap->width) * bitmap->height;
        slot.Score = 1;
        slot.State = kScriptSlotUsed;
        slot.Name = name;
    }
    return bitmap;
}

// Bitmaps are shared: a slot of the cache keeps its own reference, so letting go of the caller's
// reference frees the bitmap exactly when no slot holds it.
void ReleaseScriptBitmap(std::shared_ptr<PixelBitmap>& bitmap) {
    bitmap.reset();
}

// The slot, not the caller, receives the copy: the caller keeps the object it holds and may change
// it, while later lookups of that name return the unchanged copy.
void DetachScriptBitmap(const std::shared_ptr<PixelBitmap>& bitmap) {
    if (TScriptBitmapSlot* slot = SlotHolding(bitmap))
        slot->Bitmap = std::make_shared<PixelBitmap>(*bitmap);
}

void ReleaseLoadedImages() {
    // Runs to kImageCacheSlots inclusive, clearing index 0 as well.
    for (int i = 0; i <= kImageCacheSlots; ++i) {
        CashedSurfaces.Names[i].clear();
        CashedSurfaces.Surfaces[i].reset();
    }
    CashedSurfaces.Count = 0;
    for (TScriptBitmapSlot& slot : ScriptBitmaps)
        slot = TScriptBitmapSlot{};
}
