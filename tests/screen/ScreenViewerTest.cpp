// The HTML viewer's frame as the screen serves it, with a stand-in viewer
// in another process: the document asked with capability addresses, the
// frame's policy, links followed with a 204 that leaves the frame where it
// is, images as PNG, and a document's capability ending with the next one.

#include "screen/ScreenSession.h"

#include "platform/ForkedChild.h"

#include "platform/ControlRequest.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"

#include <regex>

using testing_support::ForkedChild;
using testing_support::ProgramRunner;
using testing_support::TempDevice;

namespace {

using namespace platform;

constexpr char16_t kOwnerClass[] = u"VIEWEROWNER";
constexpr char16_t kViewerClass[] = u"STANDINVIEWER";

// Answers the requests the screen makes of an HTML viewer: its document
// with one link and one image under the given addresses, the link (its
// title then says which was followed), and a 2 × 1 picture.
class StandInViewer : public WindowObject {
public:
    int64_t handleMessage(WindowHandle window, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        if (message != WM_CONTROLREQUEST || !lParam)
            return defaultWindowProcedure(window, message, wParam, lParam);
        auto* request = reinterpret_cast<ControlRequest*>(lParam);
        if (request->action == "document") {
            std::string html = "<p>Dose <a href=\"" + request->arguments.value("tap", "") +
                               "0\">table</a><img src=\"" + request->arguments.value("image", "") +
                               "0\"></p>";
            request->reply.assign(reinterpret_cast<const std::byte*>(html.data()),
                                  reinterpret_cast<const std::byte*>(html.data() + html.size()));
            request->result = 1;
        } else if (request->action == "link") {
            setWindowText(window, u"followed " + fromUtf8(std::to_string(
                                                     request->arguments.value("index", -1))));
            request->result = 1;
        } else if (request->action == "image") {
            const uint8_t picture[] = {2, 0, 0, 0, 1, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255};
            request->reply.assign(reinterpret_cast<const std::byte*>(picture),
                                  reinterpret_cast<const std::byte*>(picture + sizeof picture));
            request->result = 1;
        } else {
            return 0;
        }
        return 1;
    }

    void describe(WindowHandle, nlohmann::json& node) const override {
        node["zoom"] = 3;
        node["shrink"] = true;
    }
};

int serveViewer() {
    registerWindowClass({kOwnerClass, defaultWindowProcedure});
    registerWindowClass(objectWindowClass<StandInViewer>(kViewerClass));
    WindowHandle owner = createWindow({kOwnerClass, u"Viewer", WS_VISIBLE, {0, 26, 240, 268}});
    createWindow({kViewerClass, u"", WS_CHILD | WS_VISIBLE, {0, 0, 240, 200}, owner, 7});
    Message message;
    while (getMessage(message))
        dispatchMessage(message);
    return 0;
}

class ScreenViewer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::eventually([] { return findWindow(kOwnerClass, {}) != 0; }));
        ASSERT_TRUE(session.start(runner, device));
        auto shown = session.stateWhere(
            [](const nlohmann::json& now) { return now["tree"]["class"] == "VIEWEROWNER"; });
        ASSERT_EQ(shown["tree"]["children"].size(), 1u);
        viewer = shown["tree"]["children"][0]["handle"];
    }

    // The capability prefix of a framed document ("/cap/C/").
    std::string capabilityOf(const std::string& document) {
        std::smatch found;
        return std::regex_search(document, found, std::regex("/cap/[0-9a-f]{64}/")) ? found.str()
                                                                                    : std::string();
    }

    TempDevice device;
    ForkedChild child{serveViewer};
    ProgramRunner runner{device.root()};
    screen_testing::ScreenSession session;
    uint64_t viewer = 0;
};

TEST_F(ScreenViewer, TheDocumentComesSandboxedWithAddressesOfItsOwn) {
    auto framed = session.get("/viewer/" + std::to_string(viewer));
    ASSERT_TRUE(framed);
    ASSERT_EQ(framed->status, 200) << framed->body;
    std::string policy = framed->get_header_value("Content-Security-Policy");
    EXPECT_EQ(policy.rfind("sandbox;", 0), 0u) << policy;
    EXPECT_NE(policy.find("script-src 'none'"), std::string::npos);
    EXPECT_FALSE(framed->has_header("X-Frame-Options")) << "the page frames it";
    EXPECT_NE(framed->body.find("font-size:120%"), std::string::npos) << "zoom 3";
    EXPECT_NE(framed->body.find("max-width:100%"), std::string::npos) << "shrink to fit";
    std::string capability = capabilityOf(framed->body);
    ASSERT_FALSE(capability.empty()) << framed->body;
    EXPECT_NE(framed->body.find("href=\"" + capability + "link/0\""), std::string::npos);

    // The frame's own requests carry no cookie: the capability is enough.
    auto image = session.client().Get(capability + "image/0");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(image->body.substr(1, 3), "PNG");

    auto link = session.client().Get(capability + "link/0");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->status, 204);
    auto followed = session.stateWhere([](const nlohmann::json& now) {
        return now["tree"]["children"][0]["text"] == "followed 0";
    });
    EXPECT_EQ(followed["tree"]["children"][0]["text"], "followed 0");

    // The next document ends the last one's capability.
    auto next = session.get("/viewer/" + std::to_string(viewer));
    ASSERT_TRUE(next);
    EXPECT_NE(capabilityOf(next->body), capability);
    EXPECT_EQ(session.client().Get(capability + "image/0")->status, 404);
    EXPECT_EQ(session.client().Get(capabilityOf(next->body) + "image/0")->status, 200);

    // The document itself, and anything else, still needs the token.
    EXPECT_EQ(session.client().Get("/viewer/" + std::to_string(viewer))->status, 401);
}

} // namespace
