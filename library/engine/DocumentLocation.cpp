// File and title locations: cloning, comparison and their serialized form.

#include "library/engine/DocumentLocation.h"

#include "platform/Text.h"

namespace engine {

namespace {

// Removes at most one leading '/'.
std::u16string_view withoutLeadingSlash(std::u16string_view path) {
    return !path.empty() && path.front() == u'/' ? path.substr(1) : path;
}

} // namespace

std::unique_ptr<FileLocation> FileLocation::clone() const {
    return std::make_unique<FileLocation>(*this);
}

void FileLocation::serialize(Bytes& out) const {
    appendWideString(out, m_path);
    appendU32LE(out, m_kind);
}

// Members are assigned only after both the path and the kind have been read. On failure the cursor
// goes back to start.
bool FileLocation::deserialize(ByteReader& reader) {
    size_t start = reader.position();
    auto path = readWideString(reader);
    auto kind = path ? reader.readU32LE() : std::nullopt;
    if (!kind) {
        reader.seek(start);
        return false;
    }
    m_path = std::move(*path);
    m_kind = *kind;
    return true;
}

// The path and its terminator take (n + 1) x 2 bytes, and the kind takes 4 more, which sums to (n
// + 3) x 2. For example, a 10-unit path takes 26 bytes.
size_t FileLocation::serializedSize() const {
    return (m_path.size() + 3) * 2;
}

bool FileLocation::isSamePlace(const FileLocation& other) const {
    return withoutLeadingSlash(m_path) == withoutLeadingSlash(other.m_path);
}

std::unique_ptr<FileLocation> TitleLocation::clone() const {
    return std::make_unique<TitleLocation>(*this);
}

void TitleLocation::serialize(Bytes& out) const {
    FileLocation::serialize(out);
    appendWideString(out, m_titleName);
}

bool TitleLocation::deserialize(ByteReader& reader) {
    size_t start = reader.position();
    FileLocation read;
    // The location is read into a temporary, so this one stays unchanged when the title name is
    // missing. The seek below also undoes the part the base class has already read.
    auto titleName = read.deserialize(reader) ? readWideString(reader) : std::nullopt;
    if (!titleName) {
        reader.seek(start);
        return false;
    }
    m_path = read.path();
    m_kind = read.kind();
    m_titleName = std::move(*titleName);
    return true;
}

// For example, a 10-unit path and a 5-unit title name give 26 + 12 = 38 bytes.
size_t TitleLocation::serializedSize() const {
    return FileLocation::serializedSize() + (m_titleName.size() + 1) * 2;
}

bool TitleLocation::isSamePlace(const FileLocation& other) const {
    // The class is checked first, so the static_cast below only sees a TitleLocation.
    if (other.locationClass() != LocationClass::Title)
        return false;
    const auto& page = static_cast<const TitleLocation&>(other);
    return m_path == page.m_path && platform::equalsIgnoringCase(m_titleName, page.m_titleName);
}

std::unique_ptr<FileLocation> makeLocation(uint32_t locationClass) {
    switch (static_cast<LocationClass>(locationClass)) {
    case LocationClass::File:
        return std::make_unique<FileLocation>();
    case LocationClass::Title:
        return std::make_unique<TitleLocation>();
    }
    // A class value outside the enum falls out of the switch and gives nullptr.
    return nullptr;
}

} // namespace engine
