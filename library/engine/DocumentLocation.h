// Document locations: the small objects that name a page or file, kept in the
// bookmark, history and topic-cache files. A FileLocation is a file by its
// '/'-separated path; a TitleLocation is a page of a title and also carries
// the base name of the title it belongs to.
//
// Serialized form (little-endian, text UTF-16 with a zero terminator):
//
//   FileLocation   path, terminator       (path length + 1) x 2 bytes
//                  kind                   4 bytes
//   TitleLocation  the above, then
//                  title name, terminator (name length + 1) x 2 bytes
//
// A location without a path is written with a lone terminator, so that a
// reader always finds a path before the kind.
#pragma once

#include "library/engine/UserFileBytes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The class selector written before a location in the user files, and the
// kind a location of each class carries.
enum class LocationClass : uint32_t { File = 0, Title = 1 };

class FileLocation {
public:
    FileLocation() = default;
    explicit FileLocation(std::u16string path, uint32_t kind = 0)
        : m_path(std::move(path)), m_kind(kind) {}
    virtual ~FileLocation() = default;

    virtual std::unique_ptr<FileLocation> clone() const;
    virtual void serialize(Bytes& out) const;
    // Reads this location at the cursor; false (with the location and the
    // cursor unchanged) when the bytes end early.
    virtual bool deserialize(ByteReader& reader);
    virtual size_t serializedSize() const;
    virtual LocationClass locationClass() const { return LocationClass::File; }
    // Whether other names the same file: paths equal once a leading '/' is
    // ignored on either side.
    virtual bool isSamePlace(const FileLocation& other) const;

    const std::u16string& path() const { return m_path; }
    uint32_t kind() const { return m_kind; }

protected:
    std::u16string m_path;
    uint32_t m_kind = 0;
};

class TitleLocation : public FileLocation {
public:
    TitleLocation() : FileLocation({}, 1) {}
    TitleLocation(std::u16string path, std::u16string titleName)
        : FileLocation(std::move(path), 1), m_titleName(std::move(titleName)) {}

    std::unique_ptr<FileLocation> clone() const override;
    void serialize(Bytes& out) const override;
    bool deserialize(ByteReader& reader) override;
    size_t serializedSize() const override;
    LocationClass locationClass() const override { return LocationClass::Title; }
    // The same page: paths equal exactly, title names equal without regard
    // to case. A plain file location is never the same page.
    bool isSamePlace(const FileLocation& other) const override;

    const std::u16string& titleName() const { return m_titleName; }

private:
    std::u16string m_titleName;
};

// An empty location of the class a user file names; none for an unknown class.
std::unique_ptr<FileLocation> makeLocation(uint32_t locationClass);

} // namespace engine
