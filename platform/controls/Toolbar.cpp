// The toolbar control (see Toolbar.h).

#include "platform/controls/Toolbar.h"

#include "platform/ChangeNotice.h"
#include "platform/ControlRequest.h"
#include "platform/ScreenLayout.h"
#include "platform/WindowObject.h"
#include "platform/controls/Notify.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace platform {

namespace {

bool isSeparator(const ToolbarButton& button) {
    return button.style & TBSTYLE_SEP;
}

// Separators, disabled, hidden and greyed buttons ignore the pen.
bool takesTaps(const ToolbarButton& button) {
    return !isSeparator(button) && (button.state & TBSTATE_ENABLED) &&
           !(button.state & (TBSTATE_HIDDEN | TBSTATE_INDETERMINATE));
}

class Toolbar : public WindowObject {
public:
    int64_t handleMessage(WindowHandle toolbar, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        switch (message) {
        case TB_ADDBUTTONS:
            // wParam buttons are appended from the array at lParam.
            return insert(m_buttons.size(), wParam, reinterpret_cast<const ToolbarButton*>(lParam));
        case TB_INSERTBUTTON:
            // An index equal to the count appends; beyond it nothing is inserted and the answer is
            // 0.
            if (wParam < 0 || size_t(wParam) > m_buttons.size())
                return 0;
            return insert(size_t(wParam), 1, reinterpret_cast<const ToolbarButton*>(lParam));
        case TB_DELETEBUTTON:
            return remove(wParam);
        case TB_GETBUTTON:
            if (wParam < 0 || size_t(wParam) >= m_buttons.size() || !lParam)
                return 0;
            *reinterpret_cast<ToolbarButton*>(lParam) = m_buttons[size_t(wParam)];
            return 1;
        case TB_BUTTONCOUNT:
            return int64_t(m_buttons.size());
        case TB_COMMANDTOINDEX: {
            auto index = indexOf(wParam);
            return index ? int64_t(*index) : -1;
        }
        case TB_ENABLEBUTTON:
            // The low 16 bits of lParam say on or off. The answer is 0 for an unknown command.
            return changeState(wParam, TBSTATE_ENABLED, lParam & 0xFFFF);
        case TB_CHECKBUTTON:
            return changeState(wParam, TBSTATE_CHECKED, lParam & 0xFFFF);
        case TB_HIDEBUTTON:
            return changeState(wParam, TBSTATE_HIDDEN, lParam & 0xFFFF);
        case TB_SETSTATE:
            // The low byte replaces the whole state, not a single bit.
            return setState(wParam, uint8_t(lParam & 0xFF));
        case TB_GETSTATE: {
            auto index = indexOf(wParam);
            return index ? int64_t(m_buttons[*index].state) : -1;
        }
        case TB_SETIMAGELIST: {
            ImageListHandle previous = std::exchange(m_images, ImageListHandle(lParam));
            noteWindowChanged();
            return int64_t(previous);
        }
        case TB_GETIMAGELIST:
            return int64_t(m_images);
        case TB_AUTOSIZE:
            autoSize(toolbar);
            return 0;
        case TB_BUTTONSTRUCTSIZE:
            // Any structure size is accepted.
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            penDown(toolbar, parameterPoint(lParam));
            return 0;
        case WM_MOUSEMOVE:
            penMoved(toolbar, parameterPoint(lParam));
            return 0;
        case WM_LBUTTONUP:
            penUp(toolbar, parameterPoint(lParam));
            return 0;
        case WM_CONTROLREQUEST:
            return lParam ? answer(*reinterpret_cast<ControlRequest*>(lParam)) : 0;
        default:
            return defaultWindowProcedure(toolbar, message, wParam, lParam);
        }
    }

    // Button rects are given in screen pixels, from the toolbar's screen origin, while hit tests
    // use client pixels. Hidden buttons show an all-zero rect.
    void describe(WindowHandle toolbar, nlohmann::json& node) const override {
        ScreenLayout layout = screenLayout();
        node["imageSize"] = {layout.scaleX(kToolbarImageSize), layout.scaleY(kToolbarImageSize)};
        Rect origin = screenRect(toolbar);
        std::vector<Rect> rects = buttonRects(toolbar);
        nlohmann::json buttons = nlohmann::json::array();
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            const ToolbarButton& button = m_buttons[i];
            Rect rect = rects[i];
            bool hidden = button.state & TBSTATE_HIDDEN;
            buttons.push_back({
                {"id", button.command},
                {"image", button.image},
                {"enabled", (button.state & TBSTATE_ENABLED) != 0},
                {"checked", (button.state & (TBSTATE_CHECKED | TBSTATE_PRESSED)) != 0},
                {"hidden", hidden},
                {"greyed", (button.state & TBSTATE_INDETERMINATE) != 0},
                {"separator", isSeparator(button)},
                {"pressed", m_pressed == i && m_pressedShown},
                {"rect", hidden ? nlohmann::json({0, 0, 0, 0})
                                : nlohmann::json({origin.x + rect.x, origin.y + rect.y, rect.width,
                                                  rect.height})},
            });
        }
        node["buttons"] = std::move(buttons);
    }

private:
    static constexpr size_t kNone = size_t(-1);

    // A negative count, or buttons without an array, is refused. A count of 0 succeeds and inserts
    // nothing. Callers keep at within 0..size.
    int64_t insert(size_t at, int64_t count, const ToolbarButton* buttons) {
        if (count < 0 || (count > 0 && !buttons))
            return 0;
        m_buttons.insert(m_buttons.begin() + std::ptrdiff_t(at), buttons, buttons + count);
        // Indices shift after an insert, so a press in progress is dropped rather than left on
        // another button.
        endPress();
        noteWindowChanged();
        return 1;
    }

    int64_t remove(int64_t index) {
        if (index < 0 || size_t(index) >= m_buttons.size())
            return 0;
        m_buttons.erase(m_buttons.begin() + std::ptrdiff_t(index));
        endPress();
        noteWindowChanged();
        return 1;
    }

    std::optional<size_t> indexOf(int64_t command) const {
        for (size_t i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i].command == command)
                return i;
        return std::nullopt;
    }

    // The answer is 1 for any known command even when the state is unchanged; only a real change
    // redraws.
    int64_t setState(int64_t command, uint8_t state) {
        auto index = indexOf(command);
        if (!index)
            return 0;
        if (m_buttons[*index].state != state) {
            m_buttons[*index].state = state;
            noteWindowChanged();
        }
        return 1;
    }

    // The bit is set or cleared on the current state and passed to setState, so a change notice
    // comes only on a real change.
    int64_t changeState(int64_t command, uint8_t bit, bool on) {
        auto index = indexOf(command);
        if (!index)
            return 0;
        uint8_t state = m_buttons[*index].state;
        return setState(command, on ? uint8_t(state | bit) : uint8_t(state & ~bit));
    }

    // Each button's place in the toolbar's client area (hidden: empty).
    std::vector<Rect> buttonRects(WindowHandle toolbar) const {
        ScreenLayout layout = screenLayout();
        int height = layout.scaleY(kToolbarButtonHeight);
        // Buttons are centred vertically, for example at y = 4 for 22-pixel buttons in a 30-pixel
        // toolbar, and at y = 0 when the toolbar is shorter than a button.
        int y = std::max(0, (windowRect(toolbar).height - height) / 2);
        std::vector<Rect> rects;
        int x = 0;
        for (const ToolbarButton& button : m_buttons) {
            if (button.state & TBSTATE_HIDDEN) {
                rects.push_back({});
                continue;
            }
            // A separator's width is its image field when positive, else the scaled separator
            // width. Buttons follow one another from x = 0 with no gaps.
            int width = isSeparator(button)
                            ? (button.image > 0 ? button.image : layout.scaleX(kSeparatorWidth))
                            : layout.scaleX(kToolbarButtonWidth);
            rects.push_back({x, y, width, height});
            x += width;
        }
        return rects;
    }

    // The first rect holding the point wins; kNone when there is none.
    size_t buttonAt(WindowHandle toolbar, Point point) const {
        std::vector<Rect> rects = buttonRects(toolbar);
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(point.x, point.y))
                return i;
        return kNone;
    }

    void autoSize(WindowHandle toolbar) {
        Rect parent = windowRect(parentWindow(toolbar));
        // The toolbar is placed at the parent's top left, as wide as the parent and one button
        // high.
        moveWindow(toolbar, {0, 0, parent.width, screenLayout().scaleY(kToolbarButtonHeight)});
    }

    void penDown(WindowHandle toolbar, Point point) {
        size_t index = buttonAt(toolbar, point);
        if (index == kNone || !takesTaps(m_buttons[index]))
            return;
        m_pressed = index;
        m_pressedShown = true;
        setCapture(toolbar);
        noteWindowChanged();
    }

    void penMoved(WindowHandle toolbar, Point point) {
        if (m_pressed == kNone)
            return;
        // The button is shown pressed only while the pen stays on it; the notice comes only when
        // that flips.
        bool onIt = buttonAt(toolbar, point) == m_pressed;
        if (onIt != m_pressedShown) {
            m_pressedShown = onIt;
            noteWindowChanged();
        }
    }

    // The press is cleared and capture released first. The tap counts only if the pen is lifted on
    // the same button and that button still takes taps. A check button is toggled before
    // WM_COMMAND, so the parent reading its state sees the new one.
    void penUp(WindowHandle toolbar, Point point) {
        if (m_pressed == kNone)
            return;
        size_t index = std::exchange(m_pressed, kNone);
        m_pressedShown = false;
        releaseCapture();
        noteWindowChanged();
        if (buttonAt(toolbar, point) != index || !takesTaps(m_buttons[index]))
            return;
        ToolbarButton& button = m_buttons[index];
        if (button.style & TBSTYLE_CHECK)
            button.state ^= TBSTATE_CHECKED;
        sendMessage(parentWindow(toolbar), WM_COMMAND, commandParameter(button.command, BN_CLICKED),
                    int64_t(toolbar));
    }

    // The buttons moved under the pen: the press is forgotten.
    void endPress() {
        m_pressed = kNone;
        m_pressedShown = false;
    }

    // Only "image" requests are handled. Any "image" request answers 1 even when no reply is
    // produced, with result 0. The index must be an integer in 0..INT32_MAX.
    int64_t answer(ControlRequest& request) {
        if (request.action != "image")
            return 0;
        auto index = request.arguments.find("index");
        auto reply = index != request.arguments.end() && index->is_number_integer() &&
                             index->get<int64_t>() >= 0 && index->get<int64_t>() <= INT32_MAX
                         ? imageRequestReply(m_images, int(index->get<int64_t>()))
                         : std::nullopt;
        request.result = reply ? 1 : 0;
        if (reply)
            request.reply = std::move(*reply);
        return 1;
    }

    std::vector<ToolbarButton> m_buttons;
    ImageListHandle m_images = 0;
    // The index of the button the pen went down on, or kNone.
    size_t m_pressed = kNone;
    bool m_pressedShown = false;
};

bool g_registered = registerWindowClass(objectWindowClass<Toolbar>(kToolbarClass));

} // namespace

} // namespace platform
