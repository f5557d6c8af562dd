// The tokenizer walks the source once with a cursor. Text runs up to the
// next '<' that begins markup; markup is a tag, a comment or a declaration
// skipped to its end; after the start tag of a raw-text element the next
// token is everything up to its end tag.

#include "platform/HtmlTokenizer.h"

#include "platform/HtmlEntities.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

bool isAsciiLetter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

char16_t lowerAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
}

void replaceNul(std::u16string& text) {
    std::replace(text.begin(), text.end(), u'\0', kReplacement);
}

// Raw-text elements and whether their text has references decoded.
struct RawTextElement {
    std::u16string_view name;
    bool decodesReferences;
};
constexpr RawTextElement kRawTextElements[] = {
    {u"script", false}, {u"style", false}, {u"xmp", false},
    {u"iframe", false}, {u"title", true},  {u"textarea", true},
};

const RawTextElement* rawTextElement(std::u16string_view name) {
    for (const auto& element : kRawTextElements) {
        if (element.name == name)
            return &element;
    }
    return nullptr;
}

bool equalsLowerAscii(std::u16string_view text, std::u16string_view lowerName) {
    return text.size() == lowerName.size() &&
           std::equal(text.begin(), text.end(), lowerName.begin(),
                      [](char16_t a, char16_t b) { return lowerAscii(a) == b; });
}

} // namespace

const std::u16string* HtmlToken::attribute(std::u16string_view attributeName) const {
    for (const auto& attribute : attributes) {
        if (attribute.name == attributeName)
            return &attribute.value;
    }
    return nullptr;
}

bool HtmlToken::isStartTag(std::u16string_view tagName) const {
    return kind == HtmlTokenKind::StartTag && name == tagName;
}

bool HtmlToken::isEndTag(std::u16string_view tagName) const {
    return kind == HtmlTokenKind::EndTag && name == tagName;
}

char16_t HtmlTokenizer::unitAt(size_t at) const {
    return at < m_source.size() ? m_source[at] : u'\0';
}

bool HtmlTokenizer::next(HtmlToken& token) {
    for (;;) {
        if (!m_rawTextElement.empty()) {
            readRawText(token);
            if (!token.text.empty())
                return true;
            continue;
        }
        if (m_at >= m_source.size())
            return false;
        if (!beginsMarkup(m_at)) {
            readText(token);
            return true;
        }
        if (readMarkup(token))
            return true;
    }
}

// A '<' followed by a letter, '/', '!' or '?' begins markup; any other '<'
// is text.
bool HtmlTokenizer::beginsMarkup(size_t at) const {
    if (unitAt(at) != u'<' || at + 1 >= m_source.size())
        return false;
    char16_t after = m_source[at + 1];
    if (after == u'/')
        return at + 2 < m_source.size();
    return isAsciiLetter(after) || after == u'!' || after == u'?';
}

// At markup. True with a tag in token; false when the markup was skipped
// (a comment, a declaration, "</>", a tag cut off by the end).
bool HtmlTokenizer::readMarkup(HtmlToken& token) {
    char16_t after = m_source[m_at + 1];
    if (isAsciiLetter(after)) {
        m_at += 1;
        return readTag(token, HtmlTokenKind::StartTag);
    }
    if (after == u'/' && isAsciiLetter(unitAt(m_at + 2))) {
        m_at += 2;
        return readTag(token, HtmlTokenKind::EndTag);
    }
    if (after == u'/' && unitAt(m_at + 2) == u'>') {
        m_at += 3;
        return false;
    }
    if (after == u'!' && m_source.substr(m_at + 2, 2) == u"--")
        skipComment();
    else
        skipBogusComment();
    return false;
}

// At the first letter of the tag name.
bool HtmlTokenizer::readTag(HtmlToken& token, HtmlTokenKind kind) {
    token.kind = kind;
    token.name.clear();
    token.attributes.clear();
    token.selfClosing = false;
    token.text.clear();
    token.rawTextOf.clear();
    while (m_at < m_source.size() && !isSpace(m_source[m_at]) && m_source[m_at] != u'/' &&
           m_source[m_at] != u'>')
        token.name += lowerAscii(m_source[m_at++]);
    replaceNul(token.name);
    if (!readAttributes(token))
        return false;
    if (kind == HtmlTokenKind::EndTag) {
        token.attributes.clear();
        token.selfClosing = false;
        return true;
    }
    if (rawTextElement(token.name))
        m_rawTextElement = token.name;
    return true;
}

// After the tag name, up to and past the closing '>'. False when the source
// ends first.
bool HtmlTokenizer::readAttributes(HtmlToken& token) {
    for (;;) {
        while (m_at < m_source.size() && isSpace(m_source[m_at]))
            ++m_at;
        if (m_at >= m_source.size())
            return false;
        if (m_source[m_at] == u'>') {
            ++m_at;
            return true;
        }
        if (m_source[m_at] == u'/') {
            ++m_at;
            if (unitAt(m_at) == u'>') {
                token.selfClosing = true;
                ++m_at;
                return true;
            }
            continue;
        }
        HtmlAttribute attribute;
        // The first unit belongs to the name whatever it is (even '=').
        attribute.name += lowerAscii(m_source[m_at++]);
        while (m_at < m_source.size() && !isSpace(m_source[m_at]) && m_source[m_at] != u'/' &&
               m_source[m_at] != u'>' && m_source[m_at] != u'=')
            attribute.name += lowerAscii(m_source[m_at++]);
        replaceNul(attribute.name);
        size_t afterName = m_at;
        while (m_at < m_source.size() && isSpace(m_source[m_at]))
            ++m_at;
        if (unitAt(m_at) == u'=' && m_at < m_source.size()) {
            ++m_at;
            auto value = readAttributeValue();
            if (!value)
                return false;
            attribute.value = std::move(*value);
        } else {
            m_at = afterName; // no value: what follows is the next attribute
        }
        if (token.attributes.size() < kMaxAttributes && !token.attribute(attribute.name))
            token.attributes.push_back(std::move(attribute));
    }
}

// After the '='. None when the source ends inside a quoted value.
std::optional<std::u16string> HtmlTokenizer::readAttributeValue() {
    while (m_at < m_source.size() && isSpace(m_source[m_at]))
        ++m_at;
    size_t start = m_at;
    size_t end = m_at;
    char16_t quote = unitAt(m_at);
    if (quote == u'"' || quote == u'\'') {
        end = m_source.find(quote, m_at + 1);
        if (end == std::u16string_view::npos) {
            m_at = m_source.size();
            return std::nullopt;
        }
        start = m_at + 1;
        m_at = end + 1;
    } else {
        while (end < m_source.size() && !isSpace(m_source[end]) && m_source[end] != u'>')
            ++end;
        m_at = end;
    }
    auto value = decodeCharacterReferences(m_source.substr(start, end - start),
                                           ReferenceContext::AttributeValue);
    replaceNul(value);
    return value;
}

// At "<!--". Ends after the first "-->" or "--!>"; "<!-->" and "<!--->" end
// at once; a comment that never ends runs to the end of the source.
void HtmlTokenizer::skipComment() {
    size_t bodyStart = m_at + 4;
    if (unitAt(bodyStart) == u'>') {
        m_at = bodyStart + 1;
        return;
    }
    if (m_source.substr(bodyStart, 2) == u"->") {
        m_at = bodyStart + 2;
        return;
    }
    size_t at = bodyStart;
    for (;;) {
        size_t dashes = m_source.find(u"--", at);
        if (dashes == std::u16string_view::npos) {
            m_at = m_source.size();
            return;
        }
        if (unitAt(dashes + 2) == u'>') {
            m_at = dashes + 3;
            return;
        }
        if (unitAt(dashes + 2) == u'!' && unitAt(dashes + 3) == u'>') {
            m_at = dashes + 4;
            return;
        }
        at = dashes + 1;
    }
}

// "<!DOCTYPE ...>", "<?...>", "<![CDATA[...]]>", "</ ...>": up to the next '>'.
void HtmlTokenizer::skipBogusComment() {
    size_t end = m_source.find(u'>', m_at + 2);
    m_at = end == std::u16string_view::npos ? m_source.size() : end + 1;
}

// From the cursor up to the next '<' that begins markup (at least one unit).
void HtmlTokenizer::readText(HtmlToken& token) {
    size_t end = m_at + 1;
    for (;;) {
        end = m_source.find(u'<', end);
        if (end == std::u16string_view::npos) {
            end = m_source.size();
            break;
        }
        if (beginsMarkup(end))
            break;
        ++end;
    }
    setText(token,
            decodeCharacterReferences(m_source.substr(m_at, end - m_at), ReferenceContext::Text),
            u"");
    m_at = end;
}

// After the start tag of a raw-text element: up to its end tag, which is
// "</" and the element's name in any case followed by white space, '/' or
// '>'; without one, up to the end of the source.
void HtmlTokenizer::readRawText(HtmlToken& token) {
    const RawTextElement* element = rawTextElement(m_rawTextElement);
    size_t end = m_at;
    for (;;) {
        end = m_source.find(u"</", end);
        if (end == std::u16string_view::npos) {
            end = m_source.size();
            break;
        }
        size_t afterName = end + 2 + element->name.size();
        if (afterName < m_source.size() &&
            equalsLowerAscii(m_source.substr(end + 2, element->name.size()), element->name) &&
            (isSpace(m_source[afterName]) || m_source[afterName] == u'/' ||
             m_source[afterName] == u'>'))
            break;
        end += 2;
    }
    auto content = m_source.substr(m_at, end - m_at);
    setText(token,
            element->decodesReferences ? decodeCharacterReferences(content, ReferenceContext::Text)
                                       : std::u16string(content),
            element->name);
    m_at = end;
    m_rawTextElement.clear();
}

void HtmlTokenizer::setText(HtmlToken& token, std::u16string text, std::u16string_view rawTextOf) {
    token.kind = HtmlTokenKind::Text;
    token.name.clear();
    token.attributes.clear();
    token.selfClosing = false;
    token.text = std::move(text);
    replaceNul(token.text);
    token.rawTextOf = rawTextOf;
}

} // namespace platform
