// The edit control: what the person types, deletes, cuts and pastes (with
// numbers-only, read-only, the limit and EN_CHANGE for the person's changes
// only), the selection, caret keys and taps, and the lines of a multi-line
// edit with its scrolling bounds; and the layout those rest on.

#include "platform/controls/Edit.h"
#include "platform/Clipboard.h"
#include "platform/ControlRequest.h"
#include "platform/Dialog.h"
#include "platform/Messages.h"
#include "platform/WindowTree.h"
#include "platform/controls/EditLayout.h"

#include "ControlParent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace platform;
using testing_support::ControlParent;

namespace {

// This is the pair of notifications expected for one change made by the person: EN_UPDATE, then
// EN_CHANGE.
std::vector<uint32_t> changed() {
    return {EN_UPDATE, EN_CHANGE};
}

class EditTest : public testing::Test {
protected:
    // Shift and Control are let go and the clipboard is emptied after every test. Otherwise a test
    // that stops while holding a modifier, or that leaves clipboard text, would change what the
    // next test sees.
    void TearDown() override {
        hold(VK_SHIFT, false);
        hold(VK_CONTROL, false);
        emptyClipboard();
    }

    // told is cleared after creation, so notifications sent while the edit is made never count
    // toward a test's expected codes.
    WindowHandle make(uint32_t style, const char16_t* text = u"", Rect rect = {0, 0, 200, 20}) {
        WindowHandle edit = parent.make(kEditClass, style, rect, text);
        parent.told.clear();
        return edit;
    }

    // Each UTF-16 unit is sent as its own WM_CHAR, so a surrogate pair arrives as two messages
    // that the edit must join.
    void type(WindowHandle edit, std::u16string_view text) {
        for (char16_t unit : text)
            sendMessage(edit, WM_CHAR, unit, 1);
    }

    void key(WindowHandle edit, uint32_t virtualKey, int times = 1) {
        for (int i = 0; i < times; ++i)
            sendMessage(edit, WM_KEYDOWN, virtualKey, 1);
    }

    // A modifier key held down or let go, as the loop takes it.
    void hold(uint32_t modifier, bool down) {
        // The message is posted and pumped rather than sent, so the modifier goes through the
        // message loop before the next key reaches the edit.
        postMessage(parent.window(), down ? WM_KEYDOWN : WM_KEYUP, modifier, 0);
        parent.pump();
    }

    std::pair<uint32_t, uint32_t> selection(WindowHandle edit) { return editSelection(edit); }

    // The edit's node is found among the children of the parent's described tree by matching its
    // handle. An empty JSON value comes back if the edit is not a direct child.
    nlohmann::json described(WindowHandle edit) {
        nlohmann::json tree = *describeTree(parent.window());
        for (const auto& child : tree["children"])
            if (child["handle"] == edit)
                return child;
        return {};
    }

    // The request starts with result -1 and its address is passed in lParam. If the edit returns
    // zero for WM_CONTROLREQUEST, the result becomes -2, which these tests read as "the action was
    // not taken at all".
    ControlRequest request(WindowHandle edit, const nlohmann::json& arguments) {
        ControlRequest asked{arguments["action"], arguments, {}, -1, {}};
        asked.result = sendMessage(edit, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&asked))
                           ? asked.result
                           : -2;
        return asked;
    }

    ControlParent parent;
};

// Each unit or pair the edit takes yields one EN_UPDATE/EN_CHANGE pair, and each refused unit
// yields none. For example, "1a2.-3 " under ES_NUMBER takes only 1, 2 and 3, so three pairs. The
// emoji arrives as two units but counts as one change, giving two pairs with "x".
TEST_F(EditTest, TypedCharactersAreTakenAsTheStyleAllows) {
    struct Case {
        const char* name;
        uint32_t style;
        std::u16string typed;
        std::u16string text;
        size_t changes;
    } cases[] = {
        {"plain", 0, u"ab 1", u"ab 1", 4},
        {"numbers only: digits alone", ES_NUMBER, u"1a2.-3 ", u"123", 3},
        {"read-only", ES_READONLY, u"abc", u"", 0},
        {"control characters are keys, not text", 0, u"\t\r\n\b\x1b\x7f", u"", 0},
        {"a surrogate pair typed whole", 0, u"x\U0001F600", u"x\U0001F600", 2},
        {"a lone second half is dropped", 0, u"\xDE00y", u"y", 1},
        {"multi-line: a typed new line is not taken", ES_MULTILINE, u"a\nb", u"ab", 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WindowHandle edit = make(test.style);
        type(edit, test.typed);
        EXPECT_EQ(editText(edit), test.text);
        std::vector<uint32_t> codes;
        for (size_t i = 0; i < test.changes; ++i)
            codes.insert(codes.end(), {EN_UPDATE, EN_CHANGE});
        EXPECT_EQ(parent.codes(), codes);
        // The modified flag is set exactly when at least one change was taken.
        EXPECT_EQ(isEditModified(edit), test.changes > 0);
        destroyWindow(edit);
    }
}

TEST_F(EditTest, TheProgramsTextNotifiesNobodyAndPutsTheCaretAtTheStart) {
    WindowHandle edit = make(0);
    type(edit, u"abc");
    ASSERT_TRUE(isEditModified(edit));
    parent.told.clear();

    // A text set by the program sends nothing, clears the modified flag and puts the caret at 0.
    EXPECT_TRUE(setEditText(edit, u"hello"));
    EXPECT_TRUE(parent.told.empty()) << "WM_SETTEXT is not the person's change";
    EXPECT_EQ(selection(edit), std::make_pair(0u, 0u));
    EXPECT_FALSE(isEditModified(edit));
    EXPECT_EQ(sendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 5);

    // setWindowText reaches the window without a message: the edit takes
    // it up when it next looks.
    setEditSelection(edit, 5, 5);
    setWindowText(edit, u"hi");
    // The caret was at 5 before the text became two units long, and it must end at 0 rather than
    // be clamped to 2.
    EXPECT_EQ(described(edit)["caret"], 0);
    EXPECT_EQ(selection(edit), std::make_pair(0u, 0u));
    type(edit, u">");
    EXPECT_EQ(editText(edit), u">hi");

    setEditModified(edit, false);
    EXPECT_FALSE(isEditModified(edit));
    char16_t small[3];
    // With a buffer of 3 units, two characters and a terminating null are copied, and the return
    // value of 2 leaves the null out.
    EXPECT_EQ(sendMessage(edit, WM_GETTEXT, 3, reinterpret_cast<int64_t>(small)), 2);
    EXPECT_EQ(std::u16string(small), u">h") << "cut to the buffer";
}

TEST_F(EditTest, TheLimitCutsOrRefusesWhatWouldPassItWithEnMaxText) {
    WindowHandle edit = make(0);
    setEditLimit(edit, 3);
    EXPECT_EQ(sendMessage(edit, EM_GETLIMITTEXT, 0, 0), 3);
    type(edit, u"abcd");
    EXPECT_EQ(editText(edit), u"abc");
    // Typing "abcd" against a limit of 3 gives a change pair for each of the first three units.
    // The refused "d" gives only EN_MAXTEXT.
    EXPECT_EQ(parent.codes(), (std::vector<uint32_t>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE,
                                                     EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));

    // Room equals the limit minus the text left after removing the selection. In the first case 5
    // - (3 - 1) = 3, so "WXY" of "WXYZ" goes in. A limit of 2 over "a" leaves room for 1 unit, so
    // the two-unit emoji is refused whole rather than split. A limit of 0 means the largest limit.
    struct Case {
        const char* name;
        int64_t limit;
        std::u16string text;
        std::pair<int, int> selected;
        std::u16string replacement;
        std::u16string result;
        bool maxText;
    } cases[] = {
        {"cut to the room left", 5, u"abc", {1, 2}, u"WXYZ", u"aWXYc", true},
        {"fits", 5, u"abc", {1, 2}, u"WX", u"aWXc", false},
        {"a surrogate pair is not split", 2, u"a", {1, 1}, u"\U0001F600", u"a", true},
        {"a text already longer stays", 2, u"abcd", {4, 4}, u"e", u"abcd", true},
        {"the largest limit", 0, u"abc", {3, 3}, u"def", u"abcdef", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        setEditText(edit, test.text);
        setEditLimit(edit, test.limit);
        setEditSelection(edit, test.selected.first, test.selected.second);
        parent.told.clear();
        replaceEditSelection(edit, test.replacement);
        EXPECT_EQ(editText(edit), test.result);
        auto codes = parent.codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), test.maxText ? 1 : 0);
    }
    // The last case set a limit of 0, which reads back as kLargestEditLimit.
    EXPECT_EQ(sendMessage(edit, EM_GETLIMITTEXT, 0, 0), kLargestEditLimit);

    // Over the limit, deleting still works.
    setEditText(edit, u"abcd");
    setEditLimit(edit, 2);
    setEditSelection(edit, 4, 4);
    // Text already over the limit can still shrink: Backspace removes "d" although "abc" is still
    // longer than 2.
    key(edit, VK_BACK);
    EXPECT_EQ(editText(edit), u"abc");
}

// The cases run in order, each from the state the one before left. An anchor of -1 collapses onto
// the current caret, and a caret of -1 means the end. A rejected selection returns false and keeps
// the previous one, which is {5, 5} both times here.
TEST_F(EditTest, SelectionsOutsideTheTextChangeNothing) {
    WindowHandle edit = make(0, u"hello");
    struct Case {
        const char* name;
        int64_t anchor, caret;
        bool accepted;
        std::pair<uint32_t, uint32_t> selection;
        int caretAt;
    } cases[] = {
        {"forward", 1, 3, true, {1, 3}, 3},
        {"backward: the caret at the start", 4, 2, true, {2, 4}, 2},
        {"to the end", 0, -1, true, {0, 5}, 5},
        {"none: the caret stays", -1, 0, true, {5, 5}, 5},
        {"past the end", 0, 6, false, {5, 5}, 5},
        {"negative", -2, 1, false, {5, 5}, 5},
        {"empty at the end", 5, 5, true, {5, 5}, 5},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(setEditSelection(edit, test.anchor, test.caret), test.accepted);
        EXPECT_EQ(selection(edit), test.selection);
        EXPECT_EQ(described(edit)["caret"], test.caretAt);
    }
    setEditSelection(edit, 1, 4);
    // EM_GETSEL packs the start into the low 16 bits and the end into the high 16: 1 | (4 << 16).
    EXPECT_EQ(sendMessage(edit, EM_GETSEL, 0, 0), 1 | (4 << 16));
    EXPECT_TRUE(parent.told.empty());
    // EM_REPLACESEL with a zero lParam carries no text, returns 0 and sends nothing.
    EXPECT_EQ(sendMessage(edit, EM_REPLACESEL, 0, 0), 0) << "no text";
    EXPECT_TRUE(replaceEditSelection(edit, u"ipp"));
    EXPECT_EQ(editText(edit), u"hippo");
    // The caret lands after the inserted text: 1 + 3 = 4.
    EXPECT_EQ(selection(edit), std::make_pair(4u, 4u));
    EXPECT_EQ(parent.codes(), changed());
}

// "ab😀cd" is six units, with the emoji at offsets 2 and 3; each case starts where the previous one
// left off. Shift+Left from 5 stops at 4, then jumps to 2 without stopping at 3. A plain Left with
// a selection collapses it to its start. Backspace at 4 removes both units of the pair.
TEST_F(EditTest, KeysMoveTheCaretAndDeleteWithShiftExtendingTheSelection) {
    WindowHandle edit = make(0, u"ab\U0001F600cd");
    struct Case {
        const char* name;
        uint32_t key;
        bool shift;
        std::pair<uint32_t, uint32_t> selection;
        std::u16string text;
    } cases[] = {
        {"end", VK_END, false, {6, 6}, u"ab\U0001F600cd"},
        {"left", VK_LEFT, false, {5, 5}, u"ab\U0001F600cd"},
        {"shift+left", VK_LEFT, true, {4, 5}, u"ab\U0001F600cd"},
        {"shift+left over the pair", VK_LEFT, true, {2, 5}, u"ab\U0001F600cd"},
        {"left collapses to the start", VK_LEFT, false, {2, 2}, u"ab\U0001F600cd"},
        {"right over the pair", VK_RIGHT, false, {4, 4}, u"ab\U0001F600cd"},
        {"backspace deletes the pair", VK_BACK, false, {2, 2}, u"abcd"},
        {"backspace", VK_BACK, false, {1, 1}, u"acd"},
        {"shift+end", VK_END, true, {1, 3}, u"acd"},
        {"delete the selection", VK_DELETE, false, {1, 1}, u"a"},
        {"home", VK_HOME, false, {0, 0}, u"a"},
        {"backspace at the start", VK_BACK, false, {0, 0}, u"a"},
        {"up: nothing in one line", VK_UP, false, {0, 0}, u"a"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.shift)
            hold(VK_SHIFT, true);
        key(edit, test.key);
        if (test.shift)
            hold(VK_SHIFT, false);
        EXPECT_EQ(selection(edit), test.selection);
        EXPECT_EQ(editText(edit), test.text);
    }

    // Read-only blocks Delete and Backspace but keeps the selection, so clearing the flag lets
    // Delete remove the still-selected "a".
    setEditReadOnly(edit, true);
    EXPECT_TRUE(described(edit)["readonly"]);
    setEditSelection(edit, 0, 1);
    key(edit, VK_DELETE);
    key(edit, VK_BACK);
    EXPECT_EQ(editText(edit), u"a") << "read-only: moving, not changing";
    setEditReadOnly(edit, false);
    key(edit, VK_DELETE);
    EXPECT_EQ(editText(edit), u"");
}

// Read-only allows only copy, and password refuses both copy and cut. ES_NUMBER refuses a paste
// that holds any non-digit, as a whole. A single-line paste keeps only the first line, while a
// multi-line paste keeps every line. The answer is 1 when the command did something and 0
// otherwise.
TEST_F(EditTest, ClipboardCommandsRespectReadOnlyPasswordAndNumbers) {
    struct Case {
        const char* name;
        uint32_t style;
        std::u16string text;
        std::pair<int, int> selected;
        std::optional<std::u16string> clipboard; // before
        uint32_t command;
        int64_t answer;
        std::u16string textAfter;
        std::optional<std::u16string> clipboardAfter;
    } cases[] = {
        {"copy", 0, u"hello world", {0, 5}, {}, WM_COPY, 1, u"hello world", u"hello"},
        {"copy nothing", 0, u"hello", {2, 2}, u"old", WM_COPY, 0, u"hello", u"old"},
        {"cut", 0, u"hello world", {5, 11}, {}, WM_CUT, 1, u"hello", u" world"},
        {"paste over the selection", 0, u"hello", {1, 4}, u"ipp", WM_PASTE, 1, u"hippo", u"ipp"},
        {"paste an empty clipboard", 0, u"hello", {1, 4}, {}, WM_PASTE, 0, u"hello", {}},
        {"clear", 0, u"hello", {0, 4}, u"x", WM_CLEAR, 1, u"o", u"x"},
        {"single-line: the first line",
         0,
         u"",
         {0, 0},
         u"ab\r\ncd",
         WM_PASTE,
         1,
         u"ab",
         u"ab\r\ncd"},
        {"multi-line: every line",
         ES_MULTILINE,
         u"",
         {0, 0},
         u"ab\r\ncd",
         WM_PASTE,
         1,
         u"ab\r\ncd",
         u"ab\r\ncd"},
        {"read-only cut copies nothing away",
         ES_READONLY,
         u"hello",
         {0, 5},
         u"x",
         WM_CUT,
         0,
         u"hello",
         u"x"},
        {"read-only copy", ES_READONLY, u"hello", {0, 5}, u"x", WM_COPY, 1, u"hello", u"hello"},
        {"read-only paste", ES_READONLY, u"hello", {0, 0}, u"x", WM_PASTE, 0, u"hello", u"x"},
        {"read-only clear", ES_READONLY, u"hello", {0, 5}, u"x", WM_CLEAR, 0, u"hello", u"x"},
        {"password copy", ES_PASSWORD, u"secret", {0, 6}, u"x", WM_COPY, 0, u"secret", u"x"},
        {"password cut", ES_PASSWORD, u"secret", {0, 6}, u"x", WM_CUT, 0, u"secret", u"x"},
        {"numbers: digits pasted", ES_NUMBER, u"1", {1, 1}, u"23", WM_PASTE, 1, u"123", u"23"},
        {"numbers: others refused whole",
         ES_NUMBER,
         u"1",
         {1, 1},
         u"2.5",
         WM_PASTE,
         0,
         u"1",
         u"2.5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WindowHandle edit = make(test.style, test.text.c_str());
        setEditSelection(edit, test.selected.first, test.selected.second);
        if (test.clipboard)
            setClipboardText(*test.clipboard);
        else
            emptyClipboard();
        EXPECT_EQ(sendMessage(edit, test.command, 0, 0), test.answer);
        EXPECT_EQ(editText(edit), test.textAfter);
        EXPECT_EQ(clipboardText(), test.clipboardAfter);
        // Notifications are expected only when the text changed, so there are none for a copy or a
        // refused paste.
        bool textChanged = test.textAfter != test.text;
        EXPECT_EQ(parent.codes(), textChanged ? changed() : std::vector<uint32_t>{});
        destroyWindow(edit);
    }
}

// The letter keys are derived from VK_A, which relies on the letter keys being consecutive. Copy
// and then cut leave "abc" on the clipboard and an empty text, and the two pastes give "abcabc".
TEST_F(EditTest, ControlWithALetterSelectsCopiesCutsAndPastes) {
    WindowHandle edit = make(0, u"abc");
    hold(VK_CONTROL, true);
    key(edit, VK_A);
    EXPECT_EQ(selection(edit), std::make_pair(0u, 3u));
    key(edit, VK_A + ('C' - 'A'));
    key(edit, VK_A + ('X' - 'A'));
    EXPECT_EQ(editText(edit), u"");
    key(edit, VK_A + ('V' - 'A'));
    key(edit, VK_A + ('V' - 'A'));
    hold(VK_CONTROL, false);
    EXPECT_EQ(editText(edit), u"abcabc");
    EXPECT_EQ(clipboardText(), u"abc");
}

// A multi-line edit inserts "\r\n" at 1, putting the caret at 3. Backspace, Left and Delete each
// treat those two units as one step.
TEST_F(EditTest, EnterMakesANewLineOnlyWhereTheEditTakesIt) {
    WindowHandle single = make(0, u"ab");
    setEditSelection(single, 1, 1);
    key(single, VK_RETURN);
    EXPECT_EQ(editText(single), u"ab");

    WindowHandle multi = make(ES_MULTILINE, u"ab");
    setEditSelection(multi, 1, 1);
    key(multi, VK_RETURN);
    EXPECT_EQ(editText(multi), u"a\r\nb");
    EXPECT_EQ(selection(multi), std::make_pair(3u, 3u));
    key(multi, VK_BACK);
    EXPECT_EQ(editText(multi), u"ab") << "a line break is deleted whole";
    key(multi, VK_RETURN);
    key(multi, VK_LEFT);
    EXPECT_EQ(selection(multi), std::make_pair(1u, 1u)) << "and stepped over whole";
    key(multi, VK_DELETE);
    EXPECT_EQ(editText(multi), u"ab");

    struct Case {
        const char* name;
        uint32_t style;
        bool wantsEnter;
    } cases[] = {
        {"single-line", 0, false},
        {"multi-line", ES_MULTILINE, false},
        {"multi-line wanting Enter", ES_MULTILINE | ES_WANTRETURN, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WindowHandle edit = make(test.style);
        // Only ES_MULTILINE with ES_WANTRETURN asks for all keys on Return. Every edit wants
        // characters and reports DLGC_HASSETSEL, and none asks for all keys on Tab.
        int64_t code = sendMessage(edit, WM_GETDLGCODE, VK_RETURN, 0);
        EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, test.wantsEnter);
        EXPECT_EQ(code & (DLGC_WANTCHARS | DLGC_HASSETSEL),
                  int64_t(DLGC_WANTCHARS | DLGC_HASSETSEL));
        EXPECT_EQ(sendMessage(edit, WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTALLKEYS, 0);
    }

    // In a dialog, a multi-line edit without ES_WANTRETURN leaves Enter to
    // the default button.
    DialogTemplate form;
    // Item 10 lacks ES_WANTRETURN, so its Return goes to the dialog and the text stays "x". Item
    // 11 takes the line break at its caret, which a created text leaves at 0, giving "\r\ny".
    form.items = {{kEditClass, u"x", 10, {4, 4, 100, 40}, WS_CHILD | WS_VISIBLE | ES_MULTILINE},
                  {kEditClass,
                   u"y",
                   11,
                   {4, 50, 100, 40},
                   WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN}};
    // The dialog procedure returns false for every message, leaving each one to the default
    // handling.
    WindowHandle dialog = createDialog(form, parent.window(), [](auto...) { return false; });
    ASSERT_NE(dialog, 0u);
    key(dialogItem(dialog, 10), VK_RETURN);
    key(dialogItem(dialog, 11), VK_RETURN);
    EXPECT_EQ(windowText(dialogItem(dialog, 10)), u"x");
    EXPECT_EQ(windowText(dialogItem(dialog, 11)), u"\r\ny");
    destroyWindow(dialog);
}

// A multi-line edit of lines "1" to "10", three lines high.
class MultilineEditTest : public EditTest {
protected:
    // The text "1\r\n2 ... \r\n10" has ten lines. A height of three line heights plus 2 shows
    // exactly three, so the last possible first line is 10 - 3 = 7.
    void SetUp() override {
        std::u16string text = u"1";
        for (char16_t digit = u'2'; digit <= u'9'; ++digit)
            text += std::u16string(u"\r\n") + digit;
        text += u"\r\n10";
        edit = make(ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, text.c_str());
        lineHeight = described(edit)["lineHeight"];
        moveWindow(edit, {0, 0, 100, 3 * lineHeight + 2});
    }

    int firstLine() { return editFirstVisibleLine(edit); }

    WindowHandle edit = 0;
    int lineHeight = 0;
};

TEST_F(MultilineEditTest, ScrollingStaysWithinTheLines) {
    EXPECT_EQ(editLineCount(edit), 10);
    EXPECT_EQ(described(edit)["visibleLines"], 3);
    struct Case {
        const char* name;
        uint32_t code;
        int moved;
        int first;
    } cases[] = {
        {"line up at the top", SB_LINEUP, 0, 0},
        {"line down", SB_LINEDOWN, 1, 1},
        {"page down", SB_PAGEDOWN, 3, 4},
        {"page down to the last page", SB_PAGEDOWN, 3, 7},
        {"page down past it", SB_PAGEDOWN, 0, 7},
        {"line down past it", SB_LINEDOWN, 0, 7},
        {"page up", SB_PAGEUP, -3, 4},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // EM_SCROLL returns 1 in the high word and the lines moved, as a signed 16-bit value, in
        // the low word; for example, -3 becomes 0xFFFD.
        EXPECT_EQ(sendMessage(edit, EM_SCROLL, test.code, 0),
                  (int64_t(1) << 16) | uint16_t(int16_t(test.moved)));
        EXPECT_EQ(firstLine(), test.first);
    }
    EXPECT_EQ(sendMessage(edit, EM_SCROLL, SB_THUMBTRACK, 0), 0) << "not a scroll command";
    EXPECT_EQ(sendMessage(edit, EM_LINESCROLL, 0, -100), 1);
    EXPECT_EQ(firstLine(), 0);
    sendMessage(edit, EM_LINESCROLL, 0, INT64_MAX);
    EXPECT_EQ(firstLine(), 7);
    sendMessage(edit, EM_LINESCROLL, 0, INT64_MIN);
    EXPECT_EQ(firstLine(), 0);
    sendMessage(edit, WM_VSCROLL, scrollParameter(SB_THUMBPOSITION, 5), 0);
    EXPECT_EQ(firstLine(), 5);
    sendMessage(edit, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(firstLine(), 7);
    EXPECT_EQ(request(edit, {{"action", "scroll"}, {"line", -4}}).result, 1);
    EXPECT_EQ(firstLine(), 0);

    // Growing the edit pulls the first line back so no space is wasted.
    sendMessage(edit, WM_VSCROLL, SB_BOTTOM, 0);
    // At five lines high the last first line is 10 - 5 = 5, so a first line of 7 is pulled back to
    // 5.
    moveWindow(edit, {0, 0, 100, 5 * lineHeight + 2});
    EXPECT_EQ(firstLine(), 5);

    WindowHandle single = make(0, u"one");
    // A single-line edit refuses both scroll messages with 0.
    EXPECT_EQ(sendMessage(single, EM_SCROLL, SB_LINEDOWN, 0), 0);
    EXPECT_EQ(sendMessage(single, EM_LINESCROLL, 0, 1), 0);
    EXPECT_EQ(editLineCount(single), 1);
}

TEST_F(MultilineEditTest, ItsOwnScrollBarScrollsTheLinesWithoutTakingTheFocus) {
    // The strip at the right, 13 wide and as high as the edit: arrows of 13,
    // a track of 12 with the minimum thumb of 8 (3 of 10 lines shown).
    int height = 3 * lineHeight + 2;
    // x = 94 lies inside the strip, which starts at 100 - 13 = 87.
    int x = 100 - 6;
    auto tap = [&](int y) {
        sendMessage(edit, WM_LBUTTONDOWN, 1, pointParameter({x, y}));
        sendMessage(edit, WM_LBUTTONUP, 0, pointParameter({x, y}));
    };
    nlohmann::json strip = described(edit)["scrollBar"];
    Rect origin = screenRect(edit);
    EXPECT_EQ(strip["rect"], nlohmann::json({origin.x + 87, origin.y, 13, height}));
    EXPECT_EQ(strip["thumb"], nlohmann::json({13, 8}));

    // height - 3 falls in the down arrow and 3 falls in the up arrow.
    tap(height - 3);
    EXPECT_EQ(firstLine(), 1) << "the down arrow";
    tap(3);
    EXPECT_EQ(firstLine(), 0) << "the up arrow";
    // 23 lies below the thumb, which ends at 13 + 8 = 21, and above the down arrow, so the tap
    // pages down by three lines.
    tap(23);
    EXPECT_EQ(firstLine(), 3) << "the track below the thumb: a page";
    // 16 is inside the thumb, and dragging to 100, past the strip, clamps the first line at 7.
    sendMessage(edit, WM_LBUTTONDOWN, 1, pointParameter({x, 16}));
    sendMessage(edit, WM_MOUSEMOVE, 1, pointParameter({x, 100}));
    EXPECT_EQ(firstLine(), 7) << "the thumb dragged to the end";
    sendMessage(edit, WM_LBUTTONUP, 0, pointParameter({x, 100}));
    // The button-up releases capture, and the edit never took focus from the taps on its strip.
    EXPECT_EQ(captureWindow(), 0u);
    EXPECT_EQ(focusWindow(), 0u);
    EXPECT_EQ(selection(edit), std::make_pair(0u, 0u)) << "the caret stays";
}

TEST_F(MultilineEditTest, TheCaretMovesByLinesAndStaysInView) {
    // Each of lines "1" to "4" takes three units with its break, so four Downs from 0 land at 12,
    // on line index 4. Keeping that line among three visible ones needs a first line of 4 - 3 + 1
    // = 2.
    key(edit, VK_DOWN, 4);
    EXPECT_EQ(selection(edit).first, 12u) << "the start of line 5";
    EXPECT_EQ(firstLine(), 2) << "scrolled to show the caret";
    key(edit, VK_NEXT);
    EXPECT_EQ(firstLine(), 5);
    key(edit, VK_END);
    // Twenty Ups stop at the first line, which is one unit long, so the caret clamps to offset 1.
    key(edit, VK_UP, 20);
    EXPECT_EQ(selection(edit), std::make_pair(1u, 1u)) << "the end of the first line";
    EXPECT_EQ(firstLine(), 0);
    sendMessage(edit, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(firstLine(), 7) << "scrolling leaves the caret";
    type(edit, u"!");
    EXPECT_EQ(firstLine(), 0) << "typing brings it back into view";
}

TEST(EditLayout, LinesBreakAtLineBreaksAndToFitKeepingCaretStops) {
    std::u16string text = u"one two\r\nthree";
    EditLayout lines(text, kEditFont, 96, EditWrap::Breaks, 1000);
    ASSERT_EQ(lines.lineCount(), 2u);
    EXPECT_EQ(lines.lineStart(1), 9u);
    EXPECT_EQ(lines.lineEnd(0), 7u) << "before the line break";
    EXPECT_EQ(lines.lineEnd(1), 14u);
    EXPECT_EQ(lines.lineOf(8), 0u);
    EXPECT_EQ(lines.lineOf(9), 1u);
    // offsetAt clamps x to the line's stops: a huge x gives the line's end and a negative x gives
    // its start.
    EXPECT_EQ(lines.offsetAt(0, 100000), 7u) << "never inside the line break";
    EXPECT_EQ(lines.offsetAt(1, -5), 9u);
    for (size_t offset : {0u, 3u, 7u})
        EXPECT_EQ(lines.offsetAt(0, lines.xOf(offset)), offset);

    int fitsOneWord = EditLayout(u"three", kEditFont, 96, EditWrap::None, 0).xOf(5) + 2;
    EditLayout wrapped(u"one two three", kEditFont, 96, EditWrap::Width, fitsOneWord);
    ASSERT_EQ(wrapped.lineCount(), 3u);
    EXPECT_EQ(wrapped.lineStart(1), 4u);
    EXPECT_EQ(wrapped.lineEnd(0), 3u) << "before the space the line ends with";
    EXPECT_EQ(wrapped.lineOf(4), 1u) << "the break belongs to the next line";
    EXPECT_EQ(EditLayout(u"one two three", kEditFont, 96, EditWrap::None, 1).lineCount(), 1u);

    EditLayout pair(u"a\U0001F600b", kEditFont, 96, EditWrap::None, 1000);
    // A point in the middle of the emoji's width must give a stop on either side of it, never
    // offset 2 between its two units.
    int middleOfPair = (pair.xOf(1) + pair.xOf(3)) / 2;
    size_t stop = pair.offsetAt(0, middleOfPair);
    EXPECT_TRUE(stop == 1u || stop == 3u) << stop;

    // Empty text still has one line, and a trailing "\r\n" makes an empty second line.
    EditLayout empty(u"", kEditFont, 96, EditWrap::Width, 50);
    EXPECT_EQ(empty.lineCount(), 1u);
    EXPECT_EQ(empty.lineEnd(0), 0u);
    EXPECT_EQ(EditLayout(u"a\r\n", kEditFont, 96, EditWrap::Breaks, 50).lineCount(), 2u);
}

TEST_F(EditTest, ATapPutsTheCaretNearestThePenAndADragSelects) {
    WindowHandle edit = make(WS_BORDER, u"hello world", {0, 0, 200, 20});
    nlohmann::json node = described(edit);
    Rect origin = screenRect(edit);
    // left is the textRect's x relative to the edit, so at(offset) gives a point in edit
    // coordinates over that offset's caret stop.
    int left = node["textRect"][0].get<int>() - origin.x;
    EditLayout line(u"hello world", kEditFont, 96, EditWrap::None, 1000);
    auto at = [&](size_t offset) { return pointParameter({left + line.xOf(offset), 10}); };

    sendMessage(edit, WM_LBUTTONDOWN, 1, at(5));
    EXPECT_EQ(focusWindow(), edit);
    // A tap takes focus and sends only EN_SETFOCUS, with no change pair.
    EXPECT_EQ(parent.codes(), std::vector<uint32_t>{EN_SETFOCUS});
    EXPECT_EQ(selection(edit), std::make_pair(5u, 5u));
    sendMessage(edit, WM_MOUSEMOVE, 1, at(9));
    sendMessage(edit, WM_LBUTTONUP, 0, at(9));
    EXPECT_EQ(selection(edit), std::make_pair(5u, 9u));
    EXPECT_EQ(captureWindow(), 0u);
    sendMessage(edit, WM_MOUSEMOVE, 0, at(2));
    EXPECT_EQ(selection(edit), std::make_pair(5u, 9u)) << "a pen lifted selects nothing";

    // A double tap inside "world" selects the whole word, 6 to 11.
    sendMessage(edit, WM_LBUTTONDBLCLK, 1, at(8));
    EXPECT_EQ(selection(edit), std::make_pair(6u, 11u)) << "the word";
    // Taps left and right of all the text clamp the caret to 0 and to 11.
    sendMessage(edit, WM_LBUTTONDOWN, 1, pointParameter({-30, 10}));
    sendMessage(edit, WM_LBUTTONUP, 0, pointParameter({-30, 10}));
    EXPECT_EQ(selection(edit), std::make_pair(0u, 0u));
    sendMessage(edit, WM_LBUTTONDOWN, 1, pointParameter({500, 10}));
    sendMessage(edit, WM_LBUTTONUP, 0, pointParameter({500, 10}));
    EXPECT_EQ(selection(edit), std::make_pair(11u, 11u));

    // Setting the focus to no window takes it from the edit, which then sends EN_KILLFOCUS.
    setFocus(0);
    EXPECT_EQ(parent.codes().back(), EN_KILLFOCUS);
}

TEST_F(EditTest, DescribedWithItsStateAndAPasswordWithBulletsOnly) {
    WindowHandle password = make(ES_PASSWORD, u"s\U0001F600c");
    nlohmann::json node = described(password);
    // "s😀c" is four units, but the emoji counts as one character, so three bullets are expected.
    EXPECT_EQ(node["text"], "\u2022\u2022\u2022") << "one bullet a character";
    EXPECT_EQ(node["password"], true);

    WindowHandle notes = make(ES_MULTILINE | ES_NUMBER | WS_BORDER, u"12", {10, 20, 100, 50});
    // The anchor is 2 and the caret is 1: the described selection is ordered [1, 2], and the caret
    // is reported separately as 1.
    setEditSelection(notes, 2, 1);
    node = described(notes);
    EXPECT_EQ(node["text"], "12");
    EXPECT_EQ(node["multiline"], true);
    EXPECT_EQ(node["number"], true);
    EXPECT_EQ(node["readonly"], false);
    EXPECT_EQ(node["password"], false);
    EXPECT_EQ(node["selection"], nlohmann::json({1, 2}));
    EXPECT_EQ(node["caret"], 1);
    EXPECT_EQ(node["limit"], kDefaultEditLimit);
    EXPECT_EQ(node["modified"], false);
    EXPECT_EQ(node["firstLine"], 0);
    EXPECT_EQ(node["lineCount"], 1);
    EXPECT_EQ(node["font"], nlohmann::json({{"face", "Tahoma"}, {"size", 8}}));
    Rect origin = screenRect(notes);
    // Within the 100 by 50 rect, 6 pixels come off the width and 4 off the height, 3 and 2 on each
    // side.
    EXPECT_EQ(node["textRect"], nlohmann::json({origin.x + 3, origin.y + 2, 94, 46}))
        << "inside the border and the margins";
}

TEST_F(EditTest, TheScreensRequestsTypeSelectAndScrollAsThePerson) {
    WindowHandle edit = make(ES_NUMBER, u"1");
    setEditSelection(edit, 1, 1);
    // Requests act as the person: "23" goes in under ES_NUMBER with a change pair, while "4a" is
    // refused whole.
    EXPECT_EQ(request(edit, {{"action", "replace"}, {"text", "23"}}).result, 1);
    EXPECT_EQ(editText(edit), u"123");
    EXPECT_EQ(parent.codes(), changed());
    EXPECT_EQ(request(edit, {{"action", "replace"}, {"text", "4a"}}).result, 0);
    EXPECT_EQ(editText(edit), u"123");
    EXPECT_EQ(request(edit, {{"action", "select"}, {"start", 0}, {"end", 2}}).result, 1);
    EXPECT_EQ(selection(edit), std::make_pair(0u, 2u));
    // An end of 9 is past the three units, so the request answers 0 and keeps the earlier
    // selection.
    EXPECT_EQ(request(edit, {{"action", "select"}, {"start", 0}, {"end", 9}}).result, 0);
    EXPECT_EQ(selection(edit), std::make_pair(0u, 2u));

    // These requests lack needed fields ("row" in place of "start", or no "text") or name actions
    // a single-line edit doesn't take, so each must come back as -2.
    for (nlohmann::json unknown :
         {nlohmann::json{{"action", "select"}, {"row", 1}}, nlohmann::json{{"action", "replace"}},
          nlohmann::json{{"action", "scroll"}, {"line", 1}},
          nlohmann::json{{"action", "image"}, {"index", 0}}}) {
        SCOPED_TRACE(unknown.dump());
        EXPECT_EQ(request(edit, unknown).result, -2) << "not an action of a single-line edit";
    }
}

} // namespace
