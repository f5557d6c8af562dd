// Reading and writing the counted item frame of the bookmark, history and
// topic cache files.

#include "library/engine/UserItemsFile.h"

#include "library/engine/EnginePath.h"
#include "platform/File.h"

#include <algorithm>

namespace engine {

std::optional<UserItems> readUserItems(std::u16string_view enginePath) {
    std::u16string devicePath = toDevicePath(enginePath);
    auto bytes = platform::readWholeFile(devicePath);
    // A missing file answers none. A file that exists but cannot be read answers an empty list
    // that is not whole, so callers can tell the two apart.
    if (!bytes) {
        if (!platform::fileExists(devicePath))
            return std::nullopt;
        return UserItems{0, {}, false};
    }
    ByteReader reader(*bytes);
    auto count = reader.readU32LE();
    // An empty file, or a count of 0, is a sound empty list with no size word, matching what
    // writeUserItems writes. A 2-byte file has no count, so it falls through and gets no dataSize.
    if (bytes->empty() || count == 0u)
        return UserItems{0, {}, true};
    auto dataSize = count ? reader.readU32LE() : std::nullopt;
    if (!dataSize)
        return UserItems{0, {}, false};
    // Reads no more than remains, so a file cut short still yields what it holds. For example, a
    // stated size of 100 with 60 bytes left gives 60 bytes and whole false.
    auto data = *reader.readBytes(std::min<size_t>(*dataSize, reader.remaining()));
    // Bytes left after the data also make the file not whole.
    bool whole = data.size() == *dataSize && reader.atEnd();
    return UserItems{*count, Bytes(data.begin(), data.end()), whole};
}

bool writeUserItems(std::u16string_view enginePath, uint32_t count, const Bytes& data) {
    Bytes file;
    appendU32LE(file, count);
    // With a count of 0 only the count word is written and data is ignored, which is the form
    // readUserItems accepts as empty.
    if (count > 0) {
        appendU32LE(file, static_cast<uint32_t>(data.size()));
        file.insert(file.end(), data.begin(), data.end());
    }
    return platform::writeFileReplacing(toDevicePath(enginePath), file);
}

void appendLocation(Bytes& out, const FileLocation& location) {
    appendU32LE(out, static_cast<uint32_t>(location.locationClass()));
    location.serialize(out);
}

std::unique_ptr<FileLocation> readLocation(ByteReader& reader) {
    size_t start = reader.position();
    auto locationClass = reader.readU32LE();
    // A missing class word gives null without consulting makeLocation.
    auto location = locationClass ? makeLocation(*locationClass) : nullptr;
    if (!location || !location->deserialize(reader)) {
        // Whether the class is unknown or deserialize fails partway, the cursor goes back to the
        // class word.
        reader.seek(start);
        return nullptr;
    }
    return location;
}

} // namespace engine
