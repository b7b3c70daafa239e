// Whether the best SDL renderer of this machine draws on the CPU. Making a renderer to find out
// loads the GL driver (Mesa's software rasteriser and LLVM where there is no GPU), and it stays
// mapped for the rest of the run even when the renderer is thrown away; so the question is
// answered without a renderer where it can be, and otherwise by a short child process, and the
// answer is remembered for later starts.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

// Vsync where the driver has it; a driver without acceleration still gets the software renderer.
SDL_Renderer* CreateBestRenderer(SDL_Window* window);
// Whether `renderer` draws on the CPU; `what` names it for the log.
bool DrawsInSoftware(SDL_Renderer* renderer, std::string& what);

struct RendererVerdict {
    bool software = false;
    std::string what; // the renderer ("opengl on llvmpipe ..."); empty when none was made
    bool operator==(const RendererVerdict&) const = default;
};

// The device nodes through which a GPU draws: render nodes in `devices`/dri, and the nodes of
// the driver that brings its own (nvidia0, ...). Sorted.
std::vector<std::string> GpuDeviceNodes(const std::string& devices = "/dev");

// Makes the best renderer of a hidden window in a child process (this program started again to
// answer only that) and returns what it draws on; nullopt when the child gave no answer.
std::optional<RendererVerdict> ProbeRendererInChild();

// What identifies the machine's renderer for a remembered verdict: its GPU device nodes, the
// video driver and the display.
std::string RendererSetting(const std::vector<std::string>& gpuNodes);

// A verdict remembered in `memoryFile` for `setting`, nullopt when there is none for it.
std::optional<RendererVerdict> RememberedVerdict(const std::string& memoryFile,
                                                 const std::string& setting);
void RememberVerdict(const std::string& memoryFile, const std::string& setting,
                     const RendererVerdict& verdict);

// The verdict for this machine without a renderer in this process: software when there is no GPU
// device node (no renderer made, so `what` is empty); otherwise the one remembered in `memoryFile` (an engine path), or else the child's
// answer, which is then remembered. nullopt when none can be had: the caller makes the renderer
// itself.
std::optional<RendererVerdict> MachineRendererVerdict(const std::string& memoryFile);
