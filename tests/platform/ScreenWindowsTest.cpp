// The window system the device's screen shows, in one process: menus and
// tracking them, the menu bar, dialogs and their keys, message boxes shown
// on the screen, input routing (pop-ups first, disabled windows, capture,
// double taps, the Back key), painting by invalidation, and the tree
// description with its display lists. What happens inside a modal loop is
// driven by actions posted before it starts, as the screen's requests would
// arrive while it runs.

#include "platform/Dialog.h"
#include "platform/DisplayList.h"
#include "platform/Input.h"
#include "platform/Menu.h"
#include "platform/MenuBar.h"
#include "platform/MessageBox.h"
#include "platform/Paint.h"
#include "platform/ScreenLayout.h"
#include "platform/WindowTree.h"
#include "platform/controls/Button.h"
#include "platform/controls/Notify.h"
#include "platform/controls/Static.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <functional>

using namespace platform;

namespace {

// A message id above WM_USER that the test class's procedure takes as the cue to run the next
// queued action.
constexpr uint32_t kRunAction = WM_USER + 50;

// A top-level window that logs what it gets and runs queued actions when
// kRunAction reaches it (posted, so that they run inside whatever loop is
// running then).
class ScreenWindowsTest : public testing::Test {
protected:
    // One message the test window received, kept for later checks. WM_PAINT is never logged.
    struct Logged {
        uint32_t id;
        int64_t wParam;
        int64_t lParam;
    };

    // The procedure captures this fixture, so each test registers its own class name rather than
    // reusing one whose procedure points at an earlier fixture. The counter is static across
    // tests, so the first SetUp gives SCREENTESTA and the third SCREENTESTC.
    void SetUp() override {
        static int classes = 0;
        m_class = u"SCREENTEST" + std::u16string(1, char16_t(u'A' + classes++));
        registerWindowClass(
            {m_class,
             [this](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
                 // Runs one action per kRunAction message. later() posts one message per action,
                 // so each action runs in whatever loop takes that message, for example inside
                 // trackPopupMenu or dialogBox. A kRunAction arriving with an empty queue falls
                 // through and is logged.
                 if (id == kRunAction && !m_actions.empty()) {
                     auto action = std::move(m_actions.front());
                     m_actions.pop_front();
                     action();
                     return 0;
                 }
                 // Keeping WM_PAINT out makes the logged counts depend only on input and commands.
                 if (id != WM_PAINT)
                     m_log.push_back({id, wParam, lParam});
                 return defaultWindowProcedure(window, id, wParam, lParam);
             }});
        m_window = createWindow({m_class, u"Screen Test", WS_VISIBLE});
        ASSERT_NE(m_window, 0u);
    }

    // Remaining messages are taken off the queue without being dispatched, so nothing queued by
    // this test reaches a later one.
    void TearDown() override {
        destroyWindow(m_window);
        Message leftover;
        while (peekMessage(leftover)) {
        }
    }

    // Queues an action to run when the loop next takes a message.
    void later(std::function<void()> action) {
        // The action is queued before its message is posted, so the procedure always finds it.
        m_actions.push_back(std::move(action));
        postMessage(m_window, kRunAction, 0, 0);
    }

    // Dispatches until the queue is empty, painting included.
    void pump() {
        Message message;
        while (peekMessage(message))
            dispatchMessage(message);
    }

    // Returns the log entries with this id, in the order they arrived.
    std::vector<Logged> logged(uint32_t id) const {
        std::vector<Logged> found;
        for (const Logged& entry : m_log)
            if (entry.id == id)
                found.push_back(entry);
        return found;
    }

    // Creates a visible child of the test window with the given id and extra style.
    WindowHandle child(const char16_t* className, int id, uint32_t style, Rect rect,
                       const char16_t* text = u"") {
        WindowCreation creation{className, text, WS_CHILD | WS_VISIBLE | style, rect, m_window, id};
        return createWindow(creation);
    }

    testing_support::TempDevice m_device;
    std::u16string m_class;
    WindowHandle m_window = 0;
    std::deque<std::function<void()>> m_actions;
    std::vector<Logged> m_log;
};

// Entries can be addressed by command or by position, and a lookup by command also searches
// sub-menus.
TEST(Menus, EntriesAreNamedByCommandOrPositionAndMissingOnesChangeNothing) {
    MenuHandle sizes = createPopupMenu();
    MenuHandle options = createPopupMenu();
    ASSERT_TRUE(appendMenu(sizes, MF_STRING | MF_CHECKED, 11, u"Large"));
    ASSERT_TRUE(appendMenu(sizes, MF_STRING, 12, u"Small"));
    ASSERT_TRUE(appendMenu(options, MF_STRING, 1, u"Back"));
    ASSERT_TRUE(appendMenu(options, MF_POPUP, sizes, u"Text Size"));
    // Position 0 puts First at the front. The MF_BYCOMMAND insert goes before the entry whose
    // command is 1, which is Back. The menu becomes First, Before Back, Back, Text Size: a count
    // of 4, with ids 2 and 3 at positions 0 and 1.
    ASSERT_TRUE(insertMenu(options, 0, MF_BYPOSITION | MF_STRING, 2, u"First"));
    ASSERT_TRUE(insertMenu(options, 1, MF_BYCOMMAND | MF_STRING, 3, u"Before Back"));
    EXPECT_EQ(menuItemCount(options), 4);
    EXPECT_EQ(menuItemId(options, 0), 2u);
    EXPECT_EQ(menuItemId(options, 1), 3u);
    EXPECT_EQ(menuItemId(options, 3), 0xFFFFFFFFu) << "a sub-menu has no command";
    EXPECT_EQ(subMenu(options, 3), sizes);

    // By command, entries of sub-menus are found too.
    EXPECT_EQ(checkMenuItem(options, 11, MF_BYCOMMAND | MF_UNCHECKED), int(MF_CHECKED));
    EXPECT_EQ(checkMenuItem(options, 12, MF_BYCOMMAND | MF_CHECKED), int(MF_UNCHECKED));
    EXPECT_EQ(enableMenuItem(options, 12, MF_BYCOMMAND | MF_GRAYED), 0);
    // Position 1 of sizes is Small (12), which is now both checked and greyed.
    EXPECT_EQ(menuItemState(sizes, 1, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED),
              int(MF_CHECKED | MF_GRAYED));
    EXPECT_TRUE(modifyMenu(options, 1, MF_BYCOMMAND | MF_STRING, 1, u"Go Back"));
    EXPECT_EQ(menuItemText(options, 1, MF_BYCOMMAND), u"Go Back");

    // Each case must report failure (-1, false or 0). The count check after the loop shows that
    // none of them changed the menu. Position 4 is one past the last entry.
    struct Missing {
        const char* what;
        std::function<bool()> call;
    } missing[] = {
        {"check", [&] { return checkMenuItem(options, 99, MF_BYCOMMAND) == -1; }},
        {"enable", [&] { return enableMenuItem(options, 9, MF_BYPOSITION) == -1; }},
        {"remove", [&] { return !removeMenu(options, 4, MF_BYPOSITION); }},
        {"modify", [&] { return !modifyMenu(options, 77, MF_BYCOMMAND, 1, u"x"); }},
        {"text", [&] { return !menuItemText(options, 77, MF_BYCOMMAND); }},
        {"sub-menu of a command", [&] { return subMenu(options, 0) == 0; }},
        {"position below zero", [&] { return menuItemId(options, -1) == 0xFFFFFFFFu; }},
        {"a menu inside itself", [&] { return !appendMenu(options, MF_POPUP, options, u"x"); }},
        {"no such sub-menu", [&] { return !appendMenu(options, MF_POPUP, 999999, u"x"); }},
    };
    for (const auto& each : missing)
        EXPECT_TRUE(each.call()) << each.what;
    EXPECT_EQ(menuItemCount(options), 4);

    // Removing keeps the sub-menu, deleting destroys it.
    ASSERT_TRUE(removeMenu(options, 3, MF_BYPOSITION));
    EXPECT_TRUE(isMenu(sizes));
    ASSERT_TRUE(appendMenu(options, MF_POPUP, sizes, u"Text Size"));
    ASSERT_TRUE(deleteMenu(options, 3, MF_BYPOSITION));
    EXPECT_FALSE(isMenu(sizes));
    EXPECT_TRUE(destroyMenu(options));
    EXPECT_FALSE(destroyMenu(options));
}

TEST_F(ScreenWindowsTest, TrackedMenusAreInitialisedShownAndChosenFrom) {
    MenuHandle sizes = createPopupMenu();
    appendMenu(sizes, MF_STRING, 11, u"Large");
    appendMenu(sizes, MF_STRING | MF_GRAYED, 12, u"Small");
    MenuHandle options = createPopupMenu();
    appendMenu(options, MF_STRING, 1, u"Back");
    appendMenu(options, MF_POPUP, sizes, u"Text Size");

    nlohmann::json shown;
    // Runs inside trackPopupMenu's loop while the menu is open, so the tree description lists it
    // as a pop-up.
    later([&] {
        shown = *describeTree(m_window);
        // Greyed and unknown entries are refused. Choosing 11, which lives in the sub-menu, ends
        // tracking, and TPM_RETURNCMD makes trackPopupMenu return it.
        EXPECT_FALSE(chooseOpenMenu(m_window, 12)) << "a greyed entry";
        EXPECT_FALSE(chooseOpenMenu(m_window, 77)) << "no such entry";
        EXPECT_TRUE(chooseOpenMenu(m_window, 11));
    });
    EXPECT_EQ(trackPopupMenu(options, TPM_RETURNCMD, {10, 20}, m_window), 11u);
    ASSERT_EQ(shown["popups"].size(), 1u);
    const auto& menu = shown["popups"][0];
    EXPECT_EQ(menu["kind"], "menu");
    // items[1] is the Text Size sub-menu, and its items[1] is the greyed Small entry.
    EXPECT_EQ(menu["items"][1]["items"][1]["enabled"], false);
    EXPECT_EQ(menu["rect"][0], 10);
    EXPECT_TRUE(describeTree(m_window)->at("popups").empty()) << "the menu closes";

    // The owner was asked to prepare the menu and each sub-menu first.
    auto inits = logged(WM_INITMENUPOPUP);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(uint64_t(inits[0].wParam), options);
    EXPECT_EQ(uint64_t(inits[1].wParam), sizes);

    // Without TPM_RETURNCMD the choice is posted as WM_COMMAND; closing
    // chooses nothing.
    later([&] { chooseOpenMenu(m_window, 1); });
    // Here the chosen command is both returned and posted. The pump that follows delivers it as
    // WM_COMMAND with wParam 1.
    EXPECT_EQ(trackPopupMenu(options, 0, {0, 0}, m_window), 1u);
    pump();
    ASSERT_EQ(logged(WM_COMMAND).size(), 1u);
    EXPECT_EQ(logged(WM_COMMAND)[0].wParam, 1);
    // Choosing 0 closes the menu, and trackPopupMenu returns 0.
    later([&] { chooseOpenMenu(m_window, 0); });
    EXPECT_EQ(trackPopupMenu(options, TPM_RETURNCMD, {0, 0}, m_window), 0u);
    destroyMenu(options);
}

TEST_F(ScreenWindowsTest, OwnerDrawnEntriesAreMeasuredAndDrawnByTheOwner) {
    static const char16_t kOwnerClass[] = u"OWNERDRAWS";
    registerWindowClass(
        {kOwnerClass,
         [](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
             // Every entry is measured as 100 by 18 pixels.
             if (id == WM_MEASUREITEM) {
                 auto* measure = reinterpret_cast<MeasureItem*>(lParam);
                 measure->width = 100;
                 measure->height = 18;
                 return 1;
             }
             if (id == WM_DRAWITEM) {
                 auto* draw = reinterpret_cast<DrawItem*>(lParam);
                 // The selected look fills dark blue, the normal look fills white, and both draw
                 // the entry's itemData as text.
                 bool selected = draw->state & ODS_SELECTED;
                 draw->canvas->fillRect(draw->rect, selected ? rgb(0, 0, 128) : rgb(255, 255, 255));
                 draw->canvas->drawText(draw->rect, draw->itemData, TextFont{}, rgb(153, 0, 0));
                 return 1;
             }
             return defaultWindowProcedure(window, id, wParam, lParam);
         }});
    // The menu is tracked for this child, so the measure and draw requests go to its class, not to
    // the test window.
    WindowHandle owner = child(kOwnerClass, 5, 0, {0, 0, 10, 10});
    MenuHandle menu = createPopupMenu();
    appendMenu(menu, MF_OWNERDRAW, 3001, u"Aspirin");
    nlohmann::json shown;
    later([&] {
        shown = *describeTree(m_window);
        chooseOpenMenu(m_window, 0);
    });
    trackPopupMenu(menu, TPM_RETURNCMD, {0, 0}, owner);
    // The description holds both looks as display lists. rgb(0, 0, 128) appears as #000080 and
    // rgb(153, 0, 0) as #990000. commands[1] is the text drawn after the fill.
    const auto& item = shown["popups"][0]["items"][0];
    EXPECT_EQ(item["ownerDrawn"]["width"], 100);
    EXPECT_EQ(item["ownerDrawn"]["selected"]["commands"][0]["color"], "#000080");
    EXPECT_EQ(item["ownerDrawn"]["normal"]["commands"][1]["text"], "Aspirin");
    EXPECT_EQ(item["ownerDrawn"]["normal"]["commands"][1]["color"], "#990000");
    destroyMenu(menu);
}

TEST_F(ScreenWindowsTest, MenuBarKeysSendCommandsOpenMenusAndMayTakeTheBackKey) {
    MenuHandle options = createPopupMenu();
    appendMenu(options, MF_STRING, 40004, u"Quit");
    // Two keys: Options opens the options menu, and Done sends command 40203.
    WindowHandle bar =
        createMenuBar(m_window, 318, {{u"Options", 1, options}, {u"Done", 40203, 0}});
    ASSERT_NE(bar, 0u);
    // shownMenuBar reports a bar only once it is shown.
    EXPECT_FALSE(isWindowVisible(bar)) << "bars are made hidden";
    EXPECT_EQ(shownMenuBar(m_window), 0u);
    showWindow(bar, ShowCommand::Show);
    EXPECT_EQ(shownMenuBar(m_window), bar);
    // The query with lParam 1, the Options key's id, returns the options menu.
    EXPECT_EQ(uint64_t(sendMessage(bar, SHCMBM_GETSUBMENU, 0, 1)), options);

    Rect band = screenLayout().menuBand;
    EXPECT_EQ(screenRect(bar), band) << "the bar lies in the band below its window";
    // Three quarters of the band's width falls on the second key, Done. For a band 240 wide at x
    // 0, the point's x is 180.
    Point done{band.x + band.width * 3 / 4, band.y + band.height / 2};
    EXPECT_EQ(windowAtPoint(m_window, done), bar);
    // A press and release on Done gives exactly one WM_COMMAND, carrying 40203.
    deliverInput(m_window, {InputKind::PenDown, done, 0});
    deliverInput(m_window, {InputKind::PenUp, done, 0});
    pump();
    ASSERT_EQ(logged(WM_COMMAND).size(), 1u);
    EXPECT_EQ(logged(WM_COMMAND)[0].wParam, 40203);

    // lParam 0 disables key 40203, and a release on it afterwards sends nothing.
    sendMessage(bar, TB_ENABLEBUTTON, 40203, 0);
    deliverInput(m_window, {InputKind::PenUp, done, 0});
    pump();
    EXPECT_EQ(logged(WM_COMMAND).size(), 1u) << "a disabled key does nothing";

    // The Back key: Escape to the focus, until the bar overrides it.
    deliverInput(m_window, {InputKind::Back, {}, 0});
    pump();
    EXPECT_TRUE(logged(WM_HOTKEY).empty());
    EXPECT_EQ(logged(WM_KEYDOWN).at(0).wParam, VK_ESCAPE);
    sendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, 0);
    deliverInput(m_window, {InputKind::Back, {}, 0});
    pump();
    ASSERT_EQ(logged(WM_HOTKEY).size(), 1u);
    EXPECT_EQ(logged(WM_HOTKEY)[0].lParam >> 16, VK_TBACK);
    // Destroying the bar also destroys the options menu.
    destroyWindow(bar);
    EXPECT_FALSE(isMenu(options)) << "a bar owns its menus";
}

TEST_F(ScreenWindowsTest, PenInputGoesToTheTopmostWindowUnderItAndKeysToTheFocus) {
    // over overlaps the lower right of under. hidden covers the top-left corner but is hidden, so
    // taps there reach under.
    WindowHandle under = child(kStaticClass, 1, 0, {0, 0, 100, 100});
    WindowHandle over = child(kStaticClass, 2, 0, {50, 50, 100, 100});
    WindowHandle hidden = child(kStaticClass, 3, 0, {0, 0, 40, 40});
    showWindow(hidden, ShowCommand::Hide);
    pump();
    Rect top = screenRect(m_window);
    // Turns a point relative to the window into screen coordinates by adding the window's origin.
    auto at = [&](int x, int y) { return windowAtPoint(m_window, {top.x + x, top.y + y}); };
    struct Case {
        const char* where;
        Point point;
        WindowHandle expected;
    } cases[] = {
        {"only the first", {10, 10}, under},
        {"both: the later sibling is on top", {60, 60}, over},
        {"outside both", {200, 10}, m_window},
        {"outside the window", {-5, -5}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(c.point.x, c.point.y), c.expected) << c.where;

    // A second tap in the same place soon after is a double tap; client
    // coordinates are the window's own.
    deliverInput(m_window, {InputKind::PenDown, {top.x + 60, top.y + 70}, 0});
    deliverInput(m_window, {InputKind::PenUp, {top.x + 60, top.y + 70}, 0});
    deliverInput(m_window, {InputKind::PenDown, {top.x + 61, top.y + 70}, 0});
    std::vector<Message> taken;
    Message message;
    // Messages are taken without being dispatched, so their order and targets can be checked.
    while (peekMessage(message))
        taken.push_back(message);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].window, over);
    EXPECT_EQ(taken[0].id, WM_LBUTTONDOWN);
    EXPECT_EQ(parameterPoint(taken[0].lParam), (Point{10, 20}));
    EXPECT_EQ(taken[2].id, WM_LBUTTONDBLCLK);

    // A disabled window takes the tap and passes nothing on.
    enableWindow(over, false);
    // deliverInput reports the tap as taken, yet nothing is queued.
    EXPECT_TRUE(deliverInput(m_window, {InputKind::PenDown, {top.x + 60, top.y + 60}, 0}));
    EXPECT_FALSE(peekMessage(message));

    // Keys go to the focused window of this window, else to the window.
    setFocus(under);
    deliverInput(m_window, {InputKind::KeyDown, {}, VK_DOWN});
    // The character U+00E9 reaches the focus as WM_CHAR with wParam 0xE9.
    deliverInput(m_window, {InputKind::Character, {}, u'\u00E9'});
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.window, under);
    EXPECT_EQ(message.id, WM_KEYDOWN);
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.id, WM_CHAR);
    EXPECT_EQ(message.wParam, 0xE9);
    // With no focus, keys go to the window itself.
    setFocus(0);
    deliverInput(m_window, {InputKind::KeyDown, {}, VK_UP});
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.window, m_window);
}

// Ends the dialog with the control id of any WM_COMMAND, so dialogBox returns the id of the
// pressed button. Other messages are left unhandled.
bool closeOnCommand(WindowHandle dialog, uint32_t message, int64_t wParam, int64_t) {
    if (message == WM_COMMAND) {
        endDialog(dialog, commandControlId(wParam));
        return true;
    }
    return false;
}

TEST_F(ScreenWindowsTest, DialogsPlaceTheirControlsAndTakeTabEnterAndEscape) {
    DialogTemplate dialog;
    dialog.title = u"Test";
    dialog.place = DialogPlace::Centered;
    dialog.units = {0, 0, 100, 60};
    dialog.items = {
        {kStaticClass, u"Label", 10, {4, 4, 80, 8}},
        {kButtonClass, u"First", 11, {4, 16, 40, 12}, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {kButtonClass, u"Second", 12, {48, 16, 40, 12}, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    // Converts the first button's rectangle from dialog units to pixels. Its 40 units of width
    // come out wider than 40 pixels.
    Rect first = dialogUnitsToPixels({4, 16, 40, 12});
    EXPECT_GT(first.width, 40) << "a dialog unit is a quarter of a character";

    // Focus starts on First (11), the first tab stop. One Tab moves it to Second (12), and two
    // Tabs wrap back to First. Enter presses Second because it is BS_DEFPUSHBUTTON.
    struct Case {
        const char* keys;
        std::vector<uint32_t> keyDowns;
        int64_t result;
    } cases[] = {
        {"Enter presses the default button", {VK_RETURN}, 12},
        {"Escape cancels", {VK_ESCAPE}, IDCANCEL},
        {"Space presses the focused one", {VK_SPACE}, 11},
        {"Tab moves on", {VK_TAB, VK_SPACE}, 12},
        {"Tab wraps around", {VK_TAB, VK_TAB, VK_SPACE}, 11},
    };
    for (const auto& c : cases) {
        // The action captures c by reference and runs before this iteration's dialogBox returns,
        // so c is still valid when it runs.
        later([&] {
            WindowHandle shown = ownedPopups(m_window).at(0);
            EXPECT_FALSE(isWindowEnabled(m_window)) << "a modal dialog's owner waits";
            EXPECT_EQ(focusWindow(), dialogItem(shown, 11)) << "the first tab stop has the focus";
            // As the loop would hand each key to the focus of its moment.
            for (uint32_t key : c.keyDowns)
                dispatchMessage({focusWindow(), WM_KEYDOWN, key, 1});
        });
        // After each case the owner is enabled again and no pop-up remains.
        EXPECT_EQ(dialogBox(dialog, m_window, closeOnCommand), c.result) << c.keys;
        EXPECT_TRUE(isWindowEnabled(m_window)) << c.keys;
        EXPECT_TRUE(ownedPopups(m_window).empty()) << c.keys;
    }

    // The screen presses a button of the dialog by its id.
    later([&] { sendMessage(ownedPopups(m_window).at(0), WM_ANSWERPOPUP, IDOK, 0); });
    EXPECT_EQ(dialogBox(dialog, m_window, closeOnCommand), IDOK);
}

TEST_F(ScreenWindowsTest, MessageBoxesOnTheScreenWaitForTheirAnswer) {
    // The environment setting applies to every case and is removed after the loop.
    setenv("ZENTO_ANSWERS", "wait", 1);
    struct Case {
        const char* how;
        std::function<void(WindowHandle box)> answer;
        uint32_t type;
        int expected;
    } cases[] = {
        {"the screen answers", [](WindowHandle box) { sendMessage(box, WM_ANSWERPOPUP, IDNO, 0); },
         MB_YESNO, IDNO},
        {"Enter takes the default",
         [](WindowHandle box) { postMessage(box, WM_KEYDOWN, VK_RETURN, 1); },
         MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"Escape cancels", [](WindowHandle box) { postMessage(box, WM_KEYDOWN, VK_ESCAPE, 1); },
         MB_YESNOCANCEL, IDCANCEL},
        {"closing an OK box is OK", [](WindowHandle box) { postMessage(box, WM_CLOSE, 0, 0); },
         MB_OK, IDOK},
    };
    for (const auto& c : cases) {
        nlohmann::json shown;
        later([&] {
            shown = *describeTree(m_window);
            WindowHandle box = ownedPopups(m_window).at(0);
            // IDRETRY is not one of the box's buttons, so the send answers 0 and the box stays
            // open for the real answer.
            EXPECT_EQ(sendMessage(box, WM_ANSWERPOPUP, IDRETRY, 0), 0) << "not one of its buttons";
            c.answer(box);
        });
        // MB_DEFBUTTON2 makes No the default of a Yes/No box, so Enter gives IDNO. Closing an OK
        // box gives IDOK. The owner shows as disabled while the box is up.
        EXPECT_EQ(messageBox(m_window, u"Delete the note?", u"Notes", c.type), c.expected) << c.how;
        ASSERT_EQ(shown["popups"].size(), 1u) << c.how;
        EXPECT_EQ(shown["popups"][0]["kind"], "box");
        EXPECT_EQ(shown["popups"][0]["text"], "Delete the note?");
        EXPECT_EQ(shown["enabled"], false) << c.how;
    }
    unsetenv("ZENTO_ANSWERS");
}

TEST_F(ScreenWindowsTest, PaintingHappensWhenIdleAndReplacesTheDisplayList) {
    static const char16_t kPainterClass[] = u"PAINTER";
    // The count lives in a static that the capture-free procedure can reach.
    static int paints = 0;
    registerWindowClass(
        {kPainterClass,
         [](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
             if (id != WM_PAINT)
                 return defaultWindowProcedure(window, id, wParam, lParam);
             ++paints;
             PaintContext paint(window);
             paint.fillRect(paint.clientRect(), rgb(1, 2, 3));
             paint.frameRect({1, 1, 5, 5}, rgb(255, 0, 0), 2);
             paint.line({0, 0}, {9, 9}, rgb(0, 255, 0));
             paint.polyline({{0, 0}, {1, 2}, {3, 4}}, rgb(0, 0, 255));
             paint.drawTextOpaque({0, 0, 20, 10}, u"Hi", TextFont{u"Arial", 9, true},
                                  rgb(153, 0, 0), rgb(255, 255, 255),
                                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
             paint.drawBitmap({0, 0, 2, 1}, std::make_shared<const Bitmap>(
                                                Bitmap{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}}));
             return 0;
         }});
    WindowHandle painter = child(kPainterClass, 7, 0, {0, 0, 30, 20});
    // Reset after creation so only the paints that pump() triggers are counted.
    paints = 0;
    pump();
    EXPECT_EQ(paints, 1) << "a new window paints once the loop is idle";
    // Two invalidations are merged into one mark. The posted message is handed out before any
    // painting happens.
    invalidate(painter);
    invalidate(painter);
    postMessage(m_window, WM_USER + 9, 0, 0);
    Message message;
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.id, WM_USER + 9) << "posted messages come before painting";
    pump();
    EXPECT_EQ(paints, 2) << "marks made twice paint once";

    // The lists are keyed by the window handle written in decimal.
    auto lists = *paintedLists(m_window);
    const auto& commands = lists[std::to_string(painter)]["commands"];
    // Six draw calls give six commands, in the order they were drawn.
    ASSERT_EQ(commands.size(), 6u);
    // The fill covers the 30 by 20 client rectangle, and rgb(1, 2, 3) appears as #010203.
    EXPECT_EQ(commands[0],
              nlohmann::json({{"op", "fill"}, {"rect", {0, 0, 30, 20}}, {"color", "#010203"}}));
    EXPECT_EQ(commands[1]["width"], 2);
    EXPECT_EQ(commands[2]["points"], nlohmann::json({{0, 0}, {9, 9}}));
    EXPECT_EQ(commands[3]["op"], "polyline");
    // DT_CENTER becomes center, DT_VCENTER becomes middle, and DT_SINGLELINE turns wrap off. Bold
    // comes from the third field of TextFont.
    EXPECT_EQ(commands[4]["align"], "center");
    EXPECT_EQ(commands[4]["valign"], "middle");
    EXPECT_EQ(commands[4]["wrap"], false);
    EXPECT_EQ(commands[4]["background"], "#ffffff");
    EXPECT_EQ(commands[4]["font"]["bold"], true);
    // The bitmap command refers to its image by index 0 in the list's bitmap table.
    EXPECT_EQ(
        commands[5],
        nlohmann::json(
            {{"op", "bitmap"}, {"rect", {0, 0, 2, 1}}, {"index", 0}, {"width", 2}, {"height", 1}}));
    // A 2 by 1 bitmap at 4 bytes per pixel holds 8 bytes.
    EXPECT_EQ(paintedList(painter)->bitmaps.at(0)->rgba.size(), 8u);
}

} // namespace
