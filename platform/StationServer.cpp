// The serving side of the window station (see StationServer.h).

#include "platform/StationServer.h"

#include "platform/LocalSocket.h"
#include "platform/MessagePump.h"
#include "platform/StationProtocol.h"
#include "platform/WindowRegistry.h"

#include <vector>

namespace platform::station {

namespace {

// How long a peer may take to hand over its request; a stalled peer must not
// hold up this thread's loop.
constexpr int kRequestTimeoutMs = 2000;

std::optional<Request> readRequest(int connection) {
    std::array<std::byte, kHeaderSize> header;
    if (!readAll(connection, header))
        return std::nullopt;
    uint32_t textUnits = 0;
    auto request = decodeHeader(header, textUnits);
    if (!request)
        return std::nullopt;
    std::vector<std::byte> text(size_t(textUnits) * 2);
    if (!readAll(connection, text))
        return std::nullopt;
    request->text = decodeText(text);
    return request;
}

std::optional<ShowCommand> showCommandOf(int64_t value) {
    switch (value) {
    case static_cast<int64_t>(ShowCommand::Hide):
    case static_cast<int64_t>(ShowCommand::ShowNormal):
    case static_cast<int64_t>(ShowCommand::Show):
        return static_cast<ShowCommand>(value);
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> carryOut(const Request& request, WindowHandle window) {
    const Message& message = request.message;
    switch (request.kind) {
    case RequestKind::Send:
        return callProcedure(window, message.id, message.wParam, message.lParam);
    case RequestKind::Post:
        postMessage(window, message.id, message.wParam, message.lParam);
        return std::nullopt;
    case RequestKind::Show: {
        auto command = showCommandOf(message.id);
        return command && showWindow(window, *command) ? 1 : 0;
    }
    case RequestKind::SetText:
        return setWindowText(window, request.text) ? 1 : 0;
    }
    return std::nullopt;
}

} // namespace

void serveConnection(int connection, WindowHandle window) {
    setTransferTimeout(connection, kRequestTimeoutMs);
    auto request = readRequest(connection);
    if (!request || WindowRegistry::canonical(request->message.window) != window)
        return;
    if (auto answer = carryOut(*request, window))
        writeAll(connection, encodeAnswer(*answer));
}

} // namespace platform::station
