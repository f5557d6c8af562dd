// The toolbar control: buttons added, laid out and rebuilt, their states as
// the reader sets them (4, 6, 16), which taps become commands, and the
// pictures the screen fetches.

#include "platform/controls/Toolbar.h"
#include "platform/ControlRequest.h"
#include "platform/ImageList.h"
#include "platform/Messages.h"
#include "platform/WindowTree.h"

#include "ControlParent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace platform;
using testing_support::ControlParent;

namespace {

// Command ids of the buttons in kButtons; the tap tests read them back from WM_COMMAND and the
// state tests look buttons up by them. A ToolbarButton gives its image index first and its command
// second, as the TB_GETBUTTON check on Home's image 7 shows.
enum : int { kBack = 40035, kIndex = 40037, kHistory = 40040, kFit = 40123, kHome = 40142 };

// Back, Index, a separator, History greyed, Fit to Screen on (state 6),
// Home hidden, and a disabled button: 24 pixels a button, 8 the separator:
// 0 Back, 24 Index, 48 separator, 56 History, 80 Fit, 104 the disabled one.
const ToolbarButton kButtons[] = {
    {0, kBack, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0},
    {1, kIndex, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0},
    {4, kHistory, TBSTATE_INDETERMINATE, TBSTYLE_BUTTON, 0},
    {6, kFit, TBSTATE_ENABLED | TBSTATE_PRESSED, TBSTYLE_BUTTON, 0},
    {7, kHome, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_BUTTON, 0},
    {8, 40153, 0, TBSTYLE_BUTTON, 0},
};

// Every test starts from a fresh toolbar holding kButtons, as a child of a ControlParent whose
// told list records what the toolbar sends it.
class ToolbarTest : public testing::Test {
protected:
    void SetUp() override {
        // The 22-pixel height is the height each button rectangle is expected to have.
        toolbar = parent.make(kToolbarClass, 0, {10, 20, 220, 22});
        ASSERT_TRUE(addToolbarButtons(toolbar, kButtons));
    }

    // The tree is described anew on each call, so it shows the buttons as they are now; the
    // toolbar is the parent's first child.
    nlohmann::json buttons() { return (*describeTree(parent.window()))["children"][0]["buttons"]; }

    // Points are client coordinates. y 11 is the middle of the bar, so x alone picks the button,
    // and the down and the up at one point make the tap.
    void tap(int x, int y = 11) {
        sendMessage(toolbar, WM_LBUTTONDOWN, 1, pointParameter({x, y}));
        sendMessage(toolbar, WM_LBUTTONUP, 0, pointParameter({x, y}));
    }

    std::vector<int> commands() const {
        std::vector<int> ids;
        for (const auto& told : parent.told)
            if (told.message == WM_COMMAND)
                ids.push_back(told.id);
        return ids;
    }

    ControlParent parent;
    WindowHandle toolbar = 0;
};

TEST_F(ToolbarTest, ButtonsAreDescribedWithTheirStatesAndPlaces) {
    EXPECT_EQ(toolbarButtonCount(toolbar), 7);
    nlohmann::json described = buttons();
    ASSERT_EQ(described.size(), 7u);
    // A rect is {x, y, width, height} from the toolbar's corner. It is empty for hidden Home,
    // which takes no room, so the disabled button follows Fit at 80 + 24 = 104.
    struct Expected {
        int id;
        bool enabled, checked, hidden, greyed, separator;
        std::vector<int> rect;
    } expected[] = {
        {kBack, true, false, false, false, false, {0, 0, 24, 22}},
        {kIndex, true, false, false, false, false, {24, 0, 24, 22}},
        {0, true, false, false, false, true, {48, 0, 8, 22}},
        {kHistory, false, false, false, true, false, {56, 0, 24, 22}},
        {kFit, true, true, false, false, false, {80, 0, 24, 22}},
        {kHome, true, false, true, false, false, {}},
        {40153, false, false, false, false, false, {104, 0, 24, 22}},
    };
    // Described rectangles are in screen coordinates, so Index, at 24 in the bar, is expected at
    // origin.x + 24.
    Rect origin = screenRect(toolbar);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& button = described[i];
        EXPECT_EQ(button["id"], expected[i].id);
        EXPECT_EQ(button["enabled"], expected[i].enabled);
        EXPECT_EQ(button["checked"], expected[i].checked);
        EXPECT_EQ(button["hidden"], expected[i].hidden);
        // History's state is indeterminate alone, so it reads as greyed and not enabled; the last
        // button's state of 0 makes it neither.
        EXPECT_EQ(button["greyed"], expected[i].greyed);
        EXPECT_EQ(button["separator"], expected[i].separator);
        std::vector<int> rect = expected[i].rect;
        if (rect.empty())
            rect = {0, 0, 0, 0};
        else
            rect = {origin.x + rect[0], origin.y + rect[1], rect[2], rect[3]};
        EXPECT_EQ(button["rect"], nlohmann::json(rect));
        // No pointer is down, so nothing shows as pressed; Fit's pressed state flag is described
        // as checked instead.
        EXPECT_EQ(button["pressed"], false);
    }
    EXPECT_EQ(described[1]["image"], 1);
    EXPECT_EQ((*describeTree(parent.window()))["children"][0]["imageSize"],
              nlohmann::json({16, 16}));
}

TEST_F(ToolbarTest, StatesAreSetByCommandIdAndMissingIdsChangeNothing) {
    struct Case {
        const char* name;
        uint32_t message;
        int64_t id;
        int64_t value;
        int64_t answer;
        int stateAfter; // of that id, or of Back when the id is missing
    } cases[] = {
        {"fit off: state 4", TB_SETSTATE, kFit, TBSTATE_ENABLED, 1, TBSTATE_ENABLED},
        {"fit on: state 6", TB_SETSTATE, kFit, 6, 1, 6},
        {"history greyed: 16", TB_SETSTATE, kHistory, 16, 1, 16},
        {"history back: 4", TB_SETSTATE, kHistory, 4, 1, 4},
        {"disable", TB_ENABLEBUTTON, kBack, 0, 1, 0},
        {"enable", TB_ENABLEBUTTON, kBack, 1, 1, TBSTATE_ENABLED},
        {"check", TB_CHECKBUTTON, kIndex, 1, 1, TBSTATE_ENABLED | TBSTATE_CHECKED},
        {"uncheck", TB_CHECKBUTTON, kIndex, 0, 1, TBSTATE_ENABLED},
        {"show home", TB_HIDEBUTTON, kHome, 0, 1, TBSTATE_ENABLED},
        {"hide home", TB_HIDEBUTTON, kHome, 1, 1, TBSTATE_ENABLED | TBSTATE_HIDDEN},
        {"set a missing id", TB_SETSTATE, 99, 16, 0, TBSTATE_ENABLED},
        {"enable a missing id", TB_ENABLEBUTTON, 99, 0, 0, TBSTATE_ENABLED},
        {"hide a missing id", TB_HIDEBUTTON, 99, 1, 0, TBSTATE_ENABLED},
    };
    // The cases share one toolbar and run in order, so "enable" restores Back after "disable".
    // TB_SETSTATE replaces the whole state, while the other messages set or clear one flag.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(sendMessage(toolbar, test.message, test.id, test.value), test.answer);
        // When a case is refused, Back is read instead, to show that a missing id touches no other
        // button.
        int id = test.answer ? int(test.id) : kBack;
        EXPECT_EQ(toolbarButtonState(toolbar, id), test.stateAfter);
    }
    EXPECT_EQ(toolbarButtonState(toolbar, 99), -1);
    // The index counts from 0 and includes the separator, so Fit is 4.
    EXPECT_EQ(sendMessage(toolbar, TB_COMMANDTOINDEX, kFit, 0), 4);
    EXPECT_EQ(sendMessage(toolbar, TB_COMMANDTOINDEX, 99, 0), -1);
}

TEST_F(ToolbarTest, OnlyShownEnabledButtonsThatAreNotGreyedTakeTaps) {
    struct Case {
        const char* name;
        int x;
        std::vector<int> commands;
    } cases[] = {
        {"Back", 12, {kBack}},
        {"Index", 40, {kIndex}},
        {"separator", 50, {}},
        {"History greyed", 60, {}},
        {"Fit to Screen shown on", 90, {kFit}},
        {"disabled", 110, {}},
        {"past the buttons", 200, {}},
    };
    // Buttons are 24 wide and the separator 8: Back spans 0-24, Index 24-48, the separator 48-56,
    // History 56-80, Fit 80-104 and the disabled one 104-128; 200 is past them all.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        parent.told.clear();
        tap(test.x);
        EXPECT_EQ(commands(), test.commands);
        // No mouse capture outlasts the up, whether or not a button took the tap.
        EXPECT_EQ(captureWindow(), 0u);
    }

    // Shown again, Home takes the place after Fit and moves the rest on.
    hideToolbarButton(toolbar, kHome, false);
    parent.told.clear();
    // Home now spans 104-128 and pushes the disabled button to 128-152, so only the tap at 110
    // sends a command.
    tap(110);
    tap(130);
    EXPECT_EQ(commands(), std::vector<int>{kHome});
}

TEST_F(ToolbarTest, APressShowsUntilLiftedAndLiftingElsewhereIsNoTap) {
    sendMessage(toolbar, WM_LBUTTONDOWN, 1, pointParameter({12, 11}));
    EXPECT_EQ(buttons()[0]["pressed"], true);
    EXPECT_EQ(buttons()[0]["checked"], false) << "a press is not a state";
    sendMessage(toolbar, WM_MOUSEMOVE, 1, pointParameter({40, 11}));
    EXPECT_EQ(buttons()[0]["pressed"], false);
    // The down and the up fell on different buttons, so neither one sends a command.
    sendMessage(toolbar, WM_LBUTTONUP, 0, pointParameter({40, 11}));
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(toolbarButtonState(toolbar, kBack), int(TBSTATE_ENABLED));
}

TEST_F(ToolbarTest, ACheckStyleButtonFlipsItsCheckOnEachTap) {
    ToolbarButton check{9, 555, TBSTATE_ENABLED, TBSTYLE_CHECK, 0};
    // The button is inserted at index 0, ahead of Back, so x 12 now falls on it.
    ASSERT_TRUE(sendMessage(toolbar, TB_INSERTBUTTON, 0, reinterpret_cast<int64_t>(&check)));
    tap(12);
    EXPECT_EQ(toolbarButtonState(toolbar, 555), int(TBSTATE_ENABLED | TBSTATE_CHECKED));
    tap(12);
    EXPECT_EQ(toolbarButtonState(toolbar, 555), int(TBSTATE_ENABLED));
    // Each tap both flips the check and sends the command.
    EXPECT_EQ(commands(), (std::vector<int>{555, 555}));
}

TEST_F(ToolbarTest, RebuildingReplacesEveryButtonAndBadIndexesChangeNothing) {
    const ToolbarButton rebuilt[] = {
        {0, kBack, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0},
        {7, kHome, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0},
    };
    // Home is shown here because its new state lacks the hidden flag.
    ASSERT_TRUE(setToolbarButtons(toolbar, rebuilt));
    EXPECT_EQ(toolbarButtonCount(toolbar), 2);
    EXPECT_EQ(buttons()[1]["id"], kHome);

    ToolbarButton extra{3, 1, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0};
    struct Case {
        const char* name;
        uint32_t message;
        int64_t wParam;
        const ToolbarButton* buttons;
    } refused[] = {
        {"delete past the end", TB_DELETEBUTTON, 2, nullptr},
        {"delete a negative index", TB_DELETEBUTTON, -1, nullptr},
        {"insert past the end", TB_INSERTBUTTON, 3, &extra},
        {"insert nothing", TB_INSERTBUTTON, 0, nullptr},
        {"add a negative count", TB_ADDBUTTONS, -1, &extra},
        {"add from no array", TB_ADDBUTTONS, 2, nullptr},
    };
    // With two buttons, deleting at index 2 and inserting at index 3 are both past the end; every
    // refusal answers 0 and keeps the count.
    for (const Case& test : refused) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(sendMessage(toolbar, test.message, test.wParam,
                              reinterpret_cast<int64_t>(test.buttons)),
                  0);
        EXPECT_EQ(toolbarButtonCount(toolbar), 2);
    }
    ToolbarButton read;
    EXPECT_TRUE(sendMessage(toolbar, TB_GETBUTTON, 1, reinterpret_cast<int64_t>(&read)));
    EXPECT_EQ(read.command, kHome);
    EXPECT_EQ(read.image, 7);
    // Index 2 is past the end, and a null pointer gives the copy nowhere to go.
    EXPECT_FALSE(sendMessage(toolbar, TB_GETBUTTON, 2, reinterpret_cast<int64_t>(&read)));
    EXPECT_FALSE(sendMessage(toolbar, TB_GETBUTTON, 0, 0));
}

TEST_F(ToolbarTest, TheScreenFetchesPicturesOfItsImageList) {
    ImageListHandle images = createImageList(16, 16);
    // The bytes are RGBA: red and alpha are 255 in every pixel, while the first image added stays
    // all zero.
    Bitmap red{16, 16, std::vector<uint8_t>(16 * 16 * 4, 0)};
    for (size_t i = 0; i < red.rgba.size(); i += 4) {
        red.rgba[i] = 255;
        red.rgba[i + 3] = 255;
    }
    addImage(images, Bitmap{16, 16, std::vector<uint8_t>(16 * 16 * 4, 0)});
    addImage(images, red);
    // The call answers the list it replaces, which is 0 since none was set.
    EXPECT_EQ(setToolbarImageList(toolbar, images), 0u);
    EXPECT_EQ(sendMessage(toolbar, TB_GETIMAGELIST, 0, 0), int64_t(images));

    // sendMessage answers whether the toolbar knows the action; the toolbar fills in the request's
    // result and reply.
    auto ask = [&](nlohmann::json arguments) {
        ControlRequest request{arguments["action"], arguments, {}, 0, {}};
        int64_t known =
            sendMessage(toolbar, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&request));
        return std::make_pair(known, request);
    };
    auto [known, picture] = ask({{"action", "image"}, {"index", 1}});
    EXPECT_EQ(known, 1);
    EXPECT_EQ(picture.result, 1);
    // The reply is 8 header bytes plus 16 x 16 x 4 = 1024 pixel bytes.
    ASSERT_EQ(picture.reply.size(), 8u + 16 * 16 * 4);
    EXPECT_EQ(picture.reply[0], std::byte(16));
    EXPECT_EQ(picture.reply[4], std::byte(16));
    // The first pixel reads red 255 and green 0, so index 1 is the red image and not the all-zero
    // first one.
    EXPECT_EQ(picture.reply[8], std::byte(255)) << "red";
    EXPECT_EQ(picture.reply[9], std::byte(0));

    // These requests give an index past the two images, a negative one, one that is not a number
    // and none at all; each is a known action that fails with no reply.
    for (nlohmann::json missing : {nlohmann::json{{"action", "image"}, {"index", 2}},
                                   nlohmann::json{{"action", "image"}, {"index", -1}},
                                   nlohmann::json{{"action", "image"}, {"index", "one"}},
                                   nlohmann::json{{"action", "image"}}}) {
        SCOPED_TRACE(missing.dump());
        auto [answered, request] = ask(missing);
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(request.result, 0);
        EXPECT_TRUE(request.reply.empty());
    }
    EXPECT_EQ(ask({{"action", "select"}, {"row", 0}}).first, 0) << "a toolbar has no rows";
    destroyImageList(images);
}

TEST_F(ToolbarTest, AutoSizeSpansTheTopOfTheParent) {
    // TB_AUTOSIZE moves the bar from 10,20 to the parent's top left, as wide as the parent and one
    // button high.
    sendMessage(toolbar, TB_AUTOSIZE, 0, 0);
    Rect placed = windowRect(toolbar);
    EXPECT_EQ(placed, (Rect{0, 0, windowRect(parent.window()).width, 22}));
}

} // namespace
