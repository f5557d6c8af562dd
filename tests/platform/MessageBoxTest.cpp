// Message boxes answered by the queued words of ZENTO_ANSWERS, by default
// buttons, or by an installed presenter. Each process reads the list once,
// so every case runs its boxes in a child process of its own.

#include "platform/MessageBox.h"

#include "ForkedChild.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using testing_support::ForkedChild;

namespace {

// One table row: the boxes a child shows in order, and the answer each must return, one entry per
// box.
struct BoxCase {
    const char* name;
    const char* answers; // nullptr: ZENTO_ANSWERS unset
    std::vector<uint32_t> boxes;
    std::vector<int> expected;
};

// Runs the boxes in a child and gives back their answers.
std::vector<int> answersInChild(const BoxCase& test) {
    // results[1] is the write end the child uses and results[0] the read end. If the pipe can't be
    // made, the empty result fails every case.
    int results[2];
    if (::pipe(results) != 0)
        return {};
    // The lambda runs in a child, so its setenv and the once-only read of the list never reach the
    // parent or the next case.
    ForkedChild child([&] {
        if (test.answers)
            setenv("ZENTO_ANSWERS", test.answers, 1);
        else
            unsetenv("ZENTO_ANSWERS");
        for (uint32_t type : test.boxes) {
            int answer = messageBox(0, u"Text", u"Caption", type);
            ::write(results[1], &answer, sizeof(answer));
        }
        return 0;
    });
    ::close(results[1]);
    std::vector<int> answers;
    int answer;
    // The parent closed its write end first, so this loop ends at end of file once the child
    // exits. A short read also ends it.
    while (::read(results[0], &answer, sizeof(answer)) == sizeof(answer))
        answers.push_back(answer);
    ::close(results[0]);
    // Reaped only after the pipe is drained, so a child writing many answers is never left blocked
    // on a full pipe.
    child.wait();
    return answers;
}

TEST(MessageBoxTest, QueuedWordsAnswerWhenTheyFitElseTheDefaultButton) {
    // For example, "cancel" doesn't fit MB_YESNO, so the second default button gives IDNO. The
    // word still takes its turn, leaving "no" for the next box.
    const BoxCase cases[] = {
        {"words in order",
         "no,yes,ok,cancel",
         {MB_YESNO, MB_YESNO, MB_OK, MB_OKCANCEL},
         {IDNO, IDYES, IDOK, IDCANCEL}},
        {"words ignore case and spaces",
         " YES , Cancel",
         {MB_YESNOCANCEL, MB_YESNOCANCEL},
         {IDYES, IDCANCEL}},
        {"no list: first button",
         nullptr,
         {MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL},
         {IDOK, IDOK, IDYES, IDYES}},
        {"no list: chosen default button",
         nullptr,
         {MB_YESNO | MB_DEFBUTTON2, MB_YESNOCANCEL | MB_DEFBUTTON3, MB_OKCANCEL | MB_DEFBUTTON2},
         {IDNO, IDCANCEL, IDCANCEL}},
        {"default past the buttons: first", nullptr, {MB_OK | MB_DEFBUTTON3}, {IDOK}},
        {"mismatched word takes its turn and the default answers",
         "cancel,no",
         {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, MB_YESNO},
         {IDNO, IDNO}},
        {"unknown or empty words",
         "maybe,,yes",
         {MB_OKCANCEL, MB_YESNO, MB_YESNO},
         {IDOK, IDYES, IDYES}},
        {"list used up", "no", {MB_YESNO, MB_YESNO}, {IDNO, IDYES}},
    };
    for (const auto& test : cases) {
        // Names the case in any failure from the loop.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(answersInChild(test), test.expected);
    }
}

TEST(MessageBoxTest, InstalledPresenterAnswersInsteadOfTheList) {
    ForkedChild child([] {
        setenv("ZENTO_ANSWERS", "no", 1);
        uint32_t seenType = 0;
        setMessageBoxPresenter([&](WindowHandle, std::u16string_view text,
                                   std::u16string_view caption, uint32_t type) {
            seenType = type;
            // Gives IDCANCEL only for this exact text and caption, which shows that both reach the
            // presenter.
            return text == u"Delete?" && caption == u"Notes" ? IDCANCEL : IDOK;
        });
        int answer = messageBox(0, u"Delete?", u"Notes", MB_YESNOCANCEL);
        setMessageBoxPresenter(nullptr);
        // The presenter answered the first box without taking "no" from the list, so once it is
        // removed, that word answers here.
        int afterwards = messageBox(0, u"Again?", u"Notes", MB_YESNO);
        return answer == IDCANCEL && seenType == MB_YESNOCANCEL && afterwards == IDNO ? 0 : 1;
    });
    EXPECT_EQ(child.wait(), 0);
}

TEST(MessageBoxTest, EveryBoxIsTracedWithCaptionTextAndAnswer) {
    testing_support::TempDevice device;
    auto traceFile = device.root() / "trace.txt";
    ForkedChild child([&] {
        setenv("ZENTO_TRACE", traceFile.c_str(), 1);
        setenv("ZENTO_ANSWERS", "no", 1);
        messageBox(0, u"Save changes?", u"Notes", MB_YESNO);
        // "no" was spent on the first box, so this one falls back to its second default button,
        // traced as cancel.
        messageBox(0, u"Stop?", u"Update", MB_OKCANCEL | MB_DEFBUTTON2);
        setMessageBoxPresenter([](WindowHandle, auto, auto, uint32_t) { return IDYES; });
        messageBox(0, u"Shown", u"Screen", MB_YESNO);
        return 0;
    });
    // ASSERT stops here, before the trace is read, if the child failed.
    ASSERT_EQ(child.wait(), 0);
    // Each line holds tab-separated caption, text and the answer as a lowercase word, including
    // the presenter's answer.
    EXPECT_EQ(device.readFile("trace.txt"), "box\tNotes\tSave changes?\tno\n"
                                            "box\tUpdate\tStop?\tcancel\n"
                                            "box\tScreen\tShown\tyes\n");
}

} // namespace
