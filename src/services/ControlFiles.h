// Control files: sectioned settings files of named, typed values with includes, read from a
// text form people edit or a scrambled binary form, indexed by path, and written back in either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/ControlValues.h"

// Open files live in slots 1 to 32; a handle is a slot number.
constexpr int kControlFileSlots = 32;

// ControlFileError values.
constexpr int32_t kControlFileOk = 0;
constexpr int32_t kControlFileUnreadable = -1;    // missing, unreadable or malformed
constexpr int32_t kControlFileNotWritten = -2;    // a save could not write its file
constexpr int32_t kControlFileNoFreeSlot = -6;    // all 32 slots in use
constexpr int32_t kControlFileStringTooLong = -7; // the binary form cannot hold a string
constexpr int32_t kControlFileNoMemory = -8;      // the file's tree does not fit in memory
constexpr int32_t kControlFileNotText = -9;       // the text form cannot hold a value as it is
constexpr int32_t kControlFileOutsideFolder = -10; // a changed include lies outside the folder

// SaveControlFile modes; the last two are also the forms a file records as its Mode.
constexpr uint8_t kSaveInOwnForm = 0;
constexpr uint8_t kBinaryForm = 1;
constexpr uint8_t kTextForm = 2;

// The last error number; OpenControlFile never clears it, so a caller that tests it clears it
// before the call.
extern int32_t ControlFileError;
// The control file the display set-up opens into handle 1 when not empty.
extern std::string ControlFileName;

// Sets ControlFileError, with words on what failed when the step that failed has them.
void SetControlFileError(int32_t error, std::string detail = {});
// The last error for people: "error N", and what failed when that is known ("error -8: not
// enough memory to hold it").
std::string DescribeControlFileError();

// The handle (1..32) of the file, 0 when it cannot be read (ControlFileError -1), -1 when no
// slot is free (ControlFileError -6). A file already open under the same full path, in any
// letter case, is shared: its reference count grows and its handle is returned.
int OpenControlFile(const std::string& fileName);
// Writes the file to its FileName in its own form (mode 0), binary (1) or text (2), replacing
// the old file in one step, and the files it includes, each in its own form. Only what changed
// since it was read or last saved is written, except the file itself in a form asked for
// (mode 1 or 2). A changed file included from outside this file's folder (and its subfolders)
// is never written: the save is refused (kControlFileOutsideFolder) before anything is. False
// when some file was not written (ControlFileError says why, the old file stays). An empty slot
// does nothing.
bool SaveControlFile(int handle, uint8_t mode);
// Gives back one reference; the file goes when nothing reaches it any more.
void CloseControlFile(int handle);
// The file in slot `handle`, or nullptr for an empty slot or a handle outside 1..32.
TControlFile* ControlFileAt(int handle);

// OpenControlFile after the file has been read: `fileName` names it, `data` is its content.
int LoadControlFileFromBytes(const std::string& fileName, const uint8_t* data, size_t size);
// Writes `file` alone (not what it includes) in `form` to `path`, replacing it in one step.
bool SaveControlFileAs(const TControlFile& file, uint8_t form, const std::string& path);
