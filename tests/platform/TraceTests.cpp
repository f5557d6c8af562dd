// The trace: its exact line format, escaping, and whole lines from several
// processes writing at once.

#include "platform/Trace.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::TempDevice;
namespace trace = platform::trace;

namespace {

// Points ZENTO_TRACE at a file of the test's device for its lifetime.
class TraceFile {
public:
    // This overwrites any ZENTO_TRACE already set, pointing it at trace.log in the device's root;
    // the destructor unsets it, so a later test starts untraced.
    explicit TraceFile(const TempDevice& device) : m_path(device.root() / "trace.log") {
        setenv("ZENTO_TRACE", m_path.c_str(), 1);
    }
    ~TraceFile() { unsetenv("ZENTO_TRACE"); }
    // The file is read whole and in binary, so the test compares the exact bytes written, UTF-8
    // included.
    std::string contents() const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::filesystem::path m_path;
};

} // namespace

TEST(Trace, WritesOneEscapedLinePerEvent) {
    TempDevice device;
    // The variable is unset first, so enabled() is false and the exec call below has no file to go
    // to. enabled() follows the variable as it stands at the call, so it turns true once TraceFile
    // sets it.
    unsetenv("ZENTO_TRACE");
    EXPECT_FALSE(trace::enabled());
    trace::exec(u"\\nowhere.exe", u""); // not traced: nothing to write to

    TraceFile file(device);
    EXPECT_TRUE(trace::enabled());
    trace::message(u"Tavrex", 1624, 0, 1);
    trace::message(u"CATMAINWND", 0x10, -1, -2147483648LL);
    trace::message(u"Tavrex", 4294967295u, 9223372036854775807LL, 0);
    trace::messageBox(u"Quorvel\tPulsegram", u"You have 2 new Pulsegrams.\nRead?", "Yes");
    trace::messageBox(u"Caf\u00E9", u"a\\b", "OK");
    trace::exec(u"\\Program Files\\Quorvel\\Tavrex\\Tavrex.exe", u"-p \"Two words\"");

    // Each event writes one tab-separated line, led by msg, box or exec. Tab, newline and
    // backslash inside a field are written as \t, \n and \\, é as its two UTF-8 bytes, and 0x10
    // and the 32- and 64-bit limits in full decimal.
    EXPECT_EQ(file.contents(), "msg\tTavrex\t1624\t0\t1\n"
                               "msg\tCATMAINWND\t16\t-1\t-2147483648\n"
                               "msg\tTavrex\t4294967295\t9223372036854775807\t0\n"
                               "box\tQuorvel\\tPulsegram\tYou have 2 new Pulsegrams.\\nRead?\tYes\n"
                               "box\tCaf\xC3\xA9\ta\\\\b\tOK\n"
                               "exec\t\\Program Files\\Quorvel\\Tavrex\\Tavrex.exe\t"
                               "-p \"Two words\"\n");
}

// Four forked children write 300 lines each into one file at once. After all of them exit, every
// line must be whole and each writer's count exact.
TEST(Trace, LinesOfSeveralProcessesNeverMix) {
    TempDevice device;
    TraceFile file(device);
    constexpr int kWriters = 4;
    constexpr int kLinesEach = 300;
    const std::u16string longText(2000, u'x'); // lines longer than a pipe's atomic size
    pid_t children[kWriters];
    for (int writer = 0; writer < kWriters; ++writer) {
        children[writer] = fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0) {
            std::u16string caption(1, char16_t(u'A' + writer));
            for (int i = 0; i < kLinesEach; ++i)
                trace::messageBox(caption, longText, "OK");
            // _exit ends the child without running the exit handlers and stream flushing it
            // inherited from the test process.
            _exit(0);
        }
    }
    for (pid_t child : children)
        waitpid(child, nullptr, 0);

    std::map<std::string, int> linesPerWriter;
    std::istringstream lines(file.contents());
    // A whole line is "box\t", then the one-letter caption, then this tail, which makes 5 +
    // tail.size() characters.
    const std::string tail = "\t" + std::string(2000, 'x') + "\tOK";
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.size(), 5 + tail.size());
        ASSERT_EQ(line.substr(0, 4), "box\t");
        ASSERT_EQ(line.substr(5), tail);
        // Counting lines by caption letter shows that no line was lost or cut into another.
        ++linesPerWriter[line.substr(4, 1)];
    }
    EXPECT_EQ(linesPerWriter,
              (std::map<std::string, int>{
                  {"A", kLinesEach}, {"B", kLinesEach}, {"C", kLinesEach}, {"D", kLinesEach}}));
}
