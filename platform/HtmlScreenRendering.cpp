// Writes the page token by token through a whitelist. Output is built as
// UTF-16 and converted to UTF-8 once at the end (a lone surrogate becomes
// U+FFFD there).

#include "platform/HtmlScreenRendering.h"

#include "platform/HtmlTokenizer.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>

namespace platform {

namespace {

// One whitelist entry: a lower-case tag name and the attributes it keeps besides
// kEveryTagAttributes.
struct KeptTag {
    std::u16string_view name;
    std::initializer_list<std::u16string_view> attributes;
};

using Names = std::initializer_list<std::u16string_view>;

// Kept on every whitelisted tag; style is kept only when isSafeCss accepts its value.
constexpr Names kEveryTagAttributes = {u"id", u"class", u"title", u"dir", u"lang", u"style"};
constexpr Names kTableCellAttributes = {u"align",  u"valign",  u"bgcolor", u"width",
                                        u"height", u"colspan", u"rowspan", u"nowrap"};
constexpr Names kAlign = {u"align"};
constexpr Names kNone = {};

// Searched linearly by exact name; the tokenizer lower-cases tag names, so <TABLE> matches
// "table". A tag missing here is dropped while its text tokens are still written.
const KeptTag kKeptTags[] = {
    {u"a", {u"href", u"name"}},
    {u"img", {u"src", u"alt", u"width", u"height", u"border", u"align", u"hspace", u"vspace"}},
    {u"font", {u"face", u"size", u"color"}},
    {u"body",
     {u"bgcolor", u"text", u"link", u"vlink", u"alink", u"leftmargin", u"topmargin", u"marginwidth",
      u"marginheight"}},
    {u"table",
     {u"border", u"cellpadding", u"cellspacing", u"width", u"height", u"bgcolor", u"align",
      u"frame", u"rules"}},
    {u"tr", {u"align", u"valign", u"bgcolor", u"height"}},
    {u"td", kTableCellAttributes},
    {u"th", kTableCellAttributes},
    {u"thead", {u"align", u"valign"}},
    {u"tbody", {u"align", u"valign"}},
    {u"tfoot", {u"align", u"valign"}},
    {u"caption", {u"align", u"valign"}},
    {u"col", {u"span", u"width", u"align", u"valign"}},
    {u"colgroup", {u"span", u"width", u"align", u"valign"}},
    {u"p", kAlign},
    {u"div", kAlign},
    {u"h1", kAlign},
    {u"h2", kAlign},
    {u"h3", kAlign},
    {u"h4", kAlign},
    {u"h5", kAlign},
    {u"h6", kAlign},
    {u"hr", {u"align", u"size", u"width", u"noshade", u"color"}},
    {u"br", {u"clear"}},
    {u"pre", {u"width"}},
    {u"ul", {u"type", u"compact"}},
    {u"ol", {u"type", u"start", u"compact"}},
    {u"li", {u"type", u"value"}},
    {u"dl", kNone},
    {u"dt", kNone},
    {u"dd", kNone},
    {u"b", kNone},
    {u"i", kNone},
    {u"u", kNone},
    {u"s", kNone},
    {u"strike", kNone},
    {u"em", kNone},
    {u"strong", kNone},
    {u"tt", kNone},
    {u"code", kNone},
    {u"kbd", kNone},
    {u"samp", kNone},
    {u"var", kNone},
    {u"cite", kNone},
    {u"dfn", kNone},
    {u"abbr", kNone},
    {u"acronym", kNone},
    {u"q", kNone},
    {u"ins", kNone},
    {u"del", kNone},
    {u"big", kNone},
    {u"small", kNone},
    {u"sup", kNone},
    {u"sub", kNone},
    {u"span", kNone},
    {u"center", kNone},
    {u"blockquote", kNone},
    {u"address", kNone},
    {u"nobr", kNone},
    {u"wbr", kNone},
};

// Elements that never have content or an end tag of their own.
constexpr Names kVoidElements = {u"br", u"hr", u"img", u"col", u"wbr"};

// Words that let CSS load something or run script (in one browser or another).
constexpr Names kUnsafeCss = {u"url(",        u"expression", u"@import",  u"\\",
                              u"javascript:", u"/*",         u"image(",   u"image-set(",
                              u"cross-fade(", u"src(",       u"behavior", u"binding"};

// Null means the tag is not kept; a non-null result points into the static table.
const KeptTag* keptTag(std::u16string_view name) {
    for (const auto& tag : kKeptTags) {
        if (tag.name == name)
            return &tag;
    }
    return nullptr;
}

bool contains(Names names, std::u16string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Refuses on any occurrence of a listed word after lower-casing, even inside harmless text.
// Example: "background:URL(x.gif)" lowers to contain "url(" and is refused.
bool isSafeCss(std::u16string_view css) {
    auto lowered = lowerCase(css);
    return std::none_of(kUnsafeCss.begin(), kUnsafeCss.end(), [&](std::u16string_view word) {
        return lowered.find(word) != std::u16string::npos;
    });
}

// The text of a <style> element when it is safe to keep: the "<!--" and
// "-->" that old pages wrap it in are removed; any other '<' refuses it.
std::optional<std::u16string> safeStyleSheet(std::u16string_view text) {
    // Each search restarts at the erase point, since erasing shifts the rest left. Example: "<!--
    // p { color: red } -->" becomes " p { color: red } "; a '<' left after that means the text
    // could hold markup such as an end tag.
    std::u16string css(text);
    for (std::u16string_view mark : {std::u16string_view(u"<!--"), std::u16string_view(u"-->")}) {
        for (size_t at = css.find(mark); at != std::u16string::npos; at = css.find(mark, at))
            css.erase(at, mark.size());
    }
    if (css.find(u'<') != std::u16string::npos || !isSafeCss(css))
        return std::nullopt;
    return css;
}

bool hasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

enum class UrlUse { Link, Image };

// A URL the rewrite gave: relative, or http(s), or for an image an inline
// PNG, GIF or JPEG; no white space or control characters.
bool isSafeScreenUrl(std::string_view url, UrlUse use) {
    // Any unit at or below space, or DEL, refuses the URL; bytes at 0x80 and above compare as
    // unsigned and pass.
    if (url.empty() || std::any_of(url.begin(), url.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
        }))
        return false;
    // A ':' counts as ending a scheme only when no '/', '?' or '#' comes before it. Example:
    // "a/b:c" has '/' at 1 before ':' at 3 and is relative; "mailto:x" has a scheme and is
    // refused.
    size_t colon = url.find(':');
    size_t pathStart = url.find_first_of("/?#");
    if (colon == std::string_view::npos ||
        (pathStart != std::string_view::npos && pathStart < colon))
        return true; // no scheme: relative
    if (hasPrefixIgnoringCase(url, "http:") || hasPrefixIgnoringCase(url, "https:"))
        return true;
    // data: URLs are accepted only for images and only with one of these three types.
    return use == UrlUse::Image && (hasPrefixIgnoringCase(url, "data:image/png;") ||
                                    hasPrefixIgnoringCase(url, "data:image/gif;") ||
                                    hasPrefixIgnoringCase(url, "data:image/jpeg;"));
}

// Builds the page in m_out; renderForScreen calls writeHead, writeBodyStart, write for each token,
// then finish, in that order. m_linksSeen and m_imagesSeen number links and images in source order
// to index the document's lists.
class ScreenWriter {
public:
    ScreenWriter(const HtmlDocument& document, const ScreenRewrite& rewrite)
        : m_document(document), m_rewrite(rewrite) {}

    void writeHead();
    void writeBodyStart();
    void write(const HtmlToken& token);
    std::string finish();

private:
    void writeText(const HtmlToken& token);
    void writeStartTag(const HtmlToken& token, const KeptTag& tag);
    void writeAttributes(const KeptTag& tag, const std::vector<HtmlAttribute>& attributes);
    void writeAttribute(std::u16string_view name, std::u16string_view value);
    void writeEscaped(std::u16string_view text);
    std::string linkUrl(const HtmlToken& token);
    std::string imageUrl(const HtmlToken& token);

    const HtmlDocument& m_document;
    const ScreenRewrite& m_rewrite;
    std::u16string m_out;
    size_t m_linksSeen = 0;
    size_t m_imagesSeen = 0;
};

void ScreenWriter::writeHead() {
    m_out += u"<html><head><meta charset=\"utf-8\">"
             u"<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; "
             u"object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'\">";
    if (!m_rewrite.styleSheet.empty()) {
        std::u16string css = fromUtf8(m_rewrite.styleSheet);
        m_out += u"<style>";
        // Each '<' becomes the CSS escape "\3C " so the sheet cannot hold "</style>" and close the
        // element early; the trailing space ends the escape.
        for (char16_t unit : css) {
            if (unit == u'<')
                m_out += u"\\3C ";
            else
                m_out += unit;
        }
        m_out += u"</style>";
    }
    m_out += u"</head>";
}

void ScreenWriter::writeBodyStart() {
    m_out += u"<body";
    // Body attributes come from the document, not from body tokens, which write() skips; so
    // exactly one <body> is written, and finish closes it.
    writeAttributes(*keptTag(u"body"), m_document.bodyAttributes());
    m_out += u'>';
}

void ScreenWriter::write(const HtmlToken& token) {
    // Links and images are counted whether they are written or not, so that
    // the numbers stay those of the document.
    if (token.kind == HtmlTokenKind::Text) {
        writeText(token);
        return;
    }
    // Tag names not in the table give null; both their start and end tags are skipped.
    const KeptTag* tag = keptTag(token.name);
    if (token.kind == HtmlTokenKind::StartTag) {
        if (tag && tag->name != u"body")
            writeStartTag(token, *tag);
        return;
    }
    // For end tags, </body> is skipped since finish() writes it, and void elements get none.
    if (!tag || tag->name == u"body")
        return;
    if (token.name == u"br")
        m_out += u"<br>"; // as browsers read "</br>"
    else if (!contains(kVoidElements, token.name))
        m_out += u"</" + token.name + u">";
}

void ScreenWriter::writeText(const HtmlToken& token) {
    // An empty rawTextOf marks ordinary text, already reference-decoded by the tokenizer; textarea
    // text is shown the same way, escaped.
    if (token.rawTextOf.empty() || token.rawTextOf == u"textarea") {
        writeEscaped(token.text);
    } else if (token.rawTextOf == u"xmp") {
        m_out += u"<pre>";
        writeEscaped(token.text);
        m_out += u"</pre>";
    } else if (token.rawTextOf == u"style") {
        // The sheet is written unescaped; safeStyleSheet has refused any '<', so it holds no end
        // tag.
        if (auto css = safeStyleSheet(token.text))
            m_out += u"<style>" + *css + u"</style>";
    }
    // script, iframe, title: nothing
}

void ScreenWriter::writeStartTag(const HtmlToken& token, const KeptTag& tag) {
    std::string url;
    // An image without an accepted URL is dropped entirely; a link is still written, just without
    // href.
    if (tag.name == u"img") {
        url = imageUrl(token);
        if (url.empty())
            return;
    } else if (tag.name == u"a") {
        url = linkUrl(token);
    }
    m_out += u'<';
    m_out += tag.name;
    // The rewritten URL is written first; writeAttributes skips any href or src from the source,
    // so neither appears twice.
    if (!url.empty())
        writeAttribute(tag.name == u"img" ? u"src" : u"href", fromUtf8(url));
    writeAttributes(tag, token.attributes);
    m_out += u'>';
}

void ScreenWriter::writeAttributes(const KeptTag& tag,
                                   const std::vector<HtmlAttribute>& attributes) {
    // Filters in order: href and src are never copied, then anything outside the tag's list and
    // the global list is dropped, then a style value isSafeCss refuses. Event handlers such as
    // onclick match no list and are dropped.
    for (const auto& attribute : attributes) {
        if (attribute.name == u"href" || attribute.name == u"src")
            continue; // written from the rewrite
        if (!contains(tag.attributes, attribute.name) &&
            !contains(kEveryTagAttributes, attribute.name))
            continue;
        if (attribute.name == u"style" && !isSafeCss(attribute.value))
            continue;
        writeAttribute(attribute.name, attribute.value);
    }
}

// Every value is double-quoted and escaped, so a value cannot close the attribute or the tag.
void ScreenWriter::writeAttribute(std::u16string_view name, std::u16string_view value) {
    m_out += u' ';
    m_out += name;
    m_out += u"=\"";
    writeEscaped(value);
    m_out += u'"';
}

// Escapes the same six characters in text and attribute values. Example: a<b & "c" becomes a&lt;b
// &amp; &quot;c&quot;.
void ScreenWriter::writeEscaped(std::u16string_view text) {
    for (char16_t unit : text) {
        switch (unit) {
        case u'&':
            m_out += u"&amp;";
            break;
        case u'<':
            m_out += u"&lt;";
            break;
        case u'>':
            m_out += u"&gt;";
            break;
        case u'"':
            m_out += u"&quot;";
            break;
        case u'\'':
            m_out += u"&#39;";
            break;
        case u'`':
            m_out += u"&#96;";
            break;
        default:
            m_out += unit;
        }
    }
}

std::string ScreenWriter::linkUrl(const HtmlToken& token) {
    // An <a> that linkTargetOf refuses takes no number and gets no href.
    if (!linkTargetOf(token))
        return {};
    // The counter advances before the bounds and callback checks. Example: with two entries in
    // links(), the third counted <a> gets index 2 and no href.
    size_t index = m_linksSeen++;
    if (index >= m_document.links().size() || !m_rewrite.linkUrl)
        return {};
    auto url = m_rewrite.linkUrl(index, m_document.links()[index]);
    // A refused URL returns empty, which writeStartTag reads as no href.
    return isSafeScreenUrl(url, UrlUse::Link) ? url : std::string();
}

std::string ScreenWriter::imageUrl(const HtmlToken& token) {
    // Same numbering as linkUrl, over images(); an empty result makes writeStartTag drop the
    // <img>.
    if (!imageSourceOf(token))
        return {};
    size_t index = m_imagesSeen++;
    if (index >= m_document.images().size() || !m_rewrite.imageUrl)
        return {};
    auto url = m_rewrite.imageUrl(index, m_document.images()[index]);
    return isSafeScreenUrl(url, UrlUse::Image) ? url : std::string();
}

std::string ScreenWriter::finish() {
    // Closes what writeHead and writeBodyStart opened, then converts once.
    m_out += u"</body></html>";
    return toUtf8(m_out);
}

} // namespace

// Head and body start must precede the tokens, since write() emits only body content; the
// tokenizer reads document.source() from its start.
std::string renderForScreen(const HtmlDocument& document, const ScreenRewrite& rewrite) {
    ScreenWriter writer(document, rewrite);
    writer.writeHead();
    writer.writeBodyStart();
    HtmlTokenizer tokenizer(document.source());
    HtmlToken token;
    while (tokenizer.next(token))
        writer.write(token);
    return writer.finish();
}

} // namespace platform
