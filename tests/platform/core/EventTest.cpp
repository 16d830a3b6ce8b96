// Listener lists and class-wide events.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Event.h"

namespace {

TEST(Event, ListenersRunInOrderUntilRemoved) {
    hr::Event<int> e;
    std::string got;
    e.AddListener([&](int v) { got += 'a' + std::to_string(v); });
    e.AddListener([&](int v) { got += 'b' + std::to_string(v); });
    e.Invoke(1);
    EXPECT_EQ(got, "a1b1");
    e.RemoveAllListeners();
    e.Invoke(2);
    EXPECT_EQ(got, "a1b1");
    EXPECT_EQ(e.ListenerCount(), 0);
}

// What a listener changes in the list applies from the next invocation on.
TEST(Event, ChangesMadeByAListenerTakeEffectNextTime) {
    // The first listener empties the list it is being called from and adds a new one. The second
    // listener still runs in that round, so first reaches 2 while added stays 0; the next round
    // calls only the new listener.
    hr::Event<> e;
    int added = 0, first = 0;
    e.AddListener([&] {
        ++first;
        e.RemoveAllListeners();
        e.AddListener([&] { ++added; });
    });
    e.AddListener([&] { ++first; });
    e.Invoke();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(added, 0);
    e.Invoke();
    EXPECT_EQ(added, 1);
}

// Each Subscription removes just its own subscriber and tests as true while it is handed out.
// Removing one twice is harmless and leaves the other in place.
TEST(Signal, SubscribersAreRemovedOneByOne) {
    hr::Signal<const std::string&> s;
    std::string got;
    const hr::Subscription a = s.Subscribe([&](const std::string& v) { got += "a:" + v + " "; });
    const hr::Subscription b = s.Subscribe([&](const std::string& v) { got += "b:" + v + " "; });
    EXPECT_TRUE(a && b);
    EXPECT_EQ(s.SubscriberCount(), 2);
    s.Invoke("x");
    s.Unsubscribe(a);
    s.Invoke("y");
    s.Unsubscribe(a);  // again: nothing
    EXPECT_EQ(got, "a:x b:x b:y ");
    s.Unsubscribe(b);
    EXPECT_TRUE(s.Empty());
}

// A subscriber may unsubscribe itself while the signal runs.
TEST(Signal, SelfRemovalDuringInvoke) {
    hr::Signal<> s;
    int once = 0, always = 0;
    // Declared ahead of Subscribe because the lambda reads it by reference, and it gets its value
    // only afterwards.
    hr::Subscription self;
    self = s.Subscribe([&] {
        ++once;
        s.Unsubscribe(self);
    });
    // Comes after the one that removes itself, so it would miss a round if the removal shifted the
    // list.
    s.Subscribe([&] { ++always; });
    s.Invoke();
    s.Invoke();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 2);
}

}  // namespace
