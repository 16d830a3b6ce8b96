// Round trip of the game's configuration fetch: hr::HttpClient::Get against the in-process
// ad-configuration server on loopback (a fresh connection per fetch, as the game makes it).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adserver/AdConfigServer.h"
#include "platform/net/HttpClient.h"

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

// Throughput: 64 clients fetching at once, each with a fresh connection per fetch. One
// iteration is 64 x 10 fetches; items per second is fetches per second.
void BM_FetchThroughput64Clients(benchmark::State& state) {
    StoredServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const std::string url = server.FetchUrl();
    constexpr int kClients = 64;
    constexpr int kEach = 10;
    std::atomic<int> failed{0};
    for (auto _ : state) {
        // Threads are started and joined inside the pass, so their start-up cost is part of the
        // measured time.
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&] {
                for (int i = 0; i < kEach; ++i)
                    if (!hr::HttpClient::Get(url, 4.0).Success()) ++failed;
            });
        for (std::thread& t : clients)
            t.join();
    }
    // Checked once after the loop: a single failed fetch in any pass marks the whole result as an
    // error.
    if (failed) state.SkipWithError("some fetches failed");
    state.SetItemsProcessed(state.iterations() * kClients * kEach);
}
BENCHMARK(BM_FetchThroughput64Clients)->UseRealTime()->Unit(benchmark::kMillisecond);

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A failed socket call needs no check of its own: fd is then -1, connect fails on it, and the
    // caller gets -1 as well.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Latency of a normal fetch while 200 clients each send one header byte every 100 ms (those
// the server drops at their deadline come back at once).
void BM_FetchUnderSlowClientAttack(benchmark::State& state) {
    StoredServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    // -1 marks a slot without a connection. Only the sending thread touches the slots until it is
    // joined, so they need no lock.
    std::vector<int> slow(200, -1);
    std::atomic<bool> attacking{true};
    std::thread attacker([&] {
        // The same letter is sent each time, so a connection carries GGG... without a line end and
        // its request never becomes complete.
        const char byte = 'G';
        while (attacking) {
            for (int& fd : slow) {
                if (fd < 0) fd = Connect(server.port());
                // Without MSG_NOSIGNAL, writing to a connection the server has closed could raise
                // SIGPIPE and end the program. Here the send fails instead, and the emptied slot
                // is reconnected on the next round, after the pause.
                if (fd >= 0 && ::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
                    ::close(fd);
                    fd = -1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Leaves time for about three sending rounds, so the slow connections can be in place before
    // timing begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string url = server.FetchUrl();
    for (auto _ : state) {
        const hr::HttpResponse r = hr::HttpClient::Get(url, 4.0);
        if (!r.Success()) {
            // Breaks rather than returns, because the thread must still be joined below;
            // destroying a joinable std::thread terminates the program.
            state.SkipWithError(r.error.c_str());
            break;
        }
    }
    // The order matters: stop the thread, wait for it, then close the sockets, so that it cannot
    // send on a closed descriptor or open another one afterwards.
    attacking = false;
    attacker.join();
    for (const int fd : slow)
        if (fd >= 0) ::close(fd);
}
BENCHMARK(BM_FetchUnderSlowClientAttack)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
