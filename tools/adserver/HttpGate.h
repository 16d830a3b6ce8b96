#pragma once
// The ad server's front door: one thread holds every connection without blocking on any of
// them, reads each request until it is whole, and only then hands it to a small pool of
// workers. A client that trickles its request holds a few bytes of memory, never a worker:
// the header section must arrive within `headerSeconds` and the whole request within
// `requestSeconds` of the connection (or of the previous answer on it), or it is answered 408
// and dropped; a connection that sends nothing for `idleSeconds` is closed. An answer that
// closes the connection (a refused request, a body too large to read) is followed by a
// lingering close: the gate sends nothing more and drops what the client still sends for up to
// `lingerSeconds`, so the client reads the answer rather than a reset.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace hr::adserver {

/// Where the next request in a connection's buffer ends, as far as the bytes received tell.
struct RequestFrame {
    enum class State {
        Incomplete,   ///< more bytes are needed
        Whole,        ///< `length` bytes are the request, body included
        HeadersOnly,  ///< the body is announced larger than allowed; `length` covers the headers
        Bad,          ///< not a request that can be framed: answer `status` with `reason`
    };
    State state = State::Incomplete;
    size_t length = 0;
    size_t headerLength = 0;      ///< bytes of the header section, known once it is complete
    bool expectContinue = false;  ///< the client waits for "100 Continue" before its body
    int status = 0;
    std::string reason;
};

/// Frames the request at the start of `buffer`: a header section of at most `maxHeader` bytes
/// and a body (Content-Length or chunked) of at most `maxBody` bytes.
RequestFrame FrameRequest(std::string_view buffer, size_t maxHeader, size_t maxBody);

/// The request as it is handed on: the header section without its `Expect` lines (the gate
/// answers those itself), then the body.
std::string WithoutExpect(std::string_view request, size_t headerLength);

struct HttpGateOptions {
    std::string bind = "127.0.0.1";
    int port = 0;  ///< 0: any free port
    double headerSeconds = 5;
    double requestSeconds = 10;
    double idleSeconds = 5;
    double writeSeconds = 10;
    double lingerSeconds = 2;
    size_t maxHeader = 64 * 1024;
    size_t maxBody = 1024 * 1024;
    size_t maxConnections = 4096;
    int workers = 4;
};

/// What a worker answers for one request: the bytes to send, and whether to close afterwards.
struct GateReply {
    std::string bytes;
    bool close = false;
};

/// Answers one whole request (from the worker threads).
using GateHandler =
    std::function<GateReply(std::string_view request, const std::string& peerIp, int peerPort)>;
/// Told of every request the gate answers itself (bad framing, too slow): its method and path
/// as far as they arrived, the status sent and why.
using GateRefusalLog = std::function<void(std::string_view method, std::string_view path,
                                          int status, const std::string& reason)>;

class HttpGate {
  public:
    HttpGate(HttpGateOptions options, GateHandler handler, GateRefusalLog refusals);
    ~HttpGate();  ///< stops
    HttpGate(const HttpGate&) = delete;
    HttpGate& operator=(const HttpGate&) = delete;

    /// Binds and starts the connection thread and the workers. False (with `error`) when the
    /// address cannot be used.
    bool Start(std::string* error);
    /// Stops accepting, lets the requests in progress be answered (for a few seconds at most)
    /// and closes every connection; safe to call twice.
    void Stop();
    int port() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hr::adserver
