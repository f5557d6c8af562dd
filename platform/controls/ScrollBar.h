// The scroll bar control (class "SCROLLBAR"): a bar of its own, vertical
// with SBS_VERT, else horizontal, standing for a position in a range that
// its parent scrolls (the index view's bar beside its list).
//
// State: a range min..max, a page (how many positions one screenful shows)
// and a position, set together by SBM_SETSCROLLINFO (or singly by
// SBM_SETRANGE and SBM_SETPOS) and always kept in bounds, as on the
// handheld:
//   - a range whose min is above its max, or wider than 2^31 - 1, becomes
//     0..0 (an index of no entries: range 0..-1 shows nothing to scroll);
//   - the page is at most max - min + 1;
//   - the position lies in min..max - page + 1 (min..max when the page is 0).
//
// Messages:
//   SBM_SETSCROLLINFO  wParam: redraw (ignored), lParam: ScrollInfo* whose
//                      mask (SIF_RANGE, SIF_PAGE, SIF_POS) says which
//                      fields to take; answers the position after it
//                      (0 for a null pointer, changing nothing)
//   SBM_GETSCROLLINFO  lParam: ScrollInfo* filled for its mask (SIF_TRACKPOS:
//                      the position the thumb is dragged to, else pos);
//                      answers 1 (0 for a null pointer)
//   SBM_SETPOS         wParam: position; answers the previous position
//   SBM_GETPOS         answers the position
//   SBM_SETRANGE       wParam: min, lParam: max; answers the previous position
//   SBM_GETRANGE       wParam: int* min, lParam: int* max (either may be null)
//
// The person's input becomes WM_VSCROLL (WM_HSCROLL for a horizontal bar)
// to the parent, wParam = scrollParameter(code, position), lParam = the
// bar; the position goes with SB_THUMBTRACK and SB_THUMBPOSITION only:
//   - pen down on an arrow: SB_LINEUP / SB_LINEDOWN; on the track before
//     or after the thumb: SB_PAGEUP / SB_PAGEDOWN. Held, the code repeats
//     (first after kFirstRepeat, then every kRepeatInterval) while the pen
//     stays on the part it went down on.
//   - dragging the thumb: SB_THUMBTRACK with each new position the thumb
//     is dragged to (the thumb follows the pen), then SB_THUMBPOSITION with
//     the last one when the pen is lifted.
//   - pen up after any of these: SB_ENDSCROLL.
//   - keys, when it has the focus (it takes the focus on pen down only
//     with WS_TABSTOP): Up or Left SB_LINEUP, Down or Right SB_LINEDOWN,
//     Page Up / Page Down SB_PAGEUP / SB_PAGEDOWN, Home SB_TOP, End
//     SB_BOTTOM; releasing the key SB_ENDSCROLL.
// The bar never moves its own position for these codes: the parent sets it
// (SBM_SETPOS or SBM_SETSCROLLINFO), as on the handheld. Only while the
// thumb is dragged does it show the dragged position.
//
// Geometry (scrollBarGeometry, the one place it is computed): square arrows
// at both ends, as long as the bar is thick (half the bar each when it is
// shorter than two arrows); the track between them; the thumb's length is
// the track × page / (max - min + 1), at least the minimum thumb (zero
// page: the minimum thumb); it moves over the track in proportion to the
// position's place among the positions it may take. There is no thumb when
// everything fits in one page or the track is shorter than the minimum
// thumb.
//
// Described with "min", "max", "page", "pos", "vertical", "arrow" (the
// arrows' length in pixels), "thumb" ([start, length] in pixels from the
// bar's top or left edge; [0, 0] when there is none), "tracking" (the thumb
// is being dragged), "trackPos" and "pressed" ("lineUp", "pageUp",
// "thumb", "pageDown", "lineDown", or null). The screen draws exactly this
// geometry.
#pragma once

#include "platform/Window.h"

#include <chrono>

namespace platform {

inline constexpr char16_t kScrollBarClass[] = u"SCROLLBAR";

inline constexpr std::chrono::milliseconds kFirstRepeat{400};
inline constexpr std::chrono::milliseconds kRepeatInterval{100};

// The thickness of the scroll bars windows show beside their content
// (WS_VSCROLL), and the shortest thumb, at 96 dots per inch.
inline constexpr int kSystemScrollBarWidth = 13;
inline constexpr int kMinimumThumb = 8;

struct ScrollInfo {
    uint32_t mask = SIF_ALL;
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
};

// The scroll message's wParam: the code in the low 16 bits, the position
// (signed, 32 bits) above it. For positions below 32768 this is the
// handheld's MAKEWPARAM(code, position).
constexpr int64_t scrollParameter(uint32_t code, int position) {
    return int64_t(code & 0xFFFF) | (int64_t(uint32_t(position)) << 16);
}
constexpr uint32_t scrollParameterCode(int64_t wParam) {
    return uint32_t(wParam & 0xFFFF);
}
constexpr int scrollParameterPosition(int64_t wParam) {
    return int(int32_t(uint32_t((wParam >> 16) & 0xFFFFFFFF)));
}

// The range, page and position kept in bounds as the bar keeps them.
ScrollInfo boundedScrollInfo(ScrollInfo);

enum class ScrollBarPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Lengths along the bar, in pixels from its top (left) edge.
struct ScrollBarGeometry {
    int length = 0; // of the whole bar
    int arrow = 0;  // of each arrow
    int thumbStart = 0;
    int thumbLength = 0; // 0: no thumb
};

// The geometry of a bar length pixels long and thickness pixels thick
// showing the position (pos, or the dragged position) of a bounded info.
ScrollBarGeometry scrollBarGeometry(int length, int thickness, const ScrollInfo&, int position,
                                    int minimumThumb);
// The part at a point along the bar.
ScrollBarPart scrollBarPartAt(const ScrollBarGeometry&, int along);
// The position a thumb placed at thumbStart stands for (rounded to the
// nearest, within the positions the info allows).
int scrollPositionForThumb(const ScrollBarGeometry&, const ScrollInfo&, int thumbStart);

// Typed helpers.
inline bool setScrollInfo(WindowHandle bar, int min, int max, int page, int pos) {
    ScrollInfo info{SIF_RANGE | SIF_PAGE | SIF_POS, min, max, page, pos, 0};
    return isWindow(bar) &&
           (sendMessage(bar, SBM_SETSCROLLINFO, 1, reinterpret_cast<int64_t>(&info)), true);
}
inline ScrollInfo scrollInfo(WindowHandle bar) {
    ScrollInfo info;
    sendMessage(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<int64_t>(&info));
    return info;
}
inline int scrollBarPosition(WindowHandle bar) {
    return int(sendMessage(bar, SBM_GETPOS, 0, 0));
}
inline int setScrollBarPosition(WindowHandle bar, int pos) {
    return int(sendMessage(bar, SBM_SETPOS, pos, 1));
}

} // namespace platform
