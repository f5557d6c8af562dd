// One index of a title (<dir>/<name>.iNN): an alphabetical list of entries,
// each a term with the numbers of the stored files it leads to. The reader
// looks entries up and keeps the window of entries the index view shows;
// writers (the saved-alerts title) add and remove references in place.
#pragma once

#include "library/engine/ByteReader.h"
#include "library/engine/FirstLetterBucket.h"
#include "platform/File.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// An entry as handed to callers: its name (trimmed, widened) and the stored
// file numbers it leads to, in file order.
struct IndexEntry {
    std::u16string name;
    std::vector<uint16_t> topics;
};

struct LookupResult {
    int32_t position = -1;
    bool found = false;
};

struct IndexDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// How loadDisplayed moves the window of displayed entries.
enum class DisplayStep {
    Forward,    // reload from the current position
    OneBefore,  // scroll up one entry: the entry before goes in front
    OneAfter,   // scroll down one entry: the next entry goes at the end
    EndingHere, // reload a window whose last entry is the current position
};

enum class IndexAccess { Read, ReadWrite };

enum class ReferenceRemoval { NotPresent, ReferenceRemoved, EntryRemoved };

// The title of a stored file (8-bit text), used to order references.
using TopicTitleOf = std::function<std::optional<std::string>(uint16_t number)>;

constexpr int kFormLabelCount = 7;
constexpr uint16_t kIndexFlagFolding = 0x1;
constexpr uint16_t kIndexFlagForm = 0x100;
constexpr int kDefaultLookupMode = 21;
constexpr int kLookupPrefixPass = 8;

class IndexFile {
public:
    // Reads the header, the first-letter table and the properties of the
    // index at an engine path and keeps the handle.
    bool open(std::u16string_view path, IndexAccess access = IndexAccess::Read);
    void close();

    const std::u16string& path() const { return m_path; }
    // The display name: the file's index name unless the title gave another.
    const std::u16string& name() const { return m_name; }
    void setName(std::u16string name) { m_name = std::move(name); }
    const std::string& rawName() const { return m_rawName; }
    const std::string& title() const { return m_title; }
    uint16_t version() const { return m_version; }
    uint16_t flags() const { return m_flags; }
    uint16_t spareSlots() const { return m_spareSlots; }
    int32_t entryCount() const { return m_entryCount; }
    bool usesFolding() const { return m_flags & kIndexFlagFolding; }
    bool isFormIndex() const { return m_flags & kIndexFlagForm; }

    std::optional<IndexEntry> entry(int32_t i);
    // The raw 8-bit name of entry i without leading and trailing blanks.
    std::optional<std::string> entryName(int32_t i);

    // The entry nearest to text (the index view's jump); mode 0 is the
    // default 21, bit value 8 adds the prefix pass.
    LookupResult lookup(std::u16string_view text, bool useFolding, int mode = 0);
    // The first entry not less than name in the index's own order.
    LookupResult insertionPoint(std::string_view name);

    int32_t position() const { return m_position; }
    void setPosition(int32_t i);
    const std::vector<IndexEntry>& displayed() const { return m_displayed; }
    void loadDisplayed(int count, DisplayStep step);

    // Label k (0-6) of a form index; none for other indexes.
    std::optional<std::u16string> formLabel(int k) const;
    std::optional<std::string> property(std::string_view key) const;
    const std::vector<std::pair<std::string, std::string>>& properties() const {
        return m_properties;
    }
    const IndexDate& date() const { return m_date; }

    // Writers. They refuse an index not opened for writing, one whose entry
    // layout is not version 2, or one whose string area is damaged.
    //
    // Adds number to the entry called name (making the entry when there is
    // none); answers the entry's position, or -1. titleOf orders the new
    // reference among the others; without it the reference goes last.
    int32_t addReference(std::string_view name, uint16_t number, const TopicTitleOf& titleOf = {});
    ReferenceRemoval removeReference(std::string_view name, uint16_t number);
    // Renumbers every reference after stored file number was inserted or removed.
    bool shiftReferences(uint16_t number, bool inserting);

private:
    struct EntryRecord {
        uint32_t nameOffset = 0;
        uint16_t nameLength = 0;
        uint16_t refCount = 0;
        uint16_t blockSize = 0;
    };

    platform::File* handle();
    // Bounded reads of the open file, checked against its size at opening;
    // writers refresh the size when they finish.
    std::optional<FileRegion> region();
    struct SizeRefresh {
        IndexFile& index;
        ~SizeRefresh();
    };
    void readProperties(const platform::File&);
    void keepProperty(std::string_view key, std::string_view value);
    uint64_t entryTableEnd() const;
    uint64_t stringBase() const;
    uint64_t entryAt(int32_t i) const { return 176 + uint64_t(m_entrySize) * i; }
    std::optional<EntryRecord> entryRecord(int32_t i);
    std::optional<uint64_t> nameStart(const EntryRecord&);
    std::optional<std::vector<std::byte>> readBlock(const EntryRecord&, uint64_t length);
    int orderOf(std::string_view a, std::string_view b) const;
    LookupResult searchRange(std::string_view text, int32_t lo, int32_t hi, bool useFolding,
                             int limit);
    bool isEditable();
    bool writeEntryRecord(platform::File&, int32_t i, const EntryRecord&);
    bool writeCounts(platform::File&);
    bool moveEntries(platform::File&, int32_t first, int32_t count, int direction);
    int32_t addToEntry(int32_t i, uint16_t number, const TopicTitleOf& titleOf);
    int32_t addEntry(int32_t i, std::string_view name, uint16_t number);
    bool removeEntry(int32_t i, const EntryRecord&, std::string_view name);

    std::optional<platform::File> m_file;
    uint64_t m_fileSize = 0;
    IndexAccess m_access = IndexAccess::Read;
    std::u16string m_path;
    std::u16string m_name;
    std::string m_rawName;
    std::string m_title;
    uint16_t m_version = 0;
    uint16_t m_spareSlots = 0;
    uint16_t m_entrySize = 8;
    uint16_t m_flags = 0;
    int32_t m_entryCount = 0;
    std::array<uint16_t, kIndexBucketCount> m_letters{};
    int32_t m_position = 0;
    std::array<std::optional<std::u16string>, kFormLabelCount> m_formLabels;
    IndexDate m_date;
    std::vector<std::pair<std::string, std::string>> m_properties;
    std::vector<IndexEntry> m_displayed;
};

} // namespace engine
