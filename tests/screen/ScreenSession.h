// A screen (zento serve) on a test's device, and an HTTP client that plays
// its page: the token's cookie on every request, the screen's Origin on
// every POST.
#pragma once

#include "support/ProgramRunner.h"
#include "support/TempDevice.h"

#include "platform/ScreenPresence.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <thread>

namespace screen_testing {

class ScreenSession {
public:
    // Starts zento serve on any free port and waits for its note; false
    // when it did not announce itself.
    bool start(testing_support::ProgramRunner& runner, const testing_support::TempDevice& device) {
        process = runner.start(testing_support::builtProgram("zento"), {"serve", "--port", "0"});
        for (int attempt = 0; attempt < 500 && !platform::servingScreen(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto address = platform::servingScreen();
        if (!address)
            return false;
        port = std::stoi(address->substr(address->rfind(':') + 1));
        std::ifstream tokenFile(device.root() / ".zento" / "screen-token");
        std::getline(tokenFile, token);
        cookie = "zento_screen_" + std::to_string(port) + "=" + token;
        origin = "http://127.0.0.1:" + std::to_string(port);
        return token.size() == 64;
    }

    httplib::Client client() const {
        httplib::Client made("127.0.0.1", port);
        made.set_read_timeout(5, 0);
        made.set_connection_timeout(2, 0);
        return made;
    }

    httplib::Result get(const std::string& path, httplib::Headers headers = {}) const {
        headers.emplace("Cookie", cookie);
        return client().Get(path, headers);
    }

    httplib::Result post(const std::string& path, const std::string& body,
                         httplib::Headers headers = {}) const {
        headers.emplace("Cookie", cookie);
        headers.emplace("Origin", origin);
        return client().Post(path, headers, body, "application/json");
    }

    nlohmann::json state() const {
        auto answer = get("/state");
        EXPECT_TRUE(answer && answer->status == 200);
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }

    // The state once it satisfies a condition (the screen learns of a
    // change when the window's loop goes idle), or the last one seen.
    nlohmann::json stateWhere(const std::function<bool(const nlohmann::json&)>& condition) const {
        nlohmann::json now;
        for (int attempt = 0; attempt < 300; ++attempt) {
            now = state();
            if (now.is_object() && now["tree"].is_object() && condition(now))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return now;
    }

    testing_support::ProgramRunner::Started process;
    int port = 0;
    std::string token;
    std::string cookie;
    std::string origin;
};

} // namespace screen_testing
