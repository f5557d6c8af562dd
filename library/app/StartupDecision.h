// The start-up decision: which product this process serves, or that it has
// nothing to run because the request was handed to a running reader or to
// another program.
//
//   requested product (-p) equal to our own key  -> counts as none
//   no -p, -r PRODUCT                            -> bring forward or start it
//   -F ABCD                                      -> resolve through TypeIDs
//   -p PRODUCT (not the resolved one)            -> serve it, or steer its window
//   resolved product                             -> serve it, or bring it forward
//   resolved product with -alertsviewer          -> bulletins, then saved alerts
//   no -F                                        -> group resolution
//   -F that resolved nothing                     -> saved alerts or our own key
#pragma once

#include "library/app/StartOptions.h"

#include <string>

namespace app {

// Private messages that steer a running reader at start.
enum : uint32_t {
    kOpenTopicMessage = 0x400 + 500,        // lParam = topic number
    kShowGuideProfileMessage = 0x400 + 700, // lParam 0
    kOpenIndexEntryMessage = 0x400 + 712,   // lParam = index entry number
};

struct StartupOutcome {
    std::u16string currentProduct;
    bool nothingToRun = false;
    bool channelMode = false;
    bool savedAlertsMode = false;
};

StartupOutcome decideStartup(std::u16string_view constructorProduct, const StartOptions&);

} // namespace app
