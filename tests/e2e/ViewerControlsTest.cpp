// The HTML viewer and the voice recorder of the gallery's viewer page, from
// another process as the screen and zento reach them: the tree shows the
// page, a tapped link reaches the page's owner with its target as written,
// the screen fetches the page and its picture, and `zento record` hands a
// WAV file to the recorder.

#include "platform/ScreenClient.h"
#include "platform/StationProtocol.h"
#include "platform/WaveFile.h"

#include "support/ProgramRunner.h"
#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

using testing_support::builtProgram;
using testing_support::ProgramRunner;
using testing_support::runZento;
using testing_support::TempDevice;
using testing_support::ZentoRun;

namespace {

// The limit on each direct control request sent by ask.
constexpr std::chrono::seconds kTimeout{5};

class ViewerControls : public ::testing::Test {
protected:
    void SetUp() override {
        runner.start(builtProgram("zento-gallery"), {});
        ASSERT_TRUE(runner.waitForWindow(u"GALLERY"));
        // Every test starts on the viewer page, chosen through the menu, so the controls found
        // under panel 502 are that page's.
        ASSERT_EQ(zento({"menu", "Page", "Viewer"}).exitCode, 0);
        // The window handle that ask uses to reach controls directly, without going through zento.
        gallery = platform::findWindow(u"GALLERY", std::nullopt);
        ASSERT_NE(gallery, 0u);
    }

    ZentoRun zento(const std::vector<std::string>& arguments) {
        return runZento(device, arguments);
    }

    nlohmann::json tree() {
        ZentoRun run = zento({"tree", "GALLERY"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(run.out, nullptr, false);
    }

    // Looks only at the direct children of panel 502. When nothing matches it returns a null
    // value, so any key read from it compares as null.
    nlohmann::json control(int id) {
        nlohmann::json described = tree();
        for (const auto& panel : described["children"])
            if (panel["id"] == 502)
                for (const auto& each : panel["children"])
                    if (each["id"] == id)
                        return each;
        return {};
    }

    // The status line once it says what is expected.
    std::string statusAfter(const std::string& expected) {
        std::string status;
        // The loop ends as soon as the text matches and sleeps only after a miss.
        for (int attempt = 0; attempt < 200 && status != expected; ++attempt) {
            status = tree()["children"][0]["text"];
            if (status != expected)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }

    // The handle is looked up in a fresh tree on every call. The request then goes straight to
    // that control and waits up to kTimeout; an empty optional means no answer came.
    std::optional<platform::screen::ControlAnswer> ask(int id, const nlohmann::json& request) {
        uint64_t handle = control(id)["handle"];
        return platform::screen::askControl(gallery, handle, request, {}, kTimeout);
    }

    TempDevice device;
    ProgramRunner runner{device.root()};
    platform::WindowHandle gallery = 0;
};

TEST_F(ViewerControls, TheTreeShowsThePageItsLinksAndItsPictures) {
    nlohmann::json viewer = control(200);
    EXPECT_EQ(viewer["class"], "DISPLAYCLASS");
    EXPECT_EQ(viewer["visible"], true);
    EXPECT_EQ(viewer["title"], "Viewer Page");
    // Targets are compared exactly as written, so a relative path, a fragment and a popup: target
    // all appear unchanged.
    EXPECT_EQ(viewer["links"], nlohmann::json({"http://www.example.com/", "#dose",
                                               "popup:Take with a full glass of water.",
                                               "Drugs/warfarin.htm#interactions"}));
    std::string body = viewer["body"];
    // rfind with position 0 can only match at the start, so this is a starts-with check. Table
    // cells are expected joined by " | ".
    EXPECT_EQ(body.rfind("Aspirin Take with food. Maker | Dose | Note | Warfarin", 0), 0u) << body;
    // The é is matched as its UTF-8 bytes C3 A9.
    EXPECT_NE(body.find("Caf\xC3\xA9 au lait"), std::string::npos) << body;
    EXPECT_EQ(body.find("never run"), std::string::npos) << body;
    EXPECT_EQ(
        viewer["images"][0],
        nlohmann::json({{"source", "pill.gif"}, {"state", "shown"}, {"width", 4}, {"height", 2}}));
    EXPECT_EQ(viewer["images"][1]["state"], "failed");
    EXPECT_EQ(viewer["shrink"], true);

    // The screen's page and picture.
    auto page = ask(200, {{"action", "document"}, {"tap", "/tap/"}, {"image", "/image/"}});
    ASSERT_TRUE(page);
    std::string html(reinterpret_cast<const char*>(page->reply.data()), page->reply.size());
    // The "tap" and "image" values are prefixes: link 1 becomes /tap/1 and picture 0 becomes
    // /image/0, so the screen can map later requests back to indexes.
    EXPECT_NE(html.find("<a href=\"/tap/1\">Dose</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"/image/0\""), std::string::npos) << html;
    // The page sent to the screen names neither the failed picture's source nor any script
    // element.
    EXPECT_EQ(html.find("missing.png"), std::string::npos) << html;
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    auto picture = ask(200, {{"action", "image"}, {"index", 0}});
    ASSERT_TRUE(picture);
    // rgba holds four bytes per pixel, so the first four are the top-left pixel: 255, 0, 0, 255.
    auto bitmap = platform::station::payloadBitmap(picture->reply);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 4);
    EXPECT_EQ(std::vector<uint8_t>(bitmap->rgba.begin(), bitmap->rgba.begin() + 4),
              std::vector<uint8_t>({255, 0, 0, 255}));
    // A picture that failed to load answers with result 0.
    EXPECT_EQ(ask(200, {{"action", "image"}, {"index", 1}})->result, 0) << "failed: none";
}

TEST_F(ViewerControls, ATappedLinkReachesTheOwnerWithItsTargetAsWritten) {
    struct Case {
        int index;
        const char* status;
    };
    // The cases run out of index order, and each one waits for its own status, so a link that
    // never reaches the owner fails at its own case.
    const Case cases[] = {
        {2, "link: popup:Take with a full glass of water."},
        {0, "link: http://www.example.com/"},
        {1, "link: #dose"},
    };
    for (const auto& test : cases) {
        auto answer = ask(200, {{"action", "link"}, {"index", test.index}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result, 1);
        EXPECT_EQ(statusAfter(test.status), test.status);
    }
    // The page's owner followed the anchor link, as the reader does.
    EXPECT_EQ(control(200)["anchor"], "dose");
    // After "#dose" the control's anchor reads "dose", without the '#'. Index 4 is past the four
    // links and answers with result 0.
    EXPECT_EQ(ask(200, {{"action", "link"}, {"index", 4}})->result, 0);
}

TEST_F(ViewerControls, ZentoRecordHandsAWaveFileToTheRecorder) {
    nlohmann::json recorder = control(30);
    EXPECT_EQ(recorder["class"], "VOICERECORDER");
    EXPECT_EQ(recorder["hasRecording"], false);

    // A file that starts with RIFF but is no valid wave is refused with exit 1, and no recording
    // file appears on the device.
    device.writeFile("rejected.wav", "RIFF, but nothing after it");
    ZentoRun refused = zento({"record", "GALLERY/502/30", device.host("rejected.wav").string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(device.host("Gallery Note.wav")));

    std::vector<std::byte> samples(1600, std::byte{0x20});
    // The * assumes makeWave succeeded.
    auto wav = *platform::makeWave({8000, 16}, samples);
    device.writeFile("note.wav",
                     std::string(reinterpret_cast<const char*>(wav.data()), wav.size()));
    ZentoRun recorded = zento({"record", "GALLERY/502/30", device.host("note.wav").string()});
    EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
    EXPECT_EQ(statusAfter("recorder: ok"), "recorder: ok");
    // The file the recorder saved on the device is byte for byte the wave that was handed to it.
    EXPECT_EQ(device.readFile("Gallery Note.wav"), device.readFile("note.wav"));
    EXPECT_EQ(control(30)["hasRecording"], true);

    // record aimed at the viewer control exits 1.
    ZentoRun notRecorder = zento({"record", "GALLERY/502/200", device.host("note.wav").string()});
    EXPECT_EQ(notRecorder.exitCode, 1) << "the viewer takes no recording";
}

} // namespace
