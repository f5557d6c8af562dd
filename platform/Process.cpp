// Programs and modules: the module file name of this program, starting other
// programs detached, command lines, and modules loaded at run time.
//
// A program is started through an intermediate child that forks the program
// and exits at once, so the program is adopted by init and never becomes a
// zombie of ours. A pipe that closes on exec tells whether the exec itself
// worked: it reads empty when it did, and carries errno when it did not.

#include "platform/Process.h"

#include "platform/Device.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/UniqueFd.h"

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace fs = std::filesystem;

namespace platform {

namespace {

std::mutex g_programLock;
fs::path g_programPath;

bool isSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

// argv[0] as an absolute path, links left as they are: the program placed on
// the device as a link reports the link's path, not its build's.
fs::path absoluteProgramPath(std::string_view argv0) {
    std::error_code error;
    if (argv0.find('/') != std::string_view::npos)
        return fs::absolute(argv0, error).lexically_normal();
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath ? searchPath : "";
    while (!argv0.empty()) {
        size_t end = folders.find(':');
        fs::path candidate = fs::path(folders.substr(0, end)) / argv0;
        if (access(candidate.c_str(), X_OK) == 0)
            return fs::absolute(candidate, error).lexically_normal();
        if (end == std::string_view::npos)
            break;
        folders.remove_prefix(end + 1);
    }
    return fs::read_symlink("/proc/self/exe", error);
}

// A program as it is started: resolved once, opened, and what was opened is
// what runs.
struct ProgramToStart {
    UniqueFd file;         // the program file, opened through a link placed on the device
    bool isScript = false; // begins with "#!": its interpreter reads it through /dev/fd
    fs::path entry;        // its entry on the device, the program's argv[0]
    std::u16string name;   // its device path, as the trace and its module file name show it
};

// Every program path is a device path, a '/'-separated one included: a path
// that names a host program outside the device names nothing. The entry may
// be a link (the reader placed on the device links to its build) and is
// opened once; a folder, a dangling link or anything but a regular file is
// refused.
std::optional<ProgramToStart> findProgram(std::u16string_view program) {
    const Device& device = Device::current();
    auto entry = device.entryPath(program);
    auto shown = entry ? device.devicePath(*entry) : std::nullopt;
    if (!entry || !shown)
        return std::nullopt;
    UniqueFd file(::open(entry->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & 0111) == 0)
        return std::nullopt;
    char start[2] = {};
    bool isScript = pread(file.get(), start, 2, 0) == 2 && start[0] == '#' && start[1] == '!';
    return ProgramToStart{std::move(file), isScript, *entry, *shown};
}

// This process's environment with the device and the program's module file
// name set for the program.
std::vector<std::string> programEnvironment(const ProgramToStart& program) {
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view variable = *entry;
        if (!variable.starts_with("ZENTO_DEVICE=") && !variable.starts_with("ZENTO_MODULE="))
            environment.emplace_back(variable);
    }
    environment.push_back("ZENTO_DEVICE=" + Device::current().root().string());
    environment.push_back("ZENTO_MODULE=" + toUtf8(program.name));
    return environment;
}

std::vector<char*> nullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the opened program detached; true once its exec has succeeded.
// Between fork and exec only async-signal-safe calls are made. A script's
// descriptor must stay open across the exec for its interpreter to read it.
bool spawnDetached(const ProgramToStart& program, std::vector<std::string> arguments,
                   std::vector<std::string> environment) {
    std::vector<char*> argv = nullTerminated(arguments);
    std::vector<char*> envp = nullTerminated(environment);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    pid_t middle = fork();
    if (middle == 0) {
        ::close(report[0]);
        pid_t started = fork();
        if (started == 0) {
            setsid();
            if (program.isScript)
                fcntl(program.file.get(), F_SETFD, 0);
            fexecve(program.file.get(), argv.data(), envp.data());
            int failure = errno;
            ssize_t ignored = ::write(report[1], &failure, sizeof failure);
            (void)ignored;
            _exit(127);
        }
        _exit(started < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    bool started = middle > 0;
    while (started && waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR)
            started = false;
    }
    started = started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int failure = 0;
    ssize_t got = 0;
    do {
        got = started ? ::read(report[0], &failure, sizeof failure) : 0;
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return started && got == 0;
}

} // namespace

void setProgramPath(std::string_view argv0) {
    fs::path path = absoluteProgramPath(argv0);
    std::lock_guard lock(g_programLock);
    g_programPath = std::move(path);
}

std::u16string moduleFileName() {
    if (const char* module = std::getenv("ZENTO_MODULE"); module && *module)
        return fromUtf8(module);
    fs::path path;
    {
        std::lock_guard lock(g_programLock);
        path = g_programPath;
    }
    if (path.empty()) {
        std::error_code error;
        path = fs::read_symlink("/proc/self/exe", error);
    }
    if (auto onDevice = Device::current().devicePath(path))
        return *onDevice;
    return fromUtf8(path.string());
}

bool shellOpen(std::u16string_view program, std::u16string_view commandLine) {
    auto target = findProgram(program);
    if (!target)
        return false;
    std::vector<std::string> arguments = {target->entry.string()};
    for (const std::u16string& argument : splitCommandLine(commandLine))
        arguments.push_back(toUtf8(argument));
    if (!spawnDetached(*target, std::move(arguments), programEnvironment(*target)))
        return false;
    trace::exec(target->name, commandLine);
    return true;
}

// /proc/PID/stat: "PID (COMM) STATE ..." where COMM may hold spaces and
// parentheses, so the fields are counted from the last ')'. The start time
// is field 22, the 20th after COMM.
std::optional<uint64_t> processStartTime(int pid) {
    constexpr int kFieldsAfterName = 20;
    if (pid <= 0)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    int read = 0;
    while (read < kFieldsAfterName && fields >> field)
        ++read;
    if (read < kFieldsAfterName)
        return std::nullopt;
    uint64_t ticks = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    if (field.empty() || error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return ticks;
}

// Spaces and tabs separate arguments; a double quote opens or closes a
// quoted part, which keeps its spaces and may be empty (`""` is an argument).
std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine) {
    std::vector<std::u16string> arguments;
    std::u16string current;
    bool inArgument = false;
    bool quoted = false;
    for (char16_t unit : commandLine) {
        if (unit == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (isSpace(unit) && !quoted) {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += unit;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

// An argument that is empty or holds a space or tab is quoted. A command line
// has no way to carry a double quote inside an argument, so one is dropped.
std::u16string joinCommandLine(const std::vector<std::u16string>& arguments) {
    std::u16string line;
    for (const std::u16string& argument : arguments) {
        std::u16string text;
        for (char16_t unit : argument) {
            if (unit != u'"')
                text += unit;
        }
        bool needsQuotes = text.empty() || std::any_of(text.begin(), text.end(), isSpace);
        if (!line.empty())
            line += u' ';
        line += needsQuotes ? u"\"" + text + u"\"" : text;
    }
    return line;
}

Module Module::load(std::string_view fileName) {
    Module module;
    module.m_handle = dlopen(std::string(fileName).c_str(), RTLD_NOW);
    return module;
}

Module::Module(Module&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Module::~Module() {
    if (m_handle)
        dlclose(m_handle);
}

void* Module::symbol(std::string_view name) const {
    return m_handle ? dlsym(m_handle, std::string(name).c_str()) : nullptr;
}

} // namespace platform
