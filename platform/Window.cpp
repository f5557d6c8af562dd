// Windows: creation and destruction, the device's top-level windows, and
// what a window says of itself. Windows of this process are in the
// WindowRegistry; top-level windows are also in the device's WindowStation,
// through which another process's window is found and steered.

#include "platform/ChangeNotice.h"
#include "platform/LocalSocket.h"
#include "platform/MessagePump.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/ScreenLayout.h"
#include "platform/StationConnection.h"
#include "platform/Text.h"
#include "platform/WindowRegistry.h"
#include "platform/WindowStation.h"

#include <algorithm>
#include <unistd.h>

namespace platform {

namespace {

WindowRegistry& registry() {
    return WindowRegistry::the();
}

// A handle of this process that names one of its windows, else 0.
WindowHandle localWindow(WindowHandle handle) {
    // Each test runs on the canonical handle, so both forms of a handle answer alike.
    handle = WindowRegistry::canonical(handle);
    // A handle must be nonzero, of this process and still registered, so a destroyed window of
    // this process gives 0.
    return handle && WindowRegistry::belongsToThisProcess(handle) && registry().contains(handle)
               ? handle
               : 0;
}

// A handle of another process, else 0.
WindowHandle remoteWindow(WindowHandle handle) {
    handle = WindowRegistry::canonical(handle);
    // This does not check that the window still exists; isWindow checks the station entry, and
    // askRemote depends on the answer.
    return handle && !WindowRegistry::belongsToThisProcess(handle) ? handle : 0;
}

bool askRemote(station::RequestKind kind, WindowHandle window, uint32_t value,
               std::u16string_view text = {}) {
    // The window and value travel in the request, and the text as its payload.
    station::Request request{kind, {window, value, 0, 0}, station::textPayload(text)};
    auto deadline = std::chrono::steady_clock::now() + kRemoteChangeLimit;
    auto answer = station::ask(request, deadline);
    // False when no answer comes within kRemoteChangeLimit, or when the other process answers 0.
    return answer && answer->result != 0;
}

// Makes the station socket and entry of a new top-level window; false when
// the device already has a window of its class.
bool enterStation(WindowRecord& record) {
    // The steps run in order: station folder, listening socket, then entry. When the entry is
    // refused, the listener is dropped and its socket file removed, so a failed creation leaves
    // nothing in the station.
    auto station = WindowStation::current();
    if (!station.makeFolder())
        return false;
    record.listener = listenAt(station.socketPath(record.handle));
    if (!record.listener)
        return false;
    // The entry carries handle, pid, process start time (0 when unknown), class and title, which
    // findWindow and stationWindows read back.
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
    // Climbs through parentWindow until it gives 0; a window without a parent answers itself.
    for (WindowHandle parent = parentWindow(window); parent; parent = parentWindow(window))
        window = parent;
    return window;
}

// A top-level window or pop-up placed where it did not say: the work area.
Rect placedRect(const WindowCreation& creation) {
    // Each field is settled on its own. A child's default fields become 0.
    Rect rect = creation.rect;
    if (creation.parent)
        return Rect{rect.x == kDefaultPosition ? 0 : rect.x,
                    rect.y == kDefaultPosition ? 0 : rect.y,
                    rect.width == kDefaultPosition ? 0 : rect.width,
                    rect.height == kDefaultPosition ? 0 : rect.height};
    // A top-level window or pop-up takes each default field from the work area. For example, x =
    // 10 with the rest default gives x 10 with the work area's y, width and height; the width is
    // not reduced by x.
    Rect work = screenLayout().workArea;
    return Rect{rect.x == kDefaultPosition ? work.x : rect.x,
                rect.y == kDefaultPosition ? work.y : rect.y,
                rect.width == kDefaultPosition ? work.width : rect.width,
                rect.height == kDefaultPosition ? work.height : rect.height};
}

// The owner a pop-up may have: a top-level window of this thread.
WindowHandle popupOwner(WindowHandle owner) {
    // The owner must be a window of this process. Going through rootWindow turns a child or pop-up
    // given as owner into its top-level window.
    owner = localWindow(owner);
    if (!owner)
        return 0;
    owner = rootWindow(owner);
    // An owner served by another thread's queue gives 0, which makes createWindow fail.
    return registry().queueOf(owner) == MessageQueue::current() ? owner : 0;
}

WindowDescription describeLocal(WindowHandle window) {
    WindowDescription description;
    registry().change(window, [&](const WindowRecord& record) {
        description = {record.handle,    record.className,
                       record.title,     record.style,
                       record.rect,      (record.style & WS_VISIBLE) != 0,
                       record.controlId, {}};
    });
    // Recurses over the whole subtree, keeping childrenOf's order.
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
    // The owner is only looked at when there is no parent; a window with a parent ignores it.
    WindowHandle owner = !parent && creation.owner ? popupOwner(creation.owner) : 0;
    // Fails on an unknown class, a parent that is not a local window, or an owner given but not
    // usable.
    if (!windowClass || (creation.parent && !parent) || (creation.owner && !parent && !owner))
        return 0;
    WindowRecord record;
    record.handle = registry().newHandle();
    record.className = windowClass->name;
    record.procedure = windowClass->procedure;
    record.title = creation.title;
    record.style = creation.style;
    record.rect = placedRect(creation);
    record.parent = parent;
    record.owner = owner;
    record.controlId = creation.controlId;
    record.queue = MessageQueue::current();
    record.needsPaint = true;
    // Only windows with neither parent nor owner enter the station; pop-ups and children do not.
    bool topLevel = !parent && !owner;
    if (topLevel && !enterStation(record))
        return 0;
    WindowHandle window = record.handle;
    // The record is registered before WM_CREATE, so the procedure can already pass the handle to
    // the other calls here.
    registry().add(std::move(record));
    noteWindowChanged();
    CreateParameters parameters{&creation, creation.createParameter};
    // An answer of -1 goes through destroyWindow, so WM_DESTROY is sent and any station entry is
    // removed.
    if (callProcedure(window, WM_CREATE, 0, reinterpret_cast<int64_t>(&parameters)) == -1) {
        destroyWindow(window);
        return 0;
    }
    // isWindow is checked again because the procedure may have destroyed the window during
    // WM_CREATE.
    if (topLevel && (creation.style & WS_VISIBLE) && isWindow(window))
        WindowStation::current().setForeground(window);
    return window;
}

bool destroyWindow(WindowHandle window) {
    window = localWindow(window);
    // Only the thread whose queue serves the window may destroy it.
    if (!window || registry().queueOf(window) != MessageQueue::current())
        return false;
    bool alreadyGoing = false;
    registry().change(window, [&](WindowRecord& record) {
        // The destroying flag makes a nested call for the same window, for example from its
        // WM_DESTROY, answer false instead of running twice.
        alreadyGoing = std::exchange(record.destroying, true);
    });
    if (alreadyGoing)
        return false;
    // Owned pop-ups and then children are destroyed before this window gets WM_DESTROY, so they
    // get theirs first.
    for (WindowHandle popup : registry().ownedBy(window))
        destroyWindow(popup);
    for (WindowHandle child : registry().childrenOf(window))
        destroyWindow(child);
    callProcedure(window, WM_DESTROY, 0, 0);
    auto queue = MessageQueue::current();
    // After WM_DESTROY the window's timers, posted messages, focus and capture are cleared, so no
    // later message names the removed handle.
    queue->killTimersOf(window);
    queue->removePostedFor(window);
    if (queue->focus() == window)
        queue->setFocus(0);
    if (queue->capture() == window)
        queue->setCapture(0);
    auto record = registry().remove(window);
    // The station entry is removed only for a window without parent or owner, the same test
    // createWindow used to add it.
    if (record && !record->parent && !record->owner)
        WindowStation::current().remove(window);
    noteWindowChanged();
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
    // Answers the first match in liveEntries order. The class ignores case, the title must match
    // exactly, and with neither given the first live entry is answered.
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
    // A handle of another process is handed to that process; locally only WS_VISIBLE changes, and
    // the foreground does not.
    if (WindowHandle remote = remoteWindow(window))
        return askRemote(station::RequestKind::Show, remote, static_cast<uint32_t>(command));
    window = localWindow(window);
    if (!window)
        return false;
    bool visible = command != ShowCommand::Hide;
    registry().change(window, [&](WindowRecord& record) {
        record.style = visible ? record.style | WS_VISIBLE : record.style & ~WS_VISIBLE;
        // Showing marks the window for painting; hiding never clears a pending paint.
        record.needsPaint = record.needsPaint || visible;
    });
    noteWindowChanged();
    return true;
}

bool setForegroundWindow(WindowHandle window) {
    // A local child is raised through its top-level ancestor; another process's handle is passed
    // on as it is.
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
        return askRemote(station::RequestKind::SetText, remote, 0, text);
    window = localWindow(window);
    if (!window)
        return false;
    bool topLevel = false;
    registry().change(window, [&](WindowRecord& record) {
        record.title = text;
        topLevel = record.parent == 0;
    });
    // A record without a parent also updates the station entry, so findWindow by title sees the
    // new text.
    if (topLevel)
        WindowStation::current().update(window, [&](StationEntry& entry) { entry.title = text; });
    noteWindowChanged();
    return true;
}

std::u16string windowText(WindowHandle window) {
    std::u16string title;
    // Local windows answer from the registry and remote ones from their live station entry;
    // anything else gives an empty string.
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
    // Only windows of this process report a parent; every other handle gives 0.
    if (WindowHandle local = localWindow(window))
        registry().change(local, [&](const WindowRecord& record) { parent = record.parent; });
    return parent;
}

bool moveWindow(WindowHandle window, const Rect& rect) {
    window = localWindow(window);
    bool resized = false;
    if (!window || !registry().change(window, [&](WindowRecord& record) {
            // needsPaint is set only when the size changes, so a pure move does not ask for
            // painting.
            resized = record.rect.width != rect.width || record.rect.height != rect.height;
            record.rect = rect;
            record.needsPaint = record.needsPaint || resized;
        }))
        return false;
    noteWindowChanged();
    // WM_SIZE packs the width in the low 16 bits and the height above them. For example, 240 × 320
    // gives 0x014000F0.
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

WindowProcedure setWindowProcedure(WindowHandle window, WindowProcedure procedure) {
    WindowProcedure previous;
    registry().change(localWindow(window), [&](WindowRecord& record) {
        // previous stays empty when there is no such window, which is the empty answer Window.h
        // describes.
        previous = std::exchange(record.procedure, std::move(procedure));
    });
    return previous;
}

std::vector<WindowHandle> ownedPopups(WindowHandle topLevel) {
    topLevel = localWindow(topLevel);
    return topLevel ? registry().ownedBy(topLevel) : std::vector<WindowHandle>{};
}

WindowHandle windowOwner(WindowHandle window) {
    WindowHandle owner = 0;
    registry().change(localWindow(window),
                      [&](const WindowRecord& record) { owner = record.owner; });
    return owner;
}

WindowHandle rootWindow(WindowHandle window) {
    window = localWindow(window);
    if (!window)
        return 0;
    window = topLevelAncestor(window);
    WindowHandle owner = windowOwner(window);
    // A pop-up's top-level ancestor is itself, so its owner is answered; otherwise the ancestor
    // is.
    return owner ? owner : window;
}

std::vector<WindowHandle> childWindows(WindowHandle window) {
    return registry().childrenOf(localWindow(window));
}

WindowHandle dialogItem(WindowHandle parent, int id) {
    // Only direct children are searched, and the first match in childrenOf order wins.
    for (WindowHandle child : registry().childrenOf(localWindow(parent)))
        if (controlId(child) == id)
            return child;
    return 0;
}

int controlId(WindowHandle window) {
    int id = 0;
    registry().change(localWindow(window),
                      [&](const WindowRecord& record) { id = record.controlId; });
    return id;
}

uint32_t windowStyle(WindowHandle window) {
    uint32_t style = 0;
    registry().change(localWindow(window),
                      [&](const WindowRecord& record) { style = record.style; });
    return style;
}

bool setWindowStyle(WindowHandle window, uint32_t style) {
    if (!registry().change(localWindow(window),
                           [&](WindowRecord& record) { record.style = style; }))
        return false;
    noteWindowChanged();
    return true;
}

bool isWindowVisible(WindowHandle window) {
    window = localWindow(window);
    if (!window)
        return false;
    // The walk follows parents only, so a pop-up's visibility does not depend on its owner.
    for (; window; window = parentWindow(window))
        if (!(windowStyle(window) & WS_VISIBLE))
            return false;
    return true;
}

bool isWindowEnabled(WindowHandle window) {
    window = localWindow(window);
    return window && !(windowStyle(window) & WS_DISABLED);
}

bool enableWindow(WindowHandle window, bool enable) {
    window = localWindow(window);
    if (!window)
        return false;
    uint32_t style = windowStyle(window);
    // When the state already matches, the answer is true and no WM_ENABLE is sent. For example,
    // enable true on a window without WS_DISABLED gives false == false.
    if (bool(style & WS_DISABLED) == !enable)
        return true;
    setWindowStyle(window, enable ? style & ~WS_DISABLED : style | WS_DISABLED);
    // Focus leaves a window being disabled before it gets WM_ENABLE.
    if (!enable && focusWindow() == window)
        setFocus(0);
    sendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
    return true;
}

Rect windowRect(WindowHandle window) {
    Rect rect;
    registry().change(localWindow(window), [&](const WindowRecord& record) { rect = record.rect; });
    return rect;
}

Rect screenRect(WindowHandle window) {
    Rect rect = windowRect(window);
    // Each ancestor's origin is added, while a top-level rect is already on the screen. For
    // example, a child at (5, 10) in a top-level window at (0, 26) gives (5, 36).
    for (WindowHandle parent = parentWindow(window); parent; parent = parentWindow(parent)) {
        Rect outer = windowRect(parent);
        rect.x += outer.x;
        rect.y += outer.y;
    }
    return rect;
}

Point screenToClient(WindowHandle window, Point point) {
    Rect rect = screenRect(window);
    return {point.x - rect.x, point.y - rect.y};
}

bool setWindowObject(WindowHandle window, std::shared_ptr<WindowObject> object) {
    return registry().change(localWindow(window),
                             [&](WindowRecord& record) { record.object = std::move(object); });
}

std::shared_ptr<WindowObject> windowObject(WindowHandle window) {
    std::shared_ptr<WindowObject> object;
    registry().change(localWindow(window),
                      [&](const WindowRecord& record) { object = record.object; });
    return object;
}

namespace {

// A top-level window follows a change of the screen's size or density to
// the new work area; its children are told (the menu bar moves to the new
// band, the others get WM_SIZE through their parent's layout).
void followScreen(WindowHandle window) {
    // Only top-level windows follow the screen; children and pop-ups return at once.
    if (parentWindow(window) || windowOwner(window))
        return;
    // moveWindow sends WM_SIZE itself when the work area's size differs; then each direct child
    // gets WM_SETTINGCHANGE.
    moveWindow(window, screenLayout().workArea);
    for (WindowHandle child : childWindows(window))
        sendMessage(child, WM_SETTINGCHANGE, 0, 0);
}

} // namespace

// WM_SETTEXT's lParam points to zero-terminated text; WM_GETTEXT's to a
// buffer of wParam units, which gets at most wParam - 1 units and a zero.
int64_t defaultWindowProcedure(WindowHandle window, uint32_t message, int64_t wParam,
                               int64_t lParam) {
    switch (message) {
    case WM_CLOSE:
        // destroyWindow refuses a call from another thread, so WM_CLOSE then leaves the window
        // alone.
        destroyWindow(window);
        return 0;
    case WM_SETTINGCHANGE:
        followScreen(window);
        return 0;
    case WM_SETTEXT:
        // A null lParam answers 0; otherwise the text is read up to its zero and answers 1 when
        // set.
        return lParam && setWindowText(window, reinterpret_cast<const char16_t*>(lParam)) ? 1 : 0;
    case WM_GETTEXTLENGTH:
        // The length is in UTF-16 units, without a terminator.
        return int64_t(windowText(window).size());
    case WM_GETTEXT: {
        // A capacity of zero or less, or no buffer, writes nothing and answers 0.
        if (wParam <= 0 || !lParam)
            return 0;
        std::u16string text = windowText(window);
        // For example, "Notes" with wParam 4 copies "Not", puts the zero at index 3 and answers 3.
        size_t copied = std::min(text.size(), size_t(wParam) - 1);
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        std::copy_n(text.begin(), copied, buffer);
        buffer[copied] = u'\0';
        return int64_t(copied);
    }
    default:
        // Any other message is answered with 0 and nothing is done.
        return 0;
    }
}

} // namespace platform
