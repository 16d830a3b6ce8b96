// The window's frame figures: frames a second and the 99th percentile over the last 600
// frames, older frames forgotten.
#include <gtest/gtest.h>

#include "desktop/FrameStats.h"

namespace {

TEST(FrameStats, PercentileAndRateOverTheLastFrames) {
    hr::desktop::FrameStats stats;
    EXPECT_EQ(stats.Fps(), 0);
    EXPECT_EQ(stats.PercentileMs(99), 0);
    // 594 frames of 10 ms and 6 of 40 ms: 1 % of 600 is 6, so the 99th percentile is 10 ms;
    // a seventh slow frame pushes it to 40 ms.
    for (int i = 0; i < 594; ++i)
        stats.Add(10);
    for (int i = 0; i < 6; ++i)
        stats.Add(40);
    EXPECT_EQ(stats.PercentileMs(99), 10);
    EXPECT_NEAR(stats.Fps(), 600 * 1000.0 / (594 * 10 + 6 * 40), 1e-9);
    stats.Add(40);  // replaces the oldest 10 ms frame
    EXPECT_EQ(stats.Count(), 600u);
    EXPECT_EQ(stats.PercentileMs(99), 40);
    // Six hundred fast frames later the slow ones are forgotten.
    for (int i = 0; i < 600; ++i)
        stats.Add(5);
    EXPECT_EQ(stats.PercentileMs(99), 5);
    EXPECT_NEAR(stats.Fps(), 200, 1e-9);
}

}  // namespace
