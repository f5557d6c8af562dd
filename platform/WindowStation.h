// The window station: what every process of the device knows of the
// top-level windows. It lives in the folder "station" of the device's hidden
// state folder:
//
//   station/lock           flock()ed for every look or change, so changes of
//                          several processes never interleave
//   station/windows.json   the table: {"foreground": HANDLE, "recent":
//                          [HANDLE, ...] (brought forward, latest last),
//                          "windows": [{"handle", "pid", "started",
//                          "class", "title"}]}, replaced whole by rename
//   station/HANDLE.sock    one listening socket per top-level window, served
//                          by the loop of the thread that owns the window
//
// An entry whose process is gone, or whose socket is gone or refuses
// connections, is dead: whoever notices removes it. The process is known by
// its id and its start time together, so an id that a new process has
// taken over does not keep the entry of a dead one alive. At most one live
// entry per class (compared without regard to case) exists, which is how
// the device keeps one top-level window of a class; classes beginning with
// '#' (message boxes and dialogs without an owner) are exempt.
#pragma once

#include "platform/Window.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct StationEntry {
    WindowHandle handle = 0;
    int pid = 0;
    uint64_t started = 0; // processStartTime(pid) when the window was made
    std::u16string className;
    std::u16string title;
};

class WindowStation {
public:
    // The station of Device::current().
    static WindowStation current();
    // Makes the station's folder when missing; the first window needs it.
    bool makeFolder() const;

    std::filesystem::path socketPath(WindowHandle) const;

    // Adds the entry unless a live window of its class exists (then false).
    bool add(const StationEntry&);
    // Removes the entry and its socket file; clears the foreground when it was.
    void remove(WindowHandle);
    // Changes a live entry; false when there is none.
    bool update(WindowHandle, const std::function<void(StationEntry&)>&);

    std::vector<StationEntry> liveEntries() const;
    std::optional<StationEntry> liveEntry(WindowHandle) const;

    // The device remembers the order in which windows were brought forward:
    // when the foreground window goes, the one before it comes back.
    bool setForeground(WindowHandle);
    WindowHandle foreground() const;
    // Brings forward the window that was in front before the current one
    // (the shell's "back to the previous program"); 0 when there is none.
    WindowHandle bringPreviousForward();

private:
    explicit WindowStation(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    std::filesystem::path m_folder;
};

} // namespace platform
