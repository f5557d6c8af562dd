// The document of the HTML viewer: the page source as the viewer was fed it,
// and what the page holds, read once the source is complete. The viewer
// never runs script and never fetches anything: links and images are data
// that its owner acts on.
//
// Feeding: clear(), then addText() pieces (8-bit code page 1252 text, or
// UTF-16), then endOfSource(), which reads the page; or navigate() to a
// "file://" device path (loadFile()), whose bytes are decoded by
// decodeHtmlBytes() (HtmlEncoding.h). The queries answer what was last read
// (nothing before the first read).
//
// What the page holds (tokens as HtmlTokenizer.h reads them):
// - title(): the text of the first <title>, white space collapsed, trimmed.
// - metas(): each <meta http-equiv=NAME content=CONTENT> as written.
// - links(): the href of each <a href> in order, exactly as written with
//   only its character references decoded ("#top", "javascript:..." and
//   "popup:..." included). The screen rendering numbers links the same way.
// - images(): the src of each <img src> in order, as written, with the
//   width and height attributes when they are plain pixel numbers.
// - anchors(): the names of <a name=...> and the id of any element.
// - bodyText(): the text as shown: tags removed; the content of script,
//   style, iframe and title left out; block elements (p, br, div, li, dt,
//   dd, tr, td, th, h1 to h6, hr, table, ul, ol, dl, pre, form, fieldset,
//   blockquote, center, address, caption) separate words; ASCII white
//   space collapsed to single spaces; trimmed. A no-break space stays
//   U+00A0. Character references: HtmlEntities.h (an invalid number is
//   U+FFFD, anything that is no reference stays as written).
//
// Caps (a hostile page could otherwise multiply them): the source keeps at
// most kMaxSourceUnits UTF-16 units (16 Mi; more is dropped); at most
// kMaxLinks links, kMaxImages images, kMaxAnchors anchors and kMaxMetas metas
// are kept (65,536 each). A link or image past its cap is left out of
// links() or images(), and the screen rendering drops its href or the image.
//
// The rendering for the browser screen, with the tags and attributes it
// keeps, is in HtmlScreenRendering.h.
#pragma once

#include "platform/HtmlTokenizer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr size_t kMaxSourceUnits = size_t(16) << 20;
constexpr size_t kMaxLinks = 65536;
constexpr size_t kMaxImages = 65536;
constexpr size_t kMaxAnchors = 65536;
constexpr size_t kMaxMetas = 65536;

struct HtmlMeta {
    std::u16string name; // the http-equiv value
    std::u16string content;
};

struct HtmlImage {
    std::u16string source;
    std::optional<int> width; // the attribute when it is a plain number of pixels
    std::optional<int> height;
};

// The rules both the document and the screen rendering number links and
// images by: the href of an <a> start tag, the src of an <img> start tag
// (null for other tokens and when the attribute is missing).
const std::u16string* linkTargetOf(const HtmlToken& token);
const std::u16string* imageSourceOf(const HtmlToken& token);

class HtmlDocument {
public:
    // A complete document from its source.
    static HtmlDocument fromSource(std::u16string_view source);

    void clear();
    // False when the source is full (kMaxSourceUnits) and text was dropped.
    bool addText(std::string_view codePage1252);
    bool addText(std::u16string_view text);
    void endOfSource();
    // Replaces the source with a file of the device and reads it. False (and
    // an empty document) when the file cannot be read; a path never reaches
    // outside the device (Device.h).
    bool loadFile(std::u16string_view devicePath);
    // The viewer's navigate: "file://" and a device path loads that file;
    // any other address is refused (false, document unchanged): the viewer
    // fetches nothing.
    bool navigate(std::u16string_view url);

    const std::u16string& source() const { return m_source; }
    const std::u16string& title() const { return m_title; }
    const std::vector<HtmlMeta>& metas() const { return m_metas; }
    const std::vector<std::u16string>& links() const { return m_links; }
    const std::vector<HtmlImage>& images() const { return m_images; }
    const std::vector<std::u16string>& anchors() const { return m_anchors; }
    bool hasAnchor(std::u16string_view name) const;
    const std::u16string& bodyText() const { return m_bodyText; }
    // The attributes of the first <body> tag (colours for the screen).
    const std::vector<HtmlAttribute>& bodyAttributes() const { return m_bodyAttributes; }

private:
    void read();
    void clearResults();
    void readStartTag(const HtmlToken& token);

    std::u16string m_source;
    std::u16string m_title;
    std::vector<HtmlMeta> m_metas;
    std::vector<std::u16string> m_links;
    std::vector<HtmlImage> m_images;
    std::vector<std::u16string> m_anchors;
    std::u16string m_bodyText;
    std::vector<HtmlAttribute> m_bodyAttributes;
};

} // namespace platform
