// Byte-run access to files: every step is checked and a failure raises an input/output error.
#include "services/BlockFiles.h"

#include <cstring>
#include <vector>

#include "platform/kernel.h"
#include "services/Errors.h"

namespace {

void Check(bool ok, const char* what, const std::string& fileName) {
    if (!ok) throw EInOutError(what, fileName);
}

} // namespace

size_t ReadBlock(const std::string& fileName, void* buffer, int64_t offset, size_t count) {
    HostFile file;
    Check(offset >= 0, "Negative file offset", fileName);
    Check(file.Open(fileName, HostFile::Mode::Read), "Cannot open file", fileName);
    Check(file.Seek(offset), "Cannot seek in file", fileName);
    const size_t got = count == 0 ? 0 : file.Read(buffer, count);
    Check(file.Close(), "Cannot close file", fileName);
    return got;
}

void WriteBlock(const std::string& fileName, const void* buffer, int64_t offset, size_t count) {
    Check(offset >= 0, "Negative file offset", fileName);
    const size_t slash = fileName.find_last_of("\\/");
    Check(slash == std::string::npos || DirectoryExists(fileName.substr(0, slash)),
          "Cannot open file", fileName);
    // The file is changed as a whole through the one safe writer: the block is patched into a
    // copy of what is there (the shipped file's bytes, for a first write into the player folder).
    std::vector<uint8_t> bytes;
    if (FileExists(fileName)) Check(ReadWholeFile(fileName, bytes), "Cannot read file", fileName);
    Check(static_cast<uint64_t>(offset) + count <= kMaxWholeFileSize, "File too large", fileName);
    const size_t end = static_cast<size_t>(offset) + count;
    if (bytes.size() < end) bytes.resize(end, 0);
    if (count > 0) std::memcpy(bytes.data() + offset, buffer, count);
    Check(WriteFileAtomically(fileName, bytes.data(), bytes.size()), "Cannot write file", fileName);
}
