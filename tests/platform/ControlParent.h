// A parent window for tests of one control: a top-level window on a
// temporary device that makes controls as its children and records what
// they tell it (WM_COMMAND notifications and scroll messages), so that a
// test sends messages in and reads state and notifications out.
#pragma once

#include "platform/Window.h"
#include "platform/controls/Notify.h"
#include "platform/controls/ScrollBar.h"

#include "support/TempDevice.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class ControlParent {
public:
    struct Told {
        uint32_t message = 0; // WM_COMMAND, WM_VSCROLL or WM_HSCROLL
        uint32_t code = 0;    // notification or scroll code
        int id = 0;           // WM_COMMAND: the control id (a toolbar: the command)
        int position = 0;     // scroll messages: the position they carry
        bool operator==(const Told&) const = default;
    };

    ControlParent() {
        static int classes = 0;
        m_class = u"CONTROLPARENT" + std::u16string(1, char16_t(u'A' + classes++));
        platform::registerWindowClass(
            {m_class,
             [this](platform::WindowHandle window, uint32_t message, int64_t wParam,
                    int64_t lParam) -> int64_t {
                 if (message == platform::WM_COMMAND)
                     told.push_back({message, platform::commandCode(wParam),
                                     platform::commandControlId(wParam), 0});
                 if (message == platform::WM_VSCROLL || message == platform::WM_HSCROLL)
                     told.push_back({message, platform::scrollParameterCode(wParam), 0,
                                     platform::scrollParameterPosition(wParam)});
                 if (message == platform::WM_COMMAND && onCommand)
                     onCommand(wParam, lParam);
                 if ((message == platform::WM_VSCROLL || message == platform::WM_HSCROLL) &&
                     onScroll)
                     onScroll(wParam, lParam);
                 return platform::defaultWindowProcedure(window, message, wParam, lParam);
             }});
        m_window = platform::createWindow({m_class, u"Control Parent", platform::WS_VISIBLE});
    }

    ~ControlParent() {
        platform::destroyWindow(m_window);
        platform::Message leftover;
        while (platform::peekMessage(leftover)) {
        }
    }

    platform::WindowHandle window() const { return m_window; }

    platform::WindowHandle make(const char16_t* className, uint32_t style, platform::Rect rect,
                                const char16_t* text = u"", int id = kControlId) {
        platform::WindowCreation creation{
            className, text, platform::WS_CHILD | platform::WS_VISIBLE | style, rect, m_window, id};
        return platform::createWindow(creation);
    }

    // The codes of what the controls told, of one message.
    std::vector<uint32_t> codes(uint32_t message = platform::WM_COMMAND) const {
        std::vector<uint32_t> found;
        for (const Told& each : told)
            if (each.message == message)
                found.push_back(each.code);
        return found;
    }

    // Runs the loop for what is waiting now.
    void pump() {
        platform::Message message;
        while (platform::peekMessage(message))
            platform::dispatchMessage(message);
    }

    static constexpr int kControlId = 7;

    std::vector<Told> told;
    // What the parent does besides recording (null: nothing).
    std::function<void(int64_t wParam, int64_t lParam)> onCommand;
    std::function<void(int64_t wParam, int64_t lParam)> onScroll;

private:
    TempDevice m_device;
    std::u16string m_class;
    platform::WindowHandle m_window = 0;
};

} // namespace testing_support
