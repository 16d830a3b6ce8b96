// Round trip of the game's configuration fetch: hr::HttpClient::Get against the in-process
// ad-configuration server on loopback (a fresh connection per fetch, as the game makes it),
// and 64 clients at once against one server and against a fleet of three haulroute-adserver
// processes on one PostgreSQL store behind nginx (both started here, on loopback).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adserver/AdConfigServer.h"
#include "adserver/ConfigStore.h"
#include "platform/net/HttpClient.h"
#include "support/ChildProcess.h"
#include "support/LocalServices.h"
#include "support/LoopbackSocket.h"

namespace {

// Stores one upload in a server running in this process, then times fetching it in three settings:
// one client in sequence, 64 client threads at once, and one client beside 200 trickling
// connections. Each benchmark builds its own StoredServer, checks its error text first and only
// then asks it for the fetch address. FetchUrl names the same bundle identifier and platform as
// this upload, so change them together.
const char* const kUpload = R"({
  "bundleIdentifier": "com.tovrin.haulroute", "platform": "Google",
  "adShowMechanism": "Priority", "stopShowingAds": false, "appOpenAd": "Admob",
  "placements": [
    {"name": "Splash", "bannerAd": "Admob", "interstitialAdSequence": ["Admob", "LevelPlay"],
     "failOverInterstitialAd": "Admob", "rewardedVideoAdSequence": ["Admob"],
     "failOverRewardedAd": "Admob", "mrecAd": "Admob", "mrecAdPosition": "Bottom"},
    {"name": "MainMenu", "bannerAd": "Admob", "interstitialAdSequence": ["Admob"]},
    {"name": "Gameplay", "bannerAd": "None", "interstitialAdSequence": ["Admob", "Admob"]}
  ],
  "settings": {"showAppOpenAdAfterEveryInterstitial": false, "retryAfterFailingToLoadAd": true,
               "maxRetryCount": 3, "retryInterval": 2.0},
  "adIds": {"admobAppId": "app", "admobBannerId": "banner", "admobInterstitialId": "inter",
            "admobRewardedVideoId": "rewarded", "admobMrecId": "mrec", "admobAppOpenId": "open"}
})";

/// A server with the upload stored, on a free loopback port, in a temporary store.
class StoredServer {
  public:
    // Runs in order and stops at the first failure: make the directory, start the server, push the
    // upload. A failure shows only in error(), so callers must check that before FetchUrl() or
    // port(), which dereference server_; it is still null if the directory could not be made.
    StoredServer() {
        dir_ = (std::filesystem::temp_directory_path() / "hrbench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so dir_ holds the real path afterwards.
        if (!::mkdtemp(dir_.data())) {
            error_ = "no temporary directory";
            return;
        }
        hr::adserver::AdConfigServerOptions options;
        // Port 0 lets the system pick a free port; the one in use is read back through BaseUrl()
        // and port().
        options.port = 0;
        options.storeDir = dir_ + "/store";
        options.log = [](const std::string&) {};
        server_ = std::make_unique<hr::adserver::AdConfigServer>(options);
        if (!server_->Start(&error_)) return;
        if (!hr::HttpClient::PostForm(server_->BaseUrl() + "api/push-app-data.php",
                                      {{"data", kUpload}}, 5.0)
                 .Success())
            error_ = "push failed";
    }
    // The server goes first because its store lies inside dir_. Left to the member's own
    // destruction, it would still be there while the directory is being deleted.
    ~StoredServer() {
        server_.reset();
        std::filesystem::remove_all(dir_);
    }
    /// Why the server is not usable ("" when it is).
    const std::string& error() const { return error_; }
    std::string FetchUrl() const {
        return server_->BaseUrl() +
               "api/fetch-app-data.php?b_id=com.tovrin.haulroute&platform=Google";
    }
    int port() const { return server_->port(); }

  private:
    std::string dir_;
    std::string error_;
    std::unique_ptr<hr::adserver::AdConfigServer> server_;
};

void BM_FetchRoundTrip(benchmark::State& state) {
    StoredServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const std::string url = server.FetchUrl();
    size_t bytes = 0;
    for (auto _ : state) {
        const hr::HttpResponse r = hr::HttpClient::Get(url, 4.0);
        if (!r.Success()) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(r.error.c_str());
            break;
        }
        bytes += r.body.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
// Wall time is used because a fetch is partly waiting and partly work on the server's side, which
// this thread's CPU time would miss.
BENCHMARK(BM_FetchRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

/// 64 clients fetching `url` at once, each with a fresh connection per fetch; one iteration is
/// 64 x 20 fetches. Counters: fetches a second and the 99th percentile of one fetch's time.
void FetchWith64Clients(benchmark::State& state, const std::string& url) {
    constexpr int kClients = 64;
    constexpr int kEach = 20;
    std::atomic<int> failed{0};
    std::vector<double> micros;
    std::mutex mutex;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&] {
                std::vector<double> mine;
                for (int i = 0; i < kEach; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    if (!hr::HttpClient::Get(url, 4.0).Success()) ++failed;
                    mine.push_back(std::chrono::duration<double, std::micro>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
                }
                std::lock_guard lock(mutex);
                micros.insert(micros.end(), mine.begin(), mine.end());
            });
        for (std::thread& t : clients)
            t.join();
    }
    if (failed) state.SkipWithError("some fetches failed");
    const size_t fetches = micros.size();
    std::sort(micros.begin(), micros.end());
    state.counters["fetches_per_s"] =
        benchmark::Counter(static_cast<double>(fetches), benchmark::Counter::kIsRate);
    state.counters["p99_us"] = micros.empty() ? 0 : micros[fetches * 99 / 100];
}

// What a fetch asks of the store: the current version of one application, on SQLite (a
// file in the temporary folder) and on PostgreSQL (a server on loopback).
void BM_StoreCurrent(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    std::unique_ptr<hrtest::LocalPostgres> server;
    std::string dir = (std::filesystem::temp_directory_path() / "hrbench-XXXXXX").string();
    std::string location;
    std::string error;
    if (postgres) {
        server = std::make_unique<hrtest::LocalPostgres>();
        error = server->error();
        if (error.empty()) location = server->NewDatabase("bench", &error);
    } else if (::mkdtemp(dir.data())) {
        location = dir + "/store";
    }
    std::unique_ptr<hr::adserver::ConfigStore> store =
        location.empty() ? nullptr : hr::adserver::OpenConfigStore(location, nullptr, &error);
    if (!store ||
        store->Push("Google", "com.tovrin.haulroute", kUpload, {"bench", "127.0.0.1"}).status !=
            hr::adserver::StoreWrite::Status::Created) {
        state.SkipWithError(("no store: " + error).c_str());
    } else {
        for (auto _ : state)
            benchmark::DoNotOptimize(store->Current("Google", "com.tovrin.haulroute"));
    }
    store.reset();
    if (!postgres) std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreCurrent)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One server (in this process, its embedded store).
void BM_FetchThroughput64Clients(benchmark::State& state) {
    StoredServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    FetchWith64Clients(state, server.FetchUrl());
}
BENCHMARK(BM_FetchThroughput64Clients)->UseRealTime()->Unit(benchmark::kMillisecond);

/// `count` haulroute-adserver processes on one fresh PostgreSQL database, the upload pushed,
/// and with three of them nginx in front (the repository's site file).
class PostgresFleet {
  public:
    explicit PostgresFleet(int count) {
        if (!postgres_.error().empty()) {
            error_ = postgres_.error();
            return;
        }
        const std::string store = postgres_.NewDatabase("bench", &error_);
        if (store.empty()) return;
        std::vector<int> ports;
        for (int i = 0; i < count; ++i) {
            servers_.push_back(std::make_unique<hrtest::ChildProcess>(
                std::vector<std::string>{HR_ADSERVER_EXE, "--port", "0", "--store", store}));
            const std::string first = servers_.back()->Line();
            servers_.back()->DiscardOutput();
            const size_t at = first.find("http://127.0.0.1:");
            if (at == std::string::npos) {
                error_ = "a server did not start: " + first;
                return;
            }
            ports.push_back(std::stoi(first.substr(at + 17)));
        }
        base_ = "http://127.0.0.1:" + std::to_string(ports[0]) + "/";
        if (count == 3) {
            const int port = hrtest::FreeLoopbackPort();
            nginx_ = std::make_unique<hrtest::LocalNginx>(hrtest::AdServerSite(port, ports), port);
            error_ = nginx_->error();
            base_ = nginx_->BaseUrl();
        }
        if (error_.empty() &&
            !hr::HttpClient::PostForm(base_ + "api/push-app-data.php", {{"data", kUpload}}, 5.0)
                 .Success())
            error_ = "push failed";
    }
    const std::string& error() const { return error_; }
    std::string FetchUrl() const {
        return base_ + "api/fetch-app-data.php?b_id=com.tovrin.haulroute&platform=Google";
    }

  private:
    hrtest::LocalPostgres postgres_;
    std::string error_;
    std::string base_;
    std::vector<std::unique_ptr<hrtest::ChildProcess>> servers_;
    std::unique_ptr<hrtest::LocalNginx> nginx_;
};

// The server program on PostgreSQL, fetched directly; then three of them behind nginx.
void BM_FetchPostgres64Clients(benchmark::State& state) {
    PostgresFleet fleet(static_cast<int>(state.range(0)));
    if (!fleet.error().empty()) {
        state.SkipWithError(fleet.error().c_str());
        return;
    }
    FetchWith64Clients(state, fleet.FetchUrl());
}
BENCHMARK(BM_FetchPostgres64Clients)
    ->ArgName("servers")
    ->Arg(1)
    ->Arg(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Latency of a normal fetch while 200 clients each send one header byte every 100 ms (those
// the server drops at their deadline come back at once).
void BM_FetchUnderSlowClientAttack(benchmark::State& state) {
    StoredServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    std::vector<int> slow(200, -1);
    std::atomic<bool> attacking{true};
    std::thread attacker([&] {
        const char byte = 'G';
        while (attacking) {
            for (int& fd : slow) {
                if (fd < 0) fd = hrtest::ConnectLoopback(server.port());
                if (fd >= 0 && ::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
                    ::close(fd);
                    fd = -1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string url = server.FetchUrl();
    for (auto _ : state) {
        const hr::HttpResponse r = hr::HttpClient::Get(url, 4.0);
        if (!r.Success()) {
            state.SkipWithError(r.error.c_str());
            break;
        }
    }
    attacking = false;
    attacker.join();
    for (const int fd : slow)
        if (fd >= 0) ::close(fd);
}
BENCHMARK(BM_FetchUnderSlowClientAttack)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
