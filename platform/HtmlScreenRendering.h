// The page of the HTML viewer rewritten for the browser screen: a UTF-8
// HTML document that the screen shows in a sandboxed frame. The frame runs
// no script and has its own strict policy; this rendering is safe on its
// own as well: it keeps only the tags and attributes below, re-escapes every
// text and attribute value, and so nothing in a page can add markup, run
// script, load anything, or end the document early.
//
// Kept tags (their end tags too), with the attributes they keep besides
// id, class, title, dir, lang and style (on every kept tag):
//   a (href rewritten, name)          img (src rewritten, alt, width, height,
//                                          border, align, hspace, vspace)
//   font (face, size, color)          body (bgcolor, text, link, vlink, alink,
//                                          leftmargin, topmargin, marginwidth,
//                                          marginheight), once, from the first
//   table (border, cellpadding, cellspacing, width, height, bgcolor, align,
//          frame, rules)
//   tr (align, valign, bgcolor, height)
//   td, th (align, valign, bgcolor, width, height, colspan, rowspan, nowrap)
//   thead, tbody, tfoot (align, valign)   caption (align, valign)
//   col, colgroup (span, width, align, valign)
//   p, div, h1..h6 (align)   hr (align, size, width, noshade, color)
//   br (clear)   pre (width)   ul (type, compact)   ol (type, start, compact)
//   li (type, value)   dl, dt, dd
//   b, i, u, s, strike, em, strong, tt, code, kbd, samp, var, cite, dfn,
//   abbr, acronym, q, ins, del, big, small, sup, sub, span, center,
//   blockquote, address, nobr, wbr
// - Every other tag is dropped and its text kept: html, head, meta, link,
//   base, form, input, button, select, object, embed, applet, svg, math,
//   frameset... So is every attribute not listed, on* handlers included.
// - The text of script and iframe is dropped; so is a <style> whose text
//   holds "<" (once HTML comment marks are removed) or any of the words
//   below; a clean <style> is kept. The text of title is dropped, that of
//   xmp is shown in a <pre>, that of textarea as text.
// - A style attribute is dropped when it holds (in any case) "url(",
//   "expression", "@import", "\", "javascript:", "/*", "image(",
//   "image-set(", "cross-fade(", "src(", "behavior" or "binding".
// - Link k (numbered as HtmlDocument::links()) gets href = linkUrl(k) and
//   image k gets src = imageUrl(k). A URL that is neither relative nor
//   http(s) (nor, for an image, a data:image/png, gif or jpeg URL) is not
//   written: the link keeps no href, the image is dropped. So is a link or
//   image past the document's caps, and an <img> without src.
// The document has no doctype, so the browser lays it out in quirks mode,
// as browsers of the pages' own time did.
#pragma once

#include "platform/HtmlDocument.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct ScreenRewrite {
    // The URL a tap on link number index goes to (target: the href as written).
    std::function<std::string(size_t index, std::u16string_view target)> linkUrl;
    // The URL image number index is served from.
    std::function<std::string(size_t index, const HtmlImage& image)> imageUrl;
    // The screen's own CSS (fonts, sizes), put first in the head; a '<' in it
    // is written as the CSS escape "\3C ".
    std::string styleSheet;
};

std::string renderForScreen(const HtmlDocument& document, const ScreenRewrite& rewrite);

} // namespace platform
