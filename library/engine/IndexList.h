// The indexes of a title: the list file <dir>/<name>.idx says how many index
// files there are (<name>.i00, .i01, ...); the list keeps those that open and
// hold at least one entry, and the position of the selected one.
#pragma once

#include "library/engine/IndexFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The path of index file number n beside a list file: the list file's
// extension replaced by ".i" and the number in two or more digits.
std::u16string indexFilePath(std::u16string_view listPath, int n);

class IndexList {
public:
    // Reads the list file and opens its index files; false when none is kept.
    bool loadList(std::u16string_view listPath);

    size_t size() const { return m_files.size(); }
    bool empty() const { return m_files.empty(); }
    IndexFile* at(size_t i) { return i < m_files.size() ? m_files[i].get() : nullptr; }
    void append(std::unique_ptr<IndexFile> file) { m_files.push_back(std::move(file)); }

    int selected() const { return m_selected; }
    void setSelected(int i) { m_selected = i; }

    // The value of the first index file that has a property with this key.
    std::optional<std::u16string> property(std::u16string_view key) const;
    void closeFiles();

private:
    std::vector<std::unique_ptr<IndexFile>> m_files;
    int m_selected = 0;
};

} // namespace engine
