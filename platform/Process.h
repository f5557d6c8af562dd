// Programs and modules. Programs live on the device as on the handheld; a
// program started from a device path reports that device path as its module
// file name, a program run from outside the device reports its host path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Records how this program was started (argv[0]); call once from main.
void setProgramPath(std::string_view argv0);
// The module file name of this program: a device path when the program was
// started from the device, else its host path. A program started by
// shellOpen finds it in ZENTO_MODULE; otherwise argv[0] is made absolute
// without resolving links and mapped to the device when it lies inside.
std::u16string moduleFileName();

// The shell's "open" verb: starts the program at a device path ('\' or '/'
// separated; never a host path) with a command line, detached and not
// waiting for it; the program inherits the environment with ZENTO_DEVICE
// and ZENTO_MODULE set. The path is resolved once and the file found is
// opened: what runs is exactly that file, and a program placed on the device
// as a link to its build runs through the link. False when the program file
// does not exist, is not an executable file or cannot be started; on
// success an `exec` line is traced.
bool shellOpen(std::u16string_view program, std::u16string_view commandLine);

// When the process started, in clock ticks since the machine booted (the
// kernel's own count); none when there is no such process. A process id is
// reused once its process has gone, the pair of id and start time is not.
std::optional<uint64_t> processStartTime(int pid);

// Splits a command line at spaces and tabs; double quotes group a part with
// its spaces and are removed ("" is an empty argument).
std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine);
// Joins arguments with single spaces, quoting any argument that is empty or
// holds a space, so that splitCommandLine gives them back. A double quote
// cannot be carried inside an argument and is dropped.
std::u16string joinCommandLine(const std::vector<std::u16string>& arguments);

// Modules loaded by file name at run time (dlopen), freed by the destructor.
class Module {
public:
    static Module load(std::string_view fileName);
    Module() = default;
    Module(Module&&) noexcept;
    Module& operator=(Module&&) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();
    explicit operator bool() const { return m_handle != nullptr; }
    void* symbol(std::string_view name) const;

private:
    void* m_handle = nullptr;
};

} // namespace platform
