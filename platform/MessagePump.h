// The work a thread's loop does between messages, shared by getMessage,
// peekMessage and every wait for another thread's or process's answer:
//
//   1. sent messages from other threads of this process, each answered;
//   2. requests from other processes that have arrived whole on the station
//      sockets of the thread's top-level windows (StationServer.h): a Send
//      is answered at once, a Post is queued, Show and SetText are done and
//      answered;
//   3. telling the screen of changes (ChangeNotice.h), then sleeping in
//      poll() on the queue's eventfd, those sockets, the
//      connections still arriving and one more descriptor (the answer a
//      sender waits for) until something arrives or a deadline passes.
//
// Serving sent messages while waiting for an answer is what keeps two
// threads or processes that send to each other from deadlocking.
#pragma once

#include "platform/MessageQueue.h"

#include <optional>

namespace platform {

// Calls the window's procedure (the default one when it has none), tracing
// WM_CLOSE, WM_COMMAND and WM_USER and up when the window is top-level.
// 0 when the window is gone.
int64_t callProcedure(WindowHandle, uint32_t message, int64_t wParam, int64_t lParam);

// Steps 1 and 2 until nothing is left to serve.
void serviceIncoming(MessageQueue&);

// Sends WM_PAINT to the window; it is painted afterwards whether or not its
// procedure painted (a procedure that draws nothing keeps nothing drawn).
void paintWindow(WindowHandle);

// Step 3; extraDescriptor -1 when there is none.
void waitForActivity(MessageQueue&, std::optional<TimerQueue::Clock::time_point> deadline,
                     int extraDescriptor = -1);

} // namespace platform
