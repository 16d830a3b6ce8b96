// The fog of the rendering settings: per runtime, refused when not a colour.
#include <gtest/gtest.h>

#include <limits>

#include "platform/render/RenderSettings.h"
#include "support/TestRuntime.h"

namespace {

using hr::Color;
using hr::RenderSettings;

// The settings are reached through static calls without naming a runtime, so the test runtime must
// exist before the first of them.
TEST(RenderSettings, FogColourBelongsToTheRuntime) {
    hrtest::TestRuntime t;
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor({0.2f, 0.3f, 0.4f, 1});
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogColor(), (Color{0.2f, 0.3f, 0.4f, 1}));

    // One component that is not a number refuses the whole colour: the previous one stays and one
    // error is logged.
    RenderSettings::SetFogColor({std::numeric_limits<float>::quiet_NaN(), 0, 0, 1});
    EXPECT_EQ(RenderSettings::fogColor(), (Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    // Finite values are clamped per component instead: 1.5 becomes 1, -1 becomes 0, 0.5 stays and
    // alpha 2 becomes 1.
    RenderSettings::SetFogColor({1.5f, -1, 0.5f, 2});
    EXPECT_EQ(RenderSettings::fogColor(), (Color{1, 0, 0.5f, 1}))
        << "components are kept within 0..1";

    // Booting again on the same fixture must bring back the defaults, not the values set above.
    t.Boot();
    EXPECT_FALSE(RenderSettings::fog()) << "a fresh runtime starts without fog";
    EXPECT_EQ(RenderSettings::fogColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
}

}  // namespace
