// New surfaces for decoded images.
#include "resources/ImageSurfaces.h"

#include "display/DxUse.h"
#include "resources/data5.h"
#include "services/Errors.h"

Surface NewImageSurface(int width, int height) {
    // The pixel count is multiplied in 64 bits, so two sides that each pass the side limit cannot
    // overflow int before the total is checked.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<int64_t>(width) * height > kMaxImagePixels)
        throw EFormatError("image size out of range");
    Surface surface = DxCreateSystemSurface(width, height);
    // A failed allocation also throws EFormatError, so callers handle one exception type.
    if (!surface) throw EFormatError("no surface for the image");
    return surface;
}
