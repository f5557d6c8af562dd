// What the page asks of the device's windows: input, menus, answers,
// control requests, recordings and pictures (see ScreenServer.h). Each
// goes to the window in the foreground when the request arrives, and to a
// control only when it is in that window's tree.

#include "tools/zento/screen/ServerImplementation.h"

#include "tools/zento/screen/PageRequests.h"
#include "tools/zento/screen/PngImage.h"

namespace zento::screen {

namespace {

using platform::screen::askControl;

// The body is parsed before the window is looked at, so a bad body gives 400 even with no window.
// Events go in order; the first one refused ends the request with 504, and the ones before it have
// already been delivered.
void deliverInput(ScreenServer::Implementation& server, const httplib::Request& request,
                  httplib::Response& response) {
    auto events = parseInput(request.body);
    if (!events.value)
        return answerText(response, 400, events.error);
    // The target is whichever window the watcher holds as current when the request arrives.
    platform::WindowHandle window = server.watcher->current()->window;
    if (!window)
        return answerText(response, 409, "no window is in the foreground");
    for (const platform::InputEvent& input : *events.value)
        if (!platform::screen::sendInput(window, input, kWindowDeadline))
            return answerText(response, 504, "the window did not take the input");
    // After any change, the watcher is asked to look again so the page is shown the new state.
    server.watcher->lookAgain();
    response.status = 204;
}

void chooseMenu(ScreenServer::Implementation& server, const httplib::Request& request,
                httplib::Response& response) {
    auto command = parseMenuChoice(request.body);
    if (!command.value)
        return answerText(response, 400, command.error);
    platform::WindowHandle window = server.watcher->current()->window;
    // A missing window and a menu without that entry both give the same 409.
    if (!window || !platform::screen::chooseMenu(window, *command.value, kWindowDeadline))
        return answerText(response, 409, "no open menu has that entry");
    server.watcher->lookAgain();
    response.status = 204;
}

void answerPopup(ScreenServer::Implementation& server, const httplib::Request& request,
                 httplib::Response& response) {
    auto button = parseAnswer(request.body);
    if (!button.value)
        return answerText(response, 400, button.error);
    platform::WindowHandle window = server.watcher->current()->window;
    if (!window || !platform::screen::answerPopup(window, *button.value, kWindowDeadline))
        return answerText(response, 409, "no open message box or dialog has that button");
    server.watcher->lookAgain();
    response.status = 204;
}

// The window number goes through shownControl as text, the same path the address-numbered routes
// use. shownControl writes the error response itself, so on none this only returns.
void askOfControl(ScreenServer::Implementation& server, const httplib::Request& request,
                  httplib::Response& response) {
    auto asked = parseControl(request.body);
    if (!asked.value)
        return answerText(response, 400, asked.error);
    auto shown = shownControl(server, std::to_string(asked.value->window), response);
    if (!shown)
        return;
    auto answer =
        askControl(shown->topLevel, shown->window, asked.value->request, {}, kWindowDeadline);
    if (!answer)
        return answerText(response, 504, "the control did not answer");
    // A result of 0 is taken as the control refusing, giving 409; any other result is returned as
    // JSON, e.g. {"result":3}.
    if (answer->result == 0)
        return answerText(response, 409, "the control did not do that");
    server.watcher->lookAgain();
    response.set_content(nlohmann::json{{"result", answer->result}}.dump(), "application/json");
}

// The request body is handed to the recorder unchanged as bytes; the control's number is the
// address's first group.
void handRecording(ScreenServer::Implementation& server, const httplib::Request& request,
                   httplib::Response& response) {
    auto shown = shownControl(server, request.matches[1].str(), response);
    if (!shown)
        return;
    auto answer = askControl(shown->topLevel, shown->window, {{"action", "record"}},
                             std::as_bytes(std::span(request.body)), kWindowDeadline);
    if (!answer)
        return answerText(response, 504, "the recorder did not answer");
    if (answer->result == 0)
        return answerText(response, 409, "the recorder took no recording (not a PCM WAV file?)");
    server.watcher->lookAgain();
    response.status = 204;
}

void serveBitmap(ScreenServer::Implementation& server, const httplib::Request& request,
                 httplib::Response& response) {
    auto shown = shownControl(server, request.matches[1].str(), response);
    // The index is parsed before the control check but used only after it. Ten digits can exceed
    // INT32_MAX (9999999999), so that case is refused with 404 before the cast to int.
    auto index = numberOf(request.matches[2].str());
    if (!shown)
        return;
    if (!index || *index > INT32_MAX)
        return answerText(response, 404, "no such picture");
    answerPng(response, platform::screen::fetchBitmap(shown->topLevel, shown->window, int(*index),
                                                      kWindowDeadline));
}

void serveListImage(ScreenServer::Implementation& server, const httplib::Request& request,
                    httplib::Response& response) {
    auto shown = shownControl(server, request.matches[1].str(), response);
    auto index = numberOf(request.matches[2].str());
    if (!shown)
        return;
    if (!index || *index > INT32_MAX)
        return answerText(response, 404, "no such picture");
    // No answer or a result of 0 leaves answerPng with none.
    auto answer = askControl(shown->topLevel, shown->window,
                             {{"action", "image"}, {"index", *index}}, {}, kWindowDeadline);
    answerPng(response,
              answer && answer->result != 0 ? bitmapOfReply(answer->reply) : std::nullopt);
}

} // namespace

// The patterns bound the numbers to 20 and 10 digits before numberOf sees them. server is captured
// by reference, so it must outlive http.
void addDeviceRoutes(httplib::Server& http, ScreenServer::Implementation& server) {
    auto route = [&server](RouteHandler handler) { return routeTo(server, handler); };
    http.Post("/input", route(deliverInput));
    http.Post("/menu", route(chooseMenu));
    http.Post("/answer", route(answerPopup));
    http.Post("/control", route(askOfControl));
    http.Post(R"(/record/(\d{1,20}))", route(handRecording));
    http.Get(R"(/bitmap/(\d{1,20})/(\d{1,10}))", route(serveBitmap));
    http.Get(R"(/image/(\d{1,20})/(\d{1,10}))", route(serveListImage));
}

} // namespace zento::screen
