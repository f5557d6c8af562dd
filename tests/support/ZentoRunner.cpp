/*
 * Runs zento once per call and blocks until it ends. Standard input comes from /dev/null, while
 * output and error go to two files beside the device root. Once zento has ended, both files are
 * read into the result and deleted. Redirections owns the spawn file actions for the one spawn.
 * exitCodeOf turns the wait status into the number stored in the result.
 */
#include "support/ZentoRunner.h"

#include "support/ProgramRunner.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

namespace {

// A file that cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Standard input, output and error of the child: /dev/null and two files.
class Redirections {
public:
    // Reading /dev/null gives end-of-file at once. Output files are truncated, so nothing from an
    // earlier run remains, and created readable by the owner only.
    Redirections(const std::filesystem::path& out, const std::filesystem::path& err) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&m_actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&m_actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    ~Redirections() { posix_spawn_file_actions_destroy(&m_actions); }
    Redirections(const Redirections&) = delete;
    Redirections& operator=(const Redirections&) = delete;

    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Stopped or otherwise unusual statuses give -1, the same value as a failed start.
int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

ZentoRun runZento(const TempDevice& device, const std::vector<std::string>& arguments) {
    // The captured output lies beside the device root, outside the device.
    const std::filesystem::path out = device.root().string() + "-zento.out";
    const std::filesystem::path err = device.root().string() + "-zento.err";
    std::vector<std::string> words{builtProgram("zento").string(), "--device",
                                   device.root().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ZentoRun run;
    pid_t pid = -1;
    Redirections redirections(out, err);
    // The whole environment is passed on, including ZENTO_DEVICE and anything a test set with
    // setenv. waitpid has no bound, so a zento that never ends blocks the test.
    if (posix_spawn(&pid, argv[0], redirections.get(), nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid)
            run.exitCode = exitCodeOf(status);
    }
    // Read even when the spawn failed. Files that were never created read as empty.
    run.out = readAll(out);
    run.err = readAll(err);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
    return run;
}

} // namespace testing_support
