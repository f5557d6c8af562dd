// Page tabs: the tag file's fixed part and user tail, selection and the
// availability of each tab's page version.

#include "library/engine/PageTabs.h"

#include "library/engine/ByteReader.h"
#include "library/engine/EnginePath.h"
#include "library/engine/PageVersion.h"
#include "library/engine/UserFileBytes.h"
#include "library/engine/UserFileRecovery.h"
#include "platform/CodePage.h"
#include "platform/File.h"

#include <algorithm>

namespace engine {

namespace {

// The big-endian tab count sits at byte 68 and is followed by 4 bytes per tab: a big-endian name
// offset and name length.
constexpr size_t kTabCountOffset = 68;
constexpr size_t kMostUnits = 0xFFFE;

// The default order, where position i shows tab i, is used when the file has no tail.
std::vector<uint16_t> identityOrder(size_t count) {
    std::vector<uint16_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint16_t>(i);
    return order;
}

// Each tab number below count must appear exactly once: with count 3, {2,0,1} passes, while
// {0,0,1} and {0,3,1} fail.
bool isPermutation(const std::vector<uint16_t>& order, size_t count) {
    if (order.size() != count)
        return false;
    std::vector<bool> seen(count);
    for (uint16_t tab : order) {
        if (tab >= count || seen[tab])
            return false;
        seen[tab] = true;
    }
    return true;
}

// One 16-bit little-endian tab number per tab; none when the tail ends first.
std::optional<std::vector<uint16_t>> readOrder(ByteReader& tail, size_t count) {
    std::vector<uint16_t> order;
    for (size_t i = 0; i < count; ++i) {
        auto tab = tail.readU16LE();
        if (!tab)
            return std::nullopt;
        order.push_back(*tab);
    }
    return order;
}

// A stored length in units counting the terminator, then the text cut at its first null, as in the
// notes file.
std::optional<std::u16string> readDisplayName(ByteReader& tail) {
    auto units = tail.readU16LE();
    auto name = units ? readWideUnits(tail, *units) : std::nullopt;
    if (name)
        name->resize(std::min(name->size(), name->find(u'\0')));
    return name;
}

} // namespace

// One table shared by the whole process, made on the first call.
PageTabs& PageTabs::process() {
    static PageTabs table;
    return table;
}

bool PageTabs::load(std::u16string_view path) {
    // The table is cleared first; a load that fails partway leaves it cleared, because the new
    // path and names are set only after every name was read.
    clear();
    clearInterruptedSaves(toEnginePath(path));
    auto bytes = platform::readWholeFile(toDevicePath(toEnginePath(path)));
    if (!bytes)
        return false;
    ByteReader reader(*bytes);
    auto count = reader.seek(kTabCountOffset) ? reader.readU16BE() : std::nullopt;
    if (!count)
        return false;
    // The fixed part ends at least after the offset table: with 2 tabs, 68 + 2 + 8 = 78.
    uint64_t fixedEnd = kTabCountOffset + 2 + 4 * uint64_t(*count);
    std::vector<std::u16string> names;
    uint64_t nameBytes = 0;
    for (uint16_t tab = 0; tab < *count; ++tab) {
        auto offset = reader.readU16BE();
        auto length = offset ? reader.readU16BE() : std::nullopt;
        // Names of a sound file do not overlap, so together they fit in the
        // fixed part that ends after the last of them; names claiming more
        // would only repeat bytes, many times over. The fixed part, unlike
        // the file, stays the same when the tail is saved, so a file read
        // once is read again after saving.
        nameBytes += length.value_or(0);
        if (offset && length)
            fixedEnd = std::max<uint64_t>(fixedEnd, uint64_t(*offset) + *length + 1);
        // The lengths read so far must fit before the fixed end; 10 + 5 = 15 against 95 passes,
        // while lengths summing past it refuse the file.
        if (nameBytes > fixedEnd)
            return false;
        ByteReader nameReader(*bytes);
        auto name = length && nameReader.seek(*offset) ? nameReader.readZeroPaddedText(*length)
                                                       : std::nullopt;
        // A name that cannot be read refuses the whole file.
        if (!name)
            return false;
        names.push_back(platform::fromCodePage1252(*name));
    }
    m_path = toEnginePath(path);
    m_tailStart = fixedEnd;
    m_names = std::move(names);
    // Until the tail is read, display names are the file's names and the order is the default.
    m_displayNames = m_names;
    m_order = identityOrder(m_names.size());
    m_unavailable.assign(m_names.size(), false);
    m_states.assign(m_names.size(), TabState::Plain);

    ByteReader tail(*bytes);
    // A file that ends with its fixed part keeps those defaults.
    if (!tail.seek(m_tailStart) || tail.atEnd())
        return true;
    // A tail that cannot be read whole is kept before a save replaces it.
    if (!readTail(tail) && !keepDamagedUserFile(m_path))
        m_unsavable = true;
    return true;
}

// The display order and names of the user tail; false when the tail is not
// read whole (what was read is kept).
bool PageTabs::readTail(ByteReader& tail) {
    auto order = readOrder(tail, m_names.size());
    // A short or invalid order ends reading before anything is changed, so the default order and
    // file names stay.
    if (!order || !isPermutation(*order, m_names.size()))
        return false;
    m_order = std::move(*order);
    for (auto& displayName : m_displayNames) {
        auto read = readDisplayName(tail);
        if (!read)
            return false;
        displayName = std::move(*read);
    }
    // Bytes left after the last display name count as damage.
    return tail.atEnd();
}

// The file is read again and only its first m_tailStart bytes are kept, so the fixed part stays as
// loaded and the tail is rewritten whole.
bool PageTabs::save() {
    if (!enabled() || m_path.empty() || m_unsavable)
        return false;
    std::u16string devicePath = toDevicePath(m_path);
    auto bytes = platform::readWholeFile(devicePath);
    if (!bytes)
        return false;
    Bytes file(bytes->begin(), bytes->begin() + std::min<uint64_t>(m_tailStart, bytes->size()));
    // If the file is now shorter than the fixed part, zero bytes fill it out to the tail start.
    file.resize(m_tailStart);
    for (uint16_t tab : m_order)
        appendU16LE(file, tab);
    for (const auto& displayName : m_displayNames) {
        // Names past 0xFFFE units are cut so the stored length, units plus one, fits in 16 bits.
        std::u16string_view kept = std::u16string_view(displayName).substr(0, kMostUnits);
        appendU16LE(file, static_cast<uint16_t>(kept.size() + 1));
        appendWideString(file, kept);
    }
    return platform::writeFileReplacing(devicePath, file);
}

bool PageTabs::setOrder(std::vector<uint16_t> order) {
    if (!isPermutation(order, m_names.size()))
        return false;
    m_order = std::move(order);
    return true;
}

void PageTabs::setDisplayName(size_t tab, std::u16string name) {
    if (tab < m_displayNames.size())
        m_displayNames[tab] = std::move(name);
}

// A display position is mapped through the order to a tab number; an unavailable tab shows the
// not-available label instead of its display name.
std::optional<std::u16string> PageTabs::labelOf(size_t position) const {
    if (position >= m_order.size())
        return std::nullopt;
    if (!isAvailable(position))
        return std::u16string(kNotAvailableLabel);
    return m_displayNames[m_order[position]];
}

std::optional<std::u16string> PageTabs::nameOf(size_t position) const {
    if (position >= m_order.size())
        return std::nullopt;
    return m_names[m_order[position]];
}

// The tab number at a position is the page version that tab shows.
std::optional<uint32_t> PageTabs::versionAt(size_t position) const {
    if (position >= m_order.size())
        return std::nullopt;
    return m_order[position];
}

bool PageTabs::isAvailable(size_t position) const {
    // Availability is stored per tab number, so the position is mapped through the order first.
    return position < m_order.size() && !m_unavailable[m_order[position]];
}

bool PageTabs::select(size_t position) {
    if (position >= m_states.size())
        return false;
    // Every state resets to Plain, so JustDeselected lasts only until the next selection and only
    // the tab last left holds it.
    std::fill(m_states.begin(), m_states.end(), TabState::Plain);
    // Selecting the position already selected marks none as JustDeselected.
    if (m_selected && *m_selected != position)
        m_states[*m_selected] = TabState::JustDeselected;
    m_states[position] = TabState::Selected;
    m_selected = position;
    return true;
}

void PageTabs::selectPrevious() {
    if (m_states.empty())
        return;
    size_t current = m_selected.value_or(0);
    // Moves back with wrap-around; with none selected it starts from 0, so with 3 tabs the last,
    // 2, is selected.
    select(current == 0 ? m_states.size() - 1 : current - 1);
}

void PageTabs::selectNext() {
    if (m_states.empty())
        return;
    size_t current = m_selected.value_or(m_states.size() - 1);
    // Moves forward with wrap-around; with none selected it starts from the last, so the first, 0,
    // is selected.
    select(current + 1 == m_states.size() ? 0 : current + 1);
}

PageTabs::TabState PageTabs::stateAt(size_t position) const {
    return position < m_states.size() ? m_states[position] : TabState::Plain;
}

bool PageTabs::selectForPage(std::u16string_view page) {
    uint32_t version = pageVersionOf(page).version;
    // The position whose tab number equals the page's version is selected; false when no tab shows
    // that version.
    for (size_t position = 0; position < m_order.size(); ++position)
        if (m_order[position] == version)
            return select(position);
    return false;
}

std::optional<std::u16string> PageTabs::pageForPosition(std::u16string_view page,
                                                        size_t position) const {
    auto version = versionAt(position);
    if (!version)
        return std::nullopt;
    // The page's base path combined with the version of the tab at that position.
    return pageVersionPath(pageVersionOf(page).basePage, *version);
}

void PageTabs::refreshAvailability(const PageFlagsLookup& flagsOf, std::u16string_view page) {
    std::u16string basePage = pageVersionOf(page).basePage;
    for (size_t version = 0; version < m_unavailable.size(); ++version) {
        // Each version of the page's base path is checked by its flags; without a lookup every tab
        // counts as available.
        uint16_t flags = flagsOf ? flagsOf(pageVersionPath(basePage, uint32_t(version))) : 0;
        m_unavailable[version] = (flags & kVersionNotAvailable) != 0;
    }
}

} // namespace engine
