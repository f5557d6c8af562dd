// Runs the real programs of the build on a test's device: starts them with
// the device, trace and message-box answers in their environment, waits for
// their windows and exits (always with a bound), and reads the trace.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

std::filesystem::path builtProgram(const std::string& name);

class ProgramRunner {
public:
    // The trace file lies in the device's host folder, outside the device's files.
    explicit ProgramRunner(const std::filesystem::path& deviceRoot);

    struct Started {
        int pid = -1;
    };
    // Starts a program with arguments; answers lists ZENTO_ANSWERS for it.
    Started start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::string& answers = "");
    // Waits for the program's exit code; none when it did not end in time.
    std::optional<int> waitForExit(Started, std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Runs a program to its end and answers its exit code (-1 when it hung and was killed).
    int run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::string& answers = "");

    // Waits until a top-level window of the class exists on the device.
    bool waitForWindow(const std::u16string& className,
                       std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Waits until the window of the class has the title (set after it appears).
    bool waitForWindowTitle(const std::u16string& className, const std::u16string& title,
                            std::chrono::milliseconds bound = std::chrono::seconds(20));
    bool waitForNoWindow(const std::u16string& className,
                         std::chrono::milliseconds bound = std::chrono::seconds(20));

    std::vector<std::string> traceLines() const;
    // Lines of one kind ("msg", "box", "exec") with the first field removed.
    std::vector<std::string> trace(const std::string& kind) const;
    // Waits until the trace holds a line equal to line.
    bool waitForTraceLine(const std::string& line,
                          std::chrono::milliseconds bound = std::chrono::seconds(20)) const;
    void clearTrace() const;

    // Ends every program still running (at the end of a test).
    ~ProgramRunner();

private:
    std::filesystem::path m_deviceRoot;
    std::filesystem::path m_traceFile;
    std::vector<int> m_running;
};

} // namespace testing_support
