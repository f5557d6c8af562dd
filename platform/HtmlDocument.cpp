// Reads the page once, token by token, keeping no tree: each token adds to
// the title, the lists or the body text as it comes.

#include "platform/HtmlDocument.h"

#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/HtmlEncoding.h"
#include "platform/Text.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// Compared exactly with the token's name; a start or end tag of any of these separates words in
// the body text.
constexpr std::u16string_view kBlockElements[] = {
    u"p",  u"br", u"div", u"li",   u"dt",       u"dd",         u"tr",     u"td",      u"th",
    u"h1", u"h2", u"h3",  u"h4",   u"h5",       u"h6",         u"hr",     u"table",   u"ul",
    u"ol", u"dl", u"pre", u"form", u"fieldset", u"blockquote", u"center", u"address", u"caption",
};

constexpr int kLargestImageSide = 100000;

bool isBlockElement(std::u16string_view name) {
    return std::find(std::begin(kBlockElements), std::end(kBlockElements), name) !=
           std::end(kBlockElements);
}

bool isSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

// Text with runs of white space collapsed to one space and no space at
// either end.
class CollapsedText {
public:
    // A space is written only when a non-space follows pending white space, so trailing white
    // space never reaches the text: two spaces, a, a tab, b and a space become "a b".
    void append(std::u16string_view text) {
        for (char16_t unit : text) {
            if (isSpace(unit)) {
                separate();
                continue;
            }
            if (m_spacePending)
                m_text += u' ';
            m_spacePending = false;
            m_text += unit;
        }
    }
    // Sets the pending space only once there is text, so white space or a block element before the
    // first word adds nothing.
    void separate() { m_spacePending = !m_text.empty(); }
    std::u16string take() { return std::move(m_text); }

private:
    std::u16string m_text;
    bool m_spacePending = false;
};

// "120", " 120 " and "120px" are pixels; "50%" and anything else are not.
std::optional<int> pixelsOf(const std::u16string* value) {
    if (!value)
        return std::nullopt;
    std::u16string_view text = *value;
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.ends_with(u"px"))
        text.remove_suffix(2);
    // Six digits at most keep the sum inside int before the side limit is checked; trimming comes
    // before "px" is removed, so "120 px" leaves "120 " and is refused.
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int pixels = 0;
    for (char16_t unit : text) {
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        pixels = pixels * 10 + (unit - u'0');
    }
    // "999999" passes the length check but is refused here.
    if (pixels > kLargestImageSide)
        return std::nullopt;
    return pixels;
}

} // namespace

const std::u16string* linkTargetOf(const HtmlToken& token) {
    return token.isStartTag(u"a") ? token.attribute(u"href") : nullptr;
}

const std::u16string* imageSourceOf(const HtmlToken& token) {
    return token.isStartTag(u"img") ? token.attribute(u"src") : nullptr;
}

HtmlDocument HtmlDocument::fromSource(std::u16string_view source) {
    HtmlDocument document;
    document.addText(source);
    document.endOfSource();
    return document;
}

void HtmlDocument::clear() {
    m_source.clear();
    clearResults();
}

bool HtmlDocument::addText(std::string_view codePage1252) {
    // m_source never grows past kMaxSourceUnits, so room cannot underflow; the 8-bit text is cut
    // to room bytes before decoding.
    size_t room = kMaxSourceUnits - m_source.size();
    m_source += fromCodePage1252(codePage1252.substr(0, room));
    return codePage1252.size() <= room;
}

bool HtmlDocument::addText(std::u16string_view text) {
    size_t room = kMaxSourceUnits - m_source.size();
    m_source += text.substr(0, room);
    return text.size() <= room;
}

void HtmlDocument::endOfSource() {
    read();
}

bool HtmlDocument::loadFile(std::u16string_view devicePath) {
    // Cleared first, so a file that cannot be opened leaves an empty document, not the previous
    // page.
    clear();
    auto file = File::open(devicePath, FileAccess::Read);
    if (!file)
        return false;
    // UTF-16 takes two bytes a unit: this is the most a full source needs.
    std::vector<std::byte> bytes(std::min<uint64_t>(file->size(), 2 * kMaxSourceUnits));
    // readAt may return fewer bytes than asked, so the buffer is cut to what was read.
    bytes.resize(file->readAt(0, bytes));
    m_source = decodeHtmlBytes(bytes);
    // Decoding may give more units than the cap, so the source is cut to kMaxSourceUnits like fed
    // text.
    if (m_source.size() > kMaxSourceUnits)
        m_source.resize(kMaxSourceUnits);
    read();
    return true;
}

bool HtmlDocument::navigate(std::u16string_view url) {
    constexpr std::u16string_view kFileScheme = u"file://";
    if (!startsWithIgnoringCase(url, kFileScheme))
        return false;
    return loadFile(url.substr(kFileScheme.size()));
}

bool HtmlDocument::hasAnchor(std::u16string_view name) const {
    // Linear and case-sensitive over at most kMaxAnchors names.
    return std::find(m_anchors.begin(), m_anchors.end(), name) != m_anchors.end();
}

void HtmlDocument::clearResults() {
    m_title.clear();
    m_metas.clear();
    m_links.clear();
    m_images.clear();
    m_anchors.clear();
    m_bodyText.clear();
    m_bodyAttributes.clear();
}

void HtmlDocument::read() {
    // Results are rebuilt from the whole source on each read; the source itself is kept.
    clearResults();
    HtmlTokenizer tokenizer(m_source);
    HtmlToken token;
    CollapsedText body;
    CollapsedText title;
    int titlesSeen = 0;
    bool bodySeen = false;
    while (tokenizer.next(token)) {
        if (token.kind == HtmlTokenKind::Text) {
            // Ordinary text and the raw text of xmp and textarea go to the body; raw text of any
            // other element except the first title is dropped.
            if (token.rawTextOf.empty() || token.rawTextOf == u"xmp" ||
                token.rawTextOf == u"textarea")
                body.append(token.text);
            else if (token.rawTextOf == u"title" && titlesSeen == 1)
                title.append(token.text);
            continue;
        }
        // Checked before the kind test, so a block element's end tag separates words just as its
        // start tag does.
        if (isBlockElement(token.name))
            body.separate();
        if (token.kind != HtmlTokenKind::StartTag)
            continue;
        // Counted at the start tag, before the title's text arrives: text is taken only while this
        // is 1, so a second <title> adds nothing.
        if (token.name == u"title")
            ++titlesSeen;
        // Only the first <body> gives the attributes; later ones are ignored.
        if (token.name == u"body" && !bodySeen) {
            bodySeen = true;
            m_bodyAttributes = token.attributes;
        }
        readStartTag(token);
    }
    m_title = title.take();
    m_bodyText = body.take();
}

void HtmlDocument::readStartTag(const HtmlToken& token) {
    // Each cap is checked before its push, so items past it are dropped silently while items of
    // other kinds are still kept.
    if (auto* target = linkTargetOf(token); target && m_links.size() < kMaxLinks)
        m_links.push_back(*target);
    if (auto* source = imageSourceOf(token); source && m_images.size() < kMaxImages)
        m_images.push_back(
            {*source, pixelsOf(token.attribute(u"width")), pixelsOf(token.attribute(u"height"))});
    auto* name = token.isStartTag(u"a") ? token.attribute(u"name") : nullptr;
    // A start tag can add two anchors, the name of an <a> and the id of any element, both even
    // when equal; empty values are skipped.
    for (auto* anchor : {name, token.attribute(u"id")}) {
        if (anchor && !anchor->empty() && m_anchors.size() < kMaxAnchors)
            m_anchors.push_back(*anchor);
    }
    auto* httpEquiv = token.attribute(u"http-equiv");
    if (token.name == u"meta" && httpEquiv && m_metas.size() < kMaxMetas) {
        auto* content = token.attribute(u"content");
        // A meta with http-equiv but no content keeps an empty content.
        m_metas.push_back({*httpEquiv, content ? *content : std::u16string()});
    }
}

} // namespace platform
