// The HTML viewer control (class "DISPLAYCLASS"), registered by
// InitHTMLControl. It holds a page as data (HtmlDocument.h), never runs
// script and never fetches anything: links, images and meta instructions go
// to its parent as notifications, and the screen draws the page from the
// "document" request below, in a sandboxed frame.
//
// Messages (answers: 1 done, 0 refused):
//   DTM_CLEAR                  empties the page; pictures asked for so far
//                              are forgotten (their answers are ignored).
//   DTM_ADDTEXT   lParam       8-bit text in code page 1252, zero-terminated;
//                 wParam       0: HTML; not 0: plain text, shown as written
//                              (its & < > escaped, each line break a <br>).
//   DTM_ADDTEXTW               the same with UTF-16 text. Both answer 0 for no
//                              text, or when the page is full (HtmlDocument.h)
//                              and text was dropped.
//   DTM_ENDOFSOURCE            the page is complete: it is read and shown,
//                              and the notifications below are raised.
//   DTM_NAVIGATE  lParam       a UTF-16 URL "file://" + a device path
//                 wParam       flags (the reader sends 0x1020; not used).
//                              Loads that file as the page. Any other
//                              address, a path outside the device or a file
//                              that cannot be read is refused (0) before
//                              anything is raised, and the page stays.
//   DTM_ANCHOR / DTM_ANCHORW   lParam: an anchor's name (8-bit 1252 or UTF-16,
//                              a leading '#' allowed): the screen scrolls
//                              there. A name the page lacks does nothing (0).
//   DTM_SETIMAGE  lParam       InlineImage*: the answer to a picture request;
//                              the viewer takes the bitmap, whatever the
//                              cookie (a stale one is freed, HtmlViewerImages.h).
//   DTM_IMAGEFAIL wParam       the cookie of a picture that cannot be shown.
//   DTM_ZOOMLEVEL lParam       text size 0 (smallest) to 4 (largest); others 0.
//   DTM_ENABLESHRINK lParam    not 0 (the reader sends -1): pages are fitted
//                              to the window's width; 0: they keep their
//                              width and scroll sideways.
//   DTM_SELECTALL              selects the whole page (until it changes).
//   DTM_GETSCROLLPOS lParam    Point*: filled with the scroll position.
//   DTM_SETSCROLLPOS lParam    const Point*: scrolls there (below 0 is 0).
//   WM_VSCROLL / WM_HSCROLL    SB_LINEUP/DOWN (16 logical pixels), SB_PAGEUP/
//                              DOWN (the window's height or width less a
//                              line), SB_TOP, SB_THUMBPOSITION/THUMBTRACK.
//   Keys                       Up, Down, PageUp, PageDown and Home scroll; every
//                              other key (WM_KEYDOWN, WM_KEYUP, WM_CHAR) is
//                              passed to the parent, which handles the
//                              reader's own keys (F3, F4, F9, digits).
// The screen reports where the person scrolled to (the "scroll" request);
// the page's own height is the browser's, so scrolling past the end is
// brought back by that report.
//
// Notifications: WM_NOTIFY to the parent with an HtmlViewNotification. The
// texts are 8-bit code page 1252 (units it lacks become '?'), zero-
// terminated, valid during the call only.
//   NM_HOTSPOT           a tap on a link: target = its href exactly as
//                        written, character references decoded ("#top",
//                        "popup:...", "javaScript:History.back(-1)").
//                        Raised for every link; the viewer follows none.
//   NM_INLINE_IMAGE      target = a picture's src as written, cookie.
//   NM_META              target = the http-equiv name, data = the content.
//   NM_TITLE             target = the title.
//   NM_BEFORENAVIGATE    target = the URL being loaded.
//   NM_DOCUMENTCOMPLETE  target = the URL ("" for a page given as text).
// Order: DTM_NAVIGATE raises NM_BEFORENAVIGATE, then shows the page and goes
// on as DTM_ENDOFSOURCE does: NM_TITLE (when the page has a title), NM_META
// for each instruction, NM_INLINE_IMAGE for each picture, all in page order,
// then NM_DOCUMENTCOMPLETE. So the owner has marked an auto-forward page (a
// meta refresh) and asked for every picture before it hears that the page is
// complete and jumps to a kept anchor. When the parent changes the page or
// destroys the viewer while handling one of them, the rest are not raised.
// A picture may be answered during its NM_INLINE_IMAGE or any time later.
//
// Described (zento tree, the screen): "url", "title", "body" (the text as
// shown), "links" (targets as written, UTF-8), "images" ([{"source",
// "state": "waiting"|"shown"|"failed", "width", "height"}]: the bitmap's
// size when shown, else the page's width and height attributes or null),
// "zoom", "shrink", "selected" (select all), "scroll" [x, y], "anchor" (the
// anchor last jumped to, "" once the program or the person scrolled
// elsewhere),
// "scrollSet" (moves each time the program scrolls or jumps: the screen
// then applies "anchor", or "scroll" when there is no anchor) and
// "generation" (moves whenever the "document" reply or a picture changes:
// new page, zoom, shrink, an answered picture).
//
// Control requests (ControlRequest.h):
//   "document" {"tap": PREFIX, "image": PREFIX, "style": CSS (optional)}
//       reply: the page as UTF-8 HTML (renderForScreen) with link k as
//       tap PREFIX + k and shown picture k as image PREFIX + k; a waiting
//       picture is a transparent placeholder keeping its width and height,
//       a failed one is left out. The viewer's zoom and shrink and the
//       given CSS are in the head.
//   "link" {"index": k}   raises NM_HOTSPOT for link k from the viewer's loop
//                         (result 1), as a tap does; result 0 when there is
//                         no link k.
//   "image" {"index": k}  reply: picture k (station::bitmapPayload); result
//                         0 unless it is shown.
//   "scroll" {"x", "y"}   the position the person scrolled to (result 1).
#pragma once

#include "platform/Bitmap.h"
#include "platform/Window.h"
#include "platform/controls/Notify.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

inline constexpr char16_t kHtmlViewerClass[] = u"DISPLAYCLASS";

// Registers the viewer's class in this process (it is also registered when
// the platform loads); true when it is there. Calling it again is harmless.
bool InitHTMLControl();

struct HtmlViewNotification {
    NotifyHeader header;
    const char* target = nullptr;
    const char* data = nullptr;
    uint32_t cookie = 0;
};

// What DTM_SETIMAGE's lParam points to.
struct InlineImage {
    uint32_t cookie = 0;
    std::unique_ptr<Bitmap> bitmap;
};

// Typed helpers: each sends its message and answers whether it was taken.
bool viewerClear(WindowHandle viewer);
bool viewerAddText(WindowHandle viewer, std::string_view codePage1252);
bool viewerAddText(WindowHandle viewer, std::u16string_view text);
bool viewerEndOfSource(WindowHandle viewer);
// Loads a file of the device: "file://" + devicePath, flags 0x1020.
bool viewerNavigate(WindowHandle viewer, std::u16string_view devicePath);
bool viewerJumpToAnchor(WindowHandle viewer, std::u16string_view name);
bool viewerSetImage(WindowHandle viewer, uint32_t cookie, Bitmap bitmap);
bool viewerImageFailed(WindowHandle viewer, uint32_t cookie);

} // namespace platform
