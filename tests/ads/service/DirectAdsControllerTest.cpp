/*
 * Exercises DirectAdsController against the sandbox ads SDK, format by format. A load request goes
 * from the adapter to the SDK and finishes 0.2 s later on the runtime's clock, so tests run time
 * forward before asking whether an ad is ready. Results are read from three places: the SDK's
 * record of full-screen requests and banner views, the screen that says which ad covers the game,
 * and the log. Full-screen ads are used up by a show and loaded again after the close, while
 * banner and MREC views stay until destroyed. A derived fixture scripts failing loads to check the
 * retry rules.
 */
#include "ads/service/DirectAdsController.h"

#include <gtest/gtest.h>

#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"
#include "support/TestRuntime.h"

namespace TovrinStudio {
namespace {

namespace ma = hr::mobileads;

// Sandbox settings in which all five formats fill after the same delay. Built as a value so that a
// derived fixture can change single formats before the runtime reads them.
nlohmann::json Formats(double loadSeconds) {
    nlohmann::json f = {{"fill", true}, {"loadSeconds", loadSeconds}};
    return {
        {"sandbox",
         {{"adSeconds", 30},
          {"mobileAds",
           {{"interstitial", f}, {"rewarded", f}, {"appOpen", f}, {"banner", f}, {"mrec", f}}}}}};
}

// An initialised adapter on production-looking ids over the sandbox, loads taking 0.2 s.
class DirectAds : public ::testing::Test {
  protected:
    // The runtime takes its settings at construction, so a different overlay has to come in
    // through this constructor; SetUp would be too late.
    explicit DirectAds(nlohmann::json overlay = Formats(0.2)) : t(overlay) {}
    // Leaves Init to the tests: many check a single load, and the preloads of Init would add
    // requests of their own. The ids differ per format, so a mixed-up unit shows in the request
    // list.
    void SetUp() override {
        ads = std::make_unique<DirectAdsController>();
        ads->isTestMode = false;
        ads->bannerId = "prod-banner";
        ads->interstitialId = "prod-inter";
        ads->rewardedVideoId = "prod-rewarded";
        ads->appOpenAdId = "prod-app-open";
        ads->mrecId = "prod-mrec";
    }
    // Half a second covers the 0.2 s of a load, even for two loads one after the other.
    void InitAndSettle() {
        ads->Init();
        t.RunSeconds(0.5);
    }
    ma::SandboxMobileAds& sdk() { return *ma::SandboxMobileAds::Current(); }
    hr::SandboxAdScreen& screen() { return hr::SandboxAdScreen::Get(); }
    std::vector<std::string> Requests() { return sdk().FullScreenRequests(); }

    hrtest::TestRuntime t;
    // Declared after the runtime and so destroyed before it: the adapter goes while the sandbox
    // still exists.
    std::unique_ptr<DirectAdsController> ads;
};

TEST_F(DirectAds, InitSetsTheSdkOptionsAndPreloadsAppOpenThenInterstitial) {
    InitAndSettle();
    EXPECT_TRUE(t.log().Contains("DirectAdsController Init() Called!"));
    EXPECT_TRUE(t.log().Contains("ADMOB INITIALIZATION SUCCESS..."));
    EXPECT_TRUE(sdk().RaiseAdEventsOnMainThread());
    EXPECT_TRUE(sdk().AppPauseOnFullScreenAd());
    // The exact list also shows that Init does not request a rewarded ad; that format waits for
    // its own load call.
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"appOpen prod-app-open", "interstitial prod-inter"}));
    EXPECT_TRUE(ads->IsInterstitialLoaded());
    EXPECT_TRUE(ads->IsAppOpenAdLoaded());
    EXPECT_FALSE(ads->IsRewardedVideoLoaded());
}

TEST_F(DirectAds, TestModeLoadsTheTestUnitOfEveryFormat) {
    // Must be set before Init, which already makes the first requests. The prod- ids from SetUp
    // stay in place and have to be passed over.
    ads->isTestMode = true;
    InitAndSettle();
    ads->LoadRewardedVideo();
    ads->ShowBanner(0, BannerAdSize::StandardBanner, AdPosition::Top, false);
    ads->ShowMREC(AdPosition::Bottom);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"appOpen mobileads-test/app-open",
                                                    "interstitial mobileads-test/interstitial",
                                                    "rewarded mobileads-test/rewarded"}));
    const auto banners = sdk().Banners();
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0].adUnitId, "mobileads-test/banner");
    EXPECT_EQ(banners[1].adUnitId, "mobileads-test/banner");  // the MREC uses the banner unit
}

TEST_F(DirectAds, BannerRequestsMapSizePositionAndCollapsibleExtra) {
    struct Case {
        BannerAdSize size;
        AdPosition position;
        bool collapsible;
        ma::AdSize networkSize;
        ma::AdPosition networkPosition;
        std::map<std::string, std::string> extras;
    };
    // Large maps to the medium rectangle. The extra follows the vertical half of the position:
    // BottomLeft gives "bottom", TopRight gives "top", and without the flag there is no extra at
    // all. The last case uses values outside both enumerations, which fall back to a standard
    // banner at the top, with "top" as the extra.
    const Case cases[] = {
        {BannerAdSize::LargeBanner,
         AdPosition::BottomLeft,
         true,
         ma::AdSize::MediumRectangle(),
         ma::AdPosition::BottomLeft,
         {{"collapsible", "bottom"}}},
        {BannerAdSize::AdaptiveBanner,
         AdPosition::Top,
         false,
         ma::AdSize::AnchoredAdaptive(1920),
         ma::AdPosition::Top,
         {}},
        {BannerAdSize::StandardBanner,
         AdPosition::TopRight,
         true,
         ma::AdSize::Banner(),
         ma::AdPosition::TopRight,
         {{"collapsible", "top"}}},
        {static_cast<BannerAdSize>(7),
         static_cast<AdPosition>(9),
         true,
         ma::AdSize::Banner(),
         ma::AdPosition::Top,
         {{"collapsible", "top"}}},
    };
    // All cases use banner id 2 on purpose, so that each one also tests replacement.
    for (const Case& c : cases) {
        ads->ShowBanner(2, c.size, c.position, c.collapsible);
        const auto banners = sdk().Banners();
        ASSERT_EQ(banners.size(), 1u);  // each request replaces the placement's view
        EXPECT_EQ(banners[0].size, c.networkSize);
        EXPECT_EQ(banners[0].position, c.networkPosition);
        EXPECT_EQ(banners[0].extras, c.extras);
        // Counted per view, so a fresh view stands at 1 in every round; a reused one would climb
        // to 2, 3 and 4.
        EXPECT_EQ(banners[0].loadRequests, 1);
    }
    EXPECT_TRUE(ads->bannerViews.contains(2));
}

TEST_F(DirectAds, EachBannerIdKeepsItsOwnView) {
    ads->ShowBanner(0, BannerAdSize::StandardBanner, AdPosition::Top, false);
    ads->ShowBanner(1, BannerAdSize::StandardBanner, AdPosition::Bottom, false);
    // Lets both loads finish, as the two loaded messages counted below arrive only then.
    t.RunSeconds(0.5);
    ads->HideBanner(1);
    auto banners = sdk().Banners();
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_TRUE(banners[0].visible);
    EXPECT_FALSE(banners[1].visible);
    EXPECT_EQ(t.log().Count("Banner Loaded event received."), 2);

    // The one-argument call goes by the id alone and keeps an existing view, unlike the
    // four-argument call, which replaces it.
    ads->ShowBanner(1);  // shows the hidden view again, no new load
    banners = sdk().Banners();
    EXPECT_TRUE(banners[1].visible);
    EXPECT_EQ(banners[1].loadRequests, 1);

    ads->DestroyBanner(0);
    banners = sdk().Banners();
    ASSERT_EQ(banners.size(), 1u);
    // Index 0 is now the view of id 1: the list holds living views only, and Bottom proves that
    // the right one was destroyed.
    EXPECT_EQ(banners[0].position, ma::AdPosition::Bottom);
    ads->ShowBanner(0);  // no view any more: a new one is loaded
    EXPECT_EQ(sdk().Banners().size(), 2u);
}

TEST_F(DirectAds, MrecIsOneViewShownWhereItWasCreated) {
    ads->ShowMREC(AdPosition::Top);
    EXPECT_TRUE(t.log().Contains("Showing MREC ad..."));
    ads->HideMREC();
    EXPECT_TRUE(t.log().Contains("Hiding Large Banner ad..."));
    // Asks for Bottom but gets the existing view back at Top: the position counts only when the
    // view is created. To move the MREC, destroy it first.
    ads->ShowMREC(AdPosition::Bottom);
    auto banners = sdk().Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].size, ma::AdSize::MediumRectangle());
    EXPECT_EQ(banners[0].position, ma::AdPosition::Top);
    EXPECT_TRUE(banners[0].visible);
    t.RunSeconds(0.5);
    EXPECT_TRUE(t.log().Contains("MREC Ad Loaded event received."));
    ads->DestroyMREC();
    EXPECT_TRUE(t.log().Contains("Destroying Large Banner ad..."));
    EXPECT_TRUE(sdk().Banners().empty());
    // With no view left this does nothing and logs nothing, so the count stays at 1.
    ads->DestroyMREC();
    EXPECT_EQ(t.log().Count("Destroying Large Banner ad..."), 1);
}

TEST_F(DirectAds, InterstitialShowsWhenReadyAndReloadsAfterClose) {
    ads->ShowInterstitial();  // nothing ready: a load instead
    EXPECT_EQ(screen().Covering(), hr::SandboxAdKind::None);
    t.RunSeconds(0.5);
    ASSERT_TRUE(ads->IsInterstitialLoaded());
    ads->ShowInterstitial();
    EXPECT_EQ(screen().Covering(), hr::SandboxAdKind::Interstitial);
    // The ad counts as used from the moment it is shown, not from its close, so a second show in
    // between would find none ready.
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    screen().Close();
    t.RunFrames(2);
    EXPECT_TRUE(t.log().Contains("Interstitial Closed event received."));
    // One request from the first show that found nothing, one from the reload after the close. The
    // show that succeeded made none.
    EXPECT_EQ(Requests().size(), 2u);
    t.RunSeconds(0.5);
    EXPECT_TRUE(ads->IsInterstitialLoaded());
}

TEST_F(DirectAds, InterstitialThatCannotCoverTheScreenReportsAFailedShow) {
    ads->LoadInterstitial();
    ads->LoadRewardedVideo();
    t.RunSeconds(0.5);
    // The rewarded ad takes the screen first, so the interstitial is loaded and ready but has
    // nowhere to appear.
    ads->ShowRewardedVideo(nullptr);
    ads->ShowInterstitial();
    t.RunFrames(1);
    screen().Close();
    t.RunFrames(2);
    // A failed show is logged with the words "Failed to load"; the reason after the colon tells it
    // from a failed load, which has a message of its own.
    EXPECT_TRUE(
        t.log().Contains("Interstitial Failed to load: Another full-screen ad is showing."));
}

TEST_F(DirectAds, RewardedCallbackRunsOnceAfterTheRewardAndNeverForAShowThatLoadedInstead) {
    int early = 0;
    ads->ShowRewardedVideo([&] { ++early; });  // nothing loaded: a load, the callback is dropped
    t.RunSeconds(0.5);
    ASSERT_TRUE(ads->IsRewardedVideoLoaded());
    EXPECT_EQ(early, 0);

    int rewarded = 0;
    ads->ShowRewardedVideo([&] { ++rewarded; });
    EXPECT_EQ(screen().Covering(), hr::SandboxAdKind::Rewarded);
    // Runs the ad to its end, so the reward is earned. The 0.5 s after it covers both the callback
    // and the 0.2 s reload.
    screen().Finish();
    t.RunSeconds(0.5);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(early, 0);
    EXPECT_TRUE(ads->IsRewardedVideoLoaded());  // reloaded after the close

    ads->ShowRewardedVideo([&] { ++rewarded; });
    screen().Close();  // closed before the reward
    t.RunSeconds(0.5);
    // Still 1: closing early earns nothing, and the callback of the earlier show is not kept for
    // this one.
    EXPECT_EQ(rewarded, 1);
}

TEST_F(DirectAds, AppOpenAdOnScreenIsNotShownTwice) {
    InitAndSettle();
    ASSERT_TRUE(ads->IsAppOpenAdLoaded());
    ads->ShowAppOpenAd();
    EXPECT_TRUE(t.log().Contains("Displayed app open ad"));
    EXPECT_EQ(screen().Covering(), hr::SandboxAdKind::AppOpen);
    // Taken while the ad is on screen, to show that the second call neither presents nor loads;
    // only the close adds a request.
    const size_t requests = Requests().size();
    ads->ShowAppOpenAd();
    EXPECT_TRUE(t.log().Contains("App Open Ad already showing..."));
    EXPECT_EQ(Requests().size(), requests);
    screen().Close();
    t.RunFrames(2);
    EXPECT_TRUE(t.log().Contains("App-Open ad closed."));
    EXPECT_FALSE(ads->isShowingAppOpenAd);
    EXPECT_EQ(Requests().size(), requests + 1);  // the next one is loading
}

TEST_F(DirectAds, AppOpenAdExpiresFourHoursAfterItsLoad) {
    struct Case {
        double ageSeconds;
        bool shown;
    };
    // A minute either side of the limit of 14400 s: at about 14340 s the ad is still shown, at
    // about 14460 s it is refused and a new load starts.
    for (const Case c : {Case{4 * 3600 - 60, true}, Case{4 * 3600 + 60, false}}) {
        // A new adapter for each case, so no ad, load time or showing flag carries over from the
        // one before.
        SetUp();
        ads->LoadAppOpenAd();
        t.RunSeconds(0.5);
        ASSERT_TRUE(ads->IsAppOpenAdLoaded());
        // The log check below must see only this case's messages.
        t.log().Clear();
        const size_t requests = Requests().size();
        // Moves the clock without running frames, so the ad ages four hours at once. The age has
        // to be measured in real time for this to work.
        t.rt().clock().realTime += c.ageSeconds;
        ads->ShowAppOpenAd();
        EXPECT_EQ(screen().Covering() == hr::SandboxAdKind::AppOpen, c.shown) << c.ageSeconds;
        EXPECT_EQ(
            t.log().Contains("App Open Ad is not available or expired! Attempting to load new ad."),
            !c.shown);
        // An expired ad costs one request at the show; a valid one costs none until it is closed.
        EXPECT_EQ(Requests().size(), requests + (c.shown ? 0 : 1));
        screen().Close();
        t.RunFrames(2);
    }
}

TEST_F(DirectAds, AppOpenAdThatFailsToPresentIsDropped) {
    ads->LoadAppOpenAd();
    ads->LoadInterstitial();
    t.RunSeconds(0.5);
    ads->ShowInterstitial();
    // Loaded, but the interstitial already covers the screen, so presenting fails.
    ads->ShowAppOpenAd();
    t.RunFrames(1);
    screen().Close();
    t.RunFrames(2);
    EXPECT_TRUE(
        t.log().Contains("Failed to present the ad (reason: Another full-screen ad is showing.)"));
    // The ad that failed to present is not kept for another try.
    EXPECT_FALSE(ads->IsAppOpenAdLoaded());
}

TEST_F(DirectAds, AdapterGoneBeforeItsLoadsFinishIsNotCalledBack) {
    InitAndSettle();
    ads->LoadRewardedVideo();
    ads->ShowBanner(0, BannerAdSize::StandardBanner, AdPosition::Top, false);
    // Destroyed with a rewarded and a banner load still under way. Both are due after 0.2 s, so
    // the second run below would reach a callback that still pointed at the adapter.
    ads.reset();
    t.RunSeconds(1);
    EXPECT_FALSE(t.log().Contains("Banner Loaded event received."));
}

// Loads that fail: sandbox outcomes scripted per format.
class DirectAdsRetry : public DirectAds {
  protected:
    // Static, because it runs before the base class exists. Outcomes are used up one per load in
    // list order: the interstitial fails four times and fills on the fifth, the banner fails once
    // and then fills.
    static nlohmann::json Overlay() {
        nlohmann::json o = Formats(0.2);
        o["sandbox"]["mobileAds"]["interstitial"]["outcomes"] = {"fail", "fail", "fail", "fail",
                                                                 "fill"};
        o["sandbox"]["mobileAds"]["banner"]["outcomes"] = {"fail", "fill"};
        return o;
    }
    DirectAdsRetry() : DirectAds(Overlay()) {}
};

TEST_F(DirectAdsRetry, WithoutRecheckAFailedLoadWaitsForTheNextTrigger) {
    ads->LoadInterstitial();
    ads->ShowBanner(0, BannerAdSize::StandardBanner, AdPosition::Top, false);
    // Far longer than a load, so a retry would have shown up as a second request.
    t.RunSeconds(10);
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_TRUE(t.log().Contains("Interstitial ad failed to load an ad with error : No fill."));
    EXPECT_TRUE(t.log().Contains("Banner Failed to load: No fill."));
    EXPECT_EQ(sdk().Banners()[0].loadRequests, 1);
    EXPECT_EQ(ads->bannerRecheckCounter, 0);
}

TEST_F(DirectAdsRetry, RecheckRetriesAfterTheIntervalAtMostMaxTimesInARow) {
    ads->recheckAfterLoadFailed = true;
    ads->maxRecheckCount = 2;
    ads->recheckInterval = 1;
    ads->LoadInterstitial();
    t.RunSeconds(0.5);
    EXPECT_EQ(Requests().size(), 1u);  // the retry waits for the interval
    t.RunSeconds(10);
    // The first load fails at about 0.2 s, the retries follow at about 1.2 s and 2.4 s and fail
    // too, and then the limit of 2 ends the row.
    EXPECT_EQ(Requests().size(), 3u);  // the first load and two retries
    EXPECT_EQ(ads->interRecheckCounter, 2);
    EXPECT_FALSE(ads->IsInterstitialLoaded());

    // A new trigger still loads; once one fills, the counter starts again.
    ads->LoadInterstitial();  // fails (4th outcome); the counter is spent: no retry
    t.RunSeconds(3);
    EXPECT_EQ(Requests().size(), 4u);
    // The fifth outcome fills. Only a fill sets the counter back to 0; the fresh trigger before it
    // left it spent.
    ads->LoadInterstitial();
    t.RunSeconds(0.5);
    EXPECT_TRUE(ads->IsInterstitialLoaded());
    EXPECT_EQ(ads->interRecheckCounter, 0);
}

TEST_F(DirectAdsRetry, RecheckReloadsTheSameBannerView) {
    ads->recheckAfterLoadFailed = true;
    ads->maxRecheckCount = 3;
    ads->recheckInterval = 1;
    ads->ShowBanner(4, BannerAdSize::StandardBanner, AdPosition::Bottom, true);
    t.RunSeconds(2);
    const auto banners = sdk().Banners();
    ASSERT_EQ(banners.size(), 1u);
    // Two requests on one view: the first fails, the retry about a second later fills. A retry
    // through a new view would show 1 here.
    EXPECT_EQ(banners[0].loadRequests, 2);
    EXPECT_TRUE(banners[0].loaded);
    // The extra has to go along with the retry as well, or the banner would come back without its
    // collapsible form.
    EXPECT_EQ(banners[0].extras.at("collapsible"), "bottom");
    EXPECT_EQ(ads->bannerRecheckCounter, 0);
}

}  // namespace
}  // namespace TovrinStudio
