// The screen's requests of the device's windows (see ScreenClient.h).

#include "platform/ScreenClient.h"

#include "platform/ControlRequest.h"
#include "platform/StationConnection.h"
#include "platform/StationProtocol.h"
#include "platform/WindowRegistry.h"

namespace platform::screen {

namespace {

using station::RequestKind;

// Resolves both the window the request is about and the top-level window whose socket carries it;
// with no topLevel given, the window's own socket is used. The timeout becomes an absolute
// deadline of now plus timeout.
std::optional<station::Answer> ask(RequestKind kind, WindowHandle window, uint32_t id,
                                   int64_t wParam, int64_t lParam, Timeout timeout,
                                   std::vector<std::byte> payload = {}, WindowHandle topLevel = 0) {
    WindowHandle target = WindowRegistry::canonical(window);
    WindowHandle socket = WindowRegistry::canonical(topLevel ? topLevel : window);
    // A zero handle from canonical means that window is gone, so no connection is tried at all.
    if (!target || !socket)
        return std::nullopt;
    station::Request request{kind, {target, id, wParam, lParam}, std::move(payload)};
    return station::ask(request, std::chrono::steady_clock::now() + timeout, socket);
}

// A result of 0 counts as a refusal even when a payload came. The payload is parsed as UTF-8 JSON
// text with exceptions off, so malformed text yields a discarded value and then none.
std::optional<nlohmann::json> jsonOf(const std::optional<station::Answer>& answer) {
    if (!answer || answer->result == 0)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(answer->payload.data());
    auto json = nlohmann::json::parse(text, text + answer->payload.size(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

} // namespace

std::optional<nlohmann::json> fetchTree(WindowHandle topLevel, Timeout timeout) {
    return jsonOf(ask(RequestKind::Describe, topLevel, 0, 0, 0, timeout));
}

std::optional<nlohmann::json> fetchDisplayLists(WindowHandle topLevel, Timeout timeout) {
    return jsonOf(ask(RequestKind::Paint, topLevel, 0, 0, 0, timeout));
}

std::optional<Bitmap> fetchBitmap(WindowHandle topLevel, WindowHandle window, int index,
                                  Timeout timeout) {
    // The request names the window itself but travels to topLevel's socket; the bitmap index rides
    // in wParam.
    auto answer = ask(RequestKind::Bitmap, window, 0, index, 0, timeout, {}, topLevel);
    if (!answer || answer->result == 0)
        return std::nullopt;
    return station::payloadBitmap(answer->payload);
}

std::optional<uint64_t> fetchGeneration(WindowHandle topLevel, Timeout timeout) {
    auto answer = ask(RequestKind::Generation, topLevel, 0, 0, 0, timeout);
    // Unlike the other requests, any answer counts here, 0 included, because the result itself is
    // the generation; the int64 result is reinterpreted as unsigned.
    return answer ? std::optional<uint64_t>(uint64_t(answer->result)) : std::nullopt;
}

bool sendInput(WindowHandle topLevel, const InputEvent& input, Timeout timeout) {
    // x goes through uint32_t so a negative x fills only the low 32 bits instead of sign-extending
    // over y. Example: x = -1, y = 2 gives 0x00000002FFFFFFFF.
    int64_t point = int64_t(uint32_t(input.point.x)) | (int64_t(input.point.y) << 32);
    auto answer =
        ask(RequestKind::Input, topLevel, uint32_t(input.kind), input.key, point, timeout);
    return answer && answer->result != 0;
}

bool answerPopup(WindowHandle topLevel, int buttonId, Timeout timeout) {
    auto answer = ask(RequestKind::Answer, topLevel, uint32_t(buttonId), 0, 0, timeout);
    return answer && answer->result != 0;
}

bool chooseMenu(WindowHandle topLevel, uint32_t command, Timeout timeout) {
    auto answer = ask(RequestKind::ChooseMenu, topLevel, command, 0, 0, timeout);
    return answer && answer->result != 0;
}

std::optional<ControlAnswer> askControl(WindowHandle topLevel, WindowHandle control,
                                        const nlohmann::json& request,
                                        std::span<const std::byte> bytes, Timeout timeout) {
    // The control's handle is the target while topLevel's socket carries it. The result is passed
    // on whatever its value, 0 included; only a missing answer gives none.
    auto answer = ask(RequestKind::Control, control, 0, 0, 0, timeout,
                      encodeControlRequest(request, bytes), topLevel);
    if (!answer)
        return std::nullopt;
    return ControlAnswer{answer->result, std::move(answer->payload)};
}

} // namespace platform::screen
