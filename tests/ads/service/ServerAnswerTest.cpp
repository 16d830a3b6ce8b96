/*
 * Feeds JSON texts to ApplyServerAnswer, which changes a configuration in place and returns a
 * problem text that is empty on success. Most tests start from SceneConfig, apply one answer and
 * compare the result with what the scene had set, so they show both what an answer overrides and
 * what it must leave alone. Keys that are absent, values that are unknown and values of the wrong
 * kind are three different situations with different outcomes, and the tests keep them apart. No
 * server or runtime is involved.
 */
#include "ads/service/ServerAnswer.h"

#include <gtest/gtest.h>

#include "support/JsonInputs.h"

namespace TovrinStudio {
namespace {

// A configuration as a scene would set it, so that every change is visible.
AdConfiguration SceneConfig() {
    // The values are picked to differ from what the answers bring: RoundRobin shows when
    // "Priority" was applied, and the Facebook banner with collapsible on shows when a placement
    // was rebuilt from defaults. stopShowingAds is not set here, so tests about that flag set it
    // themselves.
    AdConfiguration c;
    c.bundleIdentifier = "com.example.app";
    c.adShowMechanism = AdShowMechanism::RoundRobin;
    c.appOpenAd = AppOpenAdNetwork::None;
    Placement p;
    p.name = PlacementName::Gameplay;
    p.bannerAd = BannerAdNetwork::Facebook;
    p.allowBannerCollabsible = true;
    p.interstitialAdSequence = {InterstitialAdNetwork::Chartboost};
    c.placements = {p};
    c.adIds.admobBannerId = "scene-banner";
    c.adIds.admobAppOpenId = "scene-app-open";
    c.adIds.levelPlayAppKey = "scene-levelplay";
    c.adIds.facebookMrecId = "scene-fb-mrec";
    return c;
}

// One row of the rule table: the answer, the version the app reports, and the flag expected
// afterwards. In the table's comments h stands for hide_ads and v for serving_affected_version.
struct HideCase {
    const char* answer;
    const char* appVersion;
    bool stopShowingAds;
};

class HideAds : public ::testing::TestWithParam<HideCase> {};

TEST_P(HideAds, FollowsTheVersionRule) {
    const HideCase& c = GetParam();
    // Each row runs from both starting values, because a row that expects false would also pass
    // from false if the call did nothing. Ending at the same flag from either side proves that it
    // is assigned.
    for (bool before : {false, true}) {
        AdConfiguration config = SceneConfig();
        config.stopShowingAds = before;
        EXPECT_EQ(ApplyServerAnswer(c.answer, c.appVersion, config), "");
        EXPECT_EQ(config.stopShowingAds, c.stopShowingAds)
            << c.answer << " on version " << c.appVersion << ", flag before " << before;
    }
}

// Versions match as text, not as numbers: "1.5" against an app on "1.50" is a different version,
// so with hide_ads 0 that app hides its ads. A JSON number 1.5 matches no version, which gives
// false with hide_ads 1 and true with hide_ads 0. A JSON number 0 still counts as v <= 0 and
// covers every version.
INSTANTIATE_TEST_SUITE_P(
    Table, HideAds,
    ::testing::Values(
        // h != 0, v <= 0: every version
        HideCase{R"({"hide_ads": 1, "serving_affected_version": "0"})", "1.5", true},
        HideCase{R"({"hide_ads": "2", "serving_affected_version": "-1"})", "0.1.0", true},
        // h != 0, v > 0: that version only
        HideCase{R"({"hide_ads": 1, "serving_affected_version": "1.5"})", "1.5", true},
        HideCase{R"({"hide_ads": 1, "serving_affected_version": "1.5"})", "1.6", false},
        // h == 0, v <= 0: every version shows ads
        HideCase{R"({"hide_ads": 0, "serving_affected_version": "0"})", "1.5", false},
        // h == 0, v > 0: that version shows ads, every other hides them
        HideCase{R"({"hide_ads": "0", "serving_affected_version": "1.5"})", "1.5", false},
        HideCase{R"({"hide_ads": 0, "serving_affected_version": "1.5"})", "1.50", true},
        // a JSON number never matches
        HideCase{R"({"hide_ads": 1, "serving_affected_version": 1.5})", "1.5", false},
        HideCase{R"({"hide_ads": 0, "serving_affected_version": 1.5})", "1.5", true},
        HideCase{R"({"hide_ads": 1, "serving_affected_version": 0})", "1.5", true}));

// serving_affected_version only qualifies hide_ads. Here it even equals the app's version, and the
// flag still keeps whichever value it had.
TEST(ServerAnswer, WithoutHideAdsTheFlagStaysAsTheSceneSetIt) {
    for (bool before : {false, true}) {
        AdConfiguration config;
        config.stopShowingAds = before;
        EXPECT_EQ(ApplyServerAnswer(R"({"serving_affected_version": "1.5"})", "1.5", config), "");
        EXPECT_EQ(config.stopShowingAds, before);
    }
}

TEST(ServerAnswer, SceneWithOnlyANameTakesTheDefaults) {
    AdConfiguration config = SceneConfig();
    // The second scene is an empty object, which is valid and still produces a placement, so two
    // scenes in give two placements out.
    ASSERT_EQ(ApplyServerAnswer(R"({"scenes": [{"name": "LevelSelection"}, {}]})", "1", config),
              "");
    ASSERT_EQ(config.placements.size(), 2u);
    // The whole placement is compared, so the scene's Facebook banner, collapsible flag and
    // Chartboost sequence must all be gone: placements are built anew, not merged with the old
    // ones. The sequences are left as a fresh Placement holds them.
    Placement expected;
    expected.name = PlacementName::LevelSelection;
    expected.bannerAd = BannerAdNetwork::Admob;
    expected.bannerAdSize = BannerAdSize::StandardBanner;
    expected.bannerAdPosition = AdPosition::Top;
    expected.allowBannerCollabsible = false;
    expected.failOverInterstitialAd = InterstitialAdNetwork::Admob;
    expected.failOverRewardedAd = RewardedVideoAdNetwork::Admob;
    expected.mrecAd = MRECAdNetwork::None;
    expected.mrecAdPosition = AdPosition::Bottom;
    EXPECT_EQ(config.placements[0], expected);
    expected.name = PlacementName::MainMenu;  // a scene without name
    EXPECT_EQ(config.placements[1], expected);
}

TEST(ServerAnswer, SceneFieldsAreParsedIgnoringCaseWithDefaultsForUnknownNames) {
    AdConfiguration config = SceneConfig();
    // Enumerations arrive as names in any letter case, as digits in a text or as plain numbers.
    // The position "9" is digits too, but outside the enumeration, so it ends at the default.
    const char* answer = R"({"scenes": [{
        "name": "gameplay", "banner_ad": "LEVELPLAY", "banner_ad_size": "LargeBanner",
        "banner_ad_position": "bottomright", "interstitial_sequence": ["LevelPlay", "Nope", 1, "3"],
        "failover_interstitial": "Unknown", "rewarded_sequence": [],
        "failover_rewarded": "Facebook", "mrec_ad": "Admob", "mrec_ad_position": "9"}]})";
    ASSERT_EQ(ApplyServerAnswer(answer, "1", config), "");
    ASSERT_EQ(config.placements.size(), 1u);
    const Placement& p = config.placements[0];
    EXPECT_EQ(p.name, PlacementName::Gameplay);
    EXPECT_EQ(p.bannerAd, BannerAdNetwork::LevelPlay);
    EXPECT_EQ(p.bannerAdSize, BannerAdSize::LargeBanner);
    EXPECT_EQ(p.bannerAdPosition, AdPosition::BottomRight);
    // An unknown element keeps its slot and becomes the default, so four elements in give four
    // out. "Nope" turns into Admob, 1 comes out as Admob, and the text "3" is read as a member's
    // number and gives Chartboost.
    EXPECT_EQ(p.interstitialAdSequence,
              (std::vector<InterstitialAdNetwork>{
                  InterstitialAdNetwork::LevelPlay, InterstitialAdNetwork::Admob,
                  InterstitialAdNetwork::Admob, InterstitialAdNetwork::Chartboost}));
    EXPECT_EQ(p.failOverInterstitialAd, InterstitialAdNetwork::Admob);
    // An empty array is taken literally: the sequence is empty and no default network is put in.
    EXPECT_TRUE(p.rewardedVideoAdSequence.empty());
    EXPECT_EQ(p.failOverRewardedAd, RewardedVideoAdNetwork::Facebook);
    EXPECT_EQ(p.mrecAd, MRECAdNetwork::Admob);
    EXPECT_EQ(p.mrecAdPosition, AdPosition::Bottom);  // 9 is no member
}

// An empty array is a valid value and not the same as a missing key: the scene's Gameplay
// placement goes and nothing replaces it.
TEST(ServerAnswer, EmptyScenesReplaceEveryPlacement) {
    AdConfiguration config = SceneConfig();
    ASSERT_EQ(ApplyServerAnswer(R"({"scenes": []})", "1", config), "");
    EXPECT_TRUE(config.placements.empty());
}

TEST(ServerAnswer, MechanismAndAppOpenNetwork) {
    struct Case {
        const char* answer;
        AdShowMechanism mechanism;
        AppOpenAdNetwork appOpen;
    };
    // The first two answers have no app_open_ad and must leave None alone. "Sequential" is no
    // known mechanism and gives Priority, "1" selects RoundRobin by number, and LevelPlay is a
    // known name elsewhere but not for app-open ads, so it falls to Admob.
    const Case cases[] = {
        {R"({"ad_show_mechanism": "roundrobin"})", AdShowMechanism::RoundRobin,
         AppOpenAdNetwork::None},
        {R"({"ad_show_mechanism": "Sequential"})", AdShowMechanism::Priority,
         AppOpenAdNetwork::None},
        {R"({"ad_show_mechanism": "1", "app_open_ad": "admob"})", AdShowMechanism::RoundRobin,
         AppOpenAdNetwork::Admob},
        {R"({"app_open_ad": "LevelPlay"})", AdShowMechanism::Priority, AppOpenAdNetwork::Admob},
    };
    for (const Case& c : cases) {
        AdConfiguration config;
        // Set explicitly so that RoundRobin and Admob in the expectations can only come from the
        // answer.
        config.adShowMechanism = AdShowMechanism::Priority;
        config.appOpenAd = AppOpenAdNetwork::None;
        ASSERT_EQ(ApplyServerAnswer(c.answer, "1", config), "") << c.answer;
        EXPECT_EQ(config.adShowMechanism, c.mechanism) << c.answer;
        EXPECT_EQ(config.appOpenAd, c.appOpen) << c.answer;
    }
}

// The status is an integer used as a switch: 3 turns the setting on, not just 1, and the text "0"
// turns it off. Both calls use the same configuration, so the second has to undo the first.
TEST(ServerAnswer, AppOpenAfterInterstitialStatus) {
    AdConfiguration config;
    ASSERT_EQ(ApplyServerAnswer(R"({"app_open_after_inter_status": 3})", "1", config), "");
    EXPECT_TRUE(config.settings.showAppOpenAdAfterEveryInterstitial);
    ASSERT_EQ(ApplyServerAnswer(R"({"app_open_after_inter_status": "0"})", "1", config), "");
    EXPECT_FALSE(config.settings.showAppOpenAdAfterEveryInterstitial);
}

// A network's object replaces that network's ids as a whole: units it doesn't list become empty,
// as "scene-banner" does here, rather than surviving next to a new app id. Networks missing from
// "ids" keep everything.
TEST(ServerAnswer, AdmobWithOnlyAnAppIdClearsItsUnitsAndLeavesOtherNetworks) {
    AdConfiguration config = SceneConfig();
    ASSERT_EQ(ApplyServerAnswer(R"({"ids": {"Admob": {"app_id": "srv-app"}}})", "1", config), "");
    EXPECT_EQ(config.adIds.admobAppId, "srv-app");
    EXPECT_EQ(config.adIds.admobBannerId, "");
    EXPECT_EQ(config.adIds.admobAppOpenId, "");
    EXPECT_EQ(config.adIds.admobInterstitialId, "");
    EXPECT_EQ(config.adIds.admobRewardedVideoId, "");
    EXPECT_EQ(config.adIds.admobMrecId, "");
    EXPECT_EQ(config.adIds.levelPlayAppKey, "scene-levelplay");
    EXPECT_EQ(config.adIds.facebookMrecId, "scene-fb-mrec");
}

TEST(ServerAnswer, EveryNetworkIdKeyReachesItsField) {
    AdConfiguration config = SceneConfig();
    // Every value is unique, so two keys wired to each other's fields would show up. LevelPlay's
    // app_id lands in levelPlayAppKey, and Facebook's ad_unit_mrec is present to prove that it is
    // skipped.
    const char* answer = R"({"ids": {
        "Admob": {"app_id": "a1", "ad_unit_banner": "a2", "ad_unit_interstitial": "a3",
                  "ad_unit_rewarded": "a4", "ad_unit_mrec": "a5", "ad_unit_app_open": "a6"},
        "LevelPlay": {"app_id": "l1", "ad_unit_banner": "l2", "ad_unit_interstitial": "l3",
                      "ad_unit_rewarded": "l4", "ad_unit_mrec": "l5"},
        "Applovin": {"sdk_key": "v1"},
        "Facebook": {"app_id": "f1", "ad_unit_banner": "f2", "ad_unit_interstitial": "f3",
                     "ad_unit_rewarded": "f4", "ad_unit_mrec": "ignored"},
        "Chartboost": {"app_id": "c1", "app_signature": "c2"}}})";
    ASSERT_EQ(ApplyServerAnswer(answer, "1", config), "");
    const AdIds& i = config.adIds;
    EXPECT_EQ(std::vector<std::string>({i.admobAppId, i.admobBannerId, i.admobInterstitialId,
                                        i.admobRewardedVideoId, i.admobMrecId, i.admobAppOpenId}),
              std::vector<std::string>({"a1", "a2", "a3", "a4", "a5", "a6"}));
    EXPECT_EQ(
        std::vector<std::string>({i.levelPlayAppKey, i.levelPlayBannerId, i.levelPlayInterstitialId,
                                  i.levelPlayRewardedVideoId, i.levelPlayMrecId}),
        std::vector<std::string>({"l1", "l2", "l3", "l4", "l5"}));
    EXPECT_EQ(i.applovinSdkKey, "v1");
    EXPECT_EQ(std::vector<std::string>({i.facebookAppId, i.facebookBannerId,
                                        i.facebookInterstitialId, i.facebookRewardedVideoId}),
              std::vector<std::string>({"f1", "f2", "f3", "f4"}));
    EXPECT_EQ(i.facebookMrecId, "scene-fb-mrec");  // never set from the server
    EXPECT_EQ(i.chartboostAppId, "c1");
    EXPECT_EQ(i.chartboostAppSignature, "c2");
}

// A value of the wrong kind: the keys before it stay applied, it and the rest are skipped.
TEST(ServerAnswer, WrongTypesStopTheAnswerWhereTheyAre) {
    struct Case {
        const char* answer;
        const char* problem;
        bool mechanismApplied;  // ad_show_mechanism "Priority" comes before the bad key
    };
    // The hiding keys are handled before the mechanism, so a fault in them leaves RoundRobin in
    // place, while a fault in the app-open, scenes or ids keys comes after Priority was applied.
    // Text that doesn't parse, or whose top level is no object, applies nothing, even when a good
    // key stands before the break.
    const Case cases[] = {
        {R"({"hide_ads": 1.5, "ad_show_mechanism": "Priority"})", "hide_ads is not an integer",
         false},
        {R"({"hide_ads": "yes", "ad_show_mechanism": "Priority"})", "hide_ads is not an integer",
         false},
        {R"({"hide_ads": 1, "ad_show_mechanism": "Priority"})",
         "serving_affected_version is missing or not a number", false},
        {R"({"hide_ads": 1, "serving_affected_version": "1,5", "ad_show_mechanism": "Priority"})",
         "serving_affected_version is missing or not a number", false},
        {R"({"ad_show_mechanism": "Priority", "app_open_after_inter_status": true, "scenes": []})",
         "app_open_after_inter_status is not an integer", true},
        {R"({"ad_show_mechanism": "Priority", "scenes": {"name": "Splash"}})",
         "scenes is not an array", true},
        {R"({"ad_show_mechanism": "Priority", "scenes": [{"name": "Splash"}, 7]})",
         "scenes[1] is not an object", true},
        {R"({"ad_show_mechanism": "Priority", "scenes": [{"rewarded_sequence": "Admob"}]})",
         "scenes[0].rewarded_sequence is not an array", true},
        {R"({"ad_show_mechanism": "Priority", "ids": []})", "ids is not an object", true},
        {R"({"ad_show_mechanism": "Priority", "ids": {"Admob": "x"}})",
         "ids.Admob is not an object", true},
        {R"({"ad_show_mechanism": "Priority", "ids": {"Admob": {"app_id": 12}}})",
         "ids.Admob.app_id is not a text", true},
        // An enumeration that is no text or number at all.
        {R"({"ad_show_mechanism": null})", "ad_show_mechanism is not a name", false},
        {R"({"ad_show_mechanism": "Priority", "app_open_ad": [1]})", "app_open_ad is not a name",
         true},
        {R"({"ad_show_mechanism": "Priority", "scenes": [{"banner_ad": {}}]})",
         "scenes[0].banner_ad is not a name", true},
        {R"({"ad_show_mechanism": "Priority", "scenes": [{"name": true}]})",
         "scenes[0].name is not a name", true},
        {R"({"ad_show_mechanism": "Priority",
             "scenes": [{"interstitial_sequence": ["Admob", null]}]})",
         "scenes[0].interstitial_sequence[1] is not a name", true},
        {R"([{"ad_show_mechanism": "Priority"}])", "the answer is not a JSON object", false},
        {R"({"ad_show_mechanism": "Priority",)", "the answer is not JSON", false},
    };
    for (const Case& c : cases) {
        // Built anew for each row, since a row may leave Priority behind and would hide whether
        // the next one applied it.
        AdConfiguration config = SceneConfig();
        const AdConfiguration before = config;
        const std::string problem = ApplyServerAnswer(c.answer, "1.5", config);
        // Only a part of the message is matched, so its wording around the key path may change,
        // but the path itself, such as scenes[0].interstitial_sequence[1], has to name the exact
        // element.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.answer << " -> " << problem;
        EXPECT_EQ(config.adShowMechanism,
                  c.mechanismApplied ? AdShowMechanism::Priority : before.adShowMechanism)
            << c.answer;
        // A valid hide_ads is not enough to touch the flag: with the version missing or written
        // "1,5" it stays as it was.
        EXPECT_EQ(config.stopShowingAds, before.stopShowingAds) << c.answer;
        // The scenes are taken all or none. In the row with [{"name": "Splash"}, 7] the first
        // scene is fine, yet the placements stay the scene's own because the second is not an
        // object.
        EXPECT_EQ(config.placements, before.placements) << c.answer;
        // The same holds for ids: an Admob object with the number 12 as app_id must not clear the
        // scene's Admob units on its way to the error.
        EXPECT_EQ(config.adIds, before.adIds) << c.answer;
    }
}

TEST(ServerAnswer, BinaryAndHugeAnswersAreRejected) {
    AdConfiguration config = SceneConfig();
    // The length is given because the text contains zero bytes; without it the string would end
    // after the first 8 of its 18 bytes.
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    EXPECT_NE(ApplyServerAnswer(binary, "1", config), "");
    // Nesting 200000 levels deep would exhaust the stack of a reader that calls itself for each
    // level. The call has to return a problem, not crash.
    std::string deep(200000, '[');
    EXPECT_NE(ApplyServerAnswer(deep, "1", config), "");
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 is a plain parenthesis and no
    // continuation byte, so the text is invalid although its JSON structure is fine.
    std::string invalidUtf8 = "{\"ad_show_mechanism\": \"\xc3\x28\"}";
    EXPECT_NE(ApplyServerAnswer(invalidUtf8, "1", config), "");
    // One configuration went through all three calls, so this covers each of them.
    EXPECT_EQ(config.placements, SceneConfig().placements);
    EXPECT_EQ(config.adShowMechanism, AdShowMechanism::RoundRobin);
}

// In the JSON test suite, names starting with n_ mark texts a parser must reject and y_ texts it
// must accept. Files with another prefix carry no expectation here beyond the call returning.
TEST(ServerAnswer, JsonTestSuiteNeverBreaksTheConfiguration) {
    int files = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& name = f.name;
        AdConfiguration config = SceneConfig();
        const std::string problem = ApplyServerAnswer(f.text, "1", config);
        ++files;
        if (name.starts_with("n_")) {
            EXPECT_NE(problem, "") << name;
            // A rejected text must leave the placements exactly as the scene set them.
            EXPECT_EQ(config.placements, SceneConfig().placements) << name;
        }
        if (name.starts_with("y_")) {
            // Valid JSON, but none of these is an object with our keys: parsed, and a
            // non-object is reported as such.
            EXPECT_EQ(problem.find("is not JSON"), std::string::npos) << name;
        }
    }
    hrtest::ExpectCorpusCovered(files);
}

}  // namespace
}  // namespace TovrinStudio
