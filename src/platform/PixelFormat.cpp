// Where each channel of a pixel format sits.
#include "platform/PixelFormat.h"

namespace {

int MaskShift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int MaskBits(uint32_t mask) {
    int bits = 0;
    for (mask >>= MaskShift(mask); mask & 1; mask >>= 1)
        ++bits;
    return bits;
}

} // namespace

PixelChannel::PixelChannel(uint32_t mask)
    : mask_(mask), shift_(MaskShift(mask)), bits_(MaskBits(mask)) {}
