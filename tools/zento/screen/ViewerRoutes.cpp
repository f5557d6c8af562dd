// The HTML viewer's frame and the capability addresses of its document
// (see Capabilities.h and ViewerFrame.h), and the WAV files the device asks
// the page to play.

#include "tools/zento/screen/ServerImplementation.h"

#include "tools/zento/screen/PngImage.h"
#include "tools/zento/screen/ViewerFrame.h"

#include "platform/Device.h"
#include "platform/Text.h"

#include <fstream>
#include <iterator>

namespace zento::screen {

namespace {

using platform::screen::askControl;

// 16 << 20 is 16777216 bytes, the largest WAV file preparedNotice will grant.
constexpr uintmax_t kLargestSound = 16u << 20;

void serveDocument(ScreenServer::Implementation& server, const httplib::Request& request,
                   httplib::Response& response) {
    // shownControl has already answered 404 when it gives nothing, so returning is all that is
    // left.
    auto shown = shownControl(server, request.matches[1].str(), response);
    if (!shown)
        return;
    // Every request grants a new capability, and its secret prefixes the link and image addresses
    // the viewer writes into the document.
    auto secret = server.capabilities.grantDocument(shown->topLevel, shown->window);
    if (!secret)
        return answerText(response, 503, "no randomness for the document's address");
    std::string prefix = "/cap/" + *secret + "/";
    nlohmann::json asked = {
        {"action", "document"}, {"tap", prefix + "link/"}, {"image", prefix + "image/"}};
    auto answer = askControl(shown->topLevel, shown->window, asked, {}, kWindowDeadline);
    if (!answer)
        return answerText(response, 504, "the viewer did not answer");
    // A result of 0 from the control means it has no document to give.
    if (answer->result == 0)
        return answerText(response, 404, "that window shows no document");
    std::string_view document(reinterpret_cast<const char*>(answer->reply.data()),
                              answer->reply.size());
    // The control's node supplies zoom, shrink and scroll; the policy is built from the request's
    // Host so the image origin matches the address the page used.
    response.set_content(framedDocument(document, shown->node), "text/html; charset=utf-8");
    response.set_header("Content-Security-Policy",
                        viewerDocumentPolicy(request.get_header_value("Host")));
}

// A link of the document: the frame stays where it is (204) and the viewer
// tells its owner, with the target exactly as the document wrote it.
void followLink(ScreenServer::Implementation& server, const httplib::Request& request,
                httplib::Response& response) {
    auto granted = server.capabilities.find(request.matches[1].str());
    auto index = numberOf(request.matches[2].str());
    // The answer is 204 in every case, so the frame never navigates, whether or not the link was
    // followed.
    response.status = 204;
    // The route allows ten digits, so an index such as 9999999999 passes the pattern but exceeds
    // INT32_MAX and is refused here.
    if (!granted || !granted->viewer || !index || *index > INT32_MAX)
        return;
    askControl(granted->topLevel, granted->viewer, {{"action", "link"}, {"index", *index}}, {},
               kWindowDeadline);
    // Following a link may change what the device shows, so the watcher looks at once rather than
    // waiting for the next poll.
    server.watcher->lookAgain();
}

void serveDocumentImage(ScreenServer::Implementation& server, const httplib::Request& request,
                        httplib::Response& response) {
    auto granted = server.capabilities.find(request.matches[1].str());
    auto index = numberOf(request.matches[2].str());
    if (!granted || !granted->viewer || !index || *index > INT32_MAX)
        return answerText(response, 404, "no such image");
    auto answer = askControl(granted->topLevel, granted->viewer,
                             {{"action", "image"}, {"index", *index}}, {}, kWindowDeadline);
    // A missing answer, a zero result or a reply that is not a bitmap all reach answerPng as none,
    // which answers 404.
    answerPng(response,
              answer && answer->result != 0 ? bitmapOfReply(answer->reply) : std::nullopt);
}

void serveSound(ScreenServer::Implementation& server, const httplib::Request& request,
                httplib::Response& response) {
    auto granted = server.capabilities.find(request.matches[1].str());
    if (!granted || granted->sound.empty())
        return answerText(response, 404, "no such sound");
    std::ifstream in(granted->sound, std::ios::binary);
    if (!in)
        return answerText(response, 404, "the sound is gone");
    // The whole file is read into memory in one piece.
    response.set_content(
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
        "audio/wav");
}

} // namespace

std::optional<nlohmann::json> preparedNotice(Capabilities& capabilities,
                                             const nlohmann::json& notice) {
    // Only play notices need a capability; open notices go to the page unchanged.
    if (notice["notice"] != "play")
        return notice;
    auto file =
        platform::Device::current().hostPath(platform::fromUtf8(notice["path"].get<std::string>()));
    std::error_code error;
    // On error, file_size returns the largest uintmax_t, which also exceeds the limit, so a failed
    // size check rejects the file in any case.
    if (!file || !std::filesystem::is_regular_file(*file, error) ||
        std::filesystem::file_size(*file, error) > kLargestSound || error)
        return std::nullopt;
    auto secret = capabilities.grantSound(*file);
    if (!secret)
        return std::nullopt;
    // The device path is replaced by the capability address, so the page gets only the address
    // under /cap/.
    return nlohmann::json{{"notice", "play"}, {"address", "/cap/" + *secret + "/sound"}};
}

void addViewerRoutes(httplib::Server& http, ScreenServer::Implementation& server) {
    auto route = [&server](RouteHandler handler) { return routeTo(server, handler); };
    // A handle has at most 20 digits, and a secret is exactly the 64 lower-case hex digits that
    // randomToken makes.
    http.Get(R"(/viewer/(\d{1,20}))", route(serveDocument));
    http.Get(R"(/cap/([0-9a-f]{64})/link/(\d{1,10}))", route(followLink));
    http.Get(R"(/cap/([0-9a-f]{64})/image/(\d{1,10}))", route(serveDocumentImage));
    http.Get(R"(/cap/([0-9a-f]{64})/sound)", route(serveSound));
}

} // namespace zento::screen
