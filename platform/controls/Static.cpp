// The static text control (see Static.h).

#include "platform/controls/Static.h"

#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/Notify.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

class StaticText : public WindowObject {
public:
    int64_t handleMessage(WindowHandle window, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        // Only with SS_NOTIFY does lifting the pen send STN_CLICKED. Every other message, and the
        // lift without that style, goes to the default procedure.
        if (message == WM_LBUTTONUP && (windowStyle(window) & SS_NOTIFY)) {
            notifyCommand(window, STN_CLICKED);
            return 0;
        }
        return defaultWindowProcedure(window, message, wParam, lParam);
    }

    void describe(WindowHandle window, nlohmann::json& node) const override {
        // The low two style bits choose the alignment. SS_LEFT and any other value give "left".
        switch (windowStyle(window) & 0x3) {
        case SS_CENTER:
            node["align"] = "center";
            break;
        case SS_RIGHT:
            node["align"] = "right";
            break;
        default:
            node["align"] = "left";
        }
    }
};

bool g_registered = registerWindowClass(objectWindowClass<StaticText>(kStaticClass));

} // namespace

} // namespace platform
