// TStrHash: a string-keyed table whose keys are the addresses of strings the owner keeps alive,
// so entering a key never copies it. The control files index their paths with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The root of every object a table can hold; the holder checks the class before use.
class TObject {
  public:
    virtual ~TObject() = default;
};

class TStrHash : public TObject {
  public:
    static constexpr int32_t kDefaultBucketCount = 256;
    static constexpr int32_t kFound = 0;
    static constexpr int32_t kNotFound = 2;

    explicit TStrHash(int32_t bucketCount = kDefaultBucketCount);

    // Bucket of `key`: the sum of its character codes modulo the bucket count.
    int32_t HashOf(const std::string& key) const;
    // Enters `data` under the string `*keySlot`, replacing the data of an equal key (letter case
    // counts). The slot must outlive the entry and keep its text while entered.
    void Add(const std::string* keySlot, TObject* data);
    // The data entered under `key`, or nullptr with LastResult = kNotFound.
    TObject* Find(const std::string& key);

    int32_t Count = 0;
    int32_t BucketCount = 0;
    int32_t LastResult = kFound;

  private:
    struct TEntry {
        const std::string* Key = nullptr;
        TObject* Data = nullptr;
        // A finer hash of the key, so a scan compares strings only where it is likely to match:
        // the byte sum puts similar paths ("...\VALUE12", "...\VALUE21") in few buckets.
        uint32_t Fingerprint = 0;
    };
    struct TCell {
        std::vector<TEntry> Items;
        int32_t Count = 0;
        int32_t Capacity = 0;
    };
    std::vector<TCell> Cells;
};
