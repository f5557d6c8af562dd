// zento shot: a picture of the screen as chromium draws it, taken with a
// screen of its own, and a clear failure when no browser is there.

#include "support/ProgramRunner.h"
#include "support/TempDevice.h"
#include "support/ZentoRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using testing_support::builtProgram;
using testing_support::ProgramRunner;
using testing_support::runZento;
using testing_support::TempDevice;

namespace {

// Reads four bytes starting at `at` as one big-endian number. For example, the bytes 00 00 01 2C
// give 300. The caller must make sure that `at + 4` is within the string.
uint32_t bigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Keeps a zento-gallery window open on the test's device, so that zento shot has a screen to draw.
class ScreenShot : public ::testing::Test {
protected:
    void SetUp() override {
        runner.start(builtProgram("zento-gallery"), {});
        ASSERT_TRUE(runner.waitForWindow(u"GALLERY"));
    }

    // Declared before runner, so runner is destroyed first. Its destructor kills the gallery
    // before the device folder is removed.
    TempDevice device;
    ProgramRunner runner{device.root()};
};

TEST_F(ScreenShot, WritesThePictureOfTheScreenAtTheAskedSize) {
    // Skips only when there is neither a chromium at the usual path nor a ZENTO_CHROMIUM override.
    if (::access("/usr/bin/chromium", X_OK) != 0 && !std::getenv("ZENTO_CHROMIUM"))
        GTEST_SKIP() << "no chromium (scripts/install-deps.sh installs it)";
    auto file = device.root() / "screen.png";
    auto shot = runZento(device, {"shot", file.string(), "--width", "300", "--height", "420"});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    std::ifstream in(file, std::ios::binary);
    std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Anything over 24 bytes makes sure that offsets 16 to 23, used below, are readable.
    ASSERT_GT(png.size(), 24u);
    // Bytes 1 to 3 of a PNG signature spell "PNG".
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // In a PNG, the IHDR width sits at offset 16: 8 bytes of signature, then the chunk's 4-byte
    // length and 4-byte type. The height follows at 20.
    EXPECT_EQ(bigEndian32(png, 16), 300u);
    EXPECT_EQ(bigEndian32(png, 20), 420u);
}

TEST_F(ScreenShot, SaysSoWhenThereIsNoBrowser) {
    // Set before runZento, because the child inherits this process's environment. It is unset
    // afterwards so that later tests find no override.
    setenv("ZENTO_CHROMIUM", (device.root() / "no-such-browser").c_str(), 1);
    auto shot = runZento(device, {"shot", (device.root() / "screen.png").string()});
    unsetenv("ZENTO_CHROMIUM");
    EXPECT_EQ(shot.exitCode, 1);
    EXPECT_EQ(shot.err, "zento shot: no chromium to draw the page (apt-get install chromium)\n");
    EXPECT_FALSE(std::filesystem::exists(device.root() / "screen.png"));
}

} // namespace
