/*
 * Pins the JSON form of an ad configuration in both directions. AppDataJson turns an
 * AdConfiguration into ordered JSON; ReadAppDataJson fills one from JSON and returns a list of
 * problem texts instead of stopping at the first bad value. The first tests fix the written field
 * order and the enumeration names, then send a configuration through text and back. The later ones
 * feed the reader wrong types, the settings of the test runtime and a corpus of arbitrary
 * documents. Each starts from a default-constructed AdConfiguration, so a field the reader leaves
 * alone still shows its default or the value set just before.
 */
#include "ads/service/AdConfiguration.h"

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "support/JsonInputs.h"
#include "support/TestRuntime.h"

namespace TovrinStudio {
namespace {

// Lists the keys in iteration order. That is the order of writing only because ordered_json keeps
// insertion order; a plain nlohmann::json would hand them back sorted by name and the order checks
// would mean nothing.
std::vector<std::string> Keys(const nlohmann::ordered_json& o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(AppDataJson, WritesFieldNamesInOrderAndEnumerationsAsNames) {
    AdConfiguration c;
    c.appName = "Haul";
    c.platform = Platform::Apple;
    c.adShowMechanism = AdShowMechanism::RoundRobin;
    Placement p;
    p.name = PlacementName::Loading;
    p.bannerAd = BannerAdNetwork::Applovin;
    p.interstitialAdSequence = {InterstitialAdNetwork::Admob, InterstitialAdNetwork::LevelPlay};
    p.mrecAdPosition = AdPosition::BottomLeft;
    c.placements = {p};
    c.settings.retryInterval = 0.1f;
    c.adIds.chartboostAppSignature = "sig";

    const nlohmann::ordered_json j = AppDataJson(c);
    EXPECT_EQ(Keys(j),
              (std::vector<std::string>{"appName", "bundleIdentifier", "appleId", "platform",
                                        "adShowMechanism", "stopShowingAds", "useTestAds",
                                        "appOpenAd", "placements", "settings", "adIds"}));
    EXPECT_EQ(j["platform"], "Apple");
    EXPECT_EQ(j["adShowMechanism"], "RoundRobin");
    EXPECT_EQ(j["appOpenAd"], "None");
    const auto& placement = j["placements"][0];
    EXPECT_EQ(Keys(placement),
              (std::vector<std::string>{"name", "bannerAd", "bannerAdSize", "bannerAdPosition",
                                        "allowBannerCollabsible", "interstitialAdSequence",
                                        "failOverInterstitialAd", "rewardedVideoAdSequence",
                                        "failOverRewardedAd", "mrecAd", "mrecAdPosition"}));
    EXPECT_EQ(placement["name"], "Loading");
    EXPECT_EQ(placement["bannerAd"], "Applovin");
    // Two plain strings in braces make a JSON array; braces become an object only when each
    // element is itself a pair that starts with a string.
    EXPECT_EQ(placement["interstitialAdSequence"], nlohmann::ordered_json({"Admob", "LevelPlay"}));
    EXPECT_EQ(placement["mrecAdPosition"], "BottomLeft");
    EXPECT_EQ(Keys(j["settings"]), (std::vector<std::string>{"showAppOpenAdAfterEveryInterstitial",
                                                             "retryAfterFailingToLoadAd",
                                                             "maxRetryCount", "retryInterval"}));
    // 0.1f widened to double would print as 0.10000000149011612, so the writer has to shorten the
    // number before storing it for the text to come out as 0.1.
    EXPECT_EQ(j["settings"]["retryInterval"].dump(), "0.1");
    // The ids are pinned by count, first key and last key instead of a full list, so a new id
    // field changes the 19 here.
    EXPECT_EQ(j["adIds"].size(), 19u);
    EXPECT_EQ(Keys(j["adIds"]).front(), "admobAppId");
    EXPECT_EQ(Keys(j["adIds"]).back(), "chartboostAppSignature");
    EXPECT_EQ(j["adIds"]["chartboostAppSignature"], "sig");
}

TEST(AppDataJson, AnUploadReadsBackAsTheSameConfiguration) {
    AdConfiguration c;
    c.appName = "Haul";
    c.bundleIdentifier = "com.x";
    c.appleId = "123";
    c.platform = Platform::Apple;
    c.stopShowingAds = true;
    c.useTestAds = false;
    c.appOpenAd = AppOpenAdNetwork::Admob;
    Placement p;
    p.name = PlacementName::ExtraScene3;
    p.bannerAdSize = BannerAdSize::AdaptiveBanner;
    p.allowBannerCollabsible = true;
    p.rewardedVideoAdSequence = {RewardedVideoAdNetwork::Facebook, RewardedVideoAdNetwork::Admob};
    p.failOverRewardedAd = RewardedVideoAdNetwork::Chartboost;
    p.mrecAd = MRECAdNetwork::LevelPlay;
    // The second placement is all defaults, so a placement nobody filled in has to survive the
    // trip as well.
    c.placements = {p, Placement{}};
    // Filled by position: the two flags, maxRetryCount 7, retryInterval 2.5. 2.5 has an exact
    // binary form, so the equality below isn't at the mercy of rounding.
    c.settings = {true, true, 7, 2.5f};
    c.adIds.admobMrecId = "m";
    c.adIds.facebookMrecId = "f";

    AdConfiguration read;
    // Going through dump and parse tests the real text. The parsed nlohmann::json sorts its keys,
    // so the reader can't rely on the order in which the writer put them.
    const auto problems = ReadAppDataJson(nlohmann::json::parse(AppDataJson(c).dump()), read);
    EXPECT_TRUE(problems.empty());
    // Comparing the written forms covers the scalar fields at once; the three comparisons after it
    // check the nested parts as structures, independent of the writer.
    EXPECT_EQ(AppDataJson(read), AppDataJson(c));
    EXPECT_EQ(read.placements, c.placements);
    EXPECT_EQ(read.settings, c.settings);
    EXPECT_EQ(read.adIds, c.adIds);
}

TEST(ReadAppDataJson, BadValuesKeepTheirFieldAndAreNamed) {
    AdConfiguration c;
    c.appName = "kept";
    // Mixes bad values with good ones to show that each is judged alone. "roundrobin" is accepted
    // in spite of its case, and the null admobBannerId counts as not given: neither turns up among
    // the problems.
    const auto problems = ReadAppDataJson(nlohmann::json::parse(R"({
        "appName": 5, "platform": "Windows", "useTestAds": "no", "adShowMechanism": "roundrobin",
        "placements": [{"name": "Gameplay", "bannerAd": "Nope",
                        "interstitialAdSequence": ["Admob", {}]}, 3],
        "settings": {"maxRetryCount": -1, "retryInterval": 2},
        "adIds": {"admobBannerId": null, "admobMrecId": ["x"]}})"),
                                          c);
    EXPECT_EQ(c.appName, "kept");
    EXPECT_EQ(c.platform, Platform::Google);
    EXPECT_TRUE(c.useTestAds);
    EXPECT_EQ(c.adShowMechanism, AdShowMechanism::RoundRobin);
    // The entry 3 is dropped instead of becoming a default placement, so two array entries give
    // one placement. ASSERT, because the next lines index into the list.
    ASSERT_EQ(c.placements.size(), 1u);
    EXPECT_EQ(c.placements[0].name, PlacementName::Gameplay);
    EXPECT_EQ(c.placements[0].bannerAd, BannerAdNetwork::None);
    // Only the bad element leaves the sequence: ["Admob", {}] is read as one Admob.
    EXPECT_EQ(c.placements[0].interstitialAdSequence,
              std::vector<InterstitialAdNetwork>{InterstitialAdNetwork::Admob});
    EXPECT_EQ(c.settings.maxRetryCount, 0);
    // A whole number in the JSON is good enough for a float field.
    EXPECT_EQ(c.settings.retryInterval, 2.0f);
    // The whole list is compared, so order counts. It follows the reader's own walk through the
    // fields: appName comes first and adIds last, although the parsed object holds adIds first by
    // name. Array indexes in a path are those of the input, counted from 0.
    const std::vector<std::string> expected = {
        "appName is not a text",
        "platform is not one of the Platform names",
        "useTestAds is not true or false",
        "placements[0].bannerAd is not one of the BannerAdNetwork names",
        "placements[0].interstitialAdSequence[1] is not one of the InterstitialAdNetwork names",
        "placements[1] is not an object",
        "settings.maxRetryCount is not a whole number from 0 up",
        "adIds.admobMrecId is not a text",
    };
    EXPECT_EQ(problems, expected);
}

TEST(ShippedSettings, EveryPlacementServesEveryFormatThroughTheDirectNetworkInTestMode) {
    AdConfiguration c;
    const hr::Settings settings = hrtest::TestSettings();
    EXPECT_TRUE(ReadAppDataJson(settings.Section("TovrinAds"), c).empty());
    EXPECT_TRUE(c.useTestAds);
    EXPECT_FALSE(c.stopShowingAds);
    EXPECT_EQ(c.appOpenAd, AppOpenAdNetwork::Admob);
    // Has to hold before the loop, which indexes placements up to kPlacementCount.
    ASSERT_EQ(c.placements.size(), size_t(kPlacementCount));
    for (int i = 0; i < kPlacementCount; ++i) {
        const Placement& p = c.placements[i];
        // The position in the list equals the enumeration value, so the settings must list the
        // placements in enumeration order, without gaps or repeats.
        EXPECT_EQ(p.name, static_cast<PlacementName>(i));
        EXPECT_EQ(p.bannerAd, BannerAdNetwork::Admob);
        EXPECT_EQ(p.mrecAd, MRECAdNetwork::Admob);
        EXPECT_EQ(p.interstitialAdSequence,
                  std::vector<InterstitialAdNetwork>{InterstitialAdNetwork::Admob});
        EXPECT_EQ(p.failOverInterstitialAd, InterstitialAdNetwork::Admob);
        EXPECT_EQ(p.rewardedVideoAdSequence,
                  std::vector<RewardedVideoAdNetwork>{RewardedVideoAdNetwork::Admob});
        EXPECT_EQ(p.failOverRewardedAd, RewardedVideoAdNetwork::Admob);
    }
    for (const std::string* id :
         {&c.adIds.admobBannerId, &c.adIds.admobInterstitialId, &c.adIds.admobRewardedVideoId,
          &c.adIds.admobAppOpenId, &c.adIds.admobMrecId})
        EXPECT_TRUE(id->starts_with("test-")) << *id;
}

}  // namespace
}  // namespace TovrinStudio

namespace TovrinStudio {
namespace {

// Any JSON document as the settings section: read without harm, problems named.
TEST(ReadAppDataJson, JsonTestSuiteDocumentsAreReadWithoutHarm) {
    int read = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::optional<nlohmann::json> doc = hr::TryParseJson(f.text);
        if (!doc) continue;
        AdConfiguration c;
        const auto problems = ReadAppDataJson(*doc, c);
        // A document such as [1] or "x" has no fields to look at and yields exactly one problem.
        // For an object the number depends on its content, so it is left open.
        if (!doc->is_object()) {
            EXPECT_EQ(problems.size(), 1u) << f.name;
        }
        ++read;
    }
    // Documents that don't parse were skipped without being counted, so this number covers only
    // those that reached ReadAppDataJson.
    hrtest::ExpectCorpusCovered(read, 90);
}

}  // namespace
}  // namespace TovrinStudio
