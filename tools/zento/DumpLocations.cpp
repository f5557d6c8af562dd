// zento dump of a bookmark (.bmk) or history (.hty) file: every item with its
// location, exactly as stored (duplicates and all).

#include "tools/zento/Dump.h"

#include "library/engine/EnginePath.h"
#include "library/engine/UserItemsFile.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace zento {

// Reads the leading 32-bit little-endian item count from the raw bytes first. A count of zero
// answers an empty list without calling readUserItems. Each item is a wide name followed by a
// location, and "title" is filled only for title locations.
std::optional<nlohmann::json> dumpLocations(std::u16string_view enginePath) {
    auto bytes = platform::readWholeFile(engine::toDevicePath(enginePath));
    auto count = bytes ? engine::ByteReader(*bytes).readU32LE() : std::nullopt;
    if (!count)
        return std::nullopt;
    auto items = nlohmann::json::array();
    if (*count == 0)
        return nlohmann::json{{"items", std::move(items)}};
    auto file = engine::readUserItems(enginePath);
    // A non-zero stored count that comes back from readUserItems as zero items is treated as
    // unreadable.
    if (!file || file->count == 0)
        return std::nullopt;
    engine::ByteReader reader(file->data);
    for (uint32_t i = 0; i < file->count; ++i) {
        auto name = engine::readWideString(reader);
        auto location = name ? engine::readLocation(reader) : nullptr;
        if (!location)
            return std::nullopt;
        // The cast is null for any location that is not a TitleLocation, so "title" becomes null.
        auto* page = dynamic_cast<const engine::TitleLocation*>(location.get());
        items.push_back(
            {{"name", platform::toUtf8(*name)},
             {"kind", location->kind()},
             {"path", platform::toUtf8(location->path())},
             {"title", page ? nlohmann::json(platform::toUtf8(page->titleName())) : nullptr}});
    }
    return nlohmann::json{{"items", std::move(items)}};
}

} // namespace zento
