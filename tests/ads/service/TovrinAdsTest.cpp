/*
 * Runs the ad service against sandbox SDKs and checks which network is shown, what is logged, and
 * which events and rewards follow. A test writes its settings as JSON and hands them to Boot,
 * which starts the service singleton. It then calls the service by placement and reads back the
 * log, the ad covering the screen and the service's public fields. Loads take simulated time, so a
 * test has to run seconds or frames before it can expect an ad to be ready. Log texts are matched
 * literally, colour markup and spelling included, so rewording a message in the service means
 * changing it here too.
 */
#include "ads/service/TovrinAds.h"

#include <gtest/gtest.h>

#include "ads/service/DirectAdsController.h"
#include "ads/service/LoopbackServer.h"
#include "platform/device/Device.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"
#include "support/TestRuntime.h"

namespace TovrinStudio {
namespace {

namespace ma = hr::mobileads;
using nlohmann::json;

// The adapter's name as it appears in log lines. Tests append it to a message prefix, so a match
// also proves which network was picked.
const std::string kDirect = "<color=blue>TovrinStudio.DirectAdsController</color>";

// A placement whose banner and MREC use the direct network.
json P(const char* name, std::vector<std::string> inter, const char* interFailover,
       std::vector<std::string> rewarded = {"Admob"}, const char* rewardedFailover = "None") {
    // Tests vary the full-screen formats and leave banner and MREC alone. The place of an entry in
    // the placements list is the scene index seen in the logs: with Splash first and Gameplay
    // second, Gameplay is logged as index 1.
    return {{"name", name},
            {"bannerAd", "Admob"},
            {"bannerAdPosition", "Bottom"},
            {"interstitialAdSequence", inter},
            {"failOverInterstitialAd", interFailover},
            {"rewardedVideoAdSequence", rewarded},
            {"failOverRewardedAd", rewardedFailover},
            {"mrecAd", "Admob"},
            {"mrecAdPosition", "TopLeft"}};
}

// `ads` is null until Boot has run and must not be used before that. It is a plain pointer to the
// singleton, which the fixture does not own. Tests that loop over cases call Boot again, which
// refreshes the pointer.
class Service : public ::testing::Test {
  protected:
    // Boots the service on `config` (laid over the shipped "TovrinAds" section) with a server
    // that refuses connections, and lets its start-up and first loads finish.
    void Boot(json config, bool online = true, json more = json::object()) {
        // The five formats share these settings. The 0.2 s load time is what the waits in the
        // tests are measured against: 0.5 s is enough for a load, a few frames are not.
        json f = {{"fill", true}, {"loadSeconds", 0.2}};
        json overlay = {{"ServerCommunicator", {{"LINK_BASE", hrtest::RefusingBase()}}},
                        {"TovrinAds", config},
                        {"sandbox",
                         {{"adSeconds", 30},
                          {"mobileAds",
                           {{"interstitial", f},
                            {"rewarded", f},
                            {"appOpen", f},
                            {"banner", f},
                            {"mrec", f}}}}}};
        hr::Settings::Merge(overlay, more);
        t.Boot(overlay);
        // Has to come before the first Instance() call. The service starts up from there, and
        // without a connection it neither fetches its JSON nor builds networks.
        hr::Device::Get().SetReachabilityOverride(
            online ? hr::NetworkReachability::ReachableViaLocalAreaNetwork
                   : hr::NetworkReachability::NotReachable);
        ads = &TovrinAds::Instance();
        // Long enough for the refused download and then the first interstitial load. Rewarded
        // videos are not covered: tests that need one call LoadRewardedVideo and wait again.
        t.RunSeconds(1);
    }
    // Closes the ad on screen and waits for the reloads.
    void CloseAd() {
        // Close ends an ad early, so a rewarded video closed this way pays nothing; a test that
        // wants the reward calls Finish instead.
        hr::SandboxAdScreen::Get().Close();
        t.RunSeconds(0.5);
    }
    // Concerns full-screen ads: it stays None while banner and MREC views exist.
    hr::SandboxAdKind Covering() { return hr::SandboxAdScreen::Get().Covering(); }
    // Gives null when the service holds no adapter of this type, so assert on the result before
    // using it where that can happen.
    DirectAdsController* Direct() {
        return dynamic_cast<DirectAdsController*>(
            ads->FindAdnetworkFromNetworksList(typeid(DirectAdsController)));
    }

    hrtest::TestRuntime t;
    TovrinAds* ads = nullptr;
};

// Ids and retry options travel from the JSON to the adapter's fields. The values are distinct, so
// two ids swapped on the way would show up.
TEST_F(Service, StartUpBuildsOneDirectAdapterWithIdsAndOptionsAndInitialisesIt) {
    Boot({{"useTestAds", false},
          {"adIds",
           {{"admobBannerId", "b"},
            {"admobInterstitialId", "i"},
            {"admobRewardedVideoId", "r"},
            {"admobAppOpenId", "o"},
            {"admobMrecId", "m"}}},
          {"settings",
           {{"retryAfterFailingToLoadAd", true}, {"maxRetryCount", 5}, {"retryInterval", 2.5}}}});
    // The failed download is reported but does not stop start-up, which goes on with the local
    // settings.
    EXPECT_TRUE(t.log().Contains("ERROR: Couldn't download the json. "));
    EXPECT_TRUE(ads->StartupDone());
    ASSERT_EQ(ads->adNetworks.size(), 1u);
    DirectAdsController* d = Direct();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->bannerId, "b");
    EXPECT_EQ(d->interstitialId, "i");
    EXPECT_EQ(d->rewardedVideoId, "r");
    EXPECT_EQ(d->appOpenAdId, "o");
    EXPECT_EQ(d->mrecId, "m");
    EXPECT_FALSE(d->isTestMode);
    EXPECT_TRUE(d->recheckAfterLoadFailed);
    EXPECT_EQ(d->maxRecheckCount, 5);
    EXPECT_EQ(d->recheckInterval, 2.5f);
    // The three steps are ordered by log time. Equal times pass, since steps may share a frame. As
    // `cached` must be at least 0 and the later times may not be smaller, one lower bound serves
    // for the three.
    const double cached = t.LogTime("Trying to caching ad networks");
    const double started = t.LogTime("Initialization Start... ");
    const double init = t.LogTime("Initializing Network: TovrinStudio.DirectAdsController");
    EXPECT_GE(cached, 0);
    EXPECT_LE(cached, started);
    EXPECT_LE(started, init);
    EXPECT_TRUE(t.log().Contains("DirectAdsController Init() Called!"));
    EXPECT_TRUE(d->IsInterstitialLoaded());
}

// Written out in full because P would put Admob in for banner and MREC, and a single Admob entry
// would be enough to build the adapter. A network without an adapter is no error at start-up; it
// is reported when a show call looks for it.
TEST_F(Service, NetworksWithoutAdapterBuildNothing) {
    Boot(json::parse(R"({"appOpenAd": "None", "placements": [{
        "name": "MainMenu", "bannerAd": "Facebook", "mrecAd": "LevelPlay",
        "interstitialAdSequence": ["Chartboost"], "failOverInterstitialAd": "None",
        "rewardedVideoAdSequence": ["Applovin"], "failOverRewardedAd": "None"}]})"));
    EXPECT_TRUE(ads->adNetworks.empty());
    ads->ShowBanner(PlacementName::MainMenu);
    EXPECT_TRUE(
        t.log().Contains("<color=red><b>ERROR:</b></color> Couldn't find banner ad "
                         "network <color=blue>Facebook</color> at scene index 0"));
    ads->ShowMREC(PlacementName::MainMenu);
    EXPECT_TRUE(
        t.log().Contains("<color=red><b>ERROR:</b></color> Couldn't find MREC ad network "
                         "<color=blue>LevelPlay</color> at scene index 0"));
    // The app-open network belongs to no placement, so its message carries no scene index.
    ads->ShowAppOpenAd();
    EXPECT_TRUE(
        t.log().Contains("<color=red><b>ERROR:</b></color> Couldn't find app-open ad "
                         "network <color=blue>None</color>"));
}

// Being offline turns stopShowingAds on without any setting. Rewarded videos ignore that flag, so
// the call still walks its sequence and logs an error for Admob and then for LevelPlay, as no
// adapter was built. Nothing covers the screen and the callback is not run.
TEST_F(Service, WithoutInternetAdsAreOffAndRewardedFindsNoNetwork) {
    Boot({{"placements", {P("MainMenu", {"Admob"}, "Admob", {"Admob", "LevelPlay"}, "Admob")}}},
         /*online=*/false);
    EXPECT_TRUE(ads->stopShowingAds);
    EXPECT_TRUE(ads->adNetworks.empty());
    EXPECT_FALSE(t.log().Contains("Couldn't download the json"));  // no fetch
    int rewards = 0;
    ads->ShowRewardedVideo(PlacementName::MainMenu, [&] { ++rewards; });
    t.RunSeconds(1);
    EXPECT_TRUE(
        t.log().Contains("<color=red><b>ERROR:</b></color> Couldn't find rewarded video "
                         "ad network <color=blue>Admob</color> at scene index 0"));
    EXPECT_TRUE(
        t.log().Contains("Couldn't find rewarded video ad network "
                         "<color=blue>LevelPlay</color> at scene index 0"));
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(Covering(), hr::SandboxAdKind::None);
    EXPECT_FALSE(ads->IsRewardedVideoLoaded(PlacementName::MainMenu));
}

// Unlike the offline case, the flag comes from the settings here, and it stops start-up before the
// download and before networks are cached.
TEST_F(Service, AdsSwitchedOffInTheSettingsSkipTheWholeStartUp) {
    Boot({{"stopShowingAds", true}});
    EXPECT_TRUE(ads->adNetworks.empty());
    EXPECT_FALSE(t.log().Contains("Couldn't download the json"));
    EXPECT_FALSE(t.log().Contains("Trying to caching ad networks"));
}

// No adShowMechanism is given, so this relies on priority order being in force without one. Splash
// stands first to move Gameplay to index 1, which shows that the logged index is the position in
// the list.
TEST_F(Service, PrioritySkipsAMissingNetworkAndShowsTheNextReadyOne) {
    Boot(
        {{"placements", {P("Splash", {}, "None"), P("Gameplay", {"LevelPlay", "Admob"}, "None")}}});
    int shown = 0;
    // One event is expected although two networks were tried: the missing LevelPlay must not raise
    // it.
    TovrinAds::OnInterstitialAdShown().Subscribe([&] { ++shown; });
    ads->ShowInterstitial(PlacementName::Gameplay);
    EXPECT_TRUE(
        t.log().Contains("<color=red><b>ERROR:</b></color> Couldn't find interstitial ad "
                         "network <color=blue>LevelPlay</color> at scene index 1"));
    EXPECT_TRUE(t.log().Contains("<color=green><b>SUCCESS:</b></color> Showing interstitial ad " +
                                 kDirect + " at scene index 1"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Covering(), hr::SandboxAdKind::Interstitial);
}

// The first show uses up the loaded ad. Two frames after closing, its 0.2 s reload is still
// running, so the second call finds Admob not ready. The failover is that same network, so it
// cannot step in and no failover line may appear.
TEST_F(Service, PriorityWithNothingReadyWarnsAndFailoverNeedsAReadyAd) {
    Boot({{"placements", {P("Gameplay", {"Admob"}, "Admob")}}});
    ads->ShowInterstitial(PlacementName::Gameplay);
    hr::SandboxAdScreen::Get().Close();
    t.RunFrames(2);
    ads->ShowInterstitial(PlacementName::Gameplay);  // before the reload finished
    t.RunFrames(1);
    EXPECT_TRUE(t.log().Contains(
        "<color=yellow><b>WARNING:</b></color> Couldn't load interstitial ad network " + kDirect +
        " at scene index 0. Trying for another network"));
    EXPECT_FALSE(t.log().Contains("Showing failover interstitial ad"));
}

// With two entries the index goes 0, 1, 0. Call one shows Admob and moves to 1; call two misses
// LevelPlay, wraps to 0 and shows the failover; call three shows Admob from the sequence again.
TEST_F(Service, RoundRobinRotatesAndFallsBackToTheFailover) {
    Boot({{"adShowMechanism", "RoundRobin"},
          {"placements", {P("Gameplay", {"Admob", "LevelPlay"}, "Admob")}}});
    // The word "failover" sits inside the phrase, so neither prefix matches the other's lines and
    // the two can be counted apart.
    const std::string sequence = "Showing interstitial ad " + kDirect;
    const std::string failover = "Showing failover interstitial ad " + kDirect;

    ads->ShowInterstitial(PlacementName::Gameplay);
    EXPECT_EQ(t.log().Count(sequence), 1);
    EXPECT_EQ(ads->roundRobinInterstitialAdIndex, 1);
    CloseAd();

    ads->ShowInterstitial(PlacementName::Gameplay);
    EXPECT_TRUE(
        t.log().Contains("Couldn't find interstitial ad network "
                         "<color=blue>LevelPlay</color> at scene index 0"));
    // The index moves on even when the network was not found. Otherwise the rotation would stay
    // stuck on LevelPlay.
    EXPECT_EQ(ads->roundRobinInterstitialAdIndex, 0);
    EXPECT_EQ(t.log().Count(failover), 1);
    CloseAd();

    ads->ShowInterstitial(PlacementName::Gameplay);
    EXPECT_EQ(t.log().Count(sequence), 2);
    EXPECT_EQ(ads->roundRobinInterstitialAdIndex, 1);
}

// One counter serves all placements. Two calls on MainMenu's three entries bring it to 2, which is
// out of range for Gameplay's single entry. It has to wrap to 0 before use, shows Admob, and is 0
// again after the step, since 1 wraps in a list of one.
TEST_F(Service, RoundRobinCounterIsSharedAndWrapsForAShorterSequence) {
    Boot({{"adShowMechanism", "RoundRobin"},
          {"placements",
           {P("MainMenu", {"LevelPlay", "Facebook", "Admob"}, "None"),
            P("Gameplay", {"Admob"}, "None")}}});
    ads->ShowInterstitial(PlacementName::MainMenu);  // LevelPlay: not found
    ads->ShowInterstitial(PlacementName::MainMenu);  // Facebook: not found
    ASSERT_EQ(ads->roundRobinInterstitialAdIndex, 2);
    ads->ShowInterstitial(PlacementName::Gameplay);
    EXPECT_TRUE(t.log().Contains("Showing interstitial ad " + kDirect + " at scene index 1"));
    EXPECT_EQ(ads->roundRobinInterstitialAdIndex, 0);
}

// There is no entry to pick and no length to wrap the counter by, so the service must go straight
// to the failover and leave the counter at 0.
TEST_F(Service, RoundRobinWithAnEmptySequenceGoesToTheFailover) {
    Boot({{"adShowMechanism", "RoundRobin"}, {"placements", {P("Gameplay", {}, "Admob")}}});
    ads->ShowInterstitial(PlacementName::Gameplay);
    EXPECT_TRUE(t.log().Contains("Showing failover interstitial ad " + kDirect));
    EXPECT_EQ(ads->roundRobinInterstitialAdIndex, 0);
}

// The flag is set by hand after everything has loaded, so the silence that follows comes from the
// flag and not from an ad that was not ready.
TEST_F(Service, StopShowingAdsSilencesEveryFormatButRewardedVideos) {
    Boot({{"placements", {P("MainMenu", {"Admob"}, "Admob", {"Admob"}, "Admob")}}});
    ads->LoadRewardedVideo();
    ads->ShowBanner(PlacementName::MainMenu);
    ads->ShowMREC(PlacementName::MainMenu);
    t.RunSeconds(0.5);
    // Banner and MREC views are counted together, hence two.
    ASSERT_EQ(ma::SandboxMobileAds::Current()->Banners().size(), 2u);
    ads->stopShowingAds = true;
    // Cleared so that the empty log below proves the refused calls return without a warning or an
    // error.
    t.log().Clear();

    ads->ShowBanner(PlacementName::MainMenu);
    ads->ShowMREC(PlacementName::MainMenu);
    ads->ShowInterstitial(PlacementName::MainMenu);
    ads->ShowAppOpenAd();
    EXPECT_TRUE(t.log().Entries().empty());
    EXPECT_EQ(Covering(), hr::SandboxAdKind::None);

    // Hiding and destroying must still work with ads off, or views already on screen could not be
    // taken down. Hide keeps the banner's view but makes it invisible, while destroy removes the
    // MREC's, which leaves one view.
    ads->HideBanner(PlacementName::MainMenu);
    ads->DestroyMREC(PlacementName::MainMenu);
    EXPECT_TRUE(t.log().Contains("<color=green><b>SUCCESS:</b></color> Hiding banner ad " +
                                 kDirect + " at scene index 0"));
    EXPECT_TRUE(t.log().Contains("<color=green><b>SUCCESS:</b></color> Destroying MREC ad " +
                                 kDirect + " at scene index 0"));
    const auto banners = ma::SandboxMobileAds::Current()->Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_FALSE(banners[0].visible);

    int rewards = 0;
    ads->ShowRewardedVideo(PlacementName::MainMenu, [&] { ++rewards; });
    EXPECT_EQ(Covering(), hr::SandboxAdKind::Rewarded);
    hr::SandboxAdScreen::Get().Finish();
    t.RunFrames(2);
    EXPECT_EQ(rewards, 1);
}

// With a null callback the reward goes out through OnRewardedVideoComplete, but just for a video
// from the sequence. In the second case LevelPlay is missing, the Admob failover plays to its end,
// and the subscriber still gets 0 rewards.
TEST_F(Service, RewardedWithoutCallbackRewardsTheSubscribersOnlyThroughTheSequence) {
    struct Case {
        std::vector<std::string> sequence;
        const char* failover;
        int expectedRewards;
        const char* logged;
    };
    const Case cases[] = {
        {{"Admob"}, "None", 1, "Showing rewarded video ad "},
        {{"LevelPlay"}, "Admob", 0, "Showing failover rewarded video ad "},
    };
    for (const Case& c : cases) {
        Boot({{"placements", {P("MainMenu", {}, "None", c.sequence, c.failover)}}});
        ads->LoadRewardedVideo();
        t.RunSeconds(0.5);
        ASSERT_TRUE(ads->IsRewardedVideoLoaded(PlacementName::MainMenu));
        int rewards = 0;
        TovrinAds::OnRewardedVideoComplete().Subscribe([&] { ++rewards; });
        ads->ShowRewardedVideo(PlacementName::MainMenu, nullptr);
        EXPECT_TRUE(t.log().Contains(c.logged + kDirect));
        hr::SandboxAdScreen::Get().Finish();
        t.RunFrames(2);
        EXPECT_EQ(rewards, c.expectedRewards) << c.failover;
    }
}

// Who is rewarded is settled in two steps: a subscriber must be there when the video is shown and
// still be there when it finishes. "gone" fails the second test and "late" the first, so "stays"
// remains.
TEST_F(Service, RewardedWithoutCallbackRewardsOnlySubscribersStillThere) {
    Boot({{"placements", {P("MainMenu", {}, "None", {"Admob"}, "None")}}});
    ads->LoadRewardedVideo();
    t.RunSeconds(0.5);
    std::vector<std::string> rewarded;
    hr::Signal<>& complete = TovrinAds::OnRewardedVideoComplete();
    complete.Subscribe([&] { rewarded.push_back("stays"); });
    const hr::Subscription gone = complete.Subscribe([&] { rewarded.push_back("gone"); });
    ads->ShowRewardedVideo(PlacementName::MainMenu, nullptr);
    complete.Unsubscribe(gone);  // its object was destroyed while the video played
    complete.Subscribe([&] { rewarded.push_back("late"); });
    hr::SandboxAdScreen::Get().Finish();
    t.RunFrames(2);
    EXPECT_EQ(rewarded, std::vector<std::string>{"stays"});
}

TEST_F(Service, RewardedCallbackRunsOnceAndNotWhenClosedEarly) {
    Boot({{"placements", {P("MainMenu", {}, "None", {"Admob"}, "None")}}});
    ads->LoadRewardedVideo();
    // Checked before time moves on: the line is written during the call itself, not when the load
    // ends.
    EXPECT_TRUE(t.log().Contains("Loading Rewarded Network: TovrinStudio.DirectAdsController"));
    t.RunSeconds(0.5);
    int rewards = 0;
    int shownEvents = 0;
    TovrinAds::OnRewardedAdShown().Subscribe([&] { ++shownEvents; });
    ads->ShowRewardedVideo(PlacementName::MainMenu, [&] { ++rewards; });
    hr::SandboxAdScreen::Get().Finish();
    // Gives the next video time to load; without the wait the second show would find nothing
    // ready.
    t.RunSeconds(0.5);
    EXPECT_EQ(rewards, 1);
    ads->ShowRewardedVideo(PlacementName::MainMenu, [&] { ++rewards; });
    CloseAd();
    EXPECT_EQ(rewards, 1);
    // The shown event marks the start of a video, so the one closed early counts as well.
    EXPECT_EQ(shownEvents, 2);
}

// Show calls for a name outside the list return without a log line, whereas IsInterstitialLoaded
// reports the name as not found. The empty-log check therefore has to stand before that query.
TEST_F(Service, UnknownPlacementNames) {
    Boot({{"placements", {P("Gameplay", {"Admob"}, "Admob")}}});
    t.log().Clear();
    ads->ShowInterstitial(PlacementName::Loading);
    ads->ShowBanner(PlacementName::Loading);
    ads->ShowRewardedVideo(PlacementName::Loading, [] {});
    EXPECT_TRUE(t.log().Entries().empty());
    EXPECT_EQ(Covering(), hr::SandboxAdKind::None);
    EXPECT_FALSE(ads->IsInterstitialLoaded(PlacementName::Loading));
    EXPECT_TRUE(t.log().Contains(
        "<color=red><b>ERROR:</b></color> Scene/Placeholder not found! <color=blue>"));
    EXPECT_TRUE(ads->IsInterstitialLoaded(PlacementName::Gameplay));
}

// The setting is one network name, not a sequence. The second call comes two frames after closing,
// while the reload is still running, so it ends in the warning.
TEST_F(Service, AppOpenAdShowsOnceLoadedWithoutTryingAnotherNetwork) {
    Boot({{"appOpenAd", "Admob"}});
    ads->ShowAppOpenAd();
    EXPECT_TRUE(
        t.log().Contains("<color=green><b>SUCCESS:</b></color> Showing app-open ad " + kDirect));
    EXPECT_EQ(Covering(), hr::SandboxAdKind::AppOpen);
    hr::SandboxAdScreen::Get().Close();
    t.RunFrames(2);
    ads->ShowAppOpenAd();  // the next one is still loading
    EXPECT_TRUE(
        t.log().Contains("<color=yellow><b>WARNING:</b></color> Couldn't load app-open "
                         "ad network " +
                         kDirect + ". Trying for another network"));
}

// After an interstitial the flag ends up equal to the setting; after a rewarded video it is false
// in both rounds. It is set to true again in between, as the first show may have cleared it and
// would then hide what the second one does.
TEST_F(Service, FullScreenShowsClearTheAppOpenFlagUnlessAppOpenFollowsInterstitials) {
    for (bool afterEveryInterstitial : {false, true}) {
        Boot({{"settings", {{"showAppOpenAdAfterEveryInterstitial", afterEveryInterstitial}}},
              {"placements", {P("MainMenu", {"Admob"}, "None", {"Admob"}, "None")}}});
        ads->LoadRewardedVideo();
        t.RunSeconds(0.5);
        ads->canShowAppOpenAd = true;
        ads->ShowInterstitial(PlacementName::MainMenu);
        EXPECT_EQ(ads->canShowAppOpenAd, afterEveryInterstitial);
        CloseAd();
        ads->canShowAppOpenAd = true;
        ads->ShowRewardedVideo(PlacementName::MainMenu, nullptr);
        EXPECT_FALSE(ads->canShowAppOpenAd);
    }
}

// Views are keyed by placement index, MainMenu under 0 and Gameplay under 1. Hiding or destroying
// one must leave the other as it was.
TEST_F(Service, EachPlacementKeepsItsOwnBannerView) {
    Boot({{"placements", {P("MainMenu", {}, "None"), P("Gameplay", {}, "None")}}});
    ads->ShowBanner(PlacementName::MainMenu);
    ads->ShowBanner(PlacementName::Gameplay);
    EXPECT_TRUE(t.log().Contains("<color=green><b>SUCCESS:</b></color> Showing banner ad " +
                                 kDirect + " at scene index 1"));
    ASSERT_EQ(Direct()->bannerViews.size(), 2u);
    ads->HideBanner(PlacementName::Gameplay);
    auto banners = ma::SandboxMobileAds::Current()->Banners();
    EXPECT_TRUE(banners[0].visible);
    EXPECT_FALSE(banners[1].visible);
    ads->DestroyBanner(PlacementName::MainMenu);
    EXPECT_TRUE(t.log().Contains("Destroying banner ad " + kDirect + " at scene index 0"));
    EXPECT_EQ(Direct()->bannerViews.count(0), 0u);
    EXPECT_EQ(Direct()->bannerViews.count(1), 1u);
}

// An SDK whose banner views cannot be made, to see the service catch adapter exceptions.
struct BrokenBannerSdk : ma::SandboxMobileAds {
    using SandboxMobileAds::SandboxMobileAds;
    // MREC views are made through this call too, so one override breaks both formats.
    std::shared_ptr<ma::BannerView> CreateBannerView(const std::string&, ma::AdSize,
                                                     ma::AdPosition) override {
        throw std::runtime_error("no view for you");
    }
};

TEST_F(Service, ExceptionsOfAdaptersAndSubscribersAreLoggedAndGoNoFurther) {
    Boot({{"placements", {P("MainMenu", {"Admob"}, "None")}}});
    // Swapped in after Boot so that the adapter has initialised and loaded its interstitial with
    // the ordinary SDK. Views are made when a banner is shown, so those calls meet the broken one.
    ma::MobileAds::Install(std::make_unique<BrokenBannerSdk>(t.rt()));
    ads->ShowBanner(PlacementName::MainMenu);
    EXPECT_TRUE(
        t.log().Contains("<color=red><b>ERROR:</b></color> Exception Occured during "
                         "showing banner ad network " +
                         kDirect + ". Exeption: no view for you"));
    ads->ShowMREC(PlacementName::MainMenu);
    EXPECT_TRUE(t.log().Contains("Exception Occured during showing MREC ad network " + kDirect +
                                 ". Exeption: no view for you"));
    // An exception from a subscriber ends up in the same kind of message as one from the adapter,
    // so the line names the network although the subscriber threw.
    TovrinAds::OnInterstitialAdShown().Subscribe([] { throw std::runtime_error("subscriber"); });
    ads->ShowInterstitial(PlacementName::MainMenu);
    EXPECT_TRUE(
        t.log().Contains("<color=red><b>ERROR:</b></color> Exception Occured during "
                         "showing interstitial ad network " +
                         kDirect + ". Exeption: subscriber"));
    EXPECT_FALSE(t.log().Contains("Showing failover"));
}

// These calls take a plain index. With one placement just 0 is valid, so 3, -1 and 1, the first
// index past the end, must be turned away before the list is read.
TEST_F(Service, AnIndexOutsideThePlacementsIsRefused) {
    Boot({{"placements", {P("MainMenu", {"Admob"}, "Admob")}}});
    ads->ShowInterstitial(3);
    ads->ShowRewardedVideo(-1, [] {});
    EXPECT_FALSE(ads->IsInterstitialLoaded(1));
    EXPECT_EQ(Covering(), hr::SandboxAdKind::None);
    EXPECT_TRUE(t.log().Contains("ShowInterstitial: no placement at index 3"));
    EXPECT_TRUE(t.log().Contains("ShowRewardedVideo: no placement at index -1"));
}

TEST_F(Service, ServiceRemovedAtOnceStartsAgainOnItsNextUse) {
    Boot(json::object());
    ASSERT_EQ(t.log().Count("Couldn't download the json"), 1);
    // `ads` dangles from here on, so the rest of the test goes through `again`. Existing() reports
    // null without creating anything, while Instance() builds a new service that runs its whole
    // start-up again, second download included.
    t.rt().DestroyImmediate(ads->gameObject());
    EXPECT_EQ(TovrinAds::Existing(), nullptr);
    TovrinAds& again = TovrinAds::Instance();
    t.RunSeconds(1);
    EXPECT_EQ(t.log().Count("Couldn't download the json"), 2);
    EXPECT_EQ(again.adNetworks.size(), 1u);
    // The service itself subscribes to this event. A destroyed one that did not unsubscribe would
    // make the count 2.
    EXPECT_EQ(TovrinAds::OnInterstitialAdShown().SubscriberCount(), 1);  // the old one left
}

// A value of the wrong kind is reported under its full setting path and skipped, and start-up goes
// on: the platform stays Google and the placement list empty.
TEST_F(Service, BadSettingsAreNamedAndTheDefaultsKept) {
    Boot({{"platform", "Android"}, {"placements", "all"}});
    EXPECT_TRUE(t.log().Contains("Setting TovrinAds.platform is not one of the Platform names"));
    EXPECT_TRUE(t.log().Contains("Setting TovrinAds.placements is not a list"));
    EXPECT_EQ(ads->platform, Platform::Google);
    EXPECT_TRUE(ads->placements.empty());
}

}  // namespace
}  // namespace TovrinStudio
