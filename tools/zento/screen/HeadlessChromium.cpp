// Pictures of pages by headless chromium (see HeadlessChromium.h).

#include "tools/zento/screen/HeadlessChromium.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace zento::screen {

namespace {

// Directories carry the execute bit too, so they are excluded separately.
bool isProgram(const std::filesystem::path& path) {
    return ::access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path);
}

// Ends chromium's process group when it runs past its time.
std::optional<int> waitWithin(pid_t pid, std::chrono::seconds limit) {
    // Polls every 20 ms without blocking. An exit gives its code and a signal gives 128 plus its
    // number, as a shell reports it: a SIGSEGV (11) gives 139.
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // The negative pid signals the whole process group, which the child made its own with
        // setpgid, so the processes chromium started go as well; the blocking waitpid then reaps
        // the child.
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

std::string chromiumProgram() {
    // A non-empty ZENTO_CHROMIUM wins outright: if it is not a program the result is "" and PATH
    // is not searched.
    if (const char* chosen = std::getenv("ZENTO_CHROMIUM"); chosen && *chosen)
        return isProgram(chosen) ? chosen : "";
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    // PATH is split at colons, and empty entries are skipped instead of meaning the current
    // folder. In each folder, "chromium" is tried before "chromium-browser".
    while (!folders.empty()) {
        size_t colon = folders.find(':');
        std::filesystem::path folder(folders.substr(0, colon));
        for (const char* name : {"chromium", "chromium-browser"})
            if (!folder.empty() && isProgram(folder / name))
                return (folder / name).string();
        if (colon == std::string_view::npos)
            break;
        folders.remove_prefix(colon + 1);
    }
    return "";
}

bool takePicture(const PagePicture& picture, std::string& error) {
    std::string program = chromiumProgram();
    if (program.empty()) {
        error = "no chromium to draw the page (apt-get install chromium)";
        return false;
    }
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so profile then holds the real
    // folder name.
    std::string profile = (std::filesystem::temp_directory_path() / "zento-shot-XXXXXX").string();
    if (!::mkdtemp(profile.data())) {
        error = "cannot make a profile folder for chromium";
        return false;
    }
    std::vector<std::string> arguments = {
        program,
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--user-data-dir=" + profile,
        "--screenshot=" + std::filesystem::absolute(picture.file).string(),
        "--window-size=" + std::to_string(picture.width) + "," + std::to_string(picture.height),
        "--virtual-time-budget=5000",
    };
    // Chromium refuses to sandbox itself as root.
    if (::geteuid() == 0)
        arguments.push_back("--no-sandbox");
    arguments.push_back(picture.address);
    // The argv pointers point into the arguments strings, so arguments must not change after this.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::error_code ignored;
    // Any old picture is removed first, so the exists check later proves that this run wrote the
    // file.
    std::filesystem::remove(picture.file, ignored);
    pid_t pid = ::fork();
    // The child leads a new process group so waitWithin can kill it whole, and its standard
    // streams go to /dev/null. A failed exec exits 127, which is reported as "wrote no picture
    // (exit 127)".
    if (pid == 0) {
        ::setpgid(0, 0);
        int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, STDIN_FILENO);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // A failed fork (pid < 0) is not waited on and is reported as "cannot start chromium".
    auto status = pid > 0 ? waitWithin(pid, picture.limit) : std::nullopt;
    // The profile folder is removed on every path once the wait is over.
    std::filesystem::remove_all(profile, ignored);
    if (!status) {
        error = pid > 0 ? "chromium did not finish in time" : "cannot start chromium";
        return false;
    }
    int exitCode = *status;
    if (exitCode != 0 || !std::filesystem::exists(picture.file)) {
        error = "chromium wrote no picture (exit " + std::to_string(exitCode) + ")";
        return false;
    }
    return true;
}

} // namespace zento::screen
