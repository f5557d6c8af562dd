// The HTML tokenizer on the HTML of old pages, and character references.

#include "platform/HtmlTokenizer.h"
#include "platform/HtmlEntities.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Tokens as one line: "<a href=x>" is "<a href=x>", an end tag "</a>",
// text "'text'", raw text "script'text'"; '|' between tokens.
std::string dump(std::u16string_view source) {
    HtmlTokenizer tokenizer(source);
    HtmlToken token;
    std::string out;
    while (tokenizer.next(token)) {
        if (!out.empty())
            out += "|";
        switch (token.kind) {
        case HtmlTokenKind::Text:
            out += toUtf8(token.rawTextOf) + "'" + toUtf8(token.text) + "'";
            break;
        case HtmlTokenKind::StartTag:
            out += "<" + toUtf8(token.name);
            for (const auto& attribute : token.attributes)
                out += " " + toUtf8(attribute.name) + "=" + toUtf8(attribute.value);
            out += token.selfClosing ? "/>" : ">";
            break;
        case HtmlTokenKind::EndTag:
            out += "</" + toUtf8(token.name) + ">";
            break;
        }
    }
    return out;
}

} // namespace

TEST(HtmlTokenizer, ReadsTheTagsOfOldPages) {
    struct Case {
        std::u16string source;
        std::string tokens;
    };
    const Case cases[] = {
        {u"", ""},
        {u"plain", "'plain'"},
        {u"<P>One<BR>two</P>", "<p>|'One'|<br>|'two'|</p>"},
        {u"<FONT FACE=Arial SIZE=2 color=\"#FF0000\">x",
         "<font face=Arial size=2 color=#FF0000>|'x'"},
        {u"<td nowrap width = '50%' >", "<td nowrap= width=50%>"},
        {u"<img src=a.gif/>", "<img src=a.gif/>"},     // unquoted: the '/' is the value's
        {u"<img src=\"a.gif\"/>", "<img src=a.gif/>"}, // quoted: self-closing
        {u"<br/>", "<br/>"},
        {u"<a href=x href=y HREF=z>", "<a href=x>"}, // first of a name wins
        {u"<a\nhref=\"x\"\tname=n>", "<a href=x name=n>"},
        {u"<a href=\"x\"name=n>", "<a href=x name=n>"}, // no space after a quoted value
        {u"<a =x>", "<a =x=>"},                         // '=' begins a name there
        {u"<p \"q\"=1>", "<p \"q\"=1>"},
        {u"</P >", "</p>"},
        {u"</p class=x>", "</p>"}, // an end tag keeps no attributes
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(c.source), c.tokens) << toUtf8(c.source);
}

TEST(HtmlTokenizer, StrayMarkupIsTextOrSkipped) {
    struct Case {
        std::u16string source;
        std::string tokens;
    };
    const Case cases[] = {
        {u"a < b", "'a < b'"},
        {u"<3 <", "'<3 <'"},
        {u"x </", "'x </'"},
        {u"< p>", "'< p>'"},
        {u"a</>b", "'a'|'b'"},
        {u"a<!-- c -->b", "'a'|'b'"},
        {u"a<!-->b", "'a'|'b'"}, // an empty comment, ended at once
        {u"a<!--->b", "'a'|'b'"},
        {u"a<!-- x --!>b", "'a'|'b'"},
        {u"a<!-- -- x -->b", "'a'|'b'"},
        {u"a<!-- never ends <p>x", "'a'"},
        {u"<!DOCTYPE html PUBLIC \"x\">a", "'a'"},
        {u"<?xml version=\"1.0\"?>a", "'a'"},
        {u"<![CDATA[x]]>a", "'a'"},
        {u"<![CDATA[x>y]]>a", "'y]]>a'"}, // up to the first '>', as browsers read it
        {u"</ p>a", "'a'"},
        {u"a<p", "'a'"}, // a tag cut off by the end is left out
        {u"a<p title=\"open", "'a'"},
        {u"<a title='x>y'>z", "<a title=x>y>|'z'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(c.source), c.tokens) << toUtf8(c.source);
}

TEST(HtmlTokenizer, RawTextRunsToItsOwnEndTag) {
    struct Case {
        std::u16string source;
        std::string tokens;
    };
    const Case cases[] = {
        {u"<script>if (a<b) x='</p>';</script>c",
         "<script>|script'if (a<b) x='</p>';'|</script>|'c'"},
        {u"<SCRIPT>x</Script >c", "<script>|script'x'|</script>|'c'"},
        {u"<script>x</scripty></script>", "<script>|script'x</scripty>'|</script>"},
        {u"<script>&amp;</script>", "<script>|script'&amp;'|</script>"},
        {u"<script>never closed <b>x", "<script>|script'never closed <b>x'"},
        {u"<script></script>", "<script>|</script>"},
        {u"<style>a{}</style>", "<style>|style'a{}'|</style>"},
        {u"<title>A &amp; <b>B</b></title>", "<title>|title'A & <b>B</b>'|</title>"},
        {u"<title>x</title><script>y</script>",
         "<title>|title'x'|</title>|<script>|script'y'|</script>"},
        {u"<textarea></textarea><b>", "<textarea>|</textarea>|<b>"},
        {u"<xmp><b>&amp;</xmp>", "<xmp>|xmp'<b>&amp;'|</xmp>"},
        {u"<iframe><p>x</iframe>", "<iframe>|iframe'<p>x'|</iframe>"},
        {u"<script/>x</script>", "<script/>|script'x'|</script>"},
        {u"<script>x</script", "<script>|script'x</script'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(c.source), c.tokens) << toUtf8(c.source);
}

TEST(HtmlTokenizer, NulBecomesReplacementCharacter) {
    std::u16string source = u"a";
    source += u'\0';
    source += u"<p t=\"";
    source += u'\0';
    source += u"\">";
    EXPECT_EQ(dump(source), "'a\xEF\xBF\xBD'|<p t=\xEF\xBF\xBD>");
}

TEST(HtmlTokenizer, KeepsAtMostTheAttributeCap) {
    std::u16string source = u"<p";
    for (size_t i = 0; i < kMaxAttributes + 10; ++i)
        source += u" a" + fromUtf8(std::to_string(i)) + u"=1";
    source += u" id=late>text";
    HtmlTokenizer tokenizer(source);
    HtmlToken token;
    ASSERT_TRUE(tokenizer.next(token));
    EXPECT_EQ(token.attributes.size(), kMaxAttributes);
    EXPECT_EQ(token.attribute(u"id"), nullptr);
    ASSERT_TRUE(tokenizer.next(token));
    EXPECT_EQ(token.text, u"text");
}

TEST(HtmlTokenizer, HostileShapesEndInLinearWork) {
    // Each would take quadratic time in a tokenizer that rescans: they must
    // simply finish and keep their text.
    struct Case {
        std::u16string unit;
        std::string firstTokens;
    };
    const Case cases[] = {
        {u"<", "'<<<<"},          // no tag ever starts
        {u"<!--", ""},            // one comment to the end
        {u"&#", "'&#&#"},         // no reference ever completes
        {u"</scrip", "<script>"}, // almost the end tag, again and again
        {u"<a ", ""},             // one tag, never closed
        {u"<p>", "<p>|<p>"},
    };
    for (const auto& c : cases) {
        std::u16string source;
        if (c.unit == u"</scrip")
            source = u"<script>";
        for (int i = 0; i < 200000; ++i)
            source += c.unit;
        auto tokens = dump(source);
        EXPECT_EQ(tokens.substr(0, c.firstTokens.size()), c.firstTokens) << toUtf8(c.unit);
    }
}

TEST(CharacterReferences, DecodeAsBrowsersDo) {
    struct Case {
        std::u16string text;
        std::u16string decoded;
    };
    const Case cases[] = {
        {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"},
        {u"&eacute;&Eacute;&euro;&hellip;&thetasym;", u"\u00E9\u00C9\u20AC\u2026\u03D1"},
        {u"&AMP;&COPY;", u"&\u00A9"},
        {u"&copy 2001 &nbsp&nbsp", u"\u00A9 2001 \u00A0\u00A0"},
        {u"&notit;", u"\u00ACit;"}, // the longest name that stands alone
        {u"&euro no", u"&euro no"}, // not a Latin-1 name: needs its ';'
        {u"&#38;&#x26;&#X26;&#38", u"&&&&"},
        {u"&#233;&#xE9;", u"\u00E9\u00E9"},
        {u"&#x1F48A;", u"\U0001F48A"},      // a surrogate pair
        {u"&#150;&#x80;", u"\u2013\u20AC"}, // 128..159 read as code page 1252
        {u"&#129;", u"\u0081"},             // unassigned there: kept
        {u"&#0;&#xD800;&#x110000;&#99999999999999;", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {u"& &; &#; &#x; &unknown; &", u"& &; &#; &#x; &unknown; &"},
        {u"&ampx", u"&x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeCharacterReferences(c.text, ReferenceContext::Text), c.decoded)
            << toUtf8(c.text);
}

TEST(CharacterReferences, AttributeValuesKeepQueryLikeText) {
    struct Case {
        std::u16string text;
        std::u16string decoded;
    };
    const Case cases[] = {
        {u"page.htm?a=1&copy=2", u"page.htm?a=1&copy=2"},
        {u"page.htm?a=1&copyx", u"page.htm?a=1&copyx"},
        {u"page.htm?a=1&copy;=2", u"page.htm?a=1\u00A9=2"},
        {u"a&amp;b", u"a&b"},
        {u"a&amp b", u"a& b"},
        {u"&#106;avascript:", u"javascript:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeCharacterReferences(c.text, ReferenceContext::AttributeValue), c.decoded)
            << toUtf8(c.text);
}
