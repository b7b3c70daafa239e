// Writes generated sounds as mono 16-bit wave files (for the pack) or ".cas" sample files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Both throw std::runtime_error when the file cannot be written.
void WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples, int rate);
void WriteCasFile(const std::string& path, const std::vector<int16_t>& samples, int rate);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
