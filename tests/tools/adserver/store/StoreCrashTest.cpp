// The server killed (SIGKILL) while pushes are on their way: when it starts again the store
// holds every push it acknowledged, as the versions it named, numbered without gaps, and the
// fetch serves the last one committed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "adserver/AdConfig.h"
#include "adserver/ConfigStore.h"
#include "adserver/SqlSession.h"
#include "platform/net/HttpClient.h"
#include "support/ChildProcess.h"
#include "support/TestRuntime.h"
#include "tools/adserver/store/StoreTesting.h"

namespace {

// Pushes uploads from four threads at a real server process, kills it in each of three rounds, and
// then opens the store directly to compare it with the answers the pushers got. The map of
// acknowledged versions and the upload counter outlive the rounds, so all kills add to one
// history. Because an upload is fully determined by its number, the expected content hash can be
// rebuilt from the map alone. The same test body runs on SQLite and on PostgreSQL, and ends with
// one more server that must carry the history on.
constexpr const char* kFetch = "api/fetch-app-data.php?b_id=com.example.game&platform=Google";

/// The server on `store`, its base address read from its start line ("" when it did not start).
std::string StartServer(hrtest::ChildProcess& server) {
    // The address is in the first line, so it has to be read before the rest of the output is
    // discarded.
    const std::string first = server.Line();
    const std::string prefix = "haulroute-adserver: serving ";
    server.DiscardOutput();
    if (!first.starts_with(prefix)) return "";
    // The slash before "with" stays, so callers append paths without a leading one. With the
    // 28-character prefix and that slash at index 49, the length is 49 + 1 - 28 = 22.
    return first.substr(prefix.size(), first.find("/ with") + 1 - prefix.size());
}

// The number in `appName` makes each upload's content different; a repeated one would be answered
// as "already" stored and fail the pusher's check.
std::string Upload(int n) {
    return nlohmann::json{{"bundleIdentifier", "com.example.game"},
                          {"platform", "Google"},
                          {"appName", "push " + std::to_string(n)},
                          {"stopShowingAds", n % 2 == 0}}
        .dump();
}

/// The stored form of an upload, as the fetch and the content hash see it.
std::string Stored(const std::string& upload) {
    // Must stay the same text as the server's push stores, two-space indent and final newline
    // included, or the hashes differ.
    return hr::adserver::CheckUpload(upload).record.dump(2) + "\n";
}

class StoreCrash : public testing::TestWithParam<bool> {};

TEST_P(StoreCrash, KilledDuringPushesLeavesTheLastCommittedVersion) {
    hrtest::TempDir root;
    const bool postgres = GetParam();
    // Chosen once, outside the rounds, so each restarted server finds what the killed one left.
    const std::string location = postgres ? hrtest::FreshPostgresDatabase() : root.File("store");
    ASSERT_FALSE(location.empty());

    std::map<int64_t, int> acknowledged;  // version -> upload number
    std::mutex mutex;
    std::atomic<int> next{0};
    for (int round = 0; round < 3; ++round) {
        hrtest::ChildProcess server({HR_ADSERVER_EXE, "--port", "0", "--store", location});
        const std::string base = StartServer(server);
        ASSERT_FALSE(base.empty()) << server.Output();
        std::atomic<int> acks{0};
        std::vector<std::thread> pushers;
        for (int t = 0; t < 4; ++t)
            pushers.emplace_back([&] {
                for (;;) {
                    const int n = next++;
                    const hr::HttpResponse r = hr::HttpClient::PostForm(
                        base + "api/push-app-data.php", {{"data", Upload(n)}}, 5.0);
                    // The kill shows up as a failed transport, the one way a pusher ends without a
                    // test failure.
                    if (!r.transportOk) return;  // killed
                    const size_t at = r.body.rfind(" as version ");
                    if (r.status != 200 || at == std::string::npos) {
                        ADD_FAILURE() << r.status << " " << r.body;
                        return;
                    }
                    std::lock_guard lock(mutex);
                    // " as version " is 12 characters long, so the number starts at `at + 12`.
                    const int64_t version = std::stoll(r.body.substr(at + 12));
                    // A failed insertion means two pushes were given the same version.
                    EXPECT_TRUE(acknowledged.emplace(version, n).second) << version;
                    ++acks;
                }
            });
        // Killed at a different point of the pushes each round.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits for 10, 17 and 24 answers in turn; the deadline keeps the test from hanging when
        // pushes stop succeeding.
        while (acks < 10 + 7 * round && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.Signal(SIGKILL);
        server.Wait();
        for (std::thread& p : pushers)
            p.join();
    }

    std::string error;
    const std::unique_ptr<hr::adserver::ConfigStore> store =
        hr::adserver::OpenConfigStore(location, nullptr, &error);
    ASSERT_TRUE(store) << error;
    const hr::adserver::VersionList list = store->Versions("Google", "com.example.game");
    ASSERT_TRUE(list.ok) << list.error;
    ASSERT_GE(list.versions.size(), acknowledged.size());
    // Numbers running 1, 2, 3 without a gap are what lets version v be looked up at index v - 1
    // below.
    for (size_t i = 0; i < list.versions.size(); ++i)
        ASSERT_EQ(list.versions[i].number, static_cast<int64_t>(i + 1));
    for (const auto& [version, n] : acknowledged)
        EXPECT_EQ(list.versions[static_cast<size_t>(version - 1)].contentHash,
                  hr::adserver::ContentHash(Stored(Upload(n))))
            << "version " << version;
    // At most the pushes in flight at each kill went in without an answer.
    EXPECT_LE(list.versions.size(), acknowledged.size() + 3 * 4);

    const hr::adserver::CurrentConfig current = store->Current("Google", "com.example.game");
    ASSERT_EQ(current.status, hr::adserver::CurrentConfig::Status::Found) << current.error;
    EXPECT_EQ(current.version.number, static_cast<int64_t>(list.versions.size()));
    EXPECT_EQ(hr::adserver::ContentHash(current.content), current.version.contentHash);
    // SQLite's own check reads the database file and gives the single row "ok" when it finds no
    // damage.
    if (!postgres) {
        std::unique_ptr<hr::adserver::SqlSession> raw =
            hr::adserver::OpenSqliteSession(location + "/adconfig.sqlite3", &error);
        ASSERT_TRUE(raw) << error;
        std::vector<hr::adserver::SqlRow> rows;
        ASSERT_TRUE(raw->Run("PRAGMA integrity_check", {}, &rows, &error)) << error;
        EXPECT_EQ(rows.at(0).at(0), "ok");
    }

    // A server started again serves that version and takes the next push.
    hrtest::ChildProcess server({HR_ADSERVER_EXE, "--port", "0", "--store", location});
    const std::string base = StartServer(server);
    ASSERT_FALSE(base.empty()) << server.Output();
    const hr::HttpResponse fetched = hr::HttpClient::Get(base + kFetch, 5.0);
    ASSERT_EQ(fetched.status, 200) << fetched.body;
    EXPECT_EQ(nlohmann::json::parse(fetched.body),
              hr::adserver::FetchAnswer(hr::adserver::CheckUpload(current.content).record));
    // Takes an unused upload number, so the push must create the version right after the last one.
    const hr::HttpResponse pushed =
        hr::HttpClient::PostForm(base + "api/push-app-data.php", {{"data", Upload(next++)}}, 5.0);
    EXPECT_NE(pushed.body.find("as version " + std::to_string(list.versions.size() + 1)),
              std::string::npos)
        << pushed.body;
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreCrash, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Postgres" : "Sqlite";
                         });

}  // namespace
