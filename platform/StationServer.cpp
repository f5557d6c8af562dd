// The serving side of the window station (see StationServer.h).

#include "platform/StationServer.h"

#include "platform/ChangeNotice.h"
#include "platform/ControlRequest.h"
#include "platform/Input.h"
#include "platform/LocalSocket.h"
#include "platform/Menu.h"
#include "platform/MessagePump.h"
#include "platform/Paint.h"
#include "platform/StationProtocol.h"
#include "platform/WindowRegistry.h"
#include "platform/WindowTree.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

namespace platform::station {

namespace {

using Clock = std::chrono::steady_clock;

// Most bytes asked of one recv, so a large payload arrives in steps of at most 64 KiB.
constexpr size_t kReadChunk = 64 * 1024;

// One accepted connection: the bytes of its request so far, then the bytes
// of its answer still to be written.
struct WaitingConnection {
    UniqueFd socket;
    WindowHandle window = 0; // whose socket accepted it
    Clock::time_point deadline;
    std::vector<std::byte> bytes;  // what has arrived
    size_t expected = kHeaderSize; // the header, then the header and the payload
    std::vector<std::byte> answer; // what is left to write, once carried out
    bool answering = false;
};

// One step's outcome: Whole when the request has all its bytes, Done when the answer is all
// written, Dropped on error, close, timeout or refusal.
enum class Progress { Waiting, Whole, Done, Dropped };

// The connections of this thread's windows. Serving a request may run a
// nested loop that serves others, so a request is taken out of the inbox
// before it is carried out, and no iterator is held across a request.
thread_local std::vector<WaitingConnection> t_inbox;

// Each connection counts its full expected request size plus its unwritten answer; readArrived
// checks the sum before taking on a payload.
size_t bytesWaiting() {
    size_t total = 0;
    for (const WaitingConnection& waiting : t_inbox)
        total += waiting.expected + waiting.answer.size();
    return total;
}

// Stops at the first failed accept4, which on the non-blocking listener includes none being left;
// when the inbox is full, each newcomer pushes out the front entry, the one pushed longest ago.
void acceptWaiting(const ListeningWindow& listening) {
    for (size_t accepted = 0; accepted < kMostWaitingConnections; ++accepted) {
        UniqueFd connection(
            ::accept4(listening.socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection)
            return;
        if (t_inbox.size() == kMostWaitingConnections)
            t_inbox.erase(t_inbox.begin());
        WaitingConnection waiting;
        waiting.socket = std::move(connection);
        waiting.window = listening.handle;
        waiting.deadline = Clock::now() + kRequestDeadline;
        t_inbox.push_back(std::move(waiting));
    }
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Reads what has arrived on the connection without blocking.
Progress readArrived(WaitingConnection& waiting) {
    // Reads the header first; once it is whole, its decoded size raises expected to header plus
    // payload, and the loop ends when bytes reach expected.
    while (waiting.bytes.size() < waiting.expected) {
        size_t have = waiting.bytes.size();
        size_t want = std::min(waiting.expected - have, kReadChunk);
        // Grows the buffer by want, then shrinks it to what recv gave, so after each recv
        // bytes.size() counts received bytes; expected 100000 with nothing read asks for 65536.
        waiting.bytes.resize(have + want);
        ssize_t got = ::recv(waiting.socket.get(), waiting.bytes.data() + have, want, MSG_DONTWAIT);
        waiting.bytes.resize(have + size_t(std::max<ssize_t>(got, 0)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && wouldBlock())
            return Progress::Waiting;
        // Zero is the peer closing before the request is whole.
        if (got <= 0)
            return Progress::Dropped;
        // True once, just as the header completes; a zero payload leaves expected equal to the
        // bytes, so the loop ends Whole.
        if (waiting.bytes.size() == kHeaderSize && waiting.expected == kHeaderSize) {
            uint32_t payloadSize = 0;
            std::span<const std::byte, kHeaderSize> header(waiting.bytes.data(), kHeaderSize);
            if (!decodeHeader(header, payloadSize) ||
                bytesWaiting() + payloadSize > kMostWaitingBytes)
                return Progress::Dropped;
            waiting.expected = kHeaderSize + payloadSize;
        }
    }
    return Progress::Whole;
}

// Writes what the connection can take of its answer without blocking.
Progress writeAnswer(WaitingConnection& waiting) {
    while (!waiting.answer.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error here instead of SIGPIPE.
        ssize_t sent = ::send(waiting.socket.get(), waiting.answer.data(), waiting.answer.size(),
                              MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && wouldBlock())
            return Progress::Waiting;
        if (sent <= 0)
            return Progress::Dropped;
        // After a short send the rest waits for the next POLLOUT.
        waiting.answer.erase(waiting.answer.begin(), waiting.answer.begin() + sent);
    }
    return Progress::Done;
}

// Only a Waiting connection times out; a request that became Whole on this step is served even
// past its deadline.
Progress advance(WaitingConnection& waiting) {
    Progress progress = waiting.answering ? writeAnswer(waiting) : readArrived(waiting);
    if (progress == Progress::Waiting && Clock::now() >= waiting.deadline)
        return Progress::Dropped;
    return progress;
}

std::optional<Request> decodeRequest(const std::vector<std::byte>& bytes) {
    uint32_t payloadSize = 0;
    auto request = decodeHeader(std::span<const std::byte, kHeaderSize>(bytes.data(), kHeaderSize),
                                payloadSize);
    if (request)
        request->payload.assign(bytes.begin() + kHeaderSize, bytes.end());
    return request;
}

// Only Hide, ShowNormal and Show pass; any other value makes the request answer 0.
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

std::vector<std::byte> jsonPayload(const nlohmann::json& json) {
    std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

// Result 1 with the JSON text, or 0 and no payload when there is none.
Answer answerOf(std::optional<nlohmann::json> json) {
    return json ? Answer{1, jsonPayload(*json)} : Answer{0, {}};
}

std::optional<InputKind> inputKindOf(uint32_t value) {
    if (value < uint32_t(InputKind::PenDown) || value > uint32_t(InputKind::Back))
        return std::nullopt;
    return InputKind(value);
}

Answer deliver(const Message& message) {
    auto kind = inputKindOf(message.id);
    if (!kind)
        return {0, {}};
    // lParam packs the point with x in its low 32 bits and y in its high ones: (5 << 32) | 3 gives
    // (3, 5).
    InputEvent input{*kind,
                     {int32_t(message.lParam & 0xFFFFFFFF), int32_t(message.lParam >> 32)},
                     uint32_t(message.wParam)};
    return {deliverInput(message.window, input) ? 1 : 0, {}};
}

// The button goes to the last pop-up that ownedPopups lists; 0 when the window owns none.
Answer answerNewestPopup(WindowHandle topLevel, uint32_t button) {
    auto popups = ownedPopups(topLevel);
    if (popups.empty())
        return {0, {}};
    return {sendMessage(popups.back(), WM_ANSWERPOPUP, button, 0), {}};
}

Answer askControl(WindowHandle control, const std::vector<std::byte>& payload) {
    auto request = decodeControlRequest(payload);
    if (!request)
        return {0, {}};
    // The control gets the decoded request by address in lParam and fills in its result and reply,
    // which are read here after sendMessage returns.
    if (!sendMessage(control, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&*request)))
        return {0, {}};
    return {request->result, std::move(request->reply)};
}

Answer bitmapOf(WindowHandle window, int64_t index) {
    auto list = paintedList(window);
    if (index < 0 || size_t(index) >= list->bitmaps.size())
        return {0, {}};
    return {1, station::bitmapPayload(*list->bitmaps[size_t(index)])};
}

// None for a request that is not answered (Post).
std::optional<Answer> carryOut(Request& request) {
    const Message& message = request.message;
    WindowHandle window = message.window;
    switch (request.kind) {
    case RequestKind::Send:
        return Answer{callProcedure(window, message.id, message.wParam, message.lParam), {}};
    // No answer, so serve returns false and the connection is dropped with nothing written.
    case RequestKind::Post:
        postMessage(window, message.id, message.wParam, message.lParam);
        return std::nullopt;
    case RequestKind::Show: {
        auto command = showCommandOf(message.id);
        return Answer{command && showWindow(window, *command) ? 1 : 0, {}};
    }
    case RequestKind::SetText:
        return Answer{setWindowText(window, payloadText(request.payload)) ? 1 : 0, {}};
    case RequestKind::Describe:
        return answerOf(describeTree(window));
    case RequestKind::Paint:
        return answerOf(paintedLists(window));
    case RequestKind::Input:
        return deliver(message);
    case RequestKind::Answer:
        return answerNewestPopup(window, message.id);
    case RequestKind::ChooseMenu:
        return Answer{chooseOpenMenu(window, message.id) ? 1 : 0, {}};
    case RequestKind::Control:
        return askControl(window, request.payload);
    case RequestKind::Generation:
        return Answer{int64_t(changeGeneration()), {}};
    case RequestKind::Bitmap:
        return bitmapOf(window, message.wParam);
    }
    // Any other kind is treated like Post: no answer.
    return std::nullopt;
}

// A request may name the window whose socket took it, or (Control and
// Bitmap) any window shown in it: its children, its pop-ups and theirs.
bool namesWindowOf(const Request& request, WindowHandle listening) {
    WindowHandle named = WindowRegistry::canonical(request.message.window);
    if (named == listening)
        return true;
    bool inside = request.kind == RequestKind::Control || request.kind == RequestKind::Bitmap;
    // A zero handle or one of another process fails, so Control and Bitmap reach only windows
    // whose rootWindow is the listening one.
    return inside && named && WindowRegistry::belongsToThisProcess(named) &&
           rootWindow(named) == listening;
}

// Carries out a whole request; answers whether an answer waits to be written.
bool serve(WaitingConnection& whole) {
    auto request = decodeRequest(whole.bytes);
    if (!request || !namesWindowOf(*request, whole.window))
        return false;
    // The procedures see the canonical handle that namesWindowOf checked, not the one the peer
    // sent.
    request->message.window = WindowRegistry::canonical(request->message.window);
    auto answer = carryOut(*request);
    if (!answer)
        return false;
    whole.answer = encodeAnswer(*answer);
    whole.answering = true;
    whole.bytes.clear();
    // The deadline restarts to time the writing of the answer alone.
    whole.deadline = Clock::now() + kRequestDeadline;
    // Writes at once; true only when part of the answer is left, so a connection answered whole or
    // broken is not put back.
    return writeAnswer(whole) == Progress::Waiting;
}

} // namespace

bool serveArrivedRequest(MessageQueue& queue) {
    for (const ListeningWindow& listening : WindowRegistry::the().listenersOf(queue))
        acceptWaiting(listening);
    // i moves on only past Waiting connections, because every other outcome erases entry i.
    for (size_t i = 0; i < t_inbox.size();) {
        Progress progress = advance(t_inbox[i]);
        if (progress == Progress::Waiting) {
            ++i;
            continue;
        }
        // Taken out before serving; Done and Dropped connections are just discarded, and the loop
        // goes on at the same i.
        WaitingConnection taken = std::move(t_inbox[i]);
        t_inbox.erase(t_inbox.begin() + static_cast<ptrdiff_t>(i));
        if (progress == Progress::Whole) {
            if (serve(taken))
                t_inbox.push_back(std::move(taken));
            // One request per call; later connections wait for the next.
            return true;
        }
    }
    return false;
}

void addWaitingConnections(std::vector<pollfd>& watched) {
    for (const WaitingConnection& waiting : t_inbox)
        watched.push_back({waiting.socket.get(), short(waiting.answering ? POLLOUT : POLLIN), 0});
}

std::optional<Clock::time_point> nextRequestDeadline() {
    std::optional<Clock::time_point> next;
    // The earliest deadline of any connection, reading or answering; none for an empty inbox, so
    // there is no timeout to wait for.
    for (const WaitingConnection& waiting : t_inbox)
        next = next ? std::min(*next, waiting.deadline) : waiting.deadline;
    return next;
}

} // namespace platform::station
