// Fuzzes what the screen's server reads from a browser before and around
// cpp-httplib (which parses HTTP itself): the access check of a request's
// words, the JSON bodies the page posts, the notices the station's socket
// carries and the framing of a viewer's document. The input's first four
// lines are the method, Host, Cookie and Origin; the rest is the body. A
// request is only let in with loopback for Host and the token in its
// cookie; a body is taken only within its limits.

#include "tools/zento/screen/PageRequests.h"
#include "tools/zento/screen/RequestCheck.h"
#include "tools/zento/screen/ScreenWatcher.h"
#include "tools/zento/screen/ViewerFrame.h"

#include <cstdlib>
#include <string>
#include <string_view>

using namespace zento::screen;

namespace {

constexpr int kPort = 8642;
const std::string kToken(64, '7');

std::string_view nextLine(std::string_view& rest) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

void checkAccess(std::string_view method, std::string_view host, std::string_view cookie,
                 std::string_view origin) {
    AskedAccess asked{method, host, cookie, origin, !origin.empty(), {}};
    Access verdict = judgeAccess(asked, kToken, kPort);
    if (verdict == Access::Allowed) {
        require(isLoopbackHost(host, kPort));
        require(cookieValue(cookie, tokenCookieName(kPort)) == kToken);
        require(method != "POST" || isLoopbackOrigin(origin, kPort));
    }
    asked.addressToken = cookie;
    if (judgeAccess(asked, kToken, kPort) == Access::TokenTaken)
        require(cookie == kToken && method == "GET");
}

void checkBodies(std::string_view body) {
    auto input = parseInput(body);
    require(input.value.has_value() != !input.error.empty());
    if (input.value)
        require(!input.value->empty() && input.value->size() <= kLongestTypedText);
    parseMenuChoice(body);
    if (auto answer = parseAnswer(body); answer.value)
        require(*answer.value >= 1 && *answer.value <= 7);
    if (auto control = parseControl(body); control.value)
        require(control.value->window != 0 && control.value->request.contains("action"));
    parseDrawn(body);
    pageNoticeOf(body);
    auto viewer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (viewer.is_object())
        framedDocument(body, viewer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view method = nextLine(rest);
    std::string_view host = nextLine(rest);
    std::string_view cookie = nextLine(rest);
    std::string_view origin = nextLine(rest);
    checkAccess(method, host, cookie, origin);
    checkBodies(rest);
    return 0;
}
