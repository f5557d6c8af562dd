// The trace file named by ZENTO_TRACE. Each event is formatted whole and
// appended with one write() on a descriptor opened with O_APPEND, so lines of
// several processes writing at once stay whole and never interleave.

#include "platform/Trace.h"

#include "platform/Text.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace platform::trace {

namespace {

const char* traceFile() {
    const char* file = std::getenv("ZENTO_TRACE");
    return file && *file ? file : nullptr;
}

// How a field is written. Every field writes a tab and a newline as \t and
// \n, so that nothing can break the line or its fields apart. A message box's
// text also writes a backslash as \\, so that it reads back exactly; names and
// paths (a class, a caption, a device path) keep their backslashes as they are.
enum class Backslash { Kept, Escaped };

std::string escaped(std::string_view text, Backslash backslash) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += backslash == Backslash::Escaped ? "\\\\" : "\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string escaped(std::u16string_view text, Backslash backslash = Backslash::Kept) {
    return escaped(std::string_view(toUtf8(text)), backslash);
}

void appendLine(const std::string& line) {
    const char* file = traceFile();
    if (!file)
        return;
    int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t wrote = ::write(fd, line.data(), line.size());
    (void)wrote; // the trace is best effort: a failed write is not the caller's failure
    ::close(fd);
}

} // namespace

bool enabled() {
    return traceFile() != nullptr;
}

void message(std::u16string_view windowClass, uint32_t message, int64_t wParam, int64_t lParam) {
    if (!enabled())
        return;
    appendLine("msg\t" + escaped(windowClass) + "\t" + std::to_string(message) + "\t" +
               std::to_string(wParam) + "\t" + std::to_string(lParam) + "\n");
}

void messageBox(std::u16string_view caption, std::u16string_view text, std::string_view answer) {
    if (!enabled())
        return;
    appendLine("box\t" + escaped(caption) + "\t" + escaped(text, Backslash::Escaped) + "\t" +
               escaped(std::string(answer), Backslash::Kept) + "\n");
}

void exec(std::u16string_view program, std::u16string_view arguments) {
    if (!enabled())
        return;
    appendLine("exec\t" + escaped(program) + "\t" + escaped(arguments) + "\n");
}

void damagedFile(std::u16string_view file, std::u16string_view copy) {
    if (!enabled())
        return;
    appendLine("damaged\t" + escaped(file) + "\t" + escaped(copy) + "\n");
}

} // namespace platform::trace
