// The Pocket PC menu bar (see MenuBar.h).

#include "platform/MenuBar.h"

#include "platform/ChangeNotice.h"
#include "platform/Input.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

constexpr const char16_t* kMenuBarClass = u"MENUBAR";

// The band of the screen, in the coordinates of the bar's window.
Rect bandIn(WindowHandle owner) {
    // Converts the screen's menu band into the owner's coordinates: a band at (0, 268) under an
    // owner at (0, 26) becomes (0, 242).
    Rect band = screenLayout().menuBand;
    Rect at = screenRect(owner);
    return {band.x - at.x, band.y - at.y, band.width, band.height};
}

void placeInBand(WindowHandle bar) {
    // The bar is a child window, so its parent's coordinates are the ones it is placed in.
    moveWindow(bar, bandIn(parentWindow(bar)));
}

struct BarKey {
    MenuBarButton button;
    bool enabled = true;
};

class MenuBar : public WindowObject {
public:
    std::vector<BarKey> keys;
    bool overridesBack = false;

    // The bar owns the buttons' menus; destroying it destroys each menu with its sub-menus.
    ~MenuBar() override {
        for (const BarKey& key : keys)
            if (key.button.menu)
                destroyMenu(key.button.menu);
    }

    int64_t handleMessage(WindowHandle bar, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        switch (message) {
        case WM_LBUTTONUP:
            press(bar, parameterPoint(lParam));
            return 0;
        case SHCMBM_OVERRIDEKEY:
            // Only VK_TBACK is recorded, yet every key answers 1.
            if (wParam == VK_TBACK)
                overridesBack = true;
            return 1;
        case SHCMBM_GETSUBMENU:
            // lParam is the button's command; answers its menu handle, or 0 when there is none.
            for (const BarKey& key : keys)
                if (key.button.command == uint32_t(lParam))
                    return int64_t(key.button.menu);
            return 0;
        case WM_SETTINGCHANGE:
            placeInBand(bar);
            return 0;
        case TB_ENABLEBUTTON:
            for (BarKey& key : keys)
                if (key.button.command == uint32_t(wParam)) {
                    key.enabled = lParam != 0;
                    noteWindowChanged();
                    return 1;
                }
            return 0;
        default:
            return defaultWindowProcedure(bar, message, wParam, lParam);
        }
    }

    void describe(WindowHandle, nlohmann::json& node) const override {
        nlohmann::json buttons = nlohmann::json::array();
        // Reads the bar's rectangle from node["rect"], which must already be in the node when
        // describe is called.
        const auto& place = node["rect"];
        Rect bar{place[0], place[1], place[2], place[3]};
        for (size_t k = 0; k < keys.size(); ++k) {
            Rect key = keyRect(bar, k);
            buttons.push_back({{"text", toUtf8(keys[k].button.text)},
                               {"id", keys[k].button.command},
                               {"enabled", keys[k].enabled},
                               {"menu", keys[k].button.menu != 0},
                               {"rect", {key.x, key.y, key.width, key.height}}});
        }
        node["buttons"] = std::move(buttons);
        node["overridesBack"] = overridesBack;
    }

private:
    Rect keyRect(const Rect& bar, size_t k) const {
        int count = int(keys.size());
        // Splits the bar into equal keys by integer division. A 240-wide bar with 3 keys gives
        // 0–80, 80–160, 160–240; a 241-wide bar with 2 keys gives 0–120 and 120–241.
        int left = bar.x + bar.width * int(k) / count;
        int right = bar.x + bar.width * int(k + 1) / count;
        return {left, bar.y, right - left, bar.height};
    }

    void press(WindowHandle bar, Point where) {
        if (keys.empty())
            return;
        Rect screen = screenRect(bar);
        // where is in the bar's coordinates; x × count / width picks the key, clamped into range,
        // and the width of at least 1 avoids dividing by zero.
        size_t k = size_t(std::clamp(where.x * int(keys.size()) / std::max(screen.width, 1), 0,
                                     int(keys.size()) - 1));
        if (!keys[k].enabled)
            return;
        WindowHandle owner = parentWindow(bar);
        // Copied, because trackPopupMenu runs a modal loop during which keys may change.
        const MenuBarButton button = keys[k].button;
        if (!button.menu) {
            postMessage(owner, WM_COMMAND, button.command, 0);
            return;
        }
        Rect key = keyRect(screen, k);
        // Opens at the key's top-left corner on the screen; menuBox moves the menu above that
        // point when it does not fit below.
        trackPopupMenu(button.menu, 0, {key.x, key.y}, owner);
    }
};

bool g_menuBarClassRegistered = registerWindowClass(
    {kMenuBarClass,
     [](WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) -> int64_t {
         if (auto object = windowObject(window))
             return object->handleMessage(window, message, wParam, lParam);
         return defaultWindowProcedure(window, message, wParam, lParam);
     }});

} // namespace

WindowHandle createMenuBar(WindowHandle owner, int barId, std::vector<MenuBarButton> buttons) {
    // Only a top-level window that itself has no owner can get a bar.
    if (!owner || rootWindow(owner) != owner || windowOwner(owner))
        return 0;
    WindowCreation creation{kMenuBarClass, u"", WS_CHILD};
    creation.rect = bandIn(owner);
    creation.parent = owner;
    creation.controlId = barId;
    auto bar = std::make_shared<MenuBar>();
    for (auto& button : buttons)
        bar->keys.push_back({std::move(button), true});
    WindowHandle window = createWindow(creation);
    // When creation fails, bar is released on return and its destructor destroys the buttons'
    // menus.
    if (window)
        setWindowObject(window, bar);
    return window;
}

WindowHandle shownMenuBar(WindowHandle topLevel) {
    WindowHandle shown = 0;
    // Of several visible bars, the last child listed is answered.
    for (WindowHandle child : childWindows(topLevel))
        if (windowObjectAs<MenuBar>(child) && isWindowVisible(child))
            shown = child;
    return shown;
}

bool backKeyOverridden(WindowHandle topLevel) {
    auto bar = windowObjectAs<MenuBar>(shownMenuBar(topLevel));
    return bar && bar->overridesBack;
}

} // namespace platform
