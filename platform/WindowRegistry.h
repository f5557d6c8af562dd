// The window classes and windows of this process.
//
// Handles are (pid << 32) | (counter << 1): unique on the device while the
// process lives, even, and naming their process, so a handle that arrives
// from anywhere is checked against the process before anything else.
// Every record is reached under one mutex; procedures are copied out and
// called with the mutex released, since they re-enter the window calls.
#pragma once

#include "platform/DisplayList.h"
#include "platform/MessageQueue.h"
#include "platform/UniqueFd.h"
#include "platform/Window.h"
#include "platform/WindowObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

struct WindowRecord {
    WindowHandle handle = 0;
    std::u16string className;
    WindowProcedure procedure;
    std::u16string title;
    uint32_t style = 0;
    Rect rect;
    WindowHandle parent = 0;
    WindowHandle owner = 0; // pop-ups: the top-level window they belong to
    std::vector<WindowHandle> children;
    int controlId = 0;
    bool destroying = false;
    std::shared_ptr<MessageQueue> queue; // of the thread that created it
    UniqueFd listener;                   // top-level windows: the station socket
    std::shared_ptr<WindowObject> object;
    std::shared_ptr<const DisplayList> painted; // what its last WM_PAINT drew
    bool needsPaint = false;
};

// A top-level window's station socket, as its thread's loop polls it.
struct ListeningWindow {
    WindowHandle handle = 0;
    int socket = -1;
};

// What the caller needs to call a window's procedure.
struct ProcedureTarget {
    WindowProcedure procedure;
    std::u16string className;
    bool topLevel = false;
};

class WindowRegistry {
public:
    static WindowRegistry& the();

    // The same window whichever form of its handle arrives; 0 for a handle
    // that cannot be one.
    static WindowHandle canonical(WindowHandle);
    static int processOf(WindowHandle handle) { return static_cast<int>(handle >> 32); }
    static bool belongsToThisProcess(WindowHandle);

    bool registerClass(WindowClass);
    std::optional<WindowClass> findClass(std::u16string_view name);

    WindowHandle newHandle();
    void add(WindowRecord);
    // Takes the record out, unlinking it from its parent.
    std::optional<WindowRecord> remove(WindowHandle);

    bool contains(WindowHandle);
    std::optional<ProcedureTarget> procedureTarget(WindowHandle);
    std::shared_ptr<MessageQueue> queueOf(WindowHandle);
    std::vector<WindowHandle> childrenOf(WindowHandle);
    std::vector<ListeningWindow> listenersOf(const MessageQueue&);
    // The pop-ups a window owns, oldest first.
    std::vector<WindowHandle> ownedBy(WindowHandle owner);
    // A window of the queue's thread waiting for WM_PAINT, its mark taken
    // off (a loop that does not dispatch the WM_PAINT is not asked again),
    // or 0.
    WindowHandle takeWindowNeedingPaint(const MessageQueue&);

    // Forgets the windows of a thread that has ended, without messages (their
    // procedures may use what the thread has freed), and takes the top-level
    // ones out of the window station, so no process waits on them.
    void forgetWindowsOf(const MessageQueue&);

    // Runs change on the record under the lock; false when there is none.
    template <typename Change> bool change(WindowHandle handle, Change&& change) {
        std::lock_guard lock(m_mutex);
        auto found = m_windows.find(handle);
        if (found == m_windows.end())
            return false;
        change(found->second);
        return true;
    }

private:
    WindowRegistry();
    static void lockBeforeFork();
    static void unlockInParent();
    static void resetInChild();

    std::mutex m_mutex;
    std::map<std::u16string, WindowClass> m_classes; // by lower-case name
    std::map<WindowHandle, WindowRecord> m_windows;
    uint32_t m_counter = 0;
};

} // namespace platform
