/*
 * Exercises a real configuration server over loopback: uploads are posted, fetched back in another
 * form, and checked against the database and the log. The fixture starts a fresh server and store
 * for each of its tests, while tests that need other options build their own server. Ordinary
 * requests go through HttpClient or httplib; malformed ones go out as raw bytes on a socket.
 * Refused uploads are checked by their status and by the number of stored versions. Log lines
 * arrive on server threads, so they are collected under a lock.
 */
#include "adserver/AdConfigServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "adserver/SqlSession.h"
#include "platform/net/HttpClient.h"
#include "support/JsonInputs.h"
#include "support/LoopbackSocket.h"
#include "support/TestRuntime.h"

namespace {

using hr::HttpClient;
using hr::HttpResponse;
using nlohmann::json;
namespace fs = std::filesystem;

// Seconds allowed for each HttpClient request, so a server that stops answering fails a test
// instead of hanging it.
constexpr double kTimeout = 5.0;

/// Every file under `dir`, relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) files.push_back(fs::relative(e.path(), dir).string());
    // Directory iteration has no specified order; sorting makes the result the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

/// A running server on a free loopback port with a fresh store under a temporary directory,
/// its log lines kept.
class AdServerTest : public testing::Test {
  protected:
    // Runs before each test, so no test sees another's uploads. When the ASSERT at the end fails,
    // GoogleTest skips the test body, which is why the tests use server_ without checking it.
    void SetUp() override {
        hr::adserver::AdConfigServerOptions options;
        // Port 0 lets the system pick a free port. The real one is known only after Start, so
        // tests take it from port() or BaseUrl().
        options.port = 0;
        options.storeDir = root_.File("store");
        options.headerSeconds = 1;
        // Called on the server's threads while the test runs on its own, hence the lock around the
        // shared vector.
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
        server_ = std::make_unique<hr::adserver::AdConfigServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }

    // Sends the text as the form field `data` without looking at it, so tests can pass broken JSON
    // as easily as a good upload. The response is returned whole, and each caller checks the
    // status it expects.
    HttpResponse Push(const std::string& data) {
        return HttpClient::PostForm(server_->BaseUrl() + "api/push-app-data.php", {{"data", data}},
                                    kTimeout);
    }
    // Both values are escaped, so an id with a slash, a space or a line break reaches the server
    // as one parameter value instead of changing the shape of the URL.
    HttpResponse Fetch(const std::string& bundleId, const std::string& platform) {
        return HttpClient::Get(server_->BaseUrl() +
                                   "api/fetch-app-data.php?b_id=" + HttpClient::Escape(bundleId) +
                                   "&platform=" + HttpClient::Escape(platform),
                               kTimeout);
    }
    /// The fetch answer as JSON (a failed expectation when it is not a 200 JSON answer).
    json FetchJson(const std::string& bundleId, const std::string& platform) {
        const HttpResponse r = Fetch(bundleId, platform);
        EXPECT_EQ(r.status, 200) << r.body;
        // With the last argument false, a body that is not JSON gives a discarded value instead of
        // an exception. It compares unequal to what the caller expects, so the test fails at the
        // comparison and goes on.
        return json::parse(r.body, nullptr, false);
    }
    /// The stored content of an application ("" when nothing is stored).
    std::string Stored(const std::string& platform, const std::string& bundleId) {
        // Asks the store object directly, past HTTP and past the translation into the fetch form,
        // so it shows what was kept and not what is served.
        return server_->store()->Current(platform, bundleId).content;
    }
    /// Runs `sql` on the store's database file, as an operator with its command-line tool.
    std::vector<hr::adserver::SqlRow> StoreSql(const std::string& sql) {
        // Opens a second session on the same file for this one call, while the server keeps
        // running. If opening fails, Run is not reached, the expectation fails with the message in
        // `error`, and the caller gets no rows.
        std::string error;
        const auto db =
            hr::adserver::OpenSqliteSession(server_->storeDir() + "/adconfig.sqlite3", &error);
        std::vector<hr::adserver::SqlRow> rows;
        EXPECT_TRUE(db && db->Run(sql, {}, &rows, &error)) << error;
        return rows;
    }
    /// How many versions the store holds, of every application.
    int64_t StoredVersions() {
        const auto rows = StoreSql("SELECT count(*) FROM ad_config_versions");
        // A count gives one row with one cell. If the query failed or the cell is null the result
        // is -1, which no real count can equal, so a test that expects 0 versions cannot pass
        // because of a failed query.
        return rows.empty() ? -1 : std::stoll(rows[0][0].value_or("-1"));
    }
    /// The log lines so far; stops the server first so every request has been logged.
    std::vector<std::string> LogAfterStop() {
        // The server cannot take requests after this, so a test calls it once its last request is
        // answered. The vector is copied while the lock is held.
        server_->Stop();
        std::lock_guard lock(logMutex_);
        return log_;
    }

    // Members are destroyed in reverse order, so the directory declared first is removed last,
    // after the server that keeps its database there has gone.
    hrtest::TempDir root_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
    // Last, so it stops (and its threads stop logging) before the log goes.
    std::unique_ptr<hr::adserver::AdConfigServer> server_;
};

// An upload as the game writes it: every field, in the game's order.
const char* const kFullUpload = R"({
  "appName": "Haul Route",
  "bundleIdentifier": "com.tovrin.haulroute",
  "appleId": "1234567890",
  "platform": "Apple",
  "adShowMechanism": "RoundRobin",
  "stopShowingAds": false,
  "useTestAds": false,
  "appOpenAd": "Admob",
  "placements": [
    {
      "name": "MainMenu",
      "bannerAd": "Admob",
      "bannerAdSize": "AdaptiveBanner",
      "bannerAdPosition": "Bottom",
      "allowBannerCollabsible": true,
      "interstitialAdSequence": ["Admob", "LevelPlay"],
      "failOverInterstitialAd": "Applovin",
      "rewardedVideoAdSequence": ["Facebook"],
      "failOverRewardedAd": "Chartboost",
      "mrecAd": "LevelPlay",
      "mrecAdPosition": "TopRight"
    },
    {
      "name": "Gameplay",
      "bannerAd": "None",
      "bannerAdSize": "StandardBanner",
      "bannerAdPosition": "Top",
      "allowBannerCollabsible": false,
      "interstitialAdSequence": [],
      "failOverInterstitialAd": "None",
      "rewardedVideoAdSequence": ["Admob", "Admob"],
      "failOverRewardedAd": "Admob",
      "mrecAd": "None",
      "mrecAdPosition": "BottomLeft"
    }
  ],
  "settings": {
    "showAppOpenAdAfterEveryInterstitial": true,
    "retryAfterFailingToLoadAd": true,
    "maxRetryCount": 3,
    "retryInterval": 2.5
  },
  "adIds": {
    "admobAppId": "am-app",
    "admobAppOpenId": "am-open",
    "admobBannerId": "am-banner",
    "admobInterstitialId": "am-inter",
    "admobRewardedVideoId": "am-rewarded",
    "admobMrecId": "am-mrec",
    "levelPlayAppKey": "lp-key",
    "levelPlayBannerId": "lp-banner",
    "levelPlayInterstitialId": "lp-inter",
    "levelPlayRewardedVideoId": "lp-rewarded",
    "levelPlayMrecId": null,
    "applovinSdkKey": "al-sdk",
    "facebookAppId": "fb-app",
    "facebookBannerId": "fb-banner",
    "facebookInterstitialId": "fb-inter",
    "facebookRewardedVideoId": "fb-rewarded",
    "facebookMrecId": "fb-mrec",
    "chartboostAppId": "cb-app",
    "chartboostAppSignature": "cb-signature"
  }
})";

// The round trip with every kind of field present. The comparison is of whole documents, so a key
// too many in the answer fails as surely as a missing one.
TEST_F(AdServerTest, FullUploadComesBackInTheFetchForm) {
    const HttpResponse pushed = Push(kFullUpload);
    ASSERT_EQ(pushed.status, 200) << pushed.body;

    // Shows what the translation changes: booleans become numbers (stopShowingAds false is
    // hide_ads 0, the app open option true is 1), and identifiers are grouped by network under
    // common key names. The null levelPlayMrecId leaves LevelPlay without ad_unit_mrec. Fields
    // such as appName, useTestAds, maxRetryCount, allowBannerCollabsible and facebookMrecId have
    // no counterpart and do not appear.
    const json expected = json::parse(R"({
      "hide_ads": 0,
      "serving_affected_version": "0",
      "ad_show_mechanism": "RoundRobin",
      "app_open_ad": "Admob",
      "app_open_after_inter_status": 1,
      "scenes": [
        {"name": "MainMenu", "banner_ad": "Admob", "banner_ad_size": "AdaptiveBanner",
         "banner_ad_position": "Bottom", "interstitial_sequence": ["Admob", "LevelPlay"],
         "failover_interstitial": "Applovin", "rewarded_sequence": ["Facebook"],
         "failover_rewarded": "Chartboost", "mrec_ad": "LevelPlay", "mrec_ad_position": "TopRight"},
        {"name": "Gameplay", "banner_ad": "None", "banner_ad_size": "StandardBanner",
         "banner_ad_position": "Top", "interstitial_sequence": [],
         "failover_interstitial": "None", "rewarded_sequence": ["Admob", "Admob"],
         "failover_rewarded": "Admob", "mrec_ad": "None", "mrec_ad_position": "BottomLeft"}
      ],
      "ids": {
        "Admob": {"app_id": "am-app", "ad_unit_banner": "am-banner",
                  "ad_unit_interstitial": "am-inter", "ad_unit_rewarded": "am-rewarded",
                  "ad_unit_mrec": "am-mrec", "ad_unit_app_open": "am-open"},
        "LevelPlay": {"app_id": "lp-key", "ad_unit_banner": "lp-banner",
                      "ad_unit_interstitial": "lp-inter", "ad_unit_rewarded": "lp-rewarded"},
        "Applovin": {"sdk_key": "al-sdk"},
        "Facebook": {"app_id": "fb-app", "ad_unit_banner": "fb-banner",
                     "ad_unit_interstitial": "fb-inter", "ad_unit_rewarded": "fb-rewarded"},
        "Chartboost": {"app_id": "cb-app", "app_signature": "cb-signature"}
      }
    })");
    EXPECT_EQ(FetchJson("com.tovrin.haulroute", "Apple"), expected);

    // The store keeps the whole upload, fields the fetch does not carry included.
    EXPECT_EQ(StoredVersions(), 1);
    // Both sides are parsed first, so spacing and the order of keys do not count, only the values.
    EXPECT_EQ(json::parse(Stored("Apple", "com.tovrin.haulroute")), json::parse(kFullUpload));
}

// One row of the translation table. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores, as GoogleTest requires.
struct TranslationCase {
    std::string name;
    std::string upload;  ///< fields besides the bundle id and platform
    std::string fetch;
};

// Takes its set-up from AdServerTest, so each case runs against its own server and an empty store,
// and the order of the cases does not matter.
class AdServerTranslation : public AdServerTest,
                            public testing::WithParamInterface<TranslationCase> {};

TEST_P(AdServerTranslation, UploadFieldsBecomeFetchKeys) {
    // The separating comma is added only when the case has fields. For HideAds the text ends in
    // "platform": "Google", "stopShowingAds": true}; for Minimal a comma before the closing brace
    // would make it invalid JSON.
    const std::string upload = R"({"bundleIdentifier": "com.example.game", "platform": "Google")" +
                               (GetParam().upload.empty() ? "" : ", " + GetParam().upload) + "}";
    ASSERT_EQ(Push(upload).status, 200);
    // Equality of the whole object is what gives the cases expecting {} their force: a default
    // value sent for a field that was left out would fail them.
    EXPECT_EQ(FetchJson("com.example.game", "Google"), json::parse(GetParam().fetch));
}

// The function at the end takes each test's name from its case, so a failure reads as HideAds or
// NullSequence instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdServerTranslation,
    testing::Values(
        // Nothing configured: nothing to override in the game.
        TranslationCase{"Minimal", "", "{}"},
        // Ads switched off for every version of the application.
        TranslationCase{"HideAds", R"("stopShowingAds": true)",
                        R"({"hide_ads": 1, "serving_affected_version": "0"})"},
        // Names in another letter case are stored and sent in their exact spelling.
        TranslationCase{"LetterCase",
                        R"("adShowMechanism": "roundrobin", "appOpenAd": "NONE",
                           "placements": [{"name": "mainmenu", "interstitialAdSequence": ["levelplay"]}])",
                        R"({"ad_show_mechanism": "RoundRobin", "app_open_ad": "None",
                            "scenes": [{"name": "MainMenu", "interstitial_sequence": ["LevelPlay"]}]})"},
        // No placements (null) leaves the game's own; an empty list replaces them.
        TranslationCase{"NullPlacements", R"("placements": null)", "{}"},
        TranslationCase{"EmptyPlacements", R"("placements": [])", R"({"scenes": []})"},
        // A null sequence is an empty one; the fetch only names the fields it carries.
        TranslationCase{"NullSequence",
                        R"("placements": [{"name": "Loading", "rewardedVideoAdSequence": null,
                                           "allowBannerCollabsible": true}])",
                        R"({"scenes": [{"name": "Loading", "rewarded_sequence": []}]})"},
        TranslationCase{"OptionOff",
                        R"("settings": {"showAppOpenAdAfterEveryInterstitial": false})",
                        R"({"app_open_after_inter_status": 0})"},
        // Every network is sent, so identifiers the upload leaves out read as absent.
        TranslationCase{"FewIds", R"("adIds": {"admobAppId": "only-this", "facebookMrecId": "x"})",
                        R"({"ids": {"Admob": {"app_id": "only-this"}, "LevelPlay": {},
                                    "Applovin": {}, "Facebook": {}, "Chartboost": {}}})"}),
    [](const testing::TestParamInfo<TranslationCase>& info) { return info.param.name; });

// Three pushes for one bundle id: Google, Apple, then Google again. The order matters, since the
// last must replace the first and leave the one between them alone.
TEST_F(AdServerTest, LaterPushReplacesAndPlatformsAreKeptApart) {
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Google",
                      "adShowMechanism": "Priority"})")
                  .status,
              200);
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Apple",
                      "adShowMechanism": "RoundRobin"})")
                  .status,
              200);
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Google",
                      "stopShowingAds": true})")
                  .status,
              200);
    // The second Google upload has no adShowMechanism. If uploads were merged, Priority from the
    // first would still be in this answer; its absence shows that a push replaces the whole
    // configuration.
    EXPECT_EQ(FetchJson("com.example.game", "Google"),
              json::parse(R"({"hide_ads": 1, "serving_affected_version": "0"})"));
    // Apple's answer still has RoundRobin and no hide_ads, so the platform is part of the key
    // under which a configuration is found.
    EXPECT_EQ(FetchJson("com.example.game", "Apple"),
              json::parse(R"({"ad_show_mechanism": "RoundRobin"})"));
}

TEST_F(AdServerTest, UnknownApplicationIs404) {
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Google"})").status,
              200);
    // Each pair differs from the stored application in one part only, first the id and then the
    // platform, so a lookup that ignored either would answer 200 here.
    for (const auto& [id, platform] : std::vector<std::pair<std::string, std::string>>{
             {"com.example.other", "Google"}, {"com.example.game", "Apple"}}) {
        const HttpResponse r = Fetch(id, platform);
        // Tells a 404 that the server sent from a request that got no answer at all.
        EXPECT_TRUE(r.transportOk);
        EXPECT_EQ(r.status, 404) << id << " " << platform;
    }
}

// One good upload goes in first, so that there is something the refused ones could damage.
// Checking against an empty store would not notice a bad upload that wiped or replaced an earlier
// one.
TEST_F(AdServerTest, MalformedUploadsAre400AndChangeNothing) {
    const std::string good = R"({"bundleIdentifier": "com.example.game", "platform": "Apple",
                                 "adShowMechanism": "RoundRobin"})";
    ASSERT_EQ(Push(good).status, 200);
    const std::string stored = Stored("Apple", "com.example.game");

    // Puts fields into an upload whose id and platform are valid, so the refusal can only come
    // from those fields. They must not be empty, because the text before them already ends in a
    // comma.
    auto with = [](const std::string& fields) {
        return R"({"bundleIdentifier": "com.example.game", "platform": "Apple", )" + fields + "}";
    };
    // Values are checked per field: LevelPlay is fine in an interstitial sequence or as mrecAd but
    // refused as appOpenAd. 4294967296 is 2 to the 32nd, which would become 0 if cut to 32 bits,
    // and 1.5 is no whole count. In the last entry a valid Priority comes before an unknown
    // placement; the upload must be refused whole, not stored up to the mistake.
    const std::vector<std::string> uploads = {
        "",
        "not json",
        R"({"bundleIdentifier": "com.example.game", "platform": "Apple")",  // cut short
        "[1, 2]",
        R"("com.example.game")",
        R"({"platform": "Apple"})",
        R"({"bundleIdentifier": 7, "platform": "Apple"})",
        R"({"bundleIdentifier": "com.example.game"})",
        R"({"bundleIdentifier": "com.example.game", "platform": "Windows"})",
        R"({"bundleIdentifier": "com.example.game", "platform": 1})",
        with(R"("appName": 3)"),
        with(R"("adShowMechanism": "Random")"),
        with(R"("adShowMechanism": 1)"),
        with(R"("stopShowingAds": "yes")"),
        with(R"("useTestAds": 1)"),
        with(R"("appOpenAd": "LevelPlay")"),
        with(R"("placements": {"name": "MainMenu"})"),
        with(R"("placements": [1])"),
        with(R"("placements": [{"name": "Nowhere"}])"),
        with(R"("placements": [{"mrecAd": "Facebook"}])"),
        with(R"("placements": [{"interstitialAdSequence": "Admob"}])"),
        with(R"("placements": [{"rewardedVideoAdSequence": ["Admob", 3]}])"),
        with(R"("placements": [{"allowBannerCollabsible": "no"}])"),
        with(R"("settings": [])"),
        with(R"("settings": {"maxRetryCount": 1.5})"),
        with(R"("settings": {"maxRetryCount": 4294967296})"),
        with(R"("settings": {"retryInterval": "2"})"),
        with(R"("adIds": "none")"),
        with(R"("adIds": {"admobAppId": 5})"),
        with(R"("adShowMechanism": "Priority", "placements": [{"name": "Moon"}])"),
    };
    for (const std::string& upload : uploads) {
        const HttpResponse r = Push(upload);
        EXPECT_EQ(r.status, 400) << upload;
        EXPECT_TRUE(r.body.starts_with("bad upload: ")) << r.body;
    }
    // The three checks differ: the count finds an extra version even if its content is the same,
    // the stored text finds a change in place, and the fetch shows that clients still get the
    // first configuration.
    EXPECT_EQ(StoredVersions(), 1);
    EXPECT_EQ(Stored("Apple", "com.example.game"), stored);
    EXPECT_EQ(FetchJson("com.example.game", "Apple"),
              json::parse(R"({"ad_show_mechanism": "RoundRobin"})"));
}

// These fail because of the form around the upload, not the JSON: apart from the size case, the
// `good` text used here would be accepted as a single `data` field.
TEST_F(AdServerTest, UploadsThatAreNotOneDataFieldAre4xx) {
    const std::string url = server_->BaseUrl() + "api/push-app-data.php";
    const std::string good = R"({"bundleIdentifier": "com.example.game", "platform": "Apple"})";
    struct Case {
        std::vector<std::pair<std::string, std::string>> fields;
        long status;
    };
    // The cases are no field, a field with the wrong name, two different `data` fields, and one
    // that is too long. Leading spaces are legal in JSON, so the last value is refused for its
    // size alone: it is over kMaxUpload by the length of `good`.
    const std::vector<Case> cases = {
        {{}, 400},
        {{{"json", good}}, 400},
        {{{"data", good},
          {"data", R"({"bundleIdentifier": "com.example.other", "platform": "Apple"})"}},
         400},
        {{{"data", std::string(hr::adserver::AdConfigServer::kMaxUpload, ' ') + good}}, 413},
    };
    for (const Case& c : cases) {
        const HttpResponse r = HttpClient::PostForm(url, c.fields, kTimeout);
        EXPECT_EQ(r.status, c.status) << r.body;
    }
    // PostForm sends only form fields, so httplib is used to post the JSON as the request body
    // itself. Valid content does not help when there is no `data` field around it.
    httplib::Client client("127.0.0.1", server_->port());
    const auto asJson = client.Post("/api/push-app-data.php", good, "application/json");
    ASSERT_TRUE(asJson);
    EXPECT_EQ(asJson->status, 400);
    EXPECT_EQ(StoredVersions(), 0);
}

TEST_F(AdServerTest, MultipartFormUploadIsAccepted) {
    httplib::Client client("127.0.0.1", server_->port());
    // Each item is name, content, file name and content type. The extra `note` part must not get
    // in the way, and `data` must be found although it is sent like an attached file with a JSON
    // content type.
    const httplib::MultipartFormDataItems items = {
        {"note", "ignored", "", ""},
        {"data", R"({"bundleIdentifier": "com.example.game", "platform": "Apple",
                    "appOpenAd": "Admob"})",
         "upload.json", "application/json"},
    };
    const auto r = client.Post("/api/push-app-data.php", items);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(FetchJson("com.example.game", "Apple"), json::parse(R"({"app_open_ad": "Admob"})"));
}

// Each id is tried on both endpoints, because the push reads it from JSON and the fetch from the
// query. An id accepted by one alone would be either impossible to fetch or open to lookups that
// can never succeed.
TEST_F(AdServerTest, BundleIdsThatCouldNameAPathAreRefused) {
    // The id with a zero byte gives its length, since a plain literal would end at that byte:
    // com.example is 11 characters, and the zero and the x make 13. The 201 letters are one more
    // than the longest id accepted below.
    const std::vector<std::string> ids = {
        "../x",
        "..",
        ".",
        "a/b",
        "/etc/passwd",
        "x\\y",
        "",
        ".hidden",
        "-rf",
        "a b",
        "a%2Fb",
        "com.example\nx",
        std::string("com.example\0x", 13),
        "caf\xC3\xA9",
        std::string(201, 'a'),
    };
    for (const std::string& id : ids) {
        // Built as a JSON value and not pasted into text, so the backslash, the line break and the
        // zero byte are escaped properly. The upload stays valid JSON and the id is the only thing
        // left to refuse.
        const json upload = {{"bundleIdentifier", id}, {"platform", "Apple"}};
        const HttpResponse pushed =
            Push(upload.dump(-1, ' ', false, json::error_handler_t::replace));
        EXPECT_EQ(pushed.status, 400) << id;
        EXPECT_EQ(Fetch(id, "Apple").status, 400) << id;
    }
    // Longest accepted id, for contrast.
    const std::string longest(200, 'a');
    // 200 letters pass where 201 were refused, which fixes the limit on both sides and shows that
    // these uploads are not refused for some other reason.
    EXPECT_EQ(Push(json({{"bundleIdentifier", longest}, {"platform", "Apple"}}).dump()).status,
              200);
    // The single version is that of the longest id, so none of the refused ones left a row. The
    // file check further down compares only the start of the name because SQLite may keep side
    // files, such as a journal, next to the database.
    EXPECT_EQ(StoredVersions(), 1);
    EXPECT_NE(Stored("Apple", longest), "");
    // No id named a file: the store's database is all there is.
    for (const std::string& file : FilesUnder(root_.path()))
        EXPECT_TRUE(file.starts_with("store/adconfig.sqlite3")) << file;
}

TEST_F(AdServerTest, FetchParametersAreChecked) {
    const std::string base = server_->BaseUrl() + "api/fetch-app-data.php";
    // Nothing has been pushed, so a query that passes the checks ends in 404, and 400 means that
    // the parameters themselves were refused. That is how the last entry shows `apple` to be
    // accepted as a platform. An empty platform counts as bad, not as missing data, and an escaped
    // path is judged after decoding.
    const std::vector<std::pair<std::string, long>> queries = {
        {"", 400},
        {"?b_id=com.example.game", 400},
        {"?platform=Apple", 400},
        {"?b_id=com.example.game&platform=Windows", 400},
        {"?b_id=com.example.game&platform=", 400},
        {"?b_id=com.example.game&b_id=com.other&platform=Apple", 400},
        {"?b_id=..%2F..%2Fetc%2Fpasswd&platform=Apple", 400},
        {"?b_id=%ZZ&platform=Apple", 400},
        {"?b_id=com.example.game&platform=apple", 404},  // a Platform name in another case
    };
    for (const auto& [query, status] : queries)
        EXPECT_EQ(HttpClient::Get(base + query, kTimeout).status, status) << query;
}

// What the store holds is checked like an upload each time it is fetched: a configuration
// spoilt by hand in the database is a 500 that says so, not a broken answer.
TEST_F(AdServerTest, StoredContentIsCheckedWhenFetched) {
    // The rows are made by real pushes and then changed with SQL, so everything but the content
    // column is as the server wrote it.
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.hand", "platform": "Google"})").status,
              200);
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.broken", "platform": "Google"})").status,
              200);
    // The adjacent literals join into one UPDATE statement. The new content names the same id and
    // platform as its row and adds appOpenAd, with the keys in another order than the game's.
    StoreSql(R"(UPDATE ad_config_versions SET content = '{"appOpenAd": "Admob", )"
             R"("bundleIdentifier": "com.example.hand", "platform": "Google"}' )"
             "WHERE bundle_id = 'com.example.hand'");
    StoreSql(R"(UPDATE ad_config_versions SET content = '{"bundleIdentifier": ' )"
             "WHERE bundle_id = 'com.example.broken'");
    // The hand-made change is served without a restart, so the answer comes from the database and
    // not from what was pushed.
    EXPECT_EQ(FetchJson("com.example.hand", "Google"), json::parse(R"({"app_open_ad": "Admob"})"));
    const HttpResponse broken = Fetch("com.example.broken", "Google");
    EXPECT_EQ(broken.status, 500);
    EXPECT_NE(broken.body.find("unreadable"), std::string::npos) << broken.body;
}

// Feeds every corpus file to the push endpoint and asks for an orderly answer each time. A file
// counts whether it is accepted or refused; a lost connection or a status outside 2xx and 4xx
// fails.
TEST_F(AdServerTest, JsonTestSuiteUploadsNeverBreakTheServer) {
    int files = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& text = f.text;
        const std::string& name = f.name;
        // The file as the whole upload, then as the value of a field of a valid one.
        const std::vector<std::string> uploads = {
            text,
            R"({"bundleIdentifier": "com.example.game", "platform": "Apple", "placements": )" +
                text + "}"};
        for (size_t i = 0; i < uploads.size(); ++i) {
            const HttpResponse r = Push(uploads[i]);
            ASSERT_TRUE(r.transportOk) << name << ": " << r.error;
            // Success is allowed because some inputs are good values: the text [] in the second
            // position is an empty placement list, which the server accepts.
            EXPECT_TRUE((r.status >= 200 && r.status < 300) || (r.status >= 400 && r.status < 500))
                << name << " answered " << r.status;
            // As the whole upload, valid JSON is read as JSON (and refused for what it holds)
            // and invalid JSON is refused as such, or for its depth before its end is seen.
            const bool notJson = r.body.find("not JSON") != std::string::npos;
            const bool tooDeep = r.body.find("nests deeper") != std::string::npos;
            // Only the first form has a known verdict: names starting with y_ are valid JSON and
            // those with n_ are not. Other names are left to the parser. In the second form the
            // text sits inside another document, so its own verdict need not hold for the whole.
            if (i == 0 && name.starts_with("y_")) {
                EXPECT_FALSE(notJson || tooDeep) << name;
            } else if (i == 0 && name.starts_with("n_")) {
                EXPECT_TRUE(notJson || tooDeep) << name;
            }
        }
        ++files;
    }
    hrtest::ExpectCorpusCovered(files);
    // Still serving, and still storing.
    EXPECT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Apple"})").status, 200);
    // Some corpus texts may have been stored for this same application, for example an empty
    // placement list. The push just before replaces them, so the answer must be an empty object
    // again.
    EXPECT_EQ(FetchJson("com.example.game", "Apple"), json::object());
}

/// Sends raw bytes and returns the status code of the answer (0 when none came).
int RawRequest(int port, const std::string& bytes) {
    // A failed connection gives a negative descriptor; everything below is then skipped and the
    // result is 0, the same as for a server that closes without answering.
    const int fd = hrtest::ConnectLoopback(port);
    int status = 0;
    if (fd >= 0) {
        // Limits each wait for data to five seconds, after which recv fails and the loop ends.
        // MSG_NOSIGNAL in the send keeps a connection that the server has already closed from
        // killing the test with SIGPIPE. The result of the send is ignored, since the server may
        // refuse a request before it has read all of it.
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::string answer;
        char buf[256];
        // Twelve bytes are enough: "HTTP/1.1 " is nine and the status three, so "HTTP/1.1 404 Not
        // Found" gives substr(9, 3) = 404. The loop is needed because TCP may deliver even these
        // few bytes in pieces.
        while (answer.size() < 12) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            answer.append(buf, static_cast<size_t>(n));
        }
        if (answer.size() >= 12 && answer.starts_with("HTTP/1.1 "))
            status = std::stoi(answer.substr(9, 3));
    }
    if (fd >= 0) ::close(fd);
    return status;
}

TEST_F(AdServerTest, MalformedRequestsGet4xxAndTheServerGoesOn) {
    const std::string push = "POST /api/push-app-data.php HTTP/1.1\r\nHost: x\r\n";
    // Each entry breaks one thing. The multipart body is exactly the 12 bytes it declares (4 for
    // --zz, 2 for the line end, 6 for broken) but never closes its part. ZZZ is not a hexadecimal
    // chunk size. The last request declares almost 100 gigabytes and sends nothing, so it has to
    // be refused on the declared length, without waiting for the body.
    const std::vector<std::string> requests = {
        "GARBAGE\r\n\r\n",
        std::string("\0\xFF\r\n\r\n", 6),
        "GET /" + std::string(10000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET / HTTP/1.1\r\nX-Long: " + std::string(10000, 'b') + "\r\n\r\n",
        "BREW /api/fetch-app-data.php HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /api/fetch-app-data.php?b_id=%00&platform=Apple HTTP/1.1\r\nHost: x\r\n\r\n",
        push + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 4\r\n\r\ndata",
        push + "Content-Type: multipart/form-data\r\nContent-Length: 4\r\n\r\nabcd",
        push +
            "Content-Type: multipart/form-data; boundary=zz\r\nContent-Length: "
            "12\r\n\r\n--zz\r\nbroken",
        push +
            "Transfer-Encoding: chunked\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n"
            "ZZZ\r\n",
        push +
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            "99999999999\r\n\r\n",
    };
    for (const std::string& request : requests) {
        // Refused: with a 4xx, or, for bytes that are no HTTP request at all, by closing.
        const int status = RawRequest(server_->port(), request);
        EXPECT_LT(status, 500) << request.substr(0, 80);
        // No answer is tolerated only for requests without an HTTP/1.1 request line, which are the
        // first two in the list. Each of the others must get a real 4xx.
        if (status == 0) {
            EXPECT_EQ(request.find(" HTTP/1.1\r\n"), std::string::npos) << request;
        } else {
            EXPECT_GE(status, 400) << request.substr(0, 80);
        }
    }
    // A normal request still gets its normal answer after all of these, and none of the broken
    // pushes stored anything.
    EXPECT_EQ(Fetch("com.example.game", "Apple").status, 404);
    EXPECT_EQ(StoredVersions(), 0);
}

TEST_F(AdServerTest, OtherMethodsOnTheEndpointsAre405) {
    // The first PUT carries good parameters, so its refusal is about the method and not the query.
    // GET and POST are each tried on the endpoint that takes the other.
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"PUT", "/api/fetch-app-data.php?b_id=com.example.game&platform=Apple"},
        {"DELETE", "/api/fetch-app-data.php"},
        {"PATCH", "/api/fetch-app-data.php"},
        {"OPTIONS", "/api/fetch-app-data.php"},
        {"POST", "/api/fetch-app-data.php"},
        {"GET", "/api/push-app-data.php"},
        {"HEAD", "/api/push-app-data.php"},
        {"PUT", "/api/push-app-data.php"},
        {"DELETE", "/api/push-app-data.php"},
        {"TRACE", "/api/push-app-data.php"},
    };
    for (const auto& [method, target] : requests) {
        // The same headers and a three-byte body, as Content-Length says, go with every method,
        // even those that seldom have a body. Raw bytes are used because the method is free text
        // here, and HttpClient is used in these tests for GET and form POST only.
        const std::string request = method + " " + target +
                                    " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                    "application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\n"
                                    "a=b";
        EXPECT_EQ(RawRequest(server_->port(), request), 405) << method << " " << target;
    }
    // RawRequest returns the status alone, so a full client is needed to read the Allow header,
    // which names the method that the endpoint does take.
    httplib::Client client("127.0.0.1", server_->port());
    const auto put = client.Put("/api/push-app-data.php", "data=x", "text/plain");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->get_header_value("Allow"), "POST");
    EXPECT_EQ(StoredVersions(), 0);
}

TEST_F(AdServerTest, AFieldGivenTwiceIs400EvenWhenBothAreEqual) {
    const std::string url = server_->BaseUrl() + "api/push-app-data.php";
    const std::string good = R"({"bundleIdentifier": "com.example.game", "platform": "Apple"})";
    // The second form repeats `note`, a field that the server otherwise ignores, so the rule is
    // about any repeated field and not just `data`. Equal values leave no doubt about which one is
    // meant, and are refused all the same.
    const std::vector<std::vector<std::pair<std::string, std::string>>> forms = {
        {{"data", good}, {"data", good}},
        {{"data", good}, {"note", "a"}, {"note", "a"}},
    };
    for (const auto& fields : forms) {
        const HttpResponse r = HttpClient::PostForm(url, fields, kTimeout);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_NE(r.body.find("twice"), std::string::npos) << r.body;
    }
    // Multipart bodies are parsed differently from plain forms, so the rule is checked for them as
    // well.
    httplib::Client client("127.0.0.1", server_->port());
    const auto multipart = client.Post(
        "/api/push-app-data.php",
        httplib::MultipartFormDataItems{{"data", good, "", ""}, {"data", good, "", ""}});
    ASSERT_TRUE(multipart);
    EXPECT_EQ(multipart->status, 400) << multipart->body;
    EXPECT_EQ(StoredVersions(), 0);

    // From here on a configuration is stored, so the queries below would succeed if the repeated
    // parameter were overlooked; a 400 can only come from the repetition.
    ASSERT_EQ(Push(good).status, 200);
    const std::string fetch = server_->BaseUrl() + "api/fetch-app-data.php?";
    for (const char* query : {"b_id=com.example.game&b_id=com.example.game&platform=Apple",
                              "b_id=com.example.game&platform=Apple&platform=Apple"})
        EXPECT_EQ(HttpClient::Get(fetch + query, kTimeout).status, 400) << query;
    // The same query with each parameter once gives 200, which proves that the two refusals above
    // were not caused by anything else in it.
    EXPECT_EQ(HttpClient::Get(fetch + "b_id=com.example.game&platform=Apple", kTimeout).status,
              200);
}

// Makes four requests in a known order (a fetch that finds nothing, a good push, a bad push and an
// unknown path) and then compares the log entry by entry, so the indexes 0 to 3 below follow that
// order.
TEST_F(AdServerTest, EveryRequestIsOneJsonLogLine) {
    // Each answered, so each was logged before the next was sent.
    EXPECT_EQ(Fetch("com.example.game", "apple").status, 404);
    EXPECT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Apple"})").status, 200);
    EXPECT_EQ(Push("{}").status, 400);
    EXPECT_EQ(HttpClient::Get(server_->BaseUrl() + "a%0Ab%1B", kTimeout).status, 404);
    const std::vector<std::string> lines = LogAfterStop();
    ASSERT_EQ(lines.size(), 4u);
    std::vector<json> entries;
    for (const std::string& line : lines) {
        // Parsed without exceptions; a line that is not JSON gives a discarded value, and the
        // is_object check then ends the test with the line in the message. The lookups below
        // depend on that check.
        entries.push_back(json::parse(line, nullptr, false));
        ASSERT_TRUE(entries.back().is_object()) << line;
        // One line of printable ASCII whatever the request held.
        for (const char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
        const json& e = entries.back();
        EXPECT_TRUE(e["time"].get<std::string>().ends_with("Z")) << line;
        // 24 characters is the length of YYYY-MM-DDTHH:MM:SS.mmmZ: ten for the date, the T, twelve
        // for the time with milliseconds, and the Z.
        EXPECT_EQ(e["time"].get<std::string>().size(), 24u) << line;
        EXPECT_EQ(e["client"], "127.0.0.1") << line;
        EXPECT_TRUE(e["ms"].is_number() && e["ms"].get<double>() >= 0) << line;
    }
    // Collects the five values as JSON, so the numeric status and the text fields can be compared
    // in one go and a status logged as text would not match.
    auto fields = [](const json& e) {
        return std::vector<json>{e["method"], e["path"], e["status"], e["b_id"], e["platform"]};
    };
    // The request said `apple` but the entry says Apple: the platform is logged in its exact
    // spelling, so entries for one application can be matched however the client wrote it.
    EXPECT_EQ(fields(entries[0]), (std::vector<json>{"GET", "/api/fetch-app-data.php", 404,
                                                     "com.example.game", "Apple"}));
    EXPECT_EQ(entries[0]["reason"], "no configuration stored for com.example.game on Apple");
    EXPECT_EQ(fields(entries[1]), (std::vector<json>{"POST", "/api/push-app-data.php", 200,
                                                     "com.example.game", "Apple"}));
    EXPECT_EQ(entries[1]["writer"], "loopback");
    // A reason is given for refusals only; a successful request has no such key, not an empty one.
    EXPECT_FALSE(entries[1].contains("reason"));
    // The upload {} names no application, so both fields are there but empty.
    EXPECT_EQ(fields(entries[2]),
              (std::vector<json>{"POST", "/api/push-app-data.php", 400, "", ""}));
    EXPECT_TRUE(entries[2]["reason"].get<std::string>().starts_with("bad upload: "));
    EXPECT_EQ(entries[3]["path"], "/a%0Ab%1B");  // as sent, not decoded
    EXPECT_EQ(entries[3]["reason"], "not found");
}

// A request's line is logged before its answer leaves, so one client's requests are logged
// in the order it made them: those the routes answer and those the connection gate refuses.
TEST(AdServer, ARequestIsLoggedBeforeItsAnswerLeaves) {
    hrtest::TempDir root;
    // Written by the test's thread and read in the log callback on a server thread, hence atomic.
    std::atomic<bool> answered{false};
    std::mutex mutex;
    std::vector<std::string> early;
    std::vector<std::string> late;
    hr::adserver::AdConfigServerOptions options;
    options.port = 0;
    options.storeDir = root.File("store");
    // Sorts each line by whether the client already had its answer. If an answer left first, the
    // client would return during the 50 ms pause and set `answered`, and the line would land in
    // `late`. If the line comes first, the client is still waiting and it lands in `early`.
    options.log = [&](const std::string& line) {
        // Time enough for an answer sent before the line to reach the client.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(mutex);
        (answered ? late : early).push_back(line);
    };
    hr::adserver::AdConfigServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // Three ways for a request to end: a fetch with nothing stored, an accepted push, and a
    // request with a Content-Length that is no number, which has to be written by hand.
    const std::vector<std::function<int()>> requests = {
        [&] {
            return HttpClient::Get(
                       server.BaseUrl() + "api/fetch-app-data.php?b_id=a&platform=Apple", kTimeout)
                .status;
        },
        [&] {
            return HttpClient::PostForm(
                       server.BaseUrl() + "api/push-app-data.php",
                       {{"data", R"({"bundleIdentifier": "a", "platform": "Apple"})"}}, kTimeout)
                .status;
        },
        [&] {
            return RawRequest(server.port(),
                              "POST /api/push-app-data.php HTTP/1.1\r\nContent-Length: x\r\n\r\n");
        },
    };
    for (const auto& request : requests) {
        // Cleared before each request, so that lines are judged against the request in progress
        // and not the one before it.
        answered = false;
        // Zero would mean that no answer came, and then the order of line and answer would say
        // nothing. Which status it is does not matter here.
        EXPECT_NE(request(), 0);
        answered = true;
    }
    // After this no server thread logs any more, so both vectors can be read without the lock. An
    // extra line that came late is also in by now.
    server.Stop();
    // The request the HTTP library refuses itself may add what the library reports.
    EXPECT_GE(early.size(), requests.size());
    // GoogleTest evaluates the message only when the expectation fails, and then `late` has an
    // element, so front() is not called on an empty vector.
    EXPECT_TRUE(late.empty()) << late.front();
}

TEST(AdServer, StartFailsOnAnAddressInUseOrAnUnusableStore) {
    hrtest::TempDir root;
    hr::adserver::AdConfigServerOptions options;
    options.port = 0;
    options.storeDir = root.File("store");
    hr::adserver::AdConfigServer first(options);
    std::string error;
    ASSERT_TRUE(first.Start(&error)) << error;

    // The first server is still running, so its port is taken. Both use the same store directory
    // as well; the text looked for in the error shows that the address is what failed.
    options.port = first.port();
    hr::adserver::AdConfigServer second(options);
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;

    // An ordinary file stands where the store directory should be. The port goes back to 0, so the
    // address cannot be the cause of this failure.
    hrtest::WriteFile(root.File("file"), "x");
    options.port = 0;
    options.storeDir = root.File("file");
    hr::adserver::AdConfigServer third(options);
    EXPECT_FALSE(third.Start(&error));
    EXPECT_NE(error.find("store directory"), std::string::npos) << error;
}

}  // namespace

namespace {

/// One raw exchange on a fresh connection: the whole answer, or "" when none came.
std::string RawExchange(int port, const std::string& bytes) {
    // Unlike RawRequest this reads until the server closes the connection, or until five seconds
    // pass without data. A request should therefore ask for Connection: close, or the call sits
    // out the whole wait on a connection that is kept open.
    const int fd = hrtest::ConnectLoopback(port);
    std::string answer;
    if (fd >= 0) {
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            answer.append(buf, static_cast<size_t>(n));
    }
    if (fd >= 0) ::close(fd);
    return answer;
}

// The fetch is cached by its content: a strong tag, a max-age, 304 for a tag the client has,
// and a new tag as soon as a push changes the answer.
TEST_F(AdServerTest, FetchCarriesAStrongTagThatAPushChanges) {
    const std::string url = "/api/fetch-app-data.php?b_id=com.example.game&platform=Apple";
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Apple"})").status, 200);
    httplib::Client client("127.0.0.1", server_->port());
    const auto first = client.Get(url);
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    // 34 characters are 32 of tag and the two quotation marks that belong to it.
    EXPECT_EQ(tag.size(), 34u) << tag;
    EXPECT_TRUE(tag.starts_with("\"") && tag.ends_with("\"")) << tag;
    EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=60");

    struct Case {
        std::string ifNoneMatch;
        int status;
    };
    // A tag matches when it is marked weak with W/, when it stands in a list, and when * accepts
    // anything. The last case strips the quotation marks, substr(1, 32) of the 34 characters;
    // without them it is not the same tag, so the full answer is sent.
    for (const Case& c : std::vector<Case>{{tag, 304},
                                           {"W/" + tag, 304},
                                           {"\"other\", " + tag, 304},
                                           {"*", 304},
                                           {"\"other\"", 200},
                                           {tag.substr(1, tag.size() - 2), 200}}) {
        const auto r = client.Get(url, {{"If-None-Match", c.ifNoneMatch}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.ifNoneMatch;
        // A 304 repeats the tag too, and its body is empty; each 200 has a body. The comparison on
        // the next line checks both directions at once.
        EXPECT_EQ(r->get_header_value("ETag"), tag);
        EXPECT_EQ(r->body.empty(), c.status == 304);
    }
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Apple",
                      "stopShowingAds": true})")
                  .status,
              200);
    // Sends the old tag after the push. It no longer fits the content, so the client gets the new
    // configuration and a new tag instead of a 304.
    const auto changed = client.Get(url, {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    EXPECT_EQ(json::parse(changed->body),
              json::parse(R"({"hide_ads": 1, "serving_affected_version": "0"})"));
}

// The requests are counted below, so adding or removing one here changes the expected metrics.
TEST_F(AdServerTest, HealthAndMetricsSayHowTheServerFares) {
    httplib::Client client("127.0.0.1", server_->port());
    EXPECT_EQ(client.Get("/healthz")->status, 200);
    EXPECT_EQ(Fetch("com.example.game", "Apple").status, 404);
    ASSERT_EQ(Push(R"({"bundleIdentifier": "com.example.game", "platform": "Apple"})").status, 200);
    EXPECT_EQ(Push("{}").status, 400);
    // A store whose directory went away answers 503.
    fs::rename(server_->storeDir(), root_.File("moved"));
    // Health depends on the store's directory being in place, not just on the process answering.
    // Moving it back must bring 200 again without a restart.
    EXPECT_EQ(client.Get("/healthz")->status, 503);
    fs::rename(root_.File("moved"), server_->storeDir());
    EXPECT_EQ(client.Get("/healthz")->status, 200);

    const auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_TRUE(metrics->get_header_value("Content-Type").starts_with("text/plain; version=0.0.4"));
    const std::string& text = metrics->body;
    // Six requests came before this one: three to healthz (200, 503, 200), one fetch and two
    // pushes; the call to /metrics is not among them. Only the accepted push counts in
    // pushes_total, and the 503 is the one store error. Each text ends with a line break, as a
    // search for "} 1" alone would also find "} 12".
    for (const char* line : {
             "haulroute_adserver_requests_total{endpoint=\"fetch\",status=\"404\"} 1\n",
             "haulroute_adserver_requests_total{endpoint=\"push\",status=\"200\"} 1\n",
             "haulroute_adserver_requests_total{endpoint=\"push\",status=\"400\"} 1\n",
             "haulroute_adserver_requests_total{endpoint=\"healthz\",status=\"200\"} 2\n",
             "haulroute_adserver_requests_total{endpoint=\"healthz\",status=\"503\"} 1\n",
             "haulroute_adserver_request_seconds_count 6\n",
             "haulroute_adserver_request_seconds_bucket{le=\"+Inf\"} 6\n",
             "haulroute_adserver_pushes_total 1\n",
             "haulroute_adserver_store_errors_total 1\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    // The wrong methods on them are 405, like on the other endpoints.
    EXPECT_TRUE(RawExchange(server_->port(),
                            "DELETE /healthz HTTP/1.1\r\nHost: x\r\n"
                            "Connection: close\r\n\r\n")
                    .starts_with("HTTP/1.1 405 "));
}

// Above the connection cap, clients that come back each time they are dropped do not keep a
// normal fetch from being answered: a newcomer takes the place of the longest-waiting one.
TEST(AdServer, FetchesAreAnsweredAboveTheConnectionCap) {
    hrtest::TempDir root;
    hr::adserver::AdConfigServerOptions options;
    options.port = 0;
    options.storeDir = root.File("store");
    // A low cap that the two threads below can exceed with 16 connections each, 32 in all.
    options.maxConnections = 16;
    options.log = [](const std::string&) {};
    hr::adserver::AdConfigServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    std::atomic<bool> attacking{true};
    std::vector<std::thread> attackers;
    // Twice as many idle clients as the cap, each back as soon as it sees itself dropped.
    for (int t = 0; t < 2; ++t)
        attackers.emplace_back([&] {
            // Each thread keeps its own list of connections, so the threads share nothing but the
            // flag and the server's port.
            std::vector<int> fds;
            while (attacking) {
                // MSG_DONTWAIT makes recv return at once: 0 when the server has closed the
                // connection, -1 when it is open with nothing to read. Dropped ones are closed and
                // marked -1, then erased together after the loop.
                for (int& fd : fds)
                    if (char c; ::recv(fd, &c, 1, MSG_DONTWAIT) == 0) {  // dropped: come back
                        ::close(fd);
                        fd = -1;
                    }
                std::erase(fds, -1);
                // Tops the list up to 16 again. When a connection is refused the thread stops
                // trying for this turn and starts over after the 10 ms pause.
                while (fds.size() < 16) {
                    const int fd = hrtest::ConnectLoopback(server.port());
                    if (fd < 0) break;
                    // One byte of a request, so the server takes the connection.
                    (void)!::send(fd, "G", 1, MSG_NOSIGNAL);
                    fds.push_back(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            for (const int fd : fds)
                ::close(fd);
        });
    // Gives the idle clients time to fill the server to its cap before the first fetch is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int failed = 0;
    // Nothing is stored, so 404 is the proper answer, and any other status means that the fetch
    // was dropped or timed out. EXPECT is used and not ASSERT, because returning here would
    // destroy threads that have not been joined, which ends the program.
    for (int i = 0; i < 40; ++i) {
        const HttpResponse r = HttpClient::Get(
            server.BaseUrl() + "api/fetch-app-data.php?b_id=com.example.game&platform=Google",
            kTimeout);
        failed += r.status != 404;
        EXPECT_EQ(r.status, 404) << r.error;
    }
    // Must come before the joins, because the threads loop until they see it. They also use the
    // server's port, so they have to finish before the server is destroyed at the end of the test.
    attacking = false;
    for (std::thread& t : attackers)
        t.join();
    EXPECT_EQ(failed, 0);
}

}  // namespace
