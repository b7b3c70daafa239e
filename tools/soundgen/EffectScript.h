// Reads the effect descriptions of content/audio: one "sound" block per output file.
#pragma once

#include <string>
#include <vector>

#include "Synth.h"

// Parses a whole description; throws std::runtime_error naming the file and line of a mistake.
std::vector<SoundSpec> ParseEffectScript(const std::string& text, const std::string& fileName);

// Reads the parts of "a:b" or "a>b>c" style values (shared with the song reader).
double ParseNumber(const std::string& text, const std::string& where);
Sweep ParseSweep(const std::string& text, const std::string& where);
Wave ParseWave(const std::string& text, const std::string& where);
std::vector<std::string> SplitOn(const std::string& text, char separator);
// Splits a line into words; a word starting with "#" starts a comment.
std::vector<std::string> Words(const std::string& line);
// Applies one "key=value" setting to a layer; false when the key is not a layer setting.
bool ApplyLayerSetting(Layer& layer, const std::string& key, const std::string& value,
                       const std::string& where);
