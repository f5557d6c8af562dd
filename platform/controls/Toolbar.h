// The toolbar control (class "ToolbarWindow32"): a row of 16 × 16 image
// buttons, each with a command id and a state, laid out from the left in
// the order they were added. A hidden button takes no room; a separator
// (style TBSTYLE_SEP) is a gap as wide as its image field in pixels, or
// kSeparatorWidth when that is 0.
//
// States are the handheld's bits: TBSTATE_ENABLED (4), TBSTATE_CHECKED (1),
// TBSTATE_PRESSED (2, shown pushed in: state 6 is how a program shows a
// button as on), TBSTATE_HIDDEN (8), TBSTATE_INDETERMINATE (16, greyed).
// A tap (pen down and up on the same button) on a button that is enabled,
// shown and not greyed sends WM_COMMAND to the parent (wParam: the command
// id, lParam: the toolbar); a TBSTYLE_CHECK button first flips its checked
// bit. Separators, hidden, disabled and greyed buttons take no taps.
// A toolbar is rebuilt by deleting its buttons and adding them again.
//
// Messages (a button is named by its command id unless "index" is said):
//   TB_ADDBUTTONS      wParam: count, lParam: const ToolbarButton*; 1, or 0
//                      (nothing added) for a negative count or null array
//   TB_INSERTBUTTON    wParam: index (0..count), lParam: const ToolbarButton*
//   TB_DELETEBUTTON    wParam: index; 1, or 0 outside the buttons
//   TB_GETBUTTON       wParam: index, lParam: ToolbarButton* to fill; 1 or 0
//   TB_BUTTONCOUNT     the number of buttons
//   TB_COMMANDTOINDEX  wParam: id; its index or -1
//   TB_ENABLEBUTTON    wParam: id, lParam: enable   } 1, or 0 when no
//   TB_CHECKBUTTON     wParam: id, lParam: check    } button has the id;
//   TB_HIDEBUTTON      wParam: id, lParam: hide     } the first button
//   TB_SETSTATE        wParam: id, lParam: state    } with it is meant
//   TB_GETSTATE        wParam: id; its state, or -1
//   TB_SETIMAGELIST    lParam: ImageListHandle; answers the previous list
//   TB_GETIMAGELIST    the list
//   TB_AUTOSIZE        places the toolbar at the top of its parent, as wide
//                      as the parent and as high as a row of buttons
//   TB_BUTTONSTRUCTSIZE  accepted and ignored
//
// Control request "image" {"index": k}: picture k of its image list
// (ImageList.h's imageRequestReply); result 0 when there is none.
//
// Described with "imageSize" ([width, height] the pictures are drawn at, in
// pixels) and "buttons": [{"id", "image", "enabled", "checked" (checked or
// pressed by the program), "hidden", "greyed", "separator", "pressed" (the
// pen is on it now), "rect": [x, y, width, height] in screen pixels}], one
// per button, hidden ones included (with an empty rect).
#pragma once

#include "platform/ImageList.h"
#include "platform/Window.h"

#include <span>
#include <vector>

namespace platform {

inline constexpr char16_t kToolbarClass[] = u"ToolbarWindow32";

// Sizes at 96 dots per inch.
inline constexpr int kToolbarImageSize = 16;
inline constexpr int kToolbarButtonWidth = 24;
inline constexpr int kToolbarButtonHeight = 22;
inline constexpr int kSeparatorWidth = 8;

struct ToolbarButton {
    int image = 0; // picture index; for a separator its width (0: the usual)
    int command = 0;
    uint8_t state = TBSTATE_ENABLED;
    uint8_t style = TBSTYLE_BUTTON;
    int64_t data = 0;
};

// Typed helpers.
inline bool addToolbarButtons(WindowHandle toolbar, std::span<const ToolbarButton> buttons) {
    return sendMessage(toolbar, TB_ADDBUTTONS, int64_t(buttons.size()),
                       reinterpret_cast<int64_t>(buttons.data())) != 0;
}
// Rebuilds the toolbar with these buttons.
inline bool setToolbarButtons(WindowHandle toolbar, std::span<const ToolbarButton> buttons) {
    while (sendMessage(toolbar, TB_BUTTONCOUNT, 0, 0) > 0)
        if (!sendMessage(toolbar, TB_DELETEBUTTON, 0, 0))
            return false;
    return addToolbarButtons(toolbar, buttons);
}
inline int toolbarButtonCount(WindowHandle toolbar) {
    return int(sendMessage(toolbar, TB_BUTTONCOUNT, 0, 0));
}
inline int toolbarButtonState(WindowHandle toolbar, int command) {
    return int(sendMessage(toolbar, TB_GETSTATE, command, 0));
}
inline bool setToolbarButtonState(WindowHandle toolbar, int command, uint8_t state) {
    return sendMessage(toolbar, TB_SETSTATE, command, state) != 0;
}
inline bool enableToolbarButton(WindowHandle toolbar, int command, bool enable) {
    return sendMessage(toolbar, TB_ENABLEBUTTON, command, enable ? 1 : 0) != 0;
}
inline bool checkToolbarButton(WindowHandle toolbar, int command, bool check) {
    return sendMessage(toolbar, TB_CHECKBUTTON, command, check ? 1 : 0) != 0;
}
inline bool hideToolbarButton(WindowHandle toolbar, int command, bool hide) {
    return sendMessage(toolbar, TB_HIDEBUTTON, command, hide ? 1 : 0) != 0;
}
inline ImageListHandle setToolbarImageList(WindowHandle toolbar, ImageListHandle list) {
    return ImageListHandle(sendMessage(toolbar, TB_SETIMAGELIST, 0, int64_t(list)));
}

} // namespace platform
