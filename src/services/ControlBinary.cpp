// The binary form of the control files: a 32-byte header with the key numbers, then the root
// section's records, the body scrambled with the word cipher keyed by the header.
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "services/ControlBinary.h"
#include "services/ControlFiles.h"
#include "services/crypto.h"

namespace {

// The type byte stored in each record's header. The reader switches on it, and any value not
// listed here makes the load fail.
enum RecordType : uint8_t {
    kCommentRecord = 0,
    kIntegerRecord = 1,
    kBooleanRecord = 2,
    kRealRecord = 3,
    kStringRecord = 4,
    kArrayRecord = 5,
    kSectionRecord = 6,
    kIncludeRecord = 7,
};

// Every record opens with a 2-byte length, a type byte and a reserved byte. ReadSectionBody also
// uses this size as the smallest a record can be when it checks a section's count.
constexpr size_t kRecordHeaderSize = 4;
constexpr size_t kStringLengthSize = 2;
constexpr size_t kCountSize = 4;
// Record lengths are stored in 16 bits, so a section record longer than 0xFFFF bytes keeps only
// the low bits. The reader never relies on this field.
constexpr uint16_t kLengthFieldMask = 0xFFFF;
constexpr size_t kLengthOffsetInRecord = 0;

// Appends little-endian fields to a growing byte image.
class ByteWriter {
  public:
    // Holds a reference to the caller's vector, so that vector must outlive the writer. Every
    // field is appended at the end.
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { Raw(&v, sizeof v); }
    void U32(uint32_t v) { Raw(&v, sizeof v); }
    void F64(double v) { Raw(&v, sizeof v); }
    // A 16-bit length and the bytes; false when the length does not fit.
    bool Str(const std::string& s) {
        // Nothing is written when the string is too long. The record header before it is already
        // in the image, so the caller has to give up the whole encoding.
        if (s.size() > kMaxBinaryStringLength) return false;
        U16(static_cast<uint16_t>(s.size()));
        Raw(s.data(), s.size());
        return true;
    }
    // `length` is the whole record, these four bytes included. An integer named "X" gives 4 + (2 +
    // 1) + 4 = 11.
    void Header(size_t length, RecordType type) {
        U16(static_cast<uint16_t>(length & kLengthFieldMask));
        U8(type);
        U8(0); // reserved
    }
    size_t Position() const { return out_.size(); }
    // Overwrites two bytes already written. This is how a section's length gets filled in once its
    // nested records are known.
    void PatchU16(size_t at, uint16_t v) { std::memcpy(out_.data() + at, &v, sizeof v); }

  private:
    void Raw(const void* p, size_t n) {
        const auto* bytes = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), bytes, bytes + n);
    }
    std::vector<uint8_t>& out_;
};

// Reads little-endian fields without ever passing the end; any overrun marks it failed.
class ByteReader {
  public:
    // Does not own `data`, so the bytes must stay alive while it reads.
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t U8() { return Field<uint8_t>(); }
    uint16_t U16() { return Field<uint16_t>(); }
    uint32_t U32() { return Field<uint32_t>(); }
    double F64() { return Field<double>(); }
    // Reads a 16-bit length, then that many bytes. On a shortfall the reader is marked failed and
    // an empty string comes back.
    std::string Str() {
        const size_t length = U16();
        if (!Has(length)) return {};
        std::string s(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return s;
    }
    size_t Remaining() const { return size_ - pos_; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

  private:
    // A field of the file's own (little-endian) layout, 0 past the end.
    template <typename T>
    T Field() {
        T v{};
        Raw(&v, sizeof v);
        return v;
    }
    bool Has(size_t n) {
        // Failure is sticky: after the first overrun every read yields 0 or an empty string.
        // Callers can therefore check Failed once after a group of reads.
        if (failed_ || Remaining() < n) failed_ = true;
        return !failed_;
    }
    void Raw(void* p, size_t n) {
        if (!Has(n)) return;
        std::memcpy(p, data_ + pos_, n);
        pos_ += n;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// Declared ahead because WriteSectionBody needs the count before the definition below.
size_t ItemsWritten(const TSection& section);

// One record; false when a string is too long for the form.
bool WriteRecord(const TObject* item, ByteWriter& w);

// The count written first must equal the number of records that follow. It does, because
// WriteRecord writes nothing for exactly the items IsWritable rejects.
bool WriteSectionBody(const TSection& section, ByteWriter& w) {
    w.U32(static_cast<uint32_t>(ItemsWritten(section)));
    for (const TObject* item : section.Items)
        if (!WriteRecord(item, w)) return false;
    return true;
}

// The eight kinds of item the binary form has records for. Anything else is left out of both the
// count and the records.
bool IsWritable(const TObject* item) {
    return dynamic_cast<const TCommentLine*>(item) || dynamic_cast<const TIncludeCommand*>(item) ||
           dynamic_cast<const TSection*>(item) || dynamic_cast<const TIntValue*>(item) ||
           dynamic_cast<const TBoolValue*>(item) || dynamic_cast<const TRealValue*>(item) ||
           dynamic_cast<const TStringValue*>(item) || dynamic_cast<const TArrayValue*>(item);
}

size_t ItemsWritten(const TSection& section) {
    size_t count = 0;
    for (const TObject* item : section.Items)
        if (IsWritable(item)) ++count;
    return count;
}

// Each branch computes the record's full length, writes the header, then the fields in the order
// ReadRecord reads them back.
bool WriteRecord(const TObject* item, ByteWriter& w) {
    if (auto* comment = dynamic_cast<const TCommentLine*>(item)) {
        const bool empty = comment->IsEmpty != 0;
        // A flag byte, then the text only when the comment is not empty. The text "ab" gives 4 + 1
        // + 2 + 2 = 9; an empty comment gives 5.
        w.Header(kRecordHeaderSize + 1 + (empty ? 0 : kStringLengthSize + comment->Text.size()),
                 kCommentRecord);
        w.U8(empty ? 1 : 0);
        return empty || w.Str(comment->Text);
    }
    if (auto* include = dynamic_cast<const TIncludeCommand*>(item)) {
        w.Header(kRecordHeaderSize + kStringLengthSize + include->FileName.size(), kIncludeRecord);
        return w.Str(include->FileName);
    }
    auto* named = dynamic_cast<const TNamedValue*>(item);
    // Named values of kinds the form lacks are skipped with success, matching ItemsWritten's
    // count.
    if (!named || !IsWritable(item)) return true;
    const size_t nameBytes = kStringLengthSize + named->Name.size();
    if (auto* section = dynamic_cast<const TSection*>(item)) {
        // A section's size is known only after its nested records are written. So the header goes
        // out with length 0 and is patched from the start position afterwards.
        const size_t start = w.Position();
        w.Header(0, kSectionRecord);
        if (!w.Str(section->Name) || !WriteSectionBody(*section, w)) return false;
        w.PatchU16(start + kLengthOffsetInRecord,
                   static_cast<uint16_t>((w.Position() - start) & kLengthFieldMask));
        return true;
    }
    if (auto* i = dynamic_cast<const TIntValue*>(item)) {
        w.Header(kRecordHeaderSize + nameBytes + sizeof(int32_t), kIntegerRecord);
        if (!w.Str(named->Name)) return false;
        w.U32(static_cast<uint32_t>(i->GetValue()));
    } else if (auto* b = dynamic_cast<const TBoolValue*>(item)) {
        w.Header(kRecordHeaderSize + nameBytes + 1, kBooleanRecord);
        if (!w.Str(named->Name)) return false;
        w.U8(b->GetValue() ? 1 : 0);
    } else if (auto* r = dynamic_cast<const TRealValue*>(item)) {
        w.Header(kRecordHeaderSize + nameBytes + sizeof(double), kRealRecord);
        if (!w.Str(named->Name)) return false;
        w.F64(r->GetValue());
    } else if (auto* s = dynamic_cast<const TStringValue*>(item)) {
        const std::string value = s->GetValue();
        w.Header(kRecordHeaderSize + nameBytes + kStringLengthSize + value.size(), kStringRecord);
        if (!w.Str(named->Name) || !w.Str(value)) return false;
    } else if (auto* a = dynamic_cast<const TArrayValue*>(item)) {
        // The length is the header, the name, the 4-byte count, and each element's 2-byte length
        // plus its bytes. Name "A" with elements "x" and "yz" gives 4 + 3 + 4 + 3 + 4 = 18.
        size_t length = kRecordHeaderSize + nameBytes + kCountSize;
        for (int32_t e = 0; e < a->GetCount(); ++e)
            length += kStringLengthSize + a->GetItem(e).size();
        w.Header(length, kArrayRecord);
        if (!w.Str(named->Name)) return false;
        w.U32(static_cast<uint32_t>(a->GetCount()));
        for (int32_t e = 0; e < a->GetCount(); ++e)
            if (!w.Str(a->GetItem(e))) return false;
    }
    return true;
}

// What every record reader needs: the file whose path index gets the new names, and the reader
// over the decoded body.
struct BinaryLoad {
    TControlFile& file;
    ByteReader& in;
};

bool ReadSectionBody(BinaryLoad& load, TSection& section, const TStrHashKey* path, int depth);

// Appends the value and registers its name under `path` in the file's index. The returned key is
// the path that a nested section's own items hang from.
const TStrHashKey* AddNamed(BinaryLoad& load, TSection& section, const TStrHashKey* path,
                            std::unique_ptr<TNamedValue> value) {
    // Taken before the move. It stays valid because only the owning pointer moves, not the object.
    const std::string& name = value->Name;
    TObject* item = section.Append(std::move(value));
    return load.file.Register(path, name, item);
}

// One record into `section`, whose items' paths hang from `path`; false on malformed bytes.
bool ReadRecord(BinaryLoad& load, TSection& section, const TStrHashKey* path, int depth) {
    ByteReader& in = load.in;
    in.U16(); // the length field: records are parsed in sequence without it
    const uint8_t type = in.U8();
    in.U8(); // reserved
    if (in.Failed()) return false;
    switch (type) {
    case kCommentRecord: {
        auto comment = std::make_unique<TCommentLine>();
        comment->IsEmpty = in.U8() != 0 ? 1 : 0;
        if (!comment->IsEmpty) comment->Text = in.Str();
        if (in.Failed()) return false;
        section.Append(std::move(comment));
        return true;
    }
    case kIncludeRecord: {
        const std::string fileName = in.Str();
        if (in.Failed()) return false;
        auto* include = static_cast<TIncludeCommand*>(
            section.Append(std::make_unique<TIncludeCommand>(fileName)));
        // As in the text form, a missing include is skipped and does not fail this file.
        ControlFileError = kControlFileOk;
        if (include->IncludedFile) MergeIncludedPaths(load.file, *include->IncludedFile);
        return true;
    }
    default:
        break;
    }
    // Every remaining record type begins with its name. For an unknown type it is read before the
    // default case refuses the record, and each case checks the failure flag after its own fields.
    const std::string name = in.Str();
    switch (type) {
    case kIntegerRecord: {
        // The writer stores the signed value as 32 unsigned bits; casting back restores it.
        const int32_t value = static_cast<int32_t>(in.U32());
        if (in.Failed()) return false;
        AddNamed(load, section, path, std::make_unique<TIntValue>(name, value));
        return true;
    }
    case kBooleanRecord: {
        const bool value = in.U8() != 0;
        if (in.Failed()) return false;
        AddNamed(load, section, path, std::make_unique<TBoolValue>(name, value));
        return true;
    }
    case kRealRecord: {
        const double value = in.F64();
        if (in.Failed()) return false;
        AddNamed(load, section, path, std::make_unique<TRealValue>(name, value));
        return true;
    }
    case kStringRecord: {
        const std::string value = in.Str();
        if (in.Failed()) return false;
        AddNamed(load, section, path, std::make_unique<TStringValue>(name, value));
        return true;
    }
    case kArrayRecord: {
        const uint32_t count = in.U32();
        // Every element takes at least its length field: a larger count cannot be real.
        if (in.Failed() || count > in.Remaining() / kStringLengthSize) return false;
        // Elements are added as they are read: storage follows what the bytes hold, not the count.
        auto array = std::make_unique<TArrayValue>(name);
        for (uint32_t e = 0; e < count && !in.Failed(); ++e)
            array->Append(in.Str());
        if (in.Failed()) return false;
        AddNamed(load, section, path, std::move(array));
        return true;
    }
    case kSectionRecord: {
        // A nested section below the allowed depth is refused. This bounds the recursion between
        // ReadRecord and ReadSectionBody.
        if (in.Failed() || depth >= kMaxSectionDepth) return false;
        auto owned = std::make_unique<TSection>(name);
        TSection* nested = owned.get();
        // The section is linked and registered before its body is read. A failure inside it
        // therefore leaves the part-read section in the tree.
        nested->Parent = &section;
        const TStrHashKey* nestedPath = AddNamed(load, section, path, std::move(owned));
        return ReadSectionBody(load, *nested, nestedPath, depth + 1);
    }
    default:
        return false; // not a record this form has
    }
}

bool ReadSectionBody(BinaryLoad& load, TSection& section, const TStrHashKey* path, int depth) {
    const uint32_t count = load.in.U32();
    // Every record takes at least its header: a larger count cannot be real. Nothing is set
    // aside for the count either: each of many nested sections could claim the rest of the file.
    if (load.in.Failed() || count > load.in.Remaining() / kRecordHeaderSize) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadRecord(load, section, path, depth)) return false;
    return true;
}

// Writer and reader both build the matrix from the header's key text, so the same header always
// gives the same matrix.
TKeyMatrix MatrixFor(const TBinaryKey& key) { return BuildKeyMatrix(BinaryKeyText(key)); }

} // namespace

TBinaryKey DrawBinaryKey() {
    // Clock plus a running count, so two saves within one clock tick still differ.
    static uint64_t saves = 0;
    // A raw clock count feeds the seed. Its unit does not matter, only that it changes.
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<uint64_t>(now), ++saves};
    std::mt19937 generator(seed);
    TBinaryKey key;
    // The selector is drawn from 0..5, and each number from 0 to the limit inclusive.
    key.Selector = std::uniform_int_distribution<uint32_t>(0, kBinaryKeyNumbers - 1)(generator);
    std::uniform_int_distribution<uint32_t> number(0, kBinaryKeyNumberLimit);
    for (uint32_t& r : key.Numbers)
        r = number(generator);
    return key;
}

std::string BinaryKeyText(const TBinaryKey& key) {
    // The modulo keeps both indices in range. Selector 5 with Numbers[5] = 12 and Numbers[0] = 7
    // gives "127".
    const uint32_t k = key.Selector % kBinaryKeyNumbers;
    return std::to_string(key.Numbers[k]) + std::to_string(key.Numbers[(k + 1) % kBinaryKeyNumbers]);
}

bool EncodeControlBinary(const TControlFile& file, const TBinaryKey& key,
                         std::vector<uint8_t>& bytes) {
    // The image is built from empty. After a failure it holds a partial, unscrambled image.
    bytes.clear();
    ByteWriter w(bytes);
    // Four bytes of signature, four of selector and six four-byte numbers make the 32-byte header,
    // which stays unscrambled.
    w.U32(kBinarySignature);
    w.U32(key.Selector);
    for (uint32_t r : key.Numbers)
        w.U32(r);
    // The root gets no record of its own, only its count and records. That is exactly what
    // LoadControlBinary reads into file.Root.
    if (!WriteSectionBody(*file.Root, w)) {
        ControlFileError = kControlFileStringTooLong;
        return false;
    }
    // Only the bytes after the header are scrambled, so a reader can take the key from the header
    // before decoding.
    EncodeWords(bytes.data() + kBinaryHeaderSize, bytes.size() - kBinaryHeaderSize, MatrixFor(key));
    return true;
}

bool LoadControlBinary(TControlFile& file, const uint8_t* data, size_t size) {
    // Input shorter than the header is refused before anything is read.
    if (size < kBinaryHeaderSize) return false;
    // Bounded to the header, so its reads can never reach into the body.
    ByteReader header(data, kBinaryHeaderSize);
    header.U32(); // signature, already recognised
    TBinaryKey key;
    key.Selector = header.U32();
    for (uint32_t& r : key.Numbers)
        r = header.U32();
    // Our writer only draws 0..5; anything else is not a file of this form.
    if (key.Selector >= kBinaryKeyNumbers) return false;
    // A copy, because decoding works in place and the caller's bytes are const.
    std::vector<uint8_t> body(data + kBinaryHeaderSize, data + size);
    // The inverted matrix undoes what EncodeWords did with the same key.
    DecodeWords(body.data(), body.size(), InvertKeyMatrix(MatrixFor(key)));
    ByteReader in(body.data(), body.size());
    BinaryLoad load{file, in};
    // The root's items hang from the file's prefix key and start at depth 0.
    return ReadSectionBody(load, *file.Root, file.PrefixKey(), 0);
}
