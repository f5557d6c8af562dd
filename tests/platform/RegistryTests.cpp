// The registry: names without regard to case, typed values, enumeration in
// name order, tree deletion, and writers in several processes at once.

#include "platform/Registry.h"
#include "platform/Text.h"

#include "support/TempDevice.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testing_support::TempDevice;

// Names match whatever their case, but a key and a value keep the spelling they were created with.
// The key opened as SOFTWARE\k2\TAVREX reports Software\K2\Tavrex. Writing INSTALLPATH through it
// replaces the value that the first handle reads as InstallPath.
TEST(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    TempDevice device;
    auto created = RegistryKey::create(u"Software\\K2\\Tavrex");
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->setString(u"InstallPath", u"\\Program Files\\Quorvel\\Tavrex\\"));
    ASSERT_TRUE(created->setDword(u"InitCache", 0));

    auto opened = RegistryKey::open(u"SOFTWARE\\k2\\TAVREX");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->path(), u"Software\\K2\\Tavrex");
    EXPECT_EQ(opened->queryString(u"installpath"), u"\\Program Files\\Quorvel\\Tavrex\\");
    ASSERT_TRUE(opened->setString(u"INSTALLPATH", u"\\Storage Card\\Tavrex\\"));
    EXPECT_EQ(created->queryString(u"InstallPath"), u"\\Storage Card\\Tavrex\\");
    // Two values remain, InitCache and InstallPath, so the write above replaced a value and did
    // not add one. Index 1 is InstallPath because "Ini" sorts before "Ins", and the name keeps its
    // first spelling rather than INSTALLPATH.
    EXPECT_EQ(opened->values().size(), 2u);
    EXPECT_EQ(opened->valueAt(1)->name, u"InstallPath");

    // Creating an existing key with other case opens it.
    auto again = RegistryKey::create(u"software\\K2\\tavrex\\Preferences");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path(), u"Software\\K2\\Tavrex\\Preferences");
    // K2 still has exactly one subkey, so the create with other case did not make a second Tavrex.
    EXPECT_EQ(RegistryKey::open(u"Software\\K2")->subkeys(),
              std::vector<std::u16string>{u"Tavrex"});
    EXPECT_FALSE(RegistryKey::open(u"Software\\K2\\Cordane"));
}

// Each value is written with its type and read back whole through query. The typed getters answer
// only for their own type, so the Binary blob answers neither queryString nor queryDword.
// 0xFFFFFFFF covers the top of the 32-bit range, and the empty name is stored and read like any
// other.
TEST(Registry, TypedValuesAnswerOnlyTheirOwnType) {
    TempDevice device;
    auto key = RegistryKey::create(u"Software\\K2\\Tavrex");
    ASSERT_TRUE(key);
    const std::vector<uint8_t> blob = {0, 1, 0xFF, 0};
    struct Case {
        std::u16string name;
        RegistryData data;
        RegistryType type;
    };
    const Case cases[] = {
        {u"DisplayName", std::u16string(u"Tavrex Drug Guide \u00E9\u20AC"), RegistryType::String},
        {u"Empty", std::u16string(), RegistryType::String},
        {u"FontSize", uint32_t{2}, RegistryType::Dword},
        {u"Largest", uint32_t{0xFFFFFFFF}, RegistryType::Dword},
        {u"Blob", blob, RegistryType::Binary},
        {u"", std::u16string(u"default value"), RegistryType::String},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(key->set(c.name, c.data)) << toUtf8(c.name);
    for (const auto& c : cases) {
        EXPECT_EQ(key->query(c.name), c.data) << toUtf8(c.name);
        bool isString = c.type == RegistryType::String;
        bool isDword = c.type == RegistryType::Dword;
        EXPECT_EQ(key->queryString(c.name).has_value(), isString) << toUtf8(c.name);
        EXPECT_EQ(key->queryDword(c.name).has_value(), isDword) << toUtf8(c.name);
    }
    // Setting a value with another type replaces it whole.
    ASSERT_TRUE(key->setDword(u"displayname", 7));
    EXPECT_EQ(key->queryDword(u"DisplayName"), 7u);
    EXPECT_FALSE(key->queryString(u"DisplayName"));

    // The first delete succeeds under another case. The second fails because nothing is left, and
    // query then answers nothing.
    EXPECT_TRUE(key->deleteValue(u"FONTSIZE"));
    EXPECT_FALSE(key->deleteValue(u"FontSize"));
    EXPECT_FALSE(key->query(u"FontSize"));
}

// The names go in out of order and in mixed case. The expected order Arvel, bexil, cordane, Tavrex
// shows that sorting ignores case. Plain code-unit order would put Arvel and Tavrex before both
// lower-case names.
TEST(Registry, EnumerationByIndexFollowsNameOrder) {
    TempDevice device;
    auto key = RegistryKey::create(u"Software\\K2\\Group\\Subsets");
    ASSERT_TRUE(key);
    for (const char16_t* name : {u"cordane", u"Arvel", u"Tavrex", u"bexil"}) {
        ASSERT_TRUE(key->setString(name, name));
        // Each value name is also used as a subkey, so both enumerations are checked against the
        // same order.
        ASSERT_TRUE(RegistryKey::create(std::u16string(u"Software\\K2\\Group\\Subsets\\") + name));
    }
    const std::u16string expected[] = {u"Arvel", u"bexil", u"cordane", u"Tavrex"};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(key->subkeyAt(i), expected[i]);
        auto value = key->valueAt(i);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->name, expected[i]);
        EXPECT_EQ(value->type(), RegistryType::String);
    }
    // Index 4 is one past the last of four entries, and SIZE_MAX is the largest index there can
    // be. Both answer nothing.
    EXPECT_FALSE(key->subkeyAt(4));
    EXPECT_FALSE(key->valueAt(4));
    EXPECT_FALSE(key->valueAt(SIZE_MAX));
    EXPECT_EQ(key->subkeys().size(), 4u);
}

// deleteTree, given in other case, removes the key, its nested subkeys and their values.
// TavrexPlus only begins with the deleted key's name and keeps its value, so deletion follows
// whole path parts.
TEST(Registry, DeleteTreeRemovesSubkeysAndValuesAndStaleHandlesFail) {
    TempDevice device;
    auto product = RegistryKey::create(u"Software\\K2\\Tavrex");
    auto preferences = RegistryKey::create(u"Software\\K2\\Tavrex\\Preferences\\Deep");
    auto neighbour = RegistryKey::create(u"Software\\K2\\TavrexPlus");
    ASSERT_TRUE(product && preferences && neighbour);
    ASSERT_TRUE(preferences->setDword(u"Cat Window Width", 10));
    ASSERT_TRUE(neighbour->setDword(u"Kept", 1));

    EXPECT_TRUE(RegistryKey::deleteTree(u"software\\k2\\TAVREX"));
    EXPECT_FALSE(RegistryKey::open(u"Software\\K2\\Tavrex"));
    EXPECT_FALSE(RegistryKey::open(u"Software\\K2\\Tavrex\\Preferences\\Deep"));
    EXPECT_EQ(RegistryKey::open(u"Software\\K2\\TavrexPlus")->queryDword(u"Kept"), 1u);

    // A handle to a deleted key writes nothing, even once the key is made again.
    EXPECT_FALSE(preferences->setDword(u"Cat Window Width", 30));
    // The old handle fails before and after the key is made again, and the new key never gets its
    // value. A handle stays tied to the key it opened, not to the path.
    auto remade = RegistryKey::create(u"Software\\K2\\Tavrex\\Preferences\\Deep");
    ASSERT_TRUE(remade);
    EXPECT_FALSE(remade->query(u"Cat Window Width"));
    EXPECT_FALSE(preferences->setDword(u"Cat Window Width", 30));
    EXPECT_FALSE(remade->query(u"Cat Window Width"));

    // A missing key and an empty path both fail. After the empty path, Software\K2 still opens.
    EXPECT_FALSE(RegistryKey::deleteTree(u"Software\\K2\\Missing"));
    EXPECT_FALSE(RegistryKey::deleteTree(u""));
    EXPECT_TRUE(RegistryKey::open(u"Software\\K2"));
}

// While the second TempDevice lives, its registry does not show the first device's key.
TEST(Registry, EachDeviceHasItsOwnRegistry) {
    TempDevice first;
    ASSERT_TRUE(RegistryKey::create(u"Software\\K2\\Tavrex"));
    {
        TempDevice second;
        EXPECT_FALSE(RegistryKey::open(u"Software\\K2\\Tavrex"));
        ASSERT_TRUE(RegistryKey::create(u"Software\\K2\\Cordane"));
    }
    // The first device is made current again explicitly, so the checks below read its registry.
    // Cordane, written on the second device, is absent there.
    platform::Device::setCurrent(*platform::Device::locate(first.root()));
    EXPECT_TRUE(RegistryKey::open(u"Software\\K2\\Tavrex"));
    EXPECT_FALSE(RegistryKey::open(u"Software\\K2\\Cordane"));
}

namespace {

// Each writer writes this many values, and the final count expects twice as many.
constexpr int kValuesPerWriter = 300;

// For example, valueName('A', 12) is u"A-12", so the two writers' names never collide.
std::u16string valueName(char writer, int number) {
    return std::u16string(1, char16_t(writer)) + u"-" + fromUtf8(std::to_string(number));
}

// Answers false at the first value that is missing or holds a number other than its index.
bool hasAllValuesOf(const RegistryKey& key, char writer) {
    for (int i = 0; i < kValuesPerWriter; ++i) {
        if (key.queryDword(valueName(writer, i)) != uint32_t(i))
            return false;
    }
    return true;
}

// A writer process: waits for the start, creates the key (with its parents)
// and writes its values one by one, reports that it is done, waits until the
// other writer is done too and checks that it sees both writers' values.
[[noreturn]] void runWriter(char writer, char other, int startFd, int doneFd, int checkFd) {
    // Blocks until the parent writes to the start pipe. Each child takes one byte of the two the
    // parent writes.
    char signal = 0;
    if (read(startFd, &signal, 1) != 1)
        _exit(2);
    bool wrote = true;
    for (int i = 0; i < kValuesPerWriter; ++i) {
        // Each write goes through create, which may race with the other writer creating the same
        // key. Because wrote comes last in the chain, setDword still runs after an earlier
        // failure, and the failure is kept.
        auto key = RegistryKey::create(u"Software\\Race\\Shared");
        wrote = key && key->setDword(valueName(writer, i), i) && wrote;
    }
    // The done byte tells the parent this writer is finished. The check read waits until both are,
    // so the other writer's values are all written before the check below.
    if (write(doneFd, "d", 1) != 1 || read(checkFd, &signal, 1) != 1)
        _exit(2);
    auto key = RegistryKey::open(u"software\\race\\shared");
    // Exits 0 only if every own write succeeded and both writers' values are visible. _exit ends
    // the child without running the test framework's exit handlers.
    _exit(wrote && key && hasAllValuesOf(*key, writer) && hasAllValuesOf(*key, other) ? 0 : 1);
}

} // namespace

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    TempDevice device;
    // This process holds a connection before forking; the writers must not use it.
    ASSERT_TRUE(RegistryKey::create(u"Software"));
    // start releases both writers together, done collects their finish, and check lets them
    // verify.
    int start[2], done[2], check[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(check), 0);
    const char writers[] = {'A', 'B'};
    pid_t children[2] = {};
    for (int i = 0; i < 2; ++i) {
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        // runWriter never returns, so a child never continues the loop or the test body.
        if (children[i] == 0)
            runWriter(writers[i], writers[1 - i], start[0], done[1], check[0]);
    }
    // Two bytes, one for each child's one-byte read.
    ASSERT_EQ(write(start[1], "ss", 2), 2);
    char signals[2];
    // read may return fewer bytes than asked or -1. Clamping to 0 counts a failure as no progress,
    // and the loop runs until both done bytes have arrived.
    for (int got = 0; got < 2;)
        got += std::max<ssize_t>(0, read(done[0], signals + got, 2 - got));
    // Sent only once both writers are done, so neither checks while the other is still writing.
    ASSERT_EQ(write(check[1], "cc", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a writer lost a write or missed the other's";
    }
    for (int fd : {start[0], start[1], done[0], done[1], check[0], check[1]})
        close(fd);

    auto key = RegistryKey::open(u"Software\\Race\\Shared");
    ASSERT_TRUE(key);
    // Exactly 600 values exist, so no write was lost and none was duplicated.
    EXPECT_EQ(key->values().size(), size_t(2 * kValuesPerWriter));
    EXPECT_TRUE(hasAllValuesOf(*key, 'A'));
    EXPECT_TRUE(hasAllValuesOf(*key, 'B'));
    // Race has one subkey, so the concurrent creates made Shared only once.
    EXPECT_EQ(RegistryKey::open(u"Software\\Race")->subkeys().size(), 1u);
}
