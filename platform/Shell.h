// What the handheld's shell does for a program that the device screen takes
// on here:
//   - an address (http:, https:, ftp:, www.) is opened in the person's own
//     browser by the screen, never run on this machine;
//   - a voice note is played by the screen;
//   - "back to the previous program" brings forward the window that was in
//     front before;
//   - the wait cursor is shown on the screen while a program is busy.
// Requests to the screen go as JSON datagrams on the station's screen
// socket (ChangeNotice.h): {"notice": "open", "address": ADDRESS} and
// {"notice": "play", "path": DEVICE-PATH}.
// They answer false when no screen serves the device.
#pragma once

#include <string_view>

namespace platform {

bool openInBrowser(std::u16string_view address);
bool playSound(std::u16string_view devicePath);
bool returnToPreviousProgram();

// The wait cursor of this process (shown as "busy" on its top-level
// windows' descriptions).
void setWaitCursor(bool shown);
bool waitCursorShown();

} // namespace platform
