// The image composition script (".lay"): runs a script's bytes and yields the finished image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Surface.h"

// Script variables 1 to 9, written "$VAR1" … "$VAR9" in a script. Other parts of the program set
// them before loading an image (the game's cannons, for example); a script sets them for one
// nested image with the argument form of SRC. Slot 0 is never used.
constexpr int kScriptVariableCount = 9;
constexpr size_t kScriptVariableLength = 39;
extern std::string ScriptVariables[kScriptVariableCount + 1];
// Sets variable `index` (1 to 9; other indexes change nothing), cut to its 39 characters.
void SetScriptVariable(int index, const std::string& text);

// The game reads only this many characters of a script line; the editor sets
// ScriptKeepsWholeLines and reads whole lines.
constexpr size_t kGameScriptLineLength = 255;
extern bool ScriptKeepsWholeLines;

// Runs the script `data` loaded under `name`. `out` receives the finished system-memory surface,
// or stays empty when the script skips its image. Failures end the program like loadsurface's.
void RunImageScript(const std::vector<uint8_t>& data, const std::string& name, Surface& out);

// The composing half of RunImageScript: runs the script onto its 32-bit canvas and returns it
// (null when the script made none). `skipped` tells that the script asked for a window
// background that does not exist, so it yields no image.
std::unique_ptr<PixelBitmap> ComposeImageScript(const std::vector<uint8_t>& data,
                                                const std::string& name, bool& skipped);
