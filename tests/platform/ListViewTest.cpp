// The list view control inside one process: messages in, rows, states and
// notifications out. The parent is a recording window (NotifyRecorder.h)
// that can refuse changes as the index and multi-select views do.

#include "platform/controls/ListView.h"
#include "platform/ControlRequest.h"
#include "platform/Device.h"
#include "platform/ImageList.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/RowMetrics.h"
#include "platform/controls/TapAndHold.h"

#include "NotifyRecorder.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using namespace platform;
using testing_support::NotifyRecorder;

namespace {

// What the parent heard, one entry per notification.
struct Heard {
    // The notification code. The other fields keep their defaults unless listen reads them for
    // that code, and item stays -1 when no row is named.
    int32_t code = 0;
    int item = -1;
    uint32_t oldState = 0;
    uint32_t newState = 0;
    uint32_t key = 0;
    // Filled only for clicks, double clicks and the context menu. Clicks report client points; the
    // context menu reports a screen point.
    Point at;
    // Defaulted equality compares every field, so comparing whole vectors of Heard checks codes,
    // rows, states, keys and points together.
    bool operator==(const Heard&) const = default;
};

// Builds an expected entry with the same defaults listen leaves, so an expectation names only the
// fields its code fills.
Heard notice(int32_t code, int item = -1, uint32_t oldState = 0, uint32_t newState = 0,
             uint32_t key = 0, Point at = {}) {
    return Heard{code, item, oldState, newState, key, at};
}

// Lets gtest print a mismatched Heard. States are written in hex, and the stream is put back to
// decimal before the key.
std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    return out << "{code " << heard.code << ", item " << heard.item << ", old " << std::hex
               << heard.oldState << ", new " << heard.newState << std::dec << ", key " << heard.key
               << ", at " << heard.at.x << "," << heard.at.y << "}";
}

// A row that a tap or key chooses is both selected and focused, and both bits appear in its
// changing and changed notices.
constexpr uint32_t kChosen = LVIS_SELECTED | LVIS_FOCUSED;
// The values the tests expect under LVIS_STATEIMAGEMASK for a row with an unchecked box and a
// checked box.
constexpr uint32_t kUnchecked = 0x1000;
constexpr uint32_t kChecked = 0x2000;

class ListViewTest : public testing::Test {
protected:
    // A report view with single selection and no header, whose selection stays shown without
    // focus.
    static constexpr uint32_t kIndexStyle =
        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER;

    // A list as the index view makes it, showing rowsShown whole rows.
    WindowHandle makeList(int rowsShown, uint32_t style = kIndexStyle) {
        // A header, when shown, is one text row tall, so the height holds exactly rowsShown rows
        // under it. Four rows without a header take 4 × rowHeight() pixels.
        int header = (style & LVS_NOCOLUMNHEADER) ? 0 : rowHeight();
        return parent.control(kListViewClass, style, {0, 0, 200, header + rowsShown * rowHeight()});
    }

    // ASSERT_EQ inside this helper returns from it on the first misplaced row; the calling test
    // goes on with the failure recorded.
    static void fill(WindowHandle list, int count, const std::string& prefix = "Row ") {
        for (int row = 0; row < count; ++row)
            ASSERT_EQ(insertListRow(list, row, {fromUtf8(prefix + std::to_string(row))}), row);
    }

    // Returns the control's own JSON description; most checks compare it or read one field from
    // it.
    static nlohmann::json described(WindowHandle list) {
        nlohmann::json node;
        windowObject(list)->describe(list, node);
        return node;
    }

    // The centre of a row's text, or of its check box, in client pixels.
    static Point textOf(WindowHandle list, int row) {
        Rect label = *listRowRect(list, row, LVIR_LABEL);
        return {label.x + label.width / 2, label.y + label.height / 2};
    }
    static Point boxOf(WindowHandle list, int row) {
        Rect bounds = *listRowRect(list, row, LVIR_BOUNDS);
        // x is half the state-image width, the middle of the box column at the row's left edge; y
        // is the middle of the row.
        return {described(list)["stateWidth"].get<int>() / 2, bounds.y + bounds.height / 2};
    }

    // Sends a down with the button flag set, then an up at the same point, as a pen tap does.
    static void tap(WindowHandle list, Point at) {
        sendMessage(list, WM_LBUTTONDOWN, 1, pointParameter(at));
        sendMessage(list, WM_LBUTTONUP, 0, pointParameter(at));
    }
    static void press(WindowHandle list, uint32_t key) { sendMessage(list, WM_KEYDOWN, key, 0); }

    // Keeps just the codes, for order checks where the other fields do not matter.
    std::vector<int32_t> codes() const {
        std::vector<int32_t> codes;
        for (const Heard& each : heard)
            codes.push_back(each.code);
        return codes;
    }

    long timesHeard(int32_t code) const {
        return std::count_if(heard.begin(), heard.end(),
                             [code](const Heard& each) { return each.code == code; });
    }

    // Reads each notification through the structure its code names; any code not listed is read as
    // a list change, whose point is kept only for clicks. The answer goes back to the list: a
    // nonzero answer to LVN_ITEMCHANGING refuses the change, which the check-limit test relies on.
    int64_t listen(const NotifyHeader& header) {
        Heard entry = notice(header.code);
        switch (header.code) {
        case LVN_KEYDOWN:
            entry.key = reinterpret_cast<const ListViewKeyDown&>(header).key;
            break;
        case NM_CHAR:
            entry.key = reinterpret_cast<const CharNotification&>(header).character;
            break;
        case GN_CONTEXTMENU: {
            const auto& gesture = reinterpret_cast<const GestureNotification&>(header);
            // itemSpec goes through int64_t to reach the int row number.
            entry.item = int(int64_t(gesture.itemSpec));
            entry.at = gesture.action;
            break;
        }
        default: {
            const auto& change = reinterpret_cast<const ListViewNotification&>(header);
            entry.item = change.item;
            entry.oldState = change.oldState;
            entry.newState = change.newState;
            if (header.code == NM_CLICK || header.code == NM_DBLCLK)
                entry.at = change.action;
            break;
        }
        }
        // The entry is recorded before answer runs, so an answer that changes or destroys the list
        // still leaves its notice in heard.
        heard.push_back(entry);
        return answer ? answer(header) : 0;
    }

    // Members are built in declaration order and destroyed in reverse. The device exists before
    // the parent window, and heard and answer exist before the parent can call listen and outlive
    // it.
    testing_support::TempDevice device;
    std::vector<Heard> heard;
    std::function<int64_t(const NotifyHeader&)> answer;
    // Every notification the list sends its parent goes through listen.
    NotifyRecorder parent{[this](const NotifyHeader& header) { return listen(header); }};
};

// Each case starts from three rows a, b and c. Indexes 0 to 3 place the row there, 7 is appended
// and returns 3, and -1 is refused and leaves the rows as they were.
TEST_F(ListViewTest, RowsGoWhereTheyAreInsertedAndPastTheEndAreAppended) {
    struct Case {
        int at;
        int expected;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, 0, {"new", "a", "b", "c"}}, {1, 1, {"a", "new", "b", "c"}},
        {3, 3, {"a", "b", "c", "new"}}, {7, 3, {"a", "b", "c", "new"}},
        {-1, -1, {"a", "b", "c"}},
    };
    WindowHandle list = makeList(8);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.at);
        // The same list is reused, so each case first clears it and appends a, b and c at the
        // current count.
        deleteAllListRows(list);
        for (const char16_t* text : {u"a", u"b", u"c"})
            insertListRow(list, listRowCount(list), {text});
        // The row is inserted with 42 as its parameter, which listParam must then return from
        // wherever the row landed.
        EXPECT_EQ(insertListRow(list, each.at, {u"new"}, 0, 42), each.expected);
        std::vector<std::string> order;
        nlohmann::json rows = described(list)["rows"];
        for (const auto& row : rows)
            order.push_back(row["text"][0]);
        EXPECT_EQ(order, each.order);
        if (each.expected >= 0) {
            EXPECT_EQ(listParam(list, each.expected), 42);
        }
    }
    // Sends a null item pointer.
    EXPECT_EQ(sendMessage(list, LVM_INSERTITEMW, 0, 0), -1) << "no item structure";
}

TEST_F(ListViewTest, ColumnsKeepTheirTextsWidthsAndPlaces) {
    WindowHandle list = makeList(4, LVS_REPORT | LVS_SINGLESEL);
    insertListRow(list, 0, {u"before any column"});
    EXPECT_EQ(insertListColumn(list, 0, u"Matches", 150), 0);
    // The first column takes over the text the row held before any column existed.
    EXPECT_EQ(listText(list, 0, 0), u"before any column") << "the first column keeps the texts";
    // Inserting at 0 moves the existing column, with its texts, to index 1.
    EXPECT_EQ(insertListColumn(list, 0, u"# Hits", 40, LVCFMT_RIGHT), 0);
    EXPECT_EQ(insertListColumn(list, 9, u"Extra", 30), 2) << "past the end: appended";
    EXPECT_EQ(listText(list, 0, 1), u"before any column");

    // Column 0 is now "# Hits" and column 2 is "Extra"; column 3 does not exist.
    ASSERT_TRUE(setListText(list, 0, 0, u"3"));
    ASSERT_TRUE(setListText(list, 0, 2, u"x"));
    EXPECT_FALSE(setListText(list, 0, 3, u"no such column"));
    nlohmann::json columns = described(list)["columns"];
    EXPECT_EQ(columns, nlohmann::json::parse(R"([{"text": "# Hits", "width": 40, "format": "right"},
        {"text": "Matches", "width": 150, "format": "left"},
        {"text": "Extra", "width": 30, "format": "left"}])"));
    EXPECT_EQ(described(list)["rows"][0]["text"], nlohmann::json({"3", "before any column", "x"}));

    // Deleting column 1 drops "Matches" and the row's text in it, leaving two columns, so deleting
    // index 2 then fails.
    EXPECT_TRUE(deleteListColumn(list, 1));
    EXPECT_EQ(described(list)["rows"][0]["text"], nlohmann::json({"3", "x"}))
        << "a column's texts go with it";
    EXPECT_FALSE(deleteListColumn(list, 2));
    EXPECT_TRUE(setListColumnWidth(list, 1, 80));
    EXPECT_EQ(listColumnWidth(list, 1), 80);
    // A negative width and a column past the end are refused. The unknown column reads width 0,
    // and column 1 keeps 80.
    EXPECT_FALSE(setListColumnWidth(list, 1, -5));
    EXPECT_FALSE(setListColumnWidth(list, 4, 10));
    EXPECT_EQ(listColumnWidth(list, 4), 0);
    EXPECT_EQ(listColumnWidth(list, 1), 80);
}

TEST_F(ListViewTest, TextsAreCutToTheBufferTheyAreAskedInto) {
    WindowHandle list = makeList(4);
    insertListRow(list, 0, {u"Aspirin"});
    struct Case {
        int textMax;
        int64_t copied;
        std::u16string buffer; // what the buffer of 8 units holds after
    };
    const Case cases[] = {
        {8, 7, u"Aspirin"}, {20, 7, u"Aspirin"}, {4, 3, u"Asp"}, {1, 0, u""}, {0, 0, u"#######"},
    };
    // The row's text has 7 units, and the test holds textMax to the buffer's 8, so 20 behaves as
    // 8. The list writes at most textMax - 1 units and a terminator and returns how many it wrote.
    // 4 gives "Asp" and 3, 1 gives an empty string, and 0 writes nothing, leaving the seven #
    // marks.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.textMax);
        char16_t buffer[8] = u"#######";
        ListViewItem item;
        item.text = buffer;
        item.textMax = std::min(each.textMax, 8);
        EXPECT_EQ(sendMessage(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<int64_t>(&item)),
                  std::min<int64_t>(each.copied, 7));
        EXPECT_EQ(std::u16string(buffer), each.textMax > 8 ? u"Aspirin" : each.buffer);

        char16_t viaItem[8] = u"#######";
        ListViewItem full;
        full.mask = LVIF_TEXT;
        full.text = viaItem;
        full.textMax = std::min(each.textMax, 8);
        // LVM_GETITEMW answers 1 even when the text was cut, and puts the same text in the buffer.
        EXPECT_EQ(sendMessage(list, LVM_GETITEMW, 0, reinterpret_cast<int64_t>(&full)), 1);
        EXPECT_EQ(std::u16string(viaItem), each.textMax > 8 ? u"Aspirin" : each.buffer);
    }
    ListViewItem noBuffer;
    noBuffer.textMax = 50;
    // A null text pointer with a nonzero textMax gets nothing copied and 0 back.
    EXPECT_EQ(sendMessage(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<int64_t>(&noBuffer)), 0);
    EXPECT_EQ(listText(list, 0), u"Aspirin");
    std::u16string longText(1000, u'z');
    // 1000 units is more than any fixed buffer above, yet listText must return all of it.
    setListText(list, 0, 0, longText);
    EXPECT_EQ(listText(list, 0), longText) << "the typed call grows its buffer";
}

// Check boxes are turned on before rows exist, and each row inserted afterwards starts unchecked.
TEST_F(ListViewTest, ChecksAreStateImagesThatARefillStartsAfresh) {
    WindowHandle list = makeList(4);
    setListExtendedStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                         LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    fill(list, 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(sendMessage(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK), kUnchecked);

    heard.clear();
    // A check sends a changing notice and a changed notice whose states hold only the state-image
    // bits.
    EXPECT_TRUE(setListChecked(list, 1, true));
    EXPECT_EQ(heard, (std::vector<Heard>{notice(LVN_ITEMCHANGING, 1, kUnchecked, kChecked),
                                         notice(LVN_ITEMCHANGED, 1, kUnchecked, kChecked)}));
    EXPECT_TRUE(setListChecked(list, 3, true));
    // Asking for the selected bit as well returns only kChecked, since row 3 is checked but not
    // selected.
    EXPECT_EQ(sendMessage(list, LVM_GETITEMSTATE, 3, LVIS_STATEIMAGEMASK | LVIS_SELECTED),
              kChecked);
    EXPECT_TRUE(isListChecked(list, 1));
    EXPECT_FALSE(isListChecked(list, 2));

    // The view moves its window: the rows are refilled and the checks of
    // the entries still selected are applied again.
    deleteAllListRows(list);
    // Rows inserted after deleting all start unchecked. Checks must be set again, and here only
    // row 0 is.
    fill(list, 4, "Next ");
    nlohmann::json refilled = described(list)["rows"];
    for (const auto& row : refilled)
        EXPECT_EQ(row["checked"], false);
    setListChecked(list, 0, true);
    std::vector<bool> checked;
    nlohmann::json rechecked = described(list)["rows"];
    for (const auto& row : rechecked)
        checked.push_back(row["checked"]);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, false, false}));

    // Rows held before check boxes were turned on get unchecked boxes.
    WindowHandle plain = parent.control(kListViewClass, kIndexStyle, {0, 0, 200, 100}, 101);
    fill(plain, 2);
    EXPECT_FALSE(described(plain)["rows"][0].contains("checked"));
    // Rows that existed before the style change get unchecked boxes too, and the extended style
    // then reads back as check boxes alone.
    setListExtendedStyle(plain, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    nlohmann::json boxed = described(plain)["rows"];
    for (const auto& row : boxed)
        EXPECT_EQ(row["checked"], false);
    EXPECT_EQ(sendMessage(plain, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_CHECKBOXES);
}

TEST_F(ListViewTest, TheParentRefusesASeventeenthCheckAndAllowsOneAfterAnUncheck) {
    constexpr int kLimit = 16;
    WindowHandle list = makeList(20);
    setListExtendedStyle(list, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    fill(list, 20);
    int checkedCount = 0;
    // Refuses LVN_ITEMCHANGING for a new check once sixteen boxes are checked. Only changes that
    // went through are counted, on LVN_ITEMCHANGED; the bool becomes an answer of 1.
    answer = [&](const NotifyHeader& header) -> int64_t {
        const auto& change = reinterpret_cast<const ListViewNotification&>(header);
        bool checking = stateImageOf(change.newState) == kCheckedStateImage &&
                        stateImageOf(change.oldState) != kCheckedStateImage;
        bool unchecking = stateImageOf(change.oldState) == kCheckedStateImage &&
                          stateImageOf(change.newState) != kCheckedStateImage;
        if (header.code == LVN_ITEMCHANGING)
            return checking && checkedCount == kLimit;
        if (header.code == LVN_ITEMCHANGED)
            checkedCount += checking ? 1 : unchecking ? -1 : 0;
        return 0;
    };
    // Seventeen taps land on rows 0 to 16. The last is refused, so row 16 stays unchecked.
    for (int row = 0; row <= kLimit; ++row)
        tap(list, boxOf(list, row));
    EXPECT_EQ(checkedCount, kLimit);
    EXPECT_TRUE(isListChecked(list, kLimit - 1));
    EXPECT_FALSE(isListChecked(list, kLimit)) << "the 17th check is refused";
    // A tap on a box only toggles the check: it makes no selection and sends no NM_CLICK.
    EXPECT_EQ(selectedListRow(list), -1) << "a tap on a box selects nothing";
    EXPECT_EQ(timesHeard(NM_CLICK), 0);

    // Unchecking row 3 brings the count to 15, so the next check on row 16 is allowed and the
    // count returns to 16.
    tap(list, boxOf(list, 3));
    EXPECT_FALSE(isListChecked(list, 3));
    tap(list, boxOf(list, kLimit));
    EXPECT_TRUE(isListChecked(list, kLimit)) << "after an uncheck a new check is allowed";
    EXPECT_EQ(checkedCount, kLimit);
}

TEST_F(ListViewTest, KeysMoveTheSelectionInsideTheRowsHeldAndStopAtTheirEnds) {
    struct Case {
        int start; // -1: nothing selected
        uint32_t key;
        int selected;
        int top;
    };
    // Ten rows, four shown.
    const Case cases[] = {
        {0, VK_UP, 0, 0},   {0, VK_DOWN, 1, 0},  {3, VK_DOWN, 4, 1},  {9, VK_DOWN, 9, 6},
        {5, VK_HOME, 0, 0}, {2, VK_END, 9, 6},   {1, VK_NEXT, 3, 0},  {3, VK_NEXT, 6, 3},
        {9, VK_NEXT, 9, 6}, {6, VK_PRIOR, 3, 3}, {3, VK_PRIOR, 0, 0}, {-1, VK_DOWN, 0, 0},
        {-1, VK_END, 9, 6}, {4, VK_LEFT, 4, 1},
    };
    WindowHandle list = makeList(4);
    fill(list, 10);
    // Ten rows, four per page. From the last row on a page, page down moves three rows and makes
    // the new row the last shown: 3 goes to 6 with top 3. From any other row it first goes to the
    // page's last row: 1 goes to 3. Page up mirrors this. With no selection, down or end starts
    // from the first row. VK_LEFT moves nothing, and its top of 1 is what selecting row 4 scrolled
    // to.
    ASSERT_EQ(listRowsPerPage(list), 4);
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << "from " << each.start << " key " << each.key);
        // Scrolls far above the first row, putting the top back at 0 before each case.
        sendMessage(list, LVM_SCROLL, 0, -100 * rowHeight());
        ListViewItem none;
        none.stateMask = kChosen;
        // Item -1 applies the state to every row. With the mask covering selected and focused and
        // the state left at its default, this clears both bits everywhere, so each case starts
        // from its start row alone.
        sendMessage(list, LVM_SETITEMSTATE, -1, reinterpret_cast<int64_t>(&none));
        if (each.start >= 0) {
            ASSERT_TRUE(selectListRow(list, each.start));
        }
        heard.clear();
        press(list, each.key);
        ASSERT_FALSE(heard.empty());
        // LVN_KEYDOWN reaches the parent before any change the key makes; the window-moving test
        // below depends on this order.
        EXPECT_EQ(heard[0], notice(LVN_KEYDOWN, -1, 0, 0, each.key)) << "the key comes first";
        EXPECT_EQ(selectedListRow(list), each.selected);
        EXPECT_EQ(focusedListRow(list), each.selected);
        EXPECT_EQ(listTopRow(list), each.top);
    }
}

// The index view holds a window of a longer list and moves it on the key
// at either end; the control then moves inside the rows as they are now,
// so the selection lands on the entry that came in.
TEST_F(ListViewTest, AParentMovingItsWindowOnAKeySeesTheSelectionOnTheNewEntry) {
    WindowHandle list = makeList(4);
    // Four rows show entries 5 to 8 of twenty, and the answer below shifts that window by one
    // entry at either end.
    int first = 5; // the window shows entries 5 to 8 of 20
    auto entry = [](int number) { return u"Entry " + fromUtf8(std::to_string(number)); };
    for (int row = 0; row < 4; ++row)
        insertListRow(list, row, {entry(first + row)});
    answer = [&](const NotifyHeader& header) -> int64_t {
        if (header.code != LVN_KEYDOWN)
            return 0;
        uint32_t key = reinterpret_cast<const ListViewKeyDown&>(header).key;
        int focused = focusedListRow(list);
        // Moving down at the last row drops the top row and appends the next entry. The selected
        // Entry 8 moves up to row 2, and the key then moves the selection to row 3, which is Entry
        // 9. The condition first + 4 < 20 stops the window at the last entry.
        if (key == VK_DOWN && focused == 3 && first + 4 < 20) {
            deleteListRow(list, 0);
            insertListRow(list, 3, {entry(++first + 3)});
        } else if (key == VK_UP && focused == 0 && first > 0) {
            deleteListRow(list, 3);
            insertListRow(list, 0, {entry(--first)});
        }
        return 0;
    };
    selectListRow(list, 3);
    press(list, VK_DOWN);
    EXPECT_EQ(selectedListRow(list), 3);
    EXPECT_EQ(listText(list, 3), u"Entry 9");
    EXPECT_EQ(listText(list, 0), u"Entry 6");

    // Two presses of up from row 0 (Entry 6) follow. Each press first inserts the previous entry
    // at row 0, pushing the selection to row 1, and the key then brings it back to row 0. The
    // selection ends on Entry 4 with four rows still held.
    selectListRow(list, 0);
    press(list, VK_UP);
    press(list, VK_UP);
    EXPECT_EQ(selectedListRow(list), 0);
    EXPECT_EQ(listText(list, 0), u"Entry 4");
    EXPECT_EQ(listRowCount(list), 4);
}

// A parent may change the rows, or destroy the list, while it is told of
// a change; the list then works on the rows as they are, or stops.
TEST_F(ListViewTest, AParentChangingTheRowsWhileToldOfAChangeLeavesASoundList) {
    struct Case {
        const char* what;
        int32_t when;
        bool destroy; // else: the rows are refilled, more than there were
    };
    const Case cases[] = {
        {"refilled before the change", LVN_ITEMCHANGING, false},
        {"refilled after the change", LVN_ITEMCHANGED, false},
        {"refilled on the key", LVN_KEYDOWN, false},
        {"destroyed before the change", LVN_ITEMCHANGING, true},
        {"destroyed on the key", LVN_KEYDOWN, true},
        {"destroyed on the tap", NM_CLICK, true},
    };
    // Each case gets its own list, since half of them destroy it; done makes the answer act only
    // once.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        WindowHandle list = makeList(4);
        setListExtendedStyle(list, 0, LVS_EX_CHECKBOXES);
        fill(list, 6);
        selectListRow(list, 5);
        bool done = false;
        answer = [&](const NotifyHeader& header) -> int64_t {
            if (header.code != each.when || done)
                return 0;
            done = true;
            if (each.destroy) {
                destroyWindow(list);
            } else {
                deleteAllListRows(list);
                fill(list, 40, "Refill ");
            }
            return 0;
        };
        // Up from row 5 sends LVN_KEYDOWN, then changing and changed notices. A surviving list
        // also gets a show, a tap on row 0 and a check, so the destroy-on-tap case reaches its
        // NM_CLICK and the others show the list still works.
        press(list, VK_UP);
        if (isWindow(list)) {
            ensureListRowVisible(list, 0);
            tap(list, textOf(list, 0));
            setListChecked(list, 0, true);
        }
        // answer captures each and done by reference, so it is cleared before they go out of
        // scope; otherwise any later notification would reach them after they end.
        answer = nullptr;
        ASSERT_TRUE(done);
        EXPECT_EQ(isWindow(list), !each.destroy);
        if (!each.destroy) {
            EXPECT_EQ(listRowCount(list), 40);
            EXPECT_EQ(listText(list, 0), u"Refill 0");
            // The tap on row 0's text selected it among the forty refilled rows.
            EXPECT_EQ(selectedListRow(list), 0);
            destroyWindow(list);
        }
    }
}

TEST_F(ListViewTest, EnsureVisibleAndScrollingMoveTheTopTheFewestRows) {
    enum class Move { Show, Scroll };
    struct Case {
        int count;
        int startTop;
        Move move;
        int rows; // the row to show, or the rows to scroll by
        int top;
    };
    // Five rows shown.
    const Case cases[] = {
        {20, 0, Move::Show, 3, 0},    {20, 0, Move::Show, 5, 1},    {20, 0, Move::Show, 19, 15},
        {20, 10, Move::Show, 4, 4},   {20, 10, Move::Show, 12, 10}, {20, 10, Move::Show, 14, 10},
        {20, 10, Move::Show, 15, 11}, {3, 0, Move::Show, 2, 0},     {20, 7, Move::Show, 20, 7},
        {20, 7, Move::Show, -1, 7},   {20, 0, Move::Scroll, 3, 3},  {20, 12, Move::Scroll, 9, 15},
        {20, 4, Move::Scroll, -9, 0}, {4, 0, Move::Scroll, 2, 0},
    };
    // Five rows are shown. Showing a row below the page makes it the last shown (19 from top 0
    // gives top 15). Showing a row above the page makes it the first (4 from top 10 gives top 4),
    // and a row already shown moves nothing. Rows 20 and -1 do not exist, so showing fails and the
    // top stays. Scrolling clamps to 0 through count - 5: 12 + 9 gives 15 and 4 - 9 gives 0. Four
    // rows all fit, so the top stays 0 while the scroll still reports success.
    WindowHandle list = makeList(5);
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message()
                     << each.count << " rows from " << each.startTop << ": "
                     << (each.move == Move::Show ? "show " : "scroll ") << each.rows);
        deleteAllListRows(list);
        fill(list, each.count);
        // LVM_SCROLL takes pixels, so rows are multiplied by the row height.
        sendMessage(list, LVM_SCROLL, 0, each.startTop * rowHeight());
        ASSERT_EQ(listTopRow(list), each.startTop);
        if (each.move == Move::Scroll)
            EXPECT_TRUE(sendMessage(list, LVM_SCROLL, 0, each.rows * rowHeight()));
        else
            EXPECT_EQ(ensureListRowVisible(list, each.rows),
                      each.rows >= 0 && each.rows < each.count);
        EXPECT_EQ(listTopRow(list), each.top);
        // The description must report the same top.
        EXPECT_EQ(described(list)["top"], each.top);
    }
}

TEST_F(ListViewTest, RowsPerPageFollowTheFontAndPicturesAtTheScreensDensity) {
    struct Case {
        int dpi;
        uint32_t style;
        int pictureHeight; // 0: no small image list
    };
    const Case cases[] = {
        {96, kIndexStyle, 0},
        {192, kIndexStyle, 0},
        {96, LVS_REPORT | LVS_SINGLESEL, 0},
        {192, LVS_REPORT | LVS_SINGLESEL, 0},
        {96, kIndexStyle, 40},
    };
    int textRow96 = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << each.dpi << " dpi, style " << each.style);
        // The screen grows with the density, so every length at 192 dpi is twice that at 96.
        ASSERT_TRUE(Device::current().setScreen(
            {240 * each.dpi / 96, 320 * each.dpi / 96, each.dpi, each.dpi}));
        // 150 pixels at 96 dpi, 300 at 192.
        int height = 150 * each.dpi / 96;
        // Id 7; each list is destroyed at the end of its case.
        WindowHandle list = parent.control(kListViewClass, each.style, {0, 0, 200, height}, 7);
        ImageListHandle pictures = 0;
        if (each.pictureHeight) {
            pictures = createImageList(each.pictureHeight, each.pictureHeight);
            setListImageList(list, LVSIL_SMALL, pictures);
        }
        nlohmann::json node = described(list);
        int row = node["rowHeight"];
        int header = node["headerHeight"];
        // With a small image list, the row height comes from rowHeight given the picture height. A
        // header, when shown, is one text row.
        EXPECT_EQ(row, rowHeight(each.pictureHeight));
        EXPECT_EQ(header, (each.style & LVS_NOCOLUMNHEADER) ? 0 : rowHeight());
        // Rows per page is the number of whole rows that fit below the header, found by integer
        // division.
        EXPECT_EQ(listRowsPerPage(list), (height - header) / row);
        EXPECT_EQ(node["perPage"], (height - header) / row);
        // Relies on the 96 dpi case without pictures coming before the 192 dpi cases in the array.
        if (each.dpi == 96 && !each.pictureHeight)
            textRow96 = row;
        if (each.dpi == 192) {
            // One pixel either way allows for rounding when the font is scaled.
            EXPECT_GE(row, 2 * textRow96 - 1) << "a row is twice as tall at twice the density";
            EXPECT_LE(row, 2 * textRow96 + 1);
        }
        if (each.pictureHeight) {
            EXPECT_GT(row, each.pictureHeight);
        }
        destroyWindow(list);
    }
    // Three pixels tall, less than one row.
    WindowHandle squeezed = parent.control(kListViewClass, kIndexStyle, {0, 0, 200, 3}, 8);
    EXPECT_EQ(listRowsPerPage(squeezed), 1) << "never less than one row";
}

TEST_F(ListViewTest, DeletingRowsMovesNothingButTheRowsAfterAndTheTop) {
    WindowHandle list = makeList(4);
    fill(list, 10);
    selectListRow(list, 8);
    // Selecting row 8 of ten, with four shown, scrolls to make it the last row shown, so the top
    // becomes 5.
    ASSERT_EQ(listTopRow(list), 5);

    // Deleting row 2, above the selection, moves the rows after it up by one, and the selection
    // moves with them.
    EXPECT_TRUE(deleteListRow(list, 2));
    EXPECT_EQ(selectedListRow(list), 7) << "the selected row moved up with the rows after";
    EXPECT_EQ(listText(list, 2), u"Row 3");

    // heard is cleared here and checked after the next four deletions: deleting rows, even the
    // selected one, sends the parent nothing.
    heard.clear();
    EXPECT_TRUE(deleteListRow(list, 7));
    EXPECT_EQ(selectedListRow(list), -1) << "the selection goes with its row";
    EXPECT_EQ(focusedListRow(list), -1);
    EXPECT_EQ(listRowCount(list), 8);
    EXPECT_EQ(listText(list, 7), u"Row 9");
    // Eight rows remain, so top 5 would leave only three rows on the page; the top moves to 8 - 4
    // = 4.
    EXPECT_EQ(listTopRow(list), 4) << "the last page stays full";
    deleteListRow(list, 0);
    deleteListRow(list, 0);
    deleteListRow(list, 0);
    // Five rows remain, so the top is 5 - 4 = 1.
    EXPECT_EQ(listTopRow(list), 1);
    EXPECT_TRUE(heard.empty());

    // Deleting all rows also resets the top and the selection.
    EXPECT_TRUE(deleteAllListRows(list));
    EXPECT_EQ(listRowCount(list), 0);
    EXPECT_EQ(listTopRow(list), 0);
    EXPECT_EQ(selectedListRow(list), -1);
}

TEST_F(ListViewTest, RowsAndColumnsOutsideWhatTheListHoldsAnswerFailureAndChangeNothing) {
    WindowHandle list = makeList(4);
    fill(list, 3);
    selectListRow(list, 1);
    // buffer is checked after every case: no failed message may write into it.
    char16_t buffer[8] = u"#######";
    ListViewItem text;
    text.text = buffer;
    text.textMax = 8;
    ListViewItem wideSubItem;
    wideSubItem.mask = LVIF_TEXT | LVIF_STATE;
    wideSubItem.subItem = 4;
    wideSubItem.text = buffer;
    wideSubItem.stateMask = LVIS_SELECTED;
    // farRow asks for row 3 of a list holding three. insertSubItem asks to insert with subItem 1,
    // which the list refuses with -1.
    ListViewItem farRow = wideSubItem;
    farRow.item = 3;
    farRow.subItem = 0;
    ListViewItem insertSubItem = wideSubItem;
    insertSubItem.subItem = 1;
    // The rect's first field carries the part asked for: LVIR_BOUNDS here and 7 below, which the
    // list refuses.
    Rect bounds{LVIR_BOUNDS, 0, 0, 0};
    Rect badPart{7, 0, 0, 0};
    struct Case {
        const char* what;
        uint32_t message;
        int64_t wParam;
        int64_t lParam;
        int64_t answer;
    };
    const Case cases[] = {
        {"delete row 3", LVM_DELETEITEM, 3, 0, 0},
        {"delete row -1", LVM_DELETEITEM, -1, 0, 0},
        {"state of row 5", LVM_SETITEMSTATE, 5, reinterpret_cast<int64_t>(&text), 0},
        {"state without item", LVM_SETITEMSTATE, 0, 0, 0},
        {"get state of row 7", LVM_GETITEMSTATE, 7, LVIS_SELECTED, 0},
        {"show row 3", LVM_ENSUREVISIBLE, 3, 0, 0},
        {"text of row 3", LVM_GETITEMTEXTW, 3, reinterpret_cast<int64_t>(&text), 0},
        {"set text of row 3", LVM_SETITEMTEXTW, 3, reinterpret_cast<int64_t>(&text), 0},
        {"set sub-item 4", LVM_SETITEMW, 0, reinterpret_cast<int64_t>(&wideSubItem), 0},
        {"set row 3", LVM_SETITEMW, 0, reinterpret_cast<int64_t>(&farRow), 0},
        {"get row 3", LVM_GETITEMW, 0, reinterpret_cast<int64_t>(&farRow), 0},
        {"get without item", LVM_GETITEMW, 0, 0, 0},
        {"insert a sub-item", LVM_INSERTITEMW, 0, reinterpret_cast<int64_t>(&insertSubItem), -1},
        {"next after row 9", LVM_GETNEXTITEM, 9, LVNI_ALL, -1},
        {"next after row -2", LVM_GETNEXTITEM, -2, LVNI_ALL, -1},
        {"delete column 4", LVM_DELETECOLUMN, 4, 0, 0},
        {"width of column 2", LVM_SETCOLUMNWIDTH, 2, 10, 0},
        {"rect of row 3", LVM_GETITEMRECT, 3, reinterpret_cast<int64_t>(&bounds), 0},
        {"rect of part 7", LVM_GETITEMRECT, 0, reinterpret_cast<int64_t>(&badPart), 0},
        {"hit test without point", LVM_HITTEST, 0, 0, -1},
        {"image list 9", LVM_SETIMAGELIST, 9, 1, 0},
        {"request without request", WM_CONTROLREQUEST, 0, 0, 0},
    };
    // A description taken once, to check that no failed message changes anything it shows.
    nlohmann::json before = described(list);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Each case's message, with its parameters, must give the answer listed.
        EXPECT_EQ(sendMessage(list, each.message, each.wParam, each.lParam), each.answer);
        EXPECT_EQ(described(list), before);
        EXPECT_EQ(std::u16string(buffer), u"#######");
    }
}

TEST_F(ListViewTest, TapsSelectAndNotifyDoubleTapsActivateAndHoldsOfferTheContextMenu) {
    WindowHandle list = makeList(4);
    fill(list, 3);
    // The centre of row 1's text.
    Point second = textOf(list, 1);
    tap(list, second);
    // A tap on a row sends the change notices before NM_CLICK, which carries the row and the
    // client point.
    EXPECT_EQ(heard, (std::vector<Heard>{notice(LVN_ITEMCHANGING, 1, 0, kChosen),
                                         notice(LVN_ITEMCHANGED, 1, 0, kChosen),
                                         notice(NM_CLICK, 1, 0, 0, 0, second)}));
    EXPECT_EQ(focusWindow(), list) << "a tap takes the keys";

    heard.clear();
    // The double click is followed by the up that ends it. The parent hears NM_DBLCLK, then
    // LVN_ITEMACTIVATE for row 1.
    sendMessage(list, WM_LBUTTONDBLCLK, 1, pointParameter(second));
    sendMessage(list, WM_LBUTTONUP, 0, pointParameter(second));
    // Only these two codes arrive: row 1 is already selected, so the double click sends no change
    // notices.
    EXPECT_EQ(codes(), (std::vector<int32_t>{NM_DBLCLK, LVN_ITEMACTIVATE}));
    EXPECT_EQ(heard[1].item, 1);

    heard.clear();
    // Return activates the selected row, after the key notice.
    press(list, VK_RETURN);
    EXPECT_EQ(codes(), (std::vector<int32_t>{LVN_KEYDOWN, LVN_ITEMACTIVATE}));

    // Characters go to the parent, which may jump to an entry; the list
    // itself moves nothing.
    heard.clear();
    sendMessage(list, WM_CHAR, u'w', 0);
    EXPECT_EQ(heard, std::vector<Heard>{notice(NM_CHAR, -1, 0, 0, u'w')});
    // The list leaves the selection on row 1; any jump to an entry is up to the parent.
    EXPECT_EQ(selectedListRow(list), 1);

    // Below the rows: nothing is selected any more.
    heard.clear();
    // The list has no header, so y = 3 × rowHeight() + 2 falls just below the third and last row.
    tap(list, {50, 3 * rowHeight() + 2});
    EXPECT_EQ(selectedListRow(list), -1);
    EXPECT_EQ(heard.back().code, NM_CLICK);
    EXPECT_EQ(heard.back().item, -1);

    // Held: the context menu at the screen point, and no tap.
    heard.clear();
    Point third = textOf(list, 2);
    sendMessage(list, WM_LBUTTONDOWN, 1, pointParameter(third));
    // pumpUntil runs the message loop until the hold is recognised and the context menu notice
    // arrives; the up that follows must not add a click.
    ASSERT_TRUE(NotifyRecorder::pumpUntil(
        [&] { return !heard.empty() && heard.back().code == GN_CONTEXTMENU; }));
    sendMessage(list, WM_LBUTTONUP, 0, pointParameter(third));
    Rect screen = screenRect(list);
    // The context menu notice carries the screen point, which is the list's screen origin plus the
    // client point. The held row ends up selected and the capture released.
    EXPECT_EQ(heard.back(),
              notice(GN_CONTEXTMENU, 2, 0, 0, 0, {screen.x + third.x, screen.y + third.y}));
    EXPECT_EQ(selectedListRow(list), 2);
    EXPECT_EQ(timesHeard(NM_CLICK), 0);
    // 0u means no window holds the capture after the up.
    EXPECT_EQ(captureWindow(), 0u);

    // A pen that moves away is no hold.
    heard.clear();
    sendMessage(list, WM_LBUTTONDOWN, 1, pointParameter(third));
    // Moving 20 pixels while the pen is down cancels the hold. Waiting the hold time plus 200 ms
    // gives a hold timer every chance to fire, and the up then counts as a tap.
    sendMessage(list, WM_MOUSEMOVE, 1, pointParameter({third.x + 20, third.y}));
    NotifyRecorder::pumpUntil([] { return false; },
                              std::chrono::milliseconds(TapAndHold::kHoldMilliseconds + 200));
    sendMessage(list, WM_LBUTTONUP, 0, pointParameter(third));
    EXPECT_EQ(codes().back(), NM_CLICK);
    EXPECT_EQ(timesHeard(GN_CONTEXTMENU), 0);
}

TEST_F(ListViewTest, TheScreensRequestsSelectCheckScrollAndFetchPictures) {
    WindowHandle list = makeList(4);
    setListExtendedStyle(list, 0, LVS_EX_CHECKBOXES);
    fill(list, 10);
    // Image 0 is transparent black and image 1 opaque red, with bytes 0 and 3 of each pixel set to
    // 255.
    ImageListHandle pictures = createImageList(16, 16);
    Bitmap red{16, 16, std::vector<uint8_t>(16 * 16 * 4, 0)};
    for (size_t pixel = 0; pixel < red.rgba.size(); pixel += 4)
        red.rgba[pixel] = red.rgba[pixel + 3] = 255;
    addImage(pictures, Bitmap{16, 16, std::vector<uint8_t>(16 * 16 * 4, 0)});
    addImage(pictures, red);
    setListImageList(list, LVSIL_SMALL, pictures);

    // Encodes and decodes the request the way the screen's would arrive. The message returns
    // whether the action is known, and the outcome goes into request.result. The payload bytes are
    // cleared before the request is moved out.
    auto ask = [&](const nlohmann::json& json) {
        auto payload = encodeControlRequest(json);
        auto request = decodeControlRequest(payload);
        int64_t known =
            sendMessage(list, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&*request));
        request->bytes = {};
        return std::make_pair(known, std::move(*request));
    };
    struct Case {
        nlohmann::json request;
        int64_t known;
        int64_t result;
    };
    const Case cases[] = {
        {{{"action", "select"}, {"text", "Row 6"}}, 1, 1},
        {{{"action", "select"}, {"row", 99}}, 1, 0},
        {{{"action", "select"}, {"row", "two"}}, 1, 0},
        {{{"action", "select"}, {"text", "No such row"}, {"activate", true}}, 1, 0},
        {{{"action", "check"}, {"row", 2}, {"checked", true}}, 1, 1},
        {{{"action", "check"}, {"row", 2}, {"checked", true}}, 1, 1},
        {{{"action", "check"}, {"row", 2}, {"checked", "yes"}}, 1, 0},
        {{{"action", "scroll"}, {"top", 1}}, 1, 1},
        {{{"action", "image"}, {"index", 7}}, 1, 0},
        {{{"action", "image"}, {"index", 0}, {"list", "state"}}, 1, 0},
        {{{"action", "dance"}}, 0, 0},
    };
    // Rows are found by number or by text. An unknown row, a row that is not a number, and a
    // checked value that is not a boolean are known actions that fail. Checking an already checked
    // row succeeds again. Image 7 does not exist, and no state image list is set. An unknown
    // action answers 0.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.request.dump());
        auto [known, request] = ask(each.request);
        EXPECT_EQ(known, each.known);
        EXPECT_EQ(request.result, each.result);
    }
    // The check on row 2 and the scroll to top 1 from the cases above stay in effect.
    EXPECT_TRUE(isListChecked(list, 2));
    EXPECT_EQ(listTopRow(list), 1);

    heard.clear();
    // select with activate scrolls row 8 into view as the last row shown, giving top 8 - 4 + 1 =
    // 5. It then acts as a tap at the centre of the row's text, so the check box stays unchecked.
    auto [known, activated] = ask({{"action", "select"}, {"row", 8}, {"activate", true}});
    EXPECT_EQ(activated.result, 1);
    EXPECT_EQ(selectedListRow(list), 8);
    EXPECT_EQ(listTopRow(list), 8 - listRowsPerPage(list) + 1) << "scrolled into view";
    EXPECT_EQ(codes().back(), NM_CLICK);
    EXPECT_EQ(heard.back().at, textOf(list, 8)) << "as a tap on the row's text";
    EXPECT_FALSE(isListChecked(list, 8));

    auto [found, picture] = ask({{"action", "image"}, {"index", 1}, {"list", "small"}});
    ASSERT_EQ(picture.result, 1);
    // The reply is eight leading bytes, then 16 × 16 RGBA pixels. Bytes 0 and 4 each hold 16 for
    // the 16 × 16 picture, and the first pixel starts at byte 8 with red 255 and green 0.
    ASSERT_EQ(picture.reply.size(), 8u + 16 * 16 * 4);
    EXPECT_EQ(std::to_integer<int>(picture.reply[0]), 16);
    EXPECT_EQ(std::to_integer<int>(picture.reply[4]), 16);
    EXPECT_EQ(std::to_integer<int>(picture.reply[8]), 255);
    EXPECT_EQ(std::to_integer<int>(picture.reply[9]), 0);

    // Id 9. This list lacks LVS_EX_CHECKBOXES, so the check request fails.
    WindowHandle plain = parent.control(kListViewClass, kIndexStyle, {0, 0, 100, 100}, 9);
    fill(plain, 2);
    auto payload = encodeControlRequest({{"action", "check"}, {"row", 0}, {"checked", true}});
    auto request = decodeControlRequest(payload);
    sendMessage(plain, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&*request));
    EXPECT_EQ(request->result, 0) << "a list without check boxes has none to check";
}

TEST_F(ListViewTest, TheDescriptionHoldsWhatTheScreenDraws) {
    WindowHandle list = makeList(3, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    ImageListHandle pictures = createImageList(16, 16);
    addImage(pictures, Bitmap{16, 16, std::vector<uint8_t>(16 * 16 * 4, 0)});
    addImage(pictures, Bitmap{16, 16, std::vector<uint8_t>(16 * 16 * 4, 0)});
    setListImageList(list, LVSIL_SMALL, pictures);
    setListExtendedStyle(list, 0, LVS_EX_FULLROWSELECT);
    insertListColumn(list, 0, u"column1", 180);
    insertListRow(list, 0, {u"Aspirin"}, 1);
    insertListRow(list, 1, {u"Warfarin"}, 0);
    insertListRow(list, 2, {u"Heparin"}, 5);
    selectListRow(list, 1);

    nlohmann::json node = described(list);
    // With a 16-pixel small image list each row is rowHeight(16) tall, while the header stays one
    // text row.
    int row = rowHeight(16);
    // makeList(3) made the client one header plus three text rows, so perPage is 3 × rowHeight()
    // divided by the taller picture row. Heparin was inserted with image 5, but the list holds two
    // images, so it is described with -1. stateWidth is 0 without check boxes.
    nlohmann::json expected = {
        {"columns", {{{"text", "column1"}, {"width", 180}, {"format", "left"}}}},
        {"count", 3},
        {"top", 0},
        {"perPage", 3 * rowHeight() / row},
        {"rowHeight", row},
        {"headerHeight", rowHeight()},
        {"header", true},
        {"checkboxes", false},
        {"fullRowSelect", true},
        {"showSelectionAlways", true},
        {"stateWidth", 0},
        {"imageWidth", 16},
        {"rows",
         {{{"text", {"Aspirin"}}, {"image", 1}, {"selected", false}, {"focused", false}},
          {{"text", {"Warfarin"}}, {"image", 0}, {"selected", true}, {"focused", true}},
          {{"text", {"Heparin"}}, {"image", -1}, {"selected", false}, {"focused", false}}}},
    };
    EXPECT_EQ(node, expected);

    // The list's image lists go with it, unless it shares them.
    destroyWindow(list);
    // Destroying a list without LVS_SHAREIMAGELISTS destroys its image lists too, so the count
    // reads -1. With that style the image list survives with its 0 images and is freed here.
    EXPECT_EQ(imageCount(pictures), -1);
    WindowHandle sharing =
        parent.control(kListViewClass, kIndexStyle | LVS_SHAREIMAGELISTS, {0, 0, 100, 100}, 9);
    ImageListHandle shared = createImageList(16, 16);
    setListImageList(sharing, LVSIL_STATE, shared);
    destroyWindow(sharing);
    EXPECT_EQ(imageCount(shared), 0);
    destroyImageList(shared);
}

} // namespace
