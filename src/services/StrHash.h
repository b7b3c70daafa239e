// TStrHash: a string-keyed table whose keys are strings the owner keeps alive, so entering a key
// never copies it. The control files index their paths with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The root of every object a table can hold; the holder checks the class before use.
class TObject {
  public:
    virtual ~TObject() = default;
};

// A key's string held in parts: the string of Parent (when there is one), a backslash, then
// Part. Keys that begin alike share the parent that holds their beginning, so a table of long
// paths keeps each part once. A key without a parent is its Part alone.
class TStrHashKey {
  public:
    static constexpr char kJoin = '\\';

    TStrHashKey(const TStrHashKey* parent, std::string part);

    const TStrHashKey* Parent() const { return parent_; }
    const std::string& Part() const { return part_; }
    // Of the whole string.
    size_t Length() const { return length_; }
    uint32_t ByteSum() const { return byteSum_; }
    // A finer hash of the whole string than the byte sum, so a scan compares strings only
    // where they are likely to match.
    uint32_t Fingerprint() const { return fingerprint_; }
    // The whole string, built on demand.
    std::string Text() const;
    bool Equals(std::string_view text) const;
    bool Equals(const TStrHashKey& other) const;

  private:
    const TStrHashKey* parent_;
    std::string part_;
    size_t length_;
    uint32_t byteSum_;
    uint32_t fingerprint_;
};

class TStrHash : public TObject {
  public:
    static constexpr int32_t kDefaultBucketCount = 256;
    static constexpr int32_t kFound = 0;
    static constexpr int32_t kNotFound = 2;

    explicit TStrHash(int32_t bucketCount = kDefaultBucketCount);

    // Bucket of `key`: the sum of its character codes modulo the bucket count.
    int32_t HashOf(const std::string& key) const;
    // Enters `data` under the string of `*key`, replacing the data of an equal key (letter case
    // counts). The key must outlive the entry.
    void Add(const TStrHashKey* key, TObject* data);
    // The data entered under `key`, or nullptr with LastResult = kNotFound.
    TObject* Find(const std::string& key);
    TObject* Find(const TStrHashKey& key);

    int32_t Count = 0;
    int32_t BucketCount = 0;
    int32_t LastResult = kFound;

  private:
    struct TEntry {
        const TStrHashKey* Key = nullptr;
        TObject* Data = nullptr;
        // The key's fingerprint, kept here so a scan touches no key that cannot match.
        uint32_t Fingerprint = 0;
    };
    struct TCell {
        std::vector<TEntry> Items;
        int32_t Count = 0;
        int32_t Capacity = 0;
    };
    int32_t BucketOf(uint32_t byteSum) const;
    template <typename Key> TObject* FindIn(const Key& key, uint32_t byteSum, uint32_t fingerprint);
    std::vector<TCell> Cells;
};
