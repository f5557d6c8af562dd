// The gallery's page of lists:
//
//   - an index list (id 30) that holds one screenful of a list of 40
//     entries and moves that window when Up or Down reaches its first or
//     last row, or on Home and End, as the reader's index view does; a
//     typed character selects the first entry whose number is at or after
//     it (the last entry when there is none); every third entry has the
//     picture of an entry with several topics;
//   - a list with check boxes (id 31) that allows three checks and refuses
//     a fourth, as the multi-select search refuses a seventeenth;
//   - a contents tree (id 32) whose "Cardiology" level is filled when it
//     first opens, with "Jump to Topic" and "Expand" on tap-and-hold.
//
// Status lines: "index: ENTRY" (a tap), "index: open ENTRY" (double tap or
// Enter), "checks: NAME on|off", "checks: at most 3", "tree: TEXT by
// mouse|keyboard|program", "tree: jump to TEXT".

#include "tools/gallery/GalleryPages.h"

#include "platform/ImageList.h"
#include "platform/Menu.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RowMetrics.h"
#include "platform/controls/TapAndHold.h"
#include "platform/controls/TreeView.h"

#include <algorithm>
#include <string>

using namespace platform;

namespace gallery {

namespace {

enum : int { kIndexId = 30, kChecksId = 31, kTreeId = 32 };
enum : uint32_t { kJumpCommand = 41, kExpandCommand = 42 };

constexpr int kEntryCount = 40;
constexpr int kCheckLimit = 3;
constexpr const char16_t* kDrugs[] = {u"Aspirin", u"Digoxin",  u"Heparin",
                                      u"Insulin", u"Morphine", u"Warfarin"};

int g_firstEntry = 0; // the index entry shown on the list's first row
int g_checks = 0;

std::u16string entryText(int entry) {
    std::string number = std::to_string(entry + 1);
    return u"Entry " + fromUtf8(number.size() < 2 ? "0" + number : number);
}

int entryImage(int entry) {
    return entry % 3 == 2 ? 1 : 0; // 1: an entry with several topics
}

// A picture of one dot, or of two for an entry with several topics.
Bitmap entryPicture(int size, int dots) {
    Bitmap picture{size, size, std::vector<uint8_t>(size_t(size) * size_t(size) * 4, 0)};
    int dot = size / 3;
    for (int k = 0; k < dots; ++k) {
        int left = dots == 1 ? size / 3 : k * size / 2 + size / 8;
        for (int y = size / 3; y < size / 3 + dot; ++y)
            for (int x = left; x < left + dot && x < size; ++x) {
                uint8_t* pixel = &picture.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
                pixel[0] = 153;
                pixel[3] = 255;
            }
    }
    return picture;
}

void addEntryRow(WindowHandle list, int row, int entry) {
    insertListRow(list, row, {entryText(entry)}, entryImage(entry), entry);
}

void refillIndex(WindowHandle list) {
    deleteAllListRows(list);
    int rows = listRowsPerPage(list);
    for (int row = 0; row < rows && g_firstEntry + row < kEntryCount; ++row)
        addEntryRow(list, row, g_firstEntry + row);
}

// Moves the window of entries before the list handles the key itself.
void moveIndexWindow(WindowHandle list, uint32_t key) {
    int rows = listRowCount(list);
    int focused = focusedListRow(list);
    if (key == VK_DOWN && focused == rows - 1 && g_firstEntry + rows < kEntryCount) {
        ++g_firstEntry;
        deleteListRow(list, 0);
        addEntryRow(list, rows - 1, g_firstEntry + rows - 1);
    } else if (key == VK_UP && focused == 0 && g_firstEntry > 0) {
        --g_firstEntry;
        deleteListRow(list, rows - 1);
        addEntryRow(list, 0, g_firstEntry);
    } else if (key == VK_HOME || key == VK_END) {
        g_firstEntry = key == VK_HOME ? 0 : kEntryCount - listRowsPerPage(list);
        refillIndex(list);
    }
}

// Shows the entry whose number is nearest at or after a typed character,
// selected, on the first row when it can be.
void jumpIndex(WindowHandle list, char16_t typed) {
    int entry = 0;
    while (entry < kEntryCount - 1 && entryText(entry).substr(6) < std::u16string(1, typed))
        ++entry;
    g_firstEntry = std::min(entry, kEntryCount - listRowsPerPage(list));
    refillIndex(list);
    selectListRow(list, entry - g_firstEntry);
}

int64_t indexNotice(WindowHandle list, const NotifyHeader& header) {
    switch (header.code) {
    case NM_CHAR:
        jumpIndex(list, char16_t(reinterpret_cast<const CharNotification&>(header).character));
        return 0;
    case LVN_KEYDOWN:
        moveIndexWindow(list, reinterpret_cast<const ListViewKeyDown&>(header).key);
        return 0;
    case NM_CLICK:
    case LVN_ITEMACTIVATE: {
        int row = reinterpret_cast<const ListViewNotification&>(header).item;
        if (row >= 0)
            say((header.code == NM_CLICK ? u"index: " : u"index: open ") + listText(list, row));
        return 0;
    }
    default:
        return 0;
    }
}

int64_t checksNotice(WindowHandle list, const NotifyHeader& header) {
    if (header.code != LVN_ITEMCHANGING && header.code != LVN_ITEMCHANGED)
        return 0;
    const auto& change = reinterpret_cast<const ListViewNotification&>(header);
    bool wasChecked = stateImageOf(change.oldState) == kCheckedStateImage;
    bool isChecked = stateImageOf(change.newState) == kCheckedStateImage;
    if (wasChecked == isChecked)
        return 0;
    if (header.code == LVN_ITEMCHANGING) {
        if (isChecked && g_checks == kCheckLimit) {
            say(u"checks: at most " + fromUtf8(std::to_string(kCheckLimit)));
            return 1;
        }
        return 0;
    }
    g_checks += isChecked ? 1 : -1;
    say(u"checks: " + listText(list, change.item) + (isChecked ? u" on" : u" off"));
    return 0;
}

void offerTreeMenu(WindowHandle tree, const GestureNotification& gesture) {
    TreeItemHandle item = gesture.itemSpec;
    if (!item)
        return;
    MenuHandle menu = createPopupMenu();
    appendMenu(menu, MF_STRING, kJumpCommand, u"Jump to Topic");
    appendMenu(menu, MF_STRING | (relatedTreeItem(tree, item, TVGN_CHILD) ? 0 : MF_GRAYED),
               kExpandCommand, u"Expand");
    uint32_t chosen = trackPopupMenu(menu, TPM_RETURNCMD, gesture.action, rootWindow(tree));
    destroyMenu(menu);
    if (chosen == kJumpCommand)
        say(u"tree: jump to " + treeItemText(tree, item));
    else if (chosen == kExpandCommand)
        expandTreeItem(tree, item, TVE_EXPAND);
}

int64_t treeNotice(WindowHandle tree, const NotifyHeader& header) {
    switch (header.code) {
    case TVN_ITEMEXPANDING: {
        // "Cardiology" is filled when it first opens.
        const auto& change = reinterpret_cast<const TreeViewNotification&>(header);
        TreeItemHandle item = change.itemNew.item;
        if (change.action == TVE_EXPAND && treeItemText(tree, item) == u"Cardiology" &&
            !relatedTreeItem(tree, item, TVGN_CHILD))
            for (const char16_t* topic : {u"Arrhythmias", u"Heart failure", u"Hypertension"})
                insertTreeItem(tree, item, topic);
        return 0;
    }
    case TVN_SELCHANGED: {
        const auto& change = reinterpret_cast<const TreeViewNotification&>(header);
        const char16_t* cause = change.action == TVC_BYMOUSE      ? u" by mouse"
                                : change.action == TVC_BYKEYBOARD ? u" by keyboard"
                                                                  : u" by program";
        say(u"tree: " + treeItemText(tree, change.itemNew.item) + cause);
        return 0;
    }
    case GN_CONTEXTMENU:
        offerTreeMenu(tree, reinterpret_cast<const GestureNotification&>(header));
        return 1;
    default:
        return 0;
    }
}

void fillTree(WindowHandle tree) {
    insertTreeItem(tree, TVI_ROOT, u"Cardiology", 0, true);
    TreeItemHandle drugs = insertTreeItem(tree, TVI_ROOT, u"Drugs");
    insertTreeItem(tree, drugs, u"Aspirin");
    TreeItemHandle warfarin = insertTreeItem(tree, drugs, u"Warfarin");
    insertTreeItem(tree, warfarin, u"Dosing");
    insertTreeItem(tree, TVI_ROOT, u"About");
}

void fill(WindowHandle panel) {
    ScreenLayout layout = screenLayout();
    Rect area = windowRect(panel);
    int margin = layout.scaleX(8);
    int gap = layout.scaleX(4);
    int pictureSize = layout.scaleX(16);
    int listWidth = (area.width - 2 * margin - gap) / 2;
    int listHeight = 6 * rowHeight(pictureSize);
    int top = layout.scaleY(4);
    constexpr uint32_t kListStyle =
        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_TABSTOP;

    WindowHandle index = addControl(panel, kListViewClass, u"", kIndexId, kListStyle,
                                    {margin, top, listWidth, listHeight});
    setListExtendedStyle(index, 0, LVS_EX_FULLROWSELECT);
    ImageListHandle pictures = createImageList(pictureSize, pictureSize);
    addImage(pictures, entryPicture(pictureSize, 1));
    addImage(pictures, entryPicture(pictureSize, 2));
    setListImageList(index, LVSIL_SMALL, pictures);
    insertListColumn(index, 0, u"column1", listWidth);
    refillIndex(index);

    WindowHandle checks = addControl(panel, kListViewClass, u"", kChecksId, kListStyle,
                                     {margin + listWidth + gap, top, listWidth, listHeight});
    setListExtendedStyle(checks, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    insertListColumn(checks, 0, u"column1", listWidth);
    for (const char16_t* drug : kDrugs)
        insertListRow(checks, listRowCount(checks), {drug});

    int treeTop = top + listHeight + gap;
    WindowHandle tree =
        addControl(panel, kTreeViewClass, u"", kTreeId,
                   TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP,
                   {margin, treeTop, area.width - 2 * margin, area.height - treeTop - gap});
    fillTree(tree);
}

int64_t notice(WindowHandle, uint32_t message, int64_t, int64_t lParam) {
    if (message != WM_NOTIFY || !lParam)
        return 0;
    const auto& header = *reinterpret_cast<const NotifyHeader*>(lParam);
    switch (header.controlId) {
    case kIndexId:
        return indexNotice(header.window, header);
    case kChecksId:
        return checksNotice(header.window, header);
    case kTreeId:
        return treeNotice(header.window, header);
    default:
        return 0;
    }
}

} // namespace

const Page kListsPage{u"Lists", fill, notice};

} // namespace gallery
