// The control files' object tree: values held scrambled with their name's key, sections, the
// file with its path table and index, and include directives.
#include <algorithm>
#include <cstring>

#include "services/ControlFiles.h"
#include "services/ControlValues.h"
#include "services/crypto.h"

namespace {

// Arbitrary constants: they only shape what values look like in memory.
constexpr uint32_t kNameKeyStart = 0x5A3C96E1u;
// XORed into every TIntValue together with its name's key, so an integer's stored bits differ from
// both the value and the value XOR key.
constexpr uint32_t kIntegerMask = 0xC3A5F00Fu;

// Extra slots that SetCount adds when it grows storage, and the smallest storage that Append
// starts from.
constexpr int32_t kArraySpare = 16;

// Returns a scrambled copy and leaves the caller's string as it is; the getters and setters both
// use it, so one ScrambleBytes call with the name's key turns clear text into stored text and
// back.
std::string ScrambledCopy(const std::string& text, uint32_t key) {
    std::string copy = text;
    ScrambleBytes(copy.data(), copy.size(), key);
    return copy;
}

// Keeps what follows the last forward or back slash, so "cfg\\setup.cfg" and "cfg/setup.cfg" both
// give "setup.cfg".
std::string BareName(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

// Adds each byte times its 1-based position to the start value, wrapping modulo 2^32: "AB" adds
// 65*1 + 66*2 = 197. Since the name is not upper-cased first, "ab" gives a different key.
uint32_t NameKey(const std::string& name) {
    uint32_t key = kNameKeyStart;
    uint32_t position = 1;
    for (unsigned char c : name)
        key += c * position++;
    return key;
}

std::string ControlUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

TIntValue::TIntValue(std::string name, int32_t value) : TNamedValue(std::move(name)) {
    SetValue(value);
}
int32_t TIntValue::GetValue() const {
    // The XOR of the same two terms cancels out the one done in SetValue, giving back the value
    // that was set.
    return static_cast<int32_t>(Value ^ NameKey(Name) ^ kIntegerMask);
}
void TIntValue::SetValue(int32_t value) {
    Value = static_cast<uint32_t>(value) ^ NameKey(Name) ^ kIntegerMask;
}

TRealValue::TRealValue(std::string name, double value) : TNamedValue(std::move(name)) {
    SetValue(value);
}
double TRealValue::GetValue() const {
    uint8_t bytes[sizeof(double)];
    std::memcpy(bytes, Value, sizeof bytes);
    ScrambleBytes(bytes, sizeof bytes, NameKey(Name));
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
void TRealValue::SetValue(double value) {
    std::memcpy(Value, &value, sizeof Value);
    ScrambleBytes(Value, sizeof Value, NameKey(Name));
}

TStringValue::TStringValue(std::string name, const std::string& value)
    : TNamedValue(std::move(name)) {
    SetValue(value);
}
std::string TStringValue::GetValue() const { return ScrambledCopy(Value, NameKey(Name)); }
void TStringValue::SetValue(const std::string& value) { Value = ScrambledCopy(value, NameKey(Name)); }

TBoolValue::TBoolValue(std::string name, bool value) : TNamedValue(std::move(name)) {
    SetValue(value);
}
// Only the low bit carries the value: it was stored XOR the key's low bit, and XOR with the key
// again recovers it.
bool TBoolValue::GetValue() const { return ((Value ^ NameKey(Name)) & 1u) != 0; }
void TBoolValue::SetValue(bool value) {
    Value = static_cast<uint8_t>((value ? 1u : 0u) ^ (NameKey(Name) & 1u));
}

std::string TArrayValue::GetItem(int32_t index) const {
    if (index < 0 || index >= Count) return {};
    return ScrambledCopy(Items[static_cast<size_t>(index)], NameKey(Name));
}

// When n equals the storage length, storage is left alone. Example: from empty storage,
// SetCount(3) grows it to 19 and clears slots 0..2. Shrinking below Count trims storage, and the
// clearing loop does not run.
void TArrayValue::SetCount(int32_t n) {
    if (n < 0) n = 0;
    const size_t storage = Items.size();
    if (static_cast<size_t>(n) < storage) {
        Items.resize(static_cast<size_t>(n));
    } else if (static_cast<size_t>(n) > storage) {
        Items.resize(static_cast<size_t>(n) + kArraySpare);
    }
    // Storage past the old count may hold elements dropped earlier; new ones start empty.
    for (int32_t i = Count; i < n; ++i)
        Items[static_cast<size_t>(i)].clear();
    // Set after the clearing loop, because that loop starts from the old Count.
    Count = n;
}

void TArrayValue::SetItem(int32_t index, const std::string& value) {
    if (index < 0 || index >= Count) return;
    Items[static_cast<size_t>(index)] = ScrambledCopy(value, NameKey(Name));
}

// From empty, the first Append gives 16 slots, the 17th gives 32, and so on.
void TArrayValue::Append(const std::string& value) {
    // Storage doubles rather than growing by a fixed step, which would make reading an array
    // of many elements take time in the square of their number.
    if (static_cast<size_t>(Count) == Items.size())
        Items.resize(std::max(Items.size() * 2, static_cast<size_t>(kArraySpare)));
    // Count goes up before SetItem, which ignores any index at or above Count.
    ++Count;
    SetItem(Count - 1, value);
}

// The section owns every pointer in Items, nested sections included, so deleting a section deletes
// its whole subtree.
TSection::~TSection() {
    for (TObject* item : Items)
        delete item;
}

TObject* TSection::Append(std::unique_ptr<TObject> item) {
    // The vector's own doubling: a fixed step makes a file of many lines quadratic to read.
    // The slot exists before the item leaves `item`, so a failed growth loses nothing.
    Items.push_back(nullptr);
    // Items stays in file order; Count grows with it, one per appended item.
    Items.back() = item.release();
    ++Count;
    return Items.back();
}

// Prefix is built from the FileName member, which is already set because it is declared before
// Prefix. Example: "cfg/setup.cfg" gives "SETUP.CFG:".
TControlFile::TControlFile(uint8_t mode, std::string fileName)
    : Mode(mode), FileName(std::move(fileName)), Root(std::make_unique<TSection>("\\")),
      Prefix(nullptr, ControlUpper(BareName(FileName)) + ":") {}

TControlFile::~TControlFile() = default;

// Each call adds a new entry, even for a name already present. NameCount counts the entries, and
// the returned address stays valid because Names is a deque.
const TStrHashKey* TControlFile::AddName(const TStrHashKey* parent, const std::string& name) {
    Names.emplace_back(parent, ControlUpper(name));
    ++NameCount;
    return &Names.back();
}

const TStrHashKey* TControlFile::Register(const TStrHashKey* parent, const std::string& name,
                                          TObject* item) {
    const TStrHashKey* key = AddName(parent, name);
    // The index is keyed by the path-table entry's address, so the entry must outlive the index.
    Index.Add(key, item);
    return key;
}

// n is not checked here; callers keep it within 0..NameCount-1.
const TStrHashKey& TControlFile::KeyAt(int32_t n) const { return Names[static_cast<size_t>(n)]; }

std::string TControlFile::NameAt(int32_t n) const { return KeyAt(n).Text(); }

std::string TControlFile::PathPrefix() const { return ControlUpper(BareName(FileName)); }

TIncludeCommand::TIncludeCommand(std::string fileName) : FileName(std::move(fileName)) {
    const int handle = OpenControlFile(FileName);
    // Only a positive handle counts as an open file; otherwise FileHandle stays 0 and IncludedFile
    // stays null.
    if (handle > 0) {
        FileHandle = handle;
        IncludedFile = ControlFileAt(handle);
    }
}

// A detached or failed include has FileHandle 0 and releases nothing here.
TIncludeCommand::~TIncludeCommand() {
    if (FileHandle > 0) CloseControlFile(FileHandle);
}

void TIncludeCommand::Detach() {
    // Zeroing the handle is what keeps the destructor from closing the file a second time.
    FileHandle = 0;
    IncludedFile = nullptr;
}

void MergeIncludedPaths(TControlFile& into, TControlFile& included) {
    // Entries point into the included file's own path table, which lives as long as the
    // include's reference does.
    for (int32_t n = 0; n < included.NameCount; ++n) {
        const TStrHashKey& key = included.KeyAt(n);
        // A path with no index entry (one added by AddName alone) is skipped.
        TObject* item = included.Index.Find(key);
        if (item) into.Index.Add(&key, item);
    }
}

namespace {

// FNV-1a over the items' kinds, names and values, each string with its length before it so
// that no two trees feed the same bytes.
class Digest {
  public:
    // FNV-1a step: XOR in the byte, then multiply by the prime modulo 2^64.
    void Byte(uint8_t b) { hash_ = (hash_ ^ b) * kPrime; }
    // Feeds the object's bytes in memory order, so numbers hash in the host's byte order.
    template <typename T> void Raw(const T& value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        for (size_t i = 0; i < sizeof value; ++i)
            Byte(bytes[i]);
    }
    void Text(const std::string& text) {
        Raw(static_cast<uint64_t>(text.size()));
        for (unsigned char c : text)
            Byte(c);
    }
    void Section(const TSection& section) {
        // The size of Items is used here, not the section's Count field.
        Raw(static_cast<uint64_t>(section.Items.size()));
        for (const TObject* item : section.Items)
            Item(item);
    }
    uint64_t Value() const { return hash_; }

  private:
    // A distinct tag byte per kind keeps, for example, an integer and a string with the same name
    // from feeding the same bytes.
    enum Kind : uint8_t { kComment, kInteger, kBoolean, kReal, kString, kArray, kNested, kInclude };
    static constexpr uint64_t kOffset = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;

    // An object of none of these types adds no bytes at all.
    void Item(const TObject* item) {
        if (auto* comment = dynamic_cast<const TCommentLine*>(item)) {
            Byte(kComment);
            Byte(comment->IsEmpty);
            Text(comment->Text);
        } else if (auto* include = dynamic_cast<const TIncludeCommand*>(item)) {
            Byte(kInclude);
            Text(include->FileName);
        } else if (auto* section = dynamic_cast<const TSection*>(item)) {
            Byte(kNested);
            Text(section->Name);
            Section(*section);
        } else if (auto* i = dynamic_cast<const TIntValue*>(item)) {
            Byte(kInteger);
            Text(i->Name);
            // Values are hashed through GetValue, in the clear, so the scrambling key plays no
            // part in the digest.
            Raw(i->GetValue());
        } else if (auto* b = dynamic_cast<const TBoolValue*>(item)) {
            Byte(kBoolean);
            Text(b->Name);
            Byte(b->GetValue() ? 1 : 0);
        } else if (auto* r = dynamic_cast<const TRealValue*>(item)) {
            Byte(kReal);
            Text(r->Name);
            // The raw bytes of the double are hashed, so 0.0 and -0.0 give different digests.
            Raw(r->GetValue());
        } else if (auto* s = dynamic_cast<const TStringValue*>(item)) {
            Byte(kString);
            Text(s->Name);
            Text(s->GetValue());
        } else if (auto* a = dynamic_cast<const TArrayValue*>(item)) {
            Byte(kArray);
            Text(a->Name);
            // The element count goes in as 4 bytes, ahead of the elements, which are read through
            // GetItem in the clear.
            Raw(a->GetCount());
            for (int32_t e = 0; e < a->GetCount(); ++e)
                Text(a->GetItem(e));
        }
    }

    uint64_t hash_ = kOffset;
};

} // namespace

// Each call starts from the FNV offset basis, so the same tree always gives the same digest.
uint64_t ContentDigest(const TSection& section) {
    Digest digest;
    digest.Section(section);
    return digest.Value();
}
