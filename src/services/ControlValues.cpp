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
constexpr uint32_t kIntegerMask = 0xC3A5F00Fu;

constexpr int32_t kArraySpare = 16;

std::string ScrambledCopy(const std::string& text, uint32_t key) {
    std::string copy = text;
    ScrambleBytes(copy.data(), copy.size(), key);
    return copy;
}

std::string BareName(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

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
bool TBoolValue::GetValue() const { return ((Value ^ NameKey(Name)) & 1u) != 0; }
void TBoolValue::SetValue(bool value) {
    Value = static_cast<uint8_t>((value ? 1u : 0u) ^ (NameKey(Name) & 1u));
}

std::string TArrayValue::GetItem(int32_t index) const {
    if (index < 0 || index >= Count) return {};
    return ScrambledCopy(Items[static_cast<size_t>(index)], NameKey(Name));
}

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
    Count = n;
}

void TArrayValue::SetItem(int32_t index, const std::string& value) {
    if (index < 0 || index >= Count) return;
    Items[static_cast<size_t>(index)] = ScrambledCopy(value, NameKey(Name));
}

void TArrayValue::Append(const std::string& value) {
    // Storage doubles rather than growing by a fixed step, which would make reading an array
    // of many elements take time in the square of their number.
    if (static_cast<size_t>(Count) == Items.size())
        Items.resize(std::max(Items.size() * 2, static_cast<size_t>(kArraySpare)));
    ++Count;
    SetItem(Count - 1, value);
}

TSection::~TSection() {
    for (TObject* item : Items)
        delete item;
}

TObject* TSection::Append(std::unique_ptr<TObject> item) {
    // The vector's own doubling: a fixed step makes a file of many lines quadratic to read.
    // The slot exists before the item leaves `item`, so a failed growth loses nothing.
    Items.push_back(nullptr);
    Items.back() = item.release();
    ++Count;
    return Items.back();
}

TControlFile::TControlFile(uint8_t mode, std::string fileName)
    : Mode(mode), FileName(std::move(fileName)), Root(std::make_unique<TSection>("\\")),
      Prefix(nullptr, ControlUpper(BareName(FileName)) + ":") {}

TControlFile::~TControlFile() = default;

const TStrHashKey* TControlFile::AddName(const TStrHashKey* parent, const std::string& name) {
    Names.emplace_back(parent, ControlUpper(name));
    ++NameCount;
    return &Names.back();
}

const TStrHashKey* TControlFile::Register(const TStrHashKey* parent, const std::string& name,
                                          TObject* item) {
    const TStrHashKey* key = AddName(parent, name);
    Index.Add(key, item);
    return key;
}

const TStrHashKey& TControlFile::KeyAt(int32_t n) const { return Names[static_cast<size_t>(n)]; }

std::string TControlFile::NameAt(int32_t n) const { return KeyAt(n).Text(); }

std::string TControlFile::PathPrefix() const { return ControlUpper(BareName(FileName)); }

TIncludeCommand::TIncludeCommand(std::string fileName) : FileName(std::move(fileName)) {
    const int handle = OpenControlFile(FileName);
    if (handle > 0) {
        FileHandle = handle;
        IncludedFile = ControlFileAt(handle);
    }
}

TIncludeCommand::~TIncludeCommand() {
    if (FileHandle > 0) CloseControlFile(FileHandle);
}

void TIncludeCommand::Detach() {
    FileHandle = 0;
    IncludedFile = nullptr;
}

void MergeIncludedPaths(TControlFile& into, TControlFile& included) {
    // Entries point into the included file's own path table, which lives as long as the
    // include's reference does.
    for (int32_t n = 0; n < included.NameCount; ++n) {
        const TStrHashKey& key = included.KeyAt(n);
        TObject* item = included.Index.Find(key);
        if (item) into.Index.Add(&key, item);
    }
}
