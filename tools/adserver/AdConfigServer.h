#pragma once
// The ad-configuration server: answers the game's configuration fetch and takes the
// integrator's configuration upload, keeping one file per application and platform.
//
//   GET  /api/fetch-app-data.php?b_id=ID&platform=Google|Apple  -> the fetch answer, or 404
//   POST /api/push-app-data.php  (form field `data` = upload JSON) -> a short text
//   GET  /api/versions?b_id=ID&platform=Google|Apple            -> the history (JSON)
//   POST /api/rollback  (form fields b_id, platform, version)     -> a short text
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
#include <utility>
#include <vector>

#include "adserver/ConfigStore.h"
#include "adserver/HttpGate.h"
#include "adserver/TokenBook.h"

namespace hr::adserver {

class Router;

struct AdConfigServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8787;  ///< 0: any free port (see AdConfigServer::port)
    /// A directory for the embedded store, or a "postgresql://" address (ConfigStore.h).
    std::string storeDir;
    /// The upload tokens (`NAME TOKEN` lines); empty: none, and then writes are taken only
    /// while the server listens on loopback alone.
    std::string tokensFile;
    /// Receives each request's log line (no line feed); null writes them to standard error.
    std::function<void(const std::string&)> log;
};

/// One request as the endpoints see it.
struct Request {
    std::string method;
    std::string path;   ///< as sent, not decoded
    std::string query;  ///< what follows '?', as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string peerIp;
    /// The first header of that name (any letter case), or "".
    std::string Header(std::string_view name) const;
};

/// An endpoint's answer.
struct Reply {
    Reply() = default;
    Reply(int status, std::string body, std::string contentType = "text/plain; charset=utf-8")
        : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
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

    /// Who may write: the name of the token the request carries (`Authorization: Bearer
    /// TOKEN`), or nothing with `refusal` set to the answer to give (401 for a missing or
    /// wrong token, 403 when the server has no tokens and listens beyond loopback). Every
    /// endpoint that changes the store asks this first.
    std::optional<std::string> Writer(const Request& request, Reply* refusal) const;
    /// Reads the tokens file again; on failure the earlier tokens stay in force.
    bool ReloadTokens(std::string* error);
    /// How writes are let in, for the start line: "uploads need one of N tokens", ...
    std::string WriteRule() const;

  private:
    Reply Fetch(const std::string& bundleId, const std::string& platform, int bundleIdCount,
                int platformCount);
    Reply Push(const std::optional<std::string>& data, const std::string& formError,
               const ConfigOrigin& origin);
    void Route();
    bool OpenStore(std::string* error);
    /// GET /api/versions?b_id=ID&platform=PLATFORM: the history of one application (JSON).
    Reply Versions(const Request& request);
    /// POST /api/rollback (form fields b_id, platform, version): that version's content is
    /// current again, as a new version.
    Reply Rollback(const Request& request);
    void LogLine(const std::string& line);

    AdConfigServerOptions options_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<ConfigStore> store_;
    std::unique_ptr<HttpGate> gate_;
    int port_ = 0;
    std::mutex logMutex_;
    TokenBook tokens_;
    /// Without tokens: whether the address is loopback alone (decided at Start).
    bool loopbackOnly_ = false;
};

}  // namespace hr::adserver
