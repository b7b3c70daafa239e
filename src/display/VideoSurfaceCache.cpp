// Part of DxUse (DxUse.h), which declares it: the video-memory surface cache. Often-drawn images
// get a video-memory copy, rebuilt from their system-memory master after the display was lost, and
// given back when something more important needs the room.
#include <string>

#include "display/DxUse.h"
#include "services/Ulog.h"

TVideoSurfaceInfo VideoSurfaces[kVideoCacheCapacity];
int VideoSurfaceCount = 0;

namespace {

constexpr int kRestoreAttempts = 5;

// Index of the entry with the lowest priority, the first of equals; -1 when the cache is empty.
int LowestPriorityEntry() {
    int lowest = -1;
    for (int i = 0; i < VideoSurfaceCount; ++i)
        if (lowest < 0 || VideoSurfaces[i].Priority < VideoSurfaces[lowest].Priority) lowest = i;
    return lowest;
}

} // namespace

void MoveToVideoMemory(Surface& surface, int priority) {
    if (!surface) return;
    WriteLog("Moving surface to video memory");
    const int width = surface->Width();
    const int height = surface->Height();
    WriteLog("Surface size: " + std::to_string(width) + "*" + std::to_string(height));
    for (;;) {
        Surface copy = DxCreateVideoSurface(width, height);
        if (!copy) {
            const int lowest = LowestPriorityEntry();
            if (lowest < 0 || VideoSurfaces[lowest].Priority >= priority) return;
            EvictLowestPriority();
            continue;
        }
        if (VideoSurfaceCount >= kVideoCacheCapacity) return;
        copy->Copy(0, 0, surface);
        // The images handed to the cache are drawn with black as their transparent colour; the
        // copy must draw the same way.
        copy->SetColourKey(kBlackKey);
        TVideoSurfaceInfo& entry = VideoSurfaces[VideoSurfaceCount++];
        entry.Width = width;
        entry.Height = height;
        entry.Priority = priority;
        entry.Variable = &surface;
        entry.Master = surface;
        surface = copy;
        return;
    }
}

void EvictLowestPriority() {
    WriteLog("Removing surface from video memory");
    const int lowest = LowestPriorityEntry();
    if (lowest >= 0) {
        TVideoSurfaceInfo& entry = VideoSurfaces[lowest];
        *entry.Variable = entry.Master;
        const int last = --VideoSurfaceCount;
        if (lowest != last) entry = std::move(VideoSurfaces[last]);
        VideoSurfaces[last] = TVideoSurfaceInfo{};
    }
    WriteLog("Removal successful");
}

void RestoreVideoSurfaces() {
    for (int i = 0; i < VideoSurfaceCount; ++i) {
        const TVideoSurfaceInfo& entry = VideoSurfaces[i];
        const Surface& copy = *entry.Variable;
        bool restored = false;
        for (int attempt = 0; attempt < kRestoreAttempts && !restored; ++attempt)
            restored = copy && copy->Restore();
        if (!restored) DxClose("Unable to restore video surface");
        copy->Copy(0, 0, entry.Master);
    }
}

void ReleaseVideoSurfaces() {
    for (TVideoSurfaceInfo& entry : VideoSurfaces)
        entry = TVideoSurfaceInfo{};
    VideoSurfaceCount = 0;
}
