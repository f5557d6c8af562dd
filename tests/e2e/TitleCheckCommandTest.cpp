// zento check as a user runs it: the sample title made by zento make is
// sound (exit 0), and a copy whose store was cut short is not (exit 1, with
// the store's diagnostic and the summary on standard output). zento make
// refuses a source folder holding a link to a file outside it.

#include "support/ProgramRunner.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using testing_support::builtProgram;
using testing_support::TempDevice;

// Standard output and standard error arrive together as lines here, because the command sends both
// into one file.
struct ZentoRun {
    int exitCode = -1;
    std::vector<std::string> lines;
};

// Single quotes keep a path with spaces as one word when the shell splits the command.
std::string quotedForShell(const std::string& text) {
    return "'" + text + "'";
}

// Runs zento on the device with its standard output kept in a file.
ZentoRun runZento(const TempDevice& device, const std::vector<std::string>& arguments) {
    // The output file is placed beside the device root, not inside it, and named after it: a root
    // /tmp/d gives /tmp/d-zento.out.
    const std::filesystem::path output =
        device.root().parent_path() / (device.root().filename().string() + "-zento.out");
    std::string command = quotedForShell(builtProgram("zento").string()) + " --device " +
                          quotedForShell(device.root().string());
    for (const std::string& argument : arguments)
        command += ' ' + quotedForShell(argument);
    command += " >" + quotedForShell(output.string()) + " 2>&1";
    ZentoRun run;
    // std::system returns -1 when no shell could be run. Otherwise WEXITSTATUS is read only when
    // the shell exited normally; after a signal the exit code stays -1.
    int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    // Removing the file means the next call reads only its own output.
    std::filesystem::remove(output);
    return run;
}

// Reads the four bytes at offsets 76 to 79 as one number, most significant byte first: bytes 00 00
// 01 2C give 300. Each char is cast to uint8_t first, so a byte such as 0xC8 is not sign-extended
// where char is signed. The string needs at least 80 bytes.
uint32_t topicCountOf(const std::string& store) {
    uint32_t count = 0;
    for (size_t i = 76; i < 80; ++i)
        count = count << 8 | uint8_t(store[i]);
    return count;
}

TEST(TitleCheckCommandTest, SoundSampleAndTruncatedCopy) {
    TempDevice device;
    const std::string folder = device.host("T/Tavrex").string();
    ASSERT_EQ(
        runZento(device, {"make", std::string(ZENTO_SOURCE_DIR) + "/samples/Tavrex", "-o", folder})
            .exitCode,
        0);

    const std::string store = folder + "/Tavrex.act";
    ZentoRun sound = runZento(device, {"check", store});
    EXPECT_EQ(sound.exitCode, 0);
    ASSERT_EQ(sound.lines.size(), 1u) << testing::PrintToString(sound.lines);
    EXPECT_EQ(sound.lines[0], store + ": sound, 7 files checked");

    std::filesystem::copy(folder, device.host("T/Broken"));
    const std::string broken = device.host("T/Broken/Tavrex.act").string();
    // The count is read from the copy while it is still whole, so the expected message can name
    // the same number.
    const uint32_t topicCount = topicCountOf(device.readFile("T/Broken/Tavrex.act"));
    // At 5000 bytes the table of used and 512 spare slots no longer fits, and check reports that
    // as one problem.
    std::filesystem::resize_file(broken, 5000);
    ZentoRun unsound = runZento(device, {"check", broken});
    EXPECT_EQ(unsound.exitCode, 1);
    // The diagnostic comes first and names the store by file name only; the summary after it uses
    // the full path.
    EXPECT_EQ(unsound.lines,
              (std::vector<std::string>{
                  "Tavrex.act: record table of " + std::to_string(topicCount) +
                      " used and 512 spare slots runs past the end of the file (5000 bytes)",
                  broken + ": unsound, 1 problem, 7 files checked"}));
}

TEST(TitleCheckCommandTest, MakeRefusesALinkOutOfTheSource) {
    TempDevice device;
    const std::filesystem::path source = device.host("Source");
    // The sample is copied so that the link is added to the copy and the sample stays untouched.
    std::filesystem::copy(std::string(ZENTO_SOURCE_DIR) + "/samples/Tavrex", source,
                          std::filesystem::copy_options::recursive);
    device.writeFile("Private/notes.txt", "not for the title");
    // canonical gives the resolved absolute path, which the refusal message is expected to print.
    const std::filesystem::path notes =
        std::filesystem::canonical(device.host("Private/notes.txt"));
    std::filesystem::create_symlink(notes, source / "0/notes.htm");

    ZentoRun made = runZento(device, {"make", source.string(), "-o", device.host("T/Tavrex")});
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_EQ(made.lines, std::vector<std::string>{"zento make: source link 0/notes.htm leads "
                                                   "outside the source folder, to " +
                                                   notes.string()});
    // A refused make leaves no output folder at all.
    EXPECT_FALSE(std::filesystem::exists(device.host("T/Tavrex")));
}

} // namespace
