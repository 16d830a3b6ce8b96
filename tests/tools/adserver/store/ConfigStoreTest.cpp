// The two back ends of the ad server's store against one table of cases: SQLite in a folder
// and PostgreSQL on a server of the test's own.
#include "adserver/ConfigStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "adserver/SqlSession.h"
#include "support/TestRuntime.h"
#include "tools/adserver/store/StoreTesting.h"

namespace {

using hr::adserver::ConfigOrigin;
using hr::adserver::ConfigStore;
using hr::adserver::CurrentConfig;
using hr::adserver::StoreWrite;

enum class Backend { Sqlite, Postgres };

std::string BackendName(Backend b) {
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

/// A fresh store of one back end per case.
class StoreCase {
  public:
    explicit StoreCase(Backend backend)
        : location_(backend == Backend::Sqlite ? dir_.File("store")
                                               : hrtest::FreshPostgresDatabase()) {}
    /// The store opened (again) at the case's location; null with a failed assertion.
    std::unique_ptr<ConfigStore> Open() {
        std::string error;
        auto store = hr::adserver::OpenConfigStore(location_, nullptr, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    const std::string& location() const { return location_; }

  private:
    hrtest::TempDir dir_;
    std::string location_;
};

const ConfigOrigin kOrigin{"ci", "192.0.2.7"};

/// Three contents the cases push, by letter.
std::string Content(char letter) {
    return std::string(
               R"({"bundleIdentifier": "com.example.game", "platform": "Google", "appName": ")") +
           letter + "\"}\n";
}

struct Step {
    char push = 0;         ///< push Content(push), or else
    int64_t rollback = 0;  ///< roll back to this version
    StoreWrite::Status status;
    int64_t version;  ///< the version the write names
};

struct HistoryCase {
    std::string name;
    std::vector<Step> steps;
    char current;                       ///< 0: nothing stored
    std::vector<int64_t> restoredFrom;  ///< per version, 0 for a push
};

using Status = StoreWrite::Status;

const std::vector<HistoryCase> kHistoryCases = {
    {"FirstPushIsVersionOne", {{'A', 0, Status::Created, 1}}, 'A', {0}},
    {"IdenticalPushMakesNoVersion",
     {{'A', 0, Status::Created, 1}, {'A', 0, Status::Unchanged, 1}},
     'A',
     {0}},
    {"EarlierContentPushedAgainIsANewVersion",
     {{'A', 0, Status::Created, 1}, {'B', 0, Status::Created, 2}, {'A', 0, Status::Created, 3}},
     'A',
     {0, 0, 0}},
    {"RollbackRestoresAsANewVersion",
     {{'A', 0, Status::Created, 1},
      {'B', 0, Status::Created, 2},
      {'C', 0, Status::Created, 3},
      {0, 1, Status::Created, 4},
      {'C', 0, Status::Created, 5}},
     'C',
     {0, 0, 0, 1, 0}},
    {"RollbackToTheCurrentContentMakesNoVersion",
     {{'A', 0, Status::Created, 1}, {'B', 0, Status::Created, 2}, {0, 2, Status::Unchanged, 2}},
     'B',
     {0, 0}},
    {"RollbackToAVersionThatIsNot",
     {{'A', 0, Status::Created, 1},
      {0, 2, Status::NoSuchVersion, 0},
      {0, 0, Status::NoSuchVersion, 0},
      {0, -1, Status::NoSuchVersion, 0}},
     'A',
     {0}},
    {"RollbackWithNothingStored", {{0, 1, Status::NoSuchVersion, 0}}, 0, {}},
};

class ConfigStoreHistory : public testing::TestWithParam<std::tuple<Backend, HistoryCase>> {};

TEST_P(ConfigStoreHistory, WritesAndTheVersionsTheyLeave) {
    const auto& [backend, c] = GetParam();
    StoreCase store(backend);
    const std::unique_ptr<ConfigStore> s = store.Open();
    ASSERT_TRUE(s);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        const StoreWrite w =
            step.push ? s->Push("Google", "com.example.game", Content(step.push), kOrigin)
                      : s->Rollback("Google", "com.example.game", step.rollback, kOrigin);
        EXPECT_EQ(w.status, step.status) << "step " << i << ": " << w.error;
        if (step.status != Status::NoSuchVersion) {
            EXPECT_EQ(w.version, step.version) << i;
        }
    }
    const CurrentConfig current = s->Current("Google", "com.example.game");
    if (c.current == 0) {
        EXPECT_EQ(current.status, CurrentConfig::Status::Missing);
    } else {
        ASSERT_EQ(current.status, CurrentConfig::Status::Found) << current.error;
        EXPECT_EQ(current.content, Content(c.current));
        EXPECT_EQ(current.version.number, static_cast<int64_t>(c.restoredFrom.size()));
        EXPECT_EQ(current.version.contentHash, hr::adserver::ContentHash(Content(c.current)));
    }
    const hr::adserver::VersionList list = s->Versions("Google", "com.example.game");
    ASSERT_TRUE(list.ok) << list.error;
    ASSERT_EQ(list.versions.size(), c.restoredFrom.size());
    for (size_t i = 0; i < list.versions.size(); ++i) {
        EXPECT_EQ(list.versions[i].number, static_cast<int64_t>(i + 1));
        EXPECT_EQ(list.versions[i].restoredFrom.value_or(0), c.restoredFrom[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ConfigStoreHistory,
                         testing::Combine(testing::Values(Backend::Sqlite, Backend::Postgres),
                                          testing::ValuesIn(kHistoryCases)),
                         [](const testing::TestParamInfo<std::tuple<Backend, HistoryCase>>& info) {
                             return BackendName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

class ConfigStoreBackend : public testing::TestWithParam<Backend> {};

// Each version records who sent it, from where, when and the hash of what it holds; each
// application on each platform has a history of its own; texts are stored byte for byte,
// whatever SQL they look like.
TEST_P(ConfigStoreBackend, VersionsKeepTheirOriginAndAppsStayApart) {
    StoreCase store(GetParam());
    const std::unique_ptr<ConfigStore> s = store.Open();
    ASSERT_TRUE(s);
    const std::string odd =
        "{\"appName\": \"x'); DROP TABLE ad_config_versions; -- \\u00e9 \xC3\xA9\"}\n";
    const int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    ASSERT_EQ(
        s->Push("Google", "com.example.a", odd, {"ci-token", "10.0.0.1 for 198.51.100.2"}).status,
        Status::Created);
    ASSERT_EQ(s->Push("Apple", "com.example.a", Content('A'), kOrigin).status, Status::Created);
    ASSERT_EQ(s->Push("Google", "com.example.b", Content('B'), kOrigin).status, Status::Created);
    ASSERT_EQ(s->Push("Google", "com.example.a", Content('C'), {"", "127.0.0.1"}).status,
              Status::Created);

    const hr::adserver::VersionList a = s->Versions("Google", "com.example.a");
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.versions.size(), 2u);
    EXPECT_EQ(a.versions[0].tokenName, "ci-token");
    EXPECT_EQ(a.versions[0].client, "10.0.0.1 for 198.51.100.2");
    EXPECT_EQ(a.versions[0].contentHash, hr::adserver::ContentHash(odd));
    EXPECT_GE(a.versions[0].createdMs, before);
    EXPECT_LE(a.versions[0].createdMs, a.versions[1].createdMs);
    EXPECT_EQ(a.versions[1].tokenName, "");
    EXPECT_EQ(a.versions[1].client, "127.0.0.1");
    EXPECT_EQ(s->Versions("Apple", "com.example.a").versions.size(), 1u);
    EXPECT_EQ(s->Versions("Google", "com.example.b").versions.size(), 1u);
    EXPECT_TRUE(s->Versions("Apple", "com.example.b").versions.empty());

    ASSERT_EQ(s->Rollback("Google", "com.example.a", 1, kOrigin).status, Status::Created);
    EXPECT_EQ(s->Current("Google", "com.example.a").content, odd);
    EXPECT_EQ(s->Current("Apple", "com.example.a").content, Content('A'));
    EXPECT_EQ(s->Current("Google", "com.example.b").content, Content('B'));
}

// The history outlives the store object: a server that starts again (or another server on
// the same store) sees every version.
TEST_P(ConfigStoreBackend, ReopenedStoreHasTheWholeHistory) {
    StoreCase store(GetParam());
    {
        const std::unique_ptr<ConfigStore> s = store.Open();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->Push("Google", "com.example.game", Content('A'), kOrigin).status,
                  Status::Created);
        ASSERT_EQ(s->Push("Google", "com.example.game", Content('B'), kOrigin).status,
                  Status::Created);
    }
    const std::unique_ptr<ConfigStore> again = store.Open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Current("Google", "com.example.game").content, Content('B'));
    EXPECT_EQ(again->Versions("Google", "com.example.game").versions.size(), 2u);
    EXPECT_EQ(again->Push("Google", "com.example.game", Content('B'), kOrigin).status,
              Status::Unchanged);
    std::string error;
    EXPECT_TRUE(again->Healthy(&error)) << error;
}

// Writers on two store objects (two servers) and several threads of each: every push is a
// version of its own, numbered without gaps, and none fails.
TEST_P(ConfigStoreBackend, ConcurrentPushesGetOneVersionEach) {
    StoreCase store(GetParam());
    const std::unique_ptr<ConfigStore> first = store.Open();
    const std::unique_ptr<ConfigStore> second = store.Open();
    ASSERT_TRUE(first && second);
    constexpr int kThreads = 6;
    constexpr int kEach = 10;
    std::vector<std::vector<int64_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ConfigStore& s = t % 2 ? *first : *second;
            for (int i = 0; i < kEach; ++i) {
                const StoreWrite w =
                    s.Push("Apple", "com.example.game",
                           "{\"n\": " + std::to_string(t * 100 + i) + "}", kOrigin);
                got[t].push_back(w.status == Status::Created ? w.version : -1);
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<int64_t> all;
    for (const auto& g : got)
        all.insert(all.end(), g.begin(), g.end());
    std::sort(all.begin(), all.end());
    std::vector<int64_t> expected(kThreads * kEach);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(first->Versions("Apple", "com.example.game").versions.size(), expected.size());
}

// Servers started together on a store that does not exist yet all open it: one creates the
// schema (and, for SQLite, switches the new file to its write-ahead log) while the others wait.
TEST_P(ConfigStoreBackend, ServersStartingTogetherOnANewStoreAllOpenIt) {
    StoreCase store(GetParam());
    constexpr int kServers = 8;
    std::vector<std::string> errors(kServers);
    std::vector<std::thread> servers;
    for (int i = 0; i < kServers; ++i)
        servers.emplace_back([&, i] {
            if (!hr::adserver::OpenConfigStore(store.location(), nullptr, &errors[i]))
                errors[i] = "failed: " + errors[i];
        });
    for (std::thread& t : servers)
        t.join();
    for (const std::string& e : errors)
        EXPECT_FALSE(e.starts_with("failed: ")) << e;
}

// A store made by a later server (a newer schema) is refused rather than written wrongly.
TEST_P(ConfigStoreBackend, SchemaOfALaterServerIsRefused) {
    StoreCase store(GetParam());
    ASSERT_TRUE(store.Open());
    std::string error;
    const std::unique_ptr<hr::adserver::SqlSession> raw =
        GetParam() == Backend::Sqlite
            ? hr::adserver::OpenSqliteSession(store.location() + "/adconfig.sqlite3", &error)
            : hr::adserver::OpenPostgresSession(store.location(), &error);
    ASSERT_TRUE(raw) << error;
    ASSERT_TRUE(
        raw->Run("UPDATE ad_store_meta SET value = '99' WHERE key = 'schema'", {}, nullptr, &error))
        << error;
    EXPECT_FALSE(hr::adserver::OpenConfigStore(store.location(), nullptr, &error));
    EXPECT_NE(error.find("later version"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Stores, ConfigStoreBackend,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return BackendName(info.param);
                         });

// A connection the database server drops (a restart, a fail-over) is replaced: the store
// answers again at the next request rather than failing for good.
TEST(ConfigStorePostgres, DroppedConnectionsAreReplaced) {
    StoreCase store(Backend::Postgres);
    const std::unique_ptr<ConfigStore> s = store.Open();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->Push("Google", "com.example.game", Content('A'), kOrigin).status, Status::Created);
    PGconn* admin = PQconnectdb(("port=" + std::to_string(hrtest::SharedPostgres().port()) +
                                 " host=127.0.0.1 user=adserver dbname=postgres")
                                    .c_str());
    const std::string db = store.location().substr(store.location().rfind('/') + 1);
    const char* values[] = {db.c_str()};
    PGresult* r = PQexecParams(admin,
                               "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                               "datname = $1",
                               1, nullptr, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    std::string error;
    EXPECT_TRUE(s->Healthy(&error)) << error;
    EXPECT_EQ(s->Current("Google", "com.example.game").content, Content('A'));
}

TEST(ConfigStorePostgres, UnreachableServerIsAnErrorThatNamesItWithoutThePassword) {
    const int port = hrtest::FreeLoopbackPort();
    const std::string address = "postgresql://adserver:s3cret@127.0.0.1:" + std::to_string(port) +
                                "/adconfig?connect_timeout=2";
    std::string error;
    EXPECT_FALSE(hr::adserver::OpenConfigStore(address, nullptr, &error));
    EXPECT_NE(error.find("cannot connect to PostgreSQL at postgresql://adserver@127.0.0.1:" +
                         std::to_string(port) + "/adconfig"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

}  // namespace
