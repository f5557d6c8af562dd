// Loading the index list of a title.
//
// List file layout: one 32-bit little-endian count of index files. The count
// is read from the file, so only the first kMaxIndexFiles are tried.

#include "library/engine/IndexList.h"

#include "library/engine/ByteReader.h"
#include "library/engine/EnginePath.h"
#include "platform/CodePage.h"

namespace engine {

namespace {

// The list file's count is read from the file itself, so this cap bounds how many index paths are
// tried, whatever that count says.
constexpr uint32_t kMaxIndexFiles = 1000;

} // namespace

// The list file's extension is swapped for ".i" and the number, padded to two digits:
// "dir/book.idx" with n 3 gives "dir/book.i03", and n 120 gives "dir/book.i120"; a list file name
// with no dot keeps its whole path and has the suffix appended.
std::u16string indexFilePath(std::u16string_view listPath, int n) {
    auto fileName = fileNameOf(listPath);
    size_t dot = fileName.rfind(u'.');
    size_t stem =
        listPath.size() - fileName.size() + (dot == fileName.npos ? fileName.size() : dot);
    std::string digits = std::to_string(n);
    if (digits.size() < 2)
        digits.insert(digits.begin(), '0');
    return std::u16string(listPath.substr(0, stem)) + u".i" +
           std::u16string(digits.begin(), digits.end());
}

bool IndexList::loadList(std::u16string_view listPath) {
    // The list is emptied first, so a failed load leaves no index files and the selection at 0.
    m_files.clear();
    m_selected = 0;
    auto list = platform::File::open(toDevicePath(listPath), platform::FileAccess::Read);
    if (!list)
        return false;
    auto count = FileRegion(*list).readU32LE(0);
    // A missing or short count is refused, as is 0 or any value with the top bit set, which reads
    // as negative.
    if (!count || static_cast<int32_t>(*count) < 1)
        return false;
    for (uint32_t n = 0; n < std::min(*count, kMaxIndexFiles); ++n) {
        auto file = std::make_unique<IndexFile>();
        // An index file that fails to open or has no entries is skipped, so a position in the list
        // need not equal the file's number.
        if (file->open(indexFilePath(listPath, static_cast<int>(n))) && file->entryCount() > 0)
            m_files.push_back(std::move(file));
    }
    return !m_files.empty();
}

std::optional<std::u16string> IndexList::property(std::u16string_view key) const {
    std::string key8 = platform::toCodePage1252(key);
    for (const auto& file : m_files) {
        if (auto value = file->property(key8))
            return platform::fromCodePage1252(*value);
    }
    return std::nullopt;
}

void IndexList::closeFiles() {
    for (auto& file : m_files)
        file->close();
}

} // namespace engine
