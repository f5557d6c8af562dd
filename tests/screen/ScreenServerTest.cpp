// zento serve without a browser: the gallery runs on a test device, the
// screen serves it, and an HTTP client plays the page (and the intruder).

#include "screen/ScreenSession.h"

#include "platform/ForkedChild.h"
#include "support/ZentoRunner.h"

#include "platform/Window.h"

#include <csignal>

using testing_support::builtProgram;
using testing_support::ProgramRunner;
using testing_support::TempDevice;

namespace {

using Clock = std::chrono::steady_clock;

// The node of a control id path below a node ("children" steps).
const nlohmann::json* childOf(const nlohmann::json& node, std::initializer_list<int> ids) {
    // The ids are walked one level at a time. At each level the "children" are searched for a
    // matching "id", and the first missing step gives nullptr. For example, {500, 12} finds child
    // 500 of the node, then its child 12. If two children share an id, the last one found is used.
    const nlohmann::json* at = &node;
    for (int id : ids) {
        const nlohmann::json* found = nullptr;
        for (const auto& child : (*at)["children"])
            if (child["id"] == id)
                found = &child;
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

// Each test runs the gallery on a fresh device, waits for its window, then starts zento serve. The
// session's port, token, cookie, origin and process are copied so tests can build raw requests.
class ScreenServer : public ::testing::Test {
protected:
    void SetUp() override {
        gallery = runner.start(builtProgram("zento-gallery"), {});
        ASSERT_TRUE(runner.waitForWindow(u"GALLERY"));
        ASSERT_TRUE(session.start(runner, device)) << "zento serve announced no address";
        port = session.port;
        token = session.token;
        cookie = session.cookie;
        origin = session.origin;
        server = session.process;
    }

    // client() sends no credentials, so client().Get("/") gets 401. get and post go through the
    // session, which gets 200 for the same page.
    httplib::Client client() { return session.client(); }
    httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
        return session.get(path, std::move(headers));
    }
    httplib::Result post(const std::string& path, const std::string& body,
                         httplib::Headers headers = {}) {
        return session.post(path, body, std::move(headers));
    }
    nlohmann::json state() { return session.state(); }
    nlohmann::json stateWhere(const std::function<bool(const nlohmann::json&)>& condition) {
        return session.stateWhere(condition);
    }

    // A tap posts pen down then pen up at the middle of the node's rect, which is read as x, y,
    // width, height. A rect of [10, 40, 100, 20] taps (60, 50). Each post must get 204.
    void tapAt(const nlohmann::json& node) {
        const auto& rect = node["rect"];
        int x = rect[0].get<int>() + rect[2].get<int>() / 2;
        int y = rect[1].get<int>() + rect[3].get<int>() / 2;
        for (const char* phase : {"down", "up"}) {
            nlohmann::json body = {{"pen", phase}, {"x", x}, {"y", y}};
            auto answer = post("/input", body.dump());
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 204) << answer->body;
        }
    }

    TempDevice device;
    // The runner is built from device.root(), so device must stay declared before it.
    ProgramRunner runner{device.root()};
    screen_testing::ScreenSession session;
    ProgramRunner::Started gallery;
    ProgramRunner::Started server;
    int port = 0;
    std::string token;
    std::string cookie;
    std::string origin;
};

// No token gives 401, and a wrong one gives 403 whether it comes in the address or the cookie. The
// right token gets a 303 that drops only the token from the address and sets an HttpOnly,
// SameSite=Strict cookie.
TEST_F(ScreenServer, TheTokenOpensThePageOnceAndTheCookieAfterwards) {
    auto bare = client().Get("/");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 401);
    auto wrong = client().Get("/?token=" + std::string(64, '0'));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);
    auto wrongCookie = client().Get("/state", {{"Cookie", "zento_screen_" + std::to_string(port) +
                                                              "=" + std::string(64, '0')}});
    ASSERT_TRUE(wrongCookie);
    EXPECT_EQ(wrongCookie->status, 403);

    auto first = client().Get("/?token=" + token + "&shot=1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 303);
    EXPECT_EQ(first->get_header_value("Location"), "/?shot=1") << "the token leaves the address";
    std::string setCookie = first->get_header_value("Set-Cookie");
    EXPECT_EQ(setCookie.rfind(cookie + ";", 0), 0u) << setCookie;
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);

    // With the cookie, the page allows scripts only from itself and no inline script, and cannot
    // be framed. The static files need the cookie, and a font path with encoded "../" steps gives
    // 404.
    auto page = get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    std::string policy = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
    EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "no inline script";
    for (const char* file : {"/screen.js", "/controls.js", "/screen.css"})
        EXPECT_EQ(get(file)->status, 200) << file;
    EXPECT_EQ(client().Get("/screen.js")->status, 401);
    EXPECT_EQ(get("/fonts/LiberationSans-Regular.ttf")->status, 200);
    EXPECT_EQ(get("/fonts/..%2F..%2F..%2Fetc%2Fpasswd")->status, 404);
}

// These Host headers are not a loopback name with the right port, so they get 403 even though get
// adds the cookie.
TEST_F(ScreenServer, ForeignHostsOriginsAndMethodsAreRefused) {
    for (const char* host : {"evil.example", "evil.example:1234", "127.0.0.1", "localhost:1"}) {
        auto answer = get("/state", {{"Host", host}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 403) << host;
    }
    // The address token sent with a foreign Host is refused before any cookie is set.
    auto rebound = client().Get("/?token=" + token, {{"Host", "evil.example"}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403) << "a rebinding page never gets the cookie";

    nlohmann::json tap = {{"pen", "down"}, {"x", 1}, {"y", 1}};
    // A POST with a cookie but no Origin gets 403, and so does one with a foreign Origin. The
    // right Origin without a cookie gets 401.
    auto noOrigin = client().Post("/input", {{"Cookie", cookie}}, tap.dump(), "application/json");
    ASSERT_TRUE(noOrigin);
    EXPECT_EQ(noOrigin->status, 403);
    auto foreign = client().Post("/input", {{"Cookie", cookie}, {"Origin", "http://evil.example"}},
                                 tap.dump(), "application/json");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    auto noCookie = client().Post("/input", {{"Origin", origin}}, tap.dump(), "application/json");
    ASSERT_TRUE(noCookie);
    EXPECT_EQ(noCookie->status, 401);

    // The endpoints that take changes answer GET with 405, and PUT gets 405 too.
    for (const char* path : {"/input", "/menu", "/answer", "/control", "/drawn"}) {
        auto asGet = get(path);
        ASSERT_TRUE(asGet);
        EXPECT_EQ(asGet->status, 405) << path;
    }
    auto put = client().Put("/input", {{"Cookie", cookie}, {"Origin", origin}}, tap.dump(),
                            "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 405);
}

// Bodies that do not parse get 400. A well-formed control for an unknown window gets 404. A menu
// choice or answer with no menu or box open gets 409. A 17 MiB body (17 << 20 = 17,825,792 bytes)
// gets 413 rather than 400.
TEST_F(ScreenServer, BadBodiesGet4xxAndTheServerStaysUp) {
    struct Case {
        const char* path;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"/input", "{not json", 400},
        {"/input", R"({"pen": "down"})", 400},
        {"/input", R"({"key": "down", "code": 9999})", 400},
        {"/menu", R"({"command": "Quit"})", 400},
        {"/answer", R"({"button": 0})", 400},
        {"/control", R"({"window": 1, "action": "select", "row": 0})", 404},
        {"/control", R"({"window": 1, "action": "format-disk"})", 400},
        {"/menu", R"({"command": 40004})", 409},
        {"/answer", R"({"button": 1})", 409},
        {"/input", std::string(70 * 1024, ' '), 400},
        {"/record/12", "RIFF", 404},
        {"/input", std::string(17u << 20, 'x'), 413},
    };
    for (const Case& each : cases) {
        auto answer = post(each.path, each.body);
        ASSERT_TRUE(answer) << each.path;
        EXPECT_EQ(answer->status, each.status) << each.path << " " << each.body.substr(0, 40);
    }
    // Unknown resources, including an id too large for any integer, get 404.
    for (const char* path : {"/bitmap/1/0", "/image/99999999999999999999999/1", "/viewer/1",
                             "/cap/"
                             "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
                             "/image/0",
                             "/nowhere"}) {
        auto answer = get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
    // An unknown link inside a cap gets 204 rather than 404, as its message says.
    auto link = get("/cap/0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef/link/0");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->status, 204) << "an unknown link keeps the frame where it is, and does nothing";
    // Reading the state after the bad requests shows the server still answers.
    EXPECT_EQ(state()["tree"]["class"], "GALLERY") << "the server still answers";
}

TEST_F(ScreenServer, ATapIsSeenByTheWindowAndTheChangeArrivesOnTheEventStream) {
    nlohmann::json shown =
        stateWhere([](const nlohmann::json& now) { return now["tree"]["class"] == "GALLERY"; });
    EXPECT_EQ(shown["layout"]["width"], 240);
    EXPECT_EQ(shown["answering"], true);
    // The box is looked up in the first state and must start unchecked, so the tap can be seen to
    // flip it.
    const nlohmann::json* check = childOf(shown["tree"], {500, 12});
    ASSERT_TRUE(check);
    ASSERT_EQ((*check)["checked"], false);

    // The stream: its first event is the state now; the next come with changes.
    std::vector<nlohmann::json> events;
    std::mutex mutex;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::string buffer;
        auto stream = client();
        // The ten-second read timeout bounds how long the reader waits for data that never comes.
        stream.set_read_timeout(10, 0);
        stream.Get("/events", {{"Cookie", cookie}}, [&](const char* data, size_t length) {
            buffer.append(data, length);
            size_t end;
            // Server-sent events end with a blank line. Each complete event is cut from the
            // buffer, and an incomplete tail waits for the next chunk.
            while ((end = buffer.find("\n\n")) != std::string::npos) {
                std::string event = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                size_t data = event.find("event: state\ndata: ");
                if (data != std::string::npos) {
                    std::lock_guard lock(mutex);
                    // 19 is the length of "event: state\n" (13) plus "data: " (6), so the JSON
                    // starts right after them.
                    events.push_back(nlohmann::json::parse(event.substr(data + 19)));
                }
            }
            // The stop flag is checked only when a chunk arrives, which is why the test sends one
            // more change after setting it.
            return !stop.load();
        });
    });
    // The events are polled up to 500 times, 10 ms apart (about five seconds). The lock is held
    // only while scanning, so the reader can keep appending, and events without an object tree are
    // skipped.
    auto eventWhere = [&](const std::function<bool(const nlohmann::json&)>& condition) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            {
                std::lock_guard lock(mutex);
                for (const auto& event : events)
                    if (event["tree"].is_object() && condition(event))
                        return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // The first event comes before any change, as the state at the time.
    EXPECT_TRUE(eventWhere([](const nlohmann::json&) { return true; }));
    tapAt(*check);
    EXPECT_TRUE(eventWhere([](const nlohmann::json& event) {
        const nlohmann::json* box = childOf(event["tree"], {500, 12});
        const nlohmann::json* status = childOf(event["tree"], {10});
        return box && (*box)["checked"] == true && status && (*status)["text"] == "clicked 12";
    })) << "the check mark and the status line reach the stream";
    stop = true;
    // A last change (the push button: a second tap on the check box now
    // would be a double tap) ends the reader's wait for the next event.
    tapAt(*childOf(shown["tree"], {500, 11}));
    reader.join();
}

TEST_F(ScreenServer, MenusAndBoxesAreAnsweredThroughTheScreen) {
    nlohmann::json shown =
        stateWhere([](const nlohmann::json& now) { return now["tree"]["class"] == "GALLERY"; });
    const nlohmann::json* bar = childOf(shown["tree"], {300});
    ASSERT_TRUE(bar);
    // The first button of control 300 is tapped, and the test waits until a popup appears.
    tapAt((*bar)["buttons"][0]); // Options
    nlohmann::json open =
        stateWhere([](const nlohmann::json& now) { return !now["tree"]["popups"].empty(); });
    ASSERT_EQ(open["tree"]["popups"].size(), 1u);
    EXPECT_EQ(open["tree"]["popups"][0]["kind"], "menu");
    // "Message Box" is the first entry; while the screen serves, the box waits for it.
    uint32_t boxCommand = open["tree"]["popups"][0]["items"][0]["id"];
    auto chosen = post("/menu", nlohmann::json{{"command", boxCommand}}.dump());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->status, 204);
    nlohmann::json boxed = stateWhere([](const nlohmann::json& now) {
        const auto& popups = now["tree"]["popups"];
        return !popups.empty() && popups.back()["kind"] == "box";
    });
    ASSERT_FALSE(boxed["tree"]["popups"].empty());
    EXPECT_EQ(boxed["tree"]["popups"].back()["text"], "Do you like the gallery?");
    // Button 6 is the answer that the status line then reports as "box: yes".
    auto answered = post("/answer", R"({"button": 6})");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 204);
    nlohmann::json after = stateWhere([](const nlohmann::json& now) {
        const nlohmann::json* status = childOf(now["tree"], {10});
        return status && (*status)["text"] == "box: yes";
    });
    EXPECT_EQ((*childOf(after["tree"], {10}))["text"], "box: yes");
}

TEST_F(ScreenServer, AStoppedWindowNeverStallsTheScreen) {
    nlohmann::json shown =
        stateWhere([](const nlohmann::json& now) { return now["tree"]["class"] == "GALLERY"; });
    // SIGSTOP freezes the gallery. Within five seconds the state must report that it is not
    // answering while still showing its last tree.
    ASSERT_EQ(::kill(gallery.pid, SIGSTOP), 0);
    auto began = Clock::now();
    nlohmann::json silent =
        stateWhere([](const nlohmann::json& now) { return now["answering"] == false; });
    EXPECT_EQ(silent["answering"], false);
    EXPECT_EQ(silent["tree"]["class"], "GALLERY") << "the last state stays on the screen";
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(5));

    auto asked = Clock::now();
    // A plain state read must come back within 500 ms even while the window is stopped.
    auto answer = state();
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(500)) << "/state is never held";
    const nlohmann::json* check = childOf(shown["tree"], {500, 12});
    ASSERT_TRUE(check);
    auto tapped = Clock::now();
    // Input for the stopped window gets 504 within two seconds instead of waiting.
    auto input = post("/input", nlohmann::json{{"pen", "down"}, {"x", 20}, {"y", 80}}.dump());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->status, 504);
    EXPECT_LT(Clock::now() - tapped, std::chrono::seconds(2));

    ::kill(gallery.pid, SIGCONT);
    nlohmann::json back =
        stateWhere([](const nlohmann::json& now) { return now["answering"] == true; });
    EXPECT_EQ(back["answering"], true);
}

TEST_F(ScreenServer, TheScreenFollowsTheForegroundWindowAndTheScreensSettings) {
    stateWhere([](const nlohmann::json& now) { return now["tree"]["class"] == "GALLERY"; });
    // Another program's window comes forward, then the gallery again.
    testing_support::ForkedChild other([] {
        platform::registerWindowClass({u"OTHERPROGRAM", platform::defaultWindowProcedure});
        platform::createWindow(
            {u"OTHERPROGRAM", u"Other", platform::WS_VISIBLE, {0, 26, 240, 268}});
        platform::Message message;
        while (platform::getMessage(message))
            platform::dispatchMessage(message);
        return 0;
    });
    nlohmann::json shown = stateWhere(
        [](const nlohmann::json& now) { return now["tree"]["class"] == "OTHERPROGRAM"; });
    EXPECT_EQ(shown["tree"]["text"], "Other");
    // "zento front GALLERY" must bring the gallery forward again, and the state must follow.
    EXPECT_EQ(testing_support::runZento(device, {"front", "GALLERY"}).exitCode, 0);
    shown = stateWhere([](const nlohmann::json& now) { return now["tree"]["class"] == "GALLERY"; });
    EXPECT_EQ(shown["tree"]["class"], "GALLERY");

    // "zento screen" changes the device's layout. The state then reports 480 × 640 at 192 dpi,
    // with a navigation bar across the full width.
    EXPECT_EQ(testing_support::runZento(
                  device, {"screen", "--width", "480", "--height", "640", "--dpi", "192"})
                  .exitCode,
              0);
    shown = stateWhere([](const nlohmann::json& now) { return now["layout"]["width"] == 480; });
    EXPECT_EQ(shown["layout"]["height"], 640);
    EXPECT_EQ(shown["layout"]["dpiY"], 192);
    EXPECT_EQ(shown["layout"]["navigationBar"], nlohmann::json({0, 0, 480, 52}));
}

TEST_F(ScreenServer, OneScreenPerDeviceAndItsNoteGoesWithIt) {
    // A second serve on the same device must exit with 1 and say that a screen already serves it.
    testing_support::ZentoRun second = testing_support::runZento(device, {"serve", "--port", "0"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("a screen already serves this device"), std::string::npos)
        << second.err;
    ::kill(server.pid, SIGTERM);
    EXPECT_EQ(runner.waitForExit(server), 0);
    EXPECT_FALSE(platform::servingScreen());
    EXPECT_FALSE(std::filesystem::exists(device.root() / ".zento" / "station" / "screen.json"));
}

} // namespace
