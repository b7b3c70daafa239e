// libFuzzer target: the control files' binary reader on hostile bytes. The first byte picks
// what the rest is:
//   even  the clear body of a file, given a fixed header and scrambled here, so mutations
//         reach the record parser instead of being spread by the word cipher
//   odd   a whole file, header and scrambled body as they stand
// Every file that loads is written back, read again and compared.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ControlFuzzSupport.h"
#include "services/crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool clearBody = (data[0] & 1) == 0;
    std::vector<uint8_t> file;
    if (clearBody) {
        const TBinaryKey& key = controlfuzz::kKey;
        auto word = [&file](uint32_t v) {
            const auto* b = reinterpret_cast<const uint8_t*>(&v);
            file.insert(file.end(), b, b + sizeof v);
        };
        word(kBinarySignature);
        word(key.Selector);
        for (uint32_t r : key.Numbers)
            word(r);
        file.insert(file.end(), data + 1, data + size);
        EncodeWords(file.data() + kBinaryHeaderSize, file.size() - kBinaryHeaderSize,
                    BuildKeyMatrix(BinaryKeyText(key)));
    } else {
        file.assign(data + 1, data + size);
        // Without the signature the text reader would take it.
        if (file.size() >= sizeof(uint32_t))
            std::memcpy(file.data(), &kBinarySignature, sizeof(uint32_t));
    }
    ControlFileError = kControlFileOk;
    controlfuzz::CheckAndClose(LoadControlFileFromBytes("fuzz.bin", file.data(), file.size()));
    return 0;
}
