// Small title files made by hand for engine tests: a topic store and index
// files in both entry layouts, written as bytes so that a test can damage any
// field on purpose, plus helpers to put them on a test device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

struct StoredFileSpec {
    std::string name;
    std::string contents;
    uint16_t flags = 0;
    // When set, stored instead of the compressed contents (a damaged stream).
    std::optional<std::string> stream = std::nullopt;
    // When set, the size field instead of the contents' length.
    std::optional<uint32_t> sizeField = std::nullopt;
};

struct StoreSpec {
    std::string title = "Fixture Title";
    uint16_t version = 2;
    uint16_t flags = 0;
    uint32_t dataDate = 20240131;
    uint16_t spareSlots = 512;
    // Free bytes at the end of the name area (a free block when at least 8).
    uint32_t nameRoom = 64;
    std::vector<StoredFileSpec> files; // any order: they are sorted by name
};

// The bytes of a topic store.
std::string buildStore(const StoreSpec&);

struct IndexEntrySpec {
    std::string name;
    std::vector<uint16_t> topics;
};

struct IndexSpec {
    std::string title = "Fixture Title";
    std::string name = "Main Index";
    uint16_t version = 2; // 2: 12-byte entries; anything else: 8-byte entries
    uint16_t flags = 1;   // folding collation
    uint16_t spareSlots = 512;
    uint16_t blockRoom = 0;              // free bytes after each entry's references (version 2)
    std::vector<std::string> properties; // "key=value" records
    std::vector<IndexEntrySpec> entries; // in index order
};

// The bytes of an index file; the first-letter table is made from the names.
std::string buildIndex(const IndexSpec&);

// zlib compression of bytes, as the store keeps them.
std::string compressed(const std::string& bytes);

// Big-endian patches of a fixture's bytes, to damage one field.
void putU16BE(std::string& bytes, size_t offset, uint16_t value);
void putU32BE(std::string& bytes, size_t offset, uint32_t value);
uint16_t getU16BE(const std::string& bytes, size_t offset);
uint32_t getU32BE(const std::string& bytes, size_t offset);

} // namespace fixtures
