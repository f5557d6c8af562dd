// Every number of the window system in one place: messages, notification
// codes, styles, states and keys. Where the handheld has a number the same
// number is used, so that traces and other programs agree on them; numbers
// the handheld leaves to its controls' headers are chosen here, without
// collisions inside each window class. Private messages of the reader
// (WM_USER and up, sent to its main window) are named where they are
// handled.
#pragma once

#include <cstdint>

namespace platform {

// Window messages.
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_SETTINGCHANGE = 0x001A,
    WM_SETCURSOR = 0x0020,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_NOTIFY = 0x004E,
    WM_HELP = 0x0053,
    WM_CONTEXTMENU = 0x007B,
    WM_GETDLGCODE = 0x0087,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENUPOPUP = 0x0117,
    WM_MENUSELECT = 0x011F,
    WM_CTLCOLORSTATIC = 0x0138,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_CUT = 0x0300,
    WM_COPY = 0x0301,
    WM_PASTE = 0x0302,
    WM_CLEAR = 0x0303,
    WM_HOTKEY = 0x0312,
    // The platform's own: the screen answers the newest message box or
    // dialog with a button id (wParam); answers 1 when the button is there.
    WM_ANSWERPOPUP = 0x03F0,
    // A request of the screen to one control; lParam points to a
    // ControlRequest (ControlRequest.h); answers 1 when it was handled.
    WM_CONTROLREQUEST = 0x03F1,
    WM_USER = 0x0400,
};

// WM_ACTIVATE's wParam.
enum : int64_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// Window styles (the handheld's bits). The low 16 bits belong to each class.
enum : uint32_t {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_BORDER = 0x00800000,
    WS_CAPTION = 0x00C00000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
};

// Virtual keys, with the handheld's own.
enum : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    VK_0 = 0x30,
    VK_A = 0x41,
    VK_F1 = 0x70,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F9 = 0x78,
    VK_F12 = 0x7B,
    VK_TBACK = VK_ESCAPE,   // the hardware Back key
    VK_TACTION = VK_RETURN, // the action key in the middle of the direction pad
};

// WM_NOTIFY codes shared by the common controls.
enum : int32_t {
    NM_CLICK = -2,
    NM_DBLCLK = -3,
    NM_RETURN = -4,
    NM_RCLICK = -5,
    NM_SETFOCUS = -7,
    NM_KILLFOCUS = -8,
    NM_CUSTOMDRAW = -12,
};

// Buttons.
enum : uint32_t {
    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_AUTORADIOBUTTON = 0x9,
    BS_TYPEMASK = 0xF,
    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
    BM_CLICK = 0x00F5,
    BST_UNCHECKED = 0,
    BST_CHECKED = 1,
    BN_CLICKED = 0,
};

// Static controls.
enum : uint32_t {
    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_NOTIFY = 0x100,
    STN_CLICKED = 0,
};

// Edit controls.
enum : uint32_t {
    ES_LEFT = 0x0000,
    ES_CENTER = 0x0001,
    ES_RIGHT = 0x0002,
    ES_MULTILINE = 0x0004,
    ES_PASSWORD = 0x0020,
    ES_AUTOVSCROLL = 0x0040,
    ES_AUTOHSCROLL = 0x0080,
    ES_READONLY = 0x0800,
    ES_WANTRETURN = 0x1000,
    ES_NUMBER = 0x2000,
    EM_GETSEL = 0x00B0,
    EM_SETSEL = 0x00B1,
    EM_SCROLL = 0x00B5,
    EM_GETMODIFY = 0x00B8,
    EM_SETMODIFY = 0x00B9,
    EM_GETLINECOUNT = 0x00BA,
    EM_REPLACESEL = 0x00C2,
    EM_LIMITTEXT = 0x00C5,
    EM_SETREADONLY = 0x00CF,
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400,
    EN_MAXTEXT = 0x0501,
};

// Combo boxes (drop-down lists).
enum : uint32_t {
    CBS_DROPDOWNLIST = 0x0003,
    CB_GETCURSEL = 0x0147,
    CB_ADDSTRING = 0x0143,
    CB_DELETESTRING = 0x0144,
    CB_GETCOUNT = 0x0146,
    CB_GETLBTEXT = 0x0148,
    CB_GETLBTEXTLEN = 0x0149,
    CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B,
    CB_SETCURSEL = 0x014E,
    CB_SHOWDROPDOWN = 0x014F,
    CB_GETITEMDATA = 0x0150,
    CB_SETITEMDATA = 0x0151,
    CB_ERR = 0xFFFFFFFF,
    CBN_SELCHANGE = 1,
    CBN_DROPDOWN = 7,
};

// Scroll bars.
enum : uint32_t {
    SBS_HORZ = 0x0,
    SBS_VERT = 0x1,
    SBM_SETPOS = 0x00E0,
    SBM_GETPOS = 0x00E1,
    SBM_SETRANGE = 0x00E2,
    SBM_GETRANGE = 0x00E3,
    SBM_SETSCROLLINFO = 0x00E9,
    SBM_GETSCROLLINFO = 0x00EA,
    // The scroll codes of WM_VSCROLL / WM_HSCROLL (low word of wParam).
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
    SIF_RANGE = 0x1,
    SIF_PAGE = 0x2,
    SIF_POS = 0x4,
    SIF_TRACKPOS = 0x10,
    SIF_ALL = 0x17,
};

// List views.
enum : uint32_t {
    LVS_REPORT = 0x0001,
    LVS_SINGLESEL = 0x0004,
    LVS_SHOWSELALWAYS = 0x0008,
    LVS_NOCOLUMNHEADER = 0x4000,
    LVS_EX_CHECKBOXES = 0x0004,
    LVS_EX_FULLROWSELECT = 0x0020,
    LVM_FIRST = 0x1000,
    LVM_SETIMAGELIST = LVM_FIRST + 3,
    LVM_GETITEMCOUNT = LVM_FIRST + 4,
    LVM_DELETEITEM = LVM_FIRST + 8,
    LVM_DELETEALLITEMS = LVM_FIRST + 9,
    LVM_GETNEXTITEM = LVM_FIRST + 12,
    LVM_ENSUREVISIBLE = LVM_FIRST + 19,
    LVM_GETCOLUMNWIDTH = LVM_FIRST + 29,
    LVM_SETCOLUMNWIDTH = LVM_FIRST + 30,
    LVM_GETTOPINDEX = LVM_FIRST + 39,
    LVM_GETCOUNTPERPAGE = LVM_FIRST + 40,
    LVM_SETITEMSTATE = LVM_FIRST + 43,
    LVM_GETITEMSTATE = LVM_FIRST + 44,
    LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54,
    LVM_GETITEMW = LVM_FIRST + 75,
    LVM_SETITEMW = LVM_FIRST + 76,
    LVM_INSERTITEMW = LVM_FIRST + 77,
    LVM_INSERTCOLUMNW = LVM_FIRST + 97,
    LVM_DELETECOLUMN = LVM_FIRST + 28,
    LVM_GETITEMTEXTW = LVM_FIRST + 115,
    LVM_SETITEMTEXTW = LVM_FIRST + 116,
    LVNI_ALL = 0x0,
    LVNI_FOCUSED = 0x1,
    LVNI_SELECTED = 0x2,
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
    LVIS_STATEIMAGEMASK = 0xF000,
    LVIF_TEXT = 0x0001,
    LVIF_IMAGE = 0x0002,
    LVIF_PARAM = 0x0004,
    LVIF_STATE = 0x0008,
    LVSIL_SMALL = 1,
    LVSIL_STATE = 2,
};
enum : int32_t {
    LVN_FIRST = -100,
    LVN_ITEMCHANGING = LVN_FIRST - 0,
    LVN_ITEMCHANGED = LVN_FIRST - 1,
    LVN_KEYDOWN = LVN_FIRST - 55,
    LVN_ITEMACTIVATE = LVN_FIRST - 14,
};

// Tree views.
enum : uint32_t {
    TVS_HASBUTTONS = 0x0001,
    TVS_HASLINES = 0x0002,
    TVS_LINESATROOT = 0x0004,
    TVS_SHOWSELALWAYS = 0x0020,
    TV_FIRST = 0x1100,
    TVM_DELETEITEM = TV_FIRST + 1,
    TVM_EXPAND = TV_FIRST + 2,
    TVM_GETCOUNT = TV_FIRST + 5,
    TVM_SETIMAGELIST = TV_FIRST + 9,
    TVM_GETNEXTITEM = TV_FIRST + 10,
    TVM_SELECTITEM = TV_FIRST + 11,
    TVM_GETVISIBLECOUNT = TV_FIRST + 16,
    TVM_ENSUREVISIBLE = TV_FIRST + 20,
    TVM_INSERTITEMW = TV_FIRST + 50,
    TVM_GETITEMW = TV_FIRST + 62,
    TVM_SETITEMW = TV_FIRST + 63,
    TVE_COLLAPSE = 0x1,
    TVE_EXPAND = 0x2,
    TVE_TOGGLE = 0x3,
    TVGN_ROOT = 0x0,
    TVGN_NEXT = 0x1,
    TVGN_PREVIOUS = 0x2,
    TVGN_PARENT = 0x3,
    TVGN_CHILD = 0x4,
    TVGN_FIRSTVISIBLE = 0x5,
    TVGN_NEXTVISIBLE = 0x6,
    TVGN_PREVIOUSVISIBLE = 0x7,
    TVGN_CARET = 0x9,
    TVIS_SELECTED = 0x0002,
    TVIS_EXPANDED = 0x0020,
    TVIF_TEXT = 0x0001,
    TVIF_PARAM = 0x0004,
    TVIF_STATE = 0x0008,
    TVIF_CHILDREN = 0x0040,
    // How a selection change came about (the action of NMTREEVIEW).
    TVC_UNKNOWN = 0x0,
    TVC_BYMOUSE = 0x1,
    TVC_BYKEYBOARD = 0x2,
};
enum : int32_t {
    TVN_FIRST = -400,
    TVN_SELCHANGING = TVN_FIRST - 50,
    TVN_SELCHANGED = TVN_FIRST - 51,
    TVN_ITEMEXPANDING = TVN_FIRST - 54,
    TVN_ITEMEXPANDED = TVN_FIRST - 55,
    TVN_KEYDOWN = TVN_FIRST - 12,
};

// Toolbars.
enum : uint32_t {
    TB_ENABLEBUTTON = WM_USER + 1,
    TB_CHECKBUTTON = WM_USER + 2,
    TB_HIDEBUTTON = WM_USER + 4,
    TB_SETSTATE = WM_USER + 17,
    TB_GETSTATE = WM_USER + 18,
    TB_ADDBUTTONS = WM_USER + 20,
    TB_DELETEBUTTON = WM_USER + 22,
    TB_BUTTONCOUNT = WM_USER + 24,
    TBSTATE_CHECKED = 0x01,
    TBSTATE_PRESSED = 0x02,
    TBSTATE_ENABLED = 0x04,
    TBSTATE_HIDDEN = 0x08,
    TBSTATE_INDETERMINATE = 0x10, // greyed
};

// The HTML viewer (class "DISPLAYCLASS"). Add text, shrink and zoom are the
// numbers the reader sends; the others are chosen between them.
enum : uint32_t {
    DTM_ADDTEXT = WM_USER + 101,
    DTM_ADDTEXTW = WM_USER + 102,
    DTM_ENDOFSOURCE = WM_USER + 104,
    DTM_SETIMAGE = WM_USER + 105,
    DTM_ANCHOR = WM_USER + 106,
    DTM_ENABLESHRINK = WM_USER + 107,
    DTM_IMAGEFAIL = WM_USER + 109,
    DTM_CLEAR = WM_USER + 113,
    DTM_ZOOMLEVEL = WM_USER + 116,
    DTM_ANCHORW = WM_USER + 117,
    DTM_SELECTALL = WM_USER + 119,
    DTM_NAVIGATE = WM_USER + 120,
    DTM_GETSCROLLPOS = WM_USER + 121,
    DTM_SETSCROLLPOS = WM_USER + 122,
};
// Its notifications (WM_NOTIFY codes; the hotspot is the number the reader
// handles).
enum : int32_t {
    NM_HOTSPOT = WM_USER + 101,
    NM_INLINE_IMAGE = WM_USER + 102,
    NM_TITLE = WM_USER + 104,
    NM_META = WM_USER + 105,
    NM_BEFORENAVIGATE = WM_USER + 109,
    NM_DOCUMENTCOMPLETE = WM_USER + 110,
};

// The voice recorder control.
enum : uint32_t {
    VRM_RECORD = WM_USER + 201, // start recording into the control's file
    VRM_PLAY = WM_USER + 202,
    VRM_STOP = WM_USER + 203,
    VRM_OK = WM_USER + 204,     // finish: keep what was recorded
    VRM_CANCEL = WM_USER + 205, // finish: keep nothing
};
enum : int32_t {
    VRN_RECORDING_STARTED = WM_USER + 301,
    VRN_OK = WM_USER + 302,
    VRN_CANCEL = WM_USER + 303,
};

// The Pocket PC menu bar.
enum : uint32_t {
    SHCMBM_OVERRIDEKEY = WM_USER + 403,
    SHCMBM_GETSUBMENU = WM_USER + 401,
    SHMBOF_NODEFAULT = 0x1,
    SHMBOF_NOTIFY = 0x2,
};

// Menus.
enum : uint32_t {
    MF_STRING = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_OWNERDRAW = 0x0100,
    MF_SEPARATOR = 0x0800,
    MF_BYCOMMAND = 0x0000,
    MF_BYPOSITION = 0x0400,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    TPM_LEFTALIGN = 0x0000,
    TPM_RETURNCMD = 0x0100,
    TPM_NONOTIFY = 0x0080,
    ODT_MENU = 1,
    ODS_SELECTED = 0x0001,
};

// Message boxes and the dialog results they share with dialogs.
enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Dialogs.
enum : uint32_t {
    DS_MODALFRAME = 0x80,
    DS_CENTER = 0x800,
    DM_GETDEFID = WM_USER + 0,
    DM_SETDEFID = WM_USER + 1,
    DLGC_WANTARROWS = 0x1,
    DLGC_WANTTAB = 0x2,
    DLGC_WANTALLKEYS = 0x4,
    DLGC_WANTCHARS = 0x80,
};

} // namespace platform
