// The tree view control inside one process: messages in, items, selection,
// scrolling and notifications out. The parent is a recording window
// (NotifyRecorder.h) that fills levels and pages as the contents view does.

#include "platform/controls/TreeView.h"
#include "platform/ControlRequest.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/RowMetrics.h"
#include "platform/controls/TapAndHold.h"

#include "NotifyRecorder.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using namespace platform;
using testing_support::NotifyRecorder;

namespace {

// One notification as the fixture records it. For key and character notifications, action holds
// the key or the character; the defaulted == lets whole vectors of them be compared.
struct Heard {
    int32_t code = 0;
    uint32_t action = 0;
    TreeItemHandle oldItem = 0;
    TreeItemHandle newItem = 0;
    bool operator==(const Heard&) const = default;
};

// This lets gtest print a Heard when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    return out << "{code " << heard.code << ", action " << heard.action << ", old " << heard.oldItem
               << ", new " << heard.newItem << "}";
}

// These are the four styles the description test expects to read back as buttons, lines,
// linesAtRoot and showSelectionAlways.
constexpr uint32_t kContentsStyle =
    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

// Every test runs against a NotifyRecorder parent that hands each notification to listen, which
// records it and answers with the test's answer function.
class TreeViewTest : public testing::Test {
protected:
    // A tree showing rowsShown whole rows.
    WindowHandle makeTree(int rowsShown, uint32_t style = kContentsStyle) {
        // The height is exactly rowsShown rows, so that many whole rows fit; contentsTree(3) shows
        // A, B and C with nothing to scroll.
        return parent.control(kTreeViewClass, style, {0, 0, 200, rowsShown * rowHeight()});
    }

    // Items by name, for reading the tests: "A", "A.1", ...
    TreeItemHandle add(WindowHandle tree, const std::string& name, const std::string& under = "",
                       bool announced = false) {
        // items.at fails the test on an unknown parent name. Each item's lParam is the number of
        // items named so far, so the first one gets 0; listen checks this value against what
        // notifications carry.
        TreeItemHandle parentItem = under.empty() ? TVI_ROOT : items.at(under);
        TreeItemHandle item =
            insertTreeItem(tree, parentItem, fromUtf8(name), int64_t(items.size()), announced);
        items[name] = item;
        return item;
    }
    // A: A.1, A.2 (A.2.a); B; C, closed.
    WindowHandle contentsTree(int rowsShown = 10) {
        // Every level starts closed, so only A, B and C are rows until something opens.
        WindowHandle tree = makeTree(rowsShown);
        add(tree, "A");
        add(tree, "A.1", "A");
        add(tree, "A.2", "A");
        add(tree, "A.2.a", "A.2");
        add(tree, "B");
        add(tree, "C");
        return tree;
    }

    static nlohmann::json described(WindowHandle tree) {
        nlohmann::json node;
        windowObject(tree)->describe(tree, node);
        return node;
    }

    // The rows shown now, by text.
    std::vector<std::string> rows(WindowHandle tree) {
        std::vector<std::string> texts;
        for (TreeItemHandle item = relatedTreeItem(tree, 0, TVGN_ROOT); item;
             item = relatedTreeItem(tree, item, TVGN_NEXTVISIBLE))
            texts.push_back(toUtf8(treeItemText(tree, item)));
        return texts;
    }

    // Where an item's text and button are, from the description.
    Point textOf(WindowHandle tree, TreeItemHandle item) { return placeOf(tree, item, 6); }
    Point buttonOf(WindowHandle tree, TreeItemHandle item) {
        // The point is half an indent left of where the text starts, in the column that holds the
        // item's button.
        return placeOf(tree, item, -described(tree)["indent"].get<int>() / 2);
    }
    // x is (depth + 1) indents plus the offset. With an indent of 16, A.1 at depth 1 has its text
    // at 32, so textOf gives 38 and buttonOf gives 24. y is the middle of the item's row, counted
    // from the first visible one. The item must be a row now, since it is found by walking the
    // visible rows from the top.
    Point placeOf(WindowHandle tree, TreeItemHandle item, int fromText) {
        nlohmann::json node = described(tree);
        int row = 0;
        for (TreeItemHandle each = relatedTreeItem(tree, 0, TVGN_ROOT); each != item;
             each = relatedTreeItem(tree, each, TVGN_NEXTVISIBLE))
            ++row;
        int depth = 0;
        for (TreeItemHandle up = relatedTreeItem(tree, item, TVGN_PARENT); up;
             up = relatedTreeItem(tree, up, TVGN_PARENT))
            ++depth;
        int indent = node["indent"];
        int rowHeight = node["rowHeight"];
        return {(depth + 1) * indent + fromText,
                (row - node["firstVisible"].get<int>()) * rowHeight + rowHeight / 2};
    }

    static void tap(WindowHandle tree, Point at) {
        sendMessage(tree, WM_LBUTTONDOWN, 1, pointParameter(at));
        sendMessage(tree, WM_LBUTTONUP, 0, pointParameter(at));
    }
    // The key is sent as WM_KEYDOWN's wParam.
    static void press(WindowHandle tree, uint32_t key) { sendMessage(tree, WM_KEYDOWN, key, 0); }

    // The JSON goes through encodeControlRequest and back before it is sent, so the control gets a
    // decoded request. Its bytes are emptied before it is returned with the result and reply.
    std::pair<int64_t, ControlRequest> ask(WindowHandle tree, const nlohmann::json& json) {
        auto payload = encodeControlRequest(json);
        auto request = decodeControlRequest(payload);
        int64_t known =
            sendMessage(tree, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&*request));
        request->bytes = {};
        return {known, std::move(*request)};
    }

    std::vector<int32_t> codes() const {
        std::vector<int32_t> codes;
        for (const Heard& each : heard)
            codes.push_back(each.code);
        return codes;
    }

    // The header is cast to the notification its code names: the held point and item for a hold,
    // the key, the character, and otherwise a TreeViewNotification whose new item must carry that
    // item's lParam. This reads the fixture's tree, so tests store their tree there. Without an
    // answer function it answers 0.
    int64_t listen(const NotifyHeader& header) {
        Heard entry;
        entry.code = header.code;
        if (header.code == GN_CONTEXTMENU) {
            const auto& gesture = reinterpret_cast<const GestureNotification&>(header);
            entry.newItem = gesture.itemSpec;
            held = gesture.action;
        } else if (header.code == TVN_KEYDOWN) {
            entry.action = reinterpret_cast<const TreeViewKeyDown&>(header).key;
        } else if (header.code == NM_CHAR) {
            entry.action = reinterpret_cast<const CharNotification&>(header).character;
        } else {
            const auto& change = reinterpret_cast<const TreeViewNotification&>(header);
            entry.action = change.action;
            entry.oldItem = change.itemOld.item;
            entry.newItem = change.itemNew.item;
            if (change.itemNew.item) {
                EXPECT_EQ(change.itemNew.lParam, treeItemParam(tree, change.itemNew.item));
            }
        }
        heard.push_back(entry);
        return answer ? answer(header) : 0;
    }

    testing_support::TempDevice device;
    std::map<std::string, TreeItemHandle> items;
    std::vector<Heard> heard;
    // This is the screen point of the last hold told.
    Point held;
    WindowHandle tree = 0;
    std::function<int64_t(const NotifyHeader&)> answer;
    // The recorder is declared last, so heard, items and tree are built before any notification
    // can reach listen, and the recorder goes first when the fixture is torn down.
    NotifyRecorder parent{[this](const NotifyHeader& header) { return listen(header); }};
};

TEST_F(TreeViewTest, ItemsGoUnderTheirParentAtTheirPlaceWithHandlesNeverReused) {
    tree = makeTree(10);
    add(tree, "A");
    add(tree, "B");
    // TVI_FIRST puts Z ahead of A, and placing after A puts A+ between A and B; A.0 likewise goes
    // ahead of A.1 under A.
    items["Z"] = insertTreeItem(tree, TVI_ROOT, u"Z", 0, false, TVI_FIRST);
    items["A+"] = insertTreeItem(tree, TVI_ROOT, u"A+", 0, false, items["A"]);
    add(tree, "A.1", "A");
    items["A.0"] = insertTreeItem(tree, items["A"], u"A.0", 0, false, TVI_FIRST);
    expandTreeItem(tree, items["A"]);
    EXPECT_EQ(rows(tree), (std::vector<std::string>{"Z", "A", "A.0", "A.1", "A+", "B"}));
    EXPECT_EQ(treeItemCount(tree), 6);

    EXPECT_EQ(relatedTreeItem(tree, 0, TVGN_ROOT), items["Z"]);
    // TVI_ROOT's first child is the same first root item.
    EXPECT_EQ(relatedTreeItem(tree, TVI_ROOT, TVGN_CHILD), items["Z"]);
    EXPECT_EQ(relatedTreeItem(tree, items["A"], TVGN_CHILD), items["A.0"]);
    EXPECT_EQ(relatedTreeItem(tree, items["A"], TVGN_NEXT), items["A+"]);
    EXPECT_EQ(relatedTreeItem(tree, items["A"], TVGN_PREVIOUS), items["Z"]);
    EXPECT_EQ(relatedTreeItem(tree, items["Z"], TVGN_PREVIOUS), 0u);
    EXPECT_EQ(relatedTreeItem(tree, items["A.1"], TVGN_PARENT), items["A"]);
    // A root item's parent reads as 0, not TVI_ROOT.
    EXPECT_EQ(relatedTreeItem(tree, items["A"], TVGN_PARENT), 0u);
    EXPECT_EQ(relatedTreeItem(tree, items["B"], TVGN_CHILD), 0u);
    // Starting from 0, TVGN_LASTVISIBLE gives the bottom row.
    EXPECT_EQ(relatedTreeItem(tree, 0, TVGN_LASTVISIBLE), items["B"]);

    // Nowhere to go: an unknown parent, a place that is not a sibling.
    EXPECT_EQ(insertTreeItem(tree, 987654, u"orphan"), 0u);
    // B is not a child of A, so it cannot mark a place under A.
    EXPECT_EQ(insertTreeItem(tree, items["A"], u"lost", 0, false, items["B"]), 0u);
    EXPECT_EQ(sendMessage(tree, TVM_INSERTITEMW, 0, 0), 0);
    EXPECT_EQ(treeItemCount(tree), 6);

    // This finds the largest handle given out so far. After it is deleted, the next insert still
    // gets a larger one rather than reusing it.
    TreeItemHandle newest = 0;
    for (const auto& [name, item] : items)
        newest = std::max(newest, item);
    deleteTreeItem(tree, newest);
    TreeItemHandle after = insertTreeItem(tree, TVI_ROOT, u"again");
    EXPECT_GT(after, newest) << "a deleted item's handle is not given again";
}

TEST_F(TreeViewTest, OpeningAndClosingTellTheParentAsOnTheHandheld) {
    enum class Act { Program, Tap, Key };
    struct Case {
        const char* what;
        bool openedOnceBefore;
        Act act;
        uint32_t how; // program: TVE_*; key: the key
        bool refuse;
        bool expanded;
        std::vector<int32_t> told;
    };
    const std::vector<int32_t> opening{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED};
    const std::vector<int32_t> none;
    // The program's first opening is told and a repeat is not, while a tap on the button or the
    // Right key is told even after an earlier opening. A refusal stops after TVN_ITEMEXPANDING and
    // leaves A closed.
    const Case cases[] = {
        {"program, first time", false, Act::Program, TVE_EXPAND, false, true, opening},
        {"program, again", true, Act::Program, TVE_EXPAND, false, true, none},
        {"program toggle, first time", false, Act::Program, TVE_TOGGLE, false, true, opening},
        {"program refused", false, Act::Program, TVE_EXPAND, true, false, {TVN_ITEMEXPANDING}},
        {"tap on the button", true, Act::Tap, 0, false, true, opening},
        {"tap refused", true, Act::Tap, 0, true, false, {TVN_ITEMEXPANDING}},
        {"Right key",
         true,
         Act::Key,
         VK_RIGHT,
         false,
         true,
         {TVN_KEYDOWN, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Each case builds a fresh tree, and items then holds the new tree's handles under the
        // same names.
        if (tree)
            destroyWindow(tree);
        // The answer is cleared first, so the setup's opening and closing are never refused.
        answer = nullptr;
        tree = contentsTree();
        TreeItemHandle a = items["A"];
        selectTreeItem(tree, a);
        if (each.openedOnceBefore) {
            expandTreeItem(tree, a, TVE_EXPAND);
            expandTreeItem(tree, a, TVE_COLLAPSE);
        }
        heard.clear();
        // The answer is nonzero only for TVN_ITEMEXPANDING in a refusing case, and the control
        // takes that as a refusal.
        answer = [&](const NotifyHeader& header) -> int64_t {
            return each.refuse && header.code == TVN_ITEMEXPANDING;
        };
        switch (each.act) {
        case Act::Program:
            // expandTreeItem reports true only when A ends up open.
            EXPECT_EQ(expandTreeItem(tree, a, each.how), !each.refuse);
            break;
        case Act::Tap:
            tap(tree, buttonOf(tree, a));
            break;
        case Act::Key:
            press(tree, each.how);
            break;
        }
        EXPECT_EQ(codes(), each.told);
        EXPECT_EQ(isTreeItemExpanded(tree, a), each.expanded);
        for (const Heard& told : heard) {
            if (told.code == TVN_ITEMEXPANDING || told.code == TVN_ITEMEXPANDED) {
                // Both notifications carry TVE_EXPAND, no old item, and A as the new item.
                EXPECT_EQ(told, (Heard{told.code, TVE_EXPAND, 0, a}));
            }
        }
        EXPECT_EQ(selectedTreeItem(tree), a) << "a button changes no selection";
    }

    // Closing by the program after the first opening tells nothing; closing
    // by the person always does.
    heard.clear();
    answer = nullptr;
    // The last case left A open by the Right key. Since A was opened before, the program closes
    // and reopens it silently; a tap on its button then closes it and is told, with TVE_COLLAPSE.
    expandTreeItem(tree, items["A"], TVE_COLLAPSE);
    EXPECT_TRUE(heard.empty());
    expandTreeItem(tree, items["A"], TVE_EXPAND);
    tap(tree, buttonOf(tree, items["A"]));
    EXPECT_EQ(codes(), (std::vector<int32_t>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(heard[0].action, TVE_COLLAPSE);
    EXPECT_FALSE(expandTreeItem(tree, items["B"])) << "an item without children does not open";
    EXPECT_FALSE(expandTreeItem(tree, items["A"], 7));
}

TEST_F(TreeViewTest, ALevelIsFilledWhileItOpensAndAnEmptyOneLosesItsButton) {
    tree = makeTree(10);
    // These items are announced: they claim children before any exist, so each shows a button.
    add(tree, "Chapter", "", true);
    add(tree, "Empty", "", true);
    int fills = 0;
    // Like the contents view, this fills Chapter while it opens, and only while it has no child
    // yet; the three items inserted here are rows as soon as the opening ends.
    answer = [&](const NotifyHeader& header) -> int64_t {
        if (header.code != TVN_ITEMEXPANDING)
            return 0;
        const auto& change = reinterpret_cast<const TreeViewNotification&>(header);
        if (change.action != TVE_EXPAND || change.itemNew.item != items["Chapter"] ||
            relatedTreeItem(tree, change.itemNew.item, TVGN_CHILD))
            return 0;
        ++fills;
        for (const char* section : {"One", "Two", "Three"})
            insertTreeItem(tree, change.itemNew.item, fromUtf8(section));
        return 0;
    };
    EXPECT_EQ(described(tree)["items"][0]["hasChildren"], true);
    tap(tree, buttonOf(tree, items["Chapter"]));
    EXPECT_EQ(rows(tree), (std::vector<std::string>{"Chapter", "One", "Two", "Three", "Empty"}));
    tap(tree, buttonOf(tree, items["Chapter"]));
    // Closing and reopening finds the children already there, so nothing is added: 2 + 3 = 5
    // items.
    tap(tree, buttonOf(tree, items["Chapter"]));
    EXPECT_EQ(fills, 1) << "a level is filled once";
    EXPECT_EQ(treeItemCount(tree), 5);

    // Nothing fills Empty, so it cannot open; it then loses its claim to children and its button.
    tap(tree, buttonOf(tree, items["Empty"]));
    EXPECT_FALSE(isTreeItemExpanded(tree, items["Empty"]));
    EXPECT_EQ(described(tree)["items"][1]["hasChildren"], false);
    EXPECT_EQ(codes().back(), TVN_ITEMEXPANDING) << "no TVN_ITEMEXPANDED for what did not open";
}

TEST_F(TreeViewTest, SelectionChangesSayWhoCausedThemAndCanBeRefused) {
    enum class Act { Program, Key, Tap, Screen, ScreenTap };
    struct Case {
        const char* what;
        Act act;
        uint32_t action;
        std::vector<int32_t> told;
    };
    const std::vector<int32_t> change{TVN_SELCHANGING, TVN_SELCHANGED};
    // The program and the screen's plain select are TVC_UNKNOWN and the Down key is
    // TVC_BYKEYBOARD. A tap, or a screen select with activate, is TVC_BYMOUSE and also sends
    // NM_CLICK first.
    const Case cases[] = {
        {"program", Act::Program, TVC_UNKNOWN, change},
        {"Down key", Act::Key, TVC_BYKEYBOARD, {TVN_KEYDOWN, TVN_SELCHANGING, TVN_SELCHANGED}},
        {"tap", Act::Tap, TVC_BYMOUSE, {NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}},
        {"screen select", Act::Screen, TVC_UNKNOWN, change},
        {"screen select as a tap",
         Act::ScreenTap,
         TVC_BYMOUSE,
         {NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}},
    };
    tree = contentsTree();
    TreeItemHandle a = items["A"], b = items["B"];
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // A is selected again before each case, and its notifications are then cleared.
        selectTreeItem(tree, a);
        heard.clear();
        switch (each.act) {
        case Act::Program:
            EXPECT_TRUE(selectTreeItem(tree, b));
            break;
        case Act::Key:
            // With A closed, the row below A is B.
            press(tree, VK_DOWN);
            break;
        case Act::Tap:
            tap(tree, textOf(tree, b));
            break;
        case Act::Screen:
            EXPECT_EQ(ask(tree, {{"action", "select"}, {"text", "B"}}).second.result, 1);
            break;
        case Act::ScreenTap:
            EXPECT_EQ(
                ask(tree, {{"action", "select"}, {"row", 1}, {"activate", true}}).second.result, 1);
            break;
        }
        EXPECT_EQ(codes(), each.told);
        EXPECT_EQ(heard.back(), (Heard{TVN_SELCHANGED, each.action, a, b}));
        EXPECT_EQ(selectedTreeItem(tree), b);
    }

    // Refused: the old selection stays and nothing changed is told.
    selectTreeItem(tree, a);
    heard.clear();
    // A nonzero answer to TVN_SELCHANGING refuses the change.
    answer = [](const NotifyHeader& header) -> int64_t { return header.code == TVN_SELCHANGING; };
    tap(tree, textOf(tree, b));
    EXPECT_EQ(codes(), (std::vector<int32_t>{NM_CLICK, TVN_SELCHANGING}));
    EXPECT_EQ(selectedTreeItem(tree), a);
    // A parent that takes the tap itself keeps the control from selecting.
    heard.clear();
    answer = [](const NotifyHeader& header) -> int64_t { return header.code == NM_CLICK; };
    tap(tree, textOf(tree, b));
    EXPECT_EQ(codes(), (std::vector<int32_t>{NM_CLICK}));
    EXPECT_EQ(selectedTreeItem(tree), a);
}

TEST_F(TreeViewTest, DeletingTheSelectionsSubtreeMovesItToANeighbourOrTheParent) {
    struct Case {
        std::string selected;
        std::string deleted; // "" deletes every item
        std::string heir;    // "" for none
    };
    // The heir is the deleted item's next sibling, else its previous sibling, else its parent. A.2
    // has no next sibling, so deleting it passes the selection to A.1; A.2.a is alone under A.2,
    // so deleting it passes the selection to A.2; deleting every item leaves none.
    const Case cases[] = {
        {"A.1", "A.1", "A.2"}, {"A.2.a", "A.2", "A.1"},   {"A.2.a", "A", "B"},
        {"C", "C", "B"},       {"A.2.a", "A.2.a", "A.2"}, {"B", "", ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.selected + " selected, " + each.deleted + " deleted");
        if (tree)
            destroyWindow(tree);
        tree = contentsTree();
        TreeItemHandle selected = items.at(each.selected);
        ASSERT_TRUE(selectTreeItem(tree, selected));
        heard.clear();
        TreeItemHandle deleted = each.deleted.empty() ? TVI_ROOT : items.at(each.deleted);
        EXPECT_TRUE(deleteTreeItem(tree, deleted));
        TreeItemHandle heir = each.heir.empty() ? 0 : items.at(each.heir);
        // The move is told by a single TVN_SELCHANGED, with no TVN_SELCHANGING before it.
        EXPECT_EQ(heard, (std::vector<Heard>{{TVN_SELCHANGED, TVC_UNKNOWN, selected, heir}}));
        EXPECT_EQ(selectedTreeItem(tree), heir);
        TreeViewItem gone;
        gone.mask = TVIF_TEXT;
        gone.item = selected;
        // Asking for the deleted selection's text answers 0, because the handle is gone.
        EXPECT_EQ(sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&gone)), 0);
    }
    // The last case deleted every item.
    EXPECT_EQ(treeItemCount(tree), 0);

    // Deleting what does not hold the selection tells nothing.
    tree = contentsTree();
    selectTreeItem(tree, items["B"]);
    expandTreeItem(tree, items["A"]);
    heard.clear();
    // A's two children are deleted while B holds the selection: nothing is told, and A, left
    // childless, closes.
    deleteTreeItem(tree, items["A.1"]);
    deleteTreeItem(tree, items["A.2"]);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(selectedTreeItem(tree), items["B"]);
    EXPECT_FALSE(isTreeItemExpanded(tree, items["A"])) << "nothing left to show open";
    EXPECT_EQ(rows(tree), (std::vector<std::string>{"A", "B", "C"}));
}

// The contents view pages with F3 and F4: the item one page below (above)
// the first visible item becomes the selection and the first visible item.
TEST_F(TreeViewTest, FirstVisiblePagingMovesByAPageAndStopsAtTheEnds) {
    tree = makeTree(10);
    for (int number = 0; number < 30; ++number)
        add(tree, "Topic " + std::to_string(number));
    ASSERT_EQ(treeVisibleCount(tree), 10);
    // This plays the contents view. On an F3 or F4 TVN_KEYDOWN it walks visibleCount rows down or
    // up from the first visible item, stopping at either end, then selects the item reached and
    // scrolls it to the top.
    answer = [&](const NotifyHeader& header) -> int64_t {
        if (header.code != TVN_KEYDOWN)
            return 0;
        uint32_t key = reinterpret_cast<const TreeViewKeyDown&>(header).key;
        if (key != VK_F3 && key != VK_F4)
            return 0;
        uint32_t step = key == VK_F3 ? TVGN_NEXTVISIBLE : TVGN_PREVIOUSVISIBLE;
        TreeItemHandle target = firstVisibleTreeItem(tree);
        for (int moved = 0; moved < treeVisibleCount(tree); ++moved)
            if (TreeItemHandle next = relatedTreeItem(tree, target, step))
                target = next;
        selectTreeItem(tree, target);
        setFirstVisibleTreeItem(tree, target);
        return 0;
    };
    struct Case {
        uint32_t key;
        std::string selected;
        std::string firstVisible;
    };
    // With thirty topics and ten rows, F3 goes from 0 to 10 to 20, then stops at Topic 29, the
    // last one; the first row stays 20 because 29 at the top would leave a short page. F4 then
    // goes back to 10 and 0, and stays at 0.
    const Case cases[] = {
        {VK_F3, "Topic 10", "Topic 10"}, {VK_F3, "Topic 20", "Topic 20"},
        {VK_F3, "Topic 29", "Topic 20"}, {VK_F4, "Topic 10", "Topic 10"},
        {VK_F4, "Topic 0", "Topic 0"},   {VK_F4, "Topic 0", "Topic 0"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << "key " << each.key << " to " << each.selected);
        press(tree, each.key);
        EXPECT_EQ(treeItemText(tree, selectedTreeItem(tree)), fromUtf8(each.selected));
        EXPECT_EQ(treeItemText(tree, firstVisibleTreeItem(tree)), fromUtf8(each.firstVisible));
    }

    // The first visible row never leaves the last page short, and an item
    // closed away gives its place to the item that hid it.
    EXPECT_TRUE(setFirstVisibleTreeItem(tree, items["Topic 25"]));
    EXPECT_EQ(firstVisibleTreeItem(tree), items["Topic 20"]);
    EXPECT_EQ(described(tree)["firstVisible"], 20);
    add(tree, "Topic 25.1", "Topic 25");
    // Scrolling to the hidden 25.1 opens Topic 25; with 31 rows, the lowest first row becomes 21.
    EXPECT_TRUE(setFirstVisibleTreeItem(tree, items["Topic 25.1"]));
    EXPECT_TRUE(isTreeItemExpanded(tree, items["Topic 25"]));
    EXPECT_EQ(firstVisibleTreeItem(tree), items["Topic 21"]);
    // Closing Topic 25 drops back to 30 rows and the first row to 20.
    expandTreeItem(tree, items["Topic 25"], TVE_COLLAPSE);
    EXPECT_EQ(firstVisibleTreeItem(tree), items["Topic 20"]);
}

TEST_F(TreeViewTest, KeysWalkTheRowsShownAndOpenAndCloseLevels) {
    struct Case {
        std::string from;
        uint32_t key;
        std::string selected;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> closed{"A", "B", "C"};
    const std::vector<std::string> open{"A", "A.1", "A.2", "B", "C"};
    // With three rows shown, Down on C and Up on A stop at the ends, End and Next reach C, and
    // Home and Prior reach A. Right opens the closed A and keeps it selected, and Left or Right on
    // childless B does nothing.
    const Case cases[] = {
        {"A", VK_DOWN, "B", closed},  {"C", VK_DOWN, "C", closed},  {"A", VK_UP, "A", closed},
        {"A", VK_RIGHT, "A", open},   {"B", VK_END, "C", closed},   {"C", VK_HOME, "A", closed},
        {"A", VK_NEXT, "C", closed},  {"C", VK_PRIOR, "A", closed}, {"B", VK_LEFT, "B", closed},
        {"B", VK_RIGHT, "B", closed},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.from + " key " + std::to_string(each.key));
        if (tree)
            destroyWindow(tree);
        // Each case starts fresh with three rows, so A, B and C fill the window.
        tree = contentsTree(3);
        selectTreeItem(tree, items.at(each.from));
        press(tree, each.key);
        EXPECT_EQ(treeItemText(tree, selectedTreeItem(tree)), fromUtf8(each.selected));
        EXPECT_EQ(rows(tree), each.rows);
    }

    // Into an open level and back out of it.
    expandTreeItem(tree, items["A"]);
    selectTreeItem(tree, items["A"]);
    // Right on an open item moves to its first child.
    press(tree, VK_RIGHT);
    EXPECT_EQ(selectedTreeItem(tree), items["A.1"]);
    press(tree, VK_DOWN);
    press(tree, VK_RIGHT);
    press(tree, VK_RIGHT);
    // With A.2 open and A.2.a selected, the rows are A, A.1, A.2, A.2.a, B and C. A.2.a is row 3,
    // so the first row becomes 1 to show it among three.
    EXPECT_EQ(selectedTreeItem(tree), items["A.2.a"]);
    EXPECT_EQ(described(tree)["firstVisible"], 1) << "the selection is scrolled into view";
    // Left on an item with no open level goes to its parent; on an open item it closes it.
    press(tree, VK_LEFT);
    EXPECT_EQ(selectedTreeItem(tree), items["A.2"]);
    press(tree, VK_LEFT);
    EXPECT_FALSE(isTreeItemExpanded(tree, items["A.2"]));
    heard.clear();
    // Return is told as TVN_KEYDOWN and then NM_RETURN, carrying the selected item.
    press(tree, VK_RETURN);
    EXPECT_EQ(codes(), (std::vector<int32_t>{TVN_KEYDOWN, NM_RETURN}));
    EXPECT_EQ(heard.back().newItem, items["A.2"]);
    heard.clear();
    // A character is passed on as NM_CHAR, with no item.
    sendMessage(tree, WM_CHAR, u'h', 0);
    EXPECT_EQ(heard, (std::vector<Heard>{{NM_CHAR, u'h', 0, 0}}));
    EXPECT_EQ(selectedTreeItem(tree), items["A.2"]) << "the tree itself moves nothing";

    // Closing a level that holds the selection moves it to the closed item.
    selectTreeItem(tree, items["A.1"]);
    heard.clear();
    // Closing A by the program while A.1 is selected moves the selection to A and tells it once,
    // as TVC_UNKNOWN.
    expandTreeItem(tree, items["A"], TVE_COLLAPSE);
    EXPECT_EQ(selectedTreeItem(tree), items["A"]);
    EXPECT_EQ(heard.back(), (Heard{TVN_SELCHANGED, TVC_UNKNOWN, items["A.1"], items["A"]}));
}

TEST_F(TreeViewTest, HoldingThePenOffersTheContextMenuAndDoubleTapsOpenHeadings) {
    tree = contentsTree();
    selectTreeItem(tree, items["B"]);
    heard.clear();
    Point onA = textOf(tree, items["A"]);
    // A hold is noticed only while messages are pumped, so the test pumps until the first
    // notification and then lifts the pen.
    sendMessage(tree, WM_LBUTTONDOWN, 1, pointParameter(onA));
    ASSERT_TRUE(NotifyRecorder::pumpUntil([&] { return !heard.empty(); }));
    sendMessage(tree, WM_LBUTTONUP, 0, pointParameter(onA));
    // A hold tells only GN_CONTEXTMENU on the held item: there is no click and no selection
    // change.
    EXPECT_EQ(heard, (std::vector<Heard>{{GN_CONTEXTMENU, 0, 0, items["A"]}}));
    Rect screen = screenRect(tree);
    // The held point is given in screen coordinates: the tree's screen corner plus the client
    // point.
    EXPECT_EQ(held, (Point{screen.x + onA.x, screen.y + onA.y}));
    EXPECT_EQ(selectedTreeItem(tree), items["B"]) << "the selection stays";
    EXPECT_EQ(captureWindow(), 0u);

    heard.clear();
    tap(tree, onA);
    // A double click arrives as a tap, then a down as WM_LBUTTONDBLCLK, then an up. The tap
    // selects A, and the double click tells NM_DBLCLK and opens A.
    sendMessage(tree, WM_LBUTTONDBLCLK, 1, pointParameter(onA));
    sendMessage(tree, WM_LBUTTONUP, 0, pointParameter(onA));
    EXPECT_EQ(codes(), (std::vector<int32_t>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED, NM_DBLCLK,
                                             TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_TRUE(isTreeItemExpanded(tree, items["A"]));
    EXPECT_EQ(focusWindow(), tree);
}

// A parent may delete items, or destroy the tree, while it is told of a
// change; the tree then works on the items as they are, or stops.
TEST_F(TreeViewTest, AParentChangingTheTreeWhileToldOfAChangeLeavesASoundTree) {
    struct Case {
        const char* what;
        int32_t when;
        bool destroy; // else: every item is deleted
    };
    const Case cases[] = {
        {"emptied while the selection changes", TVN_SELCHANGING, false},
        {"emptied after the selection changed", TVN_SELCHANGED, false},
        {"emptied while a level opens", TVN_ITEMEXPANDING, false},
        {"emptied on the tap", NM_CLICK, false},
        {"emptied on the key", TVN_KEYDOWN, false},
        {"destroyed while a level opens", TVN_ITEMEXPANDING, true},
        {"destroyed on the key", TVN_KEYDOWN, true},
        {"destroyed on the tap", NM_CLICK, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        tree = contentsTree();
        selectTreeItem(tree, items["A"]);
        bool done = false;
        // The answer acts once, on the first notification with the chosen code, by destroying the
        // tree or emptying it; done keeps it from acting again.
        answer = [&](const NotifyHeader& header) -> int64_t {
            if (header.code != each.when || done)
                return 0;
            done = true;
            if (each.destroy)
                destroyWindow(tree);
            else
                deleteAllTreeItems(tree);
            return 0;
        };
        // Right opens A (TVN_KEYDOWN, TVN_ITEMEXPANDING), Down moves the selection
        // (TVN_SELCHANGING, TVN_SELCHANGED), and a tap on B gives NM_CLICK, so each chosen code
        // comes up. The later steps run only on a tree that still exists and holds items.
        press(tree, VK_RIGHT);
        if (isWindow(tree))
            press(tree, VK_DOWN);
        if (isWindow(tree) && treeItemCount(tree))
            tap(tree, textOf(tree, items["B"]));
        answer = nullptr;
        // This proves the chosen notification came and the answer acted.
        ASSERT_TRUE(done);
        EXPECT_EQ(isWindow(tree), !each.destroy);
        if (!each.destroy) {
            // An emptied tree keeps working, with no items, no selection and no rows.
            EXPECT_EQ(treeItemCount(tree), 0);
            EXPECT_EQ(selectedTreeItem(tree), 0u);
            EXPECT_EQ(described(tree)["rowCount"], 0);
            destroyWindow(tree);
        }
        tree = 0;
    }
}

TEST_F(TreeViewTest, UnknownHandlesAnswerFailureAndChangeNothing) {
    tree = contentsTree();
    // gone was a real handle and is now deleted.
    TreeItemHandle gone = insertTreeItem(tree, TVI_ROOT, u"gone");
    deleteTreeItem(tree, gone);
    selectTreeItem(tree, items["B"]);
    // The buffer is filled with # so any write into it shows.
    char16_t buffer[8] = u"#######";
    TreeViewItem item;
    item.mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
    item.item = gone;
    item.text = buffer;
    item.textMax = 8;
    TreeViewInsert orphan;
    orphan.parent = gone;
    struct Case {
        const char* what;
        uint32_t message;
        int64_t wParam;
        int64_t lParam;
    };
    std::vector<Case> cases;
    // Four bad handles are tried with every message that takes an item: a deleted one, 0, one
    // never given out, and the placement value TVI_FIRST.
    for (TreeItemHandle bad : {gone, TreeItemHandle(0), TreeItemHandle(987654), TVI_FIRST}) {
        cases.push_back({"delete", TVM_DELETEITEM, 0, int64_t(bad)});
        cases.push_back({"expand", TVM_EXPAND, TVE_EXPAND, int64_t(bad)});
        cases.push_back({"first visible", TVM_SELECTITEM, TVGN_FIRSTVISIBLE, int64_t(bad)});
        cases.push_back({"ensure visible", TVM_ENSUREVISIBLE, 0, int64_t(bad)});
        cases.push_back({"next", TVM_GETNEXTITEM, TVGN_NEXT, int64_t(bad)});
        cases.push_back({"previous", TVM_GETNEXTITEM, TVGN_PREVIOUS, int64_t(bad)});
        cases.push_back({"parent", TVM_GETNEXTITEM, TVGN_PARENT, int64_t(bad)});
        cases.push_back({"next visible", TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, int64_t(bad)});
        cases.push_back({"previous visible", TVM_GETNEXTITEM, TVGN_PREVIOUSVISIBLE, int64_t(bad)});
        if (bad)
            cases.push_back({"select", TVM_SELECTITEM, TVGN_CARET, int64_t(bad)});
    }
    cases.push_back({"get", TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&item)});
    cases.push_back({"set", TVM_SETITEMW, 0, reinterpret_cast<int64_t>(&item)});
    cases.push_back({"insert under it", TVM_INSERTITEMW, 0, reinterpret_cast<int64_t>(&orphan)});
    cases.push_back({"get without item", TVM_GETITEMW, 0, 0});
    cases.push_back({"set without item", TVM_SETITEMW, 0, 0});
    cases.push_back({"hit test without point", TVM_HITTEST, 0, 0});
    // The last cases use good items but ask for what isn't there: a child of childless B, relation
    // 77, and expand action 9.
    cases.push_back(
        {"child of a child-less item", TVM_GETNEXTITEM, TVGN_CHILD, int64_t(items["B"])});
    cases.push_back({"no such relation", TVM_GETNEXTITEM, 77, int64_t(items["A"])});
    cases.push_back({"no such action", TVM_EXPAND, 9, int64_t(items["A"])});
    // Every message must answer 0 and leave the description, the buffer and the parent's
    // notifications untouched.
    nlohmann::json before = described(tree);
    heard.clear();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(sendMessage(tree, each.message, each.wParam, each.lParam), 0);
        EXPECT_EQ(described(tree), before);
        EXPECT_EQ(std::u16string(buffer), u"#######");
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(selectedTreeItem(tree), items["B"]);
}

TEST_F(TreeViewTest, ItemsHandOutTextsCutToTheBufferAndKeepTheirData) {
    tree = makeTree(4);
    TreeItemHandle item = add(tree, "Aspirin");
    struct Case {
        int textMax;
        std::u16string buffer;
    };
    // textMax counts characters including the terminator: 8 holds all seven letters, 4 holds
    // three, and 1 holds only the terminator. With 0 nothing is written, yet the call still
    // answers 1.
    const Case cases[] = {{8, u"Aspirin"}, {4, u"Asp"}, {1, u""}, {0, u"#######"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.textMax);
        char16_t buffer[8] = u"#######";
        TreeViewItem info;
        info.mask = TVIF_TEXT;
        info.item = item;
        info.text = buffer;
        info.textMax = each.textMax;
        EXPECT_EQ(sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&info)), 1);
        EXPECT_EQ(std::u16string(buffer), each.buffer);
    }
    EXPECT_TRUE(setTreeItemText(tree, item, u"Aspirin (oral)"));
    EXPECT_EQ(treeItemText(tree, item), u"Aspirin (oral)");
    // The first item added gets lParam 0 from add.
    EXPECT_EQ(treeItemParam(tree, item), 0);

    TreeViewItem change;
    // Only the masked fields change, so the text set above stays.
    change.mask = TVIF_PARAM | TVIF_CHILDREN;
    change.item = item;
    change.lParam = 4711;
    change.children = 1;
    EXPECT_EQ(sendMessage(tree, TVM_SETITEMW, 0, reinterpret_cast<int64_t>(&change)), 1);
    TreeViewItem read;
    read.mask = TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    read.item = item;
    // State is reported only for the bits in stateMask: 0 before selection, and TVIS_SELECTED
    // after it.
    read.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
    sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&read));
    EXPECT_EQ(read.lParam, 4711);
    EXPECT_EQ(read.children, 1);
    EXPECT_EQ(read.state, 0u);
    selectTreeItem(tree, item);
    sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<int64_t>(&read));
    EXPECT_EQ(read.state, TVIS_SELECTED);
}

TEST_F(TreeViewTest, TheDescriptionAndTheScreensRequestsFollowTheRowsShown) {
    tree = contentsTree(3);
    expandTreeItem(tree, items["A"]);
    selectTreeItem(tree, items["A.1"]);
    nlohmann::json node = described(tree);
    // items nests every item, closed levels included, and the selected flag follows the selection
    // on A.1.
    nlohmann::json expected = nlohmann::json::parse(R"([
        {"text": "A", "expanded": true, "selected": false, "hasChildren": true, "items": [
            {"text": "A.1", "expanded": false, "selected": true, "hasChildren": false, "items": []},
            {"text": "A.2", "expanded": false, "selected": false, "hasChildren": true, "items": [
                {"text": "A.2.a", "expanded": false, "selected": false, "hasChildren": false,
                 "items": []}]}]},
        {"text": "B", "expanded": false, "selected": false, "hasChildren": false, "items": []},
        {"text": "C", "expanded": false, "selected": false, "hasChildren": false, "items": []}])");
    EXPECT_EQ(node["items"], expected);
    EXPECT_EQ(node["count"], 6);
    // count is all six items, rowCount is the five rows reached through open levels (A, A.1, A.2,
    // B, C), and visibleCount is the three rows that fit.
    EXPECT_EQ(node["rowCount"], 5);
    EXPECT_EQ(node["firstVisible"], 0);
    EXPECT_EQ(node["visibleCount"], 3);
    EXPECT_EQ(node["rowHeight"], rowHeight());
    for (const char* style : {"buttons", "lines", "linesAtRoot", "showSelectionAlways"})
        EXPECT_EQ(node[style], true) << style;

    struct Case {
        nlohmann::json request;
        int64_t known;
        int64_t result;
    };
    // The cases run in order on one tree. A known action answers 1 whatever its result, while
    // "dance" is unknown. A missing text or row, a childless item, or a value of the wrong type
    // gives result 0.
    const Case cases[] = {
        {{{"action", "select"}, {"text", "A.2.a"}}, 1, 1},
        {{{"action", "select"}, {"text", "Z"}}, 1, 0},
        {{{"action", "select"}, {"row", 40}}, 1, 0},
        {{{"action", "expand"}, {"row", 0}, {"expanded", false}}, 1, 1},
        {{{"action", "expand"}, {"text", "B"}, {"expanded", true}}, 1, 0},
        {{{"action", "expand"}, {"text", "A"}, {"expanded", "yes"}}, 1, 0},
        {{{"action", "scroll"}, {"firstVisible", 1}}, 1, 1},
        {{{"action", "scroll"}, {"firstVisible", "top"}}, 1, 0},
        {{{"action", "dance"}}, 0, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.request.dump());
        auto [known, request] = ask(tree, each.request);
        EXPECT_EQ(known, each.known);
        EXPECT_EQ(request.result, each.result);
    }
    // Selecting A.2.a opened its levels; closing A moved the selection to it.
    EXPECT_EQ(selectedTreeItem(tree), items["A"]);
    EXPECT_EQ(rows(tree), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(described(tree)["firstVisible"], 0) << "three rows fit: nothing to scroll";

    // The hit tests probe B's label, A's button, and a point one pixel below the three rows, which
    // hits nothing.
    TreeViewHitTest hit;
    hit.point = textOf(tree, items["B"]);
    EXPECT_EQ(TreeItemHandle(sendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<int64_t>(&hit))),
              items["B"]);
    EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);
    hit.point = buttonOf(tree, items["A"]);
    sendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<int64_t>(&hit));
    EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
    hit.point = {5, 3 * rowHeight() + 1};
    EXPECT_EQ(sendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<int64_t>(&hit)), 0);
    EXPECT_EQ(hit.flags, TVHT_NOWHERE);
}

} // namespace
