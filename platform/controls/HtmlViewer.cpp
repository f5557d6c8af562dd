// The HTML viewer control (see HtmlViewer.h).

#include "platform/controls/HtmlViewer.h"

#include "platform/ChangeNotice.h"
#include "platform/CodePage.h"
#include "platform/ControlRequest.h"
#include "platform/HtmlDocument.h"
#include "platform/HtmlScreenRendering.h"
#include "platform/ScreenLayout.h"
#include "platform/StationProtocol.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/HtmlViewerImages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <string>

namespace platform {

namespace {

// Scaled to device pixels by screenLayout, separately for vertical and horizontal.
constexpr int kLineLength = 16; // logical pixels a line scrolls
// Zoom levels 0 to 4 index kZoomFactors. Level 2 is the page's own size, so render adds no zoom
// rule for it.
constexpr int64_t kLargestZoom = 4;
constexpr int64_t kDefaultZoom = 2;
// The page's size at each zoom level, as a factor of its own.
constexpr const char* kZoomFactors[] = {"0.75", "0.875", "1", "1.25", "1.5"};
// Shrinking to fit: pictures and tables no wider than the window, long
// words broken, preformatted lines wrapped.
constexpr const char* kShrinkStyle = "img{max-width:100%;object-fit:contain}"
                                     "table{max-width:100%}"
                                     "body{overflow-wrap:break-word}"
                                     "pre{white-space:pre-wrap}";
// A transparent GIF of one pixel: the place of a picture not answered yet,
// sized by the page's width and height attributes.
constexpr const char* kWaitingPicture =
    "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

// Plain text as HTML that shows it as written.
std::u16string plainTextAsHtml(std::u16string_view text) {
    // Builds the escaped copy one unit at a time. "a\r\nb<" becomes "a<br>b&lt;".
    std::u16string html;
    for (size_t at = 0; at < text.size(); ++at) {
        switch (text[at]) {
        case u'&':
            html += u"&amp;";
            break;
        case u'<':
            html += u"&lt;";
            break;
        case u'>':
            html += u"&gt;";
            break;
        case u'\r':
            // A "\r\n" pair gives one <br> by skipping its '\n'. A lone '\r' or '\n' gives one
            // each.
            if (at + 1 < text.size() && text[at + 1] == u'\n')
                ++at;
            html += u"<br>";
            break;
        case u'\n':
            html += u"<br>";
            break;
        default:
            html += text[at];
        }
    }
    return html;
}

// Zero-terminated text a message's lParam points to (none for null).
std::optional<std::u16string> wideParameter(int64_t lParam) {
    // Copies up to the terminating zero, so the caller's buffer is not needed after the message.
    if (!lParam)
        return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(lParam));
}
// The 8-bit text is converted from code page 1252 into UTF-16 like the wide form.
std::optional<std::u16string> narrowParameter(int64_t lParam) {
    if (!lParam)
        return std::nullopt;
    return fromCodePage1252(reinterpret_cast<const char*>(lParam));
}

// A missing or non-string argument gives "", which render treats as no prefix or no extra style.
std::string stringArgument(const nlohmann::json& arguments, const char* name) {
    auto found = arguments.find(name);
    return found != arguments.end() && found->is_string() ? found->get<std::string>()
                                                          : std::string();
}

// Only non-negative integers count. -1, 1.5 or "3" give no index, and each request then fails.
std::optional<size_t> indexArgument(const nlohmann::json& arguments) {
    auto found = arguments.find("index");
    if (found == arguments.end() || !found->is_number_integer() || found->get<int64_t>() < 0)
        return std::nullopt;
    return size_t(found->get<int64_t>());
}

std::optional<int> coordinateArgument(const nlohmann::json& arguments, const char* name) {
    auto found = arguments.find(name);
    if (found == arguments.end() || !found->is_number())
        return std::nullopt;
    // Clamped before the int conversion truncates. -20.5 gives 0 and 120.7 gives 120.
    return int(std::clamp(found->get<double>(), 0.0, double(INT_MAX)));
}

const char* stateName(ViewerImageState state) {
    switch (state) {
    case ViewerImageState::Waiting:
        return "waiting";
    case ViewerImageState::Shown:
        return "shown";
    // Any state other than Waiting or Shown is reported as "failed".
    default:
        return "failed";
    }
}

// null when the page's tag gave no width or height.
nlohmann::json sizeJson(const std::optional<int>& length) {
    return length ? nlohmann::json(*length) : nlohmann::json(nullptr);
}

class HtmlViewer : public WindowObject {
public:
    int64_t handleMessage(WindowHandle viewer, uint32_t message, int64_t wParam,
                          int64_t lParam) override;
    void describe(WindowHandle viewer, nlohmann::json& node) const override;

private:
    int64_t addText(std::optional<std::u16string> text, bool plain);
    int64_t navigate(WindowHandle viewer, std::optional<std::u16string> url);
    int64_t jumpToAnchor(std::optional<std::u16string> name);
    int64_t answerImage(std::optional<size_t> answered);
    int64_t zoom(int64_t level);
    int64_t scroll(WindowHandle viewer, bool vertical, uint32_t code, int thumb);
    int64_t key(WindowHandle viewer, uint32_t message, int64_t wParam, int64_t lParam);
    int64_t tapLink(WindowHandle viewer, size_t index, uint64_t documentSerial);
    bool answerRequest(WindowHandle viewer, ControlRequest& request);
    std::string render(const nlohmann::json& arguments) const;

    // The page was replaced (cleared, completed or loaded).
    void showDocument();
    // Raises what the page holds, then NM_DOCUMENTCOMPLETE (HtmlViewer.h).
    void complete(WindowHandle viewer);
    // False when, meanwhile, the parent replaced the page or destroyed the
    // viewer: what was being raised no longer applies.
    bool raise(WindowHandle viewer, int32_t code, std::u16string_view target,
               std::u16string_view data = {}, uint32_t cookie = 0);
    void scrollTo(Point position);
    // What the "document" request answers changed.
    void documentChanged();

    HtmlDocument m_document;
    std::u16string m_url;
    HtmlViewerImages m_images;
    // Moves on every page replacement. raise and tapLink compare against it to notice that the
    // page they were working for has gone.
    uint64_t m_documentSerial = 0;
    // Moves whenever the "document" reply or a picture would change, so the screen knows to fetch
    // again.
    uint64_t m_generation = 1;
    int64_t m_zoom = kDefaultZoom;
    bool m_shrink = false;
    bool m_selected = false;
    // The last position, either set by the program or reported by the screen.
    Point m_scroll;
    std::u16string m_anchor;
    // Counts scrolls and jumps made by the program, not by the person. The screen acts on it
    // changing.
    uint64_t m_scrollSet = 0;
};

int64_t HtmlViewer::handleMessage(WindowHandle viewer, uint32_t message, int64_t wParam,
                                  int64_t lParam) {
    switch (message) {
    // Clearing goes through showDocument, which resets pictures, serial and scroll, but it raises
    // no notifications.
    case DTM_CLEAR:
        m_document.clear();
        m_url.clear();
        showDocument();
        return 1;
    case DTM_ADDTEXT:
        return addText(narrowParameter(lParam), wParam != 0);
    case DTM_ADDTEXTW:
        return addText(wideParameter(lParam), wParam != 0);
    case DTM_ENDOFSOURCE:
        m_document.endOfSource();
        showDocument();
        complete(viewer);
        return 1;
    case DTM_NAVIGATE:
        return navigate(viewer, wideParameter(lParam));
    case DTM_ANCHOR:
        return jumpToAnchor(narrowParameter(lParam));
    case DTM_ANCHORW:
        return jumpToAnchor(wideParameter(lParam));
    // The bitmap is moved out of the caller's InlineImage. When m_images gives no index back, the
    // answer is 0 and the reply stays the same.
    case DTM_SETIMAGE: {
        if (!lParam)
            return 0;
        auto* image = reinterpret_cast<InlineImage*>(lParam);
        return answerImage(m_images.show(image->cookie, std::move(image->bitmap)));
    }
    case DTM_IMAGEFAIL:
        return answerImage(m_images.fail(uint32_t(wParam)));
    case DTM_ZOOMLEVEL:
        return zoom(lParam);
    case DTM_ENABLESHRINK:
        // Only an actual change moves the generation, so repeating the same setting does not make
        // the screen fetch again.
        if (m_shrink != (lParam != 0)) {
            m_shrink = lParam != 0;
            documentChanged();
        }
        return 1;
    case DTM_SELECTALL:
        // Selection does not change the reply, so it only marks the window changed and leaves the
        // generation alone.
        m_selected = true;
        noteWindowChanged();
        return 1;
    case DTM_GETSCROLLPOS:
        if (!lParam)
            return 0;
        *reinterpret_cast<Point*>(lParam) = m_scroll;
        return 1;
    case DTM_SETSCROLLPOS:
        if (!lParam)
            return 0;
        scrollTo(*reinterpret_cast<const Point*>(lParam));
        return 1;
    case DTM_TAPLINK:
        return tapLink(viewer, size_t(wParam), uint64_t(lParam));
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The low word carries the scroll code and the high word the thumb position.
        return scroll(viewer, message == WM_VSCROLL, uint32_t(wParam & 0xFFFF),
                      int((wParam >> 16) & 0xFFFF));
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return key(viewer, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        setFocus(viewer);
        return 0;
    case WM_CONTROLREQUEST:
        // A null request, or an action answerRequest does not know, answers 0.
        return lParam && answerRequest(viewer, *reinterpret_cast<ControlRequest*>(lParam)) ? 1 : 0;
    default:
        return defaultWindowProcedure(viewer, message, wParam, lParam);
    }
}

void HtmlViewer::describe(WindowHandle, nlohmann::json& node) const {
    node["url"] = toUtf8(m_url);
    node["title"] = toUtf8(m_document.title());
    node["body"] = toUtf8(m_document.bodyText());
    nlohmann::json links = nlohmann::json::array();
    for (const auto& link : m_document.links())
        links.push_back(toUtf8(link));
    node["links"] = std::move(links);
    nlohmann::json images = nlohmann::json::array();
    const auto& pictures = m_document.images();
    for (size_t index = 0; index < pictures.size(); ++index) {
        // A shown bitmap's own size takes the place of the page's width and height attributes.
        const Bitmap* bitmap = m_images.bitmap(index);
        images.push_back({
            {"source", toUtf8(pictures[index].source)},
            {"state", stateName(m_images.state(index))},
            {"width", bitmap ? nlohmann::json(bitmap->width) : sizeJson(pictures[index].width)},
            {"height", bitmap ? nlohmann::json(bitmap->height) : sizeJson(pictures[index].height)},
        });
    }
    node["images"] = std::move(images);
    node["zoom"] = m_zoom;
    node["shrink"] = m_shrink;
    node["selected"] = m_selected;
    node["scroll"] = {m_scroll.x, m_scroll.y};
    node["anchor"] = toUtf8(m_anchor);
    node["scrollSet"] = m_scrollSet;
    node["generation"] = m_generation;
}

int64_t HtmlViewer::addText(std::optional<std::u16string> text, bool plain) {
    if (!text)
        return 0;
    return m_document.addText(plain ? plainTextAsHtml(*text) : *text) ? 1 : 0;
}

// The page loads into a separate document first. A bad URL or unreadable file then returns 0
// before anything is raised, and the current page stays.
int64_t HtmlViewer::navigate(WindowHandle viewer, std::optional<std::u16string> url) {
    HtmlDocument loaded;
    if (!url || !loaded.navigate(*url))
        return 0;
    // If the parent replaces the page or destroys the viewer while handling NM_BEFORENAVIGATE, the
    // loaded page is dropped.
    if (!raise(viewer, NM_BEFORENAVIGATE, *url))
        return 0;
    m_document = std::move(loaded);
    m_url = std::move(*url);
    showDocument();
    complete(viewer);
    return 1;
}

int64_t HtmlViewer::jumpToAnchor(std::optional<std::u16string> name) {
    if (!name)
        return 0;
    // The exact name is tried first, so an anchor really named "#x" still matches. Only then is a
    // leading '#' removed, so "#top" finds "top".
    if (!m_document.hasAnchor(*name) && name->starts_with(u'#'))
        name->erase(0, 1);
    if (!m_document.hasAnchor(*name))
        return 0;
    m_anchor = std::move(*name);
    // m_scroll is left alone. The moved m_scrollSet, with m_anchor set, tells the screen to go to
    // the anchor.
    ++m_scrollSet;
    noteWindowChanged();
    return 1;
}

int64_t HtmlViewer::answerImage(std::optional<size_t> answered) {
    if (!answered)
        return 0;
    documentChanged();
    return 1;
}

int64_t HtmlViewer::zoom(int64_t level) {
    // Out-of-range levels are refused before they could index kZoomFactors.
    if (level < 0 || level > kLargestZoom)
        return 0;
    if (m_zoom != level) {
        m_zoom = level;
        documentChanged();
    }
    return 1;
}

int64_t HtmlViewer::scroll(WindowHandle viewer, bool vertical, uint32_t code, int thumb) {
    ScreenLayout layout = screenLayout();
    Rect client = windowRect(viewer);
    int line = vertical ? layout.scaleY(kLineLength) : layout.scaleX(kLineLength);
    // A page is the client extent less a line, but at least a line. With a 32-pixel line and a
    // 500-pixel client height, a page is 468.
    int page = std::max(line, (vertical ? client.height : client.width) - line);
    int now = vertical ? m_scroll.y : m_scroll.x;
    int to = now;
    switch (code) {
    case SB_LINEUP:
        to = now - line;
        break;
    case SB_LINEDOWN:
        to = now + line;
        break;
    case SB_PAGEUP:
        to = now - page;
        break;
    case SB_PAGEDOWN:
        to = now + page;
        break;
    case SB_TOP:
        to = 0;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        to = thumb;
        break;
    default:
        // Codes not handled here are ignored without moving.
        return 0;
    }
    Point position = m_scroll;
    (vertical ? position.y : position.x) = std::clamp(to, 0, INT_MAX - page);
    scrollTo(position);
    return 0;
}

int64_t HtmlViewer::key(WindowHandle viewer, uint32_t message, int64_t wParam, int64_t lParam) {
    struct ScrollKey {
        uint32_t key;
        bool vertical;
        uint32_t code;
    };
    static constexpr ScrollKey kScrollKeys[] = {
        {VK_UP, true, SB_LINEUP},       {VK_DOWN, true, SB_LINEDOWN}, {VK_PRIOR, true, SB_PAGEUP},
        {VK_NEXT, true, SB_PAGEDOWN},   {VK_HOME, true, SB_TOP},      {VK_LEFT, false, SB_LINEUP},
        {VK_RIGHT, false, SB_LINEDOWN},
    };
    if (message != WM_CHAR) {
        for (const auto& scrollKey : kScrollKeys) {
            if (scrollKey.key != uint32_t(wParam))
                continue;
            // Both the key-down and key-up of a scroll key stay here. Only the key-down scrolls,
            // and neither reaches the parent.
            if (message == WM_KEYDOWN)
                scroll(viewer, scrollKey.vertical, scrollKey.code, 0);
            return 0;
        }
    }
    // Characters and every other key go to the parent, and its answer is returned.
    return sendMessage(parentWindow(viewer), message, wParam, lParam);
}

int64_t HtmlViewer::tapLink(WindowHandle viewer, size_t index, uint64_t documentSerial) {
    // The serial was taken when the tap was posted. A page replaced in between drops the tap, and
    // the index is checked again against the current links.
    if (documentSerial != m_documentSerial || index >= m_document.links().size())
        return 0;
    raise(viewer, NM_HOTSPOT, m_document.links()[index]);
    return 1;
}

bool HtmlViewer::answerRequest(WindowHandle viewer, ControlRequest& request) {
    const auto& arguments = request.arguments;
    if (request.action == "document") {
        std::string html = render(arguments);
        auto bytes = std::as_bytes(std::span(html));
        request.reply.assign(bytes.begin(), bytes.end());
        request.result = 1;
    } else if (request.action == "link") {
        auto index = indexArgument(arguments);
        // The hotspot is raised from the loop: its handler may open a box
        // or a pop-up, which must not hold the screen's request.
        request.result =
            index && *index < m_document.links().size() &&
            postMessage(viewer, DTM_TAPLINK, int64_t(*index), int64_t(m_documentSerial));
    } else if (request.action == "image") {
        auto index = indexArgument(arguments);
        // Only a shown picture sets the result and reply. Others leave the request as it came.
        const Bitmap* bitmap = index ? m_images.bitmap(*index) : nullptr;
        if (bitmap) {
            request.reply = station::bitmapPayload(*bitmap);
            request.result = 1;
        }
    } else if (request.action == "scroll") {
        auto x = coordinateArgument(arguments, "x");
        auto y = coordinateArgument(arguments, "y");
        if (x && y) {
            Point reported{*x, *y};
            // A person's scroll away from the jump drops the anchor. m_scrollSet is not moved, so
            // the screen is not sent back.
            if (reported != m_scroll)
                m_anchor.clear();
            m_scroll = reported;
            request.result = 1;
        }
    } else {
        // An unknown action makes handleMessage answer 0.
        return false;
    }
    return true;
}

std::string HtmlViewer::render(const nlohmann::json& arguments) const {
    std::string tapPrefix = stringArgument(arguments, "tap");
    std::string imagePrefix = stringArgument(arguments, "image");
    ScreenRewrite rewrite;
    // The href is ignored. Each link becomes the tap prefix plus its index, or "" without a
    // prefix.
    rewrite.linkUrl = [&](size_t index, std::u16string_view) {
        return tapPrefix.empty() ? std::string() : tapPrefix + std::to_string(index);
    };
    rewrite.imageUrl = [&](size_t index, const HtmlImage&) -> std::string {
        switch (m_images.state(index)) {
        case ViewerImageState::Shown:
            // A shown picture with no image prefix still gets the placeholder, so the page keeps
            // its layout.
            if (!imagePrefix.empty())
                return imagePrefix + std::to_string(index);
            return kWaitingPicture;
        case ViewerImageState::Waiting:
            return kWaitingPicture;
        default:
            return {}; // left out
        }
    };
    // The zoom rule comes first, then shrinking, then the caller's style. A later rule can
    // therefore override an earlier one.
    if (m_zoom != kDefaultZoom)
        rewrite.styleSheet = std::string("html{zoom:") + kZoomFactors[m_zoom] + "}";
    if (m_shrink)
        rewrite.styleSheet += kShrinkStyle;
    rewrite.styleSheet += stringArgument(arguments, "style");
    return renderForScreen(m_document, rewrite);
}

// Moving the serial stops any raise in progress and voids posted taps. Picture slots are resized
// to the new page's picture count.
void HtmlViewer::showDocument() {
    ++m_documentSerial;
    m_images.reset(m_document.images().size());
    m_selected = false;
    m_scroll = {};
    m_anchor.clear();
    documentChanged();
}

void HtmlViewer::complete(WindowHandle viewer) {
    // Indexes, not iterators: raise() reads what it needs before the parent
    // runs, and stops everything once the page has changed.
    if (!m_document.title().empty() && !raise(viewer, NM_TITLE, m_document.title()))
        return;
    // Indexing again on each pass matters because raise returns false once the page has changed,
    // and the loop ends before touching the old one.
    for (size_t index = 0; index < m_document.metas().size(); ++index) {
        const HtmlMeta& meta = m_document.metas()[index];
        if (!raise(viewer, NM_META, meta.name, meta.content))
            return;
    }
    for (size_t index = 0; index < m_document.images().size(); ++index) {
        if (!raise(viewer, NM_INLINE_IMAGE, m_document.images()[index].source, {},
                   m_images.cookie(index)))
            return;
    }
    raise(viewer, NM_DOCUMENTCOMPLETE, m_url);
}

// The 8-bit copies live in locals, so the notification's pointers hold only for the notifyParent
// call.
bool HtmlViewer::raise(WindowHandle viewer, int32_t code, std::u16string_view target,
                       std::u16string_view data, uint32_t cookie) {
    // Read before the parent runs, to compare with the serial afterwards.
    uint64_t serial = m_documentSerial;
    std::string narrowTarget = toCodePage1252(target);
    std::string narrowData = toCodePage1252(data);
    HtmlViewNotification notification;
    notification.target = narrowTarget.c_str();
    notification.data = narrowData.c_str();
    notification.cookie = cookie;
    notifyParent(viewer, code, notification);
    return isWindow(viewer) && serial == m_documentSerial;
}

// Negative coordinates become 0. Setting a position drops the anchor, and the moved m_scrollSet
// has the screen apply "scroll".
void HtmlViewer::scrollTo(Point position) {
    m_scroll = {std::max(position.x, 0), std::max(position.y, 0)};
    m_anchor.clear();
    ++m_scrollSet;
    noteWindowChanged();
}

void HtmlViewer::documentChanged() {
    ++m_generation;
    noteWindowChanged();
}

bool registerViewerClass() {
    // The function-local static runs registration once. Later calls, including InitHTMLControl,
    // return the first result.
    static const bool registered =
        registerWindowClass(objectWindowClass<HtmlViewer>(kHtmlViewerClass));
    return registered;
}

// Registers the class when the program loads, before any call to InitHTMLControl.
bool g_registered = registerViewerClass();

} // namespace

bool InitHTMLControl() {
    return registerViewerClass();
}

bool viewerClear(WindowHandle viewer) {
    return sendMessage(viewer, DTM_CLEAR, 0, 0) != 0;
}

bool viewerAddText(WindowHandle viewer, std::string_view codePage1252) {
    // Copying into a std::string gives the zero terminator the message needs, which a string_view
    // may lack.
    std::string text(codePage1252);
    return sendMessage(viewer, DTM_ADDTEXT, 0, reinterpret_cast<int64_t>(text.c_str())) != 0;
}

bool viewerAddText(WindowHandle viewer, std::u16string_view text) {
    std::u16string copy(text);
    return sendMessage(viewer, DTM_ADDTEXTW, 0, reinterpret_cast<int64_t>(copy.c_str())) != 0;
}

bool viewerEndOfSource(WindowHandle viewer) {
    return sendMessage(viewer, DTM_ENDOFSOURCE, 0, 0) != 0;
}

bool viewerNavigate(WindowHandle viewer, std::u16string_view devicePath) {
    constexpr int64_t kNavigateFlags = 0x1020;
    std::u16string url = u"file://" + std::u16string(devicePath);
    return sendMessage(viewer, DTM_NAVIGATE, kNavigateFlags,
                       reinterpret_cast<int64_t>(url.c_str())) != 0;
}

bool viewerJumpToAnchor(WindowHandle viewer, std::u16string_view name) {
    std::u16string copy(name);
    return sendMessage(viewer, DTM_ANCHORW, 0, reinterpret_cast<int64_t>(copy.c_str())) != 0;
}

bool viewerSetImage(WindowHandle viewer, uint32_t cookie, Bitmap bitmap) {
    // image lives on this stack frame for the sendMessage call. The viewer moves the bitmap out of
    // it during the call.
    InlineImage image{cookie, std::make_unique<Bitmap>(std::move(bitmap))};
    return sendMessage(viewer, DTM_SETIMAGE, 0, reinterpret_cast<int64_t>(&image)) != 0;
}

bool viewerImageFailed(WindowHandle viewer, uint32_t cookie) {
    return sendMessage(viewer, DTM_IMAGEFAIL, cookie, 0) != 0;
}

} // namespace platform
