// The voice recorder control (class "VOICERECORDER"): records a voice note
// into a WAV file of the device and tells its owner, its parent, how it
// went. It is made by VoiceRecorder_Create, or by createWindow with the
// file's device path as the window's text; a path that would leave the
// device, or none, makes no window.
//
// The recording itself comes from the screen: the browser records from the
// microphone while the control records, then hands the WAV over with the
// "record" request, as `zento record` does headless.
//
// Messages (answers: 1 done, 0 not):
//   VRM_RECORD  the control records (state "recording"), ending any playing.
//   VRM_PLAY    the screen plays the file (Shell.h playSound); the state is
//               "playing" for the recording's length. 0 when the file is no
//               PCM WAV or no screen serves the device.
//   VRM_STOP    ends recording or playing (state "idle").
//   VRM_OK      ends, and tells the owner VRN_OK.
//   VRM_CANCEL  ends, and tells the owner VRN_CANCEL. The file stays as it
//               is: putting back an earlier recording is the owner's part.
// Notifications: WM_NOTIFY with a VoiceRecorderNotification:
//   VRN_RECORDING_STARTED  a recording was written to the file
//   VRN_OK, VRN_CANCEL     the person finished with OK or Cancel
//
// Control requests (ControlRequest.h):
//   "record" {"ok": bool, default true} + the bytes of a WAV file: they must
//       be a PCM WAV (WaveFile.h); the samples are written to the file (a
//       temporary file renamed over it) and the result is 1. Then, from the
//       control's loop, VRN_RECORDING_STARTED and, unless "ok" is false,
//       VRN_OK, as if the person had recorded and pressed OK. Bytes that are
//       not such a WAV, or a file that cannot be written, answer 0: nothing
//       is written and nothing is told.
//   "press" {"button": NAME}: one of the control's own buttons, which the
//       screen draws from its description; the message is posted (result 1).
//
// Described: "file" (the device path), "state" ("idle", "recording" or
// "playing"), "hasRecording" (the file exists), and "buttons": [{"name":
// "record"|"play"|"stop"|"ok"|"cancel", "enabled"}] (play needs a recording,
// stop something under way).
#pragma once

#include "platform/Window.h"
#include "platform/controls/Notify.h"

#include <string>

namespace platform {

inline constexpr char16_t kVoiceRecorderClass[] = u"VOICERECORDER";

// The control's size, in logical pixels.
inline constexpr int kVoiceRecorderWidth = 200;
inline constexpr int kVoiceRecorderHeight = 28;

struct VoiceRecorderCreation {
    std::u16string fileName; // device path of the WAV file
    uint32_t style = 0;      // added to WS_CHILD | WS_VISIBLE
    Point position;          // in the owner's client area
    WindowHandle owner = 0;
    int controlId = 0;
};

// The control, or 0 when it cannot be made.
WindowHandle VoiceRecorder_Create(const VoiceRecorderCreation&);

struct VoiceRecorderNotification {
    NotifyHeader header;
};

} // namespace platform
