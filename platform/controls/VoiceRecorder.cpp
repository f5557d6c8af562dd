// The voice recorder control (see VoiceRecorder.h).

#include "platform/controls/VoiceRecorder.h"

#include "platform/ChangeNotice.h"
#include "platform/ControlRequest.h"
#include "platform/Device.h"
#include "platform/File.h"
#include "platform/ScreenLayout.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/WaveFile.h"
#include "platform/WindowObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

// The only timer id WM_TIMER acts on; it ends the playing state.
constexpr uintptr_t kPlayingTimer = 1;

enum class RecorderState { Idle, Recording, Playing };

struct RecorderButton {
    const char* name;
    uint32_t message;
};
// The names the screen uses in "press" and sees in the description, each tied to the message that
// is posted.
constexpr RecorderButton kButtons[] = {
    {"record", VRM_RECORD}, {"play", VRM_PLAY},     {"stop", VRM_STOP},
    {"ok", VRM_OK},         {"cancel", VRM_CANCEL},
};

// How long a WAV file plays, in milliseconds; none when it is no PCM WAV.
std::optional<uint32_t> playingTime(std::u16string_view devicePath) {
    auto bytes = readWholeFile(devicePath);
    if (!bytes)
        return std::nullopt;
    auto wave = readWave(*bytes);
    if (!wave)
        return std::nullopt;
    // Frames are the data bytes over bytesPerSample: at 16000 Hz with 2 bytes each, 32000 bytes
    // give 16000 frames, so 1000 ms. Results beyond uint32 are clamped.
    uint64_t samples = wave->samples.size() / wave->format.bytesPerSample();
    return uint32_t(std::min<uint64_t>(samples * 1000 / wave->format.sampleRate,
                                       std::numeric_limits<uint32_t>::max()));
}

class VoiceRecorder : public WindowObject {
public:
    int64_t handleMessage(WindowHandle recorder, uint32_t message, int64_t wParam,
                          int64_t lParam) override;
    void describe(WindowHandle recorder, nlohmann::json& node) const override;

private:
    int64_t create(const CreateParameters* parameters);
    int64_t play(WindowHandle recorder);
    void finish(WindowHandle recorder, int32_t code);
    void setState(WindowHandle recorder, RecorderState state);
    bool answerRequest(WindowHandle recorder, ControlRequest& request);
    bool takeRecording(WindowHandle recorder, const ControlRequest& request);
    void tell(WindowHandle recorder, int32_t code);

    // The device path taken from the window text when the window is created.
    std::u16string m_file;
    RecorderState m_state = RecorderState::Idle;
};

int64_t VoiceRecorder::handleMessage(WindowHandle recorder, uint32_t message, int64_t wParam,
                                     int64_t lParam) {
    switch (message) {
    case WM_CREATE:
        return create(reinterpret_cast<const CreateParameters*>(lParam));
    case VRM_RECORD:
        setState(recorder, RecorderState::Recording);
        return 1;
    case VRM_PLAY:
        return play(recorder);
    case VRM_STOP:
        setState(recorder, RecorderState::Idle);
        return 1;
    case VRM_OK:
        finish(recorder, VRN_OK);
        return 1;
    case VRM_CANCEL:
        finish(recorder, VRN_CANCEL);
        return 1;
    // Posted by takeRecording, with wParam 1 unless "ok" was false. VRN_OK follows only if the
    // parent did not destroy the control on the first notification.
    case VRM_RECORDED:
        tell(recorder, VRN_RECORDING_STARTED);
        if (wParam == 1 && isWindow(recorder))
            tell(recorder, VRN_OK);
        return 1;
    case WM_TIMER:
        // A timer message arriving after the state has already changed does nothing.
        if (uintptr_t(wParam) == kPlayingTimer && m_state == RecorderState::Playing)
            setState(recorder, RecorderState::Idle);
        return 0;
    case WM_CONTROLREQUEST:
        // A null request answers 0.
        return lParam && answerRequest(recorder, *reinterpret_cast<ControlRequest*>(lParam)) ? 1
                                                                                             : 0;
    default:
        return defaultWindowProcedure(recorder, message, wParam, lParam);
    }
}

void VoiceRecorder::describe(WindowHandle, nlohmann::json& node) const {
    // Indexed by RecorderState, so this order must match the enum's.
    static constexpr const char* kStates[] = {"idle", "recording", "playing"};
    bool hasRecording = fileExists(m_file);
    node["file"] = toUtf8(m_file);
    node["state"] = kStates[int(m_state)];
    node["hasRecording"] = hasRecording;
    nlohmann::json buttons = nlohmann::json::array();
    for (const auto& button : kButtons) {
        // Play needs the file to exist, Stop needs the state to be other than idle, and the rest
        // are always enabled.
        bool enabled = button.message == VRM_PLAY   ? hasRecording
                       : button.message == VRM_STOP ? m_state != RecorderState::Idle
                                                    : true;
        buttons.push_back({{"name", button.name}, {"enabled", enabled}});
    }
    node["buttons"] = std::move(buttons);
}

int64_t VoiceRecorder::create(const CreateParameters* parameters) {
    if (!parameters || !parameters->creation)
        return -1;
    // Returning -1 here makes no window, so the control never exists without a device path.
    m_file = parameters->creation->title;
    // The file must be one of the device's.
    if (m_file.empty() || !Device::current().hostPath(m_file))
        return -1;
    return 0;
}

int64_t VoiceRecorder::play(WindowHandle recorder) {
    auto length = playingTime(m_file);
    // The length is read first, so nothing plays for a file that is not a PCM WAV.
    if (!length || !playSound(m_file))
        return 0;
    setState(recorder, RecorderState::Playing);
    // At least 1 ms, so even an empty recording returns to idle through the timer.
    setTimer(recorder, kPlayingTimer, std::max<uint32_t>(*length, 1));
    return 1;
}

void VoiceRecorder::finish(WindowHandle recorder, int32_t code) {
    setState(recorder, RecorderState::Idle);
    tell(recorder, code);
}

void VoiceRecorder::setState(WindowHandle recorder, RecorderState state) {
    // The timer is killed whenever the state leaves Playing, including a jump straight to
    // Recording. A change is noted only when the state actually differs.
    if (m_state == RecorderState::Playing && state != RecorderState::Playing)
        killTimer(recorder, kPlayingTimer);
    if (m_state != state) {
        m_state = state;
        noteWindowChanged();
    }
}

bool VoiceRecorder::answerRequest(WindowHandle recorder, ControlRequest& request) {
    if (request.action == "record") {
        request.result = takeRecording(recorder, request) ? 1 : 0;
        return true;
    }
    if (request.action != "press")
        return false;
    // A missing or non-string "button" becomes an empty name, which matches no button, so the
    // result is 0.
    auto named = request.arguments.find("button");
    std::string name = named != request.arguments.end() && named->is_string()
                           ? named->get<std::string>()
                           : std::string();
    auto button = std::find_if(std::begin(kButtons), std::end(kButtons),
                               [&](const RecorderButton& each) { return name == each.name; });
    // Posted: OK and Cancel may make the owner ask the person something,
    // which must not hold the screen's request.
    request.result = button != std::end(kButtons) && postMessage(recorder, button->message, 0, 0);
    return true;
}

bool VoiceRecorder::takeRecording(WindowHandle recorder, const ControlRequest& request) {
    // The file is written before the state returns to idle. A failed read or write leaves both the
    // state and the file's notifications untouched.
    auto wave = readWave(request.bytes);
    if (!wave || !writeWaveFile(m_file, wave->format, wave->samples))
        return false;
    setState(recorder, RecorderState::Idle);
    // Needed because setState notes only a change of state, and the recorder may already have been
    // idle.
    noteWindowChanged(); // hasRecording
    auto ok = request.arguments.find("ok");
    // A missing or non-boolean "ok" counts as true.
    bool finished = ok == request.arguments.end() || !ok->is_boolean() || ok->get<bool>();
    // Posted rather than sent, so the parent hears only after this request has been answered.
    postMessage(recorder, VRM_RECORDED, finished ? 1 : 0, 0);
    return true;
}

void VoiceRecorder::tell(WindowHandle recorder, int32_t code) {
    VoiceRecorderNotification notification;
    // The notification carries nothing beyond its header; the code alone tells the parent what
    // happened.
    notifyParent(recorder, code, notification);
}

// Registers the class while the program's statics are initialized, before any recorder window can
// be made.
bool g_registered = registerWindowClass(objectWindowClass<VoiceRecorder>(kVoiceRecorderClass));

} // namespace

WindowHandle VoiceRecorder_Create(const VoiceRecorderCreation& creation) {
    ScreenLayout layout = screenLayout();
    // The size is scaled from logical pixels, while the position is used as given.
    Rect rect{creation.position.x, creation.position.y, layout.scaleX(kVoiceRecorderWidth),
              layout.scaleY(kVoiceRecorderHeight)};
    // The file name becomes the window text that create() checks, and WS_CHILD | WS_VISIBLE are
    // always added to the caller's style.
    return createWindow({std::u16string(kVoiceRecorderClass), creation.fileName,
                         WS_CHILD | WS_VISIBLE | creation.style, rect, creation.owner,
                         creation.controlId});
}

} // namespace platform
