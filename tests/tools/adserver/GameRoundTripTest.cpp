// The server against the game's own side of the exchange: what the game uploads comes back,
// through the fetch, as the configuration the game then runs with.
#include <gtest/gtest.h>

#include "ads/service/AdConfiguration.h"
#include "ads/service/ServerAnswer.h"
#include "ads/service/ServerCommunicator.h"
#include "adserver/AdConfigServer.h"
#include "support/TestRuntime.h"

namespace {

using namespace TovrinStudio;

// The values differ from those of OnTheDevice wherever the test compares the two, so a field that
// was not carried over shows up.
AdConfiguration Uploaded(bool stopShowingAds) {
    AdConfiguration c;
    c.appName = "Haul Route";
    c.bundleIdentifier = "com.tovrin.haulroute";
    c.appleId = "1234567890";
    c.platform = Platform::Apple;
    c.adShowMechanism = AdShowMechanism::RoundRobin;
    c.stopShowingAds = stopShowingAds;
    c.useTestAds = false;
    c.appOpenAd = AppOpenAdNetwork::Admob;
    Placement menu;
    menu.name = PlacementName::MainMenu;
    menu.bannerAd = BannerAdNetwork::Admob;
    menu.bannerAdSize = BannerAdSize::AdaptiveBanner;
    menu.bannerAdPosition = AdPosition::Bottom;
    menu.interstitialAdSequence = {InterstitialAdNetwork::Admob, InterstitialAdNetwork::LevelPlay};
    menu.failOverInterstitialAd = InterstitialAdNetwork::Applovin;
    menu.rewardedVideoAdSequence = {RewardedVideoAdNetwork::Facebook};
    menu.failOverRewardedAd = RewardedVideoAdNetwork::Chartboost;
    menu.mrecAd = MRECAdNetwork::LevelPlay;
    menu.mrecAdPosition = AdPosition::TopRight;
    // This placement leaves its banner and interstitial fields at their defaults, so the test also
    // covers defaults going through the exchange.
    Placement gameplay;
    gameplay.name = PlacementName::Gameplay;
    gameplay.rewardedVideoAdSequence = {RewardedVideoAdNetwork::Admob};
    gameplay.failOverRewardedAd = RewardedVideoAdNetwork::Admob;
    gameplay.mrecAdPosition = AdPosition::BottomLeft;
    c.placements = {menu, gameplay};
    c.settings = {true, true, 3, 2.5f};
    // Each of the five networks gets at least one identifier and some are left unset, so the test
    // sees both kinds.
    c.adIds.admobAppId = "am-app";
    c.adIds.admobAppOpenId = "am-open";
    c.adIds.admobInterstitialId = "am-inter";
    c.adIds.admobRewardedVideoId = "am-rewarded";
    c.adIds.levelPlayAppKey = "lp-key";
    c.adIds.levelPlayMrecId = "lp-mrec";
    c.adIds.applovinSdkKey = "al-sdk";
    c.adIds.facebookBannerId = "fb-banner";
    c.adIds.chartboostAppSignature = "cb-signature";
    return c;
}

/// What a device runs with before the fetch: another configuration of the same application.
AdConfiguration OnTheDevice() {
    AdConfiguration c;
    c.appName = "Local";
    c.bundleIdentifier = "com.tovrin.haulroute";
    c.platform = Platform::Apple;
    c.stopShowingAds = false;
    c.useTestAds = true;
    // The upload has no such placement. It must be gone afterwards, because the fetched placements
    // replace the list as a whole.
    Placement splash;
    splash.name = PlacementName::Splash;
    splash.allowBannerCollabsible = true;
    c.placements = {splash};
    c.settings = {false, false, 7, 9.0f};
    // The upload leaves this identifier unset, so applying the answer must clear it. The one on
    // the next line must survive instead.
    c.adIds.admobBannerId = "device-banner";
    c.adIds.facebookMrecId = "device-fb-mrec";
    return c;
}

class AdServerWithTheGame : public testing::TestWithParam<bool> {};

TEST_P(AdServerWithTheGame, WhatTheGameUploadsItFetchesBack) {
    hrtest::TempDir root;
    hr::adserver::AdConfigServerOptions options;
    options.port = 0;
    options.storeDir = root.File("store");
    options.log = [](const std::string&) {};
    hr::adserver::AdConfigServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    hrtest::TestRuntime t(
        nlohmann::json{{"ServerCommunicator", {{"LINK_BASE", server.BaseUrl()}}}});

    const AdConfiguration sent = Uploaded(GetParam());
    EXPECT_EQ(ServerCommunicator::SyncAppWithServer(AppDataJson(sent).dump(4)),
              "stored the configuration of com.tovrin.haulroute on Apple as version 1");

    const std::string answer =
        ServerCommunicator::GetNetworkIdsJson("com.tovrin.haulroute", "Apple");
    ASSERT_FALSE(answer.empty());
    for (const char* version : {"1.0", "2.5"}) {
        AdConfiguration got = OnTheDevice();
        EXPECT_EQ(ApplyServerAnswer(answer, version, got), "");
        // What the fetch carries is the upload's...
        EXPECT_EQ(got.stopShowingAds, sent.stopShowingAds) << version;
        EXPECT_EQ(got.adShowMechanism, sent.adShowMechanism);
        EXPECT_EQ(got.appOpenAd, sent.appOpenAd);
        EXPECT_EQ(got.settings.showAppOpenAdAfterEveryInterstitial,
                  sent.settings.showAppOpenAdAfterEveryInterstitial);
        EXPECT_EQ(got.placements, sent.placements);
        AdIds ids = sent.adIds;
        ids.facebookMrecId = "device-fb-mrec";  // the fetch never sets this one
        EXPECT_EQ(got.adIds, ids);
        // ...and what it does not carry stays the device's.
        EXPECT_EQ(got.appName, "Local");
        EXPECT_EQ(got.appleId, "");
        EXPECT_TRUE(got.useTestAds);
        EXPECT_FALSE(got.settings.retryAfterFailingToLoadAd);
        EXPECT_EQ(got.settings.maxRetryCount, 7);
    }
}

// The device starts with the switch off, so only the run with true can show that it is copied; the
// run with false shows that it is not simply turned on.
INSTANTIATE_TEST_SUITE_P(StopShowingAds, AdServerWithTheGame, testing::Bool());

}  // namespace
