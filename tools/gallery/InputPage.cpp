// The gallery's input page: a toolbar, single-line, numbers-only, read-only
// and multi-line edits, a drop-down list and scroll bars. What the person
// does with them is told in the status line:
//   edit 31: TEXT              the type-ahead field changed
//   edit 32: TEXT              the numbers-only field changed
//   notes: N lines             the multi-line edit changed
//   combo: TEXT / combo: open  a choice in the drop-down list / it dropped
//   scroll ID: pos P[, ended]  a scroll bar moved (the page moves it as the
//                              index view does), or the pen was lifted
//   toolbar: ID ID ...         the commands of the toolbar taps so far

#include "tools/gallery/GalleryPages.h"

#include "platform/ImageList.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Notify.h"
#include "platform/controls/ScrollBar.h"
#include "platform/controls/Static.h"
#include "platform/controls/Toolbar.h"

#include <string>

using namespace platform;

namespace gallery {

namespace {

enum : int {
    kToolbarId = 40,
    kLookForId = 31,
    kNumberId = 32,
    kReadOnlyId = 33,
    kComboId = 34,
    kNotesId = 35,
    kVerticalId = 36,
    kHorizontalId = 37,
    kLabelId = 38,
};

enum : int { kBack = 40035, kIndex = 40037, kHistory = 40040, kFit = 40123, kHome = 40142 };

std::u16string g_toolbarTaps;

// A 16 × 16 picture: a frame in one colour around a square in another.
Bitmap picture(uint8_t red, uint8_t green, uint8_t blue) {
    Bitmap bitmap{16, 16, std::vector<uint8_t>(16 * 16 * 4)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool frame = x == 0 || y == 0 || x == 15 || y == 15;
            bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            uint8_t* pixel = &bitmap.rgba[size_t(y * 16 + x) * 4];
            pixel[0] = frame ? 64 : inside ? red : 255;
            pixel[1] = frame ? 64 : inside ? green : 255;
            pixel[2] = frame ? 64 : inside ? blue : 255;
            pixel[3] = 255;
        }
    return bitmap;
}

void makeToolbar(WindowHandle panel, int width) {
    WindowHandle toolbar = addControl(panel, kToolbarClass, u"", kToolbarId, 0,
                                      {0, 0, width, screenLayout().scaleY(kToolbarButtonHeight)});
    ImageListHandle images = createImageList(16, 16);
    for (Bitmap each : {picture(0, 0, 160), picture(0, 128, 0), picture(160, 0, 0),
                        picture(200, 120, 0), picture(128, 0, 128)})
        addImage(images, each);
    setToolbarImageList(toolbar, images);
    const ToolbarButton buttons[] = {
        {0, kBack, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0},
        {1, kIndex, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0},
        {2, kHistory, TBSTATE_INDETERMINATE, TBSTYLE_BUTTON, 0},
        {3, kFit, TBSTATE_ENABLED | TBSTATE_PRESSED, TBSTYLE_BUTTON, 0},
        {4, kHome, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_BUTTON, 0},
    };
    addToolbarButtons(toolbar, buttons);
}

void fill(WindowHandle panel) {
    ScreenLayout layout = screenLayout();
    Rect area = windowRect(panel);
    int x = layout.scaleX(8);
    int width = area.width - layout.scaleX(16);
    int row = layout.scaleY(20);
    int gap = layout.scaleY(4);
    int y = layout.scaleY(kToolbarButtonHeight) + gap;
    makeToolbar(panel, area.width);

    int label = layout.scaleX(50);
    addControl(panel, kStaticClass, u"look for:", kLabelId, SS_LEFT, {x, y, label, row});
    addControl(panel, kEditClass, u"", kLookForId, WS_BORDER | WS_TABSTOP,
               {x + label, y, width - label, row});
    y += row + gap;
    addControl(panel, kEditClass, u"", kNumberId, WS_BORDER | WS_TABSTOP | ES_NUMBER,
               {x, y, width / 3, row});
    addControl(panel, kEditClass, u"read-only", kReadOnlyId, WS_BORDER | ES_READONLY,
               {x + width / 3 + gap, y, width - width / 3 - gap, row});
    y += row + gap;
    WindowHandle combo =
        addControl(panel, kComboBoxClass, u"", kComboId, WS_TABSTOP | CBS_DROPDOWNLIST,
                   {x, y, width / 2, row + layout.scaleY(kDefaultDropHeight)});
    for (const char16_t* unit : {u"Conventional (U.S)", u"SI (metric)", u"Both"})
        addComboItem(combo, unit);
    setComboSelection(combo, 0);
    y += row + gap;

    int bar = layout.scaleX(kSystemScrollBarWidth);
    int notesHeight = layout.scaleY(70);
    addControl(panel, kEditClass, u"", kNotesId,
               WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN,
               {x, y, width - bar - gap, notesHeight});
    WindowHandle vertical = addControl(panel, kScrollBarClass, u"", kVerticalId, SBS_VERT,
                                       {x + width - bar, y, bar, notesHeight});
    setScrollInfo(vertical, 0, 99, 10, 0);
    y += notesHeight + gap;
    WindowHandle horizontal = addControl(panel, kScrollBarClass, u"", kHorizontalId, SBS_HORZ,
                                         {x, y, width, layout.scaleY(kSystemScrollBarWidth)});
    setScrollInfo(horizontal, 0, 20, 5, 0);
}

// The page moves a bar as the index view moves its list: by a line, a page
// less one, to either end, or where the thumb is dragged.
void scrolled(WindowHandle bar, int64_t wParam) {
    ScrollInfo info = scrollInfo(bar);
    int position = info.pos;
    int step = std::max(info.page - 1, 1);
    switch (scrollParameterCode(wParam)) {
    case SB_LINEUP:
        --position;
        break;
    case SB_LINEDOWN:
        ++position;
        break;
    case SB_PAGEUP:
        position -= step;
        break;
    case SB_PAGEDOWN:
        position += step;
        break;
    case SB_TOP:
        position = info.min;
        break;
    case SB_BOTTOM:
        position = info.max;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = scrollParameterPosition(wParam);
        break;
    default:
        break;
    }
    setScrollBarPosition(bar, position);
    std::u16string told = u"scroll " + fromUtf8(std::to_string(controlId(bar))) + u": pos " +
                          fromUtf8(std::to_string(scrollBarPosition(bar)));
    if (scrollParameterCode(wParam) == SB_ENDSCROLL)
        told += u", ended";
    say(told);
}

void changed(WindowHandle control, uint32_t code) {
    int id = controlId(control);
    if (id == kToolbarId)
        return;
    if ((id == kLookForId || id == kNumberId) && code == EN_CHANGE)
        say(u"edit " + fromUtf8(std::to_string(id)) + u": " + windowText(control));
    else if (id == kNotesId && code == EN_CHANGE)
        say(u"notes: " + fromUtf8(std::to_string(editLineCount(control))) + u" lines");
    else if (id == kComboId && code == CBN_SELCHANGE)
        say(u"combo: " + windowText(control));
    else if (id == kComboId && code == CBN_DROPDOWN)
        say(u"combo: open");
}

int64_t command(WindowHandle, uint32_t message, int64_t wParam, int64_t lParam) {
    WindowHandle control = WindowHandle(lParam);
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
        scrolled(control, wParam);
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    if (controlId(control) == kToolbarId) {
        g_toolbarTaps += u" " + fromUtf8(std::to_string(commandControlId(wParam)));
        say(u"toolbar:" + g_toolbarTaps);
        return 0;
    }
    changed(control, commandCode(wParam));
    return 0;
}

} // namespace

const Page kInputPage{u"Input", fill, command};

} // namespace gallery
