// The state of a window that keeps more than a title and a rectangle: every
// control, dialog and pop-up of the platform is a WindowObject attached to
// its window. Its class procedure hands each message to the object, which
// answers it from its state (a widget toolkit's event(), in the handheld's
// message form); describe adds what the object holds to the window's
// description, for the screen and for tests.
//
// Objects are made and used on the thread that owns the window. The window
// keeps its object alive until it is destroyed; a message handler may
// destroy its own window, so an object never relies on living past a call
// it makes.
#pragma once

#include "platform/Window.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace platform {

class WindowObject {
public:
    virtual ~WindowObject() = default;

    // Answers a message sent or dispatched to the window.
    virtual int64_t handleMessage(WindowHandle, uint32_t message, int64_t wParam,
                                  int64_t lParam) = 0;
    // Adds the keys of this kind of window to its description node.
    virtual void describe(WindowHandle window, nlohmann::json& node) const {
        (void)window;
        (void)node;
    }
};

// Attaches an object to a window of this process (replacing any); the
// window holds it until it is destroyed.
bool setWindowObject(WindowHandle, std::shared_ptr<WindowObject>);
std::shared_ptr<WindowObject> windowObject(WindowHandle);

// The object of a window when it is of type T, else null.
template <typename T> std::shared_ptr<T> windowObjectAs(WindowHandle window) {
    return std::dynamic_pointer_cast<T>(windowObject(window));
}

// A window class whose every window gets a fresh object from make at
// WM_CREATE and hands it every message; messages before WM_CREATE and
// those the object leaves to defaultWindowProcedure are handled as for any
// window.
template <typename T> WindowClass objectWindowClass(std::u16string name) {
    return WindowClass{
        std::move(name),
        [](WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) -> int64_t {
            if (message == WM_CREATE)
                setWindowObject(window, std::make_shared<T>());
            if (auto object = windowObject(window))
                return object->handleMessage(window, message, wParam, lParam);
            return defaultWindowProcedure(window, message, wParam, lParam);
        }};
}

} // namespace platform
