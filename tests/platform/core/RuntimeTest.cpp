/*
 * Checks that a component added between frames gets one update in each of the next three frames.
 */
#include <gtest/gtest.h>

#include "support/TestRuntime.h"

namespace {

struct Counter : hr::Component {
    int updates = 0;
    void Update() override { ++updates; }
};

TEST(Runtime, UpdatesStartTheFrameAfterCreation) {
    hrtest::TestRuntime t;
    auto& c = t.rt().CreateObject("A").AddComponent<Counter>();
    t.RunFrames(3);
    EXPECT_EQ(c.updates, 3);
}

}  // namespace
