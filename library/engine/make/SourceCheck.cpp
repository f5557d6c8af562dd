// Title source checks, in the order the title files are laid out: the names
// of the title, the stored files, the indexes, the contents and the tabs.

#include "library/engine/make/SourceCheck.h"

#include "library/engine/FirstLetterBucket.h"
#include "library/engine/check/TextRules.h"
#include "library/engine/make/IndexWriter.h"
#include "library/engine/make/PageTabsWriter.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace engine {

namespace {

// Lengths, counts and sizes that a title file stores in a 16-bit field must not pass this.
constexpr size_t kMax16 = 0xFFFF;
constexpr uint64_t kMax32 = 0xFFFFFFFF;
// The limit on the length of a whole property, counted as key, one separator byte and value; form
// indexes get the smaller limit below.
constexpr size_t kPropertyLimit = 999;
constexpr size_t kFormPropertyLimit = 99;

using Problem = std::optional<std::string>;

// Bytes a piece of n bytes takes in a space-managed area.
uint64_t pieceBytes(size_t n) {
    // A piece takes at least 8 bytes: a 3-byte name with its zero byte (4) costs 8, while a
    // 20-byte piece costs 20.
    return std::max<uint64_t>(n, 8);
}

// Offsets inside title files are 32-bit: an area that would pass 4 GB
// cannot be addressed.
Problem checkAddressable(uint64_t bytes, const std::string& what) {
    if (bytes > kMax32)
        return what + " take more than 4 GB, more than 32-bit offsets reach";
    return std::nullopt;
}

// 8-bit text in double quotes for a message, control bytes as \xNN.
std::string inQuotes(std::string_view text8) {
    // Each control byte is shown as four characters, e.g. byte 0x09 becomes \x09 (high nibble 0,
    // low nibble 9).
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (char c : text8) {
        if (!isControlByte(c)) {
            shown += c;
            continue;
        }
        auto byte = static_cast<unsigned char>(c);
        shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
    }
    // The escapes are plain ASCII, so reading the text as code page 1252 and converting to UTF-8
    // leaves them as they are and makes the other bytes printable.
    return '"' + platform::toUtf8(platform::fromCodePage1252(shown)) + '"';
}

// A text that a title file keeps, named by what; control bytes would end
// or garble it when it is read back.
Problem checkText(std::string_view what, std::string_view text) {
    if (firstControlByte(text))
        return std::string(what) + ' ' + inQuotes(text) + " holds a control character";
    return std::nullopt;
}

// The length is checked before the characters, so a 32-byte text is reported as too long even when
// it also holds a control byte.
Problem checkFieldText(std::string_view what, std::string_view text) {
    if (text.size() > kMaxFieldText)
        return std::string(what) + ' ' + inQuotes(text) + " is longer than " +
               std::to_string(kMaxFieldText) + " bytes";
    return checkText(what, text);
}

// Any byte up to and including space, any byte of 127 or more, and path or extension separators
// are refused; e.g. "My.Title" fails at the dot.
Problem checkBaseName(const std::string& baseName) {
    if (baseName.empty())
        return "the title has no product name";
    for (unsigned char c : baseName)
        if (c <= ' ' || c >= 127 || c == '/' || c == '\\' || c == '.' || c == ':')
            return "product name " + inQuotes(baseName) +
                   " is not a plain file name (ASCII letters, digits and punctuation, no dot)";
    return std::nullopt;
}

// Splits on '/'. The loop also runs when start equals the size, so a trailing slash yields one
// last empty component: "a/" and "a//b" are bad, "0/p00001.htm" is not.
bool hasBadComponent(std::string_view name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// Checks run in this order: length, first character, each byte, then folders. A long name is cut
// to 40 bytes in its message.
Problem checkStoredName(const std::string& name) {
    if (name.size() > kMax16)
        return "stored name " + inQuotes(name.substr(0, 40)) + "... is longer than 65535 bytes";
    if (!storeBucketOfName(name))
        return "stored name " + inQuotes(name) + " does not begin with a digit or an ASCII letter";
    for (char c : name)
        if (isControlByte(c) || c == '\\' || c == ':')
            return "stored name " + inQuotes(name) + " holds a control character, '\\' or ':'";
    if (hasBadComponent(name))
        return "stored name " + inQuotes(name) + " has an empty, '.' or '..' folder";
    return std::nullopt;
}

// Names are found by exact bytes, but written out to a file system that
// ignores case: two names equal without regard to case would overwrite
// each other.
std::string folded(const std::string& name) {
    return platform::toUtf8(platform::lowerCase(platform::fromCodePage1252(name)));
}

// Fills stored with the exact names of every file; the indexes, the contents and the see-also
// lists are later checked against it.
Problem checkFiles(const TitleSource& source, std::unordered_set<std::string>& stored) {
    if (source.files.size() > kMaxStoredFiles)
        return "the title has " + std::to_string(source.files.size()) +
               " stored files; stored-file numbers are 16-bit and hold at most " +
               std::to_string(kMaxStoredFiles);
    std::unordered_set<std::string> foldedNames;
    for (const SourceFile& file : source.files) {
        if (Problem problem = checkStoredName(file.name))
            return problem;
        // Duplicates are found on the folded form, so "0/A.htm" and "0/a.htm" collide, while
        // stored keeps the exact bytes that lookups match.
        if (!foldedNames.insert(folded(file.name)).second)
            return "stored name " + inQuotes(file.name) +
                   " is given twice (names are compared without regard to case)";
        stored.insert(file.name);
    }
    // This is where the name area starts in a store (80-byte header, 20-byte records with 512
    // spare slots, 128-byte first-letter table), plus one 10240-byte step of free space; for 1000
    // files it is 208 + 30240 + 10240 = 40688.
    uint64_t nameBytes = 208 + 20 * (source.files.size() + 512) + 10240;
    uint64_t titleBytes = 4;
    for (const SourceFile& file : source.files) {
        // Each name and each title is counted with its terminating zero byte.
        nameBytes += pieceBytes(file.name.size() + 1);
        titleBytes += pieceBytes(file.title.size() + 1);
    }
    if (Problem problem = checkAddressable(nameBytes, "the stored names"))
        return problem;
    if (Problem problem = checkAddressable(titleBytes, "the page titles"))
        return problem;
    // This is a separate loop so that a see-also list may name a file that comes later in
    // source.files, which is only in stored once the first loop has finished.
    for (const SourceFile& file : source.files) {
        if (file.title.size() > kMax16)
            return "the title of page " + inQuotes(file.name) + " is longer than 65535 bytes";
        if (firstControlByte(file.title))
            return "the title of page " + inQuotes(file.name) + " holds a control character";
        if (file.seeAlso.size() > kMax16)
            return "page " + inQuotes(file.name) + " has more than 65535 see-also pages";
        for (const std::string& page : file.seeAlso)
            if (!stored.contains(page))
                return "see-also page " + inQuotes(page) + " of page " + inQuotes(file.name) +
                       " is not in the source";
    }
    return std::nullopt;
}

// For key "Kind" and value "synthetic" the length is 4 + 1 + 9 = 14, well under either limit.
Problem checkProperties(const SourceIndex& index) {
    size_t limit = index.formIndex ? kFormPropertyLimit : kPropertyLimit;
    for (const auto& [key, value] : index.properties) {
        std::string where = "property " + inQuotes(key) + " of index " + inQuotes(index.name);
        // A key must not be empty and must not hold '=' or a zero byte; a value may hold '=' but
        // not a zero byte.
        if (key.empty() || key.find('=') != std::string::npos ||
            key.find('\0') != std::string::npos)
            return where + " has an empty key or a key holding '=' or a zero byte";
        if (value.find('\0') != std::string::npos)
            return where + " holds a zero byte";
        if (key.size() + 1 + value.size() > limit)
            return where + " is longer than " + std::to_string(limit) + " characters";
    }
    return std::nullopt;
}

// Terms are checked in this order: empty, long, control bytes, trimmed edges, no pages, pages
// unknown or repeated, then block size.
Problem checkTerm(const SourceIndex& index, const SourceTerm& term,
                  const std::unordered_set<std::string>& stored) {
    std::string where =
        "term " + inQuotes(term.name.substr(0, 40)) + " of index " + inQuotes(index.name);
    if (term.name.empty())
        return "index " + inQuotes(index.name) + " has an empty term";
    if (term.name.size() > kMax16)
        return where + " is longer than 65535 bytes";
    if (firstControlByte(term.name))
        return where + " holds a control character";
    // Reading trims blanks from an entry's name and a lookup trims them and
    // '.' from the typed text, so such a term would never be found by its text.
    if (hasTrimmedEdge(term.name))
        return where + " begins or ends with a space, tab, CR, LF or '.', which reading or "
                       "lookups trim";
    if (term.pages.empty())
        return where + " leads to no page";
    // The views point into term.pages, which outlives this set.
    std::set<std::string_view> seen;
    for (const std::string& page : term.pages) {
        if (!stored.contains(page))
            return where + " names page " + inQuotes(page) + ", which is not in the source";
        if (!seen.insert(page).second)
            return where + " names page " + inQuotes(page) + " twice";
    }
    // The block is sized with as many page numbers as the term has pages, all zero.
    if (IndexWriter::blockSize({term.name, std::vector<uint16_t>(term.pages.size())}) > kMax16)
        return where + " has too many pages for its 65535-byte block";
    return std::nullopt;
}

// areaBytes adds up the index area: 4 bytes, then key + value + 2 per property (15 for
// "Kind"/"synthetic"), then each term block counted as a piece.
Problem checkIndex(const SourceIndex& index, const std::unordered_set<std::string>& stored) {
    if (Problem problem = checkFieldText("index name", index.name))
        return problem;
    if (index.terms.size() > kMax16)
        return "index " + inQuotes(index.name) + " has " + std::to_string(index.terms.size()) +
               " terms; an index holds at most 65535";
    if (index.terms.empty())
        return "index " + inQuotes(index.name) + " has no terms";
    if (Problem problem = checkProperties(index))
        return problem;
    uint64_t areaBytes = 4;
    for (const auto& [key, value] : index.properties)
        areaBytes += key.size() + value.size() + 2;
    // Duplicate terms are found by exact bytes, unlike stored names, which are compared without
    // regard to case.
    std::unordered_set<std::string_view> names;
    for (const SourceTerm& term : index.terms) {
        if (Problem problem = checkTerm(index, term, stored))
            return problem;
        if (!names.insert(term.name).second)
            return "term " + inQuotes(term.name) + " is given twice in index " +
                   inQuotes(index.name);
        areaBytes += pieceBytes(
            IndexWriter::blockSize({term.name, std::vector<uint16_t>(term.pages.size())}));
    }
    return checkAddressable(areaBytes, "the terms of index " + inQuotes(index.name));
}

// Counts nodes and the bytes of the labels that follow them.
struct ContentsTally {
    // The count of nodes across the whole tree, not per level, since one tally is shared through
    // the recursion.
    size_t nodes = 0;
    // Starts at 104 bytes before any node.
    uint64_t bytes = 104;
};

Problem checkContents(const std::vector<SourceContentsNode>& nodes,
                      const std::unordered_set<std::string>& stored, ContentsTally& tally) {
    for (const SourceContentsNode& node : nodes) {
        // Each node adds 16 bytes plus its label and a zero byte; "Pages 1" adds 16 + 7 + 1 = 24.
        tally.bytes += 16 + node.label.size() + 1;
        if (++tally.nodes > kMax16)
            return std::string("the contents have more than 65535 nodes");
        if (node.label.empty())
            return std::string("a contents node has an empty label");
        if (node.label.size() > kMax16)
            return "contents label " + inQuotes(node.label.substr(0, 40)) +
                   "... is longer than 65535 bytes";
        if (Problem problem = checkText("contents label", node.label))
            return problem;
        // A node with no page is allowed, such as a heading; any page it does name must be stored.
        if (!node.page.empty() && !stored.contains(node.page))
            return "contents node " + inQuotes(node.label) + " names page " + inQuotes(node.page) +
                   ", which is not in the source";
        // Children are visited depth-first, right after their parent, so the first problem found
        // is the first in reading order.
        if (Problem problem = checkContents(node.children, stored, tally))
            return problem;
    }
    return std::nullopt;
}

Problem checkTabs(const std::vector<SourceTab>& tabs) {
    // No tabs at all are allowed; only a single tab is refused.
    if (tabs.size() == 1)
        return "a title with page tabs needs at least two tabs";
    std::vector<PageTabToWrite> written;
    for (const SourceTab& tab : tabs) {
        if (tab.name.empty())
            return std::string("a page tab has an empty name");
        if (Problem problem = checkText("page tab", tab.name))
            return problem;
        // The display name must stay under 65535 16-bit units, so 65534 is the longest allowed.
        if (tab.display.size() >= kMax16)
            return "the display name of tab " + inQuotes(tab.name) + " is too long";
        // The same records the writer would get are built, so fixedPartSize measures exactly what
        // would be written.
        written.push_back({tab.name, tab.display});
    }
    if (PageTabsWriter::fixedPartSize(written) > PageTabsWriter::kFixedPartLimit)
        return std::string("the page-tab names take more than 65535 bytes");
    return std::nullopt;
}

} // namespace

// checkFiles must run before the index and contents checks, since it fills stored; each step
// returns at its first problem.
std::optional<std::string> findSourceProblem(const TitleSource& source) {
    if (Problem problem = checkBaseName(source.baseName))
        return problem;
    if (Problem problem = checkFieldText("title string", source.titleString))
        return problem;
    if (Problem problem = checkFieldText("contents name", source.contentsName))
        return problem;
    std::unordered_set<std::string> stored;
    if (Problem problem = checkFiles(source, stored))
        return problem;
    for (const SourceIndex& index : source.indexes)
        if (Problem problem = checkIndex(index, stored))
            return problem;
    ContentsTally tally;
    if (Problem problem = checkContents(source.contents, stored, tally))
        return problem;
    // The contents size can only be judged once the whole tree has been walked.
    if (Problem problem = checkAddressable(tally.bytes, "the contents labels"))
        return problem;
    return checkTabs(source.tabs);
}

} // namespace engine
