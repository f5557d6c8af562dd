// Windows: creation and destruction, the device's top-level windows, and
// what a window says of itself. Windows of this process are in the
// WindowRegistry; top-level windows are also in the device's WindowStation,
// through which another process's window is found and steered.

#include "platform/LocalSocket.h"
#include "platform/MessagePump.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/StationConnection.h"
#include "platform/Text.h"
#include "platform/WindowRegistry.h"
#include "platform/WindowStation.h"

#include <unistd.h>

namespace platform {

namespace {

WindowRegistry& registry() {
    return WindowRegistry::the();
}

// A handle of this process that names one of its windows, else 0.
WindowHandle localWindow(WindowHandle handle) {
    handle = WindowRegistry::canonical(handle);
    return handle && WindowRegistry::belongsToThisProcess(handle) && registry().contains(handle)
               ? handle
               : 0;
}

// A handle of another process, else 0.
WindowHandle remoteWindow(WindowHandle handle) {
    handle = WindowRegistry::canonical(handle);
    return handle && !WindowRegistry::belongsToThisProcess(handle) ? handle : 0;
}

bool askRemote(station::RequestKind kind, WindowHandle window, uint32_t value,
               std::u16string text = {}) {
    station::Request request{kind, {window, value, 0, 0}, std::move(text)};
    auto deadline = std::chrono::steady_clock::now() + kRemoteChangeLimit;
    return station::ask(request, deadline).value_or(0) != 0;
}

// Makes the station socket and entry of a new top-level window; false when
// the device already has a window of its class.
bool enterStation(WindowRecord& record) {
    auto station = WindowStation::current();
    if (!station.makeFolder())
        return false;
    record.listener = listenAt(station.socketPath(record.handle));
    if (!record.listener)
        return false;
    StationEntry entry{record.handle, ::getpid(), processStartTime(::getpid()).value_or(0),
                       record.className, record.title};
    if (station.add(entry))
        return true;
    record.listener.reset();
    std::error_code ignored;
    std::filesystem::remove(station.socketPath(record.handle), ignored);
    return false;
}

WindowHandle topLevelAncestor(WindowHandle window) {
    for (WindowHandle parent = parentWindow(window); parent; parent = parentWindow(window))
        window = parent;
    return window;
}

WindowDescription describeLocal(WindowHandle window) {
    WindowDescription description;
    registry().change(window, [&](const WindowRecord& record) {
        description = {record.handle,    record.className,
                       record.title,     record.style,
                       record.rect,      (record.style & WS_VISIBLE) != 0,
                       record.controlId, {}};
    });
    for (WindowHandle child : registry().childrenOf(window))
        description.children.push_back(describeLocal(child));
    return description;
}

} // namespace

bool registerWindowClass(WindowClass windowClass) {
    return registry().registerClass(std::move(windowClass));
}

WindowHandle createWindow(const WindowCreation& creation) {
    auto windowClass = registry().findClass(creation.className);
    WindowHandle parent = creation.parent ? localWindow(creation.parent) : 0;
    if (!windowClass || (creation.parent && !parent))
        return 0;
    WindowRecord record;
    record.handle = registry().newHandle();
    record.className = windowClass->name;
    record.procedure = windowClass->procedure;
    record.title = creation.title;
    record.style = creation.style;
    record.rect = creation.rect;
    record.parent = parent;
    record.controlId = creation.controlId;
    record.queue = MessageQueue::current();
    if (!parent && !enterStation(record))
        return 0;
    WindowHandle window = record.handle;
    registry().add(std::move(record));
    if (callProcedure(window, WM_CREATE, 0, 0) == -1) {
        destroyWindow(window);
        return 0;
    }
    if (!parent && (creation.style & WS_VISIBLE) && isWindow(window))
        WindowStation::current().setForeground(window);
    return window;
}

bool destroyWindow(WindowHandle window) {
    window = localWindow(window);
    if (!window || registry().queueOf(window) != MessageQueue::current())
        return false;
    bool alreadyGoing = false;
    registry().change(window, [&](WindowRecord& record) {
        alreadyGoing = std::exchange(record.destroying, true);
    });
    if (alreadyGoing)
        return false;
    for (WindowHandle child : registry().childrenOf(window))
        destroyWindow(child);
    callProcedure(window, WM_DESTROY, 0, 0);
    auto queue = MessageQueue::current();
    queue->killTimersOf(window);
    queue->removePostedFor(window);
    auto record = registry().remove(window);
    if (record && !record->parent)
        WindowStation::current().remove(window);
    return true;
}

bool isWindow(WindowHandle window) {
    if (localWindow(window))
        return true;
    window = remoteWindow(window);
    return window && WindowStation::current().liveEntry(window).has_value();
}

WindowHandle findWindow(std::optional<std::u16string_view> className,
                        std::optional<std::u16string_view> title) {
    for (const StationEntry& entry : WindowStation::current().liveEntries()) {
        if (className && !equalsIgnoringCase(entry.className, *className))
            continue;
        if (title && entry.title != *title)
            continue;
        return entry.handle;
    }
    return 0;
}

std::vector<StationWindow> stationWindows() {
    std::vector<StationWindow> windows;
    for (const StationEntry& entry : WindowStation::current().liveEntries())
        windows.push_back({entry.handle, entry.className, entry.title, entry.pid});
    return windows;
}

bool showWindow(WindowHandle window, ShowCommand command) {
    if (WindowHandle remote = remoteWindow(window))
        return askRemote(station::RequestKind::Show, remote, static_cast<uint32_t>(command));
    window = localWindow(window);
    if (!window)
        return false;
    bool visible = command != ShowCommand::Hide;
    registry().change(window, [&](WindowRecord& record) {
        record.style = visible ? record.style | WS_VISIBLE : record.style & ~WS_VISIBLE;
    });
    return true;
}

bool setForegroundWindow(WindowHandle window) {
    if (WindowHandle local = localWindow(window))
        window = topLevelAncestor(local);
    else
        window = remoteWindow(window);
    return window && WindowStation::current().setForeground(window);
}

WindowHandle foregroundWindow() {
    return WindowStation::current().foreground();
}

bool setWindowText(WindowHandle window, std::u16string_view text) {
    if (WindowHandle remote = remoteWindow(window))
        return askRemote(station::RequestKind::SetText, remote, 0, std::u16string(text));
    window = localWindow(window);
    if (!window)
        return false;
    bool topLevel = false;
    registry().change(window, [&](WindowRecord& record) {
        record.title = text;
        topLevel = record.parent == 0;
    });
    if (topLevel)
        WindowStation::current().update(window, [&](StationEntry& entry) { entry.title = text; });
    return true;
}

std::u16string windowText(WindowHandle window) {
    std::u16string title;
    if (WindowHandle local = localWindow(window))
        registry().change(local, [&](const WindowRecord& record) { title = record.title; });
    else if (WindowHandle remote = remoteWindow(window))
        if (auto entry = WindowStation::current().liveEntry(remote))
            title = entry->title;
    return title;
}

std::u16string windowClassName(WindowHandle window) {
    std::u16string name;
    if (WindowHandle local = localWindow(window))
        registry().change(local, [&](const WindowRecord& record) { name = record.className; });
    else if (WindowHandle remote = remoteWindow(window))
        if (auto entry = WindowStation::current().liveEntry(remote))
            name = entry->className;
    return name;
}

WindowHandle parentWindow(WindowHandle window) {
    WindowHandle parent = 0;
    if (WindowHandle local = localWindow(window))
        registry().change(local, [&](const WindowRecord& record) { parent = record.parent; });
    return parent;
}

bool moveWindow(WindowHandle window, const Rect& rect) {
    window = localWindow(window);
    bool resized = false;
    if (!window || !registry().change(window, [&](WindowRecord& record) {
            resized = record.rect.width != rect.width || record.rect.height != rect.height;
            record.rect = rect;
        }))
        return false;
    if (resized)
        sendMessage(window, WM_SIZE, 0,
                    (int64_t(rect.height & 0xFFFF) << 16) | (rect.width & 0xFFFF));
    return true;
}

std::optional<WindowDescription> describeWindow(WindowHandle window) {
    window = localWindow(window);
    if (!window)
        return std::nullopt;
    return describeLocal(window);
}

int64_t defaultWindowProcedure(WindowHandle window, uint32_t message, int64_t wParam,
                               int64_t lParam) {
    if (message == WM_CLOSE)
        destroyWindow(window);
    return 0;
}

} // namespace platform
