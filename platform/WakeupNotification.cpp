// The device's wake-up notification. A registration is an empty file in
// station/wakeup named by the event name of its application
// "\\.\Notifications\NamedEvents\<name>"; wake-up signals the named event of
// every registration.

#include "platform/Event.h"

#include "platform/StationNames.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::u16string_view kNamedEventsPrefix = u"\\\\.\\Notifications\\NamedEvents\\";

std::optional<std::filesystem::path> registrationPath(std::u16string_view application) {
    if (!startsWithIgnoringCase(application, kNamedEventsPrefix))
        return std::nullopt;
    auto fileName = stationFileName(application.substr(kNamedEventsPrefix.size()));
    if (!fileName)
        return std::nullopt;
    return stationFolder("wakeup") / *fileName;
}

} // namespace

bool registerWakeupNotification(std::u16string_view application) {
    auto path = registrationPath(application);
    if (!path)
        return false;
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool clearWakeupNotification(std::u16string_view application) {
    auto path = registrationPath(application);
    std::error_code ignored;
    return path && std::filesystem::remove(*path, ignored);
}

int signalWakeup() {
    int signalled = 0;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(stationFolder("wakeup"), error))
        if (auto name = nameOfStationFile(file.path().filename().string()))
            signalled += NamedEvent::signal(*name) ? 1 : 0;
    return signalled;
}

} // namespace platform
