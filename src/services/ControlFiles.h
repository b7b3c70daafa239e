// Control files: sectioned settings files of named, typed values with includes, read from a
// text form people edit or a scrambled binary form, indexed by path, and written back in either.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/MyServis.h"
#include "services/StrHash.h"

// Open files live in slots 1 to 32; a handle is a slot number.
constexpr int kControlFileSlots = 32;

// ControlFileError values.
constexpr int32_t kControlFileOk = 0;
constexpr int32_t kControlFileUnreadable = -1;    // missing, unreadable or malformed
constexpr int32_t kControlFileNotWritten = -2;    // a save could not write its file
constexpr int32_t kControlFileNoFreeSlot = -6;    // all 32 slots in use
constexpr int32_t kControlFileStringTooLong = -7; // the binary form cannot hold a string

// SaveControlFile modes; the last two are also the forms a file records as its Mode.
constexpr uint8_t kSaveInOwnForm = 0;
constexpr uint8_t kBinaryForm = 1;
constexpr uint8_t kTextForm = 2;

// The last error number; OpenControlFile never clears it, so a caller that tests it clears it
// before the call.
extern int32_t ControlFileError;
// The control file the display set-up opens into handle 1 when not empty.
extern std::string ControlFileName;

// The in-memory key a value derives from its own name (letter case matters).
uint32_t NameKey(const std::string& name);

// A blank line (IsEmpty = 1) or a whole comment line with its comment character.
class TCommentLine : public TObject {
  public:
    uint8_t IsEmpty = 0;
    std::string Text;
};

// Values keep their contents scrambled with NameKey(Name) while in memory, so the name is
// fixed at creation.
class TNamedValue : public TObject {
  public:
    explicit TNamedValue(std::string name) : Name(std::move(name)) {}
    const std::string Name;
};

class TIntValue : public TNamedValue {
  public:
    TIntValue(std::string name, int32_t value);
    int32_t GetValue() const;
    void SetValue(int32_t value);

  private:
    uint32_t Value = 0;
};

class TRealValue : public TNamedValue {
  public:
    TRealValue(std::string name, double value);
    double GetValue() const;
    void SetValue(double value);

  private:
    uint8_t Value[sizeof(double)] = {};
};

class TStringValue : public TNamedValue {
  public:
    TStringValue(std::string name, const std::string& value);
    std::string GetValue() const;
    void SetValue(const std::string& value);

  private:
    std::string Value;
};

class TBoolValue : public TNamedValue {
  public:
    TBoolValue(std::string name, bool value);
    bool GetValue() const;
    void SetValue(bool value);

  private:
    uint8_t Value = 0;
};

// Elements are strings; storage may be longer than Count.
class TArrayValue : public TNamedValue {
  public:
    explicit TArrayValue(std::string name) : TNamedValue(std::move(name)) {}
    int32_t GetCount() const { return Count; }
    // An index outside 0..Count-1 reads as an empty string.
    std::string GetItem(int32_t index) const;
    // Trims the storage to n when n is below its length, grows it to n + 16 when above.
    void SetCount(int32_t n);
    // An index outside 0..Count-1 is ignored.
    void SetItem(int32_t index, const std::string& value);
    // Appends one element, growing Count by one.
    void Append(const std::string& value);

  private:
    StringArr Items;
    int32_t Count = 0;
};

// Owns its items (comment lines, values, sections, include commands), kept in file order.
class TSection : public TNamedValue {
  public:
    explicit TSection(std::string name) : TNamedValue(std::move(name)) {}
    ~TSection() override;
    TSection(const TSection&) = delete;
    TSection& operator=(const TSection&) = delete;
    // Takes ownership of `item` and returns it.
    TObject* Append(std::unique_ptr<TObject> item);

    int32_t Count = 0;
    std::vector<TObject*> Items;
    TSection* Parent = nullptr;
};

class TControlFile : public TObject {
  public:
    TControlFile(uint8_t mode, std::string fileName);
    ~TControlFile() override;
    TControlFile(const TControlFile&) = delete;
    TControlFile& operator=(const TControlFile&) = delete;

    // Appends the upper-cased path to the path table and returns its slot, which never moves.
    const std::string* AddName(const std::string& path);
    // Path table slot n, 0 <= n < NameCount.
    const std::string& NameAt(int32_t n) const;
    // AddName plus the index entry for `item`.
    void Register(const std::string& path, TObject* item);
    // The file's name without folders, upper-cased: the first part of each of its paths.
    std::string PathPrefix() const;

    uint8_t Mode;
    std::string FileName;
    int32_t RefCount = 0;
    std::unique_ptr<TSection> Root;
    TStrHash Index;
    int32_t NameCount = 0;
    std::vector<StringArr> NameBlocks;
};

// An include directive: holds one reference to the file it names while it exists.
class TIncludeCommand : public TObject {
  public:
    // Opens the file at once; IncludedFile stays empty when that fails.
    explicit TIncludeCommand(std::string fileName);
    ~TIncludeCommand() override;
    TIncludeCommand(const TIncludeCommand&) = delete;
    TIncludeCommand& operator=(const TIncludeCommand&) = delete;
    // Forgets the file without giving its reference back (the caller has settled the count).
    void Detach();

    std::string FileName;
    TControlFile* IncludedFile = nullptr;
    int FileHandle = 0;
};

// The handle (1..32) of the file, 0 when it cannot be read (ControlFileError -1), -1 when no
// slot is free (ControlFileError -6). A file already open under the same full path, in any
// letter case, is shared: its reference count grows and its handle is returned.
int OpenControlFile(const std::string& fileName);
// Writes the file to its FileName in its own form (mode 0), binary (1) or text (2), replacing
// the old file in one step; the files it includes are written too, each in its own form. False
// when some file was not written (ControlFileError says why, the old file stays). An empty slot
// does nothing.
bool SaveControlFile(int handle, uint8_t mode);
// Gives back one reference; the file goes when nothing reaches it any more.
void CloseControlFile(int handle);
// The file in slot `handle`, or nullptr for an empty slot or a handle outside 1..32.
TControlFile* ControlFileAt(int handle);
