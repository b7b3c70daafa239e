// JPEG images: decoded with libjpeg into a surface in the display's pixel format.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Surface.h"

// The image in `bytes` as a new surface; a corrupt or oversized image throws EFormatError.
Surface LoadJpeg(const std::vector<uint8_t>& bytes);
