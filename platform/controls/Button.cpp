// The button control (see Button.h).

#include "platform/controls/Button.h"

#include "platform/ChangeNotice.h"
#include "platform/WindowObject.h"
#include "platform/controls/Notify.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// describe indexes kKinds by this enum's integer value, so the order must stay Push 0, Default 1,
// CheckBox 2, Radio 3.
enum class ButtonKind { Push, Default, CheckBox, Radio };

// Only the type bits count; BS_PUSHBUTTON and any type not listed here become Push.
ButtonKind kindOf(uint32_t style) {
    switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON:
        return ButtonKind::Default;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return ButtonKind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return ButtonKind::Radio;
    default:
        return ButtonKind::Push;
    }
}

class Button : public WindowObject {
public:
    int64_t handleMessage(WindowHandle button, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        switch (message) {
        // Pressing takes the focus and the capture, so the release comes here even when the pen
        // has left the button.
        case WM_LBUTTONDOWN:
            m_pressed = true;
            setFocus(button);
            setCapture(button);
            return 0;
        case WM_LBUTTONUP: {
            // The pressed flag is cleared in every case, so a release with no press on this button
            // does not click it.
            bool wasPressed = std::exchange(m_pressed, false);
            releaseCapture();
            Rect rect = windowRect(button);
            Point where = parameterPoint(lParam);
            // The release point is in client coordinates and must lie inside the button; for a
            // button 80 wide, x 79 clicks and x 80 does not.
            if (wasPressed && where.x >= 0 && where.y >= 0 && where.x < rect.width &&
                where.y < rect.height)
                click(button);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE || wParam == VK_RETURN)
                click(button);
            return 0;
        case BM_CLICK:
            click(button);
            return 0;
        case BM_GETCHECK:
            return m_checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Any wParam other than BST_CHECKED unchecks.
            setChecked(wParam == BST_CHECKED);
            return 0;
        default:
            return defaultWindowProcedure(button, message, wParam, lParam);
        }
    }

    void describe(WindowHandle button, nlohmann::json& node) const override {
        static constexpr const char* kKinds[] = {"push", "default", "checkbox", "radio"};
        node["kind"] = kKinds[int(kindOf(windowStyle(button)))];
        node["checked"] = m_checked;
    }

private:
    void setChecked(bool checked) {
        if (m_checked != checked) {
            m_checked = checked;
            // A change notice goes out only when the state really changes.
            noteWindowChanged();
        }
    }

    void click(WindowHandle button) {
        // Only the auto styles change their own check state; BS_CHECKBOX and BS_RADIOBUTTON leave
        // that to the parent, which still gets BN_CLICKED.
        uint32_t type = windowStyle(button) & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX)
            setChecked(!m_checked);
        if (type == BS_AUTORADIOBUTTON)
            checkInGroup(button);
        notifyCommand(button, BN_CLICKED);
    }

    // Checks this auto radio button and unchecks the others of its group.
    void checkInGroup(WindowHandle button) {
        // Walks back to the nearest sibling with WS_GROUP (or the first sibling), then forward
        // until the next WS_GROUP; with siblings A(WS_GROUP), B, C, D(WS_GROUP) and B clicked, the
        // group is A, B, C.
        auto siblings = childWindows(parentWindow(button));
        auto self = std::find(siblings.begin(), siblings.end(), button);
        if (self == siblings.end())
            return;
        auto first = self;
        while (first != siblings.begin() && !(windowStyle(*first) & WS_GROUP))
            --first;
        for (auto other = first; other != siblings.end(); ++other) {
            if (other != first && (windowStyle(*other) & WS_GROUP))
                break;
            // The others are unchecked by message, so their own setChecked notes the change;
            // siblings that are not auto radio buttons are skipped.
            if (*other != button && windowClassName(*other) == kButtonClass &&
                (windowStyle(*other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                sendMessage(*other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        setChecked(true);
    }

    bool m_checked = false;
    bool m_pressed = false;
};

// Registration runs during static initialization; the flag only keeps its result.
bool g_registered = registerWindowClass(objectWindowClass<Button>(kButtonClass));

} // namespace

} // namespace platform
