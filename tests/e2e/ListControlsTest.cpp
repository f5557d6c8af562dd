// The list view and tree view across processes: zento select, tap and key
// on the gallery's "Lists" page, as a script or a person without a browser
// would use them. What happened is read from the gallery's status line and
// from the controls' descriptions; input is posted, so every look polls
// with a bound.

#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/ScreenClient.h"

#include "support/ProgramRunner.h"
#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <thread>

using testing_support::builtProgram;
using testing_support::ProgramRunner;
using testing_support::runZento;
using testing_support::TempDevice;
using testing_support::ZentoRun;

namespace {

// The gallery's Lists panel and its three controls by id, as the tree reports them and as targets
// address them.
constexpr int kListsPanel = 503;
constexpr int kIndexList = 30;
constexpr int kCheckList = 31;
constexpr int kTree = 32;

// Each test starts its own gallery on a fresh temporary device and switches it to the Lists page.
// device is declared before runner because runner is built from device.root() and members
// initialise in declaration order.
class ListControls : public ::testing::Test {
protected:
    void SetUp() override {
        runner.start(builtProgram("zento-gallery"), {});
        ASSERT_TRUE(runner.waitForWindow(u"GALLERY"));
        ASSERT_EQ(zento({"menu", "Page", "Lists"}).exitCode, 0);
        ASSERT_EQ(statusAfter("page: Lists"), "page: Lists");
    }

    ZentoRun zento(const std::vector<std::string>& arguments) {
        return runZento(device, arguments);
    }

    nlohmann::json tree() {
        ZentoRun run = zento({"tree", "GALLERY"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(run.out, nullptr, false);
    }

    // Polls the gallery's tree until holds() says yes; the last tree seen.
    nlohmann::json treeWhen(const std::function<bool(const nlohmann::json&)>& holds) {
        // Up to 200 looks 10 ms apart, plus the time each zento run takes. The last tree is
        // returned even when holds() never said yes, so the caller's expectation fails on what was
        // actually seen.
        nlohmann::json seen;
        for (int attempt = 0; attempt < 200; ++attempt) {
            seen = tree();
            if (holds(seen))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen;
    }

    std::string statusAfter(const std::string& expected) {
        nlohmann::json seen = treeWhen(
            [&](const nlohmann::json& now) { return now["children"][0]["text"] == expected; });
        // Returns the text actually shown rather than a bool, so EXPECT_EQ prints the status that
        // was there when waiting ran out.
        return seen["children"][0]["text"];
    }

    static nlohmann::json control(const nlohmann::json& described, int id) {
        for (const auto& panel : described["children"])
            if (panel["id"] == kListsPanel)
                for (const auto& each : panel["children"])
                    if (each["id"] == id)
                        return each;
        // A null JSON value when the Lists panel or the id is not in the description.
        return nullptr;
    }

    static std::vector<std::string> rowTexts(const nlohmann::json& list) {
        std::vector<std::string> texts;
        for (const auto& row : list["rows"])
            texts.push_back(row["text"][0]);
        return texts;
    }

    static std::string target(int id) {
        // For example, target(30) gives "GALLERY/503/30".
        return "GALLERY/" + std::to_string(kListsPanel) + "/" + std::to_string(id);
    }

    TempDevice device;
    ProgramRunner runner{device.root()};
};

TEST_F(ListControls, SelectingTapsARowAndKeysMoveTheWindowOfEntriesAtItsEnds) {
    EXPECT_EQ(zento({"select", target(kIndexList), "Entry 03"}).exitCode, 0);
    EXPECT_EQ(statusAfter("index: Entry 03"), "index: Entry 03");
    // A number picks a zero-based row, so "5" selects the sixth row, Entry 06.
    EXPECT_EQ(zento({"select", target(kIndexList), "5"}).exitCode, 0);
    EXPECT_EQ(statusAfter("index: Entry 06"), "index: Entry 06");
    nlohmann::json list = control(tree(), kIndexList);
    EXPECT_EQ(list["focus"], true) << "a tap on a row gives the list the keys";
    EXPECT_EQ(list["rows"][5]["selected"], true);
    // Row 2 is Entry 03, shown with image 1.
    EXPECT_EQ(list["rows"][2]["image"], 1) << "an entry with several topics";

    // Down at the last row moves the window of entries one down each time.
    for (int step = 0; step < 3; ++step)
        EXPECT_EQ(zento({"key", "Down"}).exitCode, 0);
    // The list shows six rows, Entry 01 to 06, with Entry 06 selected on the last row. Three Downs
    // move the window three down to Entry 04–09 and keep the selection on the last row, Entry 09.
    list = control(treeWhen([](const nlohmann::json& now) {
                       return control(now, kIndexList)["rows"][0]["text"][0] == "Entry 04";
                   }),
                   kIndexList);
    EXPECT_EQ(rowTexts(list), (std::vector<std::string>{"Entry 04", "Entry 05", "Entry 06",
                                                        "Entry 07", "Entry 08", "Entry 09"}));
    EXPECT_EQ(list["rows"][5]["selected"], true);
    EXPECT_EQ(zento({"key", "Enter"}).exitCode, 0);
    EXPECT_EQ(statusAfter("index: open Entry 09"), "index: open Entry 09");

    EXPECT_EQ(zento({"key", "End"}).exitCode, 0);
    // End puts the last entry, Entry 40, on the bottom row and selects it.
    list = control(treeWhen([](const nlohmann::json& now) {
                       return control(now, kIndexList)["rows"][5]["text"][0] == "Entry 40";
                   }),
                   kIndexList);
    EXPECT_EQ(list["rows"][5]["selected"], true);
    EXPECT_EQ(zento({"key", "Up"}).exitCode, 0);
    // Home brings Entry 01 back to the top row after Up, whatever the window was.
    EXPECT_EQ(zento({"key", "Home"}).exitCode, 0);
    list = control(treeWhen([](const nlohmann::json& now) {
                       return control(now, kIndexList)["rows"][0]["text"][0] == "Entry 01";
                   }),
                   kIndexList);
    EXPECT_EQ(list["rows"][0]["selected"], true);

    // A typed character selects the entry nearest at or after it.
    EXPECT_EQ(zento({"type", "3"}).exitCode, 0);
    // A typed "3" selects Entry 30 and scrolls it to the top row.
    list = control(treeWhen([](const nlohmann::json& now) {
                       return control(now, kIndexList)["rows"][0]["text"][0] == "Entry 30";
                   }),
                   kIndexList);
    EXPECT_EQ(list["rows"][0]["selected"], true);
    EXPECT_EQ(zento({"type", "9"}).exitCode, 0);
    // Nothing is at or after "9", so the last entry is selected; it sits on the bottom row because
    // the list cannot scroll past its end.
    list = control(treeWhen([](const nlohmann::json& now) {
                       return control(now, kIndexList)["rows"][5]["selected"] == true;
                   }),
                   kIndexList);
    EXPECT_EQ(list["rows"][5]["text"][0], "Entry 40") << "past the last entry: the last";

    // An unknown row text makes zento exit 1 with a message naming the target.
    ZentoRun missing = zento({"select", target(kIndexList), "Entry 99"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "zento select: " + target(kIndexList) + " has no row or item Entry 99\n");
}

TEST_F(ListControls, TapsOnCheckBoxesCheckRowsUntilTheParentRefuses) {
    nlohmann::json list = control(tree(), kCheckList);
    ASSERT_EQ(list["checkboxes"], true);
    // The tap lands in the middle of the state column and, for row r, at r * rowHeight + rowHeight
    // / 2; with a 20-pixel row, row 3 is tapped at y = 70.
    int boxX = list["stateWidth"].get<int>() / 2;
    int rowHeight = list["rowHeight"];
    auto tapBox = [&](int row) {
        return zento({"tap", target(kCheckList), std::to_string(boxX),
                      std::to_string(row * rowHeight + rowHeight / 2)})
            .exitCode;
    };
    // Three boxes are checked, the fourth is refused with "at most 3", unchecking Aspirin frees a
    // place, and the same fourth row can then be checked.
    const std::pair<int, std::string> taps[] = {
        {0, "checks: Aspirin on"}, {1, "checks: Digoxin on"},  {2, "checks: Heparin on"},
        {3, "checks: at most 3"},  {0, "checks: Aspirin off"}, {3, "checks: Insulin on"},
    };
    for (const auto& [row, status] : taps) {
        SCOPED_TRACE(status);
        EXPECT_EQ(tapBox(row), 0);
        EXPECT_EQ(statusAfter(status), status);
    }
    list = control(tree(), kCheckList);
    std::vector<bool> checked;
    for (const auto& row : list["rows"]) {
        checked.push_back(row["checked"]);
        EXPECT_EQ(row["selected"], false) << "a tap on a box selects nothing";
    }
    // After the six taps rows 1 to 3 are checked, and every row stays unselected.
    EXPECT_EQ(checked, (std::vector<bool>{false, true, true, true, false, false}));
}

TEST_F(ListControls, TheTreeOpensLevelsSaysWhoSelectedAndOffersItsMenuWhenHeld) {
    EXPECT_EQ(zento({"select", target(kTree), "Drugs"}).exitCode, 0);
    // A zento select is reported as a mouse selection; Right opens Drugs and Down moves to its
    // first child, Aspirin, which is reported as a keyboard selection.
    EXPECT_EQ(statusAfter("tree: Drugs by mouse"), "tree: Drugs by mouse");
    EXPECT_EQ(zento({"key", "Right"}).exitCode, 0);
    EXPECT_EQ(zento({"key", "Down"}).exitCode, 0);
    EXPECT_EQ(statusAfter("tree: Aspirin by keyboard"), "tree: Aspirin by keyboard");

    // A tap on Cardiology's button fills and opens the level.
    nlohmann::json contents = control(tree(), kTree);
    int indent = contents["indent"];
    int rowHeight = contents["rowHeight"];
    // The tap is at half the indent and half a row height, which is the expand button of the top
    // row, Cardiology.
    EXPECT_EQ(
        zento({"tap", target(kTree), std::to_string(indent / 2), std::to_string(rowHeight / 2)})
            .exitCode,
        0);
    contents = control(treeWhen([](const nlohmann::json& now) {
                           return control(now, kTree)["items"][0]["expanded"] == true;
                       }),
                       kTree);
    // Cardiology now holds three topics; Drugs is the second top-level item, and its child Aspirin
    // keeps the selection from before.
    ASSERT_EQ(contents["items"][0]["items"].size(), 3u);
    EXPECT_EQ(contents["items"][0]["items"][1]["text"], "Heart failure");
    EXPECT_EQ(contents["items"][1]["items"][0]["selected"], true);

    // Held on Drugs (row 4: below Cardiology's three topics): the context
    // menu opens where the pen is, and its entry acts on the item held.
    nlohmann::json described = tree();
    contents = control(described, kTree);
    // Counted from the top of the tree, Cardiology is row 0, its three topics rows 1 to 3 and
    // Drugs row 4; subtracting firstVisible gives the row on screen. The pen goes indent + 6
    // pixels in from the control's left edge and to the middle of that row.
    int row = 4 - contents["firstVisible"].get<int>();
    platform::Point pen{contents["rect"][0].get<int>() + indent + 6,
                        contents["rect"][1].get<int>() + row * rowHeight + rowHeight / 2};
    platform::WindowHandle gallery = described["handle"];
    auto limit = std::chrono::seconds(10);
    // The pen is sent straight to the gallery's window rather than through zento, so it can stay
    // down until the menu appears; each send is bounded by limit.
    ASSERT_TRUE(
        platform::screen::sendInput(gallery, {platform::InputKind::PenDown, pen, 0}, limit));
    nlohmann::json withMenu = treeWhen([](const nlohmann::json& now) {
        // The menu appears only while the pen is held, so the tree is polled until the last popup
        // is a menu.
        return !now["popups"].empty() && now["popups"].back()["kind"] == "menu";
    });
    ASSERT_FALSE(withMenu["popups"].empty()) << "no menu after the pen was held";
    EXPECT_EQ(withMenu["popups"].back()["items"][0]["text"], "Jump to Topic");
    EXPECT_EQ(withMenu["popups"].back()["items"][1]["enabled"], true) << "Drugs has children";
    // The pen is lifted before the entry is chosen, and the selection stays on Aspirin.
    ASSERT_TRUE(platform::screen::sendInput(gallery, {platform::InputKind::PenUp, pen, 0}, limit));
    EXPECT_EQ(zento({"menu", "Jump to Topic"}).exitCode, 0);
    EXPECT_EQ(statusAfter("tree: jump to Drugs"), "tree: jump to Drugs");
    EXPECT_EQ(control(tree(), kTree)["items"][1]["items"][0]["selected"], true)
        << "holding does not move the selection";
}

} // namespace
