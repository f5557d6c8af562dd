// The combo box control (see ComboBox.h).

#include "platform/controls/ComboBox.h"

#include "platform/ChangeNotice.h"
#include "platform/ControlRequest.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/Notify.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

// data holds the CB_SETITEMDATA value, 0 until one is set.
struct ComboItem {
    std::u16string text;
    int64_t data = 0;
};

// How a change of the choice came about, for its notifications.
enum class Choice {
    Program,  // CB_SETCURSEL, WM_SETTEXT: none
    Moving,   // keys in the dropped list: CBN_SELCHANGE
    Complete, // a key with the list closed, a choice from the list:
              // CBN_SELCHANGE and CBN_SELENDOK when it changed
};

class ComboBox : public WindowObject {
public:
    int64_t handleMessage(WindowHandle combo, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        switch (message) {
        // Clearing the text makes it agree with the empty choice (m_selected -1); fitHeight then
        // splits a tall creation height.
        case WM_CREATE:
            setWindowText(combo, u"");
            fitHeight(combo);
            return 0;
        case WM_SIZE:
            fitHeight(combo);
            return 0;
        case CB_ADDSTRING:
            // Appending is insertion at -1, which insert turns into the current count.
            return insert(-1, lParam);
        case CB_INSERTSTRING:
            return insert(wParam, lParam);
        case CB_DELETESTRING:
            return remove(combo, wParam);
        case CB_RESETCONTENT:
            // Items and choice are cleared, then showChoice empties the window's text; no
            // notification is sent.
            m_items.clear();
            m_selected = -1;
            showChoice(combo);
            return 1;
        case CB_GETCOUNT:
            return int64_t(m_items.size());
        case CB_GETCURSEL:
            return m_selected;
        case CB_SETCURSEL:
            // -1 clears the choice, then fails holds, so the answer is still CB_ERR.
            if (wParam == -1)
                choose(combo, -1, Choice::Program);
            if (!holds(wParam))
                return CB_ERR;
            choose(combo, int(wParam), Choice::Program);
            return wParam;
        case CB_GETLBTEXTLEN:
            return holds(wParam) ? int64_t(m_items[size_t(wParam)].text.size()) : CB_ERR;
        case CB_GETLBTEXT:
            // lParam is read as a ComboItemText pointer; copyText rejects a null one.
            return copyText(wParam, reinterpret_cast<const ComboItemText*>(lParam));
        case CB_SETITEMDATA:
            if (!holds(wParam))
                return CB_ERR;
            m_items[size_t(wParam)].data = lParam;
            return 1;
        case CB_GETITEMDATA:
            return holds(wParam) ? m_items[size_t(wParam)].data : CB_ERR;
        case CB_FINDSTRINGEXACT:
            // wParam is the index to search after; find starts from the first item when it is not
            // an item.
            return lParam ? find(wParam, reinterpret_cast<const char16_t*>(lParam)) : CB_ERR;
        case CB_SHOWDROPDOWN:
            drop(combo, wParam != 0);
            return 1;
        case CB_GETDROPPEDSTATE:
            return m_dropped ? 1 : 0;
        case WM_SETTEXT:
            return chooseText(combo, reinterpret_cast<const char16_t*>(lParam));
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The combo can be gone after setFocus, so it is checked before the list is toggled.
            setFocus(combo);
            if (isWindow(combo))
                drop(combo, !m_dropped);
            return 0;
        case WM_KEYDOWN:
            key(combo, wParam);
            return 0;
        case WM_CHAR:
            // Characters below space are ignored, and nothing is chosen by a character while the
            // list is dropped.
            if (wParam >= 0x20 && !m_dropped)
                chooseByInitial(combo, char16_t(wParam));
            return 0;
        case WM_SETFOCUS:
            notifyCommand(combo, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // The list closes first (CBN_CLOSEUP if it was open), and CBN_KILLFOCUS follows only
            // if the combo still exists.
            drop(combo, false);
            if (isWindow(combo))
                notifyCommand(combo, CBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // While dropped it asks for every key, so a dialog passes Enter and Escape here
            // instead of using them itself.
            return m_dropped ? DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_CONTROLREQUEST:
            return lParam ? answer(combo, *reinterpret_cast<ControlRequest*>(lParam)) : 0;
        default:
            return defaultWindowProcedure(combo, message, wParam, lParam);
        }
    }

    void describe(WindowHandle, nlohmann::json& node) const override {
        nlohmann::json items = nlohmann::json::array();
        for (const ComboItem& item : m_items)
            items.push_back(toUtf8(item.text));
        node["items"] = std::move(items);
        node["selected"] = m_selected;
        node["dropped"] = m_dropped;
        node["dropHeight"] = m_dropHeight;
    }

private:
    bool holds(int64_t index) const { return index >= 0 && size_t(index) < m_items.size(); }

    // A combo box made taller than two fields keeps one field's height and
    // takes the rest as its list's.
    void fitHeight(WindowHandle combo) {
        int field = screenLayout().scaleY(kComboFieldHeight);
        // The default list height is set only while none is known, so a height taken from an
        // earlier tall size is kept.
        if (m_dropHeight == 0)
            m_dropHeight = screenLayout().scaleY(kDefaultDropHeight);
        Rect rect = windowRect(combo);
        // At 96 dpi the field is 20: a combo 120 high becomes 20 high with a 100-pixel list, while
        // one 39 high keeps its height.
        if (rect.height < 2 * field)
            return;
        m_dropHeight = rect.height - field;
        rect.height = field;
        moveWindow(combo, rect);
    }

    int64_t insert(int64_t index, int64_t text) {
        if (!text)
            return CB_ERR;
        if (index == -1)
            index = int64_t(m_items.size());
        if (index < 0 || size_t(index) > m_items.size())
            return CB_ERR;
        m_items.insert(m_items.begin() + index, {reinterpret_cast<const char16_t*>(text), 0});
        // The choice stays on the same item: with item 2 chosen, inserting at 1 makes the choice
        // 3.
        if (m_selected >= index)
            ++m_selected;
        noteWindowChanged();
        return index;
    }

    int64_t remove(WindowHandle combo, int64_t index) {
        if (!holds(index))
            return CB_ERR;
        m_items.erase(m_items.begin() + index);
        // Deleting the chosen item leaves none chosen; deleting one before it moves the choice
        // down by one.
        if (m_selected == index)
            m_selected = -1;
        else if (m_selected > index)
            --m_selected;
        // The text is rewritten even when the chosen item did not change; no notification is sent.
        showChoice(combo);
        return int64_t(m_items.size());
    }

    int64_t copyText(int64_t index, const ComboItemText* request) const {
        if (!holds(index) || !request || !request->buffer || request->capacity <= 0)
            return CB_ERR;
        const std::u16string& text = m_items[size_t(index)].text;
        // Capacity counts the zero, so "Apple" with capacity 4 copies "App", writes a zero after
        // it and answers 3.
        size_t copied = std::min(text.size(), size_t(request->capacity - 1));
        std::copy_n(text.begin(), copied, request->buffer);
        request->buffer[copied] = u'\0';
        return int64_t(copied);
    }

    int64_t find(int64_t after, std::u16string_view text) const {
        size_t count = m_items.size();
        // The search starts one past after and wraps, so after itself is checked last; with 3
        // items and after 1 the order is 2, 0, 1. With no items the answer is CB_ERR.
        size_t start = holds(after) ? size_t(after) + 1 : 0;
        for (size_t step = 0; step < count; ++step) {
            size_t index = (start + step) % count;
            if (equalsIgnoringCase(m_items[index].text, text))
                return int64_t(index);
        }
        return CB_ERR;
    }

    // The window's text follows the choice.
    void showChoice(WindowHandle combo) {
        setWindowText(combo, holds(m_selected) ? m_items[size_t(m_selected)].text : u"");
    }

    void choose(WindowHandle combo, int index, Choice choice) {
        // A program's choice only updates the text; the person's choice notifies only when the
        // index changed, and CBN_SELENDOK needs Complete and a combo that survived CBN_SELCHANGE.
        bool changed = index != m_selected;
        if (changed) {
            m_selected = index;
            showChoice(combo);
        }
        if (choice == Choice::Program)
            return;
        if (!changed)
            return;
        notifyCommand(combo, CBN_SELCHANGE);
        if (choice == Choice::Complete && isWindow(combo))
            notifyCommand(combo, CBN_SELENDOK);
    }

    int64_t chooseText(WindowHandle combo, const char16_t* text) {
        if (!text)
            return CB_ERR;
        // The match is exact and case-sensitive, and the first equal item wins.
        std::u16string_view wanted(text);
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].text == wanted) {
                choose(combo, int(i), Choice::Program);
                return 1;
            }
        return CB_ERR;
    }

    void chooseByInitial(WindowHandle combo, char16_t initial) {
        size_t count = m_items.size();
        // The search starts after the chosen item and wraps, so repeating a letter cycles; with
        // "Bee", "Cat", "Bat" and item 0 chosen, 'b' picks 2, then 0 again.
        size_t start = holds(m_selected) ? size_t(m_selected) + 1 : 0;
        char16_t folded = foldCase(initial);
        for (size_t step = 0; step < count; ++step) {
            size_t index = (start + step) % count;
            const std::u16string& text = m_items[index].text;
            if (!text.empty() && foldCase(text[0]) == folded) {
                choose(combo, int(index), Choice::Complete);
                return;
            }
        }
    }

    // Drops or closes the list as the person or the program asks.
    void drop(WindowHandle combo, bool open) {
        if (open == m_dropped)
            return;
        if (open) {
            // CBN_DROPDOWN goes out while the list still counts as closed; if the parent destroyed
            // the combo, nothing else is done. When closing, the state changes first and
            // CBN_CLOSEUP follows.
            notifyCommand(combo, CBN_DROPDOWN);
            if (!isWindow(combo))
                return;
        }
        m_dropped = open;
        noteWindowChanged();
        if (!open)
            notifyCommand(combo, CBN_CLOSEUP);
    }

    // The item a movement key leads to from the choice; none for others.
    std::optional<int> moved(int64_t key) const {
        // With no items, no key moves the choice.
        int last = int(m_items.size()) - 1;
        if (last < 0)
            return std::nullopt;
        switch (key) {
        case VK_UP:
        case VK_LEFT:
            // With nothing chosen (-1), Up gives max(-2, 0) = 0 and Down gives min(0, last) = 0:
            // both pick the first item.
            return std::max(m_selected - 1, 0);
        case VK_DOWN:
        case VK_RIGHT:
            return std::min(m_selected + 1, last);
        case VK_HOME:
            return 0;
        case VK_END:
            return last;
        default:
            return std::nullopt;
        }
    }

    void key(WindowHandle combo, int64_t key) {
        // F4 on a dropped list ends the choice as Enter does.
        if (key == VK_F4) {
            if (m_dropped)
                endChoice(combo, CBN_SELENDOK);
            else
                drop(combo, true);
            return;
        }
        if (m_dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
            endChoice(combo, key == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL);
            return;
        }
        if (auto index = moved(key))
            choose(combo, *index, m_dropped ? Choice::Moving : Choice::Complete);
    }

    void endChoice(WindowHandle combo, uint32_t code) {
        // The end code goes out before the list closes, so the parent sees CBN_SELENDOK or
        // CBN_SELENDCANCEL, then CBN_CLOSEUP.
        notifyCommand(combo, code);
        if (isWindow(combo))
            drop(combo, false);
    }

    // The person chose an item in the dropped list; choosing the item
    // already chosen still ends the choice.
    void chooseFromList(WindowHandle combo, int index) {
        bool changed = index != m_selected;
        // Choosing the item already chosen gets no notice from choose, so CBN_SELENDOK is sent
        // here; a changed choice gets it from choose.
        choose(combo, index, Choice::Complete);
        if (!changed && isWindow(combo))
            notifyCommand(combo, CBN_SELENDOK);
        if (isWindow(combo))
            drop(combo, false);
    }

    std::optional<int> requestedItem(const nlohmann::json& arguments) const {
        // When "row" is present it decides alone: a bad row fails without trying "text".
        if (auto row = arguments.find("row"); row != arguments.end()) {
            if (row->is_number_integer() && holds(row->get<int64_t>()))
                return int(row->get<int64_t>());
            return std::nullopt;
        }
        auto text = arguments.find("text");
        if (text == arguments.end() || !text->is_string())
            return std::nullopt;
        std::u16string wanted = fromUtf8(text->get<std::string>());
        // An exact match is preferred; failing that, find searches from the start without regard
        // to case.
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].text == wanted)
                return int(i);
        int64_t found = find(-1, wanted);
        return found == CB_ERR ? std::nullopt : std::optional<int>(int(found));
    }

    int64_t answer(WindowHandle combo, ControlRequest& request) {
        if (request.action == "select") {
            auto index = requestedItem(request.arguments);
            // The answer 1 says the request was handled; result says whether an item was found.
            request.result = index ? 1 : 0;
            if (index)
                chooseFromList(combo, *index);
            return 1;
        }
        if (request.action == "drop") {
            auto open = request.arguments.find("open");
            // Only a boolean "open" is acted on; any other value leaves the list and gives result
            // 0.
            request.result = open != request.arguments.end() && open->is_boolean() ? 1 : 0;
            if (request.result)
                drop(combo, open->get<bool>());
            return 1;
        }
        // Other actions answer 0: not handled here.
        return 0;
    }

    std::vector<ComboItem> m_items;
    // -1 while no item is chosen.
    int m_selected = -1;
    bool m_dropped = false;
    // 0 until fitHeight first runs.
    int m_dropHeight = 0;
};

bool g_registered = registerWindowClass(objectWindowClass<ComboBox>(kComboBoxClass));

} // namespace

} // namespace platform
