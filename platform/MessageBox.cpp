// Message boxes, answered by the installed presenter; else shown on the
// screen and answered there, when a screen serves the device or
// ZENTO_ANSWERS is "wait"; else by the next word of ZENTO_ANSWERS that fits
// the box's buttons, else by the default button.
//
//   buttons (type & 0xF)   answers                 default (MB_DEFBUTTONn)
//   MB_OK                  ok                      ok
//   MB_OKCANCEL            ok, cancel              the nth; the first when n is past the end
//   MB_ABORTRETRYIGNORE    abort, retry, ignore
//   MB_YESNO               yes, no
//   MB_YESNOCANCEL         yes, no, cancel
//   MB_RETRYCANCEL         retry, cancel
//
// Any other button set is answered as MB_OK. Each box takes one queued word,
// fitting or not, so the answers of later boxes stay in their places.

#include "platform/MessageBox.h"

#include "platform/MessageBoxWindow.h"
#include "platform/ScreenPresence.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <span>
#include <string>

namespace platform {

namespace {

using Answer = BoxButton;

constexpr Answer kOk{"ok", IDOK}, kCancel{"cancel", IDCANCEL}, kYes{"yes", IDYES}, kNo{"no", IDNO},
    kAbort{"abort", IDABORT}, kRetry{"retry", IDRETRY}, kIgnore{"ignore", IDIGNORE};
constexpr Answer kOkButtons[] = {kOk};
constexpr Answer kOkCancelButtons[] = {kOk, kCancel};
constexpr Answer kAbortRetryIgnoreButtons[] = {kAbort, kRetry, kIgnore};
constexpr Answer kYesNoButtons[] = {kYes, kNo};
constexpr Answer kYesNoCancelButtons[] = {kYes, kNo, kCancel};
constexpr Answer kRetryCancelButtons[] = {kRetry, kCancel};

std::span<const Answer> buttonsOf(uint32_t type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return kOkCancelButtons;
    case MB_ABORTRETRYIGNORE:
        return kAbortRetryIgnoreButtons;
    case MB_YESNO:
        return kYesNoButtons;
    case MB_YESNOCANCEL:
        return kYesNoCancelButtons;
    case MB_RETRYCANCEL:
        return kRetryCancelButtons;
    default:
        return kOkButtons;
    }
}

size_t defaultPosition(std::span<const Answer> buttons, uint32_t type) {
    size_t position = (type >> 8) & 0xF;
    return position < buttons.size() ? position : 0;
}

const Answer& defaultButton(std::span<const Answer> buttons, uint32_t type) {
    return buttons[defaultPosition(buttons, type)];
}

std::string trimmedLowerCase(std::string_view word) {
    size_t first = word.find_first_not_of(" \t");
    size_t last = word.find_last_not_of(" \t");
    std::string trimmed(first == std::string_view::npos ? std::string_view{}
                                                        : word.substr(first, last - first + 1));
    for (char& c : trimmed)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return trimmed;
}

class AnswerQueue {
public:
    // The next queued word; none when the list is used up or was never given.
    std::optional<std::string> next() {
        std::lock_guard lock(m_mutex);
        if (!m_loaded)
            load();
        if (m_waitsForScreen)
            return std::nullopt;
        if (m_words.empty())
            return std::nullopt;
        std::string word = std::move(m_words.front());
        m_words.pop_front();
        return word;
    }

    void setPresenter(MessageBoxPresenter presenter) {
        std::lock_guard lock(m_mutex);
        m_presenter = std::move(presenter);
    }

    MessageBoxPresenter presenter() {
        std::lock_guard lock(m_mutex);
        return m_presenter;
    }

    // ZENTO_ANSWERS is "wait": every box waits for the screen's answer.
    bool waitsForScreen() {
        std::lock_guard lock(m_mutex);
        if (!m_loaded)
            load();
        return m_waitsForScreen;
    }

private:
    void load() {
        m_loaded = true;
        const char* list = std::getenv("ZENTO_ANSWERS");
        if (!list || !*list)
            return;
        std::string_view rest(list);
        if (trimmedLowerCase(rest) == "wait") {
            m_waitsForScreen = true;
            return;
        }
        for (;;) {
            size_t comma = rest.find(',');
            m_words.push_back(trimmedLowerCase(rest.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }

    std::mutex m_mutex;
    bool m_loaded = false;
    bool m_waitsForScreen = false;
    std::deque<std::string> m_words;
    MessageBoxPresenter m_presenter;
};

AnswerQueue& answers() {
    static AnswerQueue queue;
    return queue;
}

const Answer& chooseAnswer(uint32_t type) {
    auto buttons = buttonsOf(type);
    if (auto word = answers().next())
        for (const Answer& button : buttons)
            if (button.word == *word)
                return button;
    return defaultButton(buttons, type);
}

std::string wordOf(int id) {
    for (const Answer& answer : {kOk, kCancel, kYes, kNo, kAbort, kRetry, kIgnore})
        if (answer.id == id)
            return std::string(answer.word);
    return std::to_string(id);
}

} // namespace

int messageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
               uint32_t type) {
    int id;
    auto buttons = buttonsOf(type);
    std::optional<int> shown;
    if (auto presenter = answers().presenter())
        id = presenter(owner, text, caption, type);
    else if ((answers().waitsForScreen() || servingScreen()) &&
             (shown = showMessageBoxWindow(owner, text, caption, buttons,
                                           defaultPosition(buttons, type))))
        id = *shown;
    else
        id = chooseAnswer(type).id;
    trace::messageBox(caption, text, wordOf(id));
    return id;
}

void setMessageBoxPresenter(MessageBoxPresenter presenter) {
    answers().setPresenter(std::move(presenter));
}

} // namespace platform
