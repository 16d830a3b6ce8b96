/*
 * Runs the screen fader inside a live runtime and checks the alpha, the visibility and the
 * callback moments of its image. Fixture tests begin in scene "A" after one frame, by which time
 * ScreenFader::Instance is set, and reach the image through it. They start a fade, advance the
 * clock with RunSeconds and read the image between steps. The last two tests change scenes
 * instead, to check which fader remains.
 */
#include "shell/ScreenFader.h"

#include <gtest/gtest.h>

#include "scenes/PersistentObjects.h"
#include "support/TestRuntime.h"

namespace {

// Scenes "A" and "B", each with a fader canvas built as the game builds it.
struct FaderFixture : ::testing::Test {
    hrtest::TestRuntime t{nlohmann::json::object()};
    void SetUp() override {
        t.rt().RegisterScene("A", [](hr::Scene& s) { BuildScreenFader(s); });
        t.rt().RegisterScene("B", [](hr::Scene& s) { BuildScreenFader(s); });
        t.rt().LoadScene("A");
        t.RunFrames(1);
        ASSERT_TRUE(ScreenFader::Instance);
    }
    hr::Image& image() { return *ScreenFader::Instance->image(); }
};

TEST_F(FaderFixture, FadeOutDrawsOpaqueAtOnceThenUncoversAndHides) {
    EXPECT_FALSE(image().enabled());  // not drawn until a fade starts
    bool imageHiddenBeforeCallback = false;
    int ends = 0;
    ScreenFader::Instance->DoFade(
        1, 0, 1,
        [&] {
            // Sampled inside the callback, so it proves that the image is already off when the
            // callback runs, not merely by the end of the frame.
            imageHiddenBeforeCallback = !image().enabled();
            ++ends;
        },
        true);
    EXPECT_TRUE(image().enabled());
    EXPECT_FLOAT_EQ(image().color.a, 1);
    EXPECT_EQ(image().color.r, 0);  // the scene's colour stays
    t.RunSeconds(0.5);
    EXPECT_GT(image().color.a, 0);
    EXPECT_LT(image().color.a, 1);
    t.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(image().color.a, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(imageHiddenBeforeCallback);
}

TEST_F(FaderFixture, FadeInKeepsTheImageDrawnWithoutTheFlag) {
    ScreenFader::Instance->FadeIn(0.5, nullptr, false);
    t.RunSeconds(1);
    EXPECT_TRUE(image().enabled());
    EXPECT_FLOAT_EQ(image().color.a, 1);
}

TEST_F(FaderFixture, FadeInOutCoversRunsTheMiddleActionHoldsAndUncovers) {
    double a = -1, b = -1;
    bool coveredAtA = false, hiddenAtB = false;
    const double start = hr::Time::RealTime();
    // The 2 s are split into two fades around the hold: cover from 0 to 1.0 s, middle action at
    // 1.0, hold until 1.5, uncover until 2.5.
    ScreenFader::Instance->FadeInOut(
        2, 0.5,
        [&] {
            a = hr::Time::RealTime() - start;
            coveredAtA = image().color.a == 1 && image().enabled();
        },
        [&] {
            b = hr::Time::RealTime() - start;
            hiddenAtB = !image().enabled();
        });
    t.RunSeconds(1.4);
    EXPECT_NEAR(a, 1.0, 0.02);
    EXPECT_TRUE(coveredAtA);
    EXPECT_FLOAT_EQ(image().color.a, 1);  // held
    t.RunSeconds(1.2);
    EXPECT_NEAR(b, 2.5, 0.04);
    EXPECT_TRUE(hiddenAtB);
}

TEST_F(FaderFixture, TwoFadesAtOnceBothComplete) {
    int ends = 0;
    // This fade runs from 0 to 1 s, the next from 0.3 to 0.5 s. The shorter one must neither
    // cancel the longer one nor swallow its callback.
    ScreenFader::Instance->DoFade(
        1, 0, 1, [&] { ++ends; }, true);
    t.RunSeconds(0.3);
    ScreenFader::Instance->DoFade(
        0, 1, 0.2, [&] { ++ends; }, false);
    t.RunSeconds(1);
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(image().enabled());  // the longer fade ends last and hides it
}

TEST_F(FaderFixture, OneFaderSurvivesAndASecondOneRemovesItsCanvas) {
    ScreenFader* first = ScreenFader::Instance.Get();
    t.rt().LoadScene("B");
    t.RunFrames(2);
    EXPECT_EQ(ScreenFader::Instance.Get(), first);
    EXPECT_EQ(t.rt().FindObjectsOfType<ScreenFader>().size(), 1u);
    // The scene is read from the fader's parent, so the canvas object above it must have moved to
    // the survivors too.
    EXPECT_EQ(first->gameObject().parent()->scene(), &t.rt().Survivors());
}

TEST(ScreenFader, NonPersistentFaderDiesWithItsSceneAndTheNextTakesOver) {
    hrtest::TestRuntime t(nlohmann::json{{"ScreenFader", {{"isPersistant", false}}}});
    t.rt().RegisterScene("A", [](hr::Scene& s) { BuildScreenFader(s); });
    t.rt().RegisterScene("Empty", [](hr::Scene&) {});
    t.rt().LoadScene("A");
    t.RunFrames(1);
    ASSERT_TRUE(ScreenFader::Instance);
    // "Empty" builds no fader, so nothing can refill Instance before it is checked.
    t.rt().LoadScene("Empty");
    t.RunFrames(1);
    EXPECT_FALSE(ScreenFader::Instance);
    t.rt().LoadScene("A");
    t.RunFrames(1);
    EXPECT_TRUE(ScreenFader::Instance);
}

}  // namespace
