// The ad server's history over the wire: every accepted push is a version, /api/versions lists
// them, /api/rollback makes an earlier one current, and both need a writer's token.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "adserver/AdConfigServer.h"
#include "platform/net/HttpClient.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;

constexpr const char* kCi = "ci-token-0123456789";
constexpr const char* kOps = "ops-token-9876543210";
constexpr const char* kApp = "b_id=com.example.game&platform=Google";

/// A server with two writers' tokens on a fresh store.
class AdServerHistory : public testing::Test {
  protected:
    void SetUp() override {
        hr::adserver::AdConfigServerOptions options;
        options.port = 0;
        options.storeDir = root_.File("store");
        options.tokensFile = root_.File("tokens");
        options.log = [](const std::string&) {};
        hrtest::WriteFile(options.tokensFile, std::string("ci ") + kCi + "\nops " + kOps + "\n");
        server_ = std::make_unique<hr::adserver::AdConfigServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }
    httplib::Headers Bearer(const char* token) {
        return token ? httplib::Headers{{"Authorization", std::string("Bearer ") + token}}
                     : httplib::Headers{};
    }
    int Push(const std::string& fields, const char* token = kCi) {
        const json upload =
            json::parse(R"({"bundleIdentifier": "com.example.game", "platform": "Google")" +
                        (fields.empty() ? "" : ", " + fields) + "}");
        std::vector<std::string> headers;
        if (token) headers.push_back(std::string("Authorization: Bearer ") + token);
        return hr::HttpClient::PostForm(server_->BaseUrl() + "api/push-app-data.php",
                                        {{"data", upload.dump()}}, 5.0, headers)
            .status;
    }
    /// The answer to POST /api/rollback with `form` (form-encoded).
    httplib::Result Rollback(const std::string& form, const char* token = kOps,
                             const char* type = "application/x-www-form-urlencoded") {
        return client_->Post("/api/rollback", Bearer(token), form, type);
    }
    httplib::Result Versions(const std::string& query, const char* token = kCi) {
        return client_->Get("/api/versions?" + query, Bearer(token));
    }
    json Fetch() {
        const hr::HttpResponse r =
            hr::HttpClient::Get(server_->BaseUrl() + "api/fetch-app-data.php?" + kApp, 5.0);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body, nullptr, false);
    }

    hrtest::TempDir root_;
    std::unique_ptr<hr::adserver::AdConfigServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(AdServerHistory, PushesAreVersionsAndARollbackRestoresTheEarlierFetch) {
    ASSERT_EQ(Push(R"("stopShowingAds": false, "appOpenAd": "Admob")"), 200);
    const json first = Fetch();
    ASSERT_EQ(Push(R"("stopShowingAds": true)", kOps), 200);
    ASSERT_EQ(Push(R"("stopShowingAds": true)", kOps), 200);  // the same again: no version
    const json second = Fetch();
    ASSERT_NE(first, second);

    auto listed = Versions(kApp);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->status, 200) << listed->body;
    EXPECT_EQ(listed->get_header_value("Content-Type"), "application/json");
    json history = json::parse(listed->body);
    EXPECT_EQ(history["current"], 2);
    ASSERT_EQ(history["versions"].size(), 2u);
    const json v1 = history["versions"][0];
    EXPECT_EQ(v1["version"], 1);
    EXPECT_EQ(v1["token_name"], "ci");
    EXPECT_EQ(v1["client"], "127.0.0.1");
    EXPECT_EQ(v1["content_hash"].get<std::string>().size(), 64u);
    EXPECT_TRUE(v1["time"].get<std::string>().starts_with("20")) << v1["time"];
    EXPECT_FALSE(v1.contains("restored_from"));
    EXPECT_EQ(history["versions"][1]["token_name"], "ops");
    EXPECT_NE(history["versions"][1]["content_hash"], v1["content_hash"]);

    auto restored = Rollback(std::string(kApp) + "&version=1");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->status, 200) << restored->body;
    EXPECT_EQ(restored->body, "restored version 1 of com.example.game on Google as version 3");
    EXPECT_EQ(Fetch(), first);
    history = json::parse(Versions(kApp)->body);
    EXPECT_EQ(history["current"], 3);
    EXPECT_EQ(history["versions"][2]["restored_from"], 1);
    EXPECT_EQ(history["versions"][2]["token_name"], "ops");
    EXPECT_EQ(history["versions"][2]["content_hash"], v1["content_hash"]);

    // Rolling back to what is current already changes nothing.
    auto again = Rollback(std::string(kApp) + "&version=3");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(json::parse(Versions(kApp)->body)["versions"].size(), 3u);
    ASSERT_EQ(Push(R"("stopShowingAds": true)"), 200);
    EXPECT_EQ(Fetch(), second);
}

struct BadRequest {
    const char* name;
    bool rollback;     ///< else the versions list
    std::string text;  ///< the form or the query
    const char* token;
    int status;
};

class AdServerHistoryRefusals : public AdServerHistory,
                                public testing::WithParamInterface<BadRequest> {};

// Every refusal is its status and changes nothing: the one version pushed stays current.
TEST_P(AdServerHistoryRefusals, ChangeNothing) {
    ASSERT_EQ(Push(R"("appOpenAd": "Admob")"), 200);
    ASSERT_EQ(Push(R"("appOpenAd": "None")"), 200);
    const json before = Fetch();
    const BadRequest& c = GetParam();
    auto r = c.rollback ? Rollback(c.text, c.token) : Versions(c.text, c.token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    if (c.status == 401) {
        EXPECT_EQ(r->get_header_value("WWW-Authenticate"), "Bearer");
    }
    EXPECT_EQ(Fetch(), before);
    EXPECT_EQ(json::parse(Versions(kApp)->body)["versions"].size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdServerHistoryRefusals,
    testing::Values(
        BadRequest{"RollbackWithoutToken", true, std::string(kApp) + "&version=1", nullptr, 401},
        BadRequest{"RollbackWithWrongToken", true, std::string(kApp) + "&version=1", "nope", 401},
        BadRequest{"VersionsWithoutToken", false, kApp, nullptr, 401},
        BadRequest{"UnknownVersion", true, std::string(kApp) + "&version=9", kOps, 404},
        BadRequest{"VersionZero", true, std::string(kApp) + "&version=0", kOps, 404},
        BadRequest{"NegativeVersion", true, std::string(kApp) + "&version=-1", kOps, 400},
        BadRequest{"VersionNotANumber", true, std::string(kApp) + "&version=1x", kOps, 400},
        BadRequest{"VersionTooLong", true, std::string(kApp) + "&version=99999999999999999999",
                   kOps, 400},
        BadRequest{"NoVersion", true, kApp, kOps, 400},
        BadRequest{"VersionTwice", true, std::string(kApp) + "&version=1&version=1", kOps, 400},
        BadRequest{"NoBundleId", true, "platform=Google&version=1", kOps, 400},
        BadRequest{"BadBundleId", true, "b_id=..%2Fx&platform=Google&version=1", kOps, 400},
        BadRequest{"BadPlatform", true, "b_id=com.example.game&platform=Win&version=1", kOps, 400},
        BadRequest{"OtherApplication", true, "b_id=com.example.other&platform=Google&version=1",
                   kOps, 404},
        BadRequest{"VersionsOfOtherApplication", false, "b_id=com.example.game&platform=Apple", kCi,
                   404},
        BadRequest{"VersionsWithoutPlatform", false, "b_id=com.example.game", kCi, 400},
        BadRequest{"VersionsWithBundleIdTwice", false, std::string(kApp) + "&b_id=com.example.game",
                   kCi, 400}),
    [](const testing::TestParamInfo<BadRequest>& info) { return info.param.name; });

TEST_F(AdServerHistory, RollbackIsAFormAndOtherMethodsAre405) {
    ASSERT_EQ(Push(""), 200);
    auto asJson = Rollback(R"({"b_id": "com.example.game", "platform": "Google", "version": 1})",
                           kOps, "application/json");
    ASSERT_TRUE(asJson);
    EXPECT_EQ(asJson->status, 400) << asJson->body;
    auto get = client_->Get("/api/rollback", Bearer(kOps));
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->get_header_value("Allow"), "POST");
    auto post =
        client_->Post("/api/versions", Bearer(kCi), kApp, "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
}

}  // namespace
