// The voice recorder control: recordings handed over by the screen (or
// zento) are checked, written to the control's file and told to the owner
// as started and OK; bad recordings change nothing; Cancel leaves the file
// to the owner; the control's file never leaves the device.

#include "platform/controls/VoiceRecorder.h"
#include "platform/ChangeNotice.h"
#include "platform/ControlRequest.h"
#include "platform/File.h"
#include "platform/WaveFile.h"
#include "platform/WindowTree.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// The control id the recorder is created with; the host's notify handler checks every notification
// against it, so a notice carrying another id fails the test.
constexpr int kRecorderId = 316;

// Fills samples*bits/8 bytes with one value and wraps them with makeWave, so 800 samples at 16
// bits give 1600 data bytes; the optional is dereferenced unchecked, so only formats makeWave
// accepts may be passed.
std::vector<std::byte> wave(uint32_t rate, uint16_t bits, size_t samples) {
    std::vector<std::byte> data(samples * bits / 8, std::byte{0x11});
    return *makeWave({rate, bits}, data);
}

// Turns bytes into a std::string so they compare directly with what the device's readFile returns.
std::string text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class VoiceRecorderTest : public testing::Test {
protected:
    // The static counter persists across tests in the process, so each SetUp registers a class
    // under a new name (RECORDERHOSTA, RECORDERHOSTB, ...) and no two tests register the same one.
    void SetUp() override {
        static int classes = 0;
        m_class = u"RECORDERHOST" + std::u16string(1, char16_t(u'A' + classes++));
        registerWindowClass(
            {m_class,
             [this](WindowHandle window, uint32_t id, int64_t wParam, int64_t lParam) -> int64_t {
                 // Only WM_NOTIFY is recorded, appending each code to m_told in arrival order;
                 // every message, recorded or not, still goes to the default procedure.
                 if (id == WM_NOTIFY) {
                     const auto* notification =
                         reinterpret_cast<const VoiceRecorderNotification*>(lParam);
                     EXPECT_EQ(notification->header.controlId, kRecorderId);
                     m_told.push_back(notification->header.code);
                 }
                 return defaultWindowProcedure(window, id, wParam, lParam);
             }});
        m_host = createWindow({m_class, u"Recorder Host", WS_VISIBLE});
        ASSERT_NE(m_host, 0u);
        // Puts a file in T/Drug before the recorder exists; the last test shows that a recorder
        // whose folder is missing is still made but refuses every recording.
        m_device.writeFile("T/Drug/readme.txt", "");
        // The recorder's file is \T\Drug\Aspirin.wav, which the device helpers see as
        // T/Drug/Aspirin.wav.
        m_recorder =
            VoiceRecorder_Create({u"\\T\\Drug\\Aspirin.wav", 0, {4, 8}, m_host, kRecorderId});
        ASSERT_NE(m_recorder, 0u);
    }

    // Destroying the host and then pumping lets messages queued by the destruction run while the
    // fixture's members still exist.
    void TearDown() override {
        destroyWindow(m_host);
        pump();
    }

    // Dispatches queued messages until none is left, without waiting; the tests see notifications
    // in m_told only after this runs.
    void pump() {
        Message message;
        while (peekMessage(message))
            dispatchMessage(message);
    }

    // Encodes the request with its bytes, decodes it again and sends the decoded request to the
    // recorder; yields nullopt when decoding fails or sendMessage returns 0, otherwise the request
    // carrying the result the recorder set.
    std::optional<ControlRequest> ask(const nlohmann::json& request,
                                      const std::vector<std::byte>& bytes = {}) {
        auto payload = encodeControlRequest(request, bytes);
        // Kept in a member so the returned request's byte view stays valid after this call
        // returns.
        m_payload = payload; // the request's bytes point into it
        auto decoded = decodeControlRequest(m_payload);
        if (!decoded ||
            !sendMessage(m_recorder, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&*decoded)))
            return std::nullopt;
        return decoded;
    }

    // The recorder is the host's first child in the described tree; a failed describeTree gives
    // null JSON, so every field check then fails.
    nlohmann::json described() {
        auto tree = describeTree(m_host);
        return tree ? (*tree)["children"][0] : nlohmann::json();
    }

    testing_support::TempDevice m_device;
    std::u16string m_class;
    WindowHandle m_host = 0;
    WindowHandle m_recorder = 0;
    std::vector<int32_t> m_told;
    std::vector<std::byte> m_payload;
};

// A request with "ok" false gives only the started notice and keeps the recording for a later OK
// or Cancel.
TEST_F(VoiceRecorderTest, AGoodRecordingIsWrittenThenToldAsStartedAndOk) {
    struct Case {
        const char* name;
        std::vector<std::byte> wav;
        nlohmann::json request;
        std::vector<int32_t> told;
    };
    const Case cases[] = {
        {"16-bit at 8000 a second",
         wave(8000, 16, 800),
         {{"action", "record"}},
         {VRN_RECORDING_STARTED, VRN_OK}},
        {"8-bit at 11025, kept for OK or Cancel later",
         wave(11025, 8, 100),
         {{"action", "record"}, {"ok", false}},
         {VRN_RECORDING_STARTED}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_told.clear();
        auto answer = ask(test.request, test.wav);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result, 1);
        // Notices are queued rather than sent during the request, so they must not appear before
        // pump.
        EXPECT_TRUE(m_told.empty()) << "told from the loop, not inside the request";
        // The file is already written when the request returns, before any message is pumped.
        EXPECT_EQ(text(test.wav), m_device.readFile("T/Drug/Aspirin.wav"));
        pump();
        EXPECT_EQ(m_told, test.told);
        auto node = described();
        EXPECT_EQ(node["hasRecording"], true);
        EXPECT_EQ(node["state"], "idle");
    }
    // A WAV with extra chunks is written as the plain WAV of its samples.
    auto plain = wave(8000, 16, 4);
    // Appends a LIST chunk after data: a 4-byte id, size 2 as a 32-bit little-endian value, then
    // two body bytes; the RIFF size in the header is left as it was.
    auto extra = plain;
    const char list[] = {'L', 'I', 'S', 'T', 2, 0, 0, 0, 'x', 'y'};
    for (char c : list)
        extra.push_back(std::byte(c));
    // The result is read through ask's optional unchecked; the stored file must equal plain
    // exactly, so the recorder writes back only the samples and drops the LIST chunk.
    EXPECT_EQ(ask({{"action", "record"}}, extra)->result, 1);
    EXPECT_EQ(m_device.readFile("T/Drug/Aspirin.wav"), text(plain));
}

TEST_F(VoiceRecorderTest, ABadRecordingWritesNothingAndTellsNothing) {
    // Every refused case must leave this earlier content untouched.
    m_device.writeFile("T/Drug/Aspirin.wav", "the earlier recording");
    auto stereo = wave(8000, 16, 8);
    // Byte 22 is the low byte of the channel count: 12 bytes of RIFF header, then the 8-byte fmt
    // chunk header, then a 2-byte format field.
    stereo[22] = std::byte{2}; // two channels
    auto truncated = wave(8000, 16, 100);
    // Removes 50 of the 200 data bytes, so the data chunk claims more than the file holds.
    truncated.resize(truncated.size() - 50);
    auto headerOnly = wave(8000, 16, 8);
    // Twenty bytes keep only the RIFF header and the fmt chunk's header.
    headerOnly.resize(20); // no format, no samples
    const std::vector<std::byte> cases[] = {
        {}, std::vector<std::byte>(10, std::byte{'R'}), stereo, truncated, headerOnly,
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(index);
        auto answer = ask({{"action", "record"}}, cases[index]);
        ASSERT_TRUE(answer);
        // ask returns a request, so the recorder handled it, but a result of 0 means the recording
        // was refused.
        EXPECT_EQ(answer->result, 0);
        pump();
        EXPECT_TRUE(m_told.empty());
        EXPECT_EQ(m_device.readFile("T/Drug/Aspirin.wav"), "the earlier recording");
    }
}

TEST_F(VoiceRecorderTest, ButtonsAndMessagesMoveTheStateAndCancelLeavesTheFile) {
    auto recording = wave(8000, 8, 16);
    // Leaves a recording in place, which enables play, without telling OK.
    ask({{"action", "record"}, {"ok", false}}, recording);
    pump();
    m_told.clear();
    struct Case {
        const char* name;
        std::function<int64_t()> act;
        int64_t answer;
        const char* state;
        std::vector<int32_t> told;
    };
    // The cases run in order, each starting from the state the one before left; play is refused
    // here because no screen socket is bound, and a press naming no known button, or one whose
    // button is not a string, is handled but answered with 0.
    const Case cases[] = {
        {"record", [&] { return sendMessage(m_recorder, VRM_RECORD, 0, 0); }, 1, "recording", {}},
        {"stop", [&] { return sendMessage(m_recorder, VRM_STOP, 0, 0); }, 1, "idle", {}},
        {"play without a screen",
         [&] { return sendMessage(m_recorder, VRM_PLAY, 0, 0); },
         0,
         "idle",
         {}},
        {"the record button",
         [&] {
             return ask({{"action", "press"}, {"button", "record"}})->result;
         },
         1,
         "recording",
         {}},
        {"cancel",
         [&] { return sendMessage(m_recorder, VRM_CANCEL, 0, 0); },
         1,
         "idle",
         {VRN_CANCEL}},
        {"the ok button",
         [&] {
             return ask({{"action", "press"}, {"button", "ok"}})->result;
         },
         1,
         "idle",
         {VRN_OK}},
        {"no such button",
         [&] {
             return ask({{"action", "press"}, {"button", "eject"}})->result;
         },
         0,
         "idle",
         {}},
        {"a button that is no name",
         [&] {
             return ask({{"action", "press"}, {"button", 3}})->result;
         },
         0,
         "idle",
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_told.clear();
        EXPECT_EQ(test.act(), test.answer);
        pump();
        EXPECT_EQ(described()["state"], test.state);
        EXPECT_EQ(m_told, test.told);
    }
    // Cancel restores nothing: putting back the earlier recording is the
    // owner's part.
    EXPECT_EQ(m_device.readFile("T/Drug/Aspirin.wav"), text(recording));
    // An unknown action makes ask yield nothing, unlike a refused press, which still returns a
    // request.
    EXPECT_FALSE(ask({{"action", "unknown"}}));

    auto node = described();
    EXPECT_EQ(node["class"], "VOICERECORDER");
    EXPECT_EQ(node["file"], "\\T\\Drug\\Aspirin.wav");
    // Buttons are indexed with play at 1 and stop at 2; play is enabled because a recording
    // exists, and stop is disabled while idle.
    EXPECT_EQ(node["buttons"][1], nlohmann::json({{"name", "play"}, {"enabled", true}}));
    EXPECT_EQ(node["buttons"][2], nlohmann::json({{"name", "stop"}, {"enabled", false}}));
    // The file is deleted behind the control's back; the next description already reports no
    // recording and play disabled.
    deleteFile(u"\\T\\Drug\\Aspirin.wav");
    EXPECT_EQ(described()["hasRecording"], false);
    EXPECT_EQ(described()["buttons"][1]["enabled"], false);
}

// A stand-in for the screen: the datagram socket the device's screen
// listens on, read without waiting.
class ScreenSocket {
public:
    // Binds a non-blocking datagram socket at the screen notice path, creating its folder first,
    // so recv never blocks.
    ScreenSocket() {
        std::string path = screenNoticeSocket().string();
        std::filesystem::create_directories(screenNoticeSocket().parent_path());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    // Removing the socket file lets the next test bind the same path again.
    ~ScreenSocket() {
        ::close(m_fd);
        std::filesystem::remove(screenNoticeSocket());
    }
    // The JSON requests received so far (change notices are skipped).
    std::vector<nlohmann::json> requests() {
        std::vector<nlohmann::json> found;
        char buffer[4096];
        // Drains the queue: on a non-blocking socket recv returns -1 once no datagram is left,
        // which ends the loop.
        for (ssize_t size; (size = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0;) {
            // Parsing with exceptions off yields a discarded value on bad input, so only datagrams
            // that parse as JSON objects are kept.
            auto json = nlohmann::json::parse(buffer, buffer + size, nullptr, false);
            if (json.is_object())
                found.push_back(std::move(json));
        }
        return found;
    }

private:
    int m_fd = -1;
};

TEST_F(VoiceRecorderTest, PlayingAsksTheScreenForTheRecordingsLength) {
    ScreenSocket screen;
    // No file has been recorded yet, so play is refused.
    EXPECT_EQ(sendMessage(m_recorder, VRM_PLAY, 0, 0), 0) << "nothing recorded yet";
    m_device.writeFile("T/Drug/Aspirin.wav", "not a wave");
    EXPECT_EQ(sendMessage(m_recorder, VRM_PLAY, 0, 0), 0) << "no PCM WAV";
    // Refused plays send nothing to the screen.
    EXPECT_TRUE(screen.requests().empty());

    // 400 samples at 8000 a second last 50 ms.
    ask({{"action", "record"}, {"ok", false}}, wave(8000, 16, 400)); // 50 ms
    pump();
    EXPECT_EQ(sendMessage(m_recorder, VRM_PLAY, 0, 0), 1);
    auto requests = screen.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              nlohmann::json({{"notice", "play"}, {"path", "\\T\\Drug\\Aspirin.wav"}}));
    EXPECT_EQ(described()["state"], "playing");
    EXPECT_EQ(described()["buttons"][2]["enabled"], true) << "stop";
    std::string state;
    // Polls for at most 200 × 5 ms = 1 s, pumping each time so the control can run whatever
    // returns it to idle.
    for (int attempt = 0; attempt < 200 && state != "idle"; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pump();
        state = described()["state"];
    }
    EXPECT_EQ(state, "idle") << "back to idle once played";
    // Recording ends playing.
    sendMessage(m_recorder, VRM_PLAY, 0, 0);
    // Record during play stops playing and moves the state to recording.
    sendMessage(m_recorder, VRM_RECORD, 0, 0);
    EXPECT_EQ(described()["state"], "recording");
    // No pump follows VRM_RECORD, so m_told holds only the notice from the earlier record request;
    // playing and its end added none.
    EXPECT_EQ(m_told, std::vector<int32_t>{VRN_RECORDING_STARTED}) << "playing tells nothing";
}

TEST_F(VoiceRecorderTest, TheFileMustBeOneOfTheDevice) {
    struct Case {
        std::u16string file;
        bool made;
    };
    const Case cases[] = {
        {u"\\T\\Drug\\Warfarin.wav", true},
        {u"/T/Drug/Warfarin.wav", true},
        {u"\\..\\..\\..\\tmp\\outside.wav", false},
        {u"\\.zento\\note.wav", false},
        {u"", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.file.begin(), test.file.end()));
        // Uses id 317 rather than kRecorderId; destroyWindow is called even when creation gave 0.
        WindowHandle made = VoiceRecorder_Create({test.file, 0, {0, 40}, m_host, 317});
        EXPECT_EQ(made != 0, test.made);
        destroyWindow(made);
    }
    // A folder that does not exist: nothing can be written there.
    WindowHandle nowhere = VoiceRecorder_Create({u"\\No\\Such\\note.wav", 0, {}, m_host, 318});
    ASSERT_NE(nowhere, 0u);
    auto payload = encodeControlRequest({{"action", "record"}}, wave(8000, 16, 8));
    auto request = decodeControlRequest(payload);
    ASSERT_TRUE(request);
    // Sent directly rather than through ask, so the result is read from the request itself.
    sendMessage(nowhere, WM_CONTROLREQUEST, 0, reinterpret_cast<int64_t>(&*request));
    EXPECT_EQ(request->result, 0);
    pump();
    EXPECT_TRUE(m_told.empty());
}

} // namespace
