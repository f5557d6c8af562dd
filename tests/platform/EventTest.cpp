// Events: manual-reset events of a process, named events that other
// processes reach, and the device's wake-up notification.

#include "platform/Event.h"

#include "ForkedChild.h"
#include "support/TempDevice.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;
using testing_support::ForkedChild;

namespace {

// Each test constructs its own TempDevice as m_device, so whatever that object sets up lasts
// exactly as long as the test; no test here reads m_device directly.
class EventTest : public testing::Test {
protected:
    testing_support::TempDevice m_device;
};

TEST_F(EventTest, EventsStaySetUntilResetAndWaitingReportsTheFirstSetOne) {
    Event first, second;
    // A zero timeout only polls: -1 means none of the listed events is set.
    EXPECT_EQ(waitForAny({&first, &second}, 0ms), -1);
    second.set();
    // Setting an already set event is harmless; the wait below still reports 1, the position of
    // second in the list.
    second.set();
    EXPECT_EQ(waitForAny({&first, &second}, 0ms), 1);
    EXPECT_EQ(waitForAny({&first, &second}, 0ms), 1) << "waiting does not reset";
    first.set();
    // With both events set, the lower position wins, so first at position 0 is reported even
    // though second was set earlier; no timeout is passed, and the call still returns because
    // first is already set.
    EXPECT_EQ(waitForAny({&first, &second}), 0);
    first.reset();
    second.reset();
    // After both resets a 10 ms wait times out with -1, so reset clears what set() left.
    EXPECT_EQ(waitForAny({&first, &second}, 10ms), -1);

    // The moved-to object is usable on its own: setting it makes it report position 0.
    Event moved = std::move(first);
    moved.set();
    EXPECT_EQ(waitForAny({&moved}, 0ms), 0);
}

TEST_F(EventTest, NamedEventIsSharedByNameAcrossProcesses) {
    // signal on a name that no process has created reports false; it does not create the event.
    EXPECT_FALSE(NamedEvent::signal(u"Nobody_Holds_This")) << "no process holds it";

    auto event = NamedEvent::create(u"Tavrex_Wakeup");
    ASSERT_TRUE(event.has_value());
    // A second create of the same name also succeeds; the checks after the signal show both
    // holders share one state.
    auto sameName = NamedEvent::create(u"Tavrex_Wakeup");
    ASSERT_TRUE(sameName.has_value());
    // The test expects a name with slashes, dots and a backslash to be accepted, not refused.
    auto otherName = NamedEvent::create(u"Other/..\\Name");
    ASSERT_TRUE(otherName.has_value()) << "any name makes a safe file name";

    // The child knows the event only by name, and its exit code is 0 only when signal found a
    // holder; wait() returns -1 if the child has not ended in time.
    ForkedChild signaller([] { return NamedEvent::signal(u"Tavrex_Wakeup") ? 0 : 1; });
    ASSERT_EQ(signaller.wait(), 0);
    // otherName is listed first but stays unset, so 1, the position of event, is reported.
    EXPECT_EQ(waitForAny({&*otherName, &*event}, 10s), 1);
    EXPECT_EQ(waitForAny({&*sameName}, 0ms), 0) << "both holders see one state";
    event->reset();
    // A reset through one holder clears the state seen through the other, so neither is reported.
    EXPECT_EQ(waitForAny({&*sameName, &*event}, 10ms), -1);
    // An empty name is refused.
    EXPECT_FALSE(NamedEvent::create(u"").has_value());
}

TEST_F(EventTest, WakeupSignalsEveryRegisteredEventThatSomeProcessHolds) {
    const std::u16string prefix = u"\\\\.\\Notifications\\NamedEvents\\";
    // Only paths under the notifications prefix are accepted for registration.
    EXPECT_FALSE(registerWakeupNotification(u"\\\\.\\Elsewhere\\Tavrex_Wakeup"));
    ASSERT_TRUE(registerWakeupNotification(prefix + u"Tavrex_Wakeup"));
    ASSERT_TRUE(registerWakeupNotification(prefix + u"Ravelle_Wakeup"));
    // Unheld_Wakeup is registered, but no process creates an event of that name.
    ASSERT_TRUE(registerWakeupNotification(prefix + u"Unheld_Wakeup"));

    // The pipe orders the two processes: the parent reads its byte only after the watcher has
    // created its event, so signalWakeup cannot run before the watcher holds Tavrex_Wakeup.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ForkedChild watcher([&] {
        auto event = NamedEvent::create(u"Tavrex_Wakeup");
        ::write(ready[1], "r", 1);
        return event && waitForAny({&*event}, 20s) == 0 ? 0 : 1;
    });
    char byte;
    // Blocks until the watcher writes its ready byte.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    auto ravelle = NamedEvent::create(u"Ravelle_Wakeup");

    // 2 counts Tavrex_Wakeup, held by the watcher, and Ravelle_Wakeup, held here.
    EXPECT_EQ(signalWakeup(), 2) << "the unheld registration signals nothing";
    // The watcher exits 0 only if its wait saw its event set within 20 s.
    EXPECT_EQ(watcher.wait(), 0);
    EXPECT_EQ(waitForAny({&*ravelle}, 0ms), 0);

    EXPECT_TRUE(clearWakeupNotification(prefix + u"Ravelle_Wakeup"));
    // Clearing a registration that is already cleared reports false.
    EXPECT_FALSE(clearWakeupNotification(prefix + u"Ravelle_Wakeup"));
    ravelle->reset();
    // Tavrex_Wakeup is still registered, but its only holder, the watcher, has exited;
    // Ravelle_Wakeup is cleared; so nothing is signalled and the reset event stays unset.
    EXPECT_EQ(signalWakeup(), 0);
    EXPECT_EQ(waitForAny({&*ravelle}, 0ms), -1);
}

} // namespace
