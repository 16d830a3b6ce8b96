/*
 * Checks how the sandbox's mobile ads answer load requests, cover the game and report events. A
 * TestRuntime boots with optional JSON settings and steps time, and SandboxMobileAds::Current()
 * serves the ads under test. Loads answer through callbacks or events only after simulated time
 * has run, so the tests request, step and then look. Full-screen ads share one SandboxAdScreen,
 * which links showing an ad to the pause notices a component gets.
 */
#include "platform/sdk/sandbox/SandboxMobileAds.h"

#include <gtest/gtest.h>

#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "support/TestRuntime.h"

namespace hr::mobileads {
namespace {

using nlohmann::json;

// Records the pause notices the game gets.
struct PauseProbe : Component {
    // In arrival order, true for a pause and false for a resume, so one ad shown and closed leaves
    // {true, false}.
    std::vector<bool> notices;
    void OnApplicationPause(bool paused) override { notices.push_back(paused); }
};

TEST(SandboxMobileAds, OutcomesPlayInOrderThenFillDecidesAfterTheLoadDelay) {
    hrtest::TestRuntime t(json{
        {"sandbox",
         {{"mobileAds",
           {{"rewarded",
             {{"fill", false}, {"loadSeconds", 2.0}, {"outcomes", {"fill", "fail", "fill"}}}}}}}}});
    SandboxMobileAds& sdk = *SandboxMobileAds::Current();
    std::vector<std::string> results;
    // Five loads meet three listed outcomes: the first three take fill, fail, fill in turn, and
    // the last two fall back to "fill": false.
    for (int i = 0; i < 5; ++i)
        sdk.LoadRewardedAd("unit", {},
                           [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
                               // Exactly one of ad and error may be set; both or neither fails
                               // here.
                               EXPECT_NE(ad == nullptr, !e.has_value());
                               results.push_back(ad ? "fill" : e->message);
                           });
    // Just short of the 2.0 configured seconds nothing may have answered; the next 0.2 pass the
    // mark at 2.1.
    t.RunSeconds(1.9);
    EXPECT_TRUE(results.empty());
    t.RunSeconds(0.2);
    EXPECT_EQ(results,
              (std::vector<std::string>{"fill", "No fill.", "fill", "No fill.", "No fill."}));
}

TEST(SandboxMobileAds, RewardedAdCoversTheGameAndRewardsBeforeItCloses) {
    hrtest::TestRuntime t(json{{"sandbox", {{"adSeconds", 3}}}});
    auto& probe = t.rt().CreateObject("Probe").AddComponent<PauseProbe>();
    SandboxMobileAds& sdk = *SandboxMobileAds::Current();
    std::shared_ptr<RewardedAd> ad;
    sdk.LoadRewardedAd("unit", {}, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) {
        ad = std::move(a);
    });
    t.RunSeconds(2);
    ASSERT_TRUE(ad && ad->CanShowAd());
    std::vector<std::string> order;
    // Subscribed before Show, so that the opening is caught as well.
    ad->OnAdFullScreenContentOpened.Subscribe([&] { order.push_back("opened"); });
    ad->OnAdFullScreenContentClosed.Subscribe([&] { order.push_back("closed"); });
    ad->Show([&] { order.push_back("reward"); });
    // An ad can be shown once: Show uses it up at once, before any frame runs.
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_EQ(SandboxAdScreen::Get().Covering(), SandboxAdKind::Rewarded);
    t.RunSeconds(3.1);  // the ad ends by itself, watched to the end
    EXPECT_EQ(SandboxAdScreen::Get().Covering(), SandboxAdKind::None);
    EXPECT_EQ(order, (std::vector<std::string>{"opened", "reward", "closed"}));
    EXPECT_EQ(probe.notices, (std::vector<bool>{true, false}));
}

TEST(SandboxMobileAds, SecondFullScreenAdFailsToPresentAndStaysShowable) {
    hrtest::TestRuntime t;
    SandboxMobileAds& sdk = *SandboxMobileAds::Current();
    std::shared_ptr<InterstitialAd> first, second;
    sdk.LoadInterstitialAd("a", {}, [&](auto ad, auto) { first = ad; });
    sdk.LoadInterstitialAd("b", {}, [&](auto ad, auto) { second = ad; });
    t.RunSeconds(1.1);
    ASSERT_TRUE(first && second);
    std::string failure;
    second->OnAdFullScreenContentFailed.Subscribe([&](const AdError& e) { failure = e.message; });
    first->Show();
    // The first ad still holds the screen, so this Show must fail without using up the second ad.
    second->Show();
    SandboxAdScreen::Get().Close();
    t.RunFrames(2);
    EXPECT_EQ(failure, "Another full-screen ad is showing.");
    EXPECT_TRUE(second->CanShowAd());
}

TEST(SandboxMobileAds, DroppedAdsAndViewsHearNothingMore) {
    hrtest::TestRuntime t;
    SandboxMobileAds& sdk = *SandboxMobileAds::Current();
    int loaded = 0;
    auto view = sdk.CreateBannerView("unit", AdSize::Banner(), AdPosition::Bottom);
    view->OnBannerAdLoaded.Subscribe([&] { ++loaded; });
    view->LoadAd({});
    // Drops the test's only reference while the load is still pending. The second that follows is
    // long enough for a banner to answer, as the bad-outcome test below relies on.
    view.reset();
    t.RunSeconds(1);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(sdk.Banners().empty());
}

TEST(SandboxMobileAds, BadOutcomeEntryIsNamedAndFails) {
    // "maybe" is neither outcome the sandbox knows, so the load fails like a "fail" entry and the
    // log names the setting by its full path.
    hrtest::TestRuntime t(
        json{{"sandbox", {{"mobileAds", {{"banner", {{"outcomes", {"maybe"}}}}}}}}});
    SandboxMobileAds& sdk = *SandboxMobileAds::Current();
    std::string error;
    auto view = sdk.CreateBannerView("unit", AdSize::Banner(), AdPosition::Top);
    view->OnBannerAdLoadFailed.Subscribe([&](const AdError& e) { error = e.message; });
    view->LoadAd({});
    t.RunSeconds(1);
    EXPECT_EQ(error, "No fill.");
    EXPECT_TRUE(t.log().Contains("sandbox.mobileAds.banner.outcomes holds \"maybe\""));
}

}  // namespace
}  // namespace hr::mobileads
