// A fleet: three haulroute-adserver processes on one PostgreSQL store behind nginx with the
// repository's site file, all started by the test on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "adserver/AdConfig.h"
#include "platform/net/HttpClient.h"
#include "support/ChildProcess.h"
#include "support/LocalServices.h"
#include "support/TestRuntime.h"
#include "tools/adserver/store/StoreTesting.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kToken = "fleet-token-5f0c2a";
constexpr const char* kFetch = "api/fetch-app-data.php?b_id=com.example.game&platform=Google";

std::string Upload(const std::string& appOpenAd, bool hideAds) {
    return json{{"bundleIdentifier", "com.example.game"},
                {"platform", "Google"},
                {"appOpenAd", appOpenAd},
                {"stopShowingAds", hideAds}}
        .dump();
}

/// What the game is sent for an upload.
json Answer(const std::string& upload) {
    return hr::adserver::FetchAnswer(hr::adserver::CheckUpload(upload).record);
}

class Fleet : public testing::Test {
  protected:
    void SetUp() override {
        const std::string store = hrtest::FreshPostgresDatabase();
        ASSERT_FALSE(store.empty());
        hrtest::WriteFile(root_.File("tokens"), std::string("ci ") + kToken + "\n");
        std::vector<int> ports;
        for (int i = 0; i < 3; ++i) {
            servers_.push_back(std::make_unique<hrtest::ChildProcess>(
                std::vector<std::string>{HR_ADSERVER_EXE, "--port", "0", "--store", store,
                                         "--tokens", root_.File("tokens")}));
            const std::string first = servers_.back()->Line();
            const std::string prefix = "haulroute-adserver: serving ";
            servers_.back()->DiscardOutput();
            ASSERT_TRUE(first.starts_with(prefix)) << first << servers_.back()->Output();
            bases_.push_back(first.substr(prefix.size(), first.find("/ with") + 1 - prefix.size()));
            ports.push_back(std::stoi(bases_.back().substr(bases_.back().rfind(':') + 1)));
        }
        // The port is free when chosen; should another program take it first, try another.
        for (int attempt = 0; attempt < 3 && (!nginx_ || !nginx_->error().empty()); ++attempt) {
            const int port = hrtest::FreeLoopbackPort();
            nginx_ = std::make_unique<hrtest::LocalNginx>(hrtest::AdServerSite(port, ports), port);
        }
        ASSERT_EQ(nginx_->error(), "");
    }

    hr::HttpResponse Post(const std::string& base, const std::string& path,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
        return hr::HttpClient::PostForm(base + path, fields, 5.0,
                                        {std::string("Authorization: Bearer ") + kToken});
    }
    /// How long until every server's fetch answer is `expected` (at most `limit`).
    Clock::duration UntilEveryServerAnswers(const json& expected, Clock::duration limit) {
        const Clock::time_point start = Clock::now();
        for (const std::string& base : bases_)
            while (Clock::now() - start < limit) {
                const hr::HttpResponse r = hr::HttpClient::Get(base + kFetch, 2.0);
                if (r.status == 200 && json::parse(r.body, nullptr, false) == expected) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        return Clock::now() - start;
    }

    hrtest::TempDir root_;
    std::vector<std::unique_ptr<hrtest::ChildProcess>> servers_;
    std::vector<std::string> bases_;
    std::unique_ptr<hrtest::LocalNginx> nginx_;
};

TEST_F(Fleet, APushThroughTheBalancerIsFetchedByEveryServerWithinASecond) {
    const std::string first = Upload("Admob", false);
    const std::string second = Upload("None", true);
    ASSERT_EQ(Post(nginx_->BaseUrl(), "api/push-app-data.php", {{"data", first}}).status, 200);
    ASSERT_LT(UntilEveryServerAnswers(Answer(first), std::chrono::seconds(2)),
              std::chrono::seconds(1));
    const hr::HttpResponse pushed =
        Post(nginx_->BaseUrl(), "api/push-app-data.php", {{"data", second}});
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    EXPECT_EQ(pushed.body, "stored the configuration of com.example.game on Google as version 2");
    const Clock::duration spread = UntilEveryServerAnswers(Answer(second), std::chrono::seconds(2));
    EXPECT_LT(spread, std::chrono::seconds(1));
    RecordProperty(
        "every_server_after_us",
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(spread).count()));
    // And through the balancer, whichever server answers.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(json::parse(hr::HttpClient::Get(nginx_->BaseUrl() + kFetch, 2.0).body),
                  Answer(second));
}

TEST_F(Fleet, ARollbackThroughOneServerIsSeenByAll) {
    const std::string first = Upload("Admob", false);
    ASSERT_EQ(Post(nginx_->BaseUrl(), "api/push-app-data.php", {{"data", first}}).status, 200);
    ASSERT_EQ(Post(bases_[0], "api/push-app-data.php", {{"data", Upload("None", true)}}).status,
              200);
    const hr::HttpResponse rolled =
        Post(bases_[2], "api/rollback",
             {{"b_id", "com.example.game"}, {"platform", "Google"}, {"version", "1"}});
    ASSERT_EQ(rolled.status, 200) << rolled.body;
    EXPECT_LT(UntilEveryServerAnswers(Answer(first), std::chrono::seconds(2)),
              std::chrono::seconds(1));
}

// One server killed (SIGKILL) while 64 clients fetch through the balancer, each fetch on a
// fresh connection as the game makes it: the balancer sends what that server dropped to the
// others, so every fetch is answered.
TEST_F(Fleet, KillingAServerUnder64FetchingClientsLosesNoFetch) {
    const std::string upload = Upload("Admob", false);
    ASSERT_EQ(Post(nginx_->BaseUrl(), "api/push-app-data.php", {{"data", upload}}).status, 200);
    const json expected = Answer(upload);
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> lost{0};
    std::atomic<int> afterKill{0};
    std::atomic<bool> killed{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 64; ++c)
        clients.emplace_back([&] {
            while (!stop) {
                const hr::HttpResponse r = hr::HttpClient::Get(nginx_->BaseUrl() + kFetch, 5.0);
                if (r.status == 200 && json::parse(r.body, nullptr, false) == expected) {
                    ++answered;
                    if (killed) ++afterKill;
                } else {
                    ++lost;
                }
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    servers_[1]->Signal(SIGKILL);
    servers_[1]->Wait();
    killed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    stop = true;
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(lost, 0);
    EXPECT_GT(answered, 64);
    EXPECT_GT(afterKill, 64);
}

}  // namespace
