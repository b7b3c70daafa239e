// BMP images: every layout of the format's three headers, plain or run-length coded, into a
// surface in the display's pixel format.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Surface.h"

// The image in `bytes` as a new surface; a damaged file throws EFormatError and never makes the
// loader read outside `bytes`.
Surface LoadBmp(const std::vector<uint8_t>& bytes);
