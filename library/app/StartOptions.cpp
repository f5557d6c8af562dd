/*
 * Parses the reader's command line into StartOptions: the line is narrowed to 8-bit text and
 * walked by TokenCursor, and each token that names an entry in optionTable runs that entry's
 * action, which may consume the following token as its argument.
 */
#include "library/app/StartOptions.h"

#include "platform/CodePage.h"

#include <charconv>
#include <functional>
#include <map>

namespace app {

namespace {

// A product key is held in a 260-character buffer on the handheld.
constexpr size_t kProductKeyLimit = 259;

// Walks the 8-bit command line token by token.
class TokenCursor {
public:
    explicit TokenCursor(std::string_view text) : m_text(text) {}

    // The position passes the size only after the last token, so "a " still yields an empty final
    // token before the cursor ends.
    bool atEnd() const { return m_position > m_text.size(); }

    // The next token; none past the end of the line.
    std::optional<std::string_view> next()
    {
        if (atEnd())
            return std::nullopt;
        size_t end = m_text.find(' ', m_position);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view token = m_text.substr(m_position, end - m_position);
        // Skips the single separating space; two spaces in a row give an empty token.
        m_position = end + 1;
        return token;
    }

    // The value of a quoted option: from a leading double quote to the next
    // one, else to the next space.
    std::optional<std::string_view> nextQuoted()
    {
        if (atEnd())
            return std::nullopt;
        if (m_position < m_text.size() && m_text[m_position] == '"') {
            size_t close = m_text.find('"', m_position + 1);
            if (close == std::string_view::npos)
                close = m_text.size();
            std::string_view value = m_text.substr(m_position + 1, close - m_position - 1);
            // With no closing quote, close is the size, so the position lands past the end and the
            // cursor is done.
            m_position = close + 2; // past the quote and the space after it
            return value;
        }
        return next();
    }

private:
    std::string_view m_text;
    size_t m_position = 0;
};

// A number option's value; an option at the very end of the line has none
// and keeps its default.
void parseNumber(std::optional<std::string_view> token, int32_t& into)
{
    if (!token)
        return;
    int32_t value = 0;
    // A token that is not a number leaves value at 0, so "-f abc" sets startTopic to 0; a leading
    // number such as "12x" gives 12.
    std::from_chars(token->data(), token->data() + token->size(), value);
    into = value;
}

std::u16string widenedProduct(std::optional<std::string_view> token)
{
    // A missing argument gives an empty key; longer keys are cut to kProductKeyLimit characters.
    return platform::fromCodePage1252(token.value_or("").substr(0, kProductKeyLimit));
}

using OptionAction = std::function<void(StartOptions&, TokenCursor&)>;

const std::map<std::string_view, OptionAction>& optionTable()
{
    // Builds an action that sets one bool member through a member pointer, to true unless told
    // otherwise.
    auto flag = [](bool StartOptions::*field, bool value = true) {
        return [field, value](StartOptions& options, TokenCursor&) { options.*field = value; };
    };
    // Built on first call and shared afterwards; -z and -SPLASH_DELAY take their argument and
    // ignore it.
    static const std::map<std::string_view, OptionAction> table = {
        {"-z", [](StartOptions&, TokenCursor& cursor) { cursor.next(); }},
        {"-f", [](StartOptions& o, TokenCursor& c) { parseNumber(c.next(), o.startTopic); }},
        {"-idx", [](StartOptions& o, TokenCursor& c) { parseNumber(c.next(), o.startIndexEntry); }},
        {"-F",
         [](StartOptions& o, TokenCursor& c) {
             auto token = c.next();
             // The argument is consumed even when it is not four characters long and is then
             // dropped.
             if (token && token->size() == 4)
                 o.typeIdentifier = std::string(*token);
         }},
        {"-r", [](StartOptions& o, TokenCursor& c) { o.switchToProduct = widenedProduct(c.next()); }},
        {"-p", [](StartOptions& o, TokenCursor& c) { o.requestedProduct = widenedProduct(c.next()); }},
        {"-s", flag(&StartOptions::noSplash)},
        {"-zentopanel", flag(&StartOptions::panelMode)},
        {"-nomono", flag(&StartOptions::noMonograph)},
        {"-nopanel", flag(&StartOptions::panelMode, false)},
        {"-alertsviewer", flag(&StartOptions::alertsViewer)},
        {"-synclaunch", flag(&StartOptions::syncLaunch)},
        {"-0", flag(&StartOptions::showPageItself)},
        {"-t", flag(&StartOptions::contentsFirst)},
        {"-D",
         [](StartOptions& o, TokenCursor& c) {
             if (auto value = c.nextQuoted())
                 o.displayName = platform::fromCodePage1252(*value);
         }},
        {"-d",
         [](StartOptions& o, TokenCursor& c) {
             if (auto value = c.nextQuoted())
                 o.listHeader = std::string(*value);
         }},
        {"-NOOTA", flag(&StartOptions::updateDisabled)},
        {"-m", flag(&StartOptions::guideMode)},
        {"-CalendarApp", flag(&StartOptions::dailyTopic)},
        {"-PRINT", flag(&StartOptions::printSupport)},
        {"-ZOROVEREVUZ", flag(&StartOptions::customForms)},
        {"-H", flag(&StartOptions::compatibilityChecker)},
        {"-SPLASH_DELAY", [](StartOptions&, TokenCursor& cursor) { cursor.next(); }},
    };
    return table;
}

} // namespace

StartOptions parseStartOptions(std::u16string_view commandLine)
{
    StartOptions options;
    std::string text = platform::toCodePage1252(commandLine);
    TokenCursor cursor(text);
    // Options apply in line order, so a later option overrides an earlier one, as -nopanel does
    // after -zentopanel; a token after an unknown option is itself looked up as an option.
    while (auto token = cursor.next()) {
        auto option = optionTable().find(*token);
        if (option != optionTable().end())
            option->second(options, cursor);
    }
    return options;
}

} // namespace app
