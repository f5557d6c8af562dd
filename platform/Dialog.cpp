// Dialogs from templates (see Dialog.h).

#include "platform/Dialog.h"

#include "platform/ChangeNotice.h"
#include "platform/MessageQueue.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/TextMeasure.h"
#include "platform/WindowObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {

namespace {

// The class every dialog is created with; the registration below ties it to a procedure that hands
// each message to the DialogWindow attached to the window.
constexpr const char16_t* kDialogClass = u"#32770";

// Per-dialog state that makeDialog attaches to the window. The class procedure forwards messages
// here, so the caller's procedure sees each message before the defaults below.
class DialogWindow : public WindowObject {
public:
    // The caller's procedure. It may be empty, and then every message goes to the defaults.
    DialogProcedure procedure;
    bool modal = false;
    // Set by endDialog. dialogBox's nested loop stops once this is true.
    bool done = false;
    // The value endDialog stores and dialogBox answers. It stays 0 if the dialog goes away without
    // endDialog.
    int64_t result = 0;
    // The control id stored by DM_SETDEFID. 0 means none was set, so defaultButton falls back to
    // searching the buttons.
    int defaultId = 0;

    int64_t handleMessage(WindowHandle dialog, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        // A procedure that answers true has handled the message. For DM_GETDEFID the stored id is
        // still answered, so defaultButton gets an id. Any other handled message answers 1.
        if (procedure && procedure(dialog, message, wParam, lParam))
            return message == DM_GETDEFID ? defaultId : 1;
        switch (message) {
        case DM_SETDEFID:
            defaultId = int(wParam);
            return 1;
        case DM_GETDEFID:
            return defaultId;
        // Closing becomes a cancel command, so the procedure handles both in one place. The window
        // is not destroyed here.
        case WM_CLOSE:
            sendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return 0;
        case WM_ANSWERPOPUP:
            // The id passes on as a command only if it is IDOK, IDCANCEL or the id of an existing
            // control; any other id answers 0. lParam carries that control's handle, or 0 when no
            // control has the id.
            if (wParam != IDOK && wParam != IDCANCEL && !dialogItem(dialog, int(wParam)))
                return 0;
            sendMessage(dialog, WM_COMMAND, wParam, int64_t(dialogItem(dialog, int(wParam))));
            return 1;
        default:
            return defaultWindowProcedure(dialog, message, wParam, lParam);
        }
    }

    void describe(WindowHandle, nlohmann::json& node) const override {
        node["kind"] = "dialog";
        node["modal"] = modal;
    }
};

// Runs during static initialisation. A window of this class with no object attached yet falls back
// to the default procedure.
bool g_dialogClassRegistered = registerWindowClass(
    {kDialogClass,
     [](WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) -> int64_t {
         if (auto object = windowObject(window))
             return object->handleMessage(window, message, wParam, lParam);
         return defaultWindowProcedure(window, message, wParam, lParam);
     }});

struct BaseUnits {
    int x = 5;
    int y = 13;
};

// The dialog font's average character width and height at the density.
BaseUnits baseUnits(const ScreenLayout& layout) {
    constexpr std::u16string_view kAlphabet =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    TextFont font{u"Tahoma", 8, false, false};
    // The average width is taken over all 52 letters, and adding 26 before dividing rounds to
    // nearest. For example, a width of 286 gives (286 + 26) / 52 = 6. Both values are at least 1,
    // so unit conversion never collapses to zero.
    TextExtent extent = measureTextLine(font, kAlphabet, layout.dpiX, layout.dpiY);
    return {std::max(1, (extent.width + 26) / 52), std::max(1, extent.height)};
}

// Works out the dialog's screen rectangle. WorkArea and FullScreen ignore the template's units.
// Centered converts the units to pixels, caps them at the work area and centres the result. For
// example, 200x150 in a 240x300 work area at (0,26) lands at (20,101).
Rect placeOf(const DialogTemplate& dialog) {
    ScreenLayout layout = screenLayout();
    switch (dialog.place) {
    case DialogPlace::WorkArea:
        return layout.workArea;
    case DialogPlace::FullScreen:
        // Spans the full width from the screen's top-left corner, with the menu band's height
        // taken off the bottom.
        return {0, 0, layout.screen.width, layout.screen.height - layout.menuBand.height};
    case DialogPlace::Centered:
        break;
    }
    Rect size = dialogUnitsToPixels(dialog.units);
    Rect work = layout.workArea;
    int width = std::min(size.width, work.width);
    int height = std::min(size.height, work.height);
    return {work.x + (work.width - width) / 2, work.y + (work.height - height) / 2, width, height};
}

// A control joins the tab order only while it has WS_TABSTOP and is both visible and enabled.
// Hidden or disabled controls are therefore skipped at the moment of the key press.
bool takesTab(WindowHandle window) {
    uint32_t style = windowStyle(window);
    return (style & WS_TABSTOP) && isWindowVisible(window) && isWindowEnabled(window);
}

// The controls of the dialog in tab order (creation order, depth first).
void collectTabStops(WindowHandle window, std::vector<WindowHandle>& stops) {
    for (WindowHandle child : childWindows(window)) {
        if (takesTab(child))
            stops.push_back(child);
        collectTabStops(child, stops);
    }
}

// Steps to the next or previous tab stop, wrapping around. With three stops and the focus on the
// last, forward goes to index 0 and backward to index 1. When the focus is on none of them,
// forward picks the first stop and backward the last.
void moveFocus(WindowHandle dialog, bool backwards) {
    std::vector<WindowHandle> stops;
    collectTabStops(dialog, stops);
    if (stops.empty())
        return;
    auto current = std::find(stops.begin(), stops.end(), focusWindow());
    size_t at = current == stops.end() ? (backwards ? stops.size() - 1 : 0)
                                       : size_t(current - stops.begin());
    if (current != stops.end())
        at = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    setFocus(stops[at]);
}

// Finds Enter's target in order. First the id from DM_GETDEFID, if nonzero. Then the first button
// among the windows childWindows returns whose type is BS_DEFPUSHBUTTON. Otherwise IDOK.
int defaultButton(WindowHandle dialog) {
    if (int id = int(sendMessage(dialog, DM_GETDEFID, 0, 0)))
        return id;
    for (WindowHandle child : childWindows(dialog))
        if (windowClassName(child) == u"BUTTON" &&
            (windowStyle(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return controlId(child);
    return IDOK;
}

// Shared by both dialog kinds: creates the pop-up, attaches its DialogWindow, builds the controls,
// sends WM_INITDIALOG and places the focus. Answers 0 when the window cannot be made.
WindowHandle makeDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                        int64_t parameter, bool modal) {
    WindowCreation creation{kDialogClass, dialog.title, WS_POPUP | WS_VISIBLE | dialog.style};
    creation.rect = placeOf(dialog);
    creation.owner = owner ? rootWindow(owner) : 0;
    // An owner was named but no top-level window was found for it. No unowned dialog is created in
    // its place.
    if (owner && !creation.owner)
        return 0;
    WindowHandle window = createWindow(creation);
    if (!window)
        return 0;
    auto object = std::make_shared<DialogWindow>();
    object->procedure = std::move(procedure);
    object->modal = modal;
    // Attached before any control exists and before WM_INITDIALOG, so every later message reaches
    // the procedure through the class procedure.
    setWindowObject(window, object);
    for (const DialogItem& item : dialog.items) {
        // WS_CHILD is forced on, so each control is a child of the dialog even when the template's
        // style omits it. Its position is converted from dialog units.
        WindowCreation control{item.className, item.text, item.style | WS_CHILD};
        control.rect = dialogUnitsToPixels(item.units);
        control.parent = window;
        control.controlId = item.id;
        // A control that fails to create is skipped, and the dialog still comes up without it.
        createWindow(control);
    }
    std::vector<WindowHandle> stops;
    collectTabStops(window, stops);
    WindowHandle first = stops.empty() ? 0 : stops.front();
    // The first tab stop, or 0 if there is none, goes in wParam.
    sendMessage(window, WM_INITDIALOG, int64_t(first), parameter);
    // Unless the procedure put the focus in the dialog, the first control takes it.
    if (first && isWindow(first) && dialogOf(focusWindow()) != window)
        setFocus(first);
    // Reported once the whole dialog is in place, including its controls and focus.
    noteWindowChanged();
    return window;
}

} // namespace

// Uses quarters of the base width across and eighths of the base height down, truncating. With
// base 5x13, 100x50 units become 125x81 pixels. Each call measures the font again.
Rect dialogUnitsToPixels(const Rect& units) {
    BaseUnits base = baseUnits(screenLayout());
    return {units.x * base.x / 4, units.y * base.y / 8, units.width * base.x / 4,
            units.height * base.y / 8};
}

int64_t dialogBox(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                  int64_t parameter) {
    // Only the owner's root window is disabled, and only if it was enabled, so an owner that was
    // already disabled stays disabled afterwards.
    WindowHandle root = owner ? rootWindow(owner) : 0;
    bool ownerWasEnabled = root && isWindowEnabled(root);
    if (ownerWasEnabled)
        enableWindow(root, false);
    WindowHandle window = makeDialog(dialog, owner, std::move(procedure), parameter, true);
    auto object = windowObjectAs<DialogWindow>(window);
    // The loop runs only when the dialog was made. It also ends if the window is destroyed without
    // endDialog.
    if (object)
        runModalLoop([&] { return object->done || !isWindow(window); });
    if (ownerWasEnabled)
        enableWindow(root, true);
    // Modal dialogs are destroyed here, because endDialog only marks them done.
    destroyWindow(window);
    // -1 means the dialog could not be created.
    return object ? object->result : -1;
}

WindowHandle createDialog(const DialogTemplate& dialog, WindowHandle owner,
                          DialogProcedure procedure, int64_t parameter) {
    return makeDialog(dialog, owner, std::move(procedure), parameter, false);
}

// Answers false for a window that carries no DialogWindow. A modal dialog is only marked done; its
// nested loop then returns and dialogBox destroys it.
bool endDialog(WindowHandle dialog, int64_t result) {
    auto object = windowObjectAs<DialogWindow>(dialog);
    if (!object)
        return false;
    object->result = result;
    object->done = true;
    noteWindowChanged();
    if (!object->modal)
        destroyWindow(dialog);
    return true;
}

// Climbs from the window through its parents to the first one carrying a DialogWindow, so a
// control nested inside another child still maps to its dialog.
WindowHandle dialogOf(WindowHandle window) {
    for (; window; window = parentWindow(window))
        if (windowObjectAs<DialogWindow>(window))
            return window;
    return 0;
}

// Only key-down and character messages are considered. Everything else answers false at once.
bool isDialogMessage(const Message& message) {
    if (message.id != WM_KEYDOWN && message.id != WM_CHAR)
        return false;
    WindowHandle dialog = dialogOf(message.window);
    if (!dialog)
        return false;
    // Asks the window that has the key what it wants. DLGC_WANTALLKEYS leaves every key to it;
    // DLGC_WANTTAB leaves it only Tab.
    int64_t wants = sendMessage(message.window, WM_GETDLGCODE, message.wParam, 0);
    if (wants & DLGC_WANTALLKEYS)
        return false;
    uint32_t key = uint32_t(message.wParam);
    bool isChar = message.id == WM_CHAR;
    // The key-down message does the work. The matching character message is consumed as well, so
    // the control never receives a tab, return or escape character.
    if ((isChar ? key == u'\t' : key == VK_TAB) && !(wants & DLGC_WANTTAB)) {
        if (!isChar)
            moveFocus(dialog, MessageQueue::current()->modifiers() & Accelerator::kShift);
        return true;
    }
    if (isChar ? key == u'\r' : key == VK_RETURN) {
        if (!isChar)
            sendMessage(dialog, WM_COMMAND, defaultButton(dialog), 0);
        return true;
    }
    if (isChar ? key == 0x1B : key == VK_ESCAPE) {
        if (!isChar)
            sendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    }
    return false;
}

} // namespace platform
