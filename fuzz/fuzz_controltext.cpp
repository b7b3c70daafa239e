// libFuzzer target: the control files' text reader on hostile bytes, with every file it opens
// written back through the binary form and compared. Run it from a scratch folder: includes
// are opened relative to it.
#include <cstddef>
#include <cstdint>

#include "ControlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The signature would send the bytes to the binary reader; that has its own target.
    if (size >= sizeof(uint32_t) && std::memcmp(data, &kBinarySignature, sizeof(uint32_t)) == 0)
        return 0;
    ControlFileError = kControlFileOk;
    controlfuzz::CheckAndClose(LoadControlFileFromBytes("fuzz.cfg", data, size));
    return 0;
}
