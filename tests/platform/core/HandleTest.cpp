// Handles: a stale one stays empty however its target's slot, or its memory, is used again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

class Marker : public hr::Component {};

TEST(Handles, StaleHandlesStayEmptyWhenTheirSlotsAreUsedAgain) {
    hrtest::TestRuntime t;
    std::vector<hr::Handle<hr::GameObject>> objects;
    std::vector<hr::Handle<Marker>> markers;
    for (int i = 0; i < 8; ++i) {
        hr::GameObject& o = t.rt().CreateObject("Gone");
        objects.emplace_back(&o);
        markers.emplace_back(&o.AddComponent<Marker>());
    }
    for (const auto& h : objects)
        t.rt().DestroyImmediate(*h);
    // New things take the freed slots (and, as often as not, the freed memory).
    std::vector<hr::Handle<Marker>> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.emplace_back(&t.rt().CreateObject("New").AddComponent<Marker>());
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_FALSE(objects[i]) << i;
        EXPECT_EQ(markers[i].Get(), nullptr) << i;
        EXPECT_THROW(markers[i].Ref(), hr::EmptyHandleError) << i;
        EXPECT_TRUE(fresh[i]) << i;
    }
    const hr::Handle<hr::Component> widened = fresh[0];
    EXPECT_EQ(widened.Get(), fresh[0].Get());
}

TEST(Handles, ALifetimeEndedEarlyFreesItsSlotOnce) {
    // Ended by hand, then destroyed after another lifetime took the slot: the other one's
    // handles must not read as ended, and no third lifetime may share its slot.
    auto early = std::make_unique<hr::Lifetime>();
    early->End();
    hr::Lifetime taker;
    const hr::LifetimeTag watched = taker.Watch();
    early.reset();
    hr::Lifetime third;
    EXPECT_TRUE(watched.Alive());
    EXPECT_TRUE(third.Watch().Alive());
    third.End();
    EXPECT_TRUE(watched.Alive()) << "the third lifetime shared the taker's slot";
    EXPECT_FALSE(third.Watch().Alive());
}

}  // namespace
