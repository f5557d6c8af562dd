/*
 * Drives one reader run through three stages that share the process-wide RunState. constructRun
 * records the screen, loads modules, empties the update folder, parses the command line and stores
 * the start-up decision. run then checks the code page and a running installer, opens the title,
 * applies the cache clean-up and hands control to the launcher panel, the channel panel or the
 * reader window's message loop. destroyRun removes the hand-over values and frees titles and
 * modules. run reads what constructRun stored, so it must come after it.
 */
#include "library/app/ApplicationRun.h"

#include "library/app/CacheCleanup.h"
#include "library/app/ProductRecord.h"
#include "library/app/ReaderWindow.h"
#include "library/app/RunState.h"
#include "library/app/ScreenUnits.h"
#include "library/app/StartupDecision.h"
#include "library/channels/ChannelPanel.h"
#include "library/panel/LauncherPanel.h"
#include "platform/CodePage.h"
#include "platform/Device.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace app {

namespace {

constexpr std::u16string_view kSplashWindowClass = u"SPLASHWNDCLASS";
constexpr auto kWatcherStopTimeout = std::chrono::milliseconds(60000);

// Puts the product's code-page-1252 form into a printf-style format and returns the result as
// UTF-16. The buffer holds the format, the product twice and a terminator, because the product is
// passed for two %s; a format with a single %s uses only the first. For "Installing Quorvel %s
// Data" (26 characters) and product ABC, the buffer is 33 and the result is 27 characters.
std::u16string formatted(const char* format, std::u16string_view product)
{
    std::string narrow = platform::toCodePage1252(product);
    std::vector<char> text(std::char_traits<char>::length(format) + narrow.size() * 2 + 1);
    std::snprintf(text.data(), text.size(), format, narrow.c_str(), narrow.c_str());
    return platform::fromCodePage1252(text.data());
}

// The library's attach routine runs once per process, when the first
// application object is made (so that it writes to the device the program
// chose, not to whichever one was current at load time).
void attachLibrary()
{
    static bool attached = false;
    if (!attached) {
        attached = true;
        writeLibraryVersion();
    }
}

// Returns true at once when code page 1252 is installed; otherwise it asks the user, and only Yes
// lets the start go on.
bool codePageAccepted(const RunState& state)
{
    auto pages = platform::Device::current().installedCodePages();
    if (std::find(pages.begin(), pages.end(), platform::kCodePage1252) != pages.end())
        return true;
    return platform::messageBox(
               0,
               u"This product was designed for a character set which is not installed on this "
               u"device. Some characters may not show as desired.\n\nDo you wish to continue ?",
               state.currentProduct, platform::MB_YESNO | platform::MB_ICONWARNING) ==
           platform::IDYES;
}

// Matches the installer's window by its title alone. When that window is found, it tells the user,
// brings the installer forward and returns true, which makes run return 0.
bool installerRunning(const RunState& state)
{
    auto installer = platform::findWindow(
        std::nullopt, formatted("Installing Quorvel %s Data", state.currentProduct));
    if (!installer)
        return false;
    platform::messageBox(0,
                         formatted("Data Files for %s are still being installed. \n\nPlease wait "
                                   "till the data files are installed and try again.",
                                   state.currentProduct),
                         state.currentProduct, platform::MB_OK | platform::MB_ICONINFORMATION);
    platform::setForegroundWindow(installer);
    return true;
}

// The engine settings come from the start options, and registerProduct lets the engine record a
// title it finds through registerTitle.
engine::TitleEnvironment titleEnvironment(const RunState& state)
{
    engine::TitleEnvironment environment;
    environment.noMonograph = state.options.noMonograph;
    environment.compatibilityChecker = state.options.compatibilityChecker;
    environment.registerProduct = [](const std::u16string& folder, const std::u16string& directory) {
        registerTitle(folder, directory);
    };
    return environment;
}

// state.titles owns the new actor and is cleared by run and destroyRun. The device path reaches
// the engine with forward slashes.
engine::CaActor& openTitle(RunState& state, std::u16string_view devicePath)
{
    return state.titles.add(std::make_unique<engine::CaActor>(
        engineFormOfDevicePath(devicePath), titleEnvironment(state)));
}

// The loop ends when getMessage answers false, and the last message's wParam becomes the quit
// code. That code is 0 when the reader window's WM_DESTROY posted the quit.
int runMessageLoop(RunState& state)
{
    platform::AcceleratorTable accelerators; // the reader's keys come with its commands
    platform::Message message;
    while (platform::getMessage(message)) {
        if (!platform::translateAccelerator(state.mainWindow, accelerators, message))
            platform::dispatchMessage(message);
    }
    return static_cast<int>(message.wParam);
}

// Two readers of one product started at the same moment both pass the
// program's check; the one whose window could not be made steps aside.
int stepAside(const RunState& state)
{
    // The reader window's class is the product key, so this finds the reader whose window was made
    // and shows it.
    if (auto running = platform::findWindow(state.currentProduct, std::nullopt)) {
        platform::showWindow(running, platform::ShowCommand::Show);
        platform::setForegroundWindow(running);
    }
    return 0;
}

int runReaderMode(RunState& state, const ProductRecord& record, engine::CaActor& title)
{
    state.mainWindow = createReaderWindow(state);
    if (!state.mainWindow)
        return stepAside(state);
    platform::setForegroundWindow(state.mainWindow);
    std::u16string caption = record.displayName;
    // The caption falls back from the record's DisplayName to the title string, and then to the
    // product key itself.
    if (caption.empty())
        caption = title.getTitleString().value_or(state.currentProduct);
    platform::setWindowText(state.mainWindow, caption);
    state.categoryWidth = categoryWindowWidth(state.currentProduct, state.dpiX);
    // The context is made only once the window exists, and it is given the title before its topic
    // cache loads.
    state.context = std::make_unique<engine::TitleContext>(state.currentProduct);
    state.context->setTitle(&title);
    state.context->loadTopicCache(); // trims what earlier runs wrote out to the capacity

    state.wakeupWatcher.start(state.currentProduct, state.mainWindow);
    int quitCode = runMessageLoop(state);
    state.context.reset(); // writes the bookmarks and the history
    state.wakeupWatcher.stop(kWatcherStopTimeout);
    return quitCode;
}

} // namespace

// attachLibrary comes first, so the version value goes to the device that is current now. A
// DisplayName from the command line is stored under the product passed in, before the start-up
// decision sets currentProduct, which is kept apart from constructorProduct.
void constructRun(const void* programInstance, std::u16string_view commandLine, int showFlag,
                  std::u16string_view product)
{
    attachLibrary();
    RunState& state = runState();
    state.constructed = true;
    state.programInstance = programInstance;
    state.showFlag = showFlag;
    platform::ScreenSettings screen = platform::Device::current().screen();
    state.dpiX = screen.dpiX;
    state.dpiY = screen.dpiY;
    state.categoryWidth = scaleToScreen(25, state.dpiX);
    state.constructorProduct = product;

    state.modules.loadViewers();
    platform::registerWindowClass({std::u16string(kSplashWindowClass), platform::defaultWindowProcedure});
    emptyUpdateFolder();

    state.options = parseStartOptions(commandLine);
    if (state.options.displayName && !state.options.displayName->empty())
        writeProductString(product, u"DisplayName", *state.options.displayName);
    if (state.options.printSupport)
        state.modules.loadPrintPlugin();

    StartupOutcome outcome = decideStartup(product, state.options);
    state.currentProduct = outcome.currentProduct;
    state.nothingToRun = outcome.nothingToRun;
    state.channelMode = outcome.channelMode;
    state.savedAlertsMode = outcome.savedAlertsMode;
}

int run()
{
    RunState& state = runState();
    // The refusals are checked in order and stop at the first one, so the installer is not looked
    // for once the code page was refused; any refusal returns 0.
    if (state.nothingToRun || !codePageAccepted(state) || installerRunning(state))
        return 0;

    ensureProductKeys(state.currentProduct);
    ProductRecord record = ProductRecord::load(state.currentProduct);
    // The title is opened before the InitCache clean-up, and the panel and channel modes drop it
    // again.
    engine::CaActor& title = openTitle(state, locateTitle(state.currentProduct));
    applyInitCache(state.currentProduct, record);
    setStorageManagerDelays();

    if (state.options.panelMode) {
        state.titles.clear();
        writeProductDword(state.currentProduct, u"DisableAppDelete", 1);
        writeProductDword(state.currentProduct, u"DisableAppLink", 1);
        return panel::runLauncherPanel(state.currentProduct).value_or(0);
    }
    if (state.channelMode) {
        state.titles.clear();
        // Channel mode opens <product>.act from the record's install path in place of the located
        // title, then clears the cache; clearProductCache refuses unless that file exists.
        openTitle(state, record.installPath + state.currentProduct + u".act");
        clearProductCache(state.currentProduct, record.installPath);
        return channels::runChannelPanel(state.currentProduct).value_or(0);
    }
    return runReaderMode(state, record, title);
}

void destroyRun()
{
    RunState& state = runState();
    // This guard means a default-made object, or a second destruction, does nothing.
    if (!state.constructed)
        return;
    state.constructed = false;
    deleteProductValue(state.currentProduct, u"HomePath");
    deleteProductValue(state.currentProduct, u"BackPath");
    // For a channel-mode product whose ID is K2KP, the same values are also removed from its
    // Group's record, or from Ravelle's when Group is empty.
    if (state.channelMode && readProductString(state.currentProduct, u"ID") == u"K2KP") {
        std::u16string group = readProductString(state.currentProduct, u"Group");
        if (group.empty())
            group = u"Ravelle";
        deleteProductValue(group, u"HomePath");
        deleteProductValue(group, u"BackPath");
    }
    state.titles.clear();
    state.currentProduct.clear();
    state.modules.unloadAll();
}

} // namespace app
