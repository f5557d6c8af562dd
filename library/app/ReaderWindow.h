// The reader's main window: its class is named by the product key, and it
// receives the reader's private messages from this and other processes.
#pragma once

#include "platform/Window.h"

#include <string>

namespace app {

struct RunState;

// Private messages that other starts send to a running reader.
enum : uint32_t {
    kReactivateMessage = 0x400 + 600, // lParam 1: brought forward by a second start
    kDayChangeMessage = 0x400 + 702,  // the daily-topic mode's day check
};

// Registers the window class of the current product and creates the main
// window as a start makes it; 0 when creation fails.
platform::WindowHandle createReaderWindow(RunState&);

} // namespace app
