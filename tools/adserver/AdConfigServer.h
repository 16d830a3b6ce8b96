#pragma once
// The ad-configuration server: answers the game's configuration fetch and takes the
// integrator's configuration upload, keeping one file per application and platform.
//
//   GET  /api/fetch-app-data.php?b_id=ID&platform=Google|Apple  -> the fetch answer, or 404
//   POST /api/push-app-data.php  (form field `data` = upload JSON) -> a short text
//
// Every accepted upload is a new version of its application on its platform in the store
// (ConfigStore.h); the fetch serves the latest. Every request is logged as one line
// "METHOD PATH STATUS[ - reason]" before its answer is sent, so the lines of one client's
// requests come in the order it made them.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "adserver/ConfigStore.h"
#include "adserver/HttpGate.h"

namespace hr::adserver {

class Router;

struct AdConfigServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8787;  ///< 0: any free port (see AdConfigServer::port)
    /// A directory for the embedded store, or a "postgresql://" address (ConfigStore.h).
    std::string storeDir;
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

    /// Creates the store directory, binds and serves on threads of its own; returns once
    /// requests are accepted. False (with `error`) when the store or the address is unusable.
    bool Start(std::string* error);
    /// Answers one whole HTTP request (what the connections hand on), logging it; also usable
    /// without Start.
    GateReply Answer(std::string_view request, const std::string& peerIp = "127.0.0.1",
                     int peerPort = 0);
    /// Stops serving and waits for the requests in progress; safe to call twice.
    void Stop();
    /// The port bound by Start (the chosen one when asked for 0).
    int port() const { return port_; }
    /// "http://BIND:PORT/", the base address the game's LINK_BASE names.
    std::string BaseUrl() const;
    const std::string& storeDir() const { return options_.storeDir; }
    /// The store, once Start has opened it.
    ConfigStore* store() { return store_.get(); }

  private:
    struct Reply {
        int status;
        std::string body;
        std::string contentType = "text/plain; charset=utf-8";
    };
    Reply Fetch(const std::string& bundleId, const std::string& platform, int bundleIdCount,
                int platformCount);
    Reply Push(const std::optional<std::string>& data, const std::string& formError,
               const ConfigOrigin& origin);
    void Route();
    bool OpenStore(std::string* error);
    void LogLine(const std::string& line);

    AdConfigServerOptions options_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<ConfigStore> store_;
    std::unique_ptr<HttpGate> gate_;
    int port_ = 0;
    std::mutex logMutex_;
};

}  // namespace hr::adserver
