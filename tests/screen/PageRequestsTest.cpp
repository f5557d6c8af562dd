// The bodies the page posts: what is taken and what is refused (400).

#include "tools/zento/screen/PageRequests.h"
#include "tools/zento/screen/ViewerFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace zento::screen;
using platform::InputKind;

namespace {

// Each kind of body becomes input events for the device: a pen body gives one event with its kind
// and point, a key body puts its code in key, a text body gives one event per character, and a
// back body gives a Back event.
TEST(PageRequests, InputBecomesTheDevicesInputEvents) {
    auto pen = parseInput(R"({"pen": "down", "x": 12, "y": -3})");
    ASSERT_TRUE(pen.value);
    ASSERT_EQ(pen.value->size(), 1u);
    EXPECT_EQ((*pen.value)[0].kind, InputKind::PenDown);
    EXPECT_EQ((*pen.value)[0].point, (platform::Point{12, -3}));

    auto key = parseInput(R"({"key": "up", "code": 13})");
    ASSERT_TRUE(key.value);
    EXPECT_EQ((*key.value)[0].kind, InputKind::KeyUp);
    EXPECT_EQ((*key.value)[0].key, 13u);

    // The text is "a", "é" and one emoji outside the 16-bit range, so it becomes 1 + 1 + 2 = 4
    // UTF-16 units. Index 1 carries 0xE9, and index 2 carries the first half of the emoji's
    // surrogate pair.
    auto text = parseInput(R"({"text": "aé😀"})");
    ASSERT_TRUE(text.value);
    ASSERT_EQ(text.value->size(), 4u) << "one character per UTF-16 unit";
    EXPECT_EQ((*text.value)[1].key, 0xE9u);
    EXPECT_EQ((*text.value)[2].key, 0xD83Du);

    auto back = parseInput(R"({"back": true})");
    ASSERT_TRUE(back.value);
    EXPECT_EQ((*back.value)[0].kind, InputKind::Back);
}

// Each listed body must come back with no value and a non-empty error. The list covers broken or
// empty JSON, non-object JSON, unknown words, missing fields, fields of the wrong type, fractions,
// numbers out of range, empty text, and a back flag that is false or not a boolean.
TEST(PageRequests, MalformedBodiesAreRefusedWithAMessage) {
    const char* refused[] = {
        "",
        "{",
        "[]",
        "null",
        R"("pen")",
        R"({})",
        R"({"pen": "sideways", "x": 1, "y": 1})",
        R"({"pen": "down", "x": 1})",
        R"({"pen": "down", "x": "1", "y": 1})",
        R"({"pen": "down", "x": 1.5, "y": 1})",
        R"({"pen": "down", "x": 40000, "y": 1})",
        R"({"pen": "down", "x": 18446744073709551615, "y": 1})",
        R"({"key": "down", "code": 0})",
        R"({"key": "down", "code": 255})",
        R"({"key": "held", "code": 13})",
        R"({"text": ""})",
        R"({"back": false})",
        R"({"back": "yes"})",
    };
    // Each body is streamed into the failure message so that a failing case names itself.
    for (const char* body : refused) {
        auto parsed = parseInput(body);
        EXPECT_FALSE(parsed.value) << body;
        EXPECT_FALSE(parsed.error.empty()) << body;
    }
    // Text is limited to 256 characters. 256 x's pass and 257 are refused.
    EXPECT_FALSE(parseInput(R"({"text": ")" + std::string(257, 'x') + "\"}").value);
    EXPECT_TRUE(parseInput(R"({"text": ")" + std::string(256, 'x') + "\"}").value);
    // A body one byte longer than kLargestPageRequest is refused even though it is only spaces, so
    // the size is judged before the content.
    EXPECT_FALSE(parseInput(std::string(kLargestPageRequest + 1, ' ')).value);
}

// A menu command must fit in 32 unsigned bits: 0 is taken, while -1 and 4294967296 (2^32) are
// refused. A button number of 7 is taken, but 8 and a boolean are refused.
TEST(PageRequests, MenusAnswersAndControlRequestsAreCheckedField_by_field) {
    EXPECT_EQ(parseMenuChoice(R"({"command": 40105})").value, 40105u);
    EXPECT_EQ(parseMenuChoice(R"({"command": 0})").value, 0u);
    EXPECT_FALSE(parseMenuChoice(R"({"command": -1})").value);
    EXPECT_FALSE(parseMenuChoice(R"({"command": 4294967296})").value);
    EXPECT_EQ(parseAnswer(R"({"button": 7})").value, 7);
    EXPECT_FALSE(parseAnswer(R"({"button": 8})").value);
    EXPECT_FALSE(parseAnswer(R"({"button": true})").value);

    auto select = parseControl(R"({"window": 42, "action": "select", "row": 3, "activate": true})");
    ASSERT_TRUE(select.value);
    EXPECT_EQ(select.value->window, 42u);
    // The request is rebuilt from the recognised fields only. It has no window key, and activate
    // is always present.
    EXPECT_EQ(select.value->request,
              nlohmann::json({{"action", "select"}, {"row", 3}, {"activate", true}}));
    auto byText = parseControl(R"({"window": 42, "action": "select", "text": "Aspirin"})");
    ASSERT_TRUE(byText.value);
    EXPECT_EQ(byText.value->request["text"], "Aspirin");
    // An absent activate is filled in as false.
    EXPECT_EQ(byText.value->request["activate"], false);
    auto oddActivate =
        parseControl(R"({"window": 42, "action": "select", "row": 1, "activate": "yes"})");
    ASSERT_TRUE(oddActivate.value) << "a field of another type reads as absent";
    EXPECT_EQ(oddActivate.value->request["activate"], false);
    auto scroll = parseControl(R"({"window": 7, "action": "scroll", "x": 0, "y": 120})");
    ASSERT_TRUE(scroll.value);
    EXPECT_EQ(scroll.value->request["y"], 120);

    // Refused control bodies: unknown actions, window 0 or no window, select with neither row nor
    // text, and a negative scroll.
    for (const char* body :
         {R"({"window": 42, "action": "record"})", R"({"window": 42, "action": "document"})",
          R"({"window": 0, "action": "select", "row": 1})", R"({"action": "select", "row": 1})",
          R"({"window": 42, "action": "select"})",
          R"({"window": 42, "action": "scroll", "x": -1, "y": 0})"})
        EXPECT_FALSE(parseControl(body).value) << body;
    // The drawn sequence is unsigned, so -2 is refused.
    EXPECT_EQ(parseDrawn(R"({"sequence": 12})").value, 12u);
    EXPECT_FALSE(parseDrawn(R"({"sequence": -2})").value);
}

// framedDocument embeds the document text unchanged and applies zoom, shrink and scroll as CSS,
// with no script element.
TEST(ViewerFrame, ZoomShrinkAndScrollAreAppliedWithoutScript) {
    std::string document = R"(<p>Dose <a href="/cap/x/link/0">table</a></p>)";
    std::string framed = framedDocument(
        document, {{"zoom", 4}, {"shrink", true}, {"scroll", {{"x", 0}, {"y", 300}}}});
    EXPECT_NE(framed.find(document), std::string::npos);
    // A zoom of 4 shows up as font-size 145%.
    EXPECT_NE(framed.find("font-size:145%"), std::string::npos);
    EXPECT_NE(framed.find("max-width:100%"), std::string::npos);
    EXPECT_NE(framed.find("top:300px"), std::string::npos);
    EXPECT_EQ(framed.find("<script"), std::string::npos);

    // Settings of the wrong type fall back. Zoom 99 is held at 4, so it still gives 145%. A
    // non-boolean shrink adds no max-width, and a scroll that is not an object gives top:0px.
    std::string plain =
        framedDocument(document, {{"zoom", 99}, {"scroll", "nowhere"}, {"shrink", "oAAAAAA"}});
    EXPECT_NE(plain.find("font-size:145%"), std::string::npos) << "zoom is kept within 0 to 4";
    EXPECT_EQ(plain.find("max-width:100%"), std::string::npos);
    EXPECT_NE(plain.find("top:0px"), std::string::npos);
    std::string policy = viewerDocumentPolicy("127.0.0.1:8642");
    // rfind with position 0 is a starts-with test, so the policy must begin with "sandbox;".
    EXPECT_EQ(policy.rfind("sandbox;", 0), 0u);
    EXPECT_NE(policy.find("script-src 'none'"), std::string::npos);
    // Images are allowed only from the host passed in.
    EXPECT_NE(policy.find("img-src http://127.0.0.1:8642;"), std::string::npos);
}

// Inputs fuzz_screen_requests found mishandled (fuzz/crashes/screen_requests):
// a field of another type than the one asked for threw out of the parser.
TEST(PageRequests, FuzzFindingsAreTakenOrRefusedWithoutThrowing) {
    // The findings are read from the source tree, so a missing folder fails the test rather than
    // passing with nothing checked.
    std::filesystem::path folder =
        std::filesystem::path(ZENTO_SOURCE_DIR) / "fuzz" / "crashes" / "screen_requests";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The body starts after the fourth newline of each file; the lines before it are skipped.
        size_t body = 0;
        for (int line = 0; line < 4 && body != std::string::npos; ++line)
            body = input.find('\n', body) + 1;
        std::string_view rest = std::string_view(input).substr(body);
        // Each parser must take or refuse the body without throwing. framedDocument receives the
        // rest as the document and, only when it parses as an object, the parsed value as
        // settings. Passing false for allow_exceptions makes parse return a discarded value
        // instead of throwing.
        EXPECT_NO_THROW({
            parseInput(rest);
            parseControl(rest);
            auto viewer = nlohmann::json::parse(rest.begin(), rest.end(), nullptr, false);
            if (viewer.is_object())
                framedDocument(rest, viewer);
        }) << entry.path();
    }
}

} // namespace
