// The Back list: the reader's page navigation stack, newest entry last. The
// title context owns it; the main window pushes an entry for every page or
// list it leaves and the Back command takes the newest one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What an entry returns to.
enum class BackKind : int32_t {
    Skipped = 0,
    Topic = 1,
    List = 2,
    Transient = 3,
    SkippedToo = 4,
    OtherList = 5,
    OtherTransient = 6,
    ReturnToLauncher = 7,
    Pane = 8,
    OtherPane = 9,
};

struct BackEntry {
    BackKind kind = BackKind::Topic;
    std::u16string path; // the topic, for a topic entry
    int32_t scrollPosition = 0;
    int32_t tab = 0;  // page tab position the topic was shown under
    int32_t view = 0; // the list or pane shown, for list and pane entries
};

class BackList {
public:
    void push(BackEntry entry) { m_entries.push_back(std::move(entry)); }
    // Takes the newest entry; none when the list is empty.
    std::optional<BackEntry> pop();
    const BackEntry* newest() const { return m_entries.empty() ? nullptr : &m_entries.back(); }
    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    void removeKind(BackKind kind);
    void clear() { m_entries.clear(); }

private:
    std::vector<BackEntry> m_entries;
};

} // namespace engine
