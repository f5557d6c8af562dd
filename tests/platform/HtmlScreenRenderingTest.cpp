// The page rewritten for the browser screen: only whitelisted markup
// survives, links and images point where the rewrite says, and no hostile
// page gets script, loads or markup of its own through.

#include "platform/HtmlScreenRendering.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

using namespace platform;
using namespace std::literals;

namespace {

// Link i becomes /tap/i and image i becomes /img/i, ignoring target and image, so faultIn can
// check every href and src against a fixed pattern.
ScreenRewrite tapRewrite() {
    ScreenRewrite rewrite;
    rewrite.linkUrl = [](size_t index, std::u16string_view) {
        return "/tap/" + std::to_string(index);
    };
    rewrite.imageUrl = [](size_t index, const HtmlImage&) {
        return "/img/" + std::to_string(index);
    };
    return rewrite;
}

std::string render(std::u16string_view source, const ScreenRewrite& rewrite = tapRewrite()) {
    // tapRewrite is the default rewrite, so faultIn's href and src patterns fit its output.
    return renderForScreen(HtmlDocument::fromSource(source), rewrite);
}

// What comes between the body tag and the end of the document.
std::string bodyOf(const std::string& rendered) {
    // bodyOf expects both markers to be present in the rendering.
    size_t head = rendered.find("</head><body");
    // head + 7 skips "</head>", so the next '>' closes the body tag and its attributes are
    // skipped: "...</head><body bgcolor=\"x\">b</body></html>" yields "b".
    size_t start = rendered.find('>', head + 7) + 1;
    // rfind finds the last closing pair, so body text that contains the same characters does not
    // cut the result short.
    size_t end = rendered.rfind("</body></html>");
    return rendered.substr(start, end - start);
}

// Every rendering must start with these bytes: a UTF-8 charset meta and a policy meta that turns
// off scripts, objects, frames, base URIs and form actions.
const std::string kHead =
    "<html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
    "content=\"script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
    "form-action 'none'\">";

// Reads the rendering strictly: every '<' opens a whitelisted tag whose
// attributes are whitelisted and double-quoted, values hold no quote or
// angle bracket, href and src are the rewrite's, and style text is clean.
// Answers the first fault found, or "" when there is none.
std::string faultIn(const std::string& rendered) {
    // Tags allowed in the rendered body, including html and style.
    static const std::set<std::string> kTags = {
        "a",     "img",     "font",       "body",    "table",    "tr",   "td",    "th",   "thead",
        "tbody", "tfoot",   "caption",    "col",     "colgroup", "p",    "div",   "h1",   "h2",
        "h3",    "h4",      "h5",         "h6",      "hr",       "br",   "pre",   "ul",   "ol",
        "li",    "dl",      "dt",         "dd",      "b",        "i",    "u",     "s",    "strike",
        "em",    "strong",  "tt",         "code",    "kbd",      "samp", "var",   "cite", "dfn",
        "abbr",  "acronym", "q",          "ins",     "del",      "big",  "small", "sup",  "sub",
        "span",  "center",  "blockquote", "address", "nobr",     "wbr",  "style", "html"};
    // Attributes allowed on any of the tags above; event attributes such as onclick are not among
    // them.
    static const std::set<std::string> kAttributes = {
        "id",         "class",     "title",       "dir",          "lang",        "style",
        "href",       "name",      "src",         "alt",          "width",       "height",
        "border",     "align",     "hspace",      "vspace",       "face",        "size",
        "color",      "bgcolor",   "text",        "link",         "vlink",       "alink",
        "leftmargin", "topmargin", "marginwidth", "marginheight", "cellpadding", "cellspacing",
        "frame",      "rules",     "valign",      "colspan",      "rowspan",     "nowrap",
        "span",       "noshade",   "clear",       "type",         "compact",     "start",
        "value"};
    // rfind with start position 0 can match only at position 0, so this is a prefix test.
    if (rendered.rfind(kHead, 0) != 0)
        return "head";
    // A tag must sit at the start of the text: an optional slash, a lower-case name, then
    // attributes written as a space, name, equals sign and double-quoted value with no quote,
    // apostrophe, angle bracket or backtick, then '>'. Unquoted values and self-closing slashes do
    // not match.
    static const std::regex kTag(R"(^<(/?)([a-z0-9]+)((?: [a-z-]+="[^"'<>`]*")*)>)");
    // Pulls name and value pairs out of the attribute text that kTag has already accepted.
    static const std::regex kAttribute(R"( ([a-z-]+)="([^"]*)\")");
    // Flags url(, expression, @import, any backslash and javascript:, in any letter case.
    static const std::regex kUnsafeCss(R"(url\(|expression|@import|\\|javascript:)",
                                       std::regex::icase);
    size_t at = rendered.find("</head>");
    if (at == std::string::npos)
        return "no head end";
    // Scanning starts right after the 7 characters of "</head>".
    at += 7;
    // Jumps from one angle bracket to the next; the plain text in between needs no other check.
    while ((at = rendered.find_first_of("<>", at)) != std::string::npos) {
        // A '>' reached before any '<' stands outside every tag.
        if (rendered[at] == '>')
            return "stray '>' at " + std::to_string(at);
        std::smatch match;
        // Only 2000 characters are matched at a time, which bounds the regex work; a tag longer
        // than that counts as unclean.
        std::string rest = rendered.substr(at, 2000);
        if (!std::regex_search(rest, match, kTag))
            return "not a clean tag: " + rest.substr(0, 60);
        std::string name = match[2];
        if (!kTags.count(name))
            return "tag " + name;
        std::string attributes = match[3];
        for (std::sregex_iterator it(attributes.begin(), attributes.end(), kAttribute), end;
             it != end; ++it) {
            std::string attribute = (*it)[1];
            std::string value = (*it)[2];
            if (!kAttributes.count(attribute))
                return "attribute " + attribute;
            // Only tapRewrite's own URLs match, so any href taken from the page itself is
            // reported.
            if (attribute == "href" && !std::regex_match(value, std::regex("/tap/[0-9]+")))
                return "href " + value;
            if (attribute == "src" && !std::regex_match(value, std::regex("/img/[0-9]+")))
                return "src " + value;
            // Attribute styles get the same check as style element text.
            if (attribute == "style" && std::regex_search(value, kUnsafeCss))
                return "style " + value;
        }
        // Continues after the whole matched tag.
        at += match.length(0);
        // Only an opening style tag starts CSS text, where '>' may appear, as in "b > i"; that
        // text is checked for '<' and kUnsafeCss instead, and scanning resumes at its closing tag.
        if (name == "style" && match[1] == "") {
            size_t end = rendered.find("</style>", at);
            if (end == std::string::npos)
                return "style not closed";
            std::string css = rendered.substr(at, end - at);
            if (css.find('<') != std::string::npos || std::regex_search(css, kUnsafeCss))
                return "style text " + css;
            at = end;
        }
    }
    return "";
}

} // namespace

TEST(HtmlScreenRendering, KeepsWhitelistedMarkupOnly) {
    struct Case {
        std::u16string source;
        std::string body;
    };
    // The expected bodies show that tag and attribute names are lower-cased and values
    // double-quoted; that background and event attributes are dropped; that noshade gets an empty
    // value; that </br> becomes <br>; that head content, object and form controls vanish while
    // their text stays; that textarea and xmp contents are escaped; that comment markers are
    // removed from style; that ' and ` become numeric references; and that other text is written
    // as UTF-8.
    const Case cases[] = {
        {u"<P ALIGN=center><B>Dose</B> <FONT FACE=Arial SIZE=2 COLOR=red>10 mg</FONT></P>",
         "<p align=\"center\"><b>Dose</b> <font face=\"Arial\" size=\"2\" color=\"red\">10 "
         "mg</font></p>"},
        {u"<table border=1 cellpadding=2 background=bg.gif><tr valign=top><td colspan=2 "
         u"bgcolor=#eee onmouseover=x()>c</td></tr></table>",
         "<table border=\"1\" cellpadding=\"2\"><tr valign=\"top\"><td colspan=\"2\" "
         "bgcolor=\"#eee\">c</td></tr></table>"},
        {u"<ol start=3 type=a><li value=5>x</ol><hr noshade size=1><br clear=all></br>",
         "<ol start=\"3\" type=\"a\"><li value=\"5\">x</ol><hr noshade=\"\" size=\"1\"><br "
         "clear=\"all\"><br>"},
        {u"<sup>2</sup><sub>x</sub><center><pre>a  b</pre></center><blockquote>q</blockquote>",
         "<sup>2</sup><sub>x</sub><center><pre>a  b</pre></center><blockquote>q</blockquote>"},
        {u"<div id=d class=c title=t style=\"color:red\" onclick=x>y</div>",
         "<div id=\"d\" class=\"c\" title=\"t\" style=\"color:red\">y</div>"},
        {u"<html><head><title>T</title><meta http-equiv=refresh content=\"0;url=x\">"
         u"<link rel=stylesheet href=s.css><base href=\"http://evil/\"></head><body>b</body>"
         u"</html>",
         "b"},
        {u"<object data=x.swf><embed src=y>fallback</object>", "fallback"},
        {u"<form action=send><input name=q value=v><button>Go</button><select><option>o"
         u"</select></form>",
         "Goo"},
        {u"<textarea>a <b> &amp; b</textarea>", "a &lt;b&gt; &amp; b"},
        {u"<xmp><b>x</b></xmp>", "<pre>&lt;b&gt;x&lt;/b&gt;</pre>"},
        {u"<noscript><p>no script</p></noscript>", "<p>no script</p>"},
        {u"<style><!-- p { color: red } --></style>", "<style> p { color: red } </style>"},
        {u"<style>b > i { color: red }</style>", "<style>b > i { color: red }</style>"},
        {u"&lt;b&gt; &amp; &quot; ' `", "&lt;b&gt; &amp; &quot; &#39; &#96;"},
        {u"caf\u00E9 \U0001F48A", "caf\xC3\xA9 \xF0\x9F\x92\x8A"},
    };
    for (const auto& c : cases) {
        // The body is compared exactly, and the whole rendering must also pass faultIn's strict
        // reading.
        auto rendered = render(c.source);
        EXPECT_EQ(bodyOf(rendered), c.body) << toUtf8(c.source);
        EXPECT_EQ(faultIn(rendered), "") << toUtf8(c.source);
    }
}

TEST(HtmlScreenRendering, HostilePagesGetNothingThrough) {
    struct Case {
        std::u16string source;
        std::string body;
    };
    // Every href goes through the rewrite, so encoded javascript: targets still become /tap/0. An
    // img without src is dropped, svg and math keep only text, "<!-->" ends its comment at once so
    // only "-->" is left as escaped text, and styles holding url, expression, a backslash, an
    // encoded letter or a comment are dropped whole. A control character still separates
    // attributes.
    const Case cases[] = {
        {u"<a href=\"javascript:alert(1)\" onclick=\"steal()\">t</a>", "<a href=\"/tap/0\">t</a>"},
        {u"<a href=\"&#106;ava&#x73;cript:alert(1)\">t</a>", "<a href=\"/tap/0\">t</a>"},
        {u"<img src=x onerror=alert(1)>", "<img src=\"/img/0\">"},
        {u"<img onerror=alert(1)>", ""}, // no source: nothing to show
        {u"<svg onload=alert(1)><circle/></svg>", ""},
        {u"<math><mi xlink:href=javascript:x>m</mi></math>", "m"},
        {u"<script>alert(1)</script><SCRIPT SRC=x.js></SCRIPT>", ""},
        {u"<iframe src=javascript:alert(1)>inner <b>text</b></iframe>", ""},
        {u"</title><script>alert(1)</script>", ""},
        {u"<title></title><script>alert(1)</script>x", "x"},
        {u"<!--><script>alert(1)</script>-->", "--&gt;"},
        {u"<!--<script>alert(1)</script>-->x", "x"},
        {u"<p title=\"a&quot;b`c'd\">", "<p title=\"a&quot;b&#96;c&#39;d\">"},
        {u"<p title='\"><script>alert(1)</script>'>",
         "<p title=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">"},
        {u"<p title=`x` onmouseover=alert(1)`>", "<p title=\"&#96;x&#96;\">"},
        {u"<div style=\"background:url(javascript:alert(1))\">", "<div>"},
        {u"<div style=\"width:expression(alert(1))\">", "<div>"},
        {u"<div style=\"background:u\\72l(x)\">", "<div>"},
        {u"<div style=\"x:&#117;rl(x)\">", "<div>"},
        {u"<div style=\"behavior:url(x.htc)\">", "<div>"},
        {u"<div style=\"b/**/ackground:red\">", "<div>"},
        {u"<style>@import 'x.css';</style>", ""},
        {u"<style>p{background:URL(x)}</style>", ""},
        {u"<style></style><script>alert(1)</script></style>", ""},
        {u"<style>p{}</style ><p>", "<style>p{}</style><p>"},
        {std::u16string(u"<scr\0ipt>alert(1)</script>"sv), "alert(1)"}, // the name holds U+FFFD
        {u"<a href=x target=_top ping=http://evil/>t</a>", "<a href=\"/tap/0\">t</a>"},
        {u"<base href=\"javascript:x//\"><a href=rel.htm>t</a>", "<a href=\"/tap/0\">t</a>"},
        {u"<meta http-equiv=refresh content=\"0;url=javascript:alert(1)\">", ""},
        {u"<isindex action=javascript:x><applet code=x>a</applet><frameset onload=x>", "a"},
        {u"<<script>alert(1)//<</script>", "&lt;"},
        {u"<a href=\"x\"\x01onclick=alert(1)>t</a>", "<a href=\"/tap/0\">t</a>"},
    };
    for (const auto& c : cases) {
        // The copy keeps the embedded null of the sv case, since that string was built with its
        // full length.
        std::u16string source = c.source;
        auto rendered = render(source);
        EXPECT_EQ(bodyOf(rendered), c.body) << toUtf8(source);
        EXPECT_EQ(faultIn(rendered), "") << toUtf8(source);
    }
}

TEST(HtmlScreenRendering, LinksAndImagesTakeTheRewritesUrls) {
    // The document has two body tags; only the first one's allowed attributes are written, and the
    // second tag is not written.
    auto document = HtmlDocument::fromSource(
        u"<body bgcolor=#ffffee text=black onload=x background=bg.gif><a name=top>A</a>"
        u"<a href=\"#top\" id=up>up</a><img src=\"a.gif\" width=10 alt=\"a\">"
        u"<a href=\"popup:x.htm\">p</a><img src=\"b.gif\"><body bgcolor=red>");
    std::map<size_t, std::u16string> linksAsked;
    std::map<size_t, std::u16string> imagesAsked;
    ScreenRewrite rewrite;
    // Records each index and target it is asked for; the URL it returns holds & and double quotes,
    // so the test can check they are escaped inside the attribute.
    rewrite.linkUrl = [&](size_t index, std::u16string_view target) {
        linksAsked[index] = std::u16string(target);
        return "/tap?k=" + std::to_string(index) + "&x=\"1\"";
    };
    rewrite.imageUrl = [&](size_t index, const HtmlImage& image) {
        imagesAsked[index] = image.source;
        // Image 0 gets a data: image URL, which is allowed for images; image 1 gets a relative
        // path.
        return index == 0 ? std::string("data:image/png;base64,AAAA") : std::string("img/1.png");
    };
    // The style sheet text holds </style><script>, and it must not close the style element: the
    // expected output writes each '<' as the CSS escape \3C followed by a space.
    rewrite.styleSheet = "body { font-family: 'Liberation Sans'; } </style><script>x</script>";
    // The document is rendered once here so the rewrite's records can be checked.
    auto rendered = renderForScreen(document, rewrite);
    // Only anchors with an href are asked for, numbered 0 and 1; the named anchor is not.
    EXPECT_EQ(linksAsked, (std::map<size_t, std::u16string>{{0, u"#top"}, {1, u"popup:x.htm"}}));
    EXPECT_EQ(imagesAsked, (std::map<size_t, std::u16string>{{0, u"a.gif"}, {1, u"b.gif"}}));
    EXPECT_EQ(rendered, kHead +
                            "<style>body { font-family: 'Liberation Sans'; } \\3C /style>\\3C "
                            "script>x\\3C /script></style></head>"
                            "<body bgcolor=\"#ffffee\" text=\"black\"><a name=\"top\">A</a>"
                            "<a href=\"/tap?k=0&amp;x=&quot;1&quot;\" id=\"up\">up</a>"
                            "<img src=\"data:image/png;base64,AAAA\" width=\"10\" alt=\"a\">"
                            "<a href=\"/tap?k=1&amp;x=&quot;1&quot;\">p</a><img src=\"img/1.png\">"
                            "</body></html>");
}

TEST(HtmlScreenRendering, UnsafeRewriteUrlsAreNotWritten) {
    struct Case {
        std::string url;
        bool asLink;
        bool asImage;
    };
    // Relative paths, fragments and http or https URLs are written for both links and images,
    // data: image URLs only for images. Script schemes in any case, data:text/html, values with a
    // space or tab, and empty strings are written for neither.
    const Case cases[] = {
        {"/tap/1", true, true},
        {"tap/1?x=a:b", true, true},
        {"#anchor", true, true},
        {"http://127.0.0.1:8080/tap/1", true, true},
        {"HTTPS://host/x", true, true},
        {"data:image/gif;base64,R0lG", false, true},
        {"javascript:alert(1)", false, false},
        {"JavaScript:alert(1)", false, false},
        {"vbscript:x", false, false},
        {"data:text/html;base64,PHNjcmlwdD4=", false, false},
        {"/tap/1 onclick=x", false, false},
        {"java\tscript:x", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        ScreenRewrite rewrite;
        rewrite.linkUrl = [&](size_t, std::u16string_view) { return c.url; };
        rewrite.imageUrl = [&](size_t, const HtmlImage&) { return c.url; };
        // Only the presence of href= and <img is checked; a refused link keeps its a tag without
        // href.
        auto body = bodyOf(render(u"<a href=x>t</a><img src=y>", rewrite));
        EXPECT_EQ(body.find("href=") != std::string::npos, c.asLink) << c.url;
        EXPECT_EQ(body.find("<img") != std::string::npos, c.asImage) << c.url;
    }
    // Without a rewrite, links keep no href and images are not shown.
    EXPECT_EQ(bodyOf(render(u"<a href=x>t</a><img src=y>", ScreenRewrite{})), "<a>t</a>");
}

TEST(HtmlScreenRendering, NumbersMatchTheDocumentPastItsCaps) {
    std::u16string source;
    // kMaxLinks + 2 links: two more than the document keeps.
    for (size_t i = 0; i < kMaxLinks + 2; ++i)
        source += u"<a href=x>.</a>";
    auto rendered = render(source);
    // The last kept link is numbered kMaxLinks - 1, the same number the document gives it.
    EXPECT_NE(rendered.find("<a href=\"/tap/" + std::to_string(kMaxLinks - 1) + "\">"),
              std::string::npos);
    // No link is numbered kMaxLinks; the two extra anchors are written at the end as bare a tags.
    EXPECT_EQ(rendered.find("/tap/" + std::to_string(kMaxLinks) + "\""), std::string::npos);
    EXPECT_NE(rendered.find("<a>.</a><a>.</a></body>"), std::string::npos);
}

TEST(HtmlScreenRendering, TheStrictReaderOfTheseTestsFindsFaults) {
    // Each faulty rendering but the last starts with a correct head, so the fault lies in the
    // body; the last lacks kHead altogether.
    const std::string body = kHead + "</head><body>";
    const std::string faulty[] = {
        body + "<script>x</script>",       body + "<a href=\"javascript:x\">",
        body + "<p onclick=\"x\">",        body + "<p title='x'>",
        body + "<p title=\"a\"b\">",       body + "x > y",
        body + "<div style=\"a:url(x)\">", body + "<style>@import 'x';</style>",
        body + "<img src=\"/img/1\"/>",    "<html><body>",
    };
    // faultIn must report some fault for each of these renderings.
    for (const auto& rendered : faulty)
        EXPECT_NE(faultIn(rendered), "") << rendered;
}
