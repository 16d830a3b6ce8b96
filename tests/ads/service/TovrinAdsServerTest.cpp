// The service's start-up against a real configuration server on loopback.
#include <gtest/gtest.h>

#include "ads/service/DirectAdsController.h"
#include "ads/service/LoopbackServer.h"
#include "ads/service/TovrinAds.h"
#include "platform/device/Device.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"
#include "support/TestRuntime.h"

namespace TovrinStudio {
namespace {

using nlohmann::json;

// The settings' configuration: one Gameplay placement on the direct network, production ids.
json SceneConfig(const std::string& base) {
    // Shared by all five formats: every load succeeds after 0.2 seconds, well within the one
    // second that Boot runs, so ads are ready when a test checks them. With adSeconds at 30, an ad
    // that was shown is still covering the screen when it is looked for.
    json f = {{"fill", true}, {"loadSeconds", 0.2}};
    return {
        {"ServerCommunicator", {{"LINK_BASE", base}}},
        {"sandbox",
         {{"adSeconds", 30},
          {"mobileAds",
           {{"interstitial", f}, {"rewarded", f}, {"appOpen", f}, {"banner", f}, {"mrec", f}}}}},
        {"TovrinAds",
         {{"bundleIdentifier", "com.tovrin.test"},
          {"platform", "Apple"},
          {"useTestAds", false},
          {"appOpenAd", "None"},
          {"adIds", {{"admobInterstitialId", "scene-inter"}}},
          {"placements",
           {{{"name", "Gameplay"},
             {"bannerAd", "Admob"},
             {"interstitialAdSequence", {"Admob"}},
             {"failOverInterstitialAd", "None"}}}}}}};
}

class StartUp : public ::testing::Test {
  protected:
    // Starts the service against the given address and returns once the start-up had time to
    // finish. The server has to exist before this call. Some tests boot several times in a loop,
    // so the log is cleared first and error counts concern the latest boot alone.
    void Boot(const std::string& base) {
        t.log().Clear();
        t.Boot(SceneConfig(base));
        // Reports a local network before the service is run, so the outcome depends on the test's
        // server and not on the machine's own connection.
        hr::Device::Get().SetReachabilityOverride(
            hr::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Taken again on every boot, so a loop doesn't go on using the pointer of the round
        // before.
        ads = &TovrinAds::Instance();
        t.RunSeconds(1);
    }
    // The position of the first log entry containing `text`, or -1.
    int EntryIndex(const std::string& text) {
        // Since -1 is lower than any index, an order check with a missing first text would pass.
        // Check that the text is there before comparing positions.
        const auto& entries = t.log().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text.find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    // The full-screen requests as "format unit" texts. They are compared as whole lists, so an
    // extra request or another order fails too.
    std::vector<std::string> Requests() {
        return hr::mobileads::SandboxMobileAds::Current()->FullScreenRequests();
    }
    // The scene's configuration is in force: its placement, its ids, an adapter built from it.
    void ExpectSceneConfiguration() {
        // A failed ASSERT leaves only this helper, not the test that called it, so later
        // expectations in the test still run.
        ASSERT_TRUE(ads->StartupDone());
        ASSERT_EQ(ads->placements.size(), 1u);
        EXPECT_EQ(ads->placements[0].name, PlacementName::Gameplay);
        EXPECT_EQ(ads->adIds.admobInterstitialId, "scene-inter");
        EXPECT_FALSE(ads->stopShowingAds);
        ASSERT_EQ(ads->adNetworks.size(), 1u);
        // SceneConfig gives no app-open id, and that request goes out under the test unit, while
        // the interstitial uses the scene's own id.
        EXPECT_EQ(Requests(), (std::vector<std::string>{"appOpen test-admob-app-open",
                                                        "interstitial scene-inter"}));
        // Showing an ad is the last proof: it works only if the adapter was built and its
        // interstitial has loaded.
        ads->ShowInterstitial(PlacementName::Gameplay);
        EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::Interstitial);
    }

    hrtest::TestRuntime t;
    TovrinAds* ads = nullptr;
};

TEST_F(StartUp, FetchedConfigurationDecidesAdaptersAndUnits) {
    // Differs from SceneConfig wherever it is checked: RoundRobin, Admob for app-open ads where
    // the scene has None, two placements for one, and ids starting with "srv-" for both units.
    const std::string answer = R"({
        "hide_ads": 0, "serving_affected_version": "0",
        "ad_show_mechanism": "RoundRobin", "app_open_ad": "Admob",
        "app_open_after_inter_status": 1,
        "scenes": [{"name": "MainMenu", "interstitial_sequence": ["Admob"]},
                   {"name": "Gameplay", "banner_ad": "None", "failover_interstitial": "None"}],
        "ids": {"Admob": {"app_id": "srv-app", "ad_unit_interstitial": "srv-inter",
                          "ad_unit_app_open": "srv-open"}}})";
    hrtest::LoopbackServer server([&](const httplib::Request&, httplib::Response& res) {
        res.set_content(answer, "application/json");
    });
    Boot(server.Base());

    const auto seen = server.Seen();
    // Exactly one request per start-up, carrying the bundle identifier and platform from the
    // settings.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/api/fetch-app-data.php?b_id=com.tovrin.test&platform=Apple");
    EXPECT_TRUE(t.log().Contains("\"ad_show_mechanism\": \"RoundRobin\""));  // the body
    // The answer must be in before the adapters are built, because they take their units from it.
    // Adapters built earlier would ask for scene-inter.
    EXPECT_LT(EntryIndex("\"ad_show_mechanism\""), EntryIndex("Trying to caching ad networks"));
    EXPECT_EQ(ads->adShowMechanism, AdShowMechanism::RoundRobin);
    EXPECT_EQ(ads->appOpenAd, AppOpenAdNetwork::Admob);
    EXPECT_TRUE(ads->settings.showAppOpenAdAfterEveryInterstitial);
    ASSERT_EQ(ads->placements.size(), 2u);
    // "None" written out is respected; a scene that leaves banner_ad away would get Admob.
    EXPECT_EQ(ads->placements[1].bannerAd, BannerAdNetwork::None);
    ASSERT_EQ(ads->adNetworks.size(), 1u);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"appOpen srv-open", "interstitial srv-inter"}));
    // Switching on app-open ads after interstitials leaves no subscriber on this event.
    EXPECT_EQ(TovrinAds::OnInterstitialAdShown().SubscriberCount(), 0);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
}

TEST_F(StartUp, ServerThatHidesAdsStillBuildsAdaptersForRewardedVideos) {
    hrtest::LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
        // Version "0" covers every version, so the flag is set whatever version the app has. The
        // text/html type shows that the body is read whatever type it is sent as.
        res.set_content(R"({"hide_ads": "1", "serving_affected_version": "0"})", "text/html");
    });
    Boot(server.Base());
    EXPECT_TRUE(ads->stopShowingAds);
    // The flag alone must not prevent the adapters, since rewarded videos go through them as well.
    EXPECT_EQ(ads->adNetworks.size(), 1u);
}

TEST_F(StartUp, FailedFetchesLeaveTheSceneConfigurationInForce) {
    struct Case {
        int status;
        const char* body;
    };
    // The 503 body is valid and would remove every placement if it were applied, so finding the
    // scene's placement proves that the status was looked at first. The second case is a success
    // with nothing in it.
    for (const Case c : {Case{503, "{\"scenes\": []}"}, Case{200, ""}}) {
        hrtest::LoopbackServer server([c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
        Boot(server.Base());
        ExpectSceneConfiguration();
        EXPECT_TRUE(t.log().Contains("ERROR: Couldn't download the json. ")) << c.status;
    }
}

TEST_F(StartUp, StoppedServerLeavesTheSceneConfigurationInForce) {
    // Nothing listens at this address, so the fetch fails at the connection and no status or body
    // ever exists.
    Boot(hrtest::RefusingBase());
    ExpectSceneConfiguration();
    EXPECT_TRUE(t.log().Contains("ERROR: Couldn't download the json. "));
}

TEST_F(StartUp, ServerThatNeverAnswersHoldsTheStartUpForTheDeadlineOnly) {
    hrtest::SilentServer server;
    Boot(server.Base());
    EXPECT_TRUE(t.log().Contains("========== TIME OUT FETCHING JSON =========="));
    // Also asserts that the start-up is done, which shows that the wait ended at the deadline and
    // the service went on with its own settings.
    ExpectSceneConfiguration();
}

// Bad answers: at most one error line, the configuration stays sound, ads still work.
TEST_F(StartUp, BadAnswersCostOneErrorLineAndAdsStillWork) {
    // 23 bytes given by length because of the zero bytes inside. The last five are a terminal
    // colour sequence.
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x1b[31m", 23);
    // Neither the array nor the outer object is closed, so the error only shows after three
    // million blanks, and nothing may have been applied by then.
    const std::string huge = "{\"scenes\": [" + std::string(3'000'000, ' ') + "{\"name\": 7}";
    // Unknown names are no errors. The Unity entry goes further: its app_id is a number, which
    // would be reported for a known network, but an unknown network is skipped without a look
    // inside.
    const std::string unknownNames =
        R"({"ad_show_mechanism": "Random", "scenes": [{"name": "Garage", "banner_ad": "Nope",
            "interstitial_sequence": ["Admob", "Mystery"], "failover_interstitial": "Zzz"}],
            "ids": {"Unity": {"app_id": 4}}})";
    struct Case {
        // A std::string and not a plain pointer, so that the binary body keeps its length past the
        // zero bytes.
        std::string body;
        int errors;
        const char* what;
    };
    // The first three fail as JSON, the next three parse but hold a value of the wrong kind, and
    // the last is accepted without an error.
    const Case cases[] = {
        {"<html>500 Internal Server Error</html>", 1, "is not JSON"},
        {binary, 1, "is not JSON"},
        {huge, 1, "is not JSON"},
        {R"({"hide_ads": [1], "scenes": []})", 1, "hide_ads is not an integer"},
        {R"({"scenes": "Gameplay"})", 1, "scenes is not an array"},
        {R"({"ids": {"Admob": {"ad_unit_interstitial": false}}})", 1,
         "ids.Admob.ad_unit_interstitial is not a text"},
        {unknownNames, 0, ""},
    };
    for (const Case& c : cases) {
        hrtest::LoopbackServer server([&c](const httplib::Request&, httplib::Response& res) {
            res.set_content(c.body, "application/json");
        });
        Boot(server.Base());
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), c.errors) << c.what;
        if (c.errors) {
            EXPECT_TRUE(t.log().Contains(c.what)) << c.what;
            EXPECT_TRUE(
                t.log().Contains("<color=red><b>ERROR:</b></color> Couldn't apply the ad "
                                 "configuration from the server: "));
            // None of the failing answers gets as far as changing a placement or an id, so the
            // same checks apply as for a server that is down.
            ExpectSceneConfiguration();
        } else {
            // Unknown names take their defaults: a MainMenu placement on the direct network.
            ASSERT_EQ(ads->placements.size(), 1u);
            EXPECT_EQ(ads->placements[0].name, PlacementName::MainMenu);
            EXPECT_EQ(ads->adShowMechanism, AdShowMechanism::Priority);
            ads->ShowInterstitial(PlacementName::MainMenu);
            EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::Interstitial);
        }
    }
}

TEST_F(StartUp, UploadWritesTheConfigurationInForce) {
    std::string uploaded;
    hrtest::LoopbackServer server(
        [](const httplib::Request&, httplib::Response& res) {
            // Names a placement that SceneConfig doesn't have, so finding "Loading" in the upload
            // shows that the configuration in force is sent and not the one from the settings.
            res.set_content(R"({"scenes": [{"name": "Loading",
                "interstitial_sequence": ["Admob", "LevelPlay"]}]})",
                            "application/json");
        },
        [&uploaded](const std::string& data, httplib::Response& res) {
            uploaded = data;
            res.set_content("OK", "text/plain");
        });
    Boot(server.Base());
    // The text the server answers to the push is handed back to the caller.
    EXPECT_EQ(ads->SyncApp(), "OK");
    const json j = json::parse(uploaded);
    EXPECT_EQ(uploaded, ads->GenerateAppDataJson());
    EXPECT_EQ(j["platform"], "Apple");
    EXPECT_EQ(j["placements"][0]["name"], "Loading");
    // The upload uses the settings' key names: what arrived as interstitial_sequence leaves as
    // interstitialAdSequence, with its order kept.
    EXPECT_EQ(j["placements"][0]["interstitialAdSequence"], json({"Admob", "LevelPlay"}));
    EXPECT_FALSE(j.contains("CURRENT_VERSION"));
}

}  // namespace
}  // namespace TovrinStudio
