#include <gtest/gtest.h>

#include <memory>

#include "support/TestRuntime.h"

namespace {

// A wait whose condition owns a reference: stopping the routine while it waits, or letting
// the wait end, releases the reference exactly once (a double release shows in the sanitizer
// build; Routine.h refuses the temporary form that GCC 12 destroys twice).
struct Waiter : hr::Component {
    bool release = false;
    hr::Routine Run(std::weak_ptr<int> watch) {
        const auto done = [this, watch] { return release && !watch.expired(); };
        co_await hr::WaitUntil(done);
    }
};

TEST(RoutineCapture, ConditionThatOwnsAReferenceIsReleasedOnce) {
    for (const bool stopEarly : {true, false}) {
        hrtest::TestRuntime t;
        auto& w = t.rt().CreateObject("W").AddComponent<Waiter>();
        auto owner = std::make_shared<int>(7);
        w.StartRoutine(w.Run(owner));
        t.RunFrames(2);
        if (stopEarly) {
            w.StopAllRoutines();
        } else {
            w.release = true;
            t.RunFrames(2);
        }
        EXPECT_EQ(t.rt().RoutineCount(), 0);
        EXPECT_EQ(owner.use_count(), 1);
        owner.reset();
    }
}

}  // namespace
