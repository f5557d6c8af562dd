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
inline constexpr uint32_t WM_NULL = 0x0000;
// General messages all lie below WM_USER; the class messages either start at or above WM_USER or
// take low ranges that no general message here uses (EM_ 0x00B0–0x00D5, SBM_ 0x00E0–0x00EA, BM_
// 0x00F0–0x00F5, CB_ 0x0143–0x0158). So one window's switch can mix general and class ids without
// two case labels meeting.
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_GETTEXT = 0x000D;
inline constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
// dispatchMessage never hands a taken WM_PAINT to the window procedure; it sends it to paintWindow
// and answers 0.
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_SETTINGCHANGE = 0x001A;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr uint32_t WM_SETFONT = 0x0030;
inline constexpr uint32_t WM_GETFONT = 0x0031;
// The codes it carries (NM_, LVN_, TVN_) are signed int32_t while message ids are unsigned, so
// compare them as signed: NM_CLICK (-2) read as uint32_t is 0xFFFFFFFE and would match nothing
// here.
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_HELP = 0x0053;
inline constexpr uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr uint32_t WM_GETDLGCODE = 0x0087;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_HSCROLL = 0x0114;
inline constexpr uint32_t WM_VSCROLL = 0x0115;
inline constexpr uint32_t WM_INITMENUPOPUP = 0x0117;
inline constexpr uint32_t WM_MENUSELECT = 0x011F;
inline constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_CUT = 0x0300;
inline constexpr uint32_t WM_COPY = 0x0301;
inline constexpr uint32_t WM_PASTE = 0x0302;
inline constexpr uint32_t WM_CLEAR = 0x0303;
inline constexpr uint32_t WM_HOTKEY = 0x0312;
// The platform's own: the screen answers the newest message box or
// dialog with a button id (wParam); answers 1 when the button is there.
inline constexpr uint32_t WM_ANSWERPOPUP = 0x03F0;
// A request of the screen to one control; lParam points to a
// ControlRequest (ControlRequest.h); answers 1 when it was handled.
inline constexpr uint32_t WM_CONTROLREQUEST = 0x03F1;
// WM_ANSWERPOPUP (0x03F0) and WM_CONTROLREQUEST (0x03F1) sit just below this 0x0400 (1024), so
// neither a class message counted from WM_USER nor a private message of the reader can take their
// numbers.
inline constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE's wParam.
inline constexpr int64_t WA_INACTIVE = 0;
// Typed int64_t like wParam itself, so a handler compares without a cast; of the three, only
// WA_INACTIVE (0) is not an activation.
inline constexpr int64_t WA_ACTIVE = 1;
inline constexpr int64_t WA_CLICKACTIVE = 2;

// Window styles (the handheld's bits). The low 16 bits belong to each class.
inline constexpr uint32_t WS_POPUP = 0x80000000;
// The shared styles are high bits only; the lowest, WS_GROUP (0x00020000) and WS_TABSTOP
// (0x00010000), stay just above the low 16 bits that each class uses for itself.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
// 0x00C00000 contains WS_BORDER's bit 0x00800000, so style & WS_CAPTION is nonzero for a window
// with only a border; test (style & WS_CAPTION) == WS_CAPTION for a caption.
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;

// Virtual keys, with the handheld's own.
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_DELETE = 0x2E;
// Only the first digit and the first letter are named; the rest follow on, so VK_0 + 7 is 0x37 and
// VK_A + 25 is 0x5A.
inline constexpr uint32_t VK_0 = 0x30;
inline constexpr uint32_t VK_A = 0x41;
// The function keys run on from here: VK_F1 + 2 = 0x72 = VK_F3, and VK_F1 + 11 = 0x7B = VK_F12.
inline constexpr uint32_t VK_F1 = 0x70;
inline constexpr uint32_t VK_F3 = 0x72;
inline constexpr uint32_t VK_F4 = 0x73;
inline constexpr uint32_t VK_F9 = 0x78;
inline constexpr uint32_t VK_F12 = 0x7B;
// It equals VK_ESCAPE, so no handler can tell Back from Escape by the key code, and a switch
// cannot carry both names as case labels.
inline constexpr uint32_t VK_TBACK = VK_ESCAPE; // the hardware Back key
// Likewise the action key and Enter arrive as the same number, VK_RETURN (0x0D).
inline constexpr uint32_t VK_TACTION =
    VK_RETURN; // the action key in the middle of the direction pad

// WM_NOTIFY codes shared by the common controls.
inline constexpr int32_t NM_CLICK = -2;
// The shared codes run from -2 down to -18 and stay clear of the list range (-100 and below) and
// the tree range (-400 and below), so a single signed switch on a WM_NOTIFY code can hold all
// three families.
inline constexpr int32_t NM_DBLCLK = -3;
inline constexpr int32_t NM_RETURN = -4;
inline constexpr int32_t NM_RCLICK = -5;
inline constexpr int32_t NM_SETFOCUS = -7;
inline constexpr int32_t NM_KILLFOCUS = -8;
inline constexpr int32_t NM_CUSTOMDRAW = -12;
inline constexpr int32_t NM_CHAR = -18;
// The Pocket PC shell's tap-and-hold gesture: list and tree views send it to
// their parent when the pen is held still on them.
inline constexpr int32_t GN_CONTEXTMENU = 1000;

// Buttons.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
// Button kinds are numbers in the low four bits, not flags: BS_AUTORADIOBUTTON (0x9) shares bit
// 0x1 with BS_DEFPUSHBUTTON, and BS_AUTOCHECKBOX (0x3) contains BS_CHECKBOX (0x2). Read the kind
// as style & BS_TYPEMASK and compare for equality.
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_TYPEMASK = 0xF;
inline constexpr uint32_t BM_GETCHECK = 0x00F0;
inline constexpr uint32_t BM_SETCHECK = 0x00F1;
inline constexpr uint32_t BM_CLICK = 0x00F5;
// BST_UNCHECKED is 0, so a failed BM_GETCHECK, which sendMessage turns into 0, reads as unchecked.
inline constexpr uint32_t BST_UNCHECKED = 0;
inline constexpr uint32_t BST_CHECKED = 1;
// BN_CLICKED and STN_CLICKED are both 0, so the code alone does not say which kind of control sent
// the WM_COMMAND.
inline constexpr uint32_t BN_CLICKED = 0;

// Static controls.
inline constexpr uint32_t SS_LEFT = 0x0;
// SS_LEFT is 0: it is the style left when neither SS_CENTER nor SS_RIGHT is set, and it cannot be
// tested with &. SS_NOTIFY (0x100) is a separate bit above them.
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_NOTIFY = 0x100;
inline constexpr uint32_t STN_CLICKED = 0;

// Edit controls.
inline constexpr uint32_t ES_LEFT = 0x0000;
// ES_LEFT is 0 in the same way. The flags from 0x0004 up are independent bits inside the class's
// low 16 bits, e.g. ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN = 0x1044.
inline constexpr uint32_t ES_CENTER = 0x0001;
inline constexpr uint32_t ES_RIGHT = 0x0002;
inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;
inline constexpr uint32_t ES_NUMBER = 0x2000;
inline constexpr uint32_t EM_GETSEL = 0x00B0;
inline constexpr uint32_t EM_SETSEL = 0x00B1;
inline constexpr uint32_t EM_SCROLL = 0x00B5;
inline constexpr uint32_t EM_LINESCROLL = 0x00B6;
inline constexpr uint32_t EM_SCROLLCARET = 0x00B7;
inline constexpr uint32_t EM_GETMODIFY = 0x00B8;
inline constexpr uint32_t EM_SETMODIFY = 0x00B9;
inline constexpr uint32_t EM_GETLINECOUNT = 0x00BA;
inline constexpr uint32_t EM_REPLACESEL = 0x00C2;
inline constexpr uint32_t EM_LIMITTEXT = 0x00C5;
// It is another name for 0x00C5, so only one of EM_LIMITTEXT and EM_SETLIMITTEXT may appear as a
// case label.
inline constexpr uint32_t EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr uint32_t EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr uint32_t EM_SETREADONLY = 0x00CF;
inline constexpr uint32_t EM_GETLIMITTEXT = 0x00D5;
inline constexpr uint32_t EN_SETFOCUS = 0x0100;
inline constexpr uint32_t EN_KILLFOCUS = 0x0200;
inline constexpr uint32_t EN_CHANGE = 0x0300;
inline constexpr uint32_t EN_UPDATE = 0x0400;
inline constexpr uint32_t EN_MAXTEXT = 0x0501;

// Combo boxes (drop-down lists).
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
// Listed out of numeric order: 0x0147 falls between CB_GETCOUNT (0x0146) and CB_GETLBTEXT
// (0x0148).
inline constexpr uint32_t CB_GETCURSEL = 0x0147;
inline constexpr uint32_t CB_ADDSTRING = 0x0143;
inline constexpr uint32_t CB_DELETESTRING = 0x0144;
inline constexpr uint32_t CB_GETCOUNT = 0x0146;
inline constexpr uint32_t CB_GETLBTEXT = 0x0148;
inline constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
inline constexpr uint32_t CB_INSERTSTRING = 0x014A;
inline constexpr uint32_t CB_RESETCONTENT = 0x014B;
inline constexpr uint32_t CB_SETCURSEL = 0x014E;
inline constexpr uint32_t CB_SHOWDROPDOWN = 0x014F;
inline constexpr uint32_t CB_GETITEMDATA = 0x0150;
inline constexpr uint32_t CB_SETITEMDATA = 0x0151;
inline constexpr uint32_t CB_GETDROPPEDSTATE = 0x0157;
inline constexpr uint32_t CB_FINDSTRINGEXACT = 0x0158;
// It is signed -1, unlike the unsigned ids around it. Compared with an int64_t answer of
// sendMessage it stays -1; cast to uint32_t it would become 0xFFFFFFFF.
inline constexpr int32_t CB_ERR = -1;
inline constexpr uint32_t CBN_SELCHANGE = 1;
inline constexpr uint32_t CBN_SETFOCUS = 3;
inline constexpr uint32_t CBN_KILLFOCUS = 4;
inline constexpr uint32_t CBN_DROPDOWN = 7;
inline constexpr uint32_t CBN_CLOSEUP = 8;
inline constexpr uint32_t CBN_SELENDOK = 9;
inline constexpr uint32_t CBN_SELENDCANCEL = 10;

// Scroll bars.
inline constexpr uint32_t SBS_HORZ = 0x0;
// SBS_HORZ is 0, so a scroll bar without SBS_VERT is horizontal.
inline constexpr uint32_t SBS_VERT = 0x1;
inline constexpr uint32_t SBM_SETPOS = 0x00E0;
inline constexpr uint32_t SBM_GETPOS = 0x00E1;
inline constexpr uint32_t SBM_SETRANGE = 0x00E2;
inline constexpr uint32_t SBM_GETRANGE = 0x00E3;
inline constexpr uint32_t SBM_SETSCROLLINFO = 0x00E9;
inline constexpr uint32_t SBM_GETSCROLLINFO = 0x00EA;
// The scroll codes of WM_VSCROLL / WM_HSCROLL (low word of wParam).
inline constexpr uint32_t SB_LINEUP = 0;
inline constexpr uint32_t SB_LINEDOWN = 1;
inline constexpr uint32_t SB_PAGEUP = 2;
inline constexpr uint32_t SB_PAGEDOWN = 3;
inline constexpr uint32_t SB_THUMBPOSITION = 4;
inline constexpr uint32_t SB_THUMBTRACK = 5;
inline constexpr uint32_t SB_TOP = 6;
inline constexpr uint32_t SB_BOTTOM = 7;
inline constexpr uint32_t SB_ENDSCROLL = 8;
// The same codes as a horizontal bar names them.
inline constexpr uint32_t SB_LINELEFT = SB_LINEUP;
// Each horizontal name equals its vertical twin; for example, SB_RIGHT and SB_BOTTOM are both 7.
// One switch on the low word therefore serves both bars, but it may not name both twins.
inline constexpr uint32_t SB_LINERIGHT = SB_LINEDOWN;
inline constexpr uint32_t SB_PAGELEFT = SB_PAGEUP;
inline constexpr uint32_t SB_PAGERIGHT = SB_PAGEDOWN;
inline constexpr uint32_t SB_LEFT = SB_TOP;
inline constexpr uint32_t SB_RIGHT = SB_BOTTOM;
inline constexpr uint32_t SIF_RANGE = 0x1;
inline constexpr uint32_t SIF_PAGE = 0x2;
inline constexpr uint32_t SIF_POS = 0x4;
inline constexpr uint32_t SIF_TRACKPOS = 0x10;
// The sum of the four flags: 0x1 | 0x2 | 0x4 | 0x10 = 0x17, with bit 0x8 left out.
inline constexpr uint32_t SIF_ALL = 0x17;

// List views.
inline constexpr uint32_t LVS_REPORT = 0x0001;
inline constexpr uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr uint32_t LVS_SHOWSELALWAYS = 0x0008;
inline constexpr uint32_t LVS_SHAREIMAGELISTS = 0x0040;
inline constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr uint32_t LVS_EX_CHECKBOXES = 0x0004;
inline constexpr uint32_t LVS_EX_FULLROWSELECT = 0x0020;
// List messages are offsets from 0x1000, e.g. LVM_GETITEMW = 0x1000 + 75 = 0x104B. The highest,
// LVM_SETITEMTEXTW at 0x1074, stays below the tree view's TV_FIRST (0x1100).
inline constexpr uint32_t LVM_FIRST = 0x1000;
inline constexpr uint32_t LVM_GETIMAGELIST = LVM_FIRST + 2;
inline constexpr uint32_t LVM_SETIMAGELIST = LVM_FIRST + 3;
inline constexpr uint32_t LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr uint32_t LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr uint32_t LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr uint32_t LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr uint32_t LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr uint32_t LVM_HITTEST = LVM_FIRST + 18;
inline constexpr uint32_t LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr uint32_t LVM_SCROLL = LVM_FIRST + 20;
inline constexpr uint32_t LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr uint32_t LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr uint32_t LVM_GETTOPINDEX = LVM_FIRST + 39;
inline constexpr uint32_t LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
inline constexpr uint32_t LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr uint32_t LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr uint32_t LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr uint32_t LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr uint32_t LVM_GETITEMW = LVM_FIRST + 75;
inline constexpr uint32_t LVM_SETITEMW = LVM_FIRST + 76;
inline constexpr uint32_t LVM_INSERTITEMW = LVM_FIRST + 77;
inline constexpr uint32_t LVM_INSERTCOLUMNW = LVM_FIRST + 97;
// Listed out of order: offset 28 (0x101C) lies between LVM_SCROLL (20) and LVM_GETCOLUMNWIDTH
// (29).
inline constexpr uint32_t LVM_DELETECOLUMN = LVM_FIRST + 28;
inline constexpr uint32_t LVM_GETITEMTEXTW = LVM_FIRST + 115;
inline constexpr uint32_t LVM_SETITEMTEXTW = LVM_FIRST + 116;
// LVNI_ALL is 0, the absence of both other flags, so it cannot be tested with &.
inline constexpr uint32_t LVNI_ALL = 0x0;
inline constexpr uint32_t LVNI_FOCUSED = 0x1;
inline constexpr uint32_t LVNI_SELECTED = 0x2;
inline constexpr uint32_t LVIS_FOCUSED = 0x0001;
inline constexpr uint32_t LVIS_SELECTED = 0x0002;
// Bits 12 to 15 of an item's state hold a state-image number. A number n is stored as n << 12, so
// 2 becomes 0x2000, and it reads back as (state & LVIS_STATEIMAGEMASK) >> 12.
inline constexpr uint32_t LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr uint32_t LVIF_TEXT = 0x0001;
inline constexpr uint32_t LVIF_IMAGE = 0x0002;
inline constexpr uint32_t LVIF_PARAM = 0x0004;
inline constexpr uint32_t LVIF_STATE = 0x0008;
inline constexpr uint32_t LVSIL_SMALL = 1;
inline constexpr uint32_t LVSIL_STATE = 2;
inline constexpr uint32_t LVCF_FMT = 0x0001;
inline constexpr uint32_t LVCF_WIDTH = 0x0002;
inline constexpr uint32_t LVCF_TEXT = 0x0004;
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;
inline constexpr uint32_t LVHT_NOWHERE = 0x0001;
inline constexpr uint32_t LVHT_ONITEMICON = 0x0002;
inline constexpr uint32_t LVHT_ONITEMLABEL = 0x0004;
inline constexpr uint32_t LVHT_ONITEMSTATEICON = 0x0008;
// 0x2 | 0x4 | 0x8 = 0xE. A hit-test result ANDed with it is nonzero for a hit on any part of an
// item, while LVHT_NOWHERE (0x1) lies outside it.
inline constexpr uint32_t LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
// List notifications count down from -100: LVN_ITEMCHANGED is -101, LVN_ITEMACTIVATE -114 and
// LVN_KEYDOWN -155.
inline constexpr int32_t LVN_FIRST = -100;
inline constexpr int32_t LVN_ITEMCHANGING = LVN_FIRST - 0;
inline constexpr int32_t LVN_ITEMCHANGED = LVN_FIRST - 1;
inline constexpr int32_t LVN_KEYDOWN = LVN_FIRST - 55;
inline constexpr int32_t LVN_ITEMACTIVATE = LVN_FIRST - 14;

// Tree views.
inline constexpr uint32_t TVS_HASBUTTONS = 0x0001;
inline constexpr uint32_t TVS_HASLINES = 0x0002;
inline constexpr uint32_t TVS_LINESATROOT = 0x0004;
inline constexpr uint32_t TVS_SHOWSELALWAYS = 0x0020;
// Tree messages are offsets from 0x1100: TVM_INSERTITEMW = 0x1100 + 50 = 0x1132, and the highest,
// TVM_SETITEMW, is 0x113F.
inline constexpr uint32_t TV_FIRST = 0x1100;
inline constexpr uint32_t TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr uint32_t TVM_EXPAND = TV_FIRST + 2;
inline constexpr uint32_t TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr uint32_t TVM_SETIMAGELIST = TV_FIRST + 9;
inline constexpr uint32_t TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr uint32_t TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr uint32_t TVM_GETVISIBLECOUNT = TV_FIRST + 16;
inline constexpr uint32_t TVM_HITTEST = TV_FIRST + 17;
inline constexpr uint32_t TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr uint32_t TVM_INSERTITEMW = TV_FIRST + 50;
inline constexpr uint32_t TVM_GETITEMW = TV_FIRST + 62;
inline constexpr uint32_t TVM_SETITEMW = TV_FIRST + 63;
// TVE_TOGGLE (0x3) holds the bits of both TVE_COLLAPSE and TVE_EXPAND, so action & TVE_EXPAND is
// also true for a toggle; compare for equality to tell them apart.
inline constexpr uint32_t TVE_COLLAPSE = 0x1;
inline constexpr uint32_t TVE_EXPAND = 0x2;
inline constexpr uint32_t TVE_TOGGLE = 0x3;
// TVGN_ codes are plain numbers, not flags: TVGN_PARENT (0x3) equals TVGN_NEXT | TVGN_PREVIOUS, so
// they are compared and never combined.
inline constexpr uint32_t TVGN_ROOT = 0x0;
inline constexpr uint32_t TVGN_NEXT = 0x1;
inline constexpr uint32_t TVGN_PREVIOUS = 0x2;
inline constexpr uint32_t TVGN_PARENT = 0x3;
inline constexpr uint32_t TVGN_CHILD = 0x4;
inline constexpr uint32_t TVGN_FIRSTVISIBLE = 0x5;
inline constexpr uint32_t TVGN_NEXTVISIBLE = 0x6;
inline constexpr uint32_t TVGN_PREVIOUSVISIBLE = 0x7;
inline constexpr uint32_t TVGN_CARET = 0x9;
inline constexpr uint32_t TVGN_LASTVISIBLE = 0xA;
inline constexpr uint32_t TVIS_SELECTED = 0x0002;
inline constexpr uint32_t TVIS_EXPANDED = 0x0020;
inline constexpr uint32_t TVIS_EXPANDEDONCE = 0x0040;
inline constexpr uint32_t TVIF_TEXT = 0x0001;
inline constexpr uint32_t TVIF_PARAM = 0x0004;
inline constexpr uint32_t TVIF_STATE = 0x0008;
inline constexpr uint32_t TVIF_HANDLE = 0x0010;
inline constexpr uint32_t TVIF_CHILDREN = 0x0040;
// Item handles with a meaning of their own: the invisible root above the
// top-level items, and the places to insert at among siblings.
inline constexpr uint64_t TVI_ROOT = uint64_t(-0x10000);
// As 64-bit values these are 0xFFFFFFFFFFFF0000, 0xFFFFFFFFFFFF0001 and 0xFFFFFFFFFFFF0002, three
// consecutive numbers at the top of the range, made by wrapping negative numbers into uint64_t.
inline constexpr uint64_t TVI_FIRST = uint64_t(-0x0FFFF);
inline constexpr uint64_t TVI_LAST = uint64_t(-0x0FFFE);
// Unlike the list view, there is no combined on-item mask here; OR the three on-item bits (0x4 |
// 0x8 | 0x10 = 0x1C) to test for them together.
inline constexpr uint32_t TVHT_NOWHERE = 0x0001;
inline constexpr uint32_t TVHT_ONITEMLABEL = 0x0004;
inline constexpr uint32_t TVHT_ONITEMINDENT = 0x0008;
inline constexpr uint32_t TVHT_ONITEMBUTTON = 0x0010;
// How a selection change came about (the action of NMTREEVIEW).
inline constexpr uint32_t TVC_UNKNOWN = 0x0;
inline constexpr uint32_t TVC_BYMOUSE = 0x1;
inline constexpr uint32_t TVC_BYKEYBOARD = 0x2;
// Tree notifications count down from -400: TVN_KEYDOWN is -412, TVN_SELCHANGING -450,
// TVN_SELCHANGED -451 and TVN_ITEMEXPANDED -455. None of them reaches the list range, which ends
// at -155.
inline constexpr int32_t TVN_FIRST = -400;
inline constexpr int32_t TVN_SELCHANGING = TVN_FIRST - 50;
inline constexpr int32_t TVN_SELCHANGED = TVN_FIRST - 51;
inline constexpr int32_t TVN_ITEMEXPANDING = TVN_FIRST - 54;
inline constexpr int32_t TVN_ITEMEXPANDED = TVN_FIRST - 55;
inline constexpr int32_t TVN_KEYDOWN = TVN_FIRST - 12;

// Toolbars.
inline constexpr uint32_t TB_ENABLEBUTTON = WM_USER + 1;
// Toolbar messages are WM_USER offsets, running from 1025 to 1073 here.
inline constexpr uint32_t TB_CHECKBUTTON = WM_USER + 2;
inline constexpr uint32_t TB_HIDEBUTTON = WM_USER + 4;
inline constexpr uint32_t TB_SETSTATE = WM_USER + 17;
inline constexpr uint32_t TB_GETSTATE = WM_USER + 18;
inline constexpr uint32_t TB_ADDBUTTONS = WM_USER + 20;
inline constexpr uint32_t TB_INSERTBUTTON = WM_USER + 21;
inline constexpr uint32_t TB_DELETEBUTTON = WM_USER + 22;
inline constexpr uint32_t TB_GETBUTTON = WM_USER + 23;
inline constexpr uint32_t TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr uint32_t TB_COMMANDTOINDEX = WM_USER + 25;
inline constexpr uint32_t TB_BUTTONSTRUCTSIZE = WM_USER + 30;
inline constexpr uint32_t TB_AUTOSIZE = WM_USER + 33;
inline constexpr uint32_t TB_SETIMAGELIST = WM_USER + 48;
inline constexpr uint32_t TB_GETIMAGELIST = WM_USER + 49;
// These are one byte wide. TBSTYLE_BUTTON is 0, so a plain button is one with neither TBSTYLE_SEP
// nor TBSTYLE_CHECK set.
inline constexpr uint8_t TBSTYLE_BUTTON = 0x00;
inline constexpr uint8_t TBSTYLE_SEP = 0x01;
inline constexpr uint8_t TBSTYLE_CHECK = 0x02;
// The state bits combine: an enabled, checked button has TBSTATE_ENABLED | TBSTATE_CHECKED = 0x05,
// and hiding it adds 0x08 for 0x0D.
inline constexpr uint32_t TBSTATE_CHECKED = 0x01;
inline constexpr uint32_t TBSTATE_PRESSED = 0x02;
inline constexpr uint32_t TBSTATE_ENABLED = 0x04;
inline constexpr uint32_t TBSTATE_HIDDEN = 0x08;
inline constexpr uint32_t TBSTATE_INDETERMINATE = 0x10; // greyed

// The HTML viewer (class "DISPLAYCLASS"). Add text, shrink and zoom are the
// numbers the reader sends; the others are chosen between them.
inline constexpr uint32_t DTM_ADDTEXT = WM_USER + 101;
// Viewer messages run from WM_USER + 101 (1125) to WM_USER + 123 (1147).
inline constexpr uint32_t DTM_ADDTEXTW = WM_USER + 102;
inline constexpr uint32_t DTM_ENDOFSOURCE = WM_USER + 104;
inline constexpr uint32_t DTM_SETIMAGE = WM_USER + 105;
inline constexpr uint32_t DTM_ANCHOR = WM_USER + 106;
inline constexpr uint32_t DTM_ENABLESHRINK = WM_USER + 107;
inline constexpr uint32_t DTM_IMAGEFAIL = WM_USER + 109;
inline constexpr uint32_t DTM_CLEAR = WM_USER + 113;
inline constexpr uint32_t DTM_ZOOMLEVEL = WM_USER + 116;
inline constexpr uint32_t DTM_ANCHORW = WM_USER + 117;
inline constexpr uint32_t DTM_SELECTALL = WM_USER + 119;
inline constexpr uint32_t DTM_NAVIGATE = WM_USER + 120;
inline constexpr uint32_t DTM_GETSCROLLPOS = WM_USER + 121;
inline constexpr uint32_t DTM_SETSCROLLPOS = WM_USER + 122;
// Posted by the viewer to itself when the screen taps a link (wParam: the
// link's number, lParam: the document it was tapped in), so that the
// hotspot is raised from the viewer's own loop, as a tap would be.
inline constexpr uint32_t DTM_TAPLINK = WM_USER + 123;
// Its notifications (WM_NOTIFY codes; the hotspot is the number the reader
// handles).
inline constexpr int32_t NM_HOTSPOT = WM_USER + 101;
// These reuse the viewer's message numbers (NM_HOTSPOT and DTM_ADDTEXT are both 1125,
// NM_INLINE_IMAGE and DTM_ADDTEXTW both 1126) but travel as WM_NOTIFY codes, never as message ids.
// Being positive, they also stay clear of the negative NM_, LVN_ and TVN_ codes.
inline constexpr int32_t NM_INLINE_IMAGE = WM_USER + 102;
inline constexpr int32_t NM_TITLE = WM_USER + 104;
inline constexpr int32_t NM_META = WM_USER + 105;
inline constexpr int32_t NM_BEFORENAVIGATE = WM_USER + 109;
inline constexpr int32_t NM_DOCUMENTCOMPLETE = WM_USER + 110;

// The voice recorder control.
inline constexpr uint32_t VRM_RECORD = WM_USER + 201; // start recording into the control's file
// Recorder messages run from WM_USER + 201 (1225) to WM_USER + 206 (1230), clear of the viewer's
// 1125–1147.
inline constexpr uint32_t VRM_PLAY = WM_USER + 202;
inline constexpr uint32_t VRM_STOP = WM_USER + 203;
inline constexpr uint32_t VRM_OK = WM_USER + 204;     // finish: keep what was recorded
inline constexpr uint32_t VRM_CANCEL = WM_USER + 205; // finish: keep nothing
// Posted by the recorder to itself once a recording was handed to it:
// raises "started", then "OK" when wParam is 1.
inline constexpr uint32_t VRM_RECORDED = WM_USER + 206;
// The notifications lie at 1325–1327. VRN_OK and VRN_CANCEL are WM_NOTIFY codes, distinct from the
// VRM_OK and VRM_CANCEL messages (1228 and 1229).
inline constexpr int32_t VRN_RECORDING_STARTED = WM_USER + 301;
inline constexpr int32_t VRN_OK = WM_USER + 302;
inline constexpr int32_t VRN_CANCEL = WM_USER + 303;

// The Pocket PC menu bar.
inline constexpr uint32_t SHCMBM_OVERRIDEKEY = WM_USER + 403;
// Listed after SHCMBM_OVERRIDEKEY although it is lower: WM_USER + 401 is 1425 and WM_USER + 403 is
// 1427.
inline constexpr uint32_t SHCMBM_GETSUBMENU = WM_USER + 401;
inline constexpr uint32_t SHMBOF_NODEFAULT = 0x1;
inline constexpr uint32_t SHMBOF_NOTIFY = 0x2;

// Menus.
inline constexpr uint32_t MF_STRING = 0x0000;
// MF_STRING, MF_BYCOMMAND, MF_ENABLED and MF_UNCHECKED are all 0. They name the state when the
// matching bit is clear and cannot be tested with &: flags & MF_ENABLED is always 0.
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_OWNERDRAW = 0x0100;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t TPM_LEFTALIGN = 0x0000;
// The TPM_ flags combine, e.g. TPM_RETURNCMD | TPM_NONOTIFY = 0x180.
inline constexpr uint32_t TPM_RETURNCMD = 0x0100;
inline constexpr uint32_t TPM_NONOTIFY = 0x0080;
inline constexpr uint32_t ODT_MENU = 1;
inline constexpr uint32_t ODS_SELECTED = 0x0001;

// Message boxes and the dialog results they share with dialogs.
inline constexpr uint32_t MB_OK = 0x0;
// The style packs three fields: the button set in bits 0–3 (MB_TYPEMASK), the icon in bits 4–7
// (MB_ICONMASK) and the default button in bits 8–11 (MB_DEFMASK). MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 is 0x124 and reads back as 0x4, 0x20 and 0x100.
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons are numbers within their field: MB_ICONWARNING (0x30) holds the bits of both MB_ICONERROR
// and MB_ICONQUESTION, so compare style & MB_ICONMASK for equality instead of testing one bit.
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
// The results run from 1 to 7 with no 0, so a result of 0 matches none of them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Dialogs.
inline constexpr uint32_t DS_MODALFRAME = 0x80;
inline constexpr uint32_t DS_CENTER = 0x800;
// These are WM_USER + 0 and WM_USER + 1, i.e. 1024 and 1025. A toolbar reads 1025 as
// TB_ENABLEBUTTON, so the receiving window's class decides which meaning applies.
inline constexpr uint32_t DM_GETDEFID = WM_USER + 0;
inline constexpr uint32_t DM_SETDEFID = WM_USER + 1;
// A control answers WM_GETDLGCODE with these combinable bits, e.g. DLGC_WANTARROWS |
// DLGC_HASSETSEL | DLGC_WANTCHARS = 0x89. DLGC_WANTALLKEYS (0x4) is a bit of its own, not the
// union of WANTARROWS and WANTTAB (0x3).
inline constexpr uint32_t DLGC_WANTARROWS = 0x1;
inline constexpr uint32_t DLGC_WANTTAB = 0x2;
inline constexpr uint32_t DLGC_WANTALLKEYS = 0x4;
inline constexpr uint32_t DLGC_HASSETSEL = 0x8;
inline constexpr uint32_t DLGC_WANTCHARS = 0x80;

} // namespace platform
