// The note of a running screen (see ScreenPresence.h).

#include "platform/ScreenPresence.h"

#include "platform/Device.h"
#include "platform/File.h"
#include "platform/Process.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace platform {

namespace {

std::filesystem::path notePath() {
    return Device::current().stateFolder() / "station" / "screen.json";
}

// None when the file is missing, is not JSON, or lacks any of the three fields with the right
// type, so later get<> calls on a returned note cannot fail on type.
std::optional<nlohmann::json> readNote() {
    std::ifstream in(notePath(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto note = nlohmann::json::parse(text, nullptr, false);
    if (!note.is_object() || !note.contains("pid") || !note["pid"].is_number_integer() ||
        !note.contains("started") || !note["started"].is_number_unsigned() ||
        !note.contains("address") || !note["address"].is_string())
        return std::nullopt;
    return note;
}

} // namespace

bool announceScreen(const std::string& address) {
    std::error_code ignored;
    // A failure to create the folder is ignored here; the write below then fails and reports
    // false.
    std::filesystem::create_directories(notePath().parent_path(), ignored);
    // started falls back to 0 when this process's start time cannot be read.
    nlohmann::json note = {{"pid", ::getpid()},
                           {"started", processStartTime(::getpid()).value_or(0)},
                           {"address", address}};
    std::string text = note.dump() + "\n";
    return writeHostFileReplacing(notePath(), std::as_bytes(std::span(text)));
}

void withdrawScreen() {
    auto note = readNote();
    // Only a note naming this process is removed, so a note left by another screen stays in place.
    if (note && (*note)["pid"].get<int64_t>() == ::getpid()) {
        std::error_code ignored;
        std::filesystem::remove(notePath(), ignored);
    }
}

std::optional<std::string> servingScreen() {
    auto note = readNote();
    if (!note)
        return std::nullopt;
    int64_t pid = (*note)["pid"].get<int64_t>();
    // A pid outside 1..INT32_MAX is rejected before it is narrowed to int.
    if (pid <= 0 || pid > INT32_MAX)
        return std::nullopt;
    auto started = processStartTime(static_cast<int>(pid));
    // A pid alone could now belong to a different process; the recorded start time must also match
    // the live process's start time for the note to count.
    if (!started || *started != (*note)["started"].get<uint64_t>())
        return std::nullopt;
    return (*note)["address"].get<std::string>();
}

} // namespace platform
