// The topic store of a title (<dir>/<name>.act): a flat archive of every
// page, picture and data file of the title, each a zlib stream, found by
// number (its record's position) or by name. Opening reads the header and
// the first-letter table (two small reads, whatever the title's size); the
// first lookup maps the file read-only (a FileView), and from then on
// records, names and contents are looked up in memory, so a lookup by name
// makes no system call and no allocation. A file that cannot be mapped is
// read with one read per record or name instead, with the same answers.
// Writers (the saved-alerts title) add and remove stored files in place
// through the file and renew the mapping afterwards.
//
// close() drops the handle and the mapping; the next request reopens and
// maps the file anew, taking its size again. A mapping covers the file as
// long as it was when mapped: a title replaced by renaming a new file over
// it leaves the mapped old file whole; truncating the mapped file in place
// from another process is not guarded against (see FileMapping.h).
#pragma once

#include "library/engine/FileView.h"
#include "library/engine/FirstLetterBucket.h"
#include "library/engine/Inflater.h"
#include "platform/File.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// One 20-byte record of the record table.
struct StoreRecord {
    uint32_t nameOffset = 0; // from the start of the name area
    uint16_t nameLength = 0; // without the terminating zero
    uint16_t flags = 0;
    uint32_t dataOffset = 0; // from dataBase
    uint32_t storedSize = 0; // compressed bytes
    uint32_t size = 0;       // bytes after decompression
};

// The header fields from offset 8 on, numbers in host order.
struct StoreHeader {
    std::string title; // the 32-byte title field up to its first zero
    uint16_t version = 0;
    uint16_t flags = 0;
    uint16_t spareSlots = 0;
    uint32_t dataDate = 0; // year * 10000 + month * 100 + day
    uint32_t topicCount = 0;
};

enum class StoreAccess { Read, ReadWrite };

constexpr int32_t kNoTopic = -1;
constexpr uint16_t kNotRemoved = 0xFFFF;

class TopicStore {
public:
    // The defaults are what the reader uses; the others are the fallback
    // and the reference, chosen on purpose by tests, fuzzing and benchmarks.
    explicit TopicStore(FileViewMapping mapping = FileViewMapping::WhenPossible,
                        InflateWith inflateWith = InflateWith::Libdeflate)
        : m_mapping(mapping), m_inflater(inflateWith) {}

    // Opens the store at an engine path ("/T/Drug/drug.act"). Fails when the
    // file cannot be opened, is shorter than 5 bytes or its first word cannot
    // be read. ReadWrite is for the writers below.
    bool open(std::u16string_view path, StoreAccess access = StoreAccess::Read);
    void close();
    bool isOpen() const { return !m_path.empty(); }

    // The open handle, reopening the remembered path when it was closed.
    platform::File* handle();
    // Whether the store is read through a mapping: false when closed, and
    // before the first lookup after opening.
    bool isMapped() const { return m_view && m_view->isMapped(); }

    const StoreHeader& header() const { return m_header; }
    const std::string& title() const { return m_header.title; }
    uint32_t dataDate() const { return m_header.dataDate; }
    uint32_t topicCount() const { return m_header.topicCount; }
    uint32_t dataBase() const { return m_dataBase; }
    // The .act path's folder without its leading '/', with a trailing '/'.
    const std::u16string& storeFolder() const { return m_storeFolder; }

    std::optional<StoreRecord> record(uint32_t slot);
    // The stored name of record n (8-bit text); none when it runs past the
    // name area or the file.
    std::optional<std::string> name(uint32_t n);
    // The number of the stored file with exactly this name, or -1.
    int32_t find(std::u16string_view name);
    int32_t find8(std::string_view name);
    // The size after decompression; 0 when n is not a used record.
    uint32_t size(uint32_t n);
    // The flag word of record n; 0 when it cannot be read.
    uint16_t flags(uint32_t n);
    // The decompressed bytes of stored file n (the string's terminating zero
    // follows them). A damaged stream yields what inflated before the damage,
    // never more than the record's size.
    std::optional<std::string> text(uint32_t n);
    // The same, saying also whether the stream inflated whole: a complete
    // zlib stream giving exactly the record's size.
    struct Inflated {
        std::string bytes;
        bool complete = false;
    };
    std::optional<Inflated> inflate(uint32_t n);
    // storeFolder followed by the stored name, without writing anything.
    std::optional<std::u16string> storedPath(uint32_t n);
    // Writes stored file n to storeFolder + outName (else + its stored name),
    // creating the one missing parent folder; answers the '/'-separated path
    // written. A name that would leave the title's folder ("..", absolute
    // paths, backslashes) is refused.
    std::optional<std::u16string> writeOut(uint32_t n,
                                           std::optional<std::u16string_view> outName = {});
    std::optional<std::u16string> findAndWriteOut(std::u16string_view name);

    // Writers. They refuse stores they cannot edit safely: not opened for
    // writing, a version other than 2, or a layout whose parts do not follow
    // each other inside the file.
    //
    // The number of the first used record whose name is not less than name
    // (byte order), from the first record of the name's bucket; topicCount
    // when there is none; -1 when a record cannot be read.
    int32_t insertionPoint(std::string_view name);
    // Stores compressed bytes under name (which must not be stored yet and
    // must begin with an ASCII letter or digit); answers its number or -1.
    int32_t add(std::string_view name, uint16_t flags, uint32_t size,
                std::span<const std::byte> compressed);
    // Removes the stored file of that name; answers its old number, or 0xFFFF.
    uint16_t remove(std::string_view name);

private:
    bool readHeader(FileView&);
    // The open file's bytes, reopening the file when it was closed; none
    // when it cannot be reopened.
    FileView* view();
    std::optional<std::string_view> nameOf(FileView&, const StoreRecord&);
    std::optional<StoreRecord> readSlot(FileView&, uint64_t slot);
    std::optional<StoreRecord> usedRecord(FileView&, uint32_t n);
    bool isEditable();
    uint64_t recordTableEnd() const;
    uint64_t nameAreaStart() const;
    bool writeCounts(platform::File&);
    bool moveRecords(platform::File&, uint32_t first, uint32_t count, int direction);
    bool writeRecord(platform::File&, uint32_t slot, const StoreRecord&);
    bool openSpareSlots(platform::File&);

    FileViewMapping m_mapping;
    Inflater m_inflater;
    std::optional<FileView> m_view;
    StoreAccess m_access = StoreAccess::Read;
    std::u16string m_path;
    std::u16string m_storeFolder;
    uint32_t m_dataBase = 0;
    StoreHeader m_header;
    std::array<uint16_t, kStoreBucketCount> m_letters{};
};

} // namespace engine
