// The combo box (drop-down list): items inserted, deleted and read within
// bounds and buffers, the choice the program sets quietly, and the
// person's choices by tap, keys and the screen's request with their
// notifications.

#include "platform/controls/ComboBox.h"
#include "platform/ControlRequest.h"
#include "platform/Messages.h"
#include "platform/WindowTree.h"

#include "ControlParent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace platform;
using testing_support::ControlParent;

namespace {

// Passes a UTF-16 string's address as a message's int64 parameter; nullptr becomes 0, which the
// tests use for "no text".
int64_t text(const char16_t* value) {
    return reinterpret_cast<int64_t>(value);
}

// Each test gets a drop-down-list combo 100 wide and 120 tall, holding One, Two and Three with no
// choice. It is made as the ControlParent's child, so its notifications land in parent.told.
class ComboBoxTest : public testing::Test {
protected:
    void SetUp() override {
        combo = parent.make(kComboBoxClass, CBS_DROPDOWNLIST | WS_TABSTOP, {0, 0, 100, 120});
        for (const char16_t* item : {u"One", u"Two", u"Three"})
            addComboItem(combo, item);
    }

    std::vector<std::u16string> items() {
        std::vector<std::u16string> texts;
        for (int i = 0; i < comboCount(combo); ++i)
            texts.push_back(comboItemText(combo, i));
        return texts;
    }

    // The combo is the parent's first child, since SetUp makes it first; a second control made
    // later appears as children[1].
    nlohmann::json described() { return (*describeTree(parent.window()))["children"][0]; }

    // result is preset to -1, so a handler that never writes it is visible. The message itself
    // must answer 1 whether or not the request succeeds; success is then read from result.
    ControlRequest request(const nlohmann::json& arguments) {
        ControlRequest asked{arguments["action"], arguments, {}, 0, {}};
        asked.result = -1;
        EXPECT_EQ(sendMessage(combo, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&asked)), 1);
        return asked;
    }

    ControlParent parent;
    WindowHandle combo = 0;
};

TEST_F(ComboBoxTest, ItemsAreInsertedAndDeletedWithinBoundsAndTheChoiceFollowsItsItem) {
    // The cases run in order on one list, each starting from the previous case's items and choice.
    setComboSelection(combo, 2); // "Three"
    struct Case {
        const char* name;
        uint32_t message;
        int64_t wParam;
        const char16_t* item;
        int64_t answer;
        std::vector<std::u16string> items;
        int selected;
    } cases[] = {
        {"insert first", CB_INSERTSTRING, 0, u"Zero", 0, {u"Zero", u"One", u"Two", u"Three"}, 3},
        {"insert at the end",
         CB_INSERTSTRING,
         -1,
         u"Four",
         4,
         {u"Zero", u"One", u"Two", u"Three", u"Four"},
         3},
        {"insert past the end",
         CB_INSERTSTRING,
         6,
         u"Six",
         CB_ERR,
         {u"Zero", u"One", u"Two", u"Three", u"Four"},
         3},
        {"insert no text",
         CB_INSERTSTRING,
         0,
         nullptr,
         CB_ERR,
         {u"Zero", u"One", u"Two", u"Three", u"Four"},
         3},
        {"add no text",
         CB_ADDSTRING,
         0,
         nullptr,
         CB_ERR,
         {u"Zero", u"One", u"Two", u"Three", u"Four"},
         3},
        {"delete before the choice",
         CB_DELETESTRING,
         0,
         nullptr,
         4,
         {u"One", u"Two", u"Three", u"Four"},
         2},
        {"delete after it", CB_DELETESTRING, 3, nullptr, 3, {u"One", u"Two", u"Three"}, 2},
        {"delete past the end", CB_DELETESTRING, 3, nullptr, CB_ERR, {u"One", u"Two", u"Three"}, 2},
        {"delete a negative index",
         CB_DELETESTRING,
         -1,
         nullptr,
         CB_ERR,
         {u"One", u"Two", u"Three"},
         2},
        {"delete the choice", CB_DELETESTRING, 2, nullptr, 2, {u"One", u"Two"}, -1},
    };
    // Traced from One, Two, Three with "Three" chosen. Inserting at 0 moves the choice to 3.
    // Inserting at -1 appends and answers the new index, 4. Index 6 among five items and null text
    // are refused. A delete answers the items left: deleting 0 leaves 4 and shifts the choice to
    // 2. Deleting "Four" leaves 3. Deleting the chosen item clears the choice.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(sendMessage(combo, test.message, test.wParam, text(test.item)), test.answer);
        EXPECT_EQ(items(), test.items);
        EXPECT_EQ(comboSelection(combo), test.selected);
    }
    // None of these program-sent messages reach the parent as notifications.
    EXPECT_TRUE(parent.told.empty()) << "the program's changes notify nobody";
    sendMessage(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(comboCount(combo), 0);
    EXPECT_EQ(comboSelection(combo), CB_ERR);
}

// The choice starts empty with empty window text. CB_SETCURSEL answers the index and shows its
// text. Indexes 3 and -5 answer CB_ERR and keep the choice. WM_SETTEXT chooses the item with that
// text, or answers CB_ERR and changes nothing. -1 clears the choice and text, even though it
// answers CB_ERR.
TEST_F(ComboBoxTest, TheProgramsChoiceIsQuietBoundedAndShownAsTheWindowText) {
    EXPECT_EQ(comboSelection(combo), CB_ERR);
    EXPECT_EQ(windowText(combo), u"");
    EXPECT_EQ(sendMessage(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(windowText(combo), u"Two");
    EXPECT_EQ(sendMessage(combo, CB_SETCURSEL, 3, 0), CB_ERR);
    EXPECT_EQ(sendMessage(combo, CB_SETCURSEL, -5, 0), CB_ERR);
    EXPECT_EQ(comboSelection(combo), 1) << "an index outside changes nothing";
    EXPECT_EQ(sendMessage(combo, WM_SETTEXT, 0, text(u"Three")), 1);
    EXPECT_EQ(comboSelection(combo), 2);
    EXPECT_EQ(sendMessage(combo, WM_SETTEXT, 0, text(u"Nine")), CB_ERR);
    EXPECT_EQ(comboSelection(combo), 2);
    EXPECT_EQ(sendMessage(combo, CB_SETCURSEL, -1, 0), CB_ERR);
    EXPECT_EQ(comboSelection(combo), CB_ERR) << "-1 clears the choice";
    EXPECT_EQ(windowText(combo), u"");
    EXPECT_TRUE(parent.told.empty());
}

// With capacity 4, CB_GETLBTEXT copies "Thr" and its terminator and answers 3, leaving buffer[4]
// as it was. Zero capacity, a null buffer, no struct at all, or index 3 each answer CB_ERR.
// CB_GETLBTEXTLEN answers 5 for "Three", not counting a terminator.
TEST_F(ComboBoxTest, ItemTextIsCutToTheBufferAndItemDataStaysWithinTheItems) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    ComboItemText small{buffer, 4};
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<int64_t>(&small)), 3);
    EXPECT_EQ(std::u16string(buffer), u"Thr");
    EXPECT_EQ(buffer[4], u'#') << "nothing written past the capacity";
    ComboItemText none{buffer, 0};
    ComboItemText noBuffer{nullptr, 8};
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<int64_t>(&none)), CB_ERR);
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<int64_t>(&noBuffer)), CB_ERR);
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXT, 2, 0), CB_ERR);
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXT, 3, reinterpret_cast<int64_t>(&small)), CB_ERR);
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXTLEN, 2, 0), 5);
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    EXPECT_EQ(comboItemText(combo, 2), u"Three");

    // Item data keeps a full 64-bit value. Index 3 is refused for setting and reads as CB_ERR, and
    // an item never given data reads 0.
    EXPECT_TRUE(setComboItemData(combo, 1, 0x1234567890LL));
    EXPECT_EQ(comboItemData(combo, 1), 0x1234567890LL);
    EXPECT_FALSE(setComboItemData(combo, 3, 5));
    EXPECT_EQ(comboItemData(combo, 3), CB_ERR);
    EXPECT_EQ(comboItemData(combo, 0), 0);
}

// With a second "two" at index 3, the search starts after the given item and wraps around. From -1
// it finds 1, from 1 it finds 3, and from 3 it wraps back to 1. "Tw" matches no whole item, and a
// null text answers CB_ERR.
TEST_F(ComboBoxTest, ExactSearchIgnoresCaseAndWrapsFromTheGivenItem) {
    addComboItem(combo, u"two");
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, -1, text(u"TWO")), 1);
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, 1, text(u"TWO")), 3);
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, 3, text(u"TWO")), 1);
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, -1, text(u"Tw")), CB_ERR);
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, -1, 0), CB_ERR);
}

// Made 120 tall, the combo shows 20 and keeps 100 for its list. Made 22 tall it keeps 22, but
// moved to 70 it shows 20 and keeps 50 for its list.
TEST_F(ComboBoxTest, AComboMadeTallTakesTheExtraAsItsListsHeight) {
    EXPECT_EQ(windowRect(combo).height, 20);
    EXPECT_EQ(described()["dropHeight"], 100);
    WindowHandle low = parent.make(kComboBoxClass, CBS_DROPDOWNLIST, {0, 30, 100, 22});
    EXPECT_EQ(windowRect(low).height, 22) << "a lower one keeps its height";
    moveWindow(low, {0, 30, 100, 70});
    EXPECT_EQ(windowRect(low).height, 20);
    EXPECT_EQ((*describeTree(parent.window()))["children"][1]["dropHeight"], 50);
}

TEST_F(ComboBoxTest, ChoosingFromTheListNotifiesAndClosesIt) {
    // The tap at (50, 10) falls inside the 20-pixel-high box and both focuses and drops the combo.
    sendMessage(combo, WM_LBUTTONDOWN, 1, pointParameter({50, 10}));
    EXPECT_EQ(focusWindow(), combo);
    EXPECT_EQ(described()["dropped"], true);
    EXPECT_TRUE(isComboDropped(combo));

    // Text is matched ignoring case, so "three" chooses "Three". The parent hears focus, drop,
    // change, the end of the choice and the close-up, in that order.
    ControlRequest chosen = request({{"action", "select"}, {"text", "three"}});
    EXPECT_EQ(chosen.result, 1);
    EXPECT_EQ(comboSelection(combo), 2);
    EXPECT_EQ(described()["dropped"], false);
    EXPECT_EQ(parent.codes(), (std::vector<uint32_t>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE,
                                                     CBN_SELENDOK, CBN_CLOSEUP}));

    parent.told.clear();
    // Activating the item already chosen gives only CBN_SELENDOK.
    EXPECT_EQ(request({{"action", "select"}, {"row", 2}, {"activate", true}}).result, 1);
    EXPECT_EQ(parent.codes(), std::vector<uint32_t>{CBN_SELENDOK})
        << "the same item again ends the choice without a change";

    parent.told.clear();
    // Row 3 is past the end, -1 is negative, "Nine" matches nothing, and a request may name
    // nothing. Each answers 0, keeps choice 2 and notifies nobody.
    for (nlohmann::json missing : {nlohmann::json{{"action", "select"}, {"row", 3}},
                                   nlohmann::json{{"action", "select"}, {"row", -1}},
                                   nlohmann::json{{"action", "select"}, {"text", "Nine"}},
                                   nlohmann::json{{"action", "select"}}}) {
        SCOPED_TRACE(missing.dump());
        EXPECT_EQ(request(missing).result, 0);
    }
    EXPECT_EQ(comboSelection(combo), 2);
    EXPECT_TRUE(parent.told.empty());
}

// The cases run in order, each from the previous state. Closed, a move sends CBN_SELCHANGE and
// CBN_SELENDOK at once. Dropped, it sends only CBN_SELCHANGE until Enter. From "Three", 'o' wraps
// to "One". Escape closes with CBN_SELENDCANCEL yet keeps the choice Home made.
TEST_F(ComboBoxTest, KeysMoveTheChoiceClosedOrDroppedWithTheirNotifications) {
    setComboSelection(combo, 0);
    struct Case {
        const char* name;
        uint32_t message;
        int64_t key;
        int selected;
        bool dropped;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"down, closed", WM_KEYDOWN, VK_DOWN, 1, false, {CBN_SELCHANGE, CBN_SELENDOK}},
        {"end", WM_KEYDOWN, VK_END, 2, false, {CBN_SELCHANGE, CBN_SELENDOK}},
        {"down at the last", WM_KEYDOWN, VK_DOWN, 2, false, {}},
        {"a letter: the next item with it", WM_CHAR, u'o', 0, false, {CBN_SELCHANGE, CBN_SELENDOK}},
        {"a letter no item starts with", WM_CHAR, u'q', 0, false, {}},
        {"F4 drops", WM_KEYDOWN, VK_F4, 0, true, {CBN_DROPDOWN}},
        {"down, dropped", WM_KEYDOWN, VK_DOWN, 1, true, {CBN_SELCHANGE}},
        {"enter ends", WM_KEYDOWN, VK_RETURN, 1, false, {CBN_SELENDOK, CBN_CLOSEUP}},
        {"drop again", WM_KEYDOWN, VK_F4, 1, true, {CBN_DROPDOWN}},
        {"home, dropped", WM_KEYDOWN, VK_HOME, 0, true, {CBN_SELCHANGE}},
        {"escape closes", WM_KEYDOWN, VK_ESCAPE, 0, false, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {"escape closed: nothing", WM_KEYDOWN, VK_ESCAPE, 0, false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Clearing before each key lets every case check only its own notifications.
        parent.told.clear();
        sendMessage(combo, test.message, test.key, 1);
        EXPECT_EQ(comboSelection(combo), test.selected);
        EXPECT_EQ(isComboDropped(combo), test.dropped);
        EXPECT_EQ(parent.codes(), test.codes);
    }
}

// Closed, the combo wants arrows and characters. Dropped, it wants every key, so Return goes to
// the list. Losing focus closes the list with CBN_CLOSEUP before CBN_KILLFOCUS. A drop request
// without "open", on the now-closed list, answers 0.
TEST_F(ComboBoxTest, ADroppedListWantsEveryKeyAndClosesWithTheFocus) {
    EXPECT_EQ(sendMessage(combo, WM_GETDLGCODE, VK_RETURN, 0),
              int64_t(DLGC_WANTARROWS | DLGC_WANTCHARS));
    EXPECT_EQ(request({{"action", "drop"}, {"open", true}}).result, 1);
    EXPECT_EQ(sendMessage(combo, WM_GETDLGCODE, VK_RETURN, 0), int64_t(DLGC_WANTALLKEYS));
    setFocus(combo);
    parent.told.clear();
    setFocus(0);
    EXPECT_FALSE(isComboDropped(combo));
    EXPECT_EQ(parent.codes(), (std::vector<uint32_t>{CBN_CLOSEUP, CBN_KILLFOCUS}));
    EXPECT_EQ(request({{"action", "drop"}}).result, 0);

    parent.told.clear();
    // The second open finds the list already dropped and notifies nothing, so only one
    // CBN_DROPDOWN and one CBN_CLOSEUP arrive.
    sendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
    sendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
    sendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
    EXPECT_EQ(parent.codes(), (std::vector<uint32_t>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, DescribedWithItsItemsChoiceAndList) {
    // The description carries the class name, the chosen item's text, all items, the chosen index
    // and whether the list is dropped.
    setComboSelection(combo, 1);
    nlohmann::json node = described();
    EXPECT_EQ(node["class"], "COMBOBOX");
    EXPECT_EQ(node["text"], "Two");
    EXPECT_EQ(node["items"], nlohmann::json({"One", "Two", "Three"}));
    EXPECT_EQ(node["selected"], 1);
    EXPECT_EQ(node["dropped"], false);
}

} // namespace
