// The input controls across processes, as a script or a person without a
// browser drives them: zento tap, type, key and select on the gallery's
// input page (edits, the drop-down list, scroll bars and the toolbar).
// What happened is read from the gallery's status line and tree.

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

constexpr int kInputPage = 501;

class InputControls : public ::testing::Test {
protected:
    void SetUp() override {
        runner.start(builtProgram("zento-gallery"), {});
        ASSERT_TRUE(runner.waitForWindow(u"GALLERY"));
        ZentoRun shown = zento({"menu", "Page", "Input"});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        ASSERT_EQ(statusAfter("page: Input"), "page: Input");
    }

    ZentoRun zento(const std::vector<std::string>& arguments) {
        return runZento(device, arguments);
    }

    // Runs a command that must succeed.
    void run(const std::vector<std::string>& arguments) {
        ZentoRun done = zento(arguments);
        EXPECT_EQ(done.exitCode, 0) << done.err;
    }

    nlohmann::json tree() {
        ZentoRun run = zento({"tree", "GALLERY"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(run.out, nullptr, false);
    }

    // The status line, once it has changed to what is expected (input is
    // posted: the gallery reacts when its loop takes it).
    std::string statusAfter(const std::string& expected) {
        std::string status;
        for (int attempt = 0; attempt < 200; ++attempt) {
            status = tree()["children"][0]["text"];
            if (status == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }

    // A control of the input page as the tree describes it now.
    nlohmann::json control(int id) {
        nlohmann::json described = tree();
        for (const auto& page : described["children"])
            if (page["id"] == kInputPage)
                for (const auto& each : page["children"])
                    if (each["id"] == id)
                        return each;
        return {};
    }

    static std::string target(int id) { return "GALLERY/501/" + std::to_string(id); }

    TempDevice device;
    ProgramRunner runner{device.root()};
};

TEST_F(InputControls, TypedTextAndKeysReachTheEditThatWasTapped) {
    run({"tap", target(31)});
    run({"type", "aspirin"});
    EXPECT_EQ(statusAfter("edit 31: aspirin"), "edit 31: aspirin");
    run({"key", "Backspace"});
    EXPECT_EQ(statusAfter("edit 31: aspiri"), "edit 31: aspiri");
    run({"key", "Home"});
    run({"type", ">"});
    EXPECT_EQ(statusAfter("edit 31: >aspiri"), "edit 31: >aspiri");
    nlohmann::json field = control(31);
    EXPECT_EQ(field["focus"], true);
    EXPECT_EQ(field["caret"], 1);
    EXPECT_EQ(field["modified"], true);

    // The numbers-only field takes the digits alone.
    run({"tap", target(32)});
    run({"type", "12a.5"});
    EXPECT_EQ(statusAfter("edit 32: 125"), "edit 32: 125");
    EXPECT_EQ(control(32)["text"], "125");
    EXPECT_EQ(control(31)["focus"], false);

    // The read-only field takes the focus and the caret, not the text.
    run({"tap", target(33)});
    run({"type", "x"});
    run({"key", "Delete"});
    run({"tap", target(31)}); // past the text: the caret at its end
    run({"type", "!"});
    EXPECT_EQ(statusAfter("edit 31: >aspiri!"), "edit 31: >aspiri!");
    EXPECT_EQ(control(33)["text"], "read-only");
}

TEST_F(InputControls, EnterMakesLinesInTheMultiLineEdit) {
    run({"tap", target(35)});
    run({"type", "one"});
    run({"key", "Enter"});
    run({"type", "two"});
    EXPECT_EQ(statusAfter("notes: 2 lines"), "notes: 2 lines");
    nlohmann::json notes = control(35);
    EXPECT_EQ(notes["text"], "one\r\ntwo");
    EXPECT_EQ(notes["lineCount"], 2);
    EXPECT_EQ(notes["multiline"], true);
    EXPECT_EQ(notes["caret"], 8);
}

TEST_F(InputControls, TheDropDownListIsChosenFromBySelectTapAndKeys) {
    run({"select", target(34), "SI (metric)"});
    EXPECT_EQ(statusAfter("combo: SI (metric)"), "combo: SI (metric)");
    run({"select", target(34), "2"});
    EXPECT_EQ(statusAfter("combo: Both"), "combo: Both");
    EXPECT_EQ(control(34)["selected"], 2);

    run({"tap", target(34)});
    EXPECT_EQ(statusAfter("combo: open"), "combo: open");
    EXPECT_EQ(control(34)["dropped"], true);
    run({"key", "Up"});
    run({"key", "Enter"});
    EXPECT_EQ(statusAfter("combo: SI (metric)"), "combo: SI (metric)");
    nlohmann::json combo = control(34);
    EXPECT_EQ(combo["dropped"], false);
    EXPECT_EQ(combo["selected"], 1);
    EXPECT_EQ(combo["text"], "SI (metric)");

    ZentoRun missing = zento({"select", target(34), "Metric"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "zento select: GALLERY/501/34 has no row or item Metric\n");
    EXPECT_EQ(zento({"select", target(34), "3"}).exitCode, 1);
}

TEST_F(InputControls, ScrollBarTapsSendLineAndPageCodesThenEndScroll) {
    nlohmann::json bar = control(36);
    int height = bar["rect"][3];
    run({"tap", target(36), "6", std::to_string(height - 5)}); // the down arrow
    EXPECT_EQ(statusAfter("scroll 36: pos 1, ended"), "scroll 36: pos 1, ended");
    run({"tap", target(36), "6", std::to_string(height - 20)}); // the track below the thumb
    EXPECT_EQ(statusAfter("scroll 36: pos 10, ended"), "scroll 36: pos 10, ended");
    run({"tap", target(36), "6", "5"}); // the up arrow
    EXPECT_EQ(statusAfter("scroll 36: pos 9, ended"), "scroll 36: pos 9, ended");
    bar = control(36);
    EXPECT_EQ(bar["pos"], 9);
    EXPECT_EQ(bar["pressed"], nullptr);

    int width = control(37)["rect"][2];
    run({"tap", target(37), std::to_string(width - 5), "6"});
    EXPECT_EQ(statusAfter("scroll 37: pos 1, ended"), "scroll 37: pos 1, ended");
}

TEST_F(InputControls, ToolbarTapsBecomeCommandsExceptOnGreyedButtons) {
    nlohmann::json buttons = control(40)["buttons"];
    ASSERT_EQ(buttons.size(), 6u);
    EXPECT_EQ(buttons[3]["greyed"], true);
    EXPECT_EQ(buttons[4]["checked"], true) << "Fit to Screen shown on (state 6)";
    EXPECT_EQ(buttons[5]["hidden"], true);

    run({"tap", target(40), "12", "11"}); // Back
    run({"tap", target(40), "60", "11"}); // History, greyed
    run({"tap", target(40), "90", "11"}); // Fit to Screen
    EXPECT_EQ(statusAfter("toolbar: 40035 40123"), "toolbar: 40035 40123");
}

} // namespace
