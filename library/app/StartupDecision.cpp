/*
 * Works out at start-up which product this process serves, or that it has nothing to run.
 * decideStartup runs one Decision, whose decide reads the options in a fixed order: a -p equal to
 * the own key is dropped, -r may hand the start to another program, -F is resolved through the
 * registry, and then one branch picks a product, steers a running reader or shows bulletins.
 * finish then sets the mode flags from the chosen product. Registry lookups go through
 * readProductString, productKeyPath and isProductInstalled, and windows are found by product key.
 */
#include "library/app/StartupDecision.h"

#include "library/alerts/NewBulletins.h"
#include "library/app/ProductRecord.h"
#include "library/views/DatabaseChooser.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <cstdio>

namespace app {

namespace {

constexpr std::u16string_view kSavedAlerts = u"SavedAlerts";
constexpr std::u16string_view kBulletinCaption = u"Quorvel Pulsegram";

platform::WindowHandle windowOf(std::u16string_view product)
{
    // A running reader is found by its window, looked up with the product key and no second
    // criterion.
    return platform::findWindow(product, std::nullopt);
}

void bringForward(platform::WindowHandle window)
{
    platform::showWindow(window, platform::ShowCommand::Show);
    platform::setForegroundWindow(window);
}

// The message that carries the start's request to a running reader.
void postStartRequest(platform::WindowHandle window, const StartOptions& options)
{
    // Only one request is posted: guide mode first, then an index entry, then a topic; with all at
    // their defaults nothing is posted.
    if (options.guideMode)
        platform::postMessage(window, kShowGuideProfileMessage, 0, 0);
    else if (options.startIndexEntry != -1)
        platform::postMessage(window, kOpenIndexEntryMessage, 0, options.startIndexEntry);
    else if (options.startTopic != -1)
        platform::postMessage(window, kOpenTopicMessage, 0, options.startTopic);
}

bool switchToProduct(std::u16string_view product)
{
    if (auto window = windowOf(product)) {
        platform::setForegroundWindow(window);
        return true;
    }
    // With no window, the product's Reader path must be set, exist and open; false lets decide go
    // on as if -r were absent.
    std::u16string reader = readProductString(product, u"Reader");
    return !reader.empty() && platform::fileExists(reader) && platform::shellOpen(reader, u"");
}

// -F: our ID names the family's owner under Software\K2; the owner's TypeIDs
// table names the product that serves the identifier.
std::u16string resolveTypeIdentifier(std::u16string_view product, const std::string& identifier)
{
    std::u16string familyId = readProductString(product, u"ID");
    // Any empty link in the chain (ID, owner under Software\K2, TypeIDs entry) or an uninstalled
    // served product gives an empty result.
    if (familyId.empty())
        return {};
    auto shared = platform::RegistryKey::open(u"Software\\K2");
    std::u16string owner = shared ? shared->queryString(familyId).value_or(u"") : u"";
    if (owner.empty())
        return {};
    auto table = platform::RegistryKey::open(productKeyPath(owner) + u"\\TypeIDs");
    std::u16string served =
        table ? table->queryString(platform::fromCodePage1252(identifier)).value_or(u"") : u"";
    return !served.empty() && isProductInstalled(served) ? served : std::u16string();
}

std::u16string homePageOf(std::u16string_view product)
{
    std::u16string installPath = ProductRecord::load(product).installPath;
    // The install path is joined without a separator, so it must already end in one.
    return installPath.empty() ? std::u16string() : installPath + u"home\\home.htm";
}

// Group resolution: the product's own home page and its installed subsets;
// with a home page or several subsets the user picks one.
views::DatabaseChoice resolveGroup(std::u16string_view product, const StartOptions& options)
{
    views::DatabaseChooserRequest request{std::u16string(product), homePageOf(product), {},
                                          options.listHeader};
    if (!request.homePage.empty() && !platform::fileExists(request.homePage)) {
        // Dropping the last nine characters, "\home.htm", leaves the home folder, which is removed
        // only when empty.
        std::u16string homeFolder = request.homePage.substr(0, request.homePage.size() - 9);
        if (platform::listDirectory(homeFolder).empty())
            platform::removeDirectoryTree(homeFolder);
        request.homePage.clear();
    }
    if (request.homePage.empty()) {
        auto subsets = platform::RegistryKey::open(productKeyPath(product) + u"\\Subsets");
        // Each subset's existing home page overwrites the one before, so the last listed wins;
        // installed subsets become candidates whether or not they have one.
        for (const auto& value : subsets ? subsets->values() : std::vector<platform::RegistryValue>{}) {
            std::u16string subsetHome = homePageOf(value.name);
            if (!subsetHome.empty() && platform::fileExists(subsetHome))
                request.homePage = subsetHome;
            if (isProductInstalled(value.name))
                request.candidates.push_back(value.name);
        }
    }
    // One candidate and no home page is chosen without asking; with neither, the group is not
    // available; anything else goes to the chooser.
    if (request.homePage.empty() && request.candidates.size() == 1)
        return {views::DatabaseChoice::Answer::Chosen, request.candidates.front()};
    if (request.homePage.empty() && request.candidates.empty())
        return {views::DatabaseChoice::Answer::NotAvailable, {}};
    return views::chooseDatabase(request);
}

std::u16string bulletinCountText(int count, bool asking)
{
    const char* format = count == 1
        ? (asking ? "You have %d new Pulsegram. Do you want to read it now?" : "You have %d new Pulsegram.")
        : (asking ? "You have %d new Pulsegrams. Do you want to read them now?"
                  : "You have %d new Pulsegrams.");
    char text[128];
    std::snprintf(text, sizeof text, format, count);
    return platform::fromCodePage1252(text);
}

class Decision {
public:
    Decision(std::u16string_view constructorProduct, const StartOptions& options)
        : m_constructorProduct(constructorProduct), m_options(options)
    {
    }

    StartupOutcome decide()
    {
        std::u16string requested = m_options.requestedProduct;
        // Asking for our own product counts as asking for none.
        if (platform::equalsIgnoringCase(requested, m_constructorProduct))
            requested.clear();
        // -r is honoured only without another -p; when it succeeds decide returns at once, before
        // finish, with no current product.
        if (requested.empty() && !m_options.switchToProduct.empty() &&
            switchToProduct(m_options.switchToProduct))
            return nothingToRun();
        if (m_options.typeIdentifier.size() == 4)
            m_resolved = resolveTypeIdentifier(m_constructorProduct, m_options.typeIdentifier);

        // A -p equal to the resolved product falls through to the resolved branches.
        if (!requested.empty() && !platform::equalsIgnoringCase(requested, m_resolved))
            serveOrSteer(requested);
        else if (!m_resolved.empty() && !m_options.alertsViewer)
            serveResolved();
        else if (!m_resolved.empty())
            startBulletins();
        else if (m_options.typeIdentifier.empty())
            serveGroup();
        else if (m_options.alertsViewer)
            m_options.syncLaunch ? (void)nothingToRun() : serve(kSavedAlerts);
        else
            serve(m_constructorProduct);
        return finish();
    }

private:
    StartupOutcome nothingToRun()
    {
        m_outcome.nothingToRun = true;
        return m_outcome;
    }

    void serve(std::u16string_view product) { m_outcome.currentProduct = product; }

    void serveOrSteer(std::u16string_view product)
    {
        // The product stays current even when the start is handed to its window, so finish still
        // sets its modes.
        serve(product);
        if (auto window = windowOf(product)) {
            bringForward(window);
            postStartRequest(window, m_options);
            m_outcome.nothingToRun = true;
        }
    }

    void serveResolved()
    {
        if (auto window = windowOf(m_resolved)) {
            bringForward(window);
            m_outcome.nothingToRun = true;
            return;
        }
        serve(m_resolved);
        // Only here does -t decide channelMode; finish may still force it on.
        m_outcome.channelMode = m_options.contentsFirst;
    }

    void startBulletins()
    {
        if (auto window = windowOf(m_resolved)) {
            // A running bulletin target is only brought to the foreground, not shown.
            platform::setForegroundWindow(window);
            m_outcome.nothingToRun = true;
            return;
        }
        int count = alerts::countNewBulletins(m_resolved);
        // A synchronous launch never runs this process: new bulletins are announced and viewed,
        // otherwise the saved-alerts shortcut is made sure of.
        if (m_options.syncLaunch) {
            if (count > 0) {
                platform::messageBox(0, bulletinCountText(count, false), kBulletinCaption,
                                     platform::MB_OK | platform::MB_ICONINFORMATION);
                alerts::runBulletinViewer(m_resolved);
            } else {
                alerts::ensureSavedAlertsShortcut();
            }
            m_outcome.nothingToRun = true;
            return;
        }
        // Declining, having no bulletins, or a viewer result of 1 leads on to the saved alerts;
        // any other viewer result ends the start.
        if (count > 0 &&
            platform::messageBox(0, bulletinCountText(count, true), kBulletinCaption,
                                 platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES &&
            alerts::runBulletinViewer(m_resolved) != 1) {
            m_outcome.nothingToRun = true;
            return;
        }
        if (auto window = windowOf(kSavedAlerts)) {
            bringForward(window);
            m_outcome.nothingToRun = true;
            return;
        }
        serve(kSavedAlerts);
    }

    void serveGroup()
    {
        views::DatabaseChoice choice = resolveGroup(m_constructorProduct, m_options);
        // A cancelled choice runs nothing; NotAvailable or an empty choice falls back to our own
        // key.
        if (choice.answer == views::DatabaseChoice::Answer::Cancelled) {
            m_outcome.nothingToRun = true;
            return;
        }
        if (choice.answer != views::DatabaseChoice::Answer::Chosen || choice.product.empty()) {
            serve(m_constructorProduct);
            return;
        }
        if (!platform::equalsIgnoringCase(choice.product, m_constructorProduct)) {
            serveOrSteer(choice.product);
            return;
        }
        serve(m_constructorProduct);
    }

    StartupOutcome finish()
    {
        const auto& product = m_outcome.currentProduct;
        // These two product keys always run in channel mode, whatever -t said.
        if (platform::equalsIgnoringCase(product, u"Ravelle") ||
            platform::equalsIgnoringCase(product, u"Cordane"))
            m_outcome.channelMode = true;
        if (platform::equalsIgnoringCase(product, kSavedAlerts))
            m_outcome.savedAlertsMode = true;
        return m_outcome;
    }

    std::u16string m_constructorProduct;
    // A reference: the options must outlive the Decision, as they do within decideStartup.
    const StartOptions& m_options;
    std::u16string m_resolved;
    StartupOutcome m_outcome;
};

} // namespace

StartupOutcome decideStartup(std::u16string_view constructorProduct, const StartOptions& options)
{
    return Decision(constructorProduct, options).decide();
}

} // namespace app
