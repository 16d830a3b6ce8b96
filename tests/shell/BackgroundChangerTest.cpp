/*
 * Checks the background slideshow and the gameplay loading screen against simulated time. The
 * slideshow cross-fades between two images that swap roles after each change, so the tests read
 * colours, sprites and the current index at moments before, during and after a fade. Its fields
 * have to be set before its object becomes active, which the fixture's Start takes care of. The
 * loading screen test makes a scene load last one second and compares the bar and its text with
 * that progress.
 */
#include "shell/BackgroundChanger.h"

#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "shell/GameplayLoadingScreen.h"
#include "shell/MenuLoadingScreen.h"
#include "support/TestRuntime.h"

namespace {

struct SlideshowFixture : ::testing::Test {
    hrtest::TestRuntime t;
    hr::GameObject& bg = t.rt().CreateObject("Background");
    hr::Image& a = bg.CreateChild("BgA").AddComponent<hr::Image>();
    hr::Image& b = bg.CreateChild("BgB").AddComponent<hr::Image>();
    BackgroundChanger* changer = nullptr;

    // The object is inactive while the component is added and filled in, because activation starts
    // the slideshow. Added to an active object, it would start without images or pictures.
    void Start(std::vector<hr::Sprite> sprites) {
        bg.SetActive(false);
        changer = &bg.AddComponent<BackgroundChanger>();
        changer->currentImage = &a;
        changer->nextImage = &b;
        changer->bgSprites = std::move(sprites);
        bg.SetActive(true);
    }
};

TEST_F(SlideshowFixture, OnePictureCrossFadesIntoItselfEveryDelayPlusFade) {
    Start({{"Only"}});
    EXPECT_EQ(a.sprite.name, "Only");
    EXPECT_EQ(a.color, hr::Color::White());
    EXPECT_EQ(b.color.a, 0);
    hr::Time::SetTimeScale(0);  // the slideshow runs in real time
    t.RunSeconds(1.9);
    EXPECT_EQ(b.color.a, 0);
    t.RunSeconds(0.5);  // mid-fade
    EXPECT_GT(b.color.a, 0);
    EXPECT_LT(a.color.a, 1);
    EXPECT_EQ(b.sprite.name, "Only");
    t.RunSeconds(0.45);  // 2.85 s: first change done, roles swapped
    EXPECT_EQ(a.color.a, 0);
    EXPECT_EQ(b.color.a, 1);
    // With one picture both images show the same sprite, so only the swapped pointer and the
    // alphas reveal that a change took place.
    EXPECT_EQ(changer->currentImage.Get(), &b);
    t.RunSeconds(2.8);  // 5.65 s: the second change is done as well
    EXPECT_EQ(a.color.a, 1);
    EXPECT_EQ(changer->CurrentIndex(), 0);
}

TEST_F(SlideshowFixture, PicturesFollowInOrderAndWrap) {
    Start({{"P0"}, {"P1"}, {"P2"}});
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // Each run is just longer than one delay plus fade, so the samples at 2.82, 5.64, 8.46 and
        // 11.28 s see one change more each time: 1, 2, back to 0, then 1.
        t.RunSeconds(2.82);
        seen.push_back(changer->CurrentIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(changer->currentImage->sprite.name, "P1");
}

TEST_F(SlideshowFixture, DisablingKillsEveryRunningTween) {
    Start({{"P0"}, {"P1"}});
    hr::Image& bar = t.rt().CreateObject("Bar").AddComponent<hr::Image>();
    bar.fillAmount = 0;
    bool barDone = false;
    t.RunSeconds(2.3);  // mid-fade
    // This tween has nothing to do with the slideshow. It is there to show that disabling the
    // slideshow kills the tweens of other objects too, and that a killed tween does not call its
    // completion handler.
    hr::Tweens::FillAmount(bar, 1, 1).OnComplete([&] { barDone = true; });
    t.RunFrames(1);
    bg.SetActive(false);
    EXPECT_EQ(hr::Tweens::ActiveCount(), 0);
    // The fade stops where it was: the alpha must still be this value five seconds later, neither
    // finished nor reset.
    const float fadeA = a.color.a;
    t.RunSeconds(5);
    EXPECT_FALSE(barDone);
    EXPECT_EQ(a.color.a, fadeA);
    bg.SetActive(true);  // starts again at picture 0
    EXPECT_EQ(changer->CurrentIndex(), 0);
    EXPECT_EQ(changer->currentImage->color, hr::Color::White());
}

TEST_F(SlideshowFixture, NoPicturesDoesNothing) {
    Start({});
    t.RunSeconds(5);
    EXPECT_EQ(hr::Tweens::ActiveCount(), 0);
    EXPECT_EQ(t.rt().RoutineCount(), 0);
}

TEST(GameplayLoadingScreen, BarAndTextFollowTheLoadProgress) {
    // A load of one second makes progress equal to elapsed seconds, so 0.45 s should show a bar
    // near 0.45.
    hrtest::TestRuntime t(nlohmann::json{{"runtime", {{"sceneLoadSeconds", 1.0}}}});
    t.rt().RegisterScene("Level", [](hr::Scene&) {});
    t.rt().RegisterScene("Next", [](hr::Scene&) {});
    t.rt().LoadScene("Level");
    t.RunFrames(1);
    hr::GameObject& screen = t.rt().CreateObject("Controller");
    auto& owner = screen.AddComponent<hr::Text>();  // any component can own the routine
    GameplayLoadingScreen loader;
    hr::GameObject& panel = screen.CreateChild("LoadingScreen");
    panel.SetActive(false);
    loader.loadingScreen = &panel;
    auto& bar = screen.CreateChild("Bar").AddComponent<hr::Image>();
    auto& text = screen.CreateChild("Text").AddComponent<hr::Text>();
    loader.loadingBarFg = &bar;
    loader.loadingPercentageText = &text;
    // Starting a load has to set the time scale back to 1, as after a paused game.
    hr::Time::SetTimeScale(0);
    loader.LoadScene(owner, "Next");
    EXPECT_EQ(hr::Time::TimeScale(), 1);
    EXPECT_TRUE(panel.activeSelf());
    t.RunSeconds(0.45);
    EXPECT_NEAR(bar.fillAmount, 0.45, 0.02);
    // The text is compared with the bar's own fill, not a fixed string, so it holds whichever
    // frame the sample lands on.
    EXPECT_EQ(text.text, MenuLoadingScreen::PercentText(bar.fillAmount));
    t.RunSeconds(0.6);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Next");
}

}  // namespace
