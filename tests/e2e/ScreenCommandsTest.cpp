// The headless screen: zento tree, tap, key, type, menu and answer on the
// gallery, across processes, as a script or a person without a browser
// would use them. What happened is read from the gallery's status line.

#include "support/ProgramRunner.h"
#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

using testing_support::builtProgram;
using testing_support::ProgramRunner;
using testing_support::runZento;
using testing_support::TempDevice;
using testing_support::ZentoRun;

namespace {

// Each test gets its own gallery process on its own temporary device, started here and waited for,
// so state left by one test (a checked box, a moved menu mark) is not seen by the next.
class ScreenCommands : public ::testing::Test {
protected:
    void SetUp() override {
        runner.start(builtProgram("zento-gallery"), {});
        // Every command below finds the gallery by the class GALLERY, so the test stops here if
        // that window never appears.
        ASSERT_TRUE(runner.waitForWindow(u"GALLERY"));
    }

    ZentoRun zento(const std::vector<std::string>& arguments) {
        // Every call runs zento as a separate process against this fixture's device; the result
        // carries exit code, standard output and standard error apart.
        return runZento(device, arguments);
    }

    nlohmann::json tree() {
        ZentoRun run = zento({"tree", "GALLERY"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Parsing with exceptions off turns output that is not JSON into a discarded value instead
        // of throwing, so a failed tree run shows up in the exit-code expectation above and in
        // later comparisons.
        return nlohmann::json::parse(run.out, nullptr, false);
    }

    // The status line, once it has changed to what is expected (input is
    // posted: the gallery reacts when its loop takes it).
    std::string statusAfter(const std::string& expected) {
        std::string status;
        // Up to 200 reads 10 ms apart, so about two seconds plus the time of each zento run. If
        // the text never matches, the last one read is returned, so the caller's EXPECT_EQ prints
        // what the gallery really showed.
        for (int attempt = 0; attempt < 200; ++attempt) {
            // The status line is the gallery's first child.
            status = tree()["children"][0]["text"];
            if (status == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }

    // Only direct children are searched. The pointer points into node, so it is valid only while
    // that JSON value lives; it is null when no child has the id.
    const nlohmann::json* child(const nlohmann::json& node, int id) {
        for (const auto& each : node["children"])
            if (each["id"] == id)
                return &each;
        return nullptr;
    }

    // The device is declared before the runner because members are built in declaration order and
    // the runner is built from device.root().
    TempDevice device;
    ProgramRunner runner{device.root()};
};

TEST_F(ScreenCommands, TreeDescribesEveryWindowWithTheKeysOfItsKind) {
    nlohmann::json described = tree();
    EXPECT_EQ(described["class"], "GALLERY");
    EXPECT_EQ(described["text"], "Control Gallery");
    // The numbers fit an x, y, width, height order: the window ends at 26 + 268 = 294, where the
    // first bar button below begins.
    EXPECT_EQ(described["rect"], nlohmann::json({0, 26, 240, 268}));
    // For these keys only their presence is checked, not their values.
    for (const char* key : {"handle", "id", "visible", "enabled", "focus", "children", "popups"})
        EXPECT_TRUE(described.contains(key)) << key;
    // The page's controls sit under child 500, not directly under the window.
    const nlohmann::json* page = child(described, 500);
    ASSERT_TRUE(page);
    const nlohmann::json* check = child(*page, 12);
    ASSERT_TRUE(check);
    EXPECT_EQ((*check)["class"], "BUTTON");
    EXPECT_EQ((*check)["kind"], "checkbox");
    EXPECT_EQ((*check)["checked"], false);
    const nlohmann::json* bar = child(described, 300);
    ASSERT_TRUE(bar);
    EXPECT_EQ((*bar)["visible"], true);
    ASSERT_EQ((*bar)["buttons"].size(), 3u);
    EXPECT_EQ((*bar)["buttons"][0]["text"], "Options");
    EXPECT_EQ((*bar)["buttons"][0]["rect"], nlohmann::json({0, 294, 80, 26}));
    // The canvas paints when the gallery's loop is first idle.
    bool painted = false;
    // Painting comes after the window appears, so the tree is read again until the canvas says
    // painted or 200 tries have passed.
    for (int attempt = 0; attempt < 200 && !painted; ++attempt) {
        nlohmann::json now = tree();
        const nlohmann::json* canvas = child(*child(now, 500), 20);
        painted = canvas && (*canvas)["painted"] == true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(painted);
}

TEST_F(ScreenCommands, TapsReachControlsAndAutoButtonsKeepTheirState) {
    // A tap path names the window class, then child ids level by level.
    EXPECT_EQ(zento({"tap", "GALLERY/500/12"}).exitCode, 0);
    EXPECT_EQ(statusAfter("clicked 12"), "clicked 12");
    nlohmann::json afterTap = tree();
    // The checkbox shows checked after one tap, with no other command sent to it.
    EXPECT_EQ((*child(*child(afterTap, 500), 12))["checked"], true);

    // Radio buttons of a group: checking one unchecks the other.
    zento({"tap", "GALLERY/500/13"});
    EXPECT_EQ(statusAfter("clicked 13"), "clicked 13");
    // Each tap waits for its own status before the next one is posted, so the tree read afterwards
    // reflects both taps.
    zento({"tap", "GALLERY/500/14"});
    EXPECT_EQ(statusAfter("clicked 14"), "clicked 14");
    nlohmann::json now = tree();
    nlohmann::json page = *child(now, 500);
    EXPECT_EQ((*child(page, 13))["checked"], false);
    EXPECT_EQ((*child(page, 14))["checked"], true);

    // An id with no control at that place exits 1, and the message names both the path and the id.
    ZentoRun missing = zento({"tap", "GALLERY/500/99"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "zento: GALLERY/500/99: no control 99 there\n");
}

TEST_F(ScreenCommands, MenusAreChosenByTextAndKeepTheirCheckMarks) {
    // Menu entries are named by their text, one argument per level: bar menu, submenu, item.
    ZentoRun chosen = zento({"menu", "Options", "Text Size", "Largest"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(statusAfter("size: Largest"), "size: Largest");

    // The menu opened again shows the check mark where it moved.
    EXPECT_EQ(zento({"menu", "Options"}).exitCode, 0) << "a menu key alone opens its menu";
    // The Options menu opened by the command before this line is still up, so it is the one popup
    // in the tree.
    nlohmann::json described = tree();
    ASSERT_EQ(described["popups"].size(), 1u);
    const auto& menu = described["popups"][0];
    EXPECT_EQ(menu["kind"], "menu");
    // Once Largest has been chosen, entry 0 of this submenu holds the mark and entry 2 does not.
    const auto& sizes = menu["items"][2]["items"];
    EXPECT_EQ(sizes[0]["checked"], true);
    EXPECT_EQ(sizes[2]["checked"], false);
    EXPECT_EQ(menu["items"][4]["enabled"], false);

    // A greyed entry cannot be chosen; the menu closes.
    ZentoRun greyed = zento({"menu", "Greyed"});
    // The refused choice exits 1, and afterwards the tree lists no popups.
    EXPECT_EQ(greyed.exitCode, 1);
    EXPECT_TRUE(tree()["popups"].empty());
}

TEST_F(ScreenCommands, MessageBoxesAndDialogsWaitForTheirAnswer) {
    // The fixture's gallery is quit through its own menu and a second one is started with "wait".
    // The variable is removed right after, so zento runs started later do not inherit it.
    setenv("ZENTO_ANSWERS", "wait", 1);
    runner.run(builtProgram("zento"), {"menu", "Options", "Quit"});
    // Waiting for the first window to go keeps waitForWindow from finding the old gallery instead
    // of the new one.
    ASSERT_TRUE(runner.waitForNoWindow(u"GALLERY"));
    runner.start(builtProgram("zento-gallery"), {}, "wait");
    unsetenv("ZENTO_ANSWERS");
    ASSERT_TRUE(runner.waitForWindow(u"GALLERY"));

    EXPECT_EQ(zento({"menu", "Options", "Message Box"}).exitCode, 0);
    nlohmann::json described;
    // described starts as null. Indexing it with non-const operator[] makes it an object holding a
    // null "popups", and empty() of null is true, so the loop runs at least once.
    for (int attempt = 0; attempt < 200 && described["popups"].empty(); ++attempt) {
        described = tree();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(described["popups"].size(), 1u);
    const auto& box = described["popups"][0];
    EXPECT_EQ(box["kind"], "box");
    EXPECT_EQ(box["caption"], "Gallery");
    EXPECT_EQ(box["text"], "Do you like the gallery?");
    EXPECT_EQ(box["buttons"], nlohmann::json({"yes", "no"}));
    EXPECT_EQ(described["enabled"], false) << "the owner waits behind its box";
    // The refused answer leaves the box up, so the "no" that follows still has a box to answer.
    EXPECT_EQ(zento({"answer", "ok"}).exitCode, 1) << "a yes/no box has no ok";
    EXPECT_EQ(zento({"answer", "no"}).exitCode, 0);
    EXPECT_EQ(statusAfter("box: no"), "box: no");

    // The dialog: Tab moves between its controls, Space checks, Enter is OK.
    EXPECT_EQ(zento({"menu", "Options", "Dialog"}).exitCode, 0);
    // The dialog is posted like the box, so the test polls until a popup appears before sending
    // keys.
    for (int attempt = 0; attempt < 200 && tree()["popups"].empty(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(tree()["popups"][0]["kind"], "dialog");
    // Keys go to whatever has focus, so their order matters. Only the final status is checked, not
    // what Space changed.
    EXPECT_EQ(zento({"key", "Space"}).exitCode, 0);
    EXPECT_EQ(zento({"key", "Tab"}).exitCode, 0);
    EXPECT_EQ(zento({"key", "Tab"}).exitCode, 0);
    EXPECT_EQ(zento({"key", "Enter"}).exitCode, 0);
    EXPECT_EQ(statusAfter("dialog: ok"), "dialog: ok");
}

TEST_F(ScreenCommands, TheBackKeyReachesAWindowWhoseMenuBarOverridesIt) {
    EXPECT_EQ(zento({"key", "Back"}).exitCode, 0);
    EXPECT_EQ(statusAfter("back"), "back");
    // An unknown key name exits 1 with a message that names it.
    ZentoRun unknown = zento({"key", "Hyper"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "zento key: Hyper is no key name\n");
}

} // namespace
