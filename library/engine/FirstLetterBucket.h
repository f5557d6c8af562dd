// The first-letter buckets of title files. A topic store keeps 64 buckets
// ('0'-'9', 'A'-'Z', 'a'-'z' as 0-61) and finds a name in the bucket of its
// first byte. An index file keeps 36 buckets ('0'-'9', then the letters
// without regard to case) and files a text under the class of its first
// character that is not skipped; accented letters take their base letter's
// bucket. Readers, writers and the title builder all use these functions, so
// an entry is always filed under the bucket that a lookup searches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

constexpr int kStoreBucketCount = 64;
constexpr int kIndexBucketCount = 36;
constexpr uint16_t kEmptyBucket = 0xFFFF;

// The store bucket of a name's first byte; none for anything but an ASCII
// digit or letter (such names are never found, so never stored).
constexpr std::optional<int> storeBucket(char first) {
    auto c = static_cast<unsigned char>(first);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return std::nullopt;
}

inline std::optional<int> storeBucketOfName(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    return storeBucket(name.front());
}

// Index bucket classes of 8-bit characters (code page 1252).
constexpr int kBucketSkipped = -1;
constexpr int kBucketNone = -2;

namespace detail {

constexpr std::array<int8_t, 256> makeIndexBucketClasses() {
    std::array<int8_t, 256> classes{};
    for (auto& c : classes)
        c = kBucketNone;
    auto set = [&](std::initializer_list<int> codes, int bucket) {
        for (int code : codes)
            classes[code] = static_cast<int8_t>(bucket);
    };
    auto setRange = [&](int first, int last, int bucket) {
        for (int code = first; code <= last; ++code)
            classes[code] = static_cast<int8_t>(bucket);
    };
    setRange(0, 32, kBucketSkipped);
    set({45, 127, 150, 151, 160, 173}, kBucketSkipped);
    setRange('0', '9', 0);
    for (int letter = 0; letter < 26; ++letter) {
        classes['A' + letter] = static_cast<int8_t>(10 + letter);
        classes['a' + letter] = static_cast<int8_t>(10 + letter);
    }
    setRange(192, 198, 10);
    setRange(224, 230, 10);
    setRange(188, 190, 10);
    set({199, 231}, 12);
    setRange(200, 203, 14);
    setRange(232, 235, 14);
    set({208, 240}, 14);
    setRange(204, 207, 18);
    setRange(236, 239, 18);
    set({209, 241}, 23);
    setRange(210, 214, 24);
    setRange(242, 246, 24);
    set({140, 156}, 24);
    set({138, 154, 223}, 28);
    set({222, 254}, 29);
    setRange(217, 220, 30);
    setRange(249, 252, 30);
    set({159, 221, 253, 255}, 34);
    setRange(129, 137, 35);
    set({139}, 35);
    setRange(141, 149, 35);
    set({152, 153, 155, 157, 158, 170, 178, 179, 185, 186, 216, 248}, 35);
    return classes;
}

inline constexpr std::array<int8_t, 256> kIndexBucketClasses = makeIndexBucketClasses();

} // namespace detail

// The class of one character: a bucket 0-35, kBucketSkipped or kBucketNone.
constexpr int indexBucketClass(char c) {
    return detail::kIndexBucketClasses[static_cast<unsigned char>(c)];
}

// The index bucket of a text: the class of its first character that is not
// skipped; none when that character has no bucket or every one is skipped
// (such a text is searched in the whole index).
constexpr std::optional<int> indexBucketOfText(std::string_view text) {
    for (char c : text) {
        int bucketClass = indexBucketClass(c);
        if (bucketClass == kBucketSkipped)
            continue;
        if (bucketClass == kBucketNone)
            return std::nullopt;
        return bucketClass;
    }
    return std::nullopt;
}

// Keeps a first-letter table right after an entry was inserted at position
// (entries from position on moved one up): its bucket starts there when it
// was empty or started later, and every other bucket at or after the
// position moves up by one. An entry without a bucket moves only the others.
inline void noteInsertedEntry(std::span<uint16_t> table, std::optional<int> bucket,
                              uint16_t position) {
    for (size_t k = 0; k < table.size(); ++k) {
        if (bucket && k == static_cast<size_t>(*bucket)) {
            if (table[k] == kEmptyBucket || table[k] > position)
                table[k] = position;
        } else if (table[k] != kEmptyBucket && table[k] >= position) {
            ++table[k];
        }
    }
}

// Keeps a first-letter table right after the entry at position was removed
// (later entries moved one down). Its bucket keeps the position when the
// entry now there shares the bucket, else becomes empty; every bucket after
// the position moves down by one.
inline void noteRemovedEntry(std::span<uint16_t> table, std::optional<int> bucket,
                             uint16_t position, bool nextSharesBucket) {
    for (size_t k = 0; k < table.size(); ++k) {
        if (table[k] == kEmptyBucket)
            continue;
        if (bucket && k == static_cast<size_t>(*bucket) && table[k] == position)
            table[k] = nextSharesBucket ? position : kEmptyBucket;
        else if (table[k] > position)
            --table[k];
    }
}

} // namespace engine
