// Menus and tracking them (see Menu.h).
//
// The menus live in one table under a mutex; a handle is the table's key.
// A tracked menu is copied whole into its pop-up window, so that what the
// screen shows stays as it was when the menu opened, whatever the owner
// does to the menu meanwhile.

#include "platform/Menu.h"

#include "platform/ChangeNotice.h"
#include "platform/MessagePump.h"
#include "platform/Paint.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/TextMeasure.h"
#include "platform/WindowObject.h"
#include "platform/WindowRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

namespace {

// appendMenu passes this as a position, which findItem never finds, so the entry goes at the end;
// menuItemId also answers it for a sub-menu or a missing entry.
constexpr uint32_t kNoId = 0xFFFFFFFF;
// makeItem keeps only the kind and state bits, so MF_BYPOSITION and any other bit of the caller's
// flags is never stored.
constexpr uint32_t kKindFlags = MF_POPUP | MF_SEPARATOR | MF_OWNERDRAW;
constexpr uint32_t kStateFlags = MF_CHECKED | MF_GRAYED | MF_DISABLED;
// Scaled to the screen by layout.scaleY in menuBox.
constexpr int kItemHeight = 20;     // at 96 dpi
constexpr int kSeparatorHeight = 7; // at 96 dpi
constexpr int kTextMargin = 16;     // at 96 dpi, on each side
constexpr const char16_t* kMenuClass = u"#Menu";

struct MenuItem {
    uint32_t flags = 0;
    uint32_t id = 0;
    MenuHandle subMenu = 0;
    std::u16string text;
};

class MenuTable {
public:
    // The table is never deleted, so it stays usable for as long as the process runs.
    static MenuTable& the() {
        static MenuTable* table = new MenuTable; // lives until exit
        return *table;
    }

    // Handles count up from 1, so 0 never names a menu and a destroyed handle is not given out
    // again.
    MenuHandle create() {
        std::lock_guard lock(m_mutex);
        MenuHandle handle = ++m_counter;
        m_menus[handle];
        return handle;
    }

    // use runs with the mutex held. std::mutex is not recursive, so use must not call anything
    // else that takes this table, such as menuItemCount or subMenu.
    template <typename Use> auto with(Use&& use) {
        std::lock_guard lock(m_mutex);
        return use(m_menus);
    }

private:
    std::mutex m_mutex;
    std::map<MenuHandle, std::vector<MenuItem>> m_menus;
    MenuHandle m_counter = 0;
};

using Menus = std::map<MenuHandle, std::vector<MenuItem>>;

// Points into a vector of the table; valid only under the lock and only until that vector changes.
struct ItemPlace {
    std::vector<MenuItem>* items = nullptr;
    size_t index = 0;
};

// The entry named by item: by position in menu, or by command id in menu and
// its sub-menus (depth first).
std::optional<ItemPlace> findItem(Menus& menus, MenuHandle menu, uint32_t item, uint32_t flags,
                                  int depth = 0) {
    auto found = menus.find(menu);
    // The depth cap stops the search when sub-menus lead back to a menu already visited, since
    // insertMenu refuses only a menu made its own direct sub-menu.
    if (found == menus.end() || depth > 16)
        return std::nullopt;
    auto& items = found->second;
    // By position any entry can be named, separators and sub-menu entries included.
    if (flags & MF_BYPOSITION) {
        if (item >= items.size())
            return std::nullopt;
        return ItemPlace{&items, item};
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // By command, separators and sub-menu entries never match, and a sub-menu is searched at
        // its own position. For [A id 5, sub-menu {B id 7}, C id 7], item 7 finds B.
        if (!(items[i].flags & MF_POPUP) && !(items[i].flags & MF_SEPARATOR) && items[i].id == item)
            return ItemPlace{&items, i};
        if (items[i].flags & MF_POPUP)
            if (auto inner = findItem(menus, items[i].subMenu, item, flags, depth + 1))
                return inner;
    }
    return std::nullopt;
}

void destroyTree(Menus& menus, MenuHandle menu, int depth = 0) {
    auto found = menus.find(menu);
    if (found == menus.end() || depth > 16)
        return;
    // The items are moved out before the map entry is erased, and the recursion then erases the
    // sub-menus. A handle already erased or reached a second time is skipped by the find.
    std::vector<MenuItem> items = std::move(found->second);
    menus.erase(found);
    for (const MenuItem& item : items)
        if (item.flags & MF_POPUP)
            destroyTree(menus, item.subMenu, depth + 1);
}

std::optional<MenuItem> makeItem(Menus& menus, uint32_t flags, uint64_t idOrMenu,
                                 std::u16string_view text) {
    MenuItem item;
    item.flags = flags & (kKindFlags | kStateFlags);
    item.text = text;
    if (flags & MF_POPUP) {
        // A sub-menu entry needs an existing menu handle; a command id is cut to 32 bits.
        if (!menus.contains(idOrMenu))
            return std::nullopt;
        item.subMenu = idOrMenu;
    } else {
        item.id = static_cast<uint32_t>(idOrMenu);
    }
    return item;
}

// A menu as it is shown: its entries copied with their sub-menus, and what
// an owner-drawn entry drew.
struct ShownItem {
    MenuItem item;
    std::vector<ShownItem> subItems;
    int ownerWidth = 0;
    int ownerHeight = 0;
    // normal and selected hold what the owner drew for the entry without and with highlight;
    // drawOwnerItems fills them.
    DisplayList normal;
    DisplayList selected;
};

std::vector<ShownItem> snapshot(MenuHandle menu, int depth = 0) {
    // Copies the entries under the lock and releases it before recursing, because the recursive
    // call takes the lock again. An unknown handle gives an empty list.
    std::vector<MenuItem> items = MenuTable::the().with([&](Menus& menus) {
        auto found = menus.find(menu);
        return found == menus.end() ? std::vector<MenuItem>{} : found->second;
    });
    std::vector<ShownItem> shown;
    for (MenuItem& item : items) {
        ShownItem entry;
        entry.item = std::move(item);
        if ((entry.item.flags & MF_POPUP) && depth < 16)
            entry.subItems = snapshot(entry.item.subMenu, depth + 1);
        shown.push_back(std::move(entry));
    }
    return shown;
}

void initPopups(WindowHandle owner, MenuHandle menu, int position, int depth = 0) {
    // Sent before the snapshot, so changes the owner makes in its handler appear in the shown
    // menu. The loop asks menuItemCount and subMenu on each step instead of holding the lock,
    // because the handler may change the menu through functions that take the lock.
    sendMessage(owner, WM_INITMENUPOPUP, int64_t(menu), position);
    if (depth >= 16)
        return;
    for (int i = 0; i < menuItemCount(menu); ++i)
        if (MenuHandle inner = subMenu(menu, i))
            initPopups(owner, inner, i, depth + 1);
}

// Sub-menus are measured and drawn first, then the entry itself. Each owner-drawn entry gets one
// WM_MEASUREITEM and two WM_DRAWITEM, unhighlighted then highlighted. Results go into the snapshot
// only, never the table.
void drawOwnerItems(WindowHandle owner, std::vector<ShownItem>& items) {
    for (ShownItem& entry : items) {
        drawOwnerItems(owner, entry.subItems);
        if (!(entry.item.flags & MF_OWNERDRAW))
            continue;
        MeasureItem measure{entry.item.id, entry.item.text};
        sendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<int64_t>(&measure));
        // Negative sizes from the owner become 0.
        entry.ownerWidth = std::max(measure.width, 0);
        entry.ownerHeight = std::max(measure.height, 0);
        Rect rect{0, 0, entry.ownerWidth, entry.ownerHeight};
        for (bool highlighted : {false, true}) {
            DisplayList& list = highlighted ? entry.selected : entry.normal;
            PaintContext canvas(list, rect);
            DrawItem draw{entry.item.id, entry.item.text, highlighted ? ODS_SELECTED : 0u, rect,
                          &canvas};
            sendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<int64_t>(&draw));
        }
    }
}

TextFont menuFont() {
    return TextFont{u"Tahoma", 9, false, false};
}

// The size of the menu's box on the screen.
Rect menuBox(const std::vector<ShownItem>& items, Point at, const ScreenLayout& layout) {
    // The box is at least 60 pixels wide at 96 dpi, even for an empty menu.
    int width = layout.scaleX(60);
    int height = 0;
    for (const ShownItem& entry : items) {
        if (entry.item.flags & MF_OWNERDRAW) {
            width = std::max(width, entry.ownerWidth);
            height += entry.ownerHeight;
        } else if (entry.item.flags & MF_SEPARATOR) {
            height += layout.scaleY(kSeparatorHeight);
        } else {
            int text = measureTextLine(menuFont(), entry.item.text, layout.dpiX, layout.dpiY).width;
            // A 40-pixel text at 96 dpi needs 40 + 2 × 16 = 72 pixels.
            width = std::max(width, text + 2 * layout.scaleX(kTextMargin));
            height += layout.scaleY(kItemHeight);
        }
    }
    // A box larger than the screen is cut to the screen.
    width = std::min(width, layout.screen.width);
    height = std::min(height, layout.screen.height);
    // Keeps the right edge on the screen by moving the box left, never past 0.
    int x = std::clamp(at.x, 0, layout.screen.width - width);
    // The menu opens below the point when it fits; otherwise it ends at the point. On a screen 320
    // high, a 100-high menu at y 300 opens at y 200, and at y 50 it opens at y 0.
    int y = at.y + height <= layout.screen.height ? at.y : std::max(0, at.y - height);
    return {x, y, width, height};
}

nlohmann::json itemsJson(const std::vector<ShownItem>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const ShownItem& entry : items) {
        const MenuItem& item = entry.item;
        nlohmann::json node = {
            {"text", toUtf8(item.text)},
            {"id", (item.flags & (MF_POPUP | MF_SEPARATOR)) ? 0 : item.id},
            {"enabled", !(item.flags & (MF_GRAYED | MF_DISABLED))},
            {"checked", (item.flags & MF_CHECKED) != 0},
            {"separator", (item.flags & MF_SEPARATOR) != 0},
            {"items", itemsJson(entry.subItems)},
        };
        if (item.flags & MF_OWNERDRAW)
            node["ownerDrawn"] = {{"width", entry.ownerWidth},
                                  {"height", entry.ownerHeight},
                                  {"normal", displayListJson(entry.normal)},
                                  {"selected", displayListJson(entry.selected)}};
        list.push_back(std::move(node));
    }
    return list;
}

// Only an enabled plain command counts. Entries of a greyed sub-menu are still searched, because
// the sub-menu's own state is not checked.
bool isChoosable(const std::vector<ShownItem>& items, uint32_t command) {
    for (const ShownItem& entry : items) {
        uint32_t flags = entry.item.flags;
        if ((flags & MF_POPUP) && isChoosable(entry.subItems, command))
            return true;
        if (!(flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) &&
            entry.item.id == command)
            return true;
    }
    return false;
}

// The pop-up window of a tracked menu.
class MenuWindow : public WindowObject {
public:
    // The snapshot taken when the menu opened, not the live table.
    std::vector<ShownItem> items;
    bool done = false;
    // 0 means the menu was closed without a choice.
    uint32_t chosen = 0;

    int64_t handleMessage(WindowHandle window, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        switch (message) {
        case WM_CLOSE:
            finish(0);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE)
                finish(0);
            return 0;
        default:
            return defaultWindowProcedure(window, message, wParam, lParam);
        }
    }

    void describe(WindowHandle, nlohmann::json& node) const override {
        node["kind"] = "menu";
        node["items"] = itemsJson(items);
    }

    // Command 0 closes the menu. Once done, any choice is refused.
    bool choose(uint32_t command) {
        if (done || (command != 0 && !isChoosable(items, command)))
            return false;
        finish(command);
        return true;
    }

private:
    void finish(uint32_t command) {
        // Only the first call records a command, so a later close cannot overwrite a choice.
        if (done)
            return;
        done = true;
        chosen = command;
        noteWindowChanged();
    }
};

// Runs during static initialization. The procedure forwards to the window's object, and to the
// default procedure while none is attached.
bool g_menuClassRegistered = [] {
    registerWindowClass(
        {kMenuClass,
         [](WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) -> int64_t {
             if (auto object = windowObject(window))
                 return object->handleMessage(window, message, wParam, lParam);
             return defaultWindowProcedure(window, message, wParam, lParam);
         }});
    return true;
}();

} // namespace

MenuHandle createPopupMenu() {
    return MenuTable::the().create();
}

bool destroyMenu(MenuHandle menu) {
    return MenuTable::the().with([&](Menus& menus) {
        if (!menus.contains(menu))
            return false;
        destroyTree(menus, menu);
        return true;
    });
}

bool isMenu(MenuHandle menu) {
    return MenuTable::the().with([&](Menus& menus) { return menus.contains(menu); });
}

bool appendMenu(MenuHandle menu, uint32_t flags, uint64_t idOrMenu, std::u16string_view text) {
    // With MF_BYPOSITION and kNoId no place is found, so insertMenu appends.
    return insertMenu(menu, kNoId, flags | MF_BYPOSITION, idOrMenu, text);
}

bool insertMenu(MenuHandle menu, uint32_t item, uint32_t flags, uint64_t idOrMenu,
                std::u16string_view text) {
    return MenuTable::the().with([&](Menus& menus) {
        auto found = menus.find(menu);
        auto made = found == menus.end() ? std::nullopt : makeItem(menus, flags, idOrMenu, text);
        // & binds tighter than &&, so this reads (flags & MF_POPUP) && idOrMenu == menu.
        if (!made || (flags & MF_POPUP && idOrMenu == menu))
            return false;
        // A command found inside a sub-menu puts the new entry into that sub-menu, before the
        // match; no match appends to menu itself.
        auto place = findItem(menus, menu, item, flags);
        auto& items = place ? *place->items : found->second;
        size_t at = place ? place->index : items.size();
        items.insert(items.begin() + static_cast<ptrdiff_t>(at), std::move(*made));
        return true;
    });
}

// The entry's sub-menu stays in the table under its handle.
bool removeMenu(MenuHandle menu, uint32_t item, uint32_t flags) {
    return MenuTable::the().with([&](Menus& menus) {
        auto place = findItem(menus, menu, item, flags);
        if (!place)
            return false;
        place->items->erase(place->items->begin() + static_cast<ptrdiff_t>(place->index));
        return true;
    });
}

bool deleteMenu(MenuHandle menu, uint32_t item, uint32_t flags) {
    return MenuTable::the().with([&](Menus& menus) {
        auto place = findItem(menus, menu, item, flags);
        if (!place)
            return false;
        // The entry is copied before erase, which invalidates the reference.
        MenuItem removed = (*place->items)[place->index];
        place->items->erase(place->items->begin() + static_cast<ptrdiff_t>(place->index));
        if (removed.flags & MF_POPUP)
            destroyTree(menus, removed.subMenu);
        return true;
    });
}

bool modifyMenu(MenuHandle menu, uint32_t item, uint32_t flags, uint64_t idOrMenu,
                std::u16string_view text) {
    return MenuTable::the().with([&](Menus& menus) {
        auto place = findItem(menus, menu, item, flags);
        // makeItem runs only when the entry exists, so a missing entry and an invalid sub-menu
        // handle both answer false.
        auto made = place ? makeItem(menus, flags, idOrMenu, text) : std::nullopt;
        if (!made)
            return false;
        (*place->items)[place->index] = std::move(*made);
        return true;
    });
}

int checkMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
    return MenuTable::the().with([&](Menus& menus) {
        auto place = findItem(menus, menu, item, flags);
        if (!place)
            return -1;
        MenuItem& entry = (*place->items)[place->index];
        // The new check bit comes from flags, so calling without MF_CHECKED clears the mark.
        int previous = int(entry.flags & MF_CHECKED);
        entry.flags = (entry.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
        return previous;
    });
}

int enableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
    return MenuTable::the().with([&](Menus& menus) {
        auto place = findItem(menus, menu, item, flags);
        if (!place)
            return -1;
        MenuItem& entry = (*place->items)[place->index];
        // Answers the previous MF_GRAYED and MF_DISABLED bits; flags then replaces both.
        int previous = int(entry.flags & (MF_GRAYED | MF_DISABLED));
        entry.flags =
            (entry.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
        return previous;
    });
}

int menuItemCount(MenuHandle menu) {
    return MenuTable::the().with([&](Menus& menus) {
        auto found = menus.find(menu);
        // -1 marks an unknown menu, so an empty menu (0) can be told apart.
        return found == menus.end() ? -1 : int(found->second.size());
    });
}

uint32_t menuItemId(MenuHandle menu, int position) {
    return MenuTable::the().with([&](Menus& menus) {
        auto place = findItem(menus, menu, uint32_t(position), MF_BYPOSITION);
        // A negative position becomes a large unsigned value that findItem already rejects; the
        // second test covers it as well.
        if (!place || position < 0)
            return kNoId;
        const MenuItem& entry = (*place->items)[place->index];
        return (entry.flags & MF_POPUP) ? kNoId : entry.id;
    });
}

MenuHandle subMenu(MenuHandle menu, int position) {
    return MenuTable::the().with([&](Menus& menus) -> MenuHandle {
        auto place = findItem(menus, menu, uint32_t(position), MF_BYPOSITION);
        if (!place || position < 0)
            return 0;
        const MenuItem& entry = (*place->items)[place->index];
        return (entry.flags & MF_POPUP) ? entry.subMenu : 0;
    });
}

std::optional<std::u16string> menuItemText(MenuHandle menu, uint32_t item, uint32_t flags) {
    return MenuTable::the().with([&](Menus& menus) -> std::optional<std::u16string> {
        auto place = findItem(menus, menu, item, flags);
        if (!place)
            return std::nullopt;
        return (*place->items)[place->index].text;
    });
}

int menuItemState(MenuHandle menu, uint32_t item, uint32_t flags) {
    return MenuTable::the().with([&](Menus& menus) {
        auto place = findItem(menus, menu, item, flags);
        return place ? int((*place->items)[place->index].flags) : -1;
    });
}

uint32_t trackPopupMenu(MenuHandle menu, uint32_t flags, Point at, WindowHandle owner) {
    // The menu window is owned by the owner's top-level window, so without one nothing is shown
    // and 0 is answered.
    WindowHandle root = rootWindow(owner);
    if (!isMenu(menu) || !root)
        return 0;
    initPopups(owner, menu, 0);
    // Shared so the window and this function hold the same object; choices made through
    // chooseOpenMenu land in it.
    auto shown = std::make_shared<MenuWindow>();
    shown->items = snapshot(menu);
    drawOwnerItems(owner, shown->items);
    WindowCreation creation{kMenuClass, u"", WS_POPUP | WS_VISIBLE};
    creation.rect = menuBox(shown->items, at, screenLayout());
    creation.owner = root;
    WindowHandle window = createWindow(creation);
    if (!window)
        return 0;
    setWindowObject(window, shown);
    noteWindowChanged();
    // Ends on a choice or a close, or when the window is destroyed elsewhere, in which case chosen
    // stays 0.
    runModalLoop([&] { return shown->done || !isWindow(window); });
    destroyWindow(window);
    uint32_t chosen = shown->chosen;
    if (flags & TPM_RETURNCMD)
        return chosen;
    if (chosen)
        postMessage(owner, WM_COMMAND, chosen, 0);
    return chosen != 0;
}

bool chooseOpenMenu(WindowHandle topLevel, uint32_t command) {
    auto popups = ownedPopups(topLevel);
    // Walks ownedPopups from the back, and tries only the first menu window found there; further
    // menus are not tried even when it refuses.
    for (auto popup = popups.rbegin(); popup != popups.rend(); ++popup)
        if (auto shown = windowObjectAs<MenuWindow>(*popup))
            return shown->choose(command);
    return false;
}

} // namespace platform
