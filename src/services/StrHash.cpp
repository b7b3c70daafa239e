// The string hash table behind the control files' path index.
#include "services/StrHash.h"

namespace {
constexpr int32_t kInitialCellCapacity = 1;
constexpr int32_t kCellGrowth = 8;
constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t FingerprintOf(const std::string& key) {
    uint32_t hash = kFnvOffset;
    for (unsigned char c : key)
        hash = (hash ^ c) * kFnvPrime;
    return hash;
}
} // namespace

TStrHash::TStrHash(int32_t bucketCount) : BucketCount(bucketCount < 1 ? 1 : bucketCount) {
    Cells.resize(static_cast<size_t>(BucketCount));
    for (TCell& cell : Cells) {
        cell.Items.resize(kInitialCellCapacity);
        cell.Capacity = kInitialCellCapacity;
    }
}

int32_t TStrHash::HashOf(const std::string& key) const {
    uint32_t sum = 0;
    for (unsigned char c : key)
        sum += c;
    return static_cast<int32_t>(sum % static_cast<uint32_t>(BucketCount));
}

void TStrHash::Add(const std::string* keySlot, TObject* data) {
    LastResult = kFound;
    TCell& cell = Cells[static_cast<size_t>(HashOf(*keySlot))];
    const uint32_t fingerprint = FingerprintOf(*keySlot);
    for (int32_t i = 0; i < cell.Count; ++i) {
        if (cell.Items[i].Fingerprint == fingerprint && *cell.Items[i].Key == *keySlot) {
            cell.Items[i].Data = data;
            return;
        }
    }
    if (cell.Count == cell.Capacity) {
        cell.Capacity += kCellGrowth;
        cell.Items.resize(static_cast<size_t>(cell.Capacity));
    }
    cell.Items[cell.Count++] = TEntry{keySlot, data, fingerprint};
    ++Count;
}

TObject* TStrHash::Find(const std::string& key) {
    const TCell& cell = Cells[static_cast<size_t>(HashOf(key))];
    const uint32_t fingerprint = FingerprintOf(key);
    for (int32_t i = 0; i < cell.Count; ++i) {
        if (cell.Items[i].Fingerprint == fingerprint && *cell.Items[i].Key == key) {
            LastResult = kFound;
            return cell.Items[i].Data;
        }
    }
    LastResult = kNotFound;
    return nullptr;
}
