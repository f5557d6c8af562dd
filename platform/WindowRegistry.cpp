// The window classes and windows of this process (see WindowRegistry.h).

#include "platform/WindowRegistry.h"

#include "platform/Text.h"
#include "platform/WindowStation.h"

#include <algorithm>
#include <pthread.h>

namespace platform {

namespace {
// Made when the library loads, so its fork handlers are in place before any
// fork of a process that uses windows.
[[maybe_unused]] const bool g_registryReady = (WindowRegistry::the(), true);
} // namespace

// The registry is made on the heap and never deleted, so no destructor runs at exit while other
// threads or fork handlers may still reach it.
WindowRegistry& WindowRegistry::the() {
    static WindowRegistry* registry = new WindowRegistry; // lives until exit, never destroyed
    return *registry;
}

// The handlers are registered once: the constructor runs only from the() and g_registryReady calls
// it when the library loads.
WindowRegistry::WindowRegistry() {
    ::pthread_atfork(lockBeforeFork, unlockInParent, resetInChild);
}

// A fork copies the registry of the forking process: the child starts with
// no windows (their sockets and queues belong to the parent), a queue of its
// own, and a mutex nobody holds.
void WindowRegistry::lockBeforeFork() {
    // Holding the mutex across fork() means the child never copies records in the middle of
    // another thread's change.
    the().m_mutex.lock();
}

void WindowRegistry::unlockInParent() {
    the().m_mutex.unlock();
}

void WindowRegistry::resetInChild() {
    auto& registry = the();
    // Classes and the counter survive into the child; only the windows are dropped. In the child
    // only the forking thread exists, and it took the lock before the fork, so it can unlock it
    // here.
    registry.m_windows.clear();
    registry.m_mutex.unlock();
    MessageQueue::replaceCurrentAfterFork();
}

// The low bit is cleared, so both forms of a handle name one window. For example, (7 << 32) | 5
// becomes (7 << 32) | 4, which is kept because its pid is 7 and its low half is non-zero. A pid of
// 0, or a negative one from a set top bit, gives 0.
WindowHandle WindowRegistry::canonical(WindowHandle handle) {
    handle &= ~WindowHandle(1);
    int pid = processOf(handle);
    if (pid <= 0 || (handle & 0xFFFFFFFFu) == 0)
        return 0;
    return handle;
}

bool WindowRegistry::belongsToThisProcess(WindowHandle handle) {
    return processOf(handle) == ::getpid();
}

// Names are keyed in lower case, so registering "Edit" after "edit" returns false and the first
// class stays.
bool WindowRegistry::registerClass(WindowClass windowClass) {
    if (windowClass.name.empty())
        return false;
    std::lock_guard lock(m_mutex);
    auto key = lowerCase(windowClass.name);
    return m_classes.emplace(std::move(key), std::move(windowClass)).second;
}

// A copy is returned so the caller can use the class after the lock is released.
std::optional<WindowClass> WindowRegistry::findClass(std::u16string_view name) {
    std::lock_guard lock(m_mutex);
    auto found = m_classes.find(lowerCase(name));
    if (found == m_classes.end())
        return std::nullopt;
    return found->second;
}

WindowHandle WindowRegistry::newHandle() {
    std::lock_guard lock(m_mutex);
    // The counter stays within 31 bits and skips 0, so the low half of a handle is even and never
    // 0. For example, counter 3 in pid 100 gives (100 << 32) | 6; after 0x7FFFFFFF the counter
    // goes back to 1.
    m_counter = (m_counter + 1) & 0x7FFFFFFF;
    if (m_counter == 0)
        m_counter = 1;
    return (static_cast<WindowHandle>(::getpid()) << 32) | (WindowHandle(m_counter) << 1);
}

void WindowRegistry::add(WindowRecord record) {
    std::lock_guard lock(m_mutex);
    // The window is linked only to a parent that is already recorded.
    if (record.parent)
        if (auto parent = m_windows.find(record.parent); parent != m_windows.end())
            parent->second.children.push_back(record.handle);
    m_windows.emplace(record.handle, std::move(record));
}

// The record is handed back, so its object and socket are released by the caller after the lock is
// let go. The removed window's children keep their parent field.
std::optional<WindowRecord> WindowRegistry::remove(WindowHandle handle) {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(handle);
    if (found == m_windows.end())
        return std::nullopt;
    WindowRecord record = std::move(found->second);
    m_windows.erase(found);
    if (auto parent = m_windows.find(record.parent); parent != m_windows.end())
        std::erase(parent->second.children, handle);
    return record;
}

bool WindowRegistry::contains(WindowHandle handle) {
    std::lock_guard lock(m_mutex);
    return m_windows.contains(handle);
}

std::optional<ProcedureTarget> WindowRegistry::procedureTarget(WindowHandle handle) {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(handle);
    if (found == m_windows.end())
        return std::nullopt;
    const WindowRecord& record = found->second;
    // A window counts as top-level exactly when it has no parent.
    return ProcedureTarget{record.procedure, record.className, record.parent == 0};
}

std::shared_ptr<MessageQueue> WindowRegistry::queueOf(WindowHandle handle) {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(handle);
    return found == m_windows.end() ? nullptr : found->second.queue;
}

std::vector<WindowHandle> WindowRegistry::childrenOf(WindowHandle handle) {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(handle);
    return found == m_windows.end() ? std::vector<WindowHandle>{} : found->second.children;
}

void WindowRegistry::forgetWindowsOf(const MessageQueue& queue) {
    std::vector<WindowRecord> forgotten;
    {
        std::lock_guard lock(m_mutex);
        for (auto item = m_windows.begin(); item != m_windows.end();) {
            // Records are moved out under the lock. Station removal, which takes a file lock, and
            // the records' destruction both happen after the lock is released.
            if (item->second.queue.get() != &queue) {
                ++item;
                continue;
            }
            forgotten.push_back(std::move(item->second));
            item = m_windows.erase(item);
        }
    }
    for (const WindowRecord& record : forgotten)
        if (record.listener)
            WindowStation::current().remove(record.handle);
}

std::vector<WindowHandle> WindowRegistry::ownedBy(WindowHandle owner) {
    std::lock_guard lock(m_mutex);
    std::vector<WindowHandle> owned;
    // An owner of 0 yields an empty list.
    for (const auto& [handle, record] : m_windows)
        if (owner && record.owner == owner)
            owned.push_back(handle);
    // Handles count up as windows are made, so their order is the age.
    std::sort(owned.begin(), owned.end(),
              [](WindowHandle a, WindowHandle b) { return (a & 0xFFFFFFFF) < (b & 0xFFFFFFFF); });
    return owned;
}

WindowHandle WindowRegistry::takeWindowNeedingPaint(const MessageQueue& queue) {
    std::lock_guard lock(m_mutex);
    // The lowest handle in map order is taken first. A window being destroyed keeps its mark.
    for (auto& [handle, record] : m_windows)
        if (record.needsPaint && record.queue.get() == &queue && !record.destroying) {
            record.needsPaint = false;
            return handle;
        }
    return 0;
}

std::vector<ListeningWindow> WindowRegistry::listenersOf(const MessageQueue& queue) {
    std::lock_guard lock(m_mutex);
    std::vector<ListeningWindow> listening;
    for (const auto& [handle, record] : m_windows)
        if (record.queue.get() == &queue && record.listener)
            listening.push_back({handle, record.listener.get()});
    return listening;
}

} // namespace platform
