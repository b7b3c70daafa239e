// Byte-run access to files: every step is checked and a failure raises an input/output error.
#include "services/BlockFiles.h"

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
    HostFile file;
    Check(offset >= 0, "Negative file offset", fileName);
    Check(file.Open(fileName, HostFile::Mode::ReadWriteCreate), "Cannot open file", fileName);
    Check(file.Seek(offset), "Cannot seek in file", fileName);
    Check(count == 0 || file.Write(buffer, count), "Cannot write file", fileName);
    Check(file.Close(), "Cannot close file", fileName);
}
