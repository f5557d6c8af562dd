// The state of one run of the reader. The exported application object carries
// no data; everything a run knows lives here, once per process.
#pragma once

#include "library/app/RuntimeModules.h"
#include "library/app/StartOptions.h"
#include "library/app/WakeupWatcher.h"
#include "library/engine/CaActors.h"
#include "library/engine/TitleContext.h"
#include "platform/Window.h"

#include <memory>
#include <string>

namespace app {

struct RunState {
    bool constructed = false;
    const void* programInstance = nullptr;
    int showFlag = 0;
    int dpiX = 96;
    int dpiY = 96;
    std::u16string constructorProduct;
    std::u16string currentProduct;
    StartOptions options;
    bool nothingToRun = false;
    bool channelMode = false;
    bool savedAlertsMode = false;
    int categoryWidth = 0; // device pixels
    RuntimeModules modules;
    engine::CaActors titles;
    std::unique_ptr<engine::TitleContext> context; // bookmarks, history and cache of the title
    platform::WindowHandle mainWindow = 0;
    WakeupWatcher wakeupWatcher;
};

RunState& runState();

} // namespace app
