/*
 * Starts the build's programs as child processes. Each child gets the parent's environment, minus
 * the ZENTO_ variables, plus the device root, the trace file and optional message-box answers.
 * Every started pid is recorded. waitForExit forgets a pid once it has reaped it, and the
 * destructor kills and reaps the rest. The waits for exits, windows and trace lines all go through
 * waitUntil, which polls every 20 ms up to a bound. The trace is a file of lines whose first
 * tab-separated field names their kind. clearTrace empties it between steps of a test.
 */
#include "support/ProgramRunner.h"

#include "platform/Window.h"

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The parent's environment, walked in start to build the child's.
extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Polls the condition every 20 ms until the deadline, then checks it once more. A condition that
// becomes true at the last moment still counts, and a zero bound still checks once.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound)
{
    auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

} // namespace

std::filesystem::path builtProgram(const std::string& name)
{
    return std::filesystem::path(ZENTO_BIN_DIR) / name;
}

ProgramRunner::ProgramRunner(const std::filesystem::path& deviceRoot)
    : m_deviceRoot(deviceRoot), m_traceFile(deviceRoot / ".zento" / "test-trace.log")
{
    // The trace file's folder must exist before any started program tries to write to it.
    std::filesystem::create_directories(m_traceFile.parent_path());
}

ProgramRunner::~ProgramRunner()
{
    // Only pids not yet reaped by waitForExit are left here. Each is killed and then waited for,
    // so no zombie outlives the test.
    for (int pid : m_running) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

ProgramRunner::Started ProgramRunner::start(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments,
                                            const std::string& answers)
{
    std::vector<std::string> environment;
    // Drops any ZENTO_ANSWERS, ZENTO_DEVICE, ZENTO_TRACE or ZENTO_MODULE inherited from the test.
    // The child then sees only the values set below, and ZENTO_MODULE not at all.
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        if (!text.starts_with("ZENTO_ANSWERS=") && !text.starts_with("ZENTO_DEVICE=") &&
            !text.starts_with("ZENTO_TRACE=") && !text.starts_with("ZENTO_MODULE="))
            environment.emplace_back(text);
    }
    environment.push_back("ZENTO_DEVICE=" + m_deviceRoot.string());
    environment.push_back("ZENTO_TRACE=" + m_traceFile.string());
    // With empty answers, the child gets no ZENTO_ANSWERS at all, even if the test process had
    // one.
    if (!answers.empty())
        environment.push_back("ZENTO_ANSWERS=" + answers);

    std::vector<std::string> argvStrings{program.string()};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    // These point into argvStrings and environment, which must not change until posix_spawn has
    // returned.
    std::vector<char*> argv, envp;
    for (auto& text : argvStrings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // No file actions are given, so the child shares the test's standard streams. A failed spawn
    // gives the default Started, whose pid is -1.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return {};
    m_running.push_back(pid);
    return {pid};
}

std::optional<int> ProgramRunner::waitForExit(Started started, std::chrono::milliseconds bound)
{
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, and its pid once it has ended, with
    // status filled in.
    bool ended = waitUntil([&] { return waitpid(started.pid, &status, WNOHANG) == started.pid; }, bound);
    if (!ended)
        return std::nullopt;
    // Forgotten so that the destructor does not kill a pid that has already been reaped.
    std::erase(m_running, started.pid);
    // A child ended by a signal maps to 128 + signal number; SIGKILL (9), for example, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ProgramRunner::run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::string& answers)
{
    Started started = start(program, arguments, answers);
    if (started.pid < 0)
        return -1;
    if (auto code = waitForExit(started))
        return *code;
    // The hung child stays in m_running, so the destructor still reaps it.
    kill(started.pid, SIGKILL);
    return -1;
}

bool ProgramRunner::waitForWindow(const std::u16string& className, std::chrono::milliseconds bound)
{
    return waitUntil([&] { return platform::findWindow(className, std::nullopt) != 0; }, bound);
}

bool ProgramRunner::waitForWindowTitle(const std::u16string& className, const std::u16string& title,
                                       std::chrono::milliseconds bound)
{
    return waitUntil(
        [&] { return platform::windowText(platform::findWindow(className, std::nullopt)) == title; },
        bound);
}

bool ProgramRunner::waitForNoWindow(const std::u16string& className, std::chrono::milliseconds bound)
{
    return waitUntil([&] { return platform::findWindow(className, std::nullopt) == 0; }, bound);
}

std::vector<std::string> ProgramRunner::traceLines() const
{
    // Rereads the whole file on each call. A missing trace file gives no lines.
    std::vector<std::string> lines;
    std::ifstream in(m_traceFile);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> ProgramRunner::trace(const std::string& kind) const
{
    std::vector<std::string> lines;
    for (const auto& line : traceLines())
        if (line.starts_with(kind + "\t"))
            lines.push_back(line.substr(kind.size() + 1));
    return lines;
}

bool ProgramRunner::waitForTraceLine(const std::string& wanted, std::chrono::milliseconds bound) const
{
    return waitUntil(
        [&] {
            // Rereads the trace on every poll and wants a whole line equal to wanted, not a part
            // of one.
            for (const auto& line : traceLines())
                if (line == wanted)
                    return true;
            return false;
        },
        bound);
}

void ProgramRunner::clearTrace() const
{
    // The temporary stream truncates the file and closes it at the end of the statement, leaving
    // it empty but present.
    std::ofstream(m_traceFile, std::ios::trunc);
}

} // namespace testing_support
