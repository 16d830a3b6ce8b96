/*
 * One loop thread owns every socket through epoll, and a pool of workers runs the handler, so slow
 * handlers never stall reading or writing. Bytes gather per connection until FrameRequest finds a
 * whole request, which is then copied into a job queue; a worker's reply comes back through a
 * second queue and an eventfd that wakes the loop to send it. The two sides share just those
 * queues and a quit flag under one mutex, plus an atomic stop flag. Start must come before Stop,
 * which lets the loop drain first and ends the workers after it.
 */
#include "adserver/HttpGate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace hr::adserver {
namespace {

using Clock = std::chrono::steady_clock;

// Header names and the values tested here are matched without regard to case. The cast to unsigned
// char is needed because std::tolower is undefined for negative values, which a plain char above
// 0x7F can be.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips spaces and tabs from both ends, the optional whitespace allowed around a header value. CR
// and LF are kept; an input of blanks alone gives an empty view. The result points into the
// caller's buffer.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

/// A whole number of `base` digits that fits in 64 bits, or nothing.
std::optional<uint64_t> Digits(std::string_view s, int base) {
    // Sixteen hexadecimal digits fill exactly 64 bits and sixteen decimal digits stay below that,
    // so the loop cannot overflow for either base. A longer text gives nothing even when it is all
    // digits, which FrameRequest tells apart for Content-Length.
    if (s.empty() || s.size() > 16) return std::nullopt;
    uint64_t v = 0;
    for (const char c : s) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        // For "1A" in base 16, v becomes 1 and then 1 * 16 + 10 = 26. Signs, blanks and letters
        // outside the base have already returned nothing.
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return v;
}

// Works on its own copy of the frame, so what was learned before the refusal, such as
// headerLength, stays in the result.
RequestFrame Refuse(RequestFrame f, int status, std::string reason) {
    f.state = RequestFrame::State::Bad;
    f.status = status;
    f.reason = std::move(reason);
    return f;
}

/// The chunked body after the header section: chunks, the last (empty) one and the trailers.
RequestFrame FrameChunked(std::string_view b, RequestFrame f, size_t maxHeader, size_t maxBody) {
    // Nothing is kept between calls: each one walks the chunks again from the end of the headers.
    // With the headers ending at H, the body "5\r\nhello\r\n0\r\n\r\n" moves pos to H+3, H+10,
    // H+13 and finally H+15, which becomes the length of the frame.
    size_t pos = f.headerLength;
    uint64_t total = 0;
    for (;;) {
        const size_t eol = b.find("\r\n", pos);
        if (eol == std::string_view::npos) {
            // Without a CRLF the size line may simply be unfinished, so up to 256 bytes are waited
            // for before it is refused.
            if (b.size() - pos > 256) return Refuse(f, 400, "a chunk size line is too long");
            return f;
        }
        std::string_view line = b.substr(pos, eol - pos);
        // Chunk extensions after a semicolon are ignored: "5;name=x" is read as 5. Without a
        // semicolon, find gives npos and substr keeps the whole line.
        line = Trim(line.substr(0, line.find(';')));
        const std::optional<uint64_t> size = Digits(line, 16);
        if (!size) return Refuse(f, 400, "a chunk size is not a hexadecimal number");
        pos = eol + 2;
        if (*size == 0) break;
        // total never exceeds maxBody, so the subtraction cannot wrap, whereas adding a huge chunk
        // size to total could. With maxBody 100 and 90 bytes counted, a chunk of "B" (11) is
        // refused and one of "A" (10) passes. The check also comes before the data is awaited, so
        // an oversized chunk is refused as soon as its size line is in.
        if (*size > maxBody - total)
            return Refuse(f, 413,
                          "the upload is larger than " + std::to_string(maxBody) + " bytes");
        total += *size;
        // The chunk's data and its closing CRLF must both have arrived; until then the frame stays
        // Incomplete.
        if (b.size() - pos < *size + 2) return f;
        if (b.substr(pos + *size, 2) != "\r\n")
            return Refuse(f, 400, "a chunk does not end in CRLF");
        pos += *size + 2;
    }
    for (;;) {  // trailer lines up to an empty one
        const size_t eol = b.find("\r\n", pos);
        if (eol == std::string_view::npos) {
            if (b.size() - pos > maxHeader) return Refuse(f, 431, "the trailers are too large");
            return f;
        }
        const bool last = eol == pos;
        pos = eol + 2;
        if (last) break;
    }
    f.state = RequestFrame::State::Whole;
    f.length = pos;
    return f;
}

}  // namespace

// The result depends on the buffer alone, so the caller may repeat the call as bytes arrive. An
// unfinished header section gives Incomplete with headerLength 0. Bytes beyond `length` belong to
// the next request and are not examined.
RequestFrame FrameRequest(std::string_view b, size_t maxHeader, size_t maxBody) {
    RequestFrame f;
    const size_t end = b.find("\r\n\r\n");
    if (end == std::string_view::npos || end + 4 > maxHeader) {
        if (b.size() > maxHeader || end != std::string_view::npos)
            return Refuse(
                f, 431,
                "the header section is larger than " + std::to_string(maxHeader) + " bytes");
        return f;
    }
    f.headerLength = end + 4;
    std::optional<uint64_t> length;
    bool chunked = false;
    // In "GET / HTTP/1.1\r\n\r\n" end is 14, so pos starts at 16, equal to end + 2, and the loop
    // is skipped: a request without headers is valid. Otherwise the bound takes in the last header
    // line and stops before the empty one.
    size_t pos = b.find("\r\n") + 2;  // the header lines after the request line
    while (pos < end + 2) {
        const size_t eol = b.find("\r\n", pos);
        const std::string_view line = b.substr(pos, eol - pos);
        pos = eol + 2;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Length")) {
            std::optional<uint64_t> v = Digits(value, 10);
            if (!v && !value.empty() && value.size() > 16 &&
                value.find_first_not_of("0123456789") == std::string_view::npos)
                v = UINT64_MAX;  // more digits than any body could have
            if (!v) return Refuse(f, 400, "the Content-Length is not a number");
            // Repeated Content-Length lines are accepted as long as they agree; differing ones
            // would leave the end of the body ambiguous.
            if (length && *length != *v) return Refuse(f, 400, "two different Content-Lengths");
            length = v;
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            // The value must be exactly "chunked": a list such as "gzip, chunked" is refused,
            // since nothing here undoes another coding.
            if (!EqualsIgnoringCase(value, "chunked"))
                return Refuse(f, 400, "only the chunked transfer encoding is understood");
            chunked = true;
        } else if (EqualsIgnoringCase(name, "Expect")) {
            f.expectContinue = EqualsIgnoringCase(value, "100-continue");
        }
    }
    // The two headers could put the end of the body in different places, and the next request
    // would then start at the wrong byte.
    if (chunked && length) return Refuse(f, 400, "both a Content-Length and a transfer encoding");
    if (chunked) return FrameChunked(b, f, maxHeader, maxBody);
    // Without either header the request has no body and ends with its headers.
    const uint64_t body = length.value_or(0);
    // With maxBody at 1048576, a Content-Length of 2000000 gives HeadersOnly at once, so the body
    // is never waited for and the handler can still answer the request.
    if (body > maxBody) {
        f.state = RequestFrame::State::HeadersOnly;
        f.length = f.headerLength;
        return f;
    }
    if (b.size() - f.headerLength < body) return f;
    f.state = RequestFrame::State::Whole;
    f.length = f.headerLength + static_cast<size_t>(body);
    return f;
}

// headerLength must be the value FrameRequest found: the section then ends in CRLF, so each search
// for a line end succeeds.
std::string WithoutExpect(std::string_view request, size_t headerLength) {
    std::string out;
    out.reserve(request.size());
    size_t pos = 0;
    while (pos < headerLength) {
        const size_t eol = request.find("\r\n", pos);
        const std::string_view line = request.substr(pos, eol + 2 - pos);
        pos = eol + 2;
        const size_t colon = line.find(':');
        // After the first line pos equals that line's size, so the request line is kept whatever
        // it contains. Lines are copied with their CRLF, and the empty line has no colon, so the
        // section still ends properly.
        if (pos != line.size() && colon != std::string_view::npos &&
            EqualsIgnoringCase(Trim(line.substr(0, colon)), "Expect"))
            continue;
        out += line;
    }
    out += request.substr(headerLength);
    return out;
}

// The loop thread alone touches `connections` and the connection methods, so those need no lock.
// `mutex` guards jobs, done and workersQuit; options and the callbacks are set before any thread
// starts.
struct HttpGate::Impl {
    // A request goes Reading, Handling, Writing, then back to Reading or on to Lingering. One the
    // gate refuses goes from Reading straight to Writing. The phase decides which epoll events
    // count and which time limit applies.
    enum class Phase { Reading, Handling, Writing, Lingering };
    struct Connection {
        int fd = -1;
        std::string peerIp;
        int peerPort = 0;
        Phase phase = Phase::Reading;
        // May hold more than one request when the client pipelines; Frame removes them from the
        // front one at a time.
        std::string in;
        size_t searched = 0;      ///< bytes of `in` already searched for the header end
        bool headerSeen = false;  ///< `in` holds a whole header section
        bool peerClosed = false;  ///< the client has sent all it will send
        std::string out;
        size_t sent = 0;
        bool closeAfterWrite = false;
        bool continueSent = false;
        Clock::time_point since;  ///< start of the wait for the current request or write
    };
    // Carries copies and an id rather than a pointer, because the loop may close the connection
    // while a worker is still busy with its request.
    struct Job {
        uint64_t id;
        std::string request;
        std::string peerIp;
        int peerPort;
    };
    struct Done {
        uint64_t id;
        GateReply reply;
    };

    HttpGateOptions options;
    GateHandler handler;
    GateRefusalLog refusals;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    int port = 0;
    std::thread loop;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    // Ids are never reused, unlike descriptors, so a late event or reply for a closed connection
    // finds no entry instead of hitting a newer client. References to entries survive insertions,
    // but Close ends them.
    std::unordered_map<uint64_t, Connection> connections;
    uint64_t nextId = 2;  // 0 and 1 name the listening socket and the wake-up event

    std::mutex mutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    std::vector<Done> done;
    bool workersQuit = false;

    static constexpr uint64_t kListenId = 0;
    static constexpr uint64_t kWakeId = 1;

    // By the time this runs, HttpGate's destructor has called Stop and joined the threads, so none
    // can still be using these descriptors. A value of -1 marks one that was never opened.
    ~Impl() {
        for (int fd : {listenFd, epollFd, wakeFd})
            if (fd >= 0) ::close(fd);
    }

    static Clock::duration Seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }

    // Tries each resolved address, IPv4 or IPv6, and keeps the first that both binds and listens.
    // The socket has to be non-blocking because Accept loops until accept4 fails; on a blocking
    // one the whole loop thread would hang there.
    bool Bind(std::string* error) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(options.port);
        if (::getaddrinfo(options.bind.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
            *error = "cannot resolve " + options.bind;
            return false;
        }
        for (addrinfo* a = found; a && listenFd < 0; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                    a->ai_protocol);
            if (fd < 0) continue;
            // SO_REUSEADDR only: SO_REUSEPORT would let a second server share the port.
            int yes = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
                listenFd = fd;
            } else {
                ::close(fd);
            }
        }
        ::freeaddrinfo(found);
        if (listenFd < 0) {
            *error = "cannot listen on " + options.bind + " port " + service;
            return false;
        }
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        // Read back from the socket because a requested port of 0 lets the system choose one. The
        // port sits in a different field for each address family, in network byte order.
        port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                                : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
        return true;
    }

    // Watching is level-triggered: an event is reported again while its condition lasts, so
    // handlers may leave bytes for the next round. EPOLLHUP and EPOLLERR arrive even with an event
    // mask of 0.
    void Watch(uint64_t id, int fd, uint32_t events, int op) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = id;
        ::epoll_ctl(epollFd, op, fd, &e);
    }

    // An unknown id is ignored. Any Connection reference for this id dangles afterwards, so code
    // that calls Write, StartWriting, Answer or Frame must look the connection up again before
    // using it.
    void Close(uint64_t id) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        ::epoll_ctl(epollFd, EPOLL_CTL_DEL, it->second.fd, nullptr);
        ::close(it->second.fd);
        connections.erase(it);
    }

    /// The connection that has waited longest for a request that is still not whole (or that
    /// lingers after its last answer).
    std::optional<uint64_t> Slowest() const {
        std::optional<uint64_t> slowest;
        Clock::time_point oldest = Clock::time_point::max();
        for (const auto& [id, c] : connections)
            if ((c.phase == Phase::Reading || c.phase == Phase::Lingering) && c.since < oldest) {
                oldest = c.since;
                slowest = id;
            }
        // Empty when every connection is being handled or written to; those are never given up for
        // a newcomer.
        return slowest;
    }

    void Accept() {
        for (;;) {
            sockaddr_storage addr{};
            socklen_t len = sizeof addr;
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;  // EAGAIN, or out of descriptors until a connection goes
            if (connections.size() >= options.maxConnections) {
                // Full: the newcomer takes the place of the slowest client rather than wait.
                const std::optional<uint64_t> slowest = Slowest();
                // With no connection to give up, the newcomer is closed without an answer and the
                // next pending one is tried.
                if (!slowest) {
                    ::close(fd);
                    continue;
                }
                Close(*slowest);
            }
            int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            Connection c;
            c.fd = fd;
            char ip[INET6_ADDRSTRLEN] = "";
            if (addr.ss_family == AF_INET6) {
                const auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
                ::inet_ntop(AF_INET6, &a6->sin6_addr, ip, sizeof ip);
                c.peerPort = ntohs(a6->sin6_port);
            } else {
                const auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
                ::inet_ntop(AF_INET, &a4->sin_addr, ip, sizeof ip);
                c.peerPort = ntohs(a4->sin_port);
            }
            c.peerIp = ip;
            // The header and request limits count from here for the first request, so a client
            // gains no time by sending a few bytes now and then.
            c.since = Clock::now();
            const uint64_t id = nextId++;
            connections.emplace(id, std::move(c));
            Watch(id, fd, EPOLLIN, EPOLL_CTL_ADD);
        }
    }

    /// The method and path of a request's first line, as far as they arrived.
    static std::pair<std::string_view, std::string_view> Head(std::string_view in) {
        // Looks at 2048 bytes at most, so a huge first line cannot flood the log. "GET /a?x=1
        // HTTP/1.1" gives "GET" and "/a", the query being left out. Both views point into `in`.
        const std::string_view line = in.substr(0, std::min(in.find("\r\n"), size_t{2048}));
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) return {line, ""};
        std::string_view target = line.substr(space + 1);
        target = target.substr(0, std::min(target.find(' '), target.find('?')));
        return {line.substr(0, space), target};
    }

    static const char* StatusText(int status) {
        switch (status) {
            case 400:
                return "Bad Request";
            case 408:
                return "Request Timeout";
            case 413:
                return "Payload Too Large";
            case 431:
                return "Request Header Fields Too Large";
            default:
                return "Error";
        }
    }

    /// Answers `status` itself, logs it and closes once the answer is out.
    void Answer(uint64_t id, Connection& c, int status, const std::string& reason) {
        const auto [method, path] = Head(c.in);
        // Must run before c.in is cleared, since method and path are views into it. The callback
        // runs on the loop thread, so a slow one delays every connection.
        if (refusals) refusals(method, path, status, reason);
        c.out = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                std::to_string(reason.size()) + "\r\nConnection: close\r\n\r\n" + reason;
        c.sent = 0;
        c.in.clear();
        c.closeAfterWrite = true;
        // Must stay last: the write may finish or fail at once and close the connection, leaving
        // `c` invalid.
        StartWriting(id, c);
    }

    void StartWriting(uint64_t id, Connection& c) {
        c.phase = Phase::Writing;
        // Write does not renew this time, so the whole answer has to go out within writeSeconds,
        // however steadily the client reads.
        c.since = Clock::now();
        Watch(id, c.fd, EPOLLOUT, EPOLL_CTL_MOD);
        // Tries at once, as the socket can usually take a short answer whole; what is left goes
        // out on later EPOLLOUT events.
        Write(id, c);
    }

    /// Sends what the socket takes; once all is sent, closes or waits for the next request.
    void Write(uint64_t id, Connection& c) {
        while (c.sent < c.out.size()) {
            const ssize_t n =
                ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                Close(id);
                return;
            }
        }
        if (stopping || c.peerClosed) {
            Close(id);
            return;
        }
        if (c.closeAfterWrite) {
            Linger(id, c);
            return;
        }
        c.out.clear();
        c.sent = 0;
        c.phase = Phase::Reading;
        c.since = Clock::now();
        c.continueSent = false;
        Watch(id, c.fd, EPOLLIN, EPOLL_CTL_MOD);
        // Bytes already in c.in cause no further EPOLLIN, so without this call a pipelined request
        // would sit there until it timed out. A refusal here leads back into Write, but Answer
        // sets closeAfterWrite, which ends the recursion.
        Frame(id, c);  // a pipelined request may be waiting already
    }

    /// After an answer that ends the connection: nothing more is sent, and what the client
    /// still sends is dropped until it closes or `lingerSeconds` pass. Closing with its bytes
    /// unread would reset the connection, and the client could lose the answer.
    void Linger(uint64_t id, Connection& c) {
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Phase::Lingering;
        c.since = Clock::now();
        c.in.clear();
        c.out.clear();
        Watch(id, c.fd, EPOLLIN, EPOLL_CTL_MOD);
    }

    void Drain(uint64_t id, Connection& c) {
        char buf[64 * 1024];
        // A bounded share per wake-up, so a fast sender cannot hold the thread.
        for (int i = 0; i < 16; ++i) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            break;  // the client has closed (or failed)
        }
        Close(id);
    }

    void Read(uint64_t id, Connection& c) {
        char buf[64 * 1024];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                c.in.append(buf, static_cast<size_t>(n));
                // Ends one turn of reading so that a fast sender cannot keep the loop thread. With
                // the default limits that is beyond 65536 + 1048576 + 65536 = 1179648 bytes; the
                // rest stays in the socket and is reported again.
                if (c.in.size() > options.maxHeader + options.maxBody + sizeof buf) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            c.peerClosed = true;  // the client closed its side (or failed)
            break;
        }
        Frame(id, c);
        // A client gone before its request was whole gets nothing.
        const auto it = connections.find(id);
        // Looked up anew because Frame may have closed the connection. A client that shut down its
        // sending side after a whole request is in Handling or Writing by now and still gets its
        // answer.
        if (it != connections.end() && it->second.peerClosed && it->second.phase == Phase::Reading)
            Close(id);
    }

    void Frame(uint64_t id, Connection& c) {
        if (c.in.empty()) return;
        // Until the header section has ended, only the new bytes are searched for its end, so
        // trickled bytes cost little.
        if (!c.headerSeen) {
            // Steps back three bytes because the four-byte end mark may be split between reads. If
            // 10 bytes were searched and the last three were "\r\n\r", the search resumes at 7 and
            // finds the mark once "\n" arrives.
            const size_t from = c.searched > 3 ? c.searched - 3 : 0;
            c.headerSeen = c.in.find("\r\n\r\n", from) != std::string::npos;
            c.searched = c.in.size();
            // A section already over maxHeader goes on to FrameRequest even without its end, which
            // yields the 431.
            if (!c.headerSeen && c.in.size() <= options.maxHeader) return;
        }
        const RequestFrame f = FrameRequest(c.in, options.maxHeader, options.maxBody);
        switch (f.state) {
            case RequestFrame::State::Incomplete:
                // expectContinue is set only once the headers are complete, and continueSent
                // limits the interim answer to one per request. A body that arrived along with its
                // headers, or is announced too large, gets none.
                if (f.expectContinue && !c.continueSent) {
                    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                    (void)!::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
                    c.continueSent = true;
                }
                return;
            case RequestFrame::State::Bad:
                Answer(id, c, f.status, f.reason);
                return;
            case RequestFrame::State::Whole:
            case RequestFrame::State::HeadersOnly: {
                Job job{id,
                        WithoutExpect(std::string_view(c.in).substr(0, f.length), f.headerLength),
                        c.peerIp, c.peerPort};
                // A body announced too large is not read: the answer closes the connection.
                c.closeAfterWrite = c.peerClosed || f.state == RequestFrame::State::HeadersOnly;
                // Comes after the job has copied its bytes; what remains is the start of the next
                // request, so the header search begins afresh.
                c.in.erase(0, f.length);
                c.headerSeen = false;
                c.searched = 0;
                c.phase = Phase::Handling;
                // Nothing more is read while the request is handled. Each connection thus has one
                // job at a time, pipelined answers keep their order, and further bytes wait in the
                // socket.
                Watch(id, c.fd, 0, EPOLL_CTL_MOD);
                {
                    std::lock_guard lock(mutex);
                    jobs.push_back(std::move(job));
                }
                jobReady.notify_one();
                return;
            }
        }
    }

    void Finished() {
        // The counter is reset before the queue is taken. The other way round, a reply queued in
        // between could lose its wake-up and wait for the next one. One wake-up may cover several
        // replies.
        uint64_t n = 0;
        (void)!::read(wakeFd, &n, sizeof n);
        std::vector<Done> ready;
        {
            std::lock_guard lock(mutex);
            ready.swap(done);
        }
        for (Done& d : ready) {
            const auto it = connections.find(d.id);
            if (it == connections.end()) continue;  // the client left while it was handled
            Connection& c = it->second;
            // An empty reply means closing without an answer.
            if (d.reply.bytes.empty()) {
                Close(d.id);
                continue;
            }
            c.out = std::move(d.reply.bytes);
            c.sent = 0;
            // Keeps a close decided when the request was framed, even if the handler would leave
            // the connection open.
            c.closeAfterWrite = c.closeAfterWrite || d.reply.close;
            StartWriting(d.id, c);
        }
    }

    /// Drops what waited too long: silent idle connections, requests that are not whole in
    /// time (408), answers the client does not take.
    void Sweep() {
        const Clock::time_point now = Clock::now();
        // Ids are gathered first because Close erases from the map, which would break the
        // iteration. Connections in Handling have no limit here, as the wait is the handler's and
        // not the client's.
        std::vector<uint64_t> idle;
        std::vector<uint64_t> late;
        for (auto& [id, c] : connections) {
            const Clock::duration waited = now - c.since;
            if ((c.phase == Phase::Writing && waited > Seconds(options.writeSeconds)) ||
                (c.phase == Phase::Lingering && waited > Seconds(options.lingerSeconds))) {
                idle.push_back(id);
            } else if (c.phase == Phase::Reading) {
                if (c.in.empty() && waited > Seconds(options.idleSeconds)) {
                    idle.push_back(id);
                } else if (!c.in.empty() &&
                           (waited > Seconds(options.requestSeconds) ||
                            (waited > Seconds(options.headerSeconds) && !c.headerSeen))) {
                    late.push_back(id);
                }
            }
        }
        for (const uint64_t id : idle)
            Close(id);
        for (const uint64_t id : late) {
            Connection& c = connections.at(id);
            Answer(id, c, 408, "the request did not arrive whole in time");
            // The answer is a courtesy: the connection goes now whatever the client does.
            if (connections.count(id)) Close(id);
        }
    }

    // Each round starts with the stop check, then handles up to 256 events, then sweeps if more
    // than 50 ms have passed since the last sweep.
    void Run() {
        epoll_event events[256];
        Clock::time_point lastSweep = Clock::now();
        Clock::time_point stopDeadline{};
        bool draining = false;
        for (;;) {
            if (stopping && !draining) {
                // Done once, on the first round after Stop: accepting ends and connections with no
                // request in progress are closed. Those in Handling or Writing get up to 5
                // seconds, and Write closes each once its answer is out.
                draining = true;
                stopDeadline = Clock::now() + std::chrono::seconds(5);
                ::epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                std::vector<uint64_t> waiting;
                for (const auto& [id, c] : connections)
                    if (c.phase == Phase::Reading || c.phase == Phase::Lingering)
                        waiting.push_back(id);
                for (const uint64_t id : waiting)
                    Close(id);
            }
            if (draining && (connections.empty() || Clock::now() > stopDeadline)) break;
            // The 100 ms timeout lets time limits and the stop deadline be noticed even when no
            // socket has anything to report.
            const int n = ::epoll_wait(epollFd, events, 256, 100);
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[i].data.u64;
                if (id == kListenId) {
                    if (!draining) Accept();
                    continue;
                }
                if (id == kWakeId) {
                    Finished();
                    continue;
                }
                const auto it = connections.find(id);
                // An earlier event of the same batch may have closed this connection, for instance
                // when Accept made room.
                if (it == connections.end()) continue;
                Connection& c = it->second;
                const uint32_t ev = events[i].events;
                if (c.phase == Phase::Reading && (ev & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                    Read(id, c);
                } else if (c.phase == Phase::Writing && (ev & (EPOLLOUT | EPOLLHUP | EPOLLERR))) {
                    Write(id, c);
                } else if (c.phase == Phase::Lingering && (ev & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                    Drain(id, c);
                } else if (ev & (EPOLLHUP | EPOLLERR)) {
                    // Reached while a request is being handled: the client is gone entirely, so
                    // the connection is dropped and Finished later ignores the reply.
                    Close(id);
                }
            }
            if (Clock::now() - lastSweep > std::chrono::milliseconds(50)) {
                Sweep();
                lastSweep = Clock::now();
            }
        }
        // Whatever outlasted the stop deadline is closed here with its answer unsent or cut short.
        std::vector<uint64_t> all;
        for (const auto& [id, c] : connections)
            all.push_back(id);
        for (const uint64_t id : all)
            Close(id);
    }

    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                jobReady.wait(lock, [this] { return workersQuit || !jobs.empty(); });
                // The queue is checked rather than the quit flag, so jobs still waiting at
                // shutdown are handled before the workers leave.
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Called without the lock, so several workers can run the handler at once and it must
            // be thread-safe. It must not throw either: nothing here catches, and an exception
            // leaving a thread ends the process.
            GateReply reply = handler(job.request, job.peerIp, job.peerPort);
            {
                std::lock_guard lock(mutex);
                done.push_back({job.id, std::move(reply)});
            }
            // Written after the reply is queued, so the loop finds it when it wakes.
            const uint64_t one = 1;
            (void)!::write(wakeFd, &one, sizeof one);
        }
    }
};

HttpGate::HttpGate(HttpGateOptions options, GateHandler handler, GateRefusalLog refusals)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->handler = std::move(handler);
    impl_->refusals = std::move(refusals);
}

HttpGate::~HttpGate() {
    Stop();
}

// 0 until Start has bound the socket, then the port actually in use.
int HttpGate::port() const {
    return impl_->port;
}

bool HttpGate::Start(std::string* error) {
    Impl& g = *impl_;
    // Lets callers pass a null `error`: messages then go to this local string.
    std::string ignored;
    if (!error) error = &ignored;
    if (g.loop.joinable()) {
        *error = "the server is already running";
        return false;
    }
    if (!g.Bind(error)) return false;
    g.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    g.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (g.epollFd < 0 || g.wakeFd < 0) {
        *error = std::string("cannot watch connections: ") + std::strerror(errno);
        return false;
    }
    g.Watch(Impl::kListenId, g.listenFd, EPOLLIN, EPOLL_CTL_ADD);
    g.Watch(Impl::kWakeId, g.wakeFd, EPOLLIN, EPOLL_CTL_ADD);
    // At least one worker is started even if the option is 0 or negative; without one, requests
    // would be queued and never answered.
    for (int i = 0; i < std::max(1, g.options.workers); ++i)
        g.workers.emplace_back([&g] { g.Work(); });
    g.loop = std::thread([&g] { g.Run(); });
    return true;
}

// Does nothing if the gate never started or has already stopped. It joins the loop and the
// workers, so it must not be called from the handler or the refusal callback.
void HttpGate::Stop() {
    Impl& g = *impl_;
    if (!g.loop.joinable()) return;
    g.stopping = true;
    const uint64_t one = 1;
    (void)!::write(g.wakeFd, &one, sizeof one);
    // The loop is joined while the workers still run, since the requests it is draining need their
    // replies. Only then are the workers told to quit.
    g.loop.join();
    {
        std::lock_guard lock(g.mutex);
        // Set under the mutex so that a worker between testing its condition and going to sleep
        // cannot miss the notification, which would leave the join below waiting forever.
        g.workersQuit = true;
    }
    g.jobReady.notify_all();
    for (std::thread& t : g.workers)
        t.join();
    g.workers.clear();
}

}  // namespace hr::adserver
