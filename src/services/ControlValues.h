// The control files' object tree: values held scrambled with their name's key, sections, the
// file with its path table and index, and include directives.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "services/MyServis.h"
#include "services/StrHash.h"

// Nesting deeper than this is refused by both readers (and would blow the stack elsewhere).
constexpr int kMaxSectionDepth = 256;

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

    // Appends the path `parent` + "\" + `name`, upper-cased, to the path table and returns its
    // key, which never moves. Only the name is stored: the path shares its parent's key.
    const TStrHashKey* AddName(const TStrHashKey* parent, const std::string& name);
    // AddName plus the index entry for `item`; the key is the parent of the item's own items.
    const TStrHashKey* Register(const TStrHashKey* parent, const std::string& name, TObject* item);
    // Path table entry n, 0 <= n < NameCount.
    const TStrHashKey& KeyAt(int32_t n) const;
    // The whole path of entry n.
    std::string NameAt(int32_t n) const;
    // The file's name without folders, upper-cased: the first part of each of its paths.
    std::string PathPrefix() const;
    // The prefix and its colon ("SETUP.CFG:"), the parent of the paths of the root's items.
    const TStrHashKey* PrefixKey() const { return &Prefix; }

    uint8_t Mode;
    std::string FileName;
    int32_t RefCount = 0;
    std::unique_ptr<TSection> Root;
    // ContentDigest of the tree as it was last read or written: a save skips a file whose
    // tree still has it.
    uint64_t SavedDigest = 0;
    TStrHash Index;
    int32_t NameCount = 0;
    // A deque: keys keep their addresses as the table grows, because the index holds them.
    std::deque<TStrHashKey> Names;

  private:
    const TStrHashKey Prefix;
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

// A 64-bit hash of everything a section holds, nested items and values in the clear included:
// two trees with the same digest hold the same.
uint64_t ContentDigest(const TSection& section);
// Enters every path of `included` into `into`'s index, pointing at the included objects.
void MergeIncludedPaths(TControlFile& into, TControlFile& included);
// ASCII upper case, as paths and names are compared.
std::string ControlUpper(std::string text);
