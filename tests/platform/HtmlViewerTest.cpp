// The HTML viewer control in one process: pages built from 8-bit and UTF-16
// pieces or loaded from device files, the notifications its parent gets and
// their order, anchors, pictures answered by cookie, zoom and shrink,
// scrolling, the screen's requests, and pages that try to misbehave. A
// parent window logs every notification and may act inside one, as the
// reader does.

#include "platform/controls/HtmlViewer.h"
#include "platform/CodePage.h"
#include "platform/ControlRequest.h"
#include "platform/StationProtocol.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/WindowTree.h"
#include "platform/controls/HtmlViewerImages.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The control id the viewer is created with; notified() checks that each notification's header
// carries it, so a notification from any other control fails the test.
constexpr int kViewerId = 200;

// One logged notification, reduced to values that can be compared: the code, the target and data
// strings (null pointers become empty), and the picture cookie. The defaulted == lets a test
// compare whole sequences with EXPECT_EQ, order included.
struct Notified {
    int32_t code = 0;
    std::string target;
    std::string data;
    uint32_t cookie = 0;
    bool operator==(const Notified&) const = default;
};

// Prints an entry as {code "target" "data" cookie}, so a gtest failure shows which notification
// differed.
std::ostream& operator<<(std::ostream& out, const Notified& notified) {
    return out << "{" << notified.code << " \"" << notified.target << "\" \"" << notified.data
               << "\" " << notified.cookie << "}";
}

// Builds a width by height bitmap with 4 bytes per pixel, all set to 0x80. For example, solid(3,
// 4) holds 48 bytes. The size_t casts do the multiplication in size_t rather than int. Tests
// compare the rgba of a returned picture against a fresh solid of the same size.
Bitmap solid(int width, int height) {
    return Bitmap{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0x80)};
}

// Each test gets a host window and a viewer child with id kViewerId. The host's procedure records
// notifications in m_notified and key messages in m_keys, and m_onNotify lets a test act from
// inside a notification.
class HtmlViewerTest : public testing::Test {
protected:
    void SetUp() override {
        // The static counter gives each test its own class name (VIEWERHOSTA, VIEWERHOSTB, ...).
        // Each registration therefore binds a lambda that captures this fixture instance rather
        // than the one from an earlier test.
        static int classes = 0;
        m_class = u"VIEWERHOST" + std::u16string(1, char16_t(u'A' + classes++));
        // The control is initialised before any viewer window is created; a later test shows that
        // a second call also returns true.
        ASSERT_TRUE(InitHTMLControl());
        registerWindowClass(
            {m_class,
             [this](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
                 // For WM_NOTIFY, lParam points at an HtmlViewNotification, and the value returned
                 // here is what the viewer gets back.
                 if (id == WM_NOTIFY)
                     return notified(*reinterpret_cast<const HtmlViewNotification*>(lParam));
                 // Key messages that reach the host are recorded as (message, key) pairs. The
                 // scrolling test uses them to show which keys the viewer passes up instead of
                 // handling them itself.
                 if (id == WM_KEYDOWN || id == WM_KEYUP || id == WM_CHAR)
                     m_keys.push_back({id, uint32_t(wParam)});
                 return defaultWindowProcedure(window, id, wParam, lParam);
             }});
        // The host is 240 by 268 and the viewer fills its top 240 by 200. The scrolling test takes
        // its page step of 184 from that 200.
        m_host = createWindow({m_class, u"Viewer Host", WS_VISIBLE, {0, 0, 240, 268}});
        ASSERT_NE(m_host, 0u);
        m_viewer = createWindow(
            {kHtmlViewerClass, u"", WS_CHILD | WS_VISIBLE, {0, 0, 240, 200}, m_host, kViewerId});
        ASSERT_NE(m_viewer, 0u);
    }

    // Destroying the host also takes its child viewer. pump() then drains anything still queued,
    // so nothing posted during one test reaches the next.
    void TearDown() override {
        destroyWindow(m_host);
        pump();
    }

    // Copies the notification into a Notified, turning null target and data into "". It checks
    // that the header names this viewer and its id, logs the entry, then runs m_onNotify while the
    // viewer is still inside the notification. It always returns 0 to the viewer.
    int64_t notified(const HtmlViewNotification& notification) {
        Notified entry{notification.header.code, notification.target ? notification.target : "",
                       notification.data ? notification.data : "", notification.cookie};
        EXPECT_EQ(notification.header.window, m_viewer);
        EXPECT_EQ(notification.header.controlId, kViewerId);
        m_notified.push_back(entry);
        if (m_onNotify)
            m_onNotify(entry);
        return 0;
    }

    // Dispatches queued messages until peekMessage finds none. Notifications the viewer posts
    // rather than sends, such as link hotspots, only arrive here.
    void pump() {
        Message message;
        while (peekMessage(message))
            dispatchMessage(message);
    }

    // Replaces the page in three steps: clear, one UTF-16 piece, end of source. The page's title,
    // meta, picture and completion notifications are all raised during viewerEndOfSource, as the
    // end-of-source test records.
    void show(std::u16string_view page) {
        viewerClear(m_viewer);
        viewerAddText(m_viewer, page);
        viewerEndOfSource(m_viewer);
    }

    // Describes the host's window tree and returns its first child, the viewer, as JSON. When
    // there is no tree it returns a null json, and every expected value compared against it fails.
    nlohmann::json described() {
        auto tree = describeTree(m_host);
        return tree ? (*tree)["children"][0] : nlohmann::json();
    }

    // The logged codes in arrival order, for tests that check only the sequence.
    std::vector<int32_t> codes() const {
        std::vector<int32_t> found;
        for (const auto& entry : m_notified)
            found.push_back(entry.code);
        return found;
    }

    // The logged entries with one code, in arrival order; tests use it to pick out picture
    // cookies.
    std::vector<Notified> notifiedWith(int32_t code) const {
        std::vector<Notified> found;
        for (const auto& entry : m_notified)
            if (entry.code == code)
                found.push_back(entry);
        return found;
    }

    // A control request as the screen sends it; none when the viewer did
    // not know the action.
    std::optional<ControlRequest> ask(const nlohmann::json& request) {
        // The request is encoded and decoded as the station protocol carries it. A sendMessage
        // result of 0 means the viewer did not take the action, and the caller gets nullopt.
        // Otherwise the caller gets the decoded request, with the result and reply the viewer
        // wrote into it.
        auto decoded = decodeControlRequest(encodeControlRequest(request));
        if (!decoded ||
            !sendMessage(m_viewer, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&*decoded)))
            return std::nullopt;
        return decoded;
    }

    // Asks for the page as rewritten for the screen, with link taps under "/t/" and pictures under
    // "/i/" by default. For example, the first link becomes href="/t/0" and shown picture 0
    // becomes src="/i/0". The reply bytes become the string, which is empty when the viewer
    // refused.
    std::string document(const nlohmann::json& arguments = {{"tap", "/t/"}, {"image", "/i/"}}) {
        nlohmann::json request = arguments;
        request["action"] = "document";
        auto answer = ask(request);
        if (!answer)
            return {};
        return std::string(reinterpret_cast<const char*>(answer->reply.data()),
                           answer->reply.size());
    }

    testing_support::TempDevice m_device;
    std::u16string m_class;
    WindowHandle m_host = 0;
    WindowHandle m_viewer = 0;
    std::vector<Notified> m_notified;
    std::vector<std::pair<uint32_t, uint32_t>> m_keys;
    std::function<void(const Notified&)> m_onNotify;
};

// Each case clears the viewer, adds pieces, then ends the source. 8-bit pieces go through
// DTM_ADDTEXT and UTF-16 pieces through DTM_ADDTEXTW, with the plain flag in wParam. Expected
// titles, bodies and links are the UTF-8 form found in the description.
TEST_F(HtmlViewerTest, PagesAreBuiltFromPiecesOfEitherWidthAndPlainText) {
    struct Piece {
        // In plain pieces "<i>" and "&" stay literal, line breaks become single spaces, and a
        // trailing break adds nothing, giving "bold a <i> & b next <x>é".
        std::string narrow; // code page 1252, when wide is empty
        std::u16string wide = {};
        bool plain = false;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        const char* title;
        const char* body;
        std::vector<std::string> links;
    };
    // The first case cuts "<title>" across two pieces. Its 8-bit bytes 0xE9, 0x80, 0x93 and 0x94
    // must come out as é, €, “ and ”.
    const Case cases[] = {
        {"8-bit pieces cut inside a tag, code page 1252 text",
         {{"<html><head><ti"},
          {"tle>Caf\xE9 \x80</title></head><body><a hr"},
          {"ef=\"a&amp;b\">go</a> \x93quoted\x94</body></html>"}},
         "Caf\xC3\xA9 \xE2\x82\xAC",
         "go \xE2\x80\x9Cquoted\xE2\x80\x9D",
         {"a&b"}},
        {"UTF-16 and 8-bit pieces mixed",
         {{"", u"<p>\u03B1 and "}, {"&eacute; <a href='#top'>"}, {"", u"up</a></p>"}},
         "",
         "\xCE\xB1 and \xC3\xA9 up",
         {"#top"}},
        {"plain text shown as written",
         {{"<b>bold</b> "}, {"a <i> & b\r\nnext\n", u"", true}, {"", u"<x>\u00E9\n", true}},
         "",
         "bold a <i> & b next <x>\xC3\xA9",
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(viewerClear(m_viewer));
        for (const auto& piece : test.pieces) {
            // A piece counts as 8-bit whenever its wide string is empty; each accepted piece
            // answers 1.
            int64_t added = piece.wide.empty()
                                ? sendMessage(m_viewer, DTM_ADDTEXT, piece.plain,
                                              reinterpret_cast<int64_t>(piece.narrow.c_str()))
                                : sendMessage(m_viewer, DTM_ADDTEXTW, piece.plain,
                                              reinterpret_cast<int64_t>(piece.wide.c_str()));
            EXPECT_EQ(added, 1);
        }
        EXPECT_TRUE(viewerEndOfSource(m_viewer));
        auto node = described();
        EXPECT_EQ(node["title"], test.title);
        EXPECT_EQ(node["body"], test.body);
        EXPECT_EQ(node["links"], nlohmann::json(test.links));
    }
    // A null text pointer is refused with 0 for both widths.
    EXPECT_EQ(sendMessage(m_viewer, DTM_ADDTEXT, 0, 0), 0) << "no text";
    EXPECT_EQ(sendMessage(m_viewer, DTM_ADDTEXTW, 0, 0), 0) << "no text";
}

// Checks that completing a page raises the title, then the http-equiv metas, then one request per
// picture with a source, then completion, all in page order.
TEST_F(HtmlViewerTest, EndOfSourceRaisesTitleMetasImagesThenCompleteInPageOrder) {
    show(u"<html><head><title> Aspirin \u00E9 </title>"
         u"<meta http-equiv=\"Refresh\" content=\"0; url=next.htm#dose\">"
         u"<meta name=\"author\" content=\"not http-equiv\">"
         u"<meta http-equiv=\"Content-Type\" content=\"text/html\"></head>"
         u"<body><img src=\"pill.gif\"><a href=\"x.htm\">x</a><img src='img/caf&eacute;.png'>"
         u"<img alt=\"no source\"></body></html>");
    // Six entries: the title, two http-equiv metas (the name="author" meta raises none), two
    // pictures (the img without src raises none), and the completion.
    ASSERT_EQ(m_notified.size(), 6u);
    // The viewer picks the cookies, so they are read from the log; they must be nonzero and
    // distinct from each other.
    uint32_t first = m_notified[3].cookie;
    uint32_t second = m_notified[4].cookie;
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    // The title loses its outer spaces and arrives 8-bit, so é is the single byte 0xE9 rather than
    // UTF-8. The same holds for &eacute; decoded inside a picture source.
    std::vector<Notified> expected = {
        {NM_TITLE, "Aspirin \xE9", "", 0},
        {NM_META, "Refresh", "0; url=next.htm#dose", 0},
        {NM_META, "Content-Type", "text/html", 0},
        {NM_INLINE_IMAGE, "pill.gif", "", first},
        {NM_INLINE_IMAGE, "img/caf\xE9.png", "", second},
        {NM_DOCUMENTCOMPLETE, "", "", 0},
    };
    EXPECT_EQ(m_notified, expected);

    // A page without a title or pictures: only the completion.
    m_notified.clear();
    show(u"<p>nothing to ask</p>");
    // Completion is raised even for a page with nothing to ask, with an empty target for a page
    // given by text.
    EXPECT_EQ(codes(), std::vector<int32_t>{NM_DOCUMENTCOMPLETE});
    // Clearing raises nothing.
    m_notified.clear();
    viewerClear(m_viewer);
    EXPECT_TRUE(m_notified.empty());
}

TEST_F(HtmlViewerTest, NavigateLoadsADeviceFileAndRefusesEverythingElse) {
    // The file puts a CRLF inside the meta tag and declares iso-8859-1, so the title's 0xE9 byte
    // is é and is passed on as that same byte.
    m_device.writeFile("Temp/Drug/Temp.htm",
                       "<html><META HTTP-EQUIV=\"Content-Type\"\r\nCONTENT=\"text/html; "
                       "CHARSET=iso-8859-1\">\r\n<title>Caf\xE9</title><p>Dose</p></html>");
    show(u"<title>Kept</title><p>the page before</p>");
    struct Case {
        std::u16string url;
        bool loaded;
    };
    // Scheme case, slash direction and path case are ignored. Refused addresses: other schemes,
    // paths without the scheme, missing files, paths climbing out with "..", the host's own file
    // path, and a dot-folder path.
    const Case cases[] = {
        {u"file://\\Temp\\Drug\\Temp.htm", true},
        {u"file:///temp/drug/TEMP.htm", true}, // slashes, and any case, as the device does
        {u"FILE://\\Temp\\Drug\\Temp.htm", true},
        {u"http://www.example.com/Temp.htm", false},
        {u"\\Temp\\Drug\\Temp.htm", false},
        {u"file://\\Temp\\Drug\\Missing.htm", false},
        {u"file://\\..\\..\\..\\etc\\passwd", false},
        {u"file://" + fromUtf8(m_device.host("Temp/Drug/Temp.htm").string()), false},
        {u"file://\\.zento\\settings.json", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(toUtf8(test.url));
        m_notified.clear();
        // The address goes in lParam as a UTF-16 pointer; the answer is 1 only when the file
        // loaded.
        int64_t answer = sendMessage(m_viewer, DTM_NAVIGATE, 0x1020,
                                     reinterpret_cast<int64_t>(test.url.c_str()));
        EXPECT_EQ(answer, test.loaded ? 1 : 0);
        auto node = described();
        // A refusal raises nothing and leaves the earlier page's title in the description.
        if (!test.loaded) {
            EXPECT_TRUE(m_notified.empty());
            EXPECT_EQ(node["title"], "Kept") << "a refused address leaves the page";
            continue;
        }
        std::string url = toUtf8(test.url);
        // Unlike a page given as text, a loaded file's before-navigate and completion both carry
        // the address exactly as it was passed.
        std::vector<Notified> expected = {
            {NM_BEFORENAVIGATE, url, "", 0},
            {NM_TITLE, "Caf\xE9", "", 0},
            {NM_META, "Content-Type", "text/html; CHARSET=iso-8859-1", 0},
            {NM_DOCUMENTCOMPLETE, url, "", 0},
        };
        EXPECT_EQ(m_notified, expected);
        EXPECT_EQ(node["url"], url);
        EXPECT_EQ(node["body"], "Dose");
        // Puts back the "Kept" page, so a later refused case can show that the page did not
        // change.
        show(u"<title>Kept</title>");
    }
    // The helper accepts the bare device path that the raw message refused above. A null address
    // pointer answers 0.
    EXPECT_TRUE(viewerNavigate(m_viewer, u"\\Temp\\Drug\\Temp.htm"));
    EXPECT_EQ(sendMessage(m_viewer, DTM_NAVIGATE, 0x1020, 0), 0);
}

// A parent that clears, replaces or destroys the viewer inside a notification stops the rest of
// the old page's notifications. Answering a picture inside its request does not stop them.
TEST_F(HtmlViewerTest, AParentThatChangesThePageMidwayStopsTheOldPagesNotifications) {
    // This page raises a title, one meta and two picture requests before completion.
    const std::u16string page = u"<title>T</title><meta http-equiv=refresh content=\"0;url=b\">"
                                u"<img src=one.gif><img src=two.gif>";
    struct Case {
        const char* name;
        int32_t actOn;
        std::function<void(const Notified&)> act;
        std::vector<int32_t> expected;
    };
    // In the second case, the new page has no title or pictures, so only its completion follows
    // the old title.
    const Case cases[] = {
        {"a meta refresh that clears the viewer at once",
         NM_META,
         [this](const Notified&) { viewerClear(m_viewer); },
         {NM_TITLE, NM_META}},
        {"a new page shown from inside the title notification",
         NM_TITLE,
         [this](const Notified&) { show(u"<p>other</p>"); },
         {NM_TITLE, NM_DOCUMENTCOMPLETE}},
        {"pictures answered inside their request: the rest goes on",
         NM_INLINE_IMAGE,
         [this](const Notified& entry) { viewerSetImage(m_viewer, entry.cookie, solid(2, 2)); },
         {NM_TITLE, NM_META, NM_INLINE_IMAGE, NM_INLINE_IMAGE, NM_DOCUMENTCOMPLETE}},
        {"the viewer destroyed by its parent",
         NM_META,
         [this](const Notified&) { destroyWindow(m_viewer); },
         {NM_TITLE, NM_META}},
    };
    // The last case destroys the viewer, so it is recreated with the same id; that keeps
    // notified()'s header checks valid.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (!isWindow(m_viewer))
            m_viewer = createWindow({kHtmlViewerClass,
                                     u"",
                                     WS_CHILD | WS_VISIBLE,
                                     {0, 0, 240, 200},
                                     m_host,
                                     kViewerId});
        viewerClear(m_viewer);
        m_notified.clear();
        // The hook captures the current case by reference and is cleared after the page, so later
        // pages raise notifications without acting.
        m_onNotify = [&](const Notified& entry) {
            if (entry.code == test.actOn)
                test.act(entry);
        };
        viewerAddText(m_viewer, page);
        viewerEndOfSource(m_viewer);
        m_onNotify = nullptr;
        EXPECT_EQ(codes(), test.expected);
    }
}

// Both name= and id= define anchors, and a leading '#' is skipped. Matching is case-sensitive, so
// "Dose" is not found. 8-bit names go through DTM_ANCHOR and UTF-16 names through DTM_ANCHORW.
TEST_F(HtmlViewerTest, AnchorsArePresentOrNothingHappens) {
    show(u"<a name=\"dose\">Dose</a><h2 id=\"top\">Top</h2><a name=\"caf\u00E9\"></a>");
    struct Case {
        std::u16string name;
        bool narrow;
        bool found;
        const char* anchor; // described afterwards
    };
    // A found anchor becomes "anchor" and adds one to "scrollSet". A miss leaves both as the last
    // found anchor left them, which here is café.
    const Case cases[] = {
        {u"dose", false, true, "dose"},         {u"top", true, true, "top"},
        {u"#dose", true, true, "dose"},         {u"caf\u00E9", true, true, "caf\xC3\xA9"},
        {u"Dose", false, false, "caf\xC3\xA9"}, {u"missing", true, false, "caf\xC3\xA9"},
        {u"", false, false, "caf\xC3\xA9"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(toUtf8(test.name));
        uint64_t scrollSet = described()["scrollSet"];
        // Converts the name to code page 1252, so é is sent as one byte through the 8-bit message.
        std::string narrow = toCodePage1252(test.name);
        int64_t answer = test.narrow ? sendMessage(m_viewer, DTM_ANCHOR, 0,
                                                   reinterpret_cast<int64_t>(narrow.c_str()))
                                     : sendMessage(m_viewer, DTM_ANCHORW, 0,
                                                   reinterpret_cast<int64_t>(test.name.c_str()));
        EXPECT_EQ(answer, test.found ? 1 : 0);
        auto node = described();
        EXPECT_EQ(node["anchor"], test.anchor);
        EXPECT_EQ(node["scrollSet"], scrollSet + (test.found ? 1 : 0));
    }
    // A null name pointer is refused with 0.
    EXPECT_EQ(sendMessage(m_viewer, DTM_ANCHORW, 0, 0), 0);
    show(u"<p>no anchors</p>");
    // A new page drops the old page's anchors, so "dose" can no longer be found.
    EXPECT_EQ(described()["anchor"], "") << "a new page starts at its top";
    EXPECT_FALSE(viewerJumpToAnchor(m_viewer, u"dose"));
}

// Covers pictures answered by cookie: one shown, one failed, one left waiting, then answers that
// arrive too late or with an unknown cookie.
TEST_F(HtmlViewerTest, PicturesAreAnsweredByCookieAndStaleAnswersAreIgnored) {
    show(u"<img src=a.gif width=10 height=20><img src=b.gif><img src=c.gif>");
    auto requests = notifiedWith(NM_INLINE_IMAGE);
    ASSERT_EQ(requests.size(), 3u);
    // A shown picture's size is the bitmap's 3 by 4, not the width and height attributes of 10 and
    // 20; a waiting one has no size.
    EXPECT_TRUE(viewerSetImage(m_viewer, requests[0].cookie, solid(3, 4)));
    EXPECT_TRUE(viewerImageFailed(m_viewer, requests[1].cookie));
    auto images = described()["images"];
    EXPECT_EQ(
        images[0],
        nlohmann::json({{"source", "a.gif"}, {"state", "shown"}, {"width", 3}, {"height", 4}}));
    EXPECT_EQ(images[1]["state"], "failed");
    EXPECT_EQ(
        images[2],
        nlohmann::json(
            {{"source", "c.gif"}, {"state", "waiting"}, {"width", nullptr}, {"height", nullptr}}));

    // The screen gets the shown picture, a placeholder for the waiting one,
    // and nothing for the failed one.
    auto picture = ask({{"action", "image"}, {"index", 0}});
    // The image action answers 1 with the bitmap as reply only for a shown picture. Failed,
    // waiting, past-the-end and negative indexes all answer 0.
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->result, 1);
    auto decoded = station::payloadBitmap(picture->reply);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba, solid(3, 4).rgba);
    for (int index : {1, 2, 3, -1}) {
        auto missing = ask({{"action", "image"}, {"index", index}});
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->result, 0) << index;
    }
    // In the rewritten page the shown picture 0 is addressed as /i/0, and the failed picture 1 has
    // no address at all.
    std::string html = document();
    EXPECT_NE(html.find("src=\"/i/0\""), std::string::npos) << html;
    EXPECT_EQ(html.find("/i/1"), std::string::npos) << html;
    EXPECT_NE(html.find("data:image/gif;base64,"), std::string::npos) << html;

    // Answers for a page no longer shown, cookie 0 and unknown cookies are
    // ignored; the viewer takes (and frees) the bitmap whatever the cookie.
    uint32_t stale = requests[2].cookie;
    // Cookies keep rising across pages, so the old page's last cookie cannot match the new page's
    // request.
    show(u"<img src=d.gif>");
    uint32_t fresh = notifiedWith(NM_INLINE_IMAGE).back().cookie;
    EXPECT_GT(fresh, stale);
    for (uint32_t cookie : {stale, 0u, fresh + 1}) {
        InlineImage answer{cookie, std::make_unique<Bitmap>(solid(1, 1))};
        EXPECT_EQ(sendMessage(m_viewer, DTM_SETIMAGE, 0, reinterpret_cast<int64_t>(&answer)), 0);
        EXPECT_EQ(answer.bitmap, nullptr);
        EXPECT_EQ(sendMessage(m_viewer, DTM_IMAGEFAIL, cookie, 0), 0);
    }
    EXPECT_EQ(described()["images"][0]["state"], "waiting");
    // An empty bitmap counts as a failure; a later answer replaces it.
    InlineImage empty{fresh, std::make_unique<Bitmap>()};
    // An empty bitmap is accepted with 1, but the picture is marked failed rather than shown.
    EXPECT_EQ(sendMessage(m_viewer, DTM_SETIMAGE, 0, reinterpret_cast<int64_t>(&empty)), 1);
    EXPECT_EQ(described()["images"][0]["state"], "failed");
    EXPECT_TRUE(viewerSetImage(m_viewer, fresh, solid(5, 5)));
    EXPECT_EQ(described()["images"][0]["state"], "shown");
    // A null InlineImage pointer answers 0.
    EXPECT_EQ(sendMessage(m_viewer, DTM_SETIMAGE, 0, 0), 0);
    viewerClear(m_viewer);
    // Clearing makes every earlier cookie stale.
    EXPECT_FALSE(viewerSetImage(m_viewer, fresh, solid(1, 1))) << "cleared: stale";
}

// With a 100-pixel limit, reset(3) makes three waiting slots, and show returns the slot index. The
// first 8 by 8 uses 64 pixels; the second would reach 128, so it fails and its bitmap is dropped.
// Replacing slot 0 with 6 by 6 leaves 36, so slot 2 reaches exactly 100 and is shown. Failing slot
// 0 frees 36, so slot 1's 36 fits again.
TEST(HtmlViewerImages, KeptPicturesStayWithinTheirPixelLimit) {
    HtmlViewerImages images(100);
    images.reset(3);
    EXPECT_EQ(images.show(images.cookie(0), std::make_unique<Bitmap>(solid(8, 8))), 0u);
    EXPECT_EQ(images.show(images.cookie(1), std::make_unique<Bitmap>(solid(8, 8))), 1u);
    EXPECT_EQ(images.state(0), ViewerImageState::Shown);
    EXPECT_EQ(images.state(1), ViewerImageState::Failed) << "64 + 64 pixels pass 100";
    EXPECT_EQ(images.bitmap(1), nullptr);
    // Replacing a picture gives its pixels back first.
    EXPECT_EQ(images.show(images.cookie(0), std::make_unique<Bitmap>(solid(6, 6))), 0u);
    EXPECT_EQ(images.show(images.cookie(2), std::make_unique<Bitmap>(solid(8, 8))), 2u);
    EXPECT_EQ(images.state(2), ViewerImageState::Shown) << "36 + 64 pixels";
    EXPECT_EQ(images.fail(images.cookie(0)), 0u);
    EXPECT_EQ(images.show(images.cookie(1), std::make_unique<Bitmap>(solid(6, 6))), 1u);
    EXPECT_EQ(images.state(1), ViewerImageState::Shown);
    // There is no slot 3 among three, so its cookie is 0.
    EXPECT_EQ(images.cookie(3), 0u) << "no picture 3";
    // With no slots left, failing cookie 3 gives a false or zero result.
    images.reset(0);
    EXPECT_FALSE(images.fail(3));
}

// Zoom levels 0 to 4 answer 1; 5 and -1 answer 0 and leave the level as it was. Shrink follows the
// value sent. "generation" grows by one only when zoom or shrink actually changed. The rewritten
// head shows the state: level 4 gives html{zoom:1.5}, level 0 gives 0.75, shrink adds an img
// max-width rule, and level 2 without shrink starts the style with the caller's text.
TEST_F(HtmlViewerTest, ZoomAndShrinkKeepTheirBoundsAndReachTheScreensPage) {
    show(u"<p>text</p>");
    struct Case {
        uint32_t message;
        int64_t value;
        int64_t answer;
        int zoom;
        bool shrink;
        const char* style; // in the page's head
    };
    const Case cases[] = {
        {DTM_ZOOMLEVEL, 4, 1, 4, false, "html{zoom:1.5}"},
        {DTM_ZOOMLEVEL, 5, 0, 4, false, "html{zoom:1.5}"},
        {DTM_ZOOMLEVEL, -1, 0, 4, false, "html{zoom:1.5}"},
        {DTM_ZOOMLEVEL, 0, 1, 0, false, "html{zoom:0.75}"},
        {DTM_ENABLESHRINK, -1, 1, 0, true, "img{max-width:100%"},
        {DTM_ZOOMLEVEL, 2, 1, 2, true, "img{max-width:100%"},
        {DTM_ENABLESHRINK, 0, 1, 2, false, "<style>body{}"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.message) + " " + std::to_string(test.value));
        uint64_t generation = described()["generation"];
        int64_t zoom = described()["zoom"];
        bool shrink = described()["shrink"];
        // The value goes in lParam with wParam 0.
        EXPECT_EQ(sendMessage(m_viewer, test.message, 0, test.value), test.answer);
        auto node = described();
        EXPECT_EQ(node["zoom"], test.zoom);
        EXPECT_EQ(node["shrink"], test.shrink);
        bool changed = zoom != test.zoom || shrink != test.shrink;
        EXPECT_EQ(node["generation"], generation + (changed ? 1 : 0));
        std::string html = document({{"tap", "/t/"}, {"image", "/i/"}, {"style", "body{}"}});
        EXPECT_NE(html.find(test.style), std::string::npos) << html;
    }
}

// Each link tap raises one hotspot, carrying the href as written with character references decoded
// and converted to 8-bit.
TEST_F(HtmlViewerTest, EveryLinkTapRaisesTheHotspotWithItsTargetExactlyAsWritten) {
    struct Case {
        const char* href;   // as written in the page
        const char* target; // the 8-bit target the parent gets
    };
    // Entities are decoded, script and popup addresses pass through unchanged, α has no code page
    // 1252 byte and becomes '?', outer spaces stay, and an empty href still raises a hotspot with
    // an empty target.
    const Case cases[] = {
        {"a&amp;b", "a&b"},
        {"javaScript:History.back(-1)", "javaScript:History.back(-1)"},
        {"#top", "#top"},
        {"popup:Dosing note", "popup:Dosing note"},
        {"http://www.example.com/?a=1&amp;b=2", "http://www.example.com/?a=1&b=2"},
        {"Drugs/caf&eacute;.htm#dose", "Drugs/caf\xE9.htm#dose"},
        {"&#x3B1;.htm", "?.htm"}, // no such letter in code page 1252
        {"  spaced  ", "  spaced  "},
        {"", ""},
    };
    // The leading anchor has no href, so link index 0 is the first case's link.
    std::u16string page = u"<a name=top></a>";
    for (const auto& test : cases)
        page += u"<a href=\"" + fromUtf8(test.href) + u"\">link</a>";
    show(page);
    for (size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(cases[index].href);
        m_notified.clear();
        // Links are tapped by index in page order.
        auto answer = ask({{"action", "link"}, {"index", index}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result, 1);
        EXPECT_TRUE(m_notified.empty()) << "raised from the loop, not inside the request";
        // The hotspot is posted, so it appears only once the queue is pumped.
        pump();
        EXPECT_EQ(m_notified, std::vector<Notified>({{NM_HOTSPOT, cases[index].target, "", 0}}));
    }
    EXPECT_EQ(described()["anchor"], "") << "the viewer follows no link itself";

    // No such link, or a tap on a page that has gone since.
    m_notified.clear();
    // An index past the end, a negative index, a string and a fraction are all refused with result
    // 0.
    for (const nlohmann::json& index : {nlohmann::json(std::size(cases)), nlohmann::json(-1),
                                        nlohmann::json("0"), nlohmann::json(0.5)})
        EXPECT_EQ(ask({{"action", "link"}, {"index", index}})->result, 0) << index;
    // This tap is queued, then a new page is shown before the queue is pumped, and its hotspot
    // never arrives.
    EXPECT_EQ(ask({{"action", "link"}, {"index", 0}})->result, 1);
    show(u"<a href=other.htm>other</a>");
    m_notified.clear();
    pump();
    EXPECT_TRUE(m_notified.empty());
    // An action the viewer does not know gives no request back.
    EXPECT_FALSE(ask({{"action", "unknown"}}));
}

// A page with scripts, event handlers, script links, an iframe and text after </html> still shows.
// The rewrite keeps only safe-to-render markup and the visible text.
TEST_F(HtmlViewerTest, HostilePagesShowWithoutScriptsMissingPicturesOrEscapes) {
    show(u"<title>x</title><script>parent.location='http://evil/'</script>"
         u"<a href=\"javascript:alert(1)\" onclick=\"alert(2)\">js</a>"
         u"<img src=\"missing.png\" onerror=\"alert(3)\" width=5 height=6>"
         u"<img src=\"x.gif\"> <a href=\"#nowhere\">no anchor</a>"
         u"<iframe src=\"http://evil/\"></iframe></body></html><p>after</p>");
    // The iframe's src raises no picture request; only the two img elements do.
    auto requests = notifiedWith(NM_INLINE_IMAGE);
    ASSERT_EQ(requests.size(), 2u);
    viewerImageFailed(m_viewer, requests[0].cookie);
    viewerSetImage(m_viewer, requests[1].cookie, solid(1, 1));
    std::string html = document();
    for (const char* absent :
         {"<script", "alert", "evil", "onerror", "onclick", "<iframe", "javascript", "missing.png"})
        EXPECT_EQ(html.find(absent), std::string::npos) << absent << " in " << html;
    // The script link keeps its text as tap link 0, and the shown picture 1 is addressed as /i/1.
    EXPECT_NE(html.find("href=\"/t/0\""), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"/i/1\""), std::string::npos) << html;
    EXPECT_NE(html.find("after"), std::string::npos) << html;
    // Script contents and the iframe add nothing to the body text.
    EXPECT_EQ(described()["body"], "js no anchor after");

    // Prefixes the rewrite cannot use leave links without address and
    // pictures out; the page still shows.
    html = document({{"tap", "javascript:alert(1)//"}, {"image", 7}});
    EXPECT_EQ(html.find("javascript"), std::string::npos) << html;
    EXPECT_EQ(html.find("/i/"), std::string::npos) << html;
    EXPECT_NE(html.find(">js</a>"), std::string::npos) << html;
    EXPECT_FALSE(viewerJumpToAnchor(m_viewer, u"nowhere"));
}

TEST_F(HtmlViewerTest, ScrollingComesFromTheProgramKeysAndTheScreen) {
    show(u"<a name=end></a><p>long</p>");
    // Line steps are 16 pixels, and a page step is the viewer's 200 minus one line. Traced: set
    // (5,300); line down gives 316; page up gives 132; Down gives 148; Left takes x 5 to 0; the
    // thumb at 40 gives y 40; page up stops at 0; a negative set clamps to (0,0); the screen's
    // 900.7 becomes 900; Home gives y 0 and keeps x 2.
    int line = 16, page = 200 - 16; // at 96 dpi, in a window 200 high
    struct Case {
        const char* name;
        std::function<void()> act;
        Point expected;
        bool programSet; // moves "scrollSet"
    };
    const Case cases[] = {
        {"set",
         [&] {
             // The target point goes by address in lParam.
             Point to{5, 300};
             sendMessage(m_viewer, DTM_SETSCROLLPOS, 0, int64_t(&to));
         },
         {5, 300},
         true},
        {"line down",
         [&] { sendMessage(m_viewer, WM_VSCROLL, SB_LINEDOWN, 0); },
         {5, 300 + line},
         true},
        {"page up",
         [&] { sendMessage(m_viewer, WM_VSCROLL, SB_PAGEUP, 0); },
         {5, 300 + line - page},
         true},
        {"Down key",
         [&] { sendMessage(m_viewer, WM_KEYDOWN, VK_DOWN, 0); },
         {5, 300 + 2 * line - page},
         true},
        {"Left key",
         [&] { sendMessage(m_viewer, WM_KEYDOWN, VK_LEFT, 0); },
         {0, 300 + 2 * line - page},
         true},
        {"thumb",
         [&] { sendMessage(m_viewer, WM_VSCROLL, SB_THUMBPOSITION | (40 << 16), 0); },
         {0, 40},
         true},
        {"page up past the top",
         [&] { sendMessage(m_viewer, WM_VSCROLL, SB_PAGEUP, 0); },
         {0, 0},
         true},
        {"set below 0",
         [&] {
             Point to{-3, -4};
             sendMessage(m_viewer, DTM_SETSCROLLPOS, 0, int64_t(&to));
         },
         {0, 0},
         true},
        {"the screen's report",
         [&] {
             // The screen's report truncates the fractional y and, unlike the program's moves,
             // leaves "scrollSet" alone.
             ask({{"action", "scroll"}, {"x", 2}, {"y", 900.7}});
         },
         {2, 900},
         false},
        {"a report without y",
         [&] {
             // A report without y is refused with 0 and does not move the position.
             EXPECT_EQ(ask({{"action", "scroll"}, {"x", 2}})->result, 0);
         },
         {2, 900},
         false},
        {"Home", [&] { sendMessage(m_viewer, WM_KEYDOWN, VK_HOME, 0); }, {2, 0}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        uint64_t scrollSet = described()["scrollSet"];
        test.act();
        Point now;
        // DTM_GETSCROLLPOS fills the Point and answers 1; given a null pointer it answers 0.
        EXPECT_EQ(sendMessage(m_viewer, DTM_GETSCROLLPOS, 0, int64_t(&now)), 1);
        EXPECT_EQ(now, test.expected);
        auto node = described();
        EXPECT_EQ(node["scroll"], nlohmann::json({test.expected.x, test.expected.y}));
        EXPECT_EQ(node["scrollSet"], scrollSet + (test.programSet ? 1 : 0));
    }
    EXPECT_EQ(sendMessage(m_viewer, DTM_GETSCROLLPOS, 0, 0), 0);

    // A jump is pending until the screen reports where it scrolled to.
    viewerJumpToAnchor(m_viewer, u"end");
    // A report at (2, 0) is not taken as the jump's end; the report at (0, 120) is, and it clears
    // "anchor".
    ask({{"action", "scroll"}, {"x", 2}, {"y", 0}});
    EXPECT_EQ(described()["anchor"], "end") << "not moved yet";
    ask({{"action", "scroll"}, {"x", 0}, {"y", 120}});
    EXPECT_EQ(described()["anchor"], "");

    // Keys the viewer does not scroll with go to its parent.
    m_keys.clear();
    // Down is handled by the viewer and never reaches the parent. F3 and the digit 3 reach it on
    // both key down and key up, as does the character '3'.
    for (uint32_t message : {WM_KEYDOWN, WM_KEYUP})
        for (uint32_t key : {VK_F3, VK_DOWN, uint32_t(VK_0 + 3)})
            sendMessage(m_viewer, message, key, 0);
    sendMessage(m_viewer, WM_CHAR, u'3', 0);
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{WM_KEYDOWN, VK_F3},
                                                           {WM_KEYDOWN, VK_0 + 3},
                                                           {WM_KEYUP, VK_F3},
                                                           {WM_KEYUP, VK_0 + 3},
                                                           {WM_CHAR, u'3'}};
    EXPECT_EQ(m_keys, expected);
}

TEST_F(HtmlViewerTest, TheDescriptionFollowsThePage) {
    // Checks that an empty viewer already describes every key, with class "DISPLAYCLASS" and zoom
    // level 2.
    EXPECT_TRUE(InitHTMLControl()) << "a second call is harmless";
    auto empty = described();
    for (const char* key : {"url", "title", "body", "links", "images", "zoom", "shrink", "selected",
                            "scroll", "anchor", "scrollSet", "generation"})
        EXPECT_TRUE(empty.contains(key)) << key;
    EXPECT_EQ(empty["class"], "DISPLAYCLASS");
    EXPECT_EQ(empty["zoom"], 2);

    uint64_t generation = empty["generation"];
    // Until the source ends, a half-added page leaves the description's generation unchanged.
    viewerAddText(m_viewer, std::string_view("<p>half"));
    EXPECT_EQ(described()["generation"], generation) << "a page is shown once complete";
    viewerEndOfSource(m_viewer);
    auto shown = described();
    EXPECT_EQ(shown["body"], "half");
    EXPECT_GT(shown["generation"], generation);

    // Select all sets "selected". Clearing resets it, empties the body and raises the generation
    // again.
    EXPECT_EQ(sendMessage(m_viewer, DTM_SELECTALL, 0, 0), 1);
    EXPECT_EQ(described()["selected"], true);
    viewerClear(m_viewer);
    auto cleared = described();
    EXPECT_EQ(cleared["selected"], false);
    EXPECT_EQ(cleared["body"], "");
    EXPECT_GT(cleared["generation"], shown["generation"]);
}

} // namespace
