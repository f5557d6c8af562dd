// The gallery's viewer page: an HTML viewer showing a page with each kind
// of link the reader dispatches (an external address, an anchor, a pop-up
// and a topic), a picture answered from bytes shipped here, a picture that
// fails, and an anchor; below it a voice recorder. Taps on links and what
// the recorder tells are shown in the status line; an anchor link is
// followed as the reader follows one.

#include "tools/gallery/GalleryPages.h"

#include "platform/CodePage.h"
#include "platform/ImageDecompressor.h"
#include "platform/ScreenLayout.h"
#include "platform/controls/HtmlViewer.h"
#include "platform/controls/Notify.h"
#include "platform/controls/VoiceRecorder.h"

#include <span>
#include <string>

using namespace platform;

namespace gallery {

namespace {

enum : int {
    kViewerId = 200,
    kRecorderId = 30,
};

constexpr const char16_t* kNoteFile = u"\\Gallery Note.wav";

// 4 × 2 pixels: red on the left, transparent (white here) on the right.
const unsigned char kPillGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x04, 0x12, 0x86, 0x05, 0x00, 0x3B};

// The page, in code page 1252 as the reader's topics are, fed in pieces.
constexpr const char* kPagePieces[] = {
    "<html><head><title>Viewer Page</title>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>",
    "<body bgcolor=\"#FFFFFF\"><h3>Aspirin</h3>"
    "<p><img src=\"pill.gif\" width=\"32\" height=\"16\" alt=\"pill\"> Take with food."
    "<img src=\"missing.png\" width=\"16\" height=\"16\"></p>",
    "<p><a href=\"http://www.example.com/\">Maker</a> | <a href=\"#dose\">Dose</a> | "
    "<a href=\"popup:Take with a full glass of water.\">Note</a> | "
    "<a href=\"Drugs/warfarin.htm#interactions\">Warfarin</a></p>"
    "<script>alert('never run')</script>",
    "<p>Aspirin relieves pain, fever and inflammation; at low doses it keeps platelets from "
    "clumping. Caf\xE9 au lait does not change its effect.</p>"
    "<h4><a name=\"dose\">Dose</a></h4><p>81 to 325 mg a day.</p></body></html>",
};

void answerImage(WindowHandle viewer, const HtmlViewNotification& request) {
    if (std::string(request.target) != "pill.gif") {
        viewerImageFailed(viewer, request.cookie);
        return;
    }
    DecompressImageInfo info;
    info.bytes = std::as_bytes(std::span(kPillGif));
    if (auto bitmap = DecompressImageIndirect(info))
        viewerSetImage(viewer, request.cookie, std::move(*bitmap));
    else
        viewerImageFailed(viewer, request.cookie);
}

int64_t viewerNotified(WindowHandle viewer, const HtmlViewNotification& notification) {
    switch (notification.header.code) {
    case NM_HOTSPOT: {
        std::string target = notification.target;
        say(u"link: " + fromCodePage1252(target));
        if (target.starts_with('#'))
            viewerJumpToAnchor(viewer, fromCodePage1252(target.substr(1)));
        return 0;
    }
    case NM_INLINE_IMAGE:
        answerImage(viewer, notification);
        return 0;
    default:
        return 0;
    }
}

int64_t recorderNotified(const NotifyHeader& header) {
    switch (header.code) {
    case VRN_RECORDING_STARTED:
        say(u"recorder: started");
        break;
    case VRN_OK:
        say(u"recorder: ok");
        break;
    case VRN_CANCEL:
        say(u"recorder: cancel");
        break;
    default:
        break;
    }
    return 0;
}

void fill(WindowHandle panel) {
    InitHTMLControl();
    ScreenLayout layout = screenLayout();
    Rect area = windowRect(panel);
    int margin = layout.scaleX(4);
    int recorderHeight = layout.scaleY(kVoiceRecorderHeight);
    WindowHandle viewer = addControl(
        panel, kHtmlViewerClass, u"", kViewerId, 0,
        {margin, margin, area.width - 2 * margin, area.height - recorderHeight - 3 * margin});
    sendMessage(viewer, DTM_ENABLESHRINK, 0, -1);
    sendMessage(viewer, DTM_ZOOMLEVEL, 0, 2);
    for (const char* piece : kPagePieces)
        viewerAddText(viewer, std::string_view(piece));
    viewerEndOfSource(viewer);
    VoiceRecorder_Create(
        {kNoteFile, 0, {margin, area.height - recorderHeight - margin}, panel, kRecorderId});
}

int64_t command(WindowHandle panel, uint32_t message, int64_t, int64_t lParam) {
    if (message != WM_NOTIFY || !lParam)
        return 0;
    const auto& header = *reinterpret_cast<const NotifyHeader*>(lParam);
    if (header.controlId == kViewerId)
        return viewerNotified(header.window,
                              *reinterpret_cast<const HtmlViewNotification*>(lParam));
    if (header.controlId == kRecorderId)
        return recorderNotified(header);
    return 0;
}

} // namespace

const Page kViewerPage{u"Viewer", fill, command};

} // namespace gallery
