// The viewer's document: what a page holds, fed in pieces or read from a
// file of the device, and the charset of file bytes.

#include "platform/HtmlDocument.h"
#include "platform/HtmlEncoding.h"
#include "platform/Text.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TempDevice;

namespace {

// Reinterprets the characters as bytes without copying, so the span lives only as long as the
// viewed text.
std::span<const std::byte> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

} // namespace

TEST(HtmlDocument, TitleIsTheFirstTitleCollapsed) {
    struct Case {
        std::u16string source;
        std::u16string title;
    };
    // The cases show that runs of spaces, CR, LF and tabs collapse to one space and are trimmed,
    // that entities are decoded, that only the first title counts even when it is empty, that tags
    // inside a title stay as text, and that an unclosed title runs to the end of the source.
    const Case cases[] = {
        {u"<html><head><title>Drug Guide</title></head>", u"Drug Guide"},
        {u"<TITLE>\r\n  Amoxicillin \t &amp;\n Clavulanate  </TITLE>",
         u"Amoxicillin & Clavulanate"},
        {u"<title>First</title><title>Second</title>", u"First"},
        {u"<title></title><title>Second</title>", u""},
        {u"<title>a <b>bold</b> word</title>", u"a <b>bold</b> word"}, // title text holds no tags
        {u"<p>no title", u""},
        {u"<title>never closed <p>body", u"never closed <p>body"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlDocument::fromSource(c.source).title(), c.title) << toUtf8(c.source);
}

TEST(HtmlDocument, BodyTextIsWhatThePageShows) {
    struct Case {
        std::u16string source;
        std::u16string text;
    };
    // The cases show that head, style, script, comment and iframe contents are not shown; that
    // block tags such as p, br, div, td, li, h1 and hr become one space while b and i join words;
    // that &nbsp; stays U+00A0 and is not collapsed; that xmp contents are literal; and that
    // noscript, object fallback and form label text are shown while an input value is not.
    const Case cases[] = {
        {u"<html><head><title>T</title><style>p{color:red}</style>"
         u"<script>document.write('x')</script></head><body><p>Hello</p></body></html>",
         u"Hello"},
        {u"<p>one<p>two<br>three<div>four</div>five", u"one two three four five"},
        {u"<b>bold</b>face and <i>it</i>alic", u"boldface and italic"},
        {u"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", u"a b c"},
        {u"<ul><li>x<li>y</ul><h1>z</h1><hr>w", u"x y z w"},
        {u"  lots \r\n\t of   space  ", u"lots of space"},
        {u"a&nbsp;&nbsp;b", u"a\u00A0\u00A0b"},
        {u"&lt;script&gt; is text", u"<script> is text"},
        {u"x<!-- hidden <p>y -->z", u"xz"},
        {u"a<iframe>frame text</iframe>b", u"ab"},
        {u"<xmp><b>shown</b></xmp>", u"<b>shown</b>"},
        {u"<noscript>no script here</noscript>", u"no script here"},
        {u"<object>fallback</object><form>label<input value=v></form>", u"fallback label"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlDocument::fromSource(c.source).bodyText(), c.text) << toUtf8(c.source);
}

TEST(HtmlDocument, LinksAreKeptExactlyAsWritten) {
    // href values come double-quoted, unquoted and single-quoted, with upper-case tag names among
    // them.
    auto document = HtmlDocument::fromSource(u"<a href=\"  spaced target  \">1</a>"
                                             u"<A HREF=#anchor>2</A>"
                                             u"<a href='popup:drugs/a.htm'>3</a>"
                                             u"<a name=top>not a link</a>"
                                             u"<a href=\"page.htm?x=1&amp;y=2&copy=3\">4</a>"
                                             u"<a href=\"javaScript:history.back(-1)\">5</a>"
                                             u"<a href=\"&#106;avascript:alert(1)\">6</a>"
                                             u"<a href=\"\">7</a>"
                                             u"<area href=map.htm>"
                                             u"<script>'<a href=no.htm>'</script>");
    // Values are kept as written apart from entity decoding: spaces and scheme case stay, &amp;
    // and &#106; are decoded, &copy=3 stays. An empty href counts, while an a with only a name, an
    // area href and markup inside script do not.
    const std::vector<std::u16string> expected = {
        u"  spaced target  ",
        u"#anchor",
        u"popup:drugs/a.htm",
        u"page.htm?x=1&y=2&copy=3",
        u"javaScript:history.back(-1)",
        u"javascript:alert(1)",
        u"",
    };
    EXPECT_EQ(document.links(), expected);
}

TEST(HtmlDocument, ImagesMetasAndAnchors) {
    auto document = HtmlDocument::fromSource(
        u"<meta http-equiv=\"Refresh\" content=\"0; URL=next.htm#part\">"
        u"<meta name=author content=me>"
        u"<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=iso-8859-1\">"
        u"<meta http-equiv=x>"
        u"<img src=\"pics/a&amp;b.gif\" width=120 height=\"80px\">"
        u"<img src=b.jpg width=\"50%\" height=abc>"
        u"<img alt=none>"
        u"<img src=c.png width=9999999 height=\" 7 \">"
        u"<a name=\"top\"></a><p id=para2>x<a name=\"\"></a><div id=\"top\">");
    // Only metas with http-equiv are kept, named by its value; the author meta is left out, and
    // one with no content gets an empty content.
    ASSERT_EQ(document.metas().size(), 3u);
    EXPECT_EQ(document.metas()[0].name, u"Refresh");
    EXPECT_EQ(document.metas()[0].content, u"0; URL=next.htm#part");
    EXPECT_EQ(document.metas()[1].name, u"Content-Type");
    EXPECT_EQ(document.metas()[2].content, u"");

    // The img without a src is skipped, so 3 of 4 remain. "80px" gives 80, "50%" and "abc" give no
    // value, 9999999 gives no value, and " 7 " gives 7.
    ASSERT_EQ(document.images().size(), 3u);
    EXPECT_EQ(document.images()[0].source, u"pics/a&b.gif");
    EXPECT_EQ(document.images()[0].width, 120);
    EXPECT_EQ(document.images()[0].height, 80);
    EXPECT_EQ(document.images()[1].source, u"b.jpg");
    EXPECT_FALSE(document.images()[1].width);
    EXPECT_FALSE(document.images()[1].height);
    EXPECT_FALSE(document.images()[2].width);
    EXPECT_EQ(document.images()[2].height, 7);

    // Anchor names and ids are collected in document order with duplicates kept, while an empty
    // name is skipped.
    const std::vector<std::u16string> anchors = {u"top", u"para2", u"top"};
    EXPECT_EQ(document.anchors(), anchors);
    EXPECT_TRUE(document.hasAnchor(u"para2"));
    // The anchor lookup is case-sensitive.
    EXPECT_FALSE(document.hasAnchor(u"Para2"));
    EXPECT_FALSE(document.hasAnchor(u"missing"));
}

TEST(HtmlDocument, FedInPiecesOfBothKinds) {
    HtmlDocument document;
    // Narrow pieces are bytes, and the title tag is split across a narrow and a wide piece; the
    // expectations below show \xE9, \x96 and \x80 read as é, an en dash and a euro sign.
    document.addText(std::string_view("<title>Caf\xE9 \x96 menu</tit"));
    document.addText(u"le><p>\u00DCber <a href=\"x.htm\">");
    // The source is parsed only at endOfSource, so the title stays empty until then.
    EXPECT_EQ(document.title(), u""); // nothing is read before the end of the source
    document.addText(std::string_view("link</a>\x80"));
    document.endOfSource();
    EXPECT_EQ(document.title(), u"Caf\u00E9 \u2013 menu");
    EXPECT_EQ(document.bodyText(), u"\u00DCber link\u20AC");
    ASSERT_EQ(document.links().size(), 1u);

    // clear empties the source and every result, so the same object can be filled again.
    document.clear();
    EXPECT_TRUE(document.links().empty());
    EXPECT_EQ(document.source(), u"");
    document.addText(u"<p>again");
    document.endOfSource();
    EXPECT_EQ(document.bodyText(), u"again");
}

TEST(HtmlDocument, CapsWhatAHostilePageMultiplies) {
    std::u16string source;
    // kMaxLinks + 5 pairs go five past the link cap; the image count is expected to stop at
    // kMaxImages.
    for (size_t i = 0; i < kMaxLinks + 5; ++i)
        source += u"<a href=x><img src=y>";
    auto document = HtmlDocument::fromSource(source);
    EXPECT_EQ(document.links().size(), kMaxLinks);
    EXPECT_EQ(document.images().size(), kMaxImages);

    HtmlDocument full;
    // Filling to 2 units short of kMaxSourceUnits, the three-byte piece fits only "bc": the tail
    // is then "abc", the "d" is dropped, and false is returned; the later "e" does not fit at all.
    EXPECT_TRUE(full.addText(std::u16string(kMaxSourceUnits - 2, u'a')));
    EXPECT_FALSE(full.addText(std::string_view("bcd")));
    EXPECT_FALSE(full.addText(u"e"));
    EXPECT_EQ(full.source().size(), kMaxSourceUnits);
    EXPECT_EQ(full.source().substr(kMaxSourceUnits - 3), u"abc");
}

TEST(HtmlDocument, LoadsADeviceFileInItsCharset) {
    TempDevice device;
    // one.htm has no charset meta, and its bytes decode as the expectations below show; two.htm
    // declares UTF-8, which also applies to the href.
    device.writeFile("Temp/one.htm", "<title>Caf\xE9</title><p>\x93quoted\x94");
    device.writeFile("Temp/two.htm",
                     "<meta charset=\"UTF-8\"><title>Caf\xC3\xA9</title><a href=\"\xC3\xA9.htm\">");
    HtmlDocument document;
    ASSERT_TRUE(document.loadFile(u"\\Temp\\one.htm"));
    EXPECT_EQ(document.title(), u"Caf\u00E9");
    EXPECT_EQ(document.bodyText(), u"\u201Cquoted\u201D");
    ASSERT_TRUE(document.loadFile(u"\\Temp\\two.htm"));
    EXPECT_EQ(document.title(), u"Caf\u00E9");
    ASSERT_EQ(document.links().size(), 1u);
    EXPECT_EQ(document.links()[0], u"\u00E9.htm");

    // A failed load also clears what the previous load produced.
    EXPECT_FALSE(document.loadFile(u"\\Temp\\missing.htm"));
    EXPECT_EQ(document.title(), u"");
    EXPECT_TRUE(document.links().empty());

    // Navigating: file addresses of the device only.
    ASSERT_TRUE(document.navigate(u"file://\\Temp\\one.htm"));
    EXPECT_EQ(document.title(), u"Caf\u00E9");
    EXPECT_TRUE(document.navigate(u"FILE:///Temp/two.htm"));
    EXPECT_EQ(document.links().size(), 1u);
    // Another scheme is refused and leaves the loaded document as it was.
    EXPECT_FALSE(document.navigate(u"http://example.com/x.htm"));
    EXPECT_EQ(document.links().size(), 1u); // unchanged
    EXPECT_FALSE(document.navigate(u"\\Temp\\one.htm"));
    EXPECT_FALSE(document.navigate(u"file://\\..\\outside.htm"));
    // Unlike after the http refusal, the title is now empty, so the refusals above cleared the
    // document.
    EXPECT_EQ(document.title(), u"");
}

TEST(HtmlEncoding, ByteOrderMarkThenFirstCharsetMetaDecide) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    // The cases show that bytes with no mark and no meta decode as the first expectation shows;
    // that a charset meta, with spaces, as UTF8, or inside http-equiv content, switches to UTF-8;
    // that the first charset meta wins; that a meta inside a comment is ignored; that a UTF-8 mark
    // is removed; that UTF-16 marks select byte order, a surrogate pair included; and that an
    // invalid UTF-8 byte becomes U+FFFD. The meta text itself stays in the output.
    const Case cases[] = {
        {"caf\xE9", u"caf\u00E9"},
        {"<meta charset=utf-8>caf\xC3\xA9", u"<meta charset=utf-8>caf\u00E9"},
        {"<meta charset=' UTF8 '>\xC3\xA9", u"<meta charset=' UTF8 '>\u00E9"},
        {"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; Charset=UTF-8\">\xC3\xA9",
         u"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; Charset=UTF-8\">\u00E9"},
        // The scratch page's own meta comes first and wins over the topic's.
        {"<META HTTP-EQUIV=\"Content-Type\"\r\nCONTENT=\"text/html; CHARSET=iso-8859-1\">"
         "<meta charset=utf-8>\xC3\xA9",
         u"<META HTTP-EQUIV=\"Content-Type\"\r\nCONTENT=\"text/html; CHARSET=iso-8859-1\">"
         u"<meta charset=utf-8>\u00C3\u00A9"},
        {"<!-- <meta charset=utf-8> -->\xC3\xA9", u"<!-- <meta charset=utf-8> -->\u00C3\u00A9"},
        {"\xEF\xBB\xBF\xC3\xA9", u"\u00E9"},
        {std::string("\xFF\xFE\xE9\x00\x3D\xD8\x8A\xDC", 8), u"\u00E9\U0001F48A"},
        {std::string("\xFE\xFF\x00\xE9\x00", 5), u"\u00E9"}, // an odd last byte is dropped
        {"<meta charset=utf-8>\xFF", u"<meta charset=utf-8>\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeHtmlBytes(bytesOf(c.bytes)), c.text) << c.bytes;
}
