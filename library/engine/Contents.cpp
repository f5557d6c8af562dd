// Reading the table of contents: header, nodes, labels and walks over the
// node tree.

#include "library/engine/Contents.h"

#include "library/engine/ByteReader.h"
#include "library/engine/EnginePath.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

namespace engine {

namespace {

// The file's nodes begin right after this many header bytes, and node i lies at 104 + 16 x i.
constexpr uint64_t kHeaderSize = 104;
constexpr uint64_t kNodeSize = 16;
constexpr size_t kNameOffset = 68;
constexpr size_t kNameSize = 32;

// Copies the bytes up to the first zero byte, or the whole span when there is no zero byte.
std::string untilZero(std::span<const std::byte> bytes) {
    std::string text;
    for (std::byte b : bytes) {
        if (b == std::byte{0})
            break;
        text.push_back(static_cast<char>(b));
    }
    return text;
}

} // namespace

// Every state change starts from an empty Contents, so that nothing from an earlier open survives.
bool Contents::open(std::u16string_view path, std::u16string_view productName) {
    *this = Contents();
    m_path = path;
    const platform::File* opened = file();
    auto header = opened ? FileRegion(*opened).read(0, kHeaderSize) : std::nullopt;
    if (!header) {
        *this = Contents();
        return false;
    }
    ByteReader reader(*header);
    reader.seek(36);
    // All fields read here lie inside the 104 header bytes that were just read.
    m_version = *reader.readU16BE();
    uint16_t spareSlots = *reader.readU16BE();
    // Any value stored for a version other than 2 is ignored and read as 0.
    m_spareSlots = m_version == 2 ? spareSlots : 0;
    reader.seek(kNameOffset);
    m_storedName = platform::fromCodePage1252(*reader.readZeroPaddedText(kNameSize));
    reader.seek(102);
    uint16_t statedCount = *reader.readU16BE();
    // The header read succeeded, so the size is at least 104. For example, a 194-byte file holds
    // (194 - 104) / 16 = 5 whole nodes, so a stated count of 8 becomes 5.
    uint64_t present = (opened->size() - kHeaderSize) / kNodeSize;
    m_nodeCount = std::min<uint64_t>(statedCount, present);
    // An empty productName never matches, so the stored name is shown as it is.
    bool isProductName =
        !productName.empty() && platform::equalsIgnoringCase(m_storedName, productName);
    m_name = isProductName ? std::u16string(kGenericName) : m_storedName;
    return true;
}

// Opens the file lazily and opens it again after close(). A failed open leaves m_file empty, so
// the next call tries again.
const platform::File* Contents::file() {
    if (!m_file && !m_path.empty())
        m_file = platform::File::open(toDevicePath(m_path), platform::FileAccess::Read);
    return m_file ? &*m_file : nullptr;
}

// Checking the index against m_nodeCount first keeps a damaged index from reading past the counted
// nodes.
std::optional<ContentsNode> Contents::node(size_t i) {
    const platform::File* opened = i < m_nodeCount ? file() : nullptr;
    auto bytes =
        opened ? FileRegion(*opened).read(kHeaderSize + kNodeSize * i, kNodeSize) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    ByteReader reader(*bytes);
    ContentsNode read;
    read.textOffset = *reader.readU32BE();
    read.textLength = *reader.readU16BE();
    // Skips the 4 unused bytes at node offset 6.
    reader.skip(4);
    read.topicNumber = *reader.readU16BE();
    read.childCount = *reader.readU16BE();
    read.nextSibling = *reader.readU16BE();
    return read;
}

std::optional<ContentsLabel> Contents::label(size_t i) {
    auto read = node(i);
    // A node that cannot be read and a label that cannot be read both give none, the same as an
    // empty label.
    auto text = read ? readTextWide(read->textOffset, read->textLength) : std::nullopt;
    if (!text || text->empty())
        return std::nullopt;
    return ContentsLabel{std::move(*text), read->topicNumber, read->nextSibling};
}

std::optional<std::string> Contents::readText(uint32_t offset, uint32_t length) {
    const platform::File* opened = file();
    auto bytes = opened ? FileRegion(*opened).read(offset, length) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    return untilZero(*bytes);
}

std::optional<std::u16string> Contents::readTextWide(uint32_t offset, uint32_t length) {
    auto text = readText(offset, length);
    if (!text)
        return std::nullopt;
    return platform::fromCodePage1252(*text);
}

// A nextSibling of 0 is never greater than the current node, so the same test that stops at damage
// also ends a normal chain. For example, the links 0 to 3 to 7 to 0 give [0, 3, 7]. A link from 7
// back to 2 also stops after 7.
std::vector<size_t> Contents::siblingsFrom(size_t first) {
    std::vector<size_t> chain;
    for (size_t at = first; at < m_nodeCount;) {
        auto read = node(at);
        if (!read)
            break;
        chain.push_back(at);
        if (read->nextSibling <= at)
            break;
        at = read->nextSibling;
    }
    return chain;
}

std::vector<size_t> Contents::childrenOf(size_t i) {
    auto heading = node(i);
    if (!heading || !heading->isHeading())
        return {};
    // The first child is always the node right after its heading. The chain is then cut to
    // childCount, so siblings past the stated children are left out.
    std::vector<size_t> children = siblingsFrom(i + 1);
    if (children.size() > heading->childCount)
        children.resize(heading->childCount);
    return children;
}

std::optional<size_t> Contents::previousPage(size_t i) {
    // Starting at min(i, m_nodeCount) lets an i past the end search from the last node. Testing at
    // - 1 keeps the unsigned index from wrapping below 0.
    for (size_t at = std::min(i, m_nodeCount); at > 0; --at) {
        auto read = node(at - 1);
        if (read && read->hasTopic())
            return at - 1;
    }
    return std::nullopt;
}

std::optional<size_t> Contents::nextPage(size_t i) {
    for (size_t at = i + 1; at < m_nodeCount; ++at) {
        auto read = node(at);
        if (read && read->hasTopic())
            return at;
    }
    return std::nullopt;
}

// A linear scan that reads every node from the file, so it costs one read per node up to the
// match.
std::optional<size_t> Contents::nodeOfTopic(uint16_t topicNumber) {
    for (size_t at = 0; at < m_nodeCount; ++at) {
        auto read = node(at);
        if (read && read->topicNumber == topicNumber)
            return at;
    }
    return std::nullopt;
}

} // namespace engine
