// zento-gallery: one window with every control of the device, a painted
// canvas, a menu bar with pop-up menus, a dialog and a message box, for
// trying the screen by hand and for the screen's tests. Choices are shown
// in its status line, so that a test can read what happened.
//
//   zento-gallery [--device DIR]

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
#include <string>

using namespace platform;

namespace {

constexpr const char16_t* kGalleryClass = u"GALLERY";
constexpr const char16_t* kCanvasClass = u"GALLERYCANVAS";

enum : int {
    kStatusId = 10,
    kPushId = 11,
    kCheckId = 12,
    kRadioOneId = 13,
    kRadioTwoId = 14,
    kCanvasId = 20,
    kMenuBarId = 300,
};

enum : uint32_t {
    kQuitCommand = 40004,
    kBoxCommand = 40100,
    kDialogCommand = 40101,
    kSizeFirstCommand = 40105, // Largest ... Smallest: 40105 to 40109
    kAboutCommand = 40110,
};

constexpr const char16_t* kSizeNames[] = {u"Largest", u"Larger", u"Medium", u"Smaller",
                                          u"Smallest"};

struct Gallery {
    WindowHandle window = 0;
    WindowHandle status = 0;
    MenuHandle sizeMenu = 0;
    uint32_t checkedSize = kSizeFirstCommand + 2;
};

Gallery g_gallery;

void say(std::u16string_view text) {
    setWindowText(g_gallery.status, text);
}

// The canvas draws a frame, a filled band, a diagonal, a polyline and text:
// one of each drawing command.
int64_t canvasProcedure(WindowHandle canvas, uint32_t message, int64_t wParam, int64_t lParam) {
    if (message != WM_PAINT)
        return defaultWindowProcedure(canvas, message, wParam, lParam);
    PaintContext paint(canvas);
    Rect client = paint.clientRect();
    paint.fillRect(client, rgb(255, 255, 255));
    paint.fillRect({0, 0, client.width, client.height / 4}, rgb(255, 255, 204));
    paint.frameRect(client, rgb(0, 0, 128));
    paint.line({0, client.height}, {client.width, 0}, rgb(153, 0, 0), 2);
    paint.polyline({{4, client.height - 4}, {client.width / 3, client.height / 2},
                    {client.width / 2, client.height - 4}},
                   rgb(0, 128, 0));
    paint.drawText({0, 0, client.width, client.height / 4}, u"Canvas",
                   TextFont{u"Arial", 10, true, false}, rgb(112, 0, 0), DT_CENTER | DT_VCENTER);
    return 0;
}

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
        {std::u16string(kButtonClass), u"Remember", 101, {8, 26, 124, 12},
         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {std::u16string(kButtonClass), u"OK", IDOK, {8, 56, 60, 16},
         WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {std::u16string(kButtonClass), u"Cancel", IDCANCEL, {72, 56, 60, 16},
         WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    int64_t result = dialogBox(dialog, owner, dialogProcedure);
    say(result == IDOK ? u"dialog: ok" : u"dialog: cancel");
}

void chooseSize(uint32_t command) {
    checkMenuItem(g_gallery.sizeMenu, g_gallery.checkedSize, MF_BYCOMMAND | MF_UNCHECKED);
    checkMenuItem(g_gallery.sizeMenu, command, MF_BYCOMMAND | MF_CHECKED);
    g_gallery.checkedSize = command;
    say(u"size: " + std::u16string(kSizeNames[command - kSizeFirstCommand]));
}

void command(WindowHandle window, int64_t wParam) {
    uint32_t id = commandControlId(wParam);
    uint32_t code = commandCode(wParam);
    if (id >= kSizeFirstCommand && id < kSizeFirstCommand + 5) {
        chooseSize(id);
        return;
    }
    switch (id) {
    case kQuitCommand:
        postMessage(window, WM_CLOSE, 0, 0);
        return;
    case kBoxCommand: {
        int answer = messageBox(window, u"Do you like the gallery?", u"Gallery",
                                MB_YESNO | MB_ICONQUESTION);
        say(answer == IDYES ? u"box: yes" : u"box: no");
        return;
    }
    case kDialogCommand:
        showDialog(window);
        return;
    case kAboutCommand:
        say(u"about");
        return;
    case kPushId:
        if (code == BN_CLICKED)
            say(u"pushed");
        return;
    case kCheckId:
    case kRadioOneId:
    case kRadioTwoId:
        if (code == BN_CLICKED)
            say(u"clicked " + fromUtf8(std::to_string(id)));
        return;
    default:
        return;
    }
}

WindowHandle child(WindowHandle parent, const char16_t* className, const char16_t* text, int id,
                   uint32_t style, Rect rect) {
    WindowCreation creation{className, text, WS_CHILD | WS_VISIBLE | style, rect, parent, id};
    return createWindow(creation);
}

void makeMenuBar(WindowHandle window) {
    MenuHandle options = createPopupMenu();
    g_gallery.sizeMenu = createPopupMenu();
    for (uint32_t k = 0; k < 5; ++k)
        appendMenu(g_gallery.sizeMenu,
                   MF_STRING | (kSizeFirstCommand + k == g_gallery.checkedSize ? MF_CHECKED : 0),
                   kSizeFirstCommand + k, kSizeNames[k]);
    appendMenu(options, MF_STRING, kBoxCommand, u"Message Box");
    appendMenu(options, MF_STRING, kDialogCommand, u"Dialog");
    appendMenu(options, MF_POPUP, g_gallery.sizeMenu, u"Text Size");
    appendMenu(options, MF_SEPARATOR, 0, u"");
    appendMenu(options, MF_STRING | MF_GRAYED, kAboutCommand, u"Greyed");
    appendMenu(options, MF_STRING, kQuitCommand, u"Quit");
    WindowHandle bar = createMenuBar(window, kMenuBarId,
                                     {{u"Options", kDialogCommand + 1000, options},
                                      {u"About", kAboutCommand, 0}});
    sendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, 0);
    showWindow(bar, ShowCommand::Show);
}

void makeControls(WindowHandle window) {
    ScreenLayout layout = screenLayout();
    int width = layout.workArea.width - layout.scaleX(16);
    int x = layout.scaleX(8);
    int row = layout.scaleY(22);
    int y = layout.scaleY(4);
    g_gallery.status = child(window, kStaticClass, u"Ready", kStatusId, SS_LEFT, {x, y, width, row});
    y += row;
    child(window, kButtonClass, u"Push me", kPushId, WS_TABSTOP | BS_PUSHBUTTON,
          {x, y, width / 2, row});
    y += row;
    child(window, kButtonClass, u"Check me", kCheckId, WS_TABSTOP | BS_AUTOCHECKBOX,
          {x, y, width, row});
    y += row;
    child(window, kButtonClass, u"One", kRadioOneId, WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON,
          {x, y, width / 2, row});
    child(window, kButtonClass, u"Two", kRadioTwoId, BS_AUTORADIOBUTTON,
          {x + width / 2, y, width / 2, row});
    y += row + layout.scaleY(4);
    child(window, kCanvasClass, u"", kCanvasId, 0, {x, y, width, layout.scaleY(60)});
}

int64_t galleryProcedure(WindowHandle window, uint32_t message, int64_t wParam, int64_t lParam) {
    switch (message) {
    case WM_CREATE:
        g_gallery.window = window;
        makeControls(window);
        makeMenuBar(window);
        return 0;
    case WM_COMMAND:
        command(window, wParam);
        return 0;
    case WM_HOTKEY:
        say(u"back");
        return 0;
    case WM_DESTROY:
        postQuitMessage(0);
        return 0;
    default:
        return defaultWindowProcedure(window, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    setProgramPath(argv[0]);
    if (argc == 3 && std::strcmp(argv[1], "--device") == 0) {
        auto device = Device::locate(argv[2]);
        if (!device) {
            std::fprintf(stderr, "zento-gallery: cannot open the device %s\n", argv[2]);
            return 1;
        }
        Device::setCurrent(*device);
    } else if (argc != 1) {
        std::fputs("usage: zento-gallery [--device DIR]\n", stderr);
        return 1;
    }
    registerWindowClass({kGalleryClass, galleryProcedure});
    registerWindowClass({kCanvasClass, canvasProcedure});
    if (!createWindow({kGalleryClass, u"Control Gallery", WS_VISIBLE})) {
        std::fputs("zento-gallery: a gallery already runs on the device\n", stderr);
        return 1;
    }
    Message message;
    while (getMessage(message))
        dispatchMessage(message);
    return int(message.wParam);
}
