// Fuzzes the HTML viewer's document: the input is page bytes, decoded as a
// file's would be; the document reads them and renders them for the screen.
// Requires the rendering to hold only whitelisted tags, each closed before
// the next '<' with its values quoted, and exactly one rewritten href per
// link and one image per image of the document.

#include "fuzz/FuzzDevice.h"
#include "platform/HtmlEncoding.h"
#include "platform/HtmlScreenRendering.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

const std::set<std::string> kRenderedTags = {
    "a",     "img",     "font",       "body",    "table",    "tr",   "td",    "th",   "thead",
    "tbody", "tfoot",   "caption",    "col",     "colgroup", "p",    "div",   "h1",   "h2",
    "h3",    "h4",      "h5",         "h6",      "hr",       "br",   "pre",   "ul",   "ol",
    "li",    "dl",      "dt",         "dd",      "b",        "i",    "u",     "s",    "strike",
    "em",    "strong",  "tt",         "code",    "kbd",      "samp", "var",   "cite", "dfn",
    "abbr",  "acronym", "q",          "ins",     "del",      "big",  "small", "sup",  "sub",
    "span",  "center",  "blockquote", "address", "nobr",     "wbr",  "style", "html"};

size_t count(const std::string& text, const std::string& what) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

struct RenderedTags {
    size_t links = 0;  // <a> tags with the rewritten href
    size_t images = 0; // <img> tags with the rewritten src
};

// Each '<' after the head opens a whitelisted tag that ends at a '>' before
// any other '<' and holds an even number of '"'; style text holds no '<'.
RenderedTags requireCleanMarkup(const std::string& rendered) {
    RenderedTags tags;
    size_t at = rendered.find("</head>");
    fuzzing::require(at != std::string::npos, "the rendering has a head");
    at += 7;
    while ((at = rendered.find('<', at)) != std::string::npos) {
        size_t nameStart = at + 1 + (rendered[at + 1] == '/');
        size_t nameEnd = rendered.find_first_of(" >", nameStart);
        fuzzing::require(nameEnd != std::string::npos, "a tag ends");
        std::string name = rendered.substr(nameStart, nameEnd - nameStart);
        fuzzing::require(kRenderedTags.count(name) == 1, "only whitelisted tags are rendered");
        size_t end = rendered.find('>', nameEnd);
        fuzzing::require(end != std::string::npos, "a tag ends with '>'");
        std::string tag = rendered.substr(at, end - at);
        fuzzing::require(tag.find('<', 1) == std::string::npos, "no '<' inside a tag");
        fuzzing::require(count(tag, "\"") % 2 == 0, "attribute values are quoted");
        fuzzing::require(tag.find('\'') == std::string::npos, "no ' inside a tag");
        tags.links += tag.rfind("<a href=\"/t\"", 0) == 0;
        tags.images += tag.rfind("<img src=\"/i\"", 0) == 0;
        at = end;
        if (name == "style" && rendered[nameStart - 1] != '/') {
            size_t close = rendered.find("</style>", at);
            fuzzing::require(close != std::string::npos, "style is closed");
            fuzzing::require(rendered.substr(at, close - at).find('<') == std::string::npos,
                             "no '<' in style text");
            at = close;
        }
    }
    return tags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = platform::decodeHtmlBytes({reinterpret_cast<const std::byte*>(data), size});
    auto document = platform::HtmlDocument::fromSource(text);
    for (const auto& anchor : document.anchors())
        fuzzing::require(document.hasAnchor(anchor), "every anchor is found");
    platform::ScreenRewrite rewrite;
    rewrite.linkUrl = [](size_t, std::u16string_view) { return std::string("/t"); };
    rewrite.imageUrl = [](size_t, const platform::HtmlImage&) { return std::string("/i"); };
    auto rendered = platform::renderForScreen(document, rewrite);
    auto tags = requireCleanMarkup(rendered);
    fuzzing::require(tags.links == document.links().size(), "one rewritten href per link");
    fuzzing::require(tags.images == document.images().size(), "one image per image");
    return 0;
}
