#pragma once
// The ad-configuration server: answers the game's configuration fetch and takes the
// integrator's configuration upload, keeping one file per application and platform.
//
//   GET  /api/fetch-app-data.php?b_id=ID&platform=Google|Apple  -> the fetch answer, or 404
//   POST /api/push-app-data.php  (form field `data` = upload JSON) -> a short text
//   GET  /api/versions?b_id=ID&platform=Google|Apple            -> the history (JSON)
//   POST /api/rollback  (form fields b_id, platform, version)     -> a short text
//   GET  /healthz, GET /metrics                                  -> for operations
//
// Every accepted upload is a new version of its application on its platform in the store
// (ConfigStore.h); the fetch serves the latest. Every request is logged as one JSON line (time,
// client, method, path, status, bundle id, platform, milliseconds) before its answer is sent, so
// the lines of one client's requests come in the order it made them.
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adserver/ConfigStore.h"
#include "adserver/HttpGate.h"
#include "adserver/TokenBook.h"

namespace hr::adserver {

struct AdConfigServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8787;  ///< 0: any free port (see AdConfigServer::port)
    /// A directory for the embedded store, or a "postgresql://" address (ConfigStore.h).
    std::string storeDir;
    /// The upload tokens (`NAME TOKEN` lines); empty: none, and then writes are taken only
    /// while the server listens on loopback alone.
    std::string tokensFile;
    /// How long a cache may keep a fetch answer (Cache-Control max-age).
    int maxAgeSeconds = 60;
    /// Deadlines and limits of the connections.
    double headerSeconds = 5;
    double requestSeconds = 10;
    double stopSeconds = 10;
    size_t maxConnections = 4096;
    /// Receives each request's log line (no line feed); null writes them to standard error.
    std::function<void(const std::string&)> log;
};

class AdConfigServer {
  public:
    /// Largest request body accepted (larger ones get 413).
    static constexpr size_t kMaxUpload = 1024 * 1024;

    explicit AdConfigServer(AdConfigServerOptions options);
    ~AdConfigServer();  ///< stops
    AdConfigServer(const AdConfigServer&) = delete;
    AdConfigServer& operator=(const AdConfigServer&) = delete;

    /// Creates the store directory, reads the tokens, binds and serves on threads of its own;
    /// returns once requests are accepted. False (with `error`) when the store, the tokens or
    /// the address are unusable.
    bool Start(std::string* error);
    /// Answers one request, logging it and counting it in the metrics; also usable without
    /// Start (the store is then opened at the first request).
    Reply Answer(const Request& request);
    /// Stops taking connections and lets the requests in progress finish (for
    /// `stopSeconds` at most); safe to call twice.
    void Stop();
    /// The port bound by Start (the chosen one when asked for 0).
    int port() const { return port_; }
    /// "http://BIND:PORT/", the base address the game's LINK_BASE names.
    std::string BaseUrl() const;
    const std::string& storeDir() const { return options_.storeDir; }
    /// The store, once Start has opened it.
    ConfigStore* store() { return store_.get(); }

    /// Who may write: the name of the token the request carries (`Authorization: Bearer
    /// TOKEN`), or nothing with `refusal` set to the answer to give (401 for a missing or
    /// wrong token, 403 when the server has no tokens and listens beyond loopback). Every
    /// endpoint that changes the store asks this first.
    std::optional<std::string> Writer(const Request& request, Reply* refusal) const;
    /// Reads the tokens file again; on failure the earlier tokens stay in force.
    bool ReloadTokens(std::string* error);
    /// How writes are let in, for the start line: "uploads need one of N tokens", ...
    std::string WriteRule() const;
    /// Whether the store answers a query now (for /healthz); else `error` says why.
    bool Healthy(std::string* error) const;
    /// The metrics in the Prometheus text format.
    std::string Metrics() const;

  private:
    /// What a request's log line and metrics need beyond its answer.
    struct Outcome {
        std::string bundleId;
        std::string platform;
        std::string writer;
    };
    Reply Route(const Request& request, Outcome* outcome);
    Reply Fetch(const Request& request, Outcome* outcome);
    Reply Push(const Request& request, Outcome* outcome);
    /// What every write checks first: a writer's token (setting `outcome->writer`), a form
    /// body read whole, no field given twice. The answer to give when one fails.
    std::optional<Reply> RefuseWrite(const Request& request, const char* what,
                                     Outcome* outcome) const;
    /// GET /api/versions?b_id=ID&platform=PLATFORM: the history of one application (JSON).
    Reply Versions(const Request& request, Outcome* outcome);
    /// POST /api/rollback (form fields b_id, platform, version): that version's content is
    /// current again, as a new version.
    Reply Rollback(const Request& request, Outcome* outcome);
    bool OpenStore(std::string* error);
    void Record(const Request& request, const Reply& reply, const Outcome& outcome,
                std::chrono::steady_clock::time_point start);
    void LogLine(const std::string& line);

    AdConfigServerOptions options_;
    std::unique_ptr<ConfigStore> store_;
    std::once_flag storeOnce_;  ///< Answer without Start opens the store at its first request
    std::unique_ptr<HttpGate> gate_;
    int port_ = 0;
    std::mutex logMutex_;
    TokenBook tokens_;
    /// Without tokens: whether the address is loopback alone.
    bool loopbackOnly_ = false;

    static constexpr std::array<double, 8> kLatencyBuckets = {0.0005, 0.001, 0.0025, 0.005,
                                                              0.01,   0.05,  0.25,   1.0};
    mutable std::mutex metricsMutex_;
    std::map<std::pair<std::string, int>, uint64_t> requests_;  ///< (endpoint, status)
    std::array<uint64_t, kLatencyBuckets.size()> latency_{};    ///< requests at or below each
    uint64_t latencyCount_ = 0;
    double latencySum_ = 0;
    uint64_t storeErrors_ = 0;
    uint64_t pushes_ = 0;
};

}  // namespace hr::adserver
