// A small PNG writer for tests that leave pictures for people to look at: 16-bit screen pixels
// in, an uncompressed (stored) 8-bit RGB PNG out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG file of a width × height picture of 5-6-5 pixels, top row first.
std::vector<uint8_t> EncodePng565(const uint16_t* pixels, int width, int height);
// Writes it to `path` (replacing the file); false when it cannot be written.
bool WritePng565(const std::string& path, const uint16_t* pixels, int width, int height);
