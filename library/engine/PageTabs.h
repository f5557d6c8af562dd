// Page tabs: the labelled versions of a page that a title offers (one per
// patient group, say), from the title's tag file <dir>/<name>.tag. One table
// serves the process and is replaced whenever a title opens. The user may
// rename and reorder the tabs; that choice is written back into the file's
// tail, after the fixed part the title was installed with.
//
// Tag file. Fixed part, big-endian:
//
//   Offset         Size          Field
//   0              68            header, not interpreted
//   68             2             tabCount; below 2 the title has no tabs
//   70             4 x tabCount  per tab: file offset of its name (2), name length (2)
//   ...                          the names, 8-bit code page 1252, each with a zero byte
//   tailStart                    user tail
//
// User tail, little-endian: the display order (tabCount numbers of 2 bytes;
// position p shows tab order[p]), then per tab its display name: a 2-byte
// length in units with the terminator, and the UTF-16 name with terminator.
// A tail that ends before the whole order uses the identity order; one that
// ends before a display name uses the tab's name. A tail that cannot be read
// whole is kept beside the file (UserFileRecovery.h) before a save replaces
// it; when no copy can be kept, the tail is not saved.
//
// tailStart is the end of the fixed part: past the name table and past every
// name (not only the last tab's), so that saving the tail can never write
// over a name. The tail is saved by writing the whole file anew with the
// fixed part copied unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ByteReader;

constexpr uint16_t kVersionNotAvailable = 0x100;

// The flag word of the stored page at a path (0 when it is not stored).
using PageFlagsLookup = std::function<uint16_t(std::u16string_view page)>;

class PageTabs {
public:
    static constexpr char16_t kNotAvailableLabel[] = u"\u00D7";

    // The table of this process.
    static PageTabs& process();

    // Reads the tag file at an engine path; the tabs are enabled when it
    // names 2 tabs or more. A missing or damaged file disables them.
    bool load(std::u16string_view path);
    // Writes the display order and names back into the file's tail; false
    // (and nothing written) when there is no file or no tabs.
    bool save();
    void clear() { *this = PageTabs(); }

    bool enabled() const { return m_names.size() >= 2; }
    size_t tabCount() const { return m_names.size(); }
    const std::vector<uint16_t>& order() const { return m_order; }
    // Sets a display order; false when it is not a permutation of the tabs.
    bool setOrder(std::vector<uint16_t> order);
    const std::u16string& displayName(size_t tab) const { return m_displayNames.at(tab); }
    void setDisplayName(size_t tab, std::u16string name);
    // The tab name from the fixed part.
    const std::u16string& name(size_t tab) const { return m_names.at(tab); }

    // By position: the tab's display name, or "×" when its version of the
    // current page is not available; the fixed-part name; the version shown.
    std::optional<std::u16string> labelOf(size_t position) const;
    std::optional<std::u16string> nameOf(size_t position) const;
    std::optional<uint32_t> versionAt(size_t position) const;
    bool isAvailable(size_t position) const;

    std::optional<size_t> selectedPosition() const { return m_selected; }
    // Selects a position; false for one that is not a tab. The position
    // selected before is marked as just deselected.
    bool select(size_t position);
    // Up from the first position selects the last; Down from the last, the first.
    void selectPrevious();
    void selectNext();
    enum class TabState : uint8_t { Plain = 0, Selected = 1, JustDeselected = 2 };
    TabState stateAt(size_t position) const;

    // Selects the position showing the page's version; false when no tab does.
    bool selectForPage(std::u16string_view page);
    // The page version the tab at position shows of page; none for no tab.
    std::optional<std::u16string> pageForPosition(std::u16string_view page, size_t position) const;
    // Marks each tab's version of page available or not by its flags.
    void refreshAvailability(const PageFlagsLookup& flagsOf, std::u16string_view page);

private:
    bool readTail(ByteReader& tail);

    std::u16string m_path;
    bool m_unsavable = false; // the tail was damaged and no copy could be kept
    uint64_t m_tailStart = 0;
    std::vector<std::u16string> m_names;
    std::vector<std::u16string> m_displayNames;
    std::vector<uint16_t> m_order;
    std::vector<bool> m_unavailable;
    std::vector<TabState> m_states;
    std::optional<size_t> m_selected;
};

} // namespace engine
