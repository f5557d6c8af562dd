// Who may use the screen: Host headers, the token in the address and in
// the cookie, and the Origin of changes, decided before any handler runs.

#include "tools/zento/screen/RequestCheck.h"
#include "tools/zento/screen/ScreenToken.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zento::screen;

namespace {

// The host strings below carry this port. The token is 64 characters long, and the "short token"
// case shows that a shorter one is refused.
constexpr int kPort = 8642;
const std::string kToken(64, 'a');

TEST(RequestCheck, OnlyLoopbackNamesWithThePortAreHosts) {
    struct Case {
        const char* host;
        bool accepted;
    };
    const Case cases[] = {
        {"127.0.0.1:8642", true},
        {"[::1]:8642", true},
        {"localhost:8642", true},
        {"LOCALHOST:8642", true},
        {"127.0.0.1", false},
        {"127.0.0.1:8643", false},
        {"evil.example:8642", false},
        {"127.0.0.1.evil:8642", false},
        {"[::1]", false},
        {"", false},
        {"127.0.0.1:8642 ", false},
        {"localhost:86420", false},
        {"0.0.0.0:8642", false},
        {"127.0.0.2:8642", false},
    };
    for (const Case& each : cases)
        EXPECT_EQ(isLoopbackHost(each.host, kPort), each.accepted) << each.host;
    // An origin needs the http scheme and exactly a loopback host with the port. https, the
    // literal "null" and a trailing slash are refused.
    EXPECT_TRUE(isLoopbackOrigin("http://127.0.0.1:8642", kPort));
    EXPECT_TRUE(isLoopbackOrigin("http://[::1]:8642", kPort));
    EXPECT_FALSE(isLoopbackOrigin("https://127.0.0.1:8642", kPort));
    EXPECT_FALSE(isLoopbackOrigin("null", kPort));
    EXPECT_FALSE(isLoopbackOrigin("http://127.0.0.1:8642/", kPort));
}

// cookieValue matches the whole cookie name. A longer name with the wanted one as prefix or suffix
// does not match, and empty or malformed headers give nullopt.
TEST(RequestCheck, CookiesAreFoundByTheirWholeName) {
    EXPECT_EQ(cookieValue("a=1; zento_screen_8642=abc; b=2", "zento_screen_8642"), "abc");
    EXPECT_EQ(cookieValue("zento_screen_8642=abc", "zento_screen_8642"), "abc");
    EXPECT_EQ(cookieValue("xzento_screen_8642=abc", "zento_screen_8642"), std::nullopt);
    EXPECT_EQ(cookieValue("zento_screen_86420=abc", "zento_screen_8642"), std::nullopt);
    EXPECT_EQ(cookieValue("", "zento_screen_8642"), std::nullopt);
    EXPECT_EQ(cookieValue(";;=;", "zento_screen_8642"), std::nullopt);
    // tokenCookieName appends the port, so screens on different ports use different cookies.
    EXPECT_EQ(tokenCookieName(8642), "zento_screen_8642");
}

// The cases fill AskedAccess by position. The fourth and fifth entries pair an Origin value with a
// flag that is true when it is present, and the last entry is the token taken from the address.
TEST(RequestCheck, EveryRequestNeedsTheTokenAndChangesNeedTheScreensOrigin) {
    const std::string cookie = "zento_screen_8642=" + kToken;
    const std::string wrongCookie = "zento_screen_8642=" + std::string(64, 'b');
    const std::string wrong(64, 'b');
    struct Case {
        const char* what;
        AskedAccess asked;
        Access expected;
    };
    // Outcomes the cases pin down: a correct token in the address gives TokenTaken. A wrong
    // address token gives WrongToken even with a correct cookie. A foreign host wins over a
    // correct cookie. A POST needs a matching origin and a cookie, because an address token alone
    // gives NoToken. PUT gives WrongMethod.
    const Case cases[] = {
        {"cookie", {"GET", "127.0.0.1:8642", cookie, "", false, {}}, Access::Allowed},
        {"no token", {"GET", "127.0.0.1:8642", "", "", false, {}}, Access::NoToken},
        {"wrong cookie", {"GET", "127.0.0.1:8642", wrongCookie, "", false, {}}, Access::WrongToken},
        {"token in address", {"GET", "127.0.0.1:8642", "", "", false, kToken}, Access::TokenTaken},
        {"wrong token in address",
         {"GET", "localhost:8642", cookie, "", false, wrong},
         Access::WrongToken},
        {"short token", {"GET", "localhost:8642", "", "", false, "aaaa"}, Access::WrongToken},
        {"foreign host", {"GET", "evil.example:8642", cookie, "", false, {}}, Access::ForeignHost},
        {"post from the page",
         {"POST", "[::1]:8642", cookie, "http://[::1]:8642", true, {}},
         Access::Allowed},
        {"post without origin",
         {"POST", "127.0.0.1:8642", cookie, "", false, {}},
         Access::ForeignOrigin},
        {"post from elsewhere",
         {"POST", "127.0.0.1:8642", cookie, "http://evil.example", true, {}},
         Access::ForeignOrigin},
        {"post with the token in the address only",
         {"POST", "127.0.0.1:8642", "", "http://127.0.0.1:8642", true, kToken},
         Access::NoToken},
        {"put", {"PUT", "127.0.0.1:8642", cookie, "", false, {}}, Access::WrongMethod},
    };
    for (const Case& each : cases)
        EXPECT_EQ(judgeAccess(each.asked, kToken, kPort), each.expected) << each.what;
}

// deviceToken writes folder/screen-token as 64 lowercase hex characters with mode 0600 and returns
// the same token on later calls while the file stays private and well-formed.
TEST(ScreenToken, IsMadeOnceReadableByItsOwnerOnlyAndRemadeWhenExposed) {
    testing_support::TempDevice device;
    auto folder = device.root() / ".zento";
    auto token = deviceToken(folder);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), 64u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "screen-token").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(deviceToken(folder), token) << "kept across runs";

    ::chmod((folder / "screen-token").c_str(), 0644);
    auto remade = deviceToken(folder);
    ASSERT_TRUE(remade);
    EXPECT_NE(remade, token) << "a token others could read is replaced";

    // The contents are spoiled and 0600 is restored, so this step checks only the content check,
    // apart from the permission check.
    device.writeFile(".zento/screen-token", "not a token\n");
    ::chmod((folder / "screen-token").c_str(), 0600);
    auto replaced = deviceToken(folder);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size(), 64u);
    // sameToken compares two tokens, and a token one character shorter never compares equal.
    EXPECT_TRUE(sameToken(*replaced, *deviceToken(folder)));
    EXPECT_FALSE(sameToken(*replaced, replaced->substr(1)));
}

} // namespace
