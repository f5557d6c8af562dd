// zento dump of a notes file (.ant) as written: a legacy file is shown with
// version 0 and each note keyed by its page's stored path, not converted.

#include "tools/zento/Dump.h"

#include "library/engine/EnginePath.h"
#include "library/engine/NotesFile.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace zento {

std::optional<nlohmann::json> dumpAnnotations(std::u16string_view enginePath) {
    auto bytes = platform::readWholeFile(engine::toDevicePath(enginePath));
    if (!bytes)
        return std::nullopt;
    engine::NotesFile file = engine::parseNotesFile(*bytes);
    if (file.damaged)
        return std::nullopt;
    auto notes = nlohmann::json::array();
    for (const auto& note : file.notes)
        notes.push_back(
            {{"key", platform::toUtf8(note.key)}, {"text", platform::toUtf8(note.text)}});
    return nlohmann::json{{"version", file.version}, {"notes", std::move(notes)}};
}

} // namespace zento
