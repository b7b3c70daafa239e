// Reading and writing a run of bytes at a given offset of a file, for the fixed-layout files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads up to `count` bytes at `offset` into `buffer` and returns how many were read: fewer when
// the file ends first, and the rest of the buffer is left as it was. Throws EInOutError when the
// file cannot be opened, positioned or closed.
size_t ReadBlock(const std::string& fileName, void* buffer, int64_t offset, size_t count);
// Writes `count` bytes at `offset`, creating the file when it is missing; an existing file is
// not truncated, and an offset past its end extends it. Throws EInOutError on any failed step.
void WriteBlock(const std::string& fileName, const void* buffer, int64_t offset, size_t count);
