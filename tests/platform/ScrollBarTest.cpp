// The scroll bar control: range, page and position kept in bounds, the
// geometry the screen draws, and the codes the person's taps, drags, held
// pen and keys send to the parent.

#include "platform/controls/ScrollBar.h"
#include "platform/Messages.h"
#include "platform/WindowTree.h"

#include "ControlParent.h"
#include "ForkedChild.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>

using namespace platform;
using testing_support::ControlParent;

namespace {

// Drives the scroll bar control through a test parent window. setScrollInfo and the SBM_ messages
// store range, page and position, and the bar clamps them. scrollBarGeometry turns that state and
// a pixel length into arrow and thumb spans, and scrollPositionForThumb and scrollBarPartAt map
// pixels back to positions and parts. The geometry cases call these free functions directly. The
// input fixture sends pen, timer and key messages to a live bar, then reads the WM_VSCROLL or
// WM_HSCROLL codes the parent recorded and the JSON that describeTree produces.
struct Bounds {
    int min, max, page, pos;
    bool operator==(const Bounds&) const = default;
};

// Lets gtest print a mismatched Bounds as "min..max page N pos N" rather than as raw bytes.
void PrintTo(const Bounds& bounds, std::ostream* out) {
    *out << bounds.min << ".." << bounds.max << " page " << bounds.page << " pos " << bounds.pos;
}

// Reads the stored values back through scrollInfo, so each test compares what the bar kept rather
// than what it was given.
Bounds boundsOf(WindowHandle bar) {
    ScrollInfo info = scrollInfo(bar);
    return {info.min, info.max, info.page, info.pos};
}

// Every message except WM_LBUTTONUP carries 1 in wParam and the up message carries 0, so down and
// move share one helper.
void pen(WindowHandle bar, uint32_t message, int x, int y) {
    sendMessage(bar, message, message == WM_LBUTTONUP ? 0 : 1, pointParameter({x, y}));
}

// The last page starts at max − page + 1, so over 0..99 with a page of 10 a position of 95 falls
// back to 90. A page larger than the range count shrinks to that count (0..9 holds 10), and a
// negative page becomes 0. An inverted, empty or too-wide range resets to 0..0 with a page of 1
// and a position of 0.
TEST(ScrollBar, RangePageAndPositionAreSetTogetherAndKeptInBounds) {
    struct Case {
        const char* name;
        Bounds given;
        Bounds kept;
    } cases[] = {
        {"inside", {0, 99, 10, 50}, {0, 99, 10, 50}},
        {"position past the last page", {0, 99, 10, 95}, {0, 99, 10, 90}},
        {"position below the range", {0, 99, 10, -5}, {0, 99, 10, 0}},
        {"no page: up to max", {0, 99, 0, 150}, {0, 99, 0, 99}},
        {"page larger than the range", {0, 9, 20, 5}, {0, 9, 10, 0}},
        {"negative page", {0, 9, -3, 4}, {0, 9, 0, 4}},
        {"min above max", {5, 2, 1, 3}, {0, 0, 1, 0}},
        {"an index of no entries", {0, -1, 12, 0}, {0, 0, 1, 0}},
        {"negative range", {-10, 10, 5, -20}, {-10, 10, 5, -10}},
        {"range too wide", {INT_MIN, INT_MAX, 5, 7}, {0, 0, 1, 0}},
        {"one entry per page", {0, 999, 1, 999}, {0, 999, 1, 999}},
    };
    ControlParent parent;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh bar for each case keeps one case's clamped state out of the next.
        WindowHandle bar = parent.make(kScrollBarClass, SBS_VERT, {0, 0, 13, 100});
        ASSERT_TRUE(
            setScrollInfo(bar, test.given.min, test.given.max, test.given.page, test.given.pos));
        EXPECT_EQ(boundsOf(bar), test.kept);
        destroyWindow(bar);
    }
    // Settings made by the program never send WM_VSCROLL; only pen and key input does.
    EXPECT_TRUE(parent.told.empty()) << "the program's changes notify nobody";
}

TEST(ScrollBar, SingleSettersKeepTheOtherFieldsAndTheBounds) {
    ControlParent parent;
    WindowHandle bar = parent.make(kScrollBarClass, SBS_VERT, {0, 0, 13, 100});
    setScrollInfo(bar, 0, 99, 10, 40);

    // Over 0..99 with a page of 10, the requested 200 clamps to 90, and the reply is the old
    // position, 40.
    EXPECT_EQ(sendMessage(bar, SBM_SETPOS, 200, 1), 40) << "answers the previous position";
    EXPECT_EQ(scrollBarPosition(bar), 90);
    EXPECT_EQ(setScrollBarPosition(bar, -7), 90);
    EXPECT_EQ(scrollBarPosition(bar), 0);
    // A wParam wider than 32 bits is taken as past the end and clamps to 90, the same as 200 did.
    sendMessage(bar, SBM_SETPOS, (int64_t(1) << 32) + 5, 1);
    EXPECT_EQ(scrollBarPosition(bar), 90) << "a position past what an int holds is past the end";
    setScrollBarPosition(bar, 0);

    // Only SIF_PAGE is set, so the zeros in the other fields are ignored: the range stays 0..99
    // and the position stays 0.
    ScrollInfo onlyPage{SIF_PAGE, 0, 0, 30, 0, 0};
    sendMessage(bar, SBM_SETSCROLLINFO, 1, reinterpret_cast<int64_t>(&onlyPage));
    EXPECT_EQ(boundsOf(bar), (Bounds{0, 99, 30, 0}));

    setScrollBarPosition(bar, 70);
    // With a page of 30, the range 0..49 puts its last page at 49 − 30 + 1 = 20, so 70 is pulled
    // in to 20; the reply is the old 70.
    EXPECT_EQ(sendMessage(bar, SBM_SETRANGE, 0, 49), 70);
    EXPECT_EQ(boundsOf(bar), (Bounds{0, 49, 30, 20})) << "a smaller range pulls the position in";
    int min = -1, max = -1;
    sendMessage(bar, SBM_GETRANGE, reinterpret_cast<int64_t>(&min),
                reinterpret_cast<int64_t>(&max));
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 49);
    // The reply is still 1 when both out pointers are null; each null pointer is simply not
    // written.
    EXPECT_EQ(sendMessage(bar, SBM_GETRANGE, 0, 0), 1) << "null pointers are skipped";

    // A null ScrollInfo pointer makes both messages answer 0 and leaves the state as it was, as
    // the next check confirms.
    EXPECT_EQ(sendMessage(bar, SBM_SETSCROLLINFO, 1, 0), 0);
    EXPECT_EQ(sendMessage(bar, SBM_GETSCROLLINFO, 0, 0), 0);
    EXPECT_EQ(boundsOf(bar), (Bounds{0, 49, 30, 20}));
    // A null window handle is refused rather than ignored.
    EXPECT_FALSE(setScrollInfo(0, 0, 9, 1, 0));
}

// The minimum thumb is 8 pixels. At a length of 100 and thickness 10, the arrows are 10 each and
// the track is 80. The thumb is 80 × 20 / 100 = 16, and position 40 starts it at 10 + (80 − 16) ×
// 40 / (100 − 20) = 42. The thumb is 0,0 when the page covers the range or the track can't hold
// the minimum. A bar shorter than two arrows gets arrows of half its length (15 → 7).
TEST(ScrollBar, GeometryHasSquareArrowsAndAProportionalThumbWithAMinimum) {
    struct Case {
        const char* name;
        int length, thickness;
        ScrollInfo info;
        int position;
        ScrollBarGeometry expected;
    } cases[] = {
        {"top", 100, 10, {SIF_ALL, 0, 99, 20, 0, 0}, 0, {100, 10, 10, 16}},
        {"middle", 100, 10, {SIF_ALL, 0, 99, 20, 0, 0}, 40, {100, 10, 42, 16}},
        {"last page", 100, 10, {SIF_ALL, 0, 99, 20, 0, 0}, 80, {100, 10, 74, 16}},
        {"beyond the last page", 100, 10, {SIF_ALL, 0, 99, 20, 0, 0}, 500, {100, 10, 74, 16}},
        {"tiny page: the minimum thumb",
         100,
         10,
         {SIF_ALL, 0, 9999, 10, 0, 0},
         0,
         {100, 10, 10, 8}},
        {"no page: the minimum thumb", 100, 10, {SIF_ALL, 0, 99, 0, 0, 0}, 99, {100, 10, 82, 8}},
        {"everything in one page: no thumb",
         100,
         10,
         {SIF_ALL, 0, 9, 10, 0, 0},
         0,
         {100, 10, 0, 0}},
        {"shorter than two arrows", 15, 10, {SIF_ALL, 0, 99, 10, 0, 0}, 0, {15, 7, 0, 0}},
        {"track shorter than the thumb", 24, 10, {SIF_ALL, 0, 99, 10, 0, 0}, 0, {24, 10, 0, 0}},
        {"negative range", 100, 10, {SIF_ALL, -50, 49, 20, 0, 0}, -10, {100, 10, 42, 16}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The last argument, 8, is the minimum thumb length in pixels.
        ScrollBarGeometry geometry =
            scrollBarGeometry(test.length, test.thickness, test.info, test.position, 8);
        EXPECT_EQ(geometry.length, test.expected.length);
        EXPECT_EQ(geometry.arrow, test.expected.arrow);
        EXPECT_EQ(geometry.thumbStart, test.expected.thumbStart);
        EXPECT_EQ(geometry.thumbLength, test.expected.thumbLength);
    }
}

// Range 3..40 with a page of 6 allows positions 3..35. The 274-pixel track gives each of them its
// own thumb start, so every start must map back to exactly that position.
TEST(ScrollBar, EveryPositionsThumbLeadsBackToItAndPartsLieWhereDrawn) {
    ScrollInfo info = boundedScrollInfo({SIF_ALL, 3, 40, 6, 0, 0});
    for (int position = info.min; position <= info.max - info.page + 1; ++position) {
        ScrollBarGeometry geometry = scrollBarGeometry(300, 13, info, position, 8);
        ASSERT_GT(geometry.thumbLength, 0);
        EXPECT_EQ(scrollPositionForThumb(geometry, info, geometry.thumbStart), position);
        // Pixels 0 and 299 are the two arrows, and 300 is one past the end, so nothing is hit
        // there.
        EXPECT_EQ(scrollBarPartAt(geometry, 0), ScrollBarPart::LineUp);
        EXPECT_EQ(scrollBarPartAt(geometry, 299), ScrollBarPart::LineDown);
        EXPECT_EQ(scrollBarPartAt(geometry, geometry.thumbStart), ScrollBarPart::Thumb);
        EXPECT_EQ(scrollBarPartAt(geometry, 300), ScrollBarPart::None);
        // The pixel just above the thumb is track only when the thumb doesn't sit against the up
        // arrow.
        if (geometry.thumbStart > geometry.arrow) {
            EXPECT_EQ(scrollBarPartAt(geometry, geometry.thumbStart - 1), ScrollBarPart::PageUp);
        }
    }
}

// A 13 × 100 vertical bar over 0..99 with a page of 10 at 50: arrows of 13,
// the thumb at 49..57 (8 long, the minimum).
class ScrollBarInput : public testing::Test {
protected:
    // The track is 100 − 26 = 74. The thumb is 74 × 10 / 100 = 7, raised to the minimum of 8, and
    // it starts at 13 + 66 × 50 / 90 = 49.
    void SetUp() override {
        bar = parent.make(kScrollBarClass, SBS_VERT, {0, 0, 13, 100});
        setScrollInfo(bar, 0, 99, 10, 50);
    }

    // The bar is the parent's only child, so it is entry 0 of the described tree.
    nlohmann::json described() {
        auto tree = describeTree(parent.window());
        return (*tree)["children"][0];
    }

    ControlParent parent;
    WindowHandle bar = 0;
};

// At x 6, y 5 lies in the up arrow (0..12) and 95 in the down arrow (87..99). y 20 lies above the
// thumb (49..57) and y 80 below it.
TEST_F(ScrollBarInput, TapsOnArrowsAndTrackSendTheirCodeThenEndScrollAndLeaveThePosition) {
    struct Case {
        const char* name;
        int y;
        uint32_t code;
    } cases[] = {
        {"up arrow", 5, SB_LINEUP},
        {"down arrow", 95, SB_LINEDOWN},
        {"track above the thumb", 20, SB_PAGEUP},
        {"track below the thumb", 80, SB_PAGEDOWN},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        parent.told.clear();
        pen(bar, WM_LBUTTONDOWN, 6, test.y);
        pen(bar, WM_LBUTTONUP, 6, test.y);
        EXPECT_EQ(parent.codes(WM_VSCROLL), (std::vector<uint32_t>{test.code, SB_ENDSCROLL}));
        // The bar only reports input; it never moves its own position on a tap.
        EXPECT_EQ(scrollBarPosition(bar), 50) << "the parent moves the position, not the bar";
        // Capture taken on pen down is released on pen up.
        EXPECT_EQ(captureWindow(), 0u);
    }
}

TEST_F(ScrollBarInput, ThePressedPartIsDescribedWhileThePenIsDown) {
    pen(bar, WM_LBUTTONDOWN, 6, 95);
    nlohmann::json node = described();
    // The part under the pen is named only while it is held; after the lift, "pressed" becomes
    // null.
    EXPECT_EQ(node["pressed"], "lineDown");
    EXPECT_EQ(node["min"], 0);
    EXPECT_EQ(node["max"], 99);
    EXPECT_EQ(node["page"], 10);
    EXPECT_EQ(node["pos"], 50);
    EXPECT_EQ(node["vertical"], true);
    EXPECT_EQ(node["arrow"], 13);
    // The thumb is described as [start, length].
    EXPECT_EQ(node["thumb"], nlohmann::json({49, 8}));
    pen(bar, WM_LBUTTONUP, 6, 95);
    EXPECT_EQ(described()["pressed"], nullptr);
}

TEST_F(ScrollBarInput, DraggingTheThumbTracksThePenThenSendsThePositionOnLift) {
    // The pen lands 3 pixels into the thumb (49..57), and the thumb keeps that offset from the pen
    // while dragging.
    pen(bar, WM_LBUTTONDOWN, 6, 52); // 3 pixels into the thumb
    EXPECT_TRUE(parent.told.empty()) << "nothing until the thumb moves";
    // Moving 11 pixels puts the thumb start at 60, which is sent as SB_THUMBTRACK with the
    // position for 60 (elevenPixels below).
    pen(bar, WM_MOUSEMOVE, 6, 52 + 11);
    pen(bar, WM_MOUSEMOVE, 6, 52 + 11); // no move: no message
    // Pen at 400: the thumb clamps at 13 + 66 = 79, which is position 90.
    pen(bar, WM_MOUSEMOVE, 6, 400);     // past the end: the last position
    nlohmann::json node = described();
    EXPECT_EQ(node["tracking"], true);
    EXPECT_EQ(node["trackPos"], 90);
    // The stored position stays 50 during the drag. Only trackPos follows the thumb, and
    // SIF_TRACKPOS reads it.
    EXPECT_EQ(node["pos"], 50);
    EXPECT_EQ(node["thumb"], nlohmann::json({79, 8})) << "the thumb follows the pen";
    ScrollInfo tracked{SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    sendMessage(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<int64_t>(&tracked));
    EXPECT_EQ(tracked.trackPos, 90);
    EXPECT_EQ(tracked.pos, 50);
    pen(bar, WM_LBUTTONUP, 6, 400);

    // The expected position comes from the undragged geometry at 50, so the test doesn't hard-code
    // its rounding.
    int elevenPixels = scrollPositionForThumb(scrollBarGeometry(100, 13, scrollInfo(bar), 50, 8),
                                              scrollInfo(bar), 49 + 11);
    // The second move to the same y sends nothing, so there are two THUMBTRACKs. The lift adds
    // THUMBPOSITION with the final value, then ENDSCROLL.
    std::vector<ControlParent::Told> expected{
        {WM_VSCROLL, SB_THUMBTRACK, 0, elevenPixels},
        {WM_VSCROLL, SB_THUMBTRACK, 0, 90},
        {WM_VSCROLL, SB_THUMBPOSITION, 0, 90},
        {WM_VSCROLL, SB_ENDSCROLL, 0, 0},
    };
    EXPECT_EQ(parent.told, expected);
    EXPECT_EQ(described()["tracking"], false);
    // The parent never moved the position, so after the lift the thumb goes back to 49.
    EXPECT_EQ(described()["thumb"], nlohmann::json({49, 8})) << "back where the position is";
}

// The press sends the first LINEDOWN and three ticks send three more. The tick over the track
// sends nothing, and the tick back on the arrow sends one: five in all, then ENDSCROLL.
TEST_F(ScrollBarInput, AHeldArrowRepeatsOnlyWhileThePenStaysOnIt) {
    pen(bar, WM_LBUTTONDOWN, 6, 95);
    for (int i = 0; i < 3; ++i)
        sendMessage(bar, WM_TIMER, 1, 0); // the repeat timer firing
    pen(bar, WM_MOUSEMOVE, 6, 20);        // off the arrow, onto the track
    sendMessage(bar, WM_TIMER, 1, 0);
    pen(bar, WM_MOUSEMOVE, 6, 96); // back on it
    sendMessage(bar, WM_TIMER, 1, 0);
    pen(bar, WM_LBUTTONUP, 6, 96);
    EXPECT_EQ(parent.codes(WM_VSCROLL),
              (std::vector<uint32_t>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
                                     SB_LINEDOWN, SB_ENDSCROLL}));
    // killTimer fails because the pen up already removed timer 1.
    EXPECT_FALSE(killTimer(bar, 1)) << "the repeat ends with the pen";
}

TEST_F(ScrollBarInput, AHeldTrackPagesUntilTheThumbReachesThePen) {
    // The parent moves the position as the index view does.
    parent.onScroll = [&](int64_t wParam, int64_t) {
        if (scrollParameterCode(wParam) == SB_PAGEDOWN)
            setScrollBarPosition(bar, scrollBarPosition(bar) + 9);
    };
    setScrollBarPosition(bar, 0); // thumb at 13..21
    // y 60 lies below the thumb at 13..21, so the press pages down.
    pen(bar, WM_LBUTTONDOWN, 6, 60);
    // The press sends one page and six ticks send more. The remaining ticks send nothing once the
    // thumb covers the pen.
    for (int i = 0; i < 10; ++i)
        sendMessage(bar, WM_TIMER, 1, 0);
    pen(bar, WM_LBUTTONUP, 6, 60);
    // Positions 0, 9, ..., 54 put the thumb at 13, 19, 26, 32, 39, 46, 52:
    // above y = 60; at 63 the thumb (59..66) covers it and paging stops.
    EXPECT_EQ(scrollBarPosition(bar), 63);
    std::vector<uint32_t> expected(7, SB_PAGEDOWN);
    expected.push_back(SB_ENDSCROLL);
    EXPECT_EQ(parent.codes(WM_VSCROLL), expected);
}

TEST_F(ScrollBarInput, TheLoopRepeatsAHeldArrowByItself) {
    pen(bar, WM_LBUTTONDOWN, 6, 5);
    // Nothing sends WM_TIMER here. The bar's own repeat timer has to fire through the pumped loop,
    // and eventually keeps pumping until three codes arrive or it gives up.
    bool repeated = testing_support::eventually([&] {
        parent.pump();
        return parent.codes(WM_VSCROLL).size() >= 3;
    });
    pen(bar, WM_LBUTTONUP, 6, 5);
    EXPECT_TRUE(repeated);
    auto codes = parent.codes(WM_VSCROLL);
    EXPECT_EQ(codes.front(), SB_LINEUP);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
}

// Each key down, repeated ones included, sends its code, and the key up adds SB_ENDSCROLL. An
// unmapped key sends nothing at all, not even ENDSCROLL.
TEST_F(ScrollBarInput, KeysSendTheirCodesAndReleasingThemEndsTheScroll) {
    struct Case {
        uint32_t key;
        uint32_t code;
    } cases[] = {
        {VK_UP, SB_LINEUP},      {VK_LEFT, SB_LINEUP},  {VK_DOWN, SB_LINEDOWN},
        {VK_RIGHT, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
        {VK_HOME, SB_TOP},       {VK_END, SB_BOTTOM},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        parent.told.clear();
        sendMessage(bar, WM_KEYDOWN, test.key, 1);
        sendMessage(bar, WM_KEYDOWN, test.key, 1); // held: the key repeats
        sendMessage(bar, WM_KEYUP, test.key, 0);
        EXPECT_EQ(parent.codes(WM_VSCROLL),
                  (std::vector<uint32_t>{test.code, test.code, SB_ENDSCROLL}));
    }
    parent.told.clear();
    sendMessage(bar, WM_KEYDOWN, VK_A, 1);
    sendMessage(bar, WM_KEYUP, VK_A, 0);
    EXPECT_TRUE(parent.told.empty());
    // Asking for arrow keys in the dialog code keeps a dialog from using them for its own
    // navigation.
    EXPECT_EQ(sendMessage(bar, WM_GETDLGCODE, VK_DOWN, 0), int64_t(DLGC_WANTARROWS));
}

// At x 95, the pen lies in the right arrow of a 100-wide bar with 13-pixel arrows, so SB_LINERIGHT
// goes out as WM_HSCROLL and nothing goes out as WM_VSCROLL. WS_TABSTOP is what lets the press
// take the focus.
TEST(ScrollBar, AHorizontalBarScrollsAcrossWithWmHScroll) {
    ControlParent parent;
    WindowHandle bar = parent.make(kScrollBarClass, SBS_HORZ | WS_TABSTOP, {0, 0, 100, 13});
    setScrollInfo(bar, 0, 9, 2, 0);
    pen(bar, WM_LBUTTONDOWN, 95, 6);
    pen(bar, WM_LBUTTONUP, 95, 6);
    EXPECT_EQ(parent.codes(WM_HSCROLL), (std::vector<uint32_t>{SB_LINERIGHT, SB_ENDSCROLL}));
    EXPECT_TRUE(parent.codes(WM_VSCROLL).empty());
    EXPECT_EQ(focusWindow(), bar) << "a tab stop takes the focus on pen down";
    EXPECT_EQ((*describeTree(parent.window()))["children"][0]["vertical"], false);
}

} // namespace
