#pragma once
// The ad server's front door, on libmicrohttpd: a few threads hold every connection without
// blocking on any of them, and the handler sees only requests whose header section is whole
// and whose body has been read. On top of the library's own parsing the gate refuses what
// could make it and a proxy in front of it disagree about where a request ends (a header name
// with a space in it, as in `Content-Length : 70` or a folded line; two different lengths; a
// length and a transfer encoding; an encoding other than chunked), and it keeps deadlines the
// library does not: the header section must arrive within `headerSeconds` and the whole request
// within `requestSeconds` of the connection (or of the previous answer on it), else the
// connection is closed. So a client that trickles its bytes holds a little memory, never a
// thread, and normal clients are answered while it does.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hr::adserver {

/// One request as the handler sees it.
struct Request {
    std::string method;
    std::string path;   ///< as sent, not decoded
    std::string query;  ///< what follows '?', as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// A form body (application/x-www-form-urlencoded or multipart/form-data), decoded: its
    /// fields in order, repeats kept. `formError` says why a body could not be read as one.
    bool isForm = false;
    std::vector<std::pair<std::string, std::string>> form;
    std::string formError;
    std::string peerIp;
    /// The first header of that name (any letter case), or "".
    std::string Header(std::string_view name) const;
};

/// An answer.
struct Reply {
    Reply() = default;
    Reply(int status, std::string body, std::string contentType = "text/plain; charset=utf-8")
        : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  ///< close the connection after it
};

struct HttpGateOptions {
    std::string bind = "127.0.0.1";
    int port = 0;  ///< 0: any free port
    double headerSeconds = 5;
    double requestSeconds = 10;
    double idleSeconds = 5;  ///< also the longest a stalled answer may wait for the client
    double stopSeconds = 10;
    size_t maxHeader = 64 * 1024;
    size_t maxBody = 1024 * 1024;
    size_t maxConnections = 4096;
    int threads = 4;
};

/// Answers one request (on the gate's threads).
using GateHandler = std::function<Reply(const Request&)>;
/// Told of every request the gate refuses itself (the request as far as it arrived, the status
/// sent and why), and, with status 0, of what the HTTP library reports (a request it refused,
/// a resource it ran out of).
using GateRefusalLog =
    std::function<void(const Request& request, int status, const std::string& reason)>;

class HttpGate {
  public:
    HttpGate(HttpGateOptions options, GateHandler handler, GateRefusalLog refusals);
    ~HttpGate();  ///< stops
    HttpGate(const HttpGate&) = delete;
    HttpGate& operator=(const HttpGate&) = delete;

    /// Binds and starts serving. False (with `error`) when the address cannot be used.
    bool Start(std::string* error);
    /// Stops taking connections, closes those that wait for a request, lets the requests in
    /// progress finish (for `stopSeconds` at most) and closes the rest; safe to call twice.
    void Stop();
    int port() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hr::adserver
