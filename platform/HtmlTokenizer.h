// A tolerant HTML tokenizer for the pages of old titles: unclosed and
// upper-case tags, unquoted attributes, stray '<' and '&', comments that end
// badly, <script> and <style> holding anything. It follows the way browsers
// split HTML into tokens, simplified to what the viewer needs:
// - Tokens are text, start tags and end tags. Comments, <!DOCTYPE>, <?...>
//   and <![CDATA[...]]> are read and left out. A comment ends at the first
//   "-->" (also "<!-->" and "<!--->"); one that never ends runs to the end.
// - A '<' that begins no tag ("a < b", "<3", "< p>") is text. A tag cut off
//   by the end of the source is left out.
// - Tag and attribute names are lower-cased ASCII. An attribute's value is
//   quoted with " or ', or unquoted up to white space or '>'; an attribute
//   named twice keeps its first value; at most kMaxAttributes are kept per
//   tag (later ones are read and dropped).
// - Character references are decoded in text and attribute values
//   (HtmlEntities.h).
// - script, style, xmp and iframe hold raw text, title and textarea text
//   with references decoded; either runs to the matching end tag (in any
//   case) or to the end of the source, and comes as one text token whose
//   rawTextOf names the element.
// - A NUL unit becomes U+FFFD.
// Each unit of the source is looked at a bounded number of times: the work
// is linear in the source, and nothing recurses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr size_t kMaxAttributes = 64;

struct HtmlAttribute {
    std::u16string name;
    std::u16string value;
};

enum class HtmlTokenKind { Text, StartTag, EndTag };

struct HtmlToken {
    HtmlTokenKind kind = HtmlTokenKind::Text;
    std::u16string name; // tags: the lower-cased tag name
    std::vector<HtmlAttribute> attributes;
    bool selfClosing = false;
    std::u16string text;      // text: references decoded except in raw text
    std::u16string rawTextOf; // text inside script, style, title...: that element

    // The value of the attribute, or null when the tag has none of that name.
    const std::u16string* attribute(std::u16string_view attributeName) const;
    bool isStartTag(std::u16string_view tagName) const;
    bool isEndTag(std::u16string_view tagName) const;
};

class HtmlTokenizer {
public:
    explicit HtmlTokenizer(std::u16string_view source) : m_source(source) {}

    // Reads the next token into token; false at the end of the source.
    bool next(HtmlToken& token);

private:
    bool beginsMarkup(size_t at) const;
    bool readMarkup(HtmlToken& token);
    bool readTag(HtmlToken& token, HtmlTokenKind kind);
    bool readAttributes(HtmlToken& token);
    std::optional<std::u16string> readAttributeValue();
    void skipComment();
    void skipBogusComment();
    void readText(HtmlToken& token);
    void readRawText(HtmlToken& token);
    static void setText(HtmlToken& token, std::u16string text, std::u16string_view rawTextOf);
    char16_t unitAt(size_t at) const;

    std::u16string_view m_source;
    size_t m_at = 0;
    std::u16string m_rawTextElement; // set after a start tag whose content is raw text
};

} // namespace platform
