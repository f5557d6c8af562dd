// A message box on the screen (see MessageBoxWindow.h).

#include "platform/MessageBoxWindow.h"

#include "platform/ChangeNotice.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

constexpr const char16_t* kBoxClass = u"#MessageBox";

// Holds what the box shows and its one answer; showMessageBoxWindow's modal loop polls answer, and
// the window procedure fills it through take.
class BoxWindow : public WindowObject {
public:
    std::u16string caption;
    std::u16string text;
    std::vector<BoxButton> buttons;
    size_t defaultButton = 0;
    // Empty until a button id is taken; once set it never changes, because take refuses every
    // later id.
    std::optional<int> answer;

    int64_t handleMessage(WindowHandle box, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        switch (message) {
        case WM_ANSWERPOPUP:
            // Answers 1 only when wParam is one of this box's button ids and the box had no answer
            // yet, else 0, so the sender can tell whether its answer counted.
            return take(int(wParam)) ? 1 : 0;
        case WM_KEYDOWN:
            // Enter takes the default button and Escape takes the dismissal; any other key is
            // ignored and answers 0.
            if (wParam == VK_RETURN)
                take(buttons[defaultButton].id);
            else if (wParam == VK_ESCAPE)
                take(dismissal());
            return 0;
        // Closing does not destroy the window here: it only records the dismissal, and
        // showMessageBoxWindow destroys the box once its loop sees the answer.
        case WM_CLOSE:
            take(dismissal());
            return 0;
        default:
            return defaultWindowProcedure(box, message, wParam, lParam);
        }
    }

    void describe(WindowHandle, nlohmann::json& node) const override {
        nlohmann::json words = nlohmann::json::array();
        for (const BoxButton& button : buttons)
            words.push_back(button.word);
        node["kind"] = "box";
        node["caption"] = toUtf8(caption);
        node["text"] = toUtf8(text);
        node["buttons"] = std::move(words);
        // buttons[defaultButton] stays in range because showMessageBoxWindow clamps defaultButton
        // to the last index before attaching the object.
        node["default"] = buttons[defaultButton].word;
    }

private:
    // Also calls noteWindowChanged so the screen is told the box changed; an id that is not one of
    // the buttons leaves the box unanswered.
    bool take(int id) {
        if (answer)
            return false;
        for (const BoxButton& button : buttons)
            if (button.id == id) {
                answer = id;
                noteWindowChanged();
                return true;
            }
        return false;
    }

    // What closing the box means: cancel, else no, else the default.
    int dismissal() const {
        // IDCANCEL is tried before IDNO, so a yes/no/cancel box closes as cancel, a yes/no box as
        // no, and an abort/retry/ignore box as its default.
        for (int id : {IDCANCEL, IDNO})
            for (const BoxButton& button : buttons)
                if (button.id == id)
                    return id;
        return buttons[defaultButton].id;
    }
};

// Kept in a namespace-scope bool so registration runs during static initialisation; a message that
// arrives before setWindowObject attaches the object goes to the default procedure.
bool g_boxClassRegistered = registerWindowClass(
    {kBoxClass,
     [](WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) -> int64_t {
         if (auto object = windowObject(window))
             return object->handleMessage(window, message, wParam, lParam);
         return defaultWindowProcedure(window, message, wParam, lParam);
     }});

// A box in the middle of the work area, nine tenths of its width, with
// room for its text in lines of about forty characters.
Rect boxRect(std::u16string_view text) {
    ScreenLayout layout = screenLayout();
    Rect work = layout.workArea;
    int width = work.width * 9 / 10;
    // For 90 characters with one newline: 1 + 1 + 90/40 = 4 lines, giving a height of scaleY(48) +
    // 4 × scaleY(14), capped at the work area's height; a work width of 240 gives width 216 at x +
    // 12.
    int lines = 1 + int(std::count(text.begin(), text.end(), u'\n')) + int(text.size()) / 40;
    int height = std::min(work.height, layout.scaleY(48) + lines * layout.scaleY(14));
    return {work.x + (work.width - width) / 2, work.y + (work.height - height) / 2, width, height};
}

} // namespace

std::optional<int> showMessageBoxWindow(WindowHandle owner, std::u16string_view text,
                                        std::u16string_view caption,
                                        std::span<const BoxButton> buttons, size_t defaultButton) {
    if (buttons.empty())
        return std::nullopt;
    // A root that has no owner and is no longer a window is dropped, so the box stands alone
    // instead of naming a dead owner.
    WindowHandle root = owner ? rootWindow(owner) : 0;
    if (root && windowOwner(root) == 0 && !isWindow(root))
        root = 0;
    WindowCreation creation{kBoxClass, std::u16string(caption), WS_POPUP | WS_VISIBLE};
    creation.rect = boxRect(text);
    creation.owner = root;
    WindowHandle box = createWindow(creation);
    if (!box && root) {
        // An owner of another thread cannot own it: the box stands alone.
        creation.owner = 0;
        root = 0;
        box = createWindow(creation);
    }
    if (!box)
        return std::nullopt;
    auto object = std::make_shared<BoxWindow>();
    object->caption = caption;
    object->text = text;
    object->buttons.assign(buttons.begin(), buttons.end());
    // Cannot underflow because empty button lists were refused above; a requested default of 5
    // with two buttons becomes 1.
    object->defaultButton = std::min(defaultButton, buttons.size() - 1);
    setWindowObject(box, object);
    noteWindowChanged();
    // The owner is re-enabled only if it was enabled before, so an owner that was already disabled
    // stays disabled after the box.
    bool ownerWasEnabled = root && isWindowEnabled(root);
    if (ownerWasEnabled)
        enableWindow(root, false);
    WindowHandle previousFocus = setFocus(box);
    // The loop also ends if something else destroys the box; then no answer was taken and the
    // default button's id is returned.
    runModalLoop([&] { return object->answer.has_value() || !isWindow(box); });
    if (ownerWasEnabled)
        enableWindow(root, true);
    destroyWindow(box);
    // Focus goes back only to a window that still exists; one destroyed while the box was up is
    // skipped.
    if (previousFocus && isWindow(previousFocus))
        setFocus(previousFocus);
    return object->answer.value_or(object->buttons[object->defaultButton].id);
}

} // namespace platform
