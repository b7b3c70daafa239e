// The string hash table behind the control files' path index, and the keys it holds in parts.
#include "services/StrHash.h"

namespace {
// Each cell starts with room for one entry and grows by eight whenever it is full, so its capacity
// runs 1, 9, 17 as entries arrive.
constexpr int32_t kInitialCellCapacity = 1;
constexpr int32_t kCellGrowth = 8;
constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// One step of the 32-bit FNV-1a hash, wrapping modulo 2^32. Feeding a string's characters in order
// gives the same fingerprint whether it comes whole or part by part.
uint32_t FingerprintStep(uint32_t hash, unsigned char c) { return (hash ^ c) * kFnvPrime; }

uint32_t FingerprintOf(const std::string& key) {
    uint32_t hash = kFnvOffset;
    for (unsigned char c : key)
        hash = FingerprintStep(hash, c);
    return hash;
}

// This sum must equal what a TStrHashKey computes for the same text, so Find on a plain string
// lands in the same bucket as Add. For example, "ab" sums to 97 + 98 = 195.
uint32_t ByteSumOf(const std::string& key) {
    uint32_t sum = 0;
    for (unsigned char c : key)
        sum += c;
    return sum;
}

// Reads a key's string from its end towards its start, one character at a time.
class BackwardReader {
  public:
    explicit BackwardReader(const TStrHashKey& key) : key_(&key), left_(key.Part().size()) {}
    bool AtStart() const { return left_ == 0 && !key_->Parent(); }
    // The character before the current position; only when not AtStart.
    char Next() {
        // When the current part is used up, the reader moves to the parent and yields the
        // backslash that stands between the parent's string and that part.
        if (left_ > 0) return key_->Part()[--left_];
        key_ = key_->Parent();
        left_ = key_->Part().size();
        return TStrHashKey::kJoin;
    }
    // Both at the same place of the same key: what is left to read is the same string.
    bool SameRestAs(const BackwardReader& other) const {
        // Because keys share parents, two readers that reach the same ancestor at the same offset
        // have identical remaining text, so Equals can stop there.
        return key_ == other.key_ && left_ == other.left_;
    }

  private:
    const TStrHashKey* key_;
    size_t left_; // characters of key_'s part not read yet
};
} // namespace

TStrHashKey::TStrHashKey(const TStrHashKey* parent, std::string part)
    : parent_(parent), part_(std::move(part)), length_(part_.size()), byteSum_(0),
      fingerprint_(kFnvOffset) {
    // The length, byte sum and fingerprint continue the parent's values across the join character,
    // so they match the values for the whole of Text(). Parent "a" with part "b" gives length 3
    // and sum 97 + 92 + 98.
    if (parent_) {
        length_ += parent_->length_ + 1;
        byteSum_ = parent_->byteSum_ + static_cast<unsigned char>(kJoin);
        fingerprint_ = FingerprintStep(parent_->fingerprint_, static_cast<unsigned char>(kJoin));
    }
    for (unsigned char c : part_) {
        byteSum_ += c;
        fingerprint_ = FingerprintStep(fingerprint_, c);
    }
}

std::string TStrHashKey::Text() const {
    // The chain runs from this key up to the root, and the text is then built root first.
    std::vector<const TStrHashKey*> chain;
    for (const TStrHashKey* key = this; key; key = key->parent_)
        chain.push_back(key);
    std::string text;
    text.reserve(length_);
    for (auto key = chain.rbegin(); key != chain.rend(); ++key) {
        if (key != chain.rbegin()) text += kJoin;
        text += (*key)->part_;
    }
    return text;
}

bool TStrHashKey::Equals(std::string_view text) const {
    if (text.size() != length_) return false;
    size_t end = text.size();
    // Parts are matched from the end of `text` backward. Each part except the root's must be
    // preceded by a backslash, and the root's part must begin at offset 0.
    for (const TStrHashKey* key = this;; key = key->parent_) {
        const std::string& part = key->part_;
        if (end < part.size() || text.compare(end - part.size(), part.size(), part) != 0)
            return false;
        end -= part.size();
        if (!key->parent_) return end == 0;
        if (end == 0 || text[end - 1] != kJoin) return false;
        --end;
    }
}

bool TStrHashKey::Equals(const TStrHashKey& other) const {
    // The cheap mismatches are rejected before any character is read.
    if (length_ != other.length_ || byteSum_ != other.byteSum_ ||
        fingerprint_ != other.fingerprint_)
        return false;
    BackwardReader mine(*this), theirs(other);
    // Equal lengths bring both readers to their start together.
    while (!mine.AtStart()) {
        if (mine.SameRestAs(theirs)) return true;
        if (mine.Next() != theirs.Next()) return false;
    }
    return true;
}

// A bucket count below 1 becomes 1, so BucketOf never divides by zero.
TStrHash::TStrHash(int32_t bucketCount) : BucketCount(bucketCount < 1 ? 1 : bucketCount) {
    Cells.resize(static_cast<size_t>(BucketCount));
    for (TCell& cell : Cells) {
        cell.Items.resize(kInitialCellCapacity);
        cell.Capacity = kInitialCellCapacity;
    }
}

int32_t TStrHash::BucketOf(uint32_t byteSum) const {
    return static_cast<int32_t>(byteSum % static_cast<uint32_t>(BucketCount));
}

int32_t TStrHash::HashOf(const std::string& key) const { return BucketOf(ByteSumOf(key)); }

void TStrHash::Add(const TStrHashKey* key, TObject* data) {
    // LastResult is set to kFound whether the key is new or replaced. On replacement the stored
    // key pointer is kept and only the data changes, so Count counts distinct strings.
    LastResult = kFound;
    TCell& cell = Cells[static_cast<size_t>(BucketOf(key->ByteSum()))];
    for (int32_t i = 0; i < cell.Count; ++i) {
        TEntry& entry = cell.Items[static_cast<size_t>(i)];
        if (entry.Fingerprint == key->Fingerprint() && entry.Key->Equals(*key)) {
            entry.Data = data;
            return;
        }
    }
    if (cell.Count == cell.Capacity) {
        cell.Capacity += kCellGrowth;
        cell.Items.resize(static_cast<size_t>(cell.Capacity));
    }
    cell.Items[static_cast<size_t>(cell.Count++)] = TEntry{key, data, key->Fingerprint()};
    ++Count;
}

// This is a template, so a string_view or a key can be compared against stored keys without
// building any key's text.
template <typename Key>
TObject* TStrHash::FindIn(const Key& key, uint32_t byteSum, uint32_t fingerprint) {
    const TCell& cell = Cells[static_cast<size_t>(BucketOf(byteSum))];
    for (int32_t i = 0; i < cell.Count; ++i) {
        const TEntry& entry = cell.Items[static_cast<size_t>(i)];
        if (entry.Fingerprint == fingerprint && entry.Key->Equals(key)) {
            LastResult = kFound;
            return entry.Data;
        }
    }
    LastResult = kNotFound;
    return nullptr;
}

TObject* TStrHash::Find(const std::string& key) {
    return FindIn(std::string_view(key), ByteSumOf(key), FingerprintOf(key));
}

TObject* TStrHash::Find(const TStrHashKey& key) {
    return FindIn(key, key.ByteSum(), key.Fingerprint());
}
