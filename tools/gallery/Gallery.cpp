// zento-gallery: every control of the device, a painted canvas, a menu bar
// with pop-up menus, a dialog and a message box, for trying the screen by
// hand and for the screen's tests. The controls are on pages (the "Page"
// menu shows one at a time); what happens is shown in the status line at
// the top, so that a test can read it.
//
//   zento-gallery [--device DIR] [--title TEXT]   (the window's title; tests
//                                                  show hostile titles with it)

#include "tools/gallery/GalleryPages.h"

#include "platform/Device.h"
#include "platform/Dialog.h"
#include "platform/MenuBar.h"
#include "platform/MessageBox.h"
#include "platform/Paint.h"
#include "platform/Process.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/controls/Button.h"
#include "platform/controls/Notify.h"
#include "platform/controls/Static.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

using namespace platform;

namespace gallery {

namespace {

constexpr const char16_t* kGalleryClass = u"GALLERY";
constexpr const char16_t* kPanelClass = u"GALLERYPAGE";

// The pages, in the order of the "Page" menu.
const Page* const kPages[] = {&kBasicPage, &kInputPage, &kViewerPage, &kListsPage};

// With four pages, the panel ids run from 500 to 503.
enum : int {
    kStatusId = 10,
    kFirstPanelId = 500, // page k's panel has id 500 + k
    kMenuBarId = 300,
};

// The size commands map to indexes 0 to 4 of kSizeNames by subtracting kSizeFirstCommand, and the
// page commands map to page indexes by subtracting kFirstPageCommand.
enum : uint32_t {
    kQuitCommand = 40004,
    kBoxCommand = 40100,
    kDialogCommand = 40101,
    kSizeFirstCommand = 40105, // Largest ... Smallest: 40105 to 40109
    kAboutCommand = 40110,
    kDrawnCommand = 40111,
    kFirstPageCommand = 40200, // page k: 40200 + k
    kOptionsKey = 41000,
    kPageKey = 41001,
};

constexpr const char16_t* kSizeNames[] = {u"Largest", u"Larger", u"Medium", u"Smaller",
                                          u"Smallest"};

// Process-wide state, filled in while the main window is created. showPage finds the panels
// through window, and say writes to status.
struct Gallery {
    WindowHandle window = 0;
    WindowHandle status = 0;
    MenuHandle sizeMenu = 0;
    MenuHandle pageMenu = 0;
    // kSizeFirstCommand + 2 is 40107, the "Medium" entry, which starts checked.
    uint32_t checkedSize = kSizeFirstCommand + 2;
    size_t shownPage = 0;
};

Gallery g_gallery;

// Ends the dialog with the id of OK or Cancel as its result. Other commands, such as the
// "Remember" check box, return false and are left to the default handling.
bool dialogProcedure(WindowHandle dialog, uint32_t message, int64_t wParam, int64_t) {
    if (message != WM_COMMAND)
        return false;
    int id = commandControlId(wParam);
    if (id == IDOK || id == IDCANCEL) {
        endDialog(dialog, id);
        return true;
    }
    return false;
}

void showDialog(WindowHandle owner) {
    DialogTemplate dialog;
    dialog.title = u"Gallery Dialog";
    dialog.place = DialogPlace::Centered;
    dialog.units = {0, 0, 140, 80};
    dialog.items = {
        {std::u16string(kStaticClass), u"A dialog from a template.", 100, {8, 8, 124, 12}},
        {std::u16string(kButtonClass),
         u"Remember",
         101,
         {8, 26, 124, 12},
         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {std::u16string(kButtonClass),
         u"OK",
         IDOK,
         {8, 56, 60, 16},
         WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {std::u16string(kButtonClass),
         u"Cancel",
         IDCANCEL,
         {72, 56, 60, 16},
         WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    // Any result other than IDOK, not only Cancel, is reported as "dialog: cancel".
    int64_t result = dialogBox(dialog, owner, dialogProcedure);
    say(result == IDOK ? u"dialog: ok" : u"dialog: cancel");
}

// Unchecks the previous size before checking the new one, so exactly one size stays checked.
// Command 40109, for example, reports "size: Smallest".
void chooseSize(uint32_t command) {
    checkMenuItem(g_gallery.sizeMenu, g_gallery.checkedSize, MF_BYCOMMAND | MF_UNCHECKED);
    checkMenuItem(g_gallery.sizeMenu, command, MF_BYCOMMAND | MF_CHECKED);
    g_gallery.checkedSize = command;
    say(u"size: " + std::u16string(kSizeNames[command - kSizeFirstCommand]));
}

void showPage(size_t page) {
    // Every panel occupies the same area, so showing one and hiding the rest swaps the page. The
    // Page menu's check marks follow in the same pass.
    for (size_t k = 0; k < std::size(kPages); ++k) {
        WindowHandle panel = dialogItem(g_gallery.window, kFirstPanelId + int(k));
        showWindow(panel, k == page ? ShowCommand::Show : ShowCommand::Hide);
        checkMenuItem(g_gallery.pageMenu, kFirstPageCommand + uint32_t(k),
                      MF_BYCOMMAND | (k == page ? MF_CHECKED : MF_UNCHECKED));
    }
    g_gallery.shownPage = page;
    // page must be below the number of pages; command checks this before calling here.
    say(u"page: " + std::u16string(kPages[page]->name));
}

void command(WindowHandle window, int64_t wParam) {
    uint32_t id = commandControlId(wParam);
    // The range checks come before the switch because these ids form blocks rather than single
    // values.
    if (id >= kSizeFirstCommand && id < kSizeFirstCommand + 5) {
        chooseSize(id);
        return;
    }
    if (id >= kFirstPageCommand && id < kFirstPageCommand + std::size(kPages)) {
        showPage(id - kFirstPageCommand);
        return;
    }
    switch (id) {
    case kQuitCommand:
        // Posted, not handled directly, so that closing goes through the window's WM_CLOSE
        // handling. That ends in WM_DESTROY and the quit message.
        postMessage(window, WM_CLOSE, 0, 0);
        return;
    case kBoxCommand: {
        int answer =
            messageBox(window, u"Do you like the gallery?", u"Gallery", MB_YESNO | MB_ICONQUESTION);
        say(answer == IDYES ? u"box: yes" : u"box: no");
        return;
    }
    case kDialogCommand:
        showDialog(window);
        return;
    case kAboutCommand:
        say(u"about");
        return;
    case kDrawnCommand:
        say(u"drawn");
        return;
    default:
        return;
    }
}

void makeMenuBar(WindowHandle window) {
    MenuHandle options = createPopupMenu();
    g_gallery.sizeMenu = createPopupMenu();
    // The item equal to checkedSize, initially "Medium", starts checked.
    for (uint32_t k = 0; k < 5; ++k)
        appendMenu(g_gallery.sizeMenu,
                   MF_STRING | (kSizeFirstCommand + k == g_gallery.checkedSize ? MF_CHECKED : 0),
                   kSizeFirstCommand + k, kSizeNames[k]);
    appendMenu(options, MF_STRING, kBoxCommand, u"Message Box");
    appendMenu(options, MF_STRING, kDialogCommand, u"Dialog");
    // With MF_POPUP, the size menu handle takes the place of a command id, making "Text Size" a
    // submenu.
    appendMenu(options, MF_POPUP, g_gallery.sizeMenu, u"Text Size");
    appendMenu(options, MF_SEPARATOR, 0, u"");
    // The greyed entry shares kAboutCommand with the menu bar's About entry. Both report "about"
    // when chosen.
    appendMenu(options, MF_STRING | MF_GRAYED, kAboutCommand, u"Greyed");
    appendMenu(options, MF_STRING, kQuitCommand, u"Quit");
    // This entry has no drawn text of its own. Its size and look come from WM_MEASUREITEM and
    // WM_DRAWITEM in galleryProcedure.
    appendMenu(options, MF_OWNERDRAW, kDrawnCommand, u"Drawn");
    g_gallery.pageMenu = createPopupMenu();
    for (size_t k = 0; k < std::size(kPages); ++k)
        appendMenu(g_gallery.pageMenu, MF_STRING, kFirstPageCommand + uint32_t(k), kPages[k]->name);
    // Options and Page open their pop-up menus. About has no menu (0), so choosing it sends
    // kAboutCommand straight to the window.
    WindowHandle bar = createMenuBar(window, kMenuBarId,
                                     {{u"Options", kOptionsKey, options},
                                      {u"Page", kPageKey, g_gallery.pageMenu},
                                      {u"About", kAboutCommand, 0}});
    // Overrides the back key on the menu bar. galleryProcedure reports a WM_HOTKEY as "back".
    sendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, 0);
    showWindow(bar, ShowCommand::Show);
}

// The owner-drawn entry of the Options menu, as the reader draws its own
// menus: a band of colour with its text, darker when highlighted.
void measureDrawnEntry(MeasureItem& measure) {
    ScreenLayout layout = screenLayout();
    // 90 by 18 units, scaled to the screen like the rest of the layout.
    measure.width = layout.scaleX(90);
    measure.height = layout.scaleY(18);
}

void drawDrawnEntry(const DrawItem& draw) {
    // A selected entry is navy with white text; otherwise, it is pale yellow with dark red text.
    bool selected = (draw.state & ODS_SELECTED) != 0;
    draw.canvas->fillRect(draw.rect, selected ? rgb(0, 0, 128) : rgb(255, 255, 204));
    draw.canvas->drawText(draw.rect, u"Drawn entry", TextFont{u"Tahoma", 9, true, false},
                          selected ? rgb(255, 255, 255) : rgb(112, 0, 0), DT_CENTER | DT_VCENTER);
}

// A page's panel hands its controls' notifications to the page.
int64_t panelProcedure(WindowHandle panel, uint32_t message, int64_t wParam, int64_t lParam) {
    // The page index is the panel's id minus 500; id 502, for example, is the viewer page. An id
    // outside the range fails the bound check and gets default handling.
    size_t page = size_t(controlId(panel) - kFirstPanelId);
    bool told = message == WM_COMMAND || message == WM_NOTIFY || message == WM_VSCROLL ||
                message == WM_HSCROLL;
    if (told && page < std::size(kPages))
        return kPages[page]->command(panel, message, wParam, lParam);
    return defaultWindowProcedure(panel, message, wParam, lParam);
}

void makePages(WindowHandle window) {
    ScreenLayout layout = screenLayout();
    Rect client = windowRect(window);
    // The status line takes a 22-unit band at the top, and the page area starts 4 units below it.
    int statusHeight = layout.scaleY(22);
    g_gallery.status = addControl(
        window, kStaticClass, u"Ready", kStatusId, SS_LEFT,
        {layout.scaleX(8), layout.scaleY(2), client.width - layout.scaleX(16), statusHeight});
    Rect area{0, statusHeight + layout.scaleY(4), client.width,
              client.height - statusHeight - layout.scaleY(4)};
    // Each page's panel is created and then filled. fill reads the panel's rect through windowRect
    // to lay out its controls.
    for (size_t k = 0; k < std::size(kPages); ++k) {
        WindowHandle panel =
            addControl(window, kPanelClass, kPages[k]->name, kFirstPanelId + int(k), 0, area);
        kPages[k]->fill(panel);
    }
    // showPage reports "page: Buttons", and the say that follows replaces it, so the status line
    // starts as "Ready".
    showPage(0);
    say(u"Ready");
}

int64_t galleryProcedure(WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) {
    switch (message) {
    case WM_CREATE:
        // Stored before makePages, because showPage and say read g_gallery while the pages are
        // being built.
        g_gallery.window = window;
        makePages(window);
        makeMenuBar(window);
        return 0;
    case WM_COMMAND:
        command(window, wParam);
        return 0;
    case WM_HOTKEY:
        say(u"back");
        return 0;
    case WM_MEASUREITEM:
        if (lParam)
            measureDrawnEntry(*reinterpret_cast<MeasureItem*>(lParam));
        // Returns 1 even when lParam is null.
        return 1;
    case WM_DRAWITEM:
        // The drawing needs a canvas, so a DrawItem without one is not drawn.
        if (lParam && reinterpret_cast<DrawItem*>(lParam)->canvas)
            drawDrawnEntry(*reinterpret_cast<DrawItem*>(lParam));
        return 1;
    case WM_DESTROY:
        // Makes getMessage in main return false, and main then returns this 0 as the exit code.
        postQuitMessage(0);
        return 0;
    default:
        return defaultWindowProcedure(window, message, wParam, lParam);
    }
}

} // namespace

void say(std::u16string_view text) {
    // Writes to the status control. Before makePages has created it, the handle is still 0.
    setWindowText(g_gallery.status, text);
}

WindowHandle addControl(WindowHandle panel, const char16_t* className, const char16_t* text, int id,
                        uint32_t style, Rect rect) {
    // Child and visible are always added to the given style. The parent is the main window for the
    // status line and panels, and a panel for a page's controls.
    WindowCreation creation{className, text, WS_CHILD | WS_VISIBLE | style, rect, panel, id};
    return createWindow(creation);
}

} // namespace gallery

int main(int argc, char** argv) {
    setProgramPath(argv[0]);
    std::u16string title = u"Control Gallery";
    // Arguments come in flag-value pairs. A flag without a value, or an unknown flag, ends with
    // usage and exit code 1.
    for (int k = 1; k < argc; k += 2) {
        if (k + 1 < argc && std::strcmp(argv[k], "--device") == 0) {
            // A folder where no device can be located ends the program with exit code 1 before any
            // window is made.
            auto device = Device::locate(argv[k + 1]);
            if (!device) {
                std::fprintf(stderr, "zento-gallery: cannot open the device %s\n", argv[k + 1]);
                return 1;
            }
            Device::setCurrent(*device);
        } else if (k + 1 < argc && std::strcmp(argv[k], "--title") == 0) {
            title = fromUtf8(argv[k + 1]);
        } else {
            std::fputs("usage: zento-gallery [--device DIR] [--title TEXT]\n", stderr);
            return 1;
        }
    }
    registerWindowClass({gallery::kGalleryClass, gallery::galleryProcedure});
    registerWindowClass({gallery::kPanelClass, gallery::panelProcedure});
    // A failed createWindow is reported as another gallery already running on the device.
    if (!createWindow({gallery::kGalleryClass, title, WS_VISIBLE})) {
        std::fputs("zento-gallery: a gallery already runs on the device\n", stderr);
        return 1;
    }
    Message message;
    while (getMessage(message))
        dispatchMessage(message);
    // The quit message's wParam, 0 from WM_DESTROY, becomes the exit code.
    return int(message.wParam);
}
