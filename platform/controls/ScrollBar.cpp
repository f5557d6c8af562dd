// The scroll bar control (see ScrollBar.h).

#include "platform/controls/ScrollBar.h"

#include "platform/ChangeNotice.h"
#include "platform/ScreenLayout.h"
#include "platform/WindowObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// The last position the info allows.
int64_t lastPosition(const ScrollInfo& info) {
    // With a page the last position leaves one page of positions after it: min 0, max 99, page 10
    // gives 90; without a page it is max. The arithmetic is done in int64_t so max - page + 1
    // cannot overflow.
    return info.page > 0 ? int64_t(info.max) - info.page + 1 : int64_t(info.max);
}

// The upper bound is never below min, so when the page takes the whole range (last position below
// min) every position becomes min.
int boundedPosition(const ScrollInfo& info, int64_t position) {
    return int(
        std::clamp<int64_t>(position, info.min, std::max<int64_t>(info.min, lastPosition(info))));
}

} // namespace

// The order matters: the range is fixed first, then the page is clamped to the range, then both
// positions, because lastPosition depends on the page. For example min 5, max 3, page 4 becomes
// 0..0, page 1, position 0.
ScrollInfo boundedScrollInfo(ScrollInfo info) {
    // The width is compared in int64_t, so max - min cannot overflow; a width of 2^31 or more
    // resets the range just as an inverted one does.
    if (info.min > info.max || int64_t(info.max) - info.min >= 0x80000000LL)
        info.min = info.max = 0;
    int64_t range = int64_t(info.max) - info.min + 1;
    info.page = int(std::clamp<int64_t>(info.page, 0, range));
    info.pos = boundedPosition(info, info.pos);
    // The dragged position is bounded too, so a range that shrinks during a drag pulls the thumb
    // in with it.
    info.trackPos = boundedPosition(info, info.trackPos);
    return info;
}

ScrollBarGeometry scrollBarGeometry(int length, int thickness, const ScrollInfo& info, int position,
                                    int minimumThumb) {
    ScrollBarGeometry geometry;
    geometry.length = std::max(length, 0);
    geometry.arrow = std::clamp(thickness, 0, geometry.length / 2);
    int track = geometry.length - 2 * geometry.arrow;
    int64_t range = int64_t(info.max) - info.min + 1;
    int64_t span = lastPosition(info) - info.min;
    minimumThumb = std::max(minimumThumb, 1);
    // Without a thumb, thumbStart and thumbLength stay 0. This happens when the page holds the
    // whole range, or when min equals max with no page.
    if (span <= 0 || range <= 0 || track < minimumThumb)
        return geometry;
    int64_t thumb = info.page > 0 ? int64_t(track) * info.page / range : minimumThumb;
    thumb = std::clamp<int64_t>(thumb, minimumThumb, track);
    // The position is bounded again so that a value outside the range cannot push the thumb past
    // the track's ends.
    int64_t offset = boundedPosition(info, position) - int64_t(info.min);
    geometry.thumbLength = int(thumb);
    // offset / span lies in 0..1, so the thumb starts between arrow and arrow + track - thumb. The
    // product is kept in int64_t.
    geometry.thumbStart = geometry.arrow + int((track - thumb) * offset / span);
    return geometry;
}

// Arrows are tested before the thumb, so they win where parts overlap. Without a thumb, the track
// between the arrows is no part, so it gives no page scrolling.
ScrollBarPart scrollBarPartAt(const ScrollBarGeometry& geometry, int along) {
    if (along < 0 || along >= geometry.length)
        return ScrollBarPart::None;
    if (along < geometry.arrow)
        return ScrollBarPart::LineUp;
    if (along >= geometry.length - geometry.arrow)
        return ScrollBarPart::LineDown;
    if (geometry.thumbLength == 0)
        return ScrollBarPart::None;
    if (along < geometry.thumbStart)
        return ScrollBarPart::PageUp;
    if (along < geometry.thumbStart + geometry.thumbLength)
        return ScrollBarPart::Thumb;
    return ScrollBarPart::PageDown;
}

// This inverts scrollBarGeometry, rounding to the nearest by adding free / 2. In the example
// above, free is 66 and a thumb at 46 gives offset 33, then (33 × 90 + 33) / 66 = 45, which is the
// position that placed it there.
int scrollPositionForThumb(const ScrollBarGeometry& geometry, const ScrollInfo& info,
                           int thumbStart) {
    int64_t free = int64_t(geometry.length) - 2 * geometry.arrow - geometry.thumbLength;
    if (geometry.thumbLength == 0 || free <= 0)
        return info.min;
    // Dragging past either end of the track pins the result to the first or last position.
    int64_t offset = std::clamp<int64_t>(int64_t(thumbStart) - geometry.arrow, 0, free);
    int64_t span = lastPosition(info) - info.min;
    return boundedPosition(info, info.min + (offset * span + free / 2) / free);
}

namespace {

// The bar's only timer, which drives repeats while an arrow or the track is held; WM_TIMER with
// any other id is ignored.
constexpr uintptr_t kRepeatTimer = 1;

// These names feed "pressed" in describe; None gives nullptr, which is shown as JSON null.
const char* partName(ScrollBarPart part) {
    switch (part) {
    case ScrollBarPart::LineUp:
        return "lineUp";
    case ScrollBarPart::PageUp:
        return "pageUp";
    case ScrollBarPart::Thumb:
        return "thumb";
    case ScrollBarPart::PageDown:
        return "pageDown";
    case ScrollBarPart::LineDown:
        return "lineDown";
    default:
        return nullptr;
    }
}

// The Thumb and None parts fall to SB_LINEDOWN. Callers pass only arrow and track parts, because
// penDown returns before this for the thumb, and repeat stops while tracking.
uint32_t partCode(ScrollBarPart part) {
    switch (part) {
    case ScrollBarPart::LineUp:
        return SB_LINEUP;
    case ScrollBarPart::PageUp:
        return SB_PAGEUP;
    case ScrollBarPart::PageDown:
        return SB_PAGEDOWN;
    default:
        return SB_LINEDOWN;
    }
}

// The scroll code of a key, if it has one.
std::optional<uint32_t> keyCode(int64_t key) {
    // Left and Right match Up and Down, so keys work the same on horizontal and vertical bars.
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        return std::nullopt;
    }
}

// A message's number as a position: beyond what an int holds, its nearest.
int asInt(int64_t value) {
    // For example, a wParam of 2^40 becomes INT32_MAX and a very negative one becomes INT32_MIN.
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool isVertical(WindowHandle bar) {
    return windowStyle(bar) & SBS_VERT;
}

class ScrollBar : public WindowObject {
public:
    int64_t handleMessage(WindowHandle bar, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        switch (message) {
        case SBM_SETSCROLLINFO:
            // A null pointer answers 0 and changes nothing.
            return lParam ? setInfo(*reinterpret_cast<const ScrollInfo*>(lParam)) : 0;
        case SBM_GETSCROLLINFO:
            return lParam ? (fillInfo(*reinterpret_cast<ScrollInfo*>(lParam)), 1) : 0;
        case SBM_SETPOS: {
            int previous = m_info.pos;
            // Only SIF_POS is set, so the other fields are not taken. The answer is the position
            // before the change, not after.
            setInfo({SIF_POS, 0, 0, 0, asInt(wParam), 0});
            return previous;
        }
        case SBM_GETPOS:
            return m_info.pos;
        case SBM_SETRANGE: {
            int previous = m_info.pos;
            // The new range bounds the position again inside setInfo, which may move it; the old
            // position is still the answer.
            setInfo({SIF_RANGE, asInt(wParam), asInt(lParam), 0, 0, 0});
            return previous;
        }
        case SBM_GETRANGE:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = m_info.min;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = m_info.max;
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A double tap counts as another pen down, so quick repeated taps each scroll.
            penDown(bar, parameterPoint(lParam));
            return 0;
        case WM_MOUSEMOVE:
            penMoved(bar, parameterPoint(lParam));
            return 0;
        case WM_LBUTTONUP:
            penUp(bar);
            return 0;
        case WM_TIMER:
            if (wParam == int64_t(kRepeatTimer))
                repeat(bar);
            return 0;
        case WM_KEYDOWN:
            // Only the parent is told; the position changes only when the parent sets it.
            if (auto code = keyCode(wParam))
                notify(bar, *code);
            return 0;
        case WM_KEYUP:
            // Only keys that scrolled end the scroll when released.
            if (keyCode(wParam))
                notify(bar, SB_ENDSCROLL);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_SIZE:
            // A new size changes the arrows and the thumb, so the bar is redrawn.
            noteWindowChanged();
            return 0;
        default:
            return defaultWindowProcedure(bar, message, wParam, lParam);
        }
    }

    // The geometry follows the dragged position while the thumb is tracked, matching what is
    // drawn.
    void describe(WindowHandle bar, nlohmann::json& node) const override {
        ScrollBarGeometry shown = geometry(bar);
        node["min"] = m_info.min;
        node["max"] = m_info.max;
        node["page"] = m_info.page;
        node["pos"] = m_info.pos;
        node["vertical"] = isVertical(bar);
        node["arrow"] = shown.arrow;
        node["thumb"] = {shown.thumbStart, shown.thumbLength};
        node["tracking"] = m_tracking;
        node["trackPos"] = m_tracking ? m_info.trackPos : m_info.pos;
        const char* pressed = partName(m_pressed);
        node["pressed"] = pressed ? nlohmann::json(pressed) : nlohmann::json(nullptr);
    }

private:
    // The masked fields are merged into a copy, bounded, and committed only if a shown field
    // changed. trackPos is copied along with such a change, never from the given info. The answer
    // is the bounded position.
    int setInfo(const ScrollInfo& given) {
        ScrollInfo next = m_info;
        if (given.mask & SIF_RANGE) {
            next.min = given.min;
            next.max = given.max;
        }
        if (given.mask & SIF_PAGE)
            next.page = given.page;
        if (given.mask & SIF_POS)
            next.pos = given.pos;
        next = boundedScrollInfo(next);
        // Setting the same values raises no change notice, so repeated sets from the parent cause
        // no redraws.
        if (next.min != m_info.min || next.max != m_info.max || next.page != m_info.page ||
            next.pos != m_info.pos) {
            m_info.min = next.min;
            m_info.max = next.max;
            m_info.page = next.page;
            m_info.pos = next.pos;
            m_info.trackPos = next.trackPos;
            noteWindowChanged();
        }
        return m_info.pos;
    }

    // Fields outside the mask keep what the caller put there.
    void fillInfo(ScrollInfo& info) const {
        if (info.mask & SIF_RANGE) {
            info.min = m_info.min;
            info.max = m_info.max;
        }
        if (info.mask & SIF_PAGE)
            info.page = m_info.page;
        if (info.mask & SIF_POS)
            info.pos = m_info.pos;
        if (info.mask & SIF_TRACKPOS)
            info.trackPos = m_tracking ? m_info.trackPos : m_info.pos;
    }

    // The length is taken along the bar's axis and the thickness across it. The minimum thumb is
    // scaled to the screen's density on that axis.
    ScrollBarGeometry geometry(WindowHandle bar) const {
        Rect rect = windowRect(bar);
        bool vertical = isVertical(bar);
        ScreenLayout layout = screenLayout();
        int minimumThumb = vertical ? layout.scaleY(kMinimumThumb) : layout.scaleX(kMinimumThumb);
        return scrollBarGeometry(vertical ? rect.height : rect.width,
                                 vertical ? rect.width : rect.height, m_info,
                                 m_tracking ? m_info.trackPos : m_info.pos, minimumThumb);
    }

    int along(WindowHandle bar, Point point) const { return isVertical(bar) ? point.y : point.x; }

    void notify(WindowHandle bar, uint32_t code, int position = 0) {
        sendMessage(parentWindow(bar), isVertical(bar) ? WM_VSCROLL : WM_HSCROLL,
                    scrollParameter(code, position), int64_t(bar));
    }

    // Capture sends later moves and the lift here even off the bar. For the thumb, a drag starts
    // at the current position and nothing is sent yet. For other parts the first code goes out at
    // once, and repeats follow from the timer.
    void penDown(WindowHandle bar, Point point) {
        if (windowStyle(bar) & WS_TABSTOP)
            setFocus(bar);
        ScrollBarGeometry shown = geometry(bar);
        ScrollBarPart part = scrollBarPartAt(shown, along(bar, point));
        if (part == ScrollBarPart::None)
            return;
        setCapture(bar);
        m_pressed = part;
        m_penAt = point;
        noteWindowChanged();
        if (part == ScrollBarPart::Thumb) {
            m_tracking = true;
            m_info.trackPos = m_info.pos;
            // For example, a thumb at 46 grabbed at 50 gives an offset of 4. When the pen reaches
            // 60, the thumb is placed at 56, so it keeps its place under the pen.
            m_grabOffset = along(bar, point) - shown.thumbStart;
            return;
        }
        setTimer(bar, kRepeatTimer, uint32_t(kFirstRepeat.count()));
        notify(bar, partCode(part));
    }

    void penMoved(WindowHandle bar, Point point) {
        if (m_pressed == ScrollBarPart::None)
            return;
        // The pen's point is recorded even when no drag is under way, because repeat checks it to
        // pause while the pen is off the held part.
        m_penAt = point;
        if (!m_tracking)
            return;
        int position =
            scrollPositionForThumb(geometry(bar), m_info, along(bar, point) - m_grabOffset);
        // SB_THUMBTRACK is sent only when the position changes, not on every pixel moved.
        if (position == m_info.trackPos)
            return;
        m_info.trackPos = position;
        noteWindowChanged();
        notify(bar, SB_THUMBTRACK, position);
    }

    // A held arrow or track repeats its code while the pen stays on it.
    void repeat(WindowHandle bar) {
        // Once the pen is lifted, or the thumb is being dragged, the timer is killed.
        if (m_pressed == ScrollBarPart::None || m_tracking) {
            killTimer(bar, kRepeatTimer);
            return;
        }
        // The timer is re-armed at kRepeatInterval, so only the first wait is kFirstRepeat.
        setTimer(bar, kRepeatTimer, uint32_t(kRepeatInterval.count()));
        // With the pen off the part the timer keeps running silently, so moving back onto the part
        // resumes repeats.
        if (scrollBarPartAt(geometry(bar), along(bar, m_penAt)) == m_pressed)
            notify(bar, partCode(m_pressed));
    }

    // State is cleared and capture released before the parent is told. The isWindow check keeps
    // SB_ENDSCROLL from going out for a bar the parent destroyed in answer to SB_THUMBPOSITION.
    void penUp(WindowHandle bar) {
        if (m_pressed == ScrollBarPart::None)
            return;
        killTimer(bar, kRepeatTimer);
        releaseCapture();
        bool tracked = std::exchange(m_tracking, false);
        m_pressed = ScrollBarPart::None;
        noteWindowChanged();
        if (tracked)
            notify(bar, SB_THUMBPOSITION, m_info.trackPos);
        if (isWindow(bar))
            notify(bar, SB_ENDSCROLL);
    }

    // Kept bounded: setInfo passes it through boundedScrollInfo, and penMoved stores only results
    // of scrollPositionForThumb.
    ScrollInfo m_info;
    ScrollBarPart m_pressed = ScrollBarPart::None;
    Point m_penAt;
    bool m_tracking = false;
    // The pen's distance from the thumb's start when the thumb was grabbed.
    int m_grabOffset = 0;
};

// The class is registered during static initialisation.
bool g_registered = registerWindowClass(objectWindowClass<ScrollBar>(kScrollBarClass));

} // namespace

} // namespace platform
