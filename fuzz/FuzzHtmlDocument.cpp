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

// Each '<' after the head opens a whitelisted tag that ends at a '>' before
// any other '<' and holds an even number of '"'; style text holds no '<'.
void requireCleanMarkup(const std::string& rendered) {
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
        at = end;
        if (name == "style" && rendered[nameStart - 1] != '/') {
            size_t close = rendered.find("</style>", at);
            fuzzing::require(close != std::string::npos, "style is closed");
            fuzzing::require(rendered.substr(at, close - at).find('<') == std::string::npos,
                             "no '<' in style text");
            at = close;
        }
    }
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
    requireCleanMarkup(rendered);
    fuzzing::require(count(rendered, " href=\"/t\"") == document.links().size(),
                     "one rewritten href per link");
    fuzzing::require(count(rendered, "<img src=\"/i\"") == document.images().size(),
                     "one image per image");
    return 0;
}
