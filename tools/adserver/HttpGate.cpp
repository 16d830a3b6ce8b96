/*
 * Serves HTTP through libmicrohttpd's polling threads and adds its own header checks, connection
 * cap and deadlines. For one request the library calls OnRequest with the header section, then
 * with pieces of the body, then once more at its end, where the handler runs; OnCompleted then
 * frees the request's state. OnConnection, OnRequest, OnCompleted, the sweeper thread and Stop
 * share one table of connections under one mutex, and the phase stored there decides which
 * deadline applies and who may be dropped. Start binds, starts the daemon and then the sweeper;
 * Stop ends them in the order its waits need.
 */
#include "adserver/HttpGate.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace hr::adserver {
namespace {

using Clock = std::chrono::steady_clock;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal gets no end for `b` and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can hold for
               // bytes from 0x80 up.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

/// A header name is a token: no spaces, no separators. The library keeps a space before the
/// colon in the name and joins a folded line onto it, so both show here.
bool IsToken(std::string_view name) {
    static constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    if (name.empty()) return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Taken as unsigned, the range test covers control bytes and the space at the low end, DEL
        // and non-ASCII bytes at the high end. `Content-Length ` with its trailing space fails on
        // the last character.
        if (b <= 0x20 || b >= 0x7F || kSeparators.find(c) != std::string_view::npos) return false;
    }
    return true;
}

/// A decimal length, or nothing when it is not one; lengths beyond any body saturate.
std::optional<uint64_t> Length(std::string_view s) {
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (const char c : s) {
        // Signs, spaces and lists fail here, so `+70` and `70, 70` are not lengths.
        if (c < '0' || c > '9') return std::nullopt;
        // At most UINT64_MAX / 16 is ever multiplied, so v * 10 + 9 stays below the type's limit
        // and cannot wrap to a small number. A larger v is set back to that bound; the exact
        // result for a huge length means nothing beyond being huge.
        v = v > UINT64_MAX / 16 ? UINT64_MAX / 16 : v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
}

/// The path and query are routed as they were sent: `%2F` is not a slash.
size_t KeepEscapes(void*, MHD_Connection*, char* s) {
    // The library takes the return value as the length after decoding, so the unchanged length
    // leaves the text alone.
    return std::strlen(s);
}

}  // namespace

std::string Request::Header(std::string_view name) const {
    // Searches in order of arrival, so the first of several equal names wins. A missing header and
    // an empty one both give "".
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringCase(key, name)) return value;
    return "";
}

// The library's callbacks hold a raw pointer to this object, so it must stay in place until the
// daemon has stopped. The mutex guards `connections`, `inProgress` and `stopping`; a Pending is
// reached through the library's per-request context and is used without the lock.
struct HttpGate::Impl {
    // Waiting lasts until a header section is whole, including the idle time between two requests;
    // Reading lasts while the body arrives; Handling covers the handler and the sending of its
    // answer, and the sweeper sets no deadline for it.
    enum class Phase { Waiting, Reading, Handling };
    struct Connection {
        // Set to -1 once the connection has been dropped. The entry then stays until the library
        // reports the close, but the cap and the sweeper pass over it.
        int fd = -1;
        Phase phase = Phase::Waiting;
        // Not reset when the header section arrives, so both deadlines run from the same moment:
        // with the defaults, headers that take 4 s leave 6 s for the body.
        Clock::time_point since;  ///< start of the wait for the current request
    };
    /// One request while it arrives.
    struct Pending {
        Request request;
        MHD_PostProcessor* post = nullptr;
        std::string field;  ///< the form field whose value arrives
        bool tooLarge = false;
        // Covers requests that end before their body is whole, where the parser still exists.
        ~Pending() {
            if (post) MHD_destroy_post_processor(post);
        }
    };

    HttpGateOptions options;
    GateHandler handler;
    GateRefusalLog refusals;
    // Null means not running; Start and Stop both decide by it.
    MHD_Daemon* daemon = nullptr;
    int listenFd = -1;
    int port = 0;

    std::mutex mutex;
    // Signalled when a connection closes, a request completes or Stop begins; the sweeper and Stop
    // both wait on it.
    std::condition_variable changed;
    std::unordered_map<MHD_Connection*, Connection> connections;
    // Goes up with the creation of a Pending and down with its deletion, so the two must stay
    // paired or Stop would wait its full time.
    size_t inProgress = 0;  ///< requests whose header section has arrived, not yet answered
    bool stopping = false;
    std::thread sweeper;

    // The options are fractional seconds, so 0.5 becomes 500 ms in the clock's own unit.
    static Clock::duration Seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }

    // Tries the resolved addresses in order and keeps the first that both binds and listens; a
    // failed candidate is closed before the next is tried.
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
            // Several library threads may wake for the same new connection; a non-blocking socket
            // lets those that find it already taken carry on.
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                    a->ai_protocol);
            if (fd < 0) continue;
            // SO_REUSEADDR only: SO_REUSEPORT would let a second server share the port.
            int yes = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            // A connection is handed over once its first bytes are there: clients that connect
            // and send nothing wait in the kernel, holding neither a descriptor nor a place
            // among the connections, until the header deadline.
            int defer = static_cast<int>(std::max(1.0, std::ceil(options.headerSeconds)));
            ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer, sizeof defer);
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
        // Asks the kernel for the port really bound, which is the only way to learn it when
        // `options.port` is 0. The storage type is large enough for either address family.
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                                : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
        return true;
    }

    static std::string PeerIp(MHD_Connection* c) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (!info || !info->client_addr) return "-";
        // Starts as "-" so that an address of another family reads the same as a missing one.
        char ip[INET6_ADDRSTRLEN] = "-";
        if (info->client_addr->sa_family == AF_INET6) {
            const auto* a6 = reinterpret_cast<const sockaddr_in6*>(info->client_addr);
            ::inet_ntop(AF_INET6, &a6->sin6_addr, ip, sizeof ip);
        } else if (info->client_addr->sa_family == AF_INET) {
            const auto* a4 = reinterpret_cast<const sockaddr_in*>(info->client_addr);
            ::inet_ntop(AF_INET, &a4->sin_addr, ip, sizeof ip);
        }
        return ip;
    }

    /// Ends a connection from outside the library's threads: the library sees the socket
    /// closed by the peer and drops it (the descriptor stays the library's to close).
    static void Drop(Connection& c) { ::shutdown(c.fd, SHUT_RDWR); }

    // --- the library's callbacks ------------------------------------------------------------

    static void OnConnection(void* cls, MHD_Connection* c, void**,
                             MHD_ConnectionNotificationCode code) {
        Impl& g = *static_cast<Impl*>(cls);
        std::lock_guard lock(g.mutex);
        // Erasing under the lock ensures that no later sweep finds this descriptor after the
        // library has closed it and its number may be in use again.
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            g.connections.erase(c);
            g.changed.notify_all();
            return;
        }
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        Connection conn;
        conn.fd = info ? info->connect_fd : -1;
        conn.since = Clock::now();
        // Stop may already have walked the table, so a connection that turns up after that is shut
        // down here.
        if (g.stopping) Drop(conn);
        // Full: the newcomer takes the place of the connection that has waited longest for
        // its request, so clients that come back after being dropped cannot shut others out.
        // One whose request has arrived but is not read yet is passed over while another can go.
        size_t live = 0;
        for (const auto& [other, o] : g.connections)
            live += o.fd >= 0;
        // The newcomer is not in the table yet: at 4096 live connections one goes and the newcomer
        // restores 4096. When none is in Waiting, nothing is dropped and the newcomer still
        // enters, so the count can pass the cap.
        if (live >= g.options.maxConnections) {
            Connection* oldest = nullptr;
            bool oldestHasBytes = false;
            for (auto& [other, o] : g.connections) {
                if (o.phase != Phase::Waiting || o.fd < 0) continue;
                int unread = 0;
                // FIONREAD tells how many received bytes the library has not read yet; a failed
                // call counts as none.
                const bool hasBytes = ::ioctl(o.fd, FIONREAD, &unread) == 0 && unread > 0;
                // A connection without unread bytes beats one with them, and between equals the
                // earlier `since` wins. With A waiting 4 s with bytes, B 2 s and C 3 s without,
                // the choice moves from A to B to C, and C is dropped.
                if (!oldest || (oldestHasBytes && !hasBytes) ||
                    (oldestHasBytes == hasBytes && o.since < oldest->since)) {
                    oldest = &o;
                    oldestHasBytes = hasBytes;
                }
            }
            if (oldest) {
                Drop(*oldest);
                oldest->fd = -1;  // dropped once
            }
        }
        g.connections[c] = conn;
    }

    static void OnCompleted(void* cls, MHD_Connection* c, void** context,
                            MHD_RequestTerminationCode) {
        Impl& g = *static_cast<Impl*>(cls);
        auto* pending = static_cast<Pending*>(*context);
        *context = nullptr;
        std::lock_guard lock(g.mutex);
        // Null when the library ended the request before OnRequest saw it; the count never went up
        // then, so it must not go down.
        if (pending) {
            delete pending;
            --g.inProgress;
        }
        const auto it = g.connections.find(c);
        if (it != g.connections.end()) {
            it->second.phase = Phase::Waiting;
            // A kept-alive connection gets the full header time again for its next request.
            it->second.since = Clock::now();
        }
        g.changed.notify_all();
    }

    static void OnLibraryMessage(void* cls, const char* format, va_list args) {
        Impl& g = *static_cast<Impl*>(cls);
        char text[512];
        // Longer messages are cut to 511 characters; vsnprintf ends the text within the buffer.
        std::vsnprintf(text, sizeof text, format, args);
        std::string message = text;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        // No lock is held around the log here or in Refuse, and several library threads may call
        // it at once, so the callback must cope with that.
        if (g.refusals) g.refusals(Request{}, 0, message);
    }

    static MHD_Result OnFormField(void* cls, MHD_ValueKind, const char* key, const char*,
                                  const char*, const char*, const char* data, uint64_t offset,
                                  size_t size) {
        auto& p = *static_cast<Pending*>(cls);
        const std::string name = key ? key : "";
        // A long value comes in pieces, with `offset` as the position inside it. Pieces at 0 and
        // 100 under one name form a single field, while a repeated field begins at 0 again and
        // gets its own entry.
        if (offset == 0 || p.request.form.empty() || name != p.field) {
            p.request.form.emplace_back(name, "");
            p.field = name;
        }
        // Appending by size keeps zero bytes inside a value.
        p.request.form.back().second.append(data ? data : "", data ? size : 0);
        return MHD_YES;
    }

    static MHD_Result Collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
        // Serves headers and query arguments alike; an argument without a value arrives as null
        // and is stored as "".
        auto* fields = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
        fields->emplace_back(key ? key : "", value ? value : "");
        return MHD_YES;
    }

    /// Why the header section must be refused, or "".
    std::string HeaderProblem(const Request& r, int* status) const {
        *status = 400;
        // Remembers the first length seen so that later headers can be held against it.
        // Contradictions are judged before size, so a request with both a length and an encoding
        // gets 400 even when the length is also too large.
        std::optional<uint64_t> length;
        bool encoded = false;
        for (const auto& [name, value] : r.headers) {
            if (!IsToken(name))
                return "a header name holds a space or a separator (a space before the colon or "
                       "a folded line)";
            if (EqualsIgnoringCase(name, "Content-Length")) {
                const std::optional<uint64_t> v = Length(value);
                if (!v) return "the Content-Length is not a number";
                // Repeats are compared as numbers: 70 twice passes, 70 and 71 do not.
                if (length && *length != *v) return "two different Content-Lengths";
                length = v;
            } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
                // The whole value must match, so a list such as `gzip, chunked` is refused too.
                if (!EqualsIgnoringCase(value, "chunked"))
                    return "only the chunked transfer encoding is understood";
                encoded = true;
            }
        }
        if (encoded && length) return "both a Content-Length and a transfer encoding";
        // A body of exactly `maxBody` bytes is allowed. A chunked body announces no length, so
        // OnRequest counts it as it arrives.
        if (length && *length > options.maxBody) {
            *status = 413;
            return "the upload is larger than " + std::to_string(options.maxBody) + " bytes";
        }
        return "";
    }

    static MHD_Result Send(MHD_Connection* c, const Reply& reply) {
        // The library sends after this function has returned and `reply` may be gone, so it must
        // keep its own copy of the body.
        MHD_Response* r = MHD_create_response_from_buffer(
            reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!r) return MHD_NO;
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        for (const auto& [name, value] : reply.headers)
            MHD_add_response_header(r, name.c_str(), value.c_str());
        if (reply.close) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(reply.status), r);
        // Queuing takes the library's own reference; this gives up ours, whether or not the
        // queuing worked.
        MHD_destroy_response(r);
        return queued;
    }

    MHD_Result Refuse(MHD_Connection* c, const Pending& p, int status, const std::string& reason) {
        if (refusals) refusals(p.request, status, reason);
        Reply reply(status, reason);
        // The refused request may still have body bytes on the way; closing keeps them from being
        // read as the next request.
        reply.close = true;
        return Send(c, reply);
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method,
                                const char*, const char* data, size_t* size, void** context) {
        Impl& g = *static_cast<Impl*>(cls);
        auto* pending = static_cast<Pending*>(*context);
        // The context starts null for each request, which marks the first call. Storing the
        // Pending there before counting it lets OnCompleted find it on whatever path the request
        // ends.
        if (!pending) {  // the header section is whole
            pending = new Pending;
            *context = pending;
            {
                std::lock_guard lock(g.mutex);
                ++g.inProgress;
                const auto it = g.connections.find(c);
                if (it != g.connections.end()) it->second.phase = Phase::Reading;
            }
            Request& r = pending->request;
            r.method = method ? method : "";
            r.path = url ? url : "";
            r.peerIp = PeerIp(c);
            MHD_get_connection_values(c, MHD_HEADER_KIND, &Collect, &r.headers);
            std::vector<std::pair<std::string, std::string>> query;
            MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, &Collect, &query);
            // Joins the parsed arguments again: `a=1` and a bare `b` give `a=1&b`.
            for (const auto& [name, value] : query) {
                if (!r.query.empty()) r.query += '&';
                r.query += name;
                if (!value.empty()) r.query += "=" + value;
            }
            int status = 0;
            const std::string problem = g.HeaderProblem(r, &status);
            if (!problem.empty()) return g.Refuse(c, *pending, status, problem);
            const std::string type = r.Header("Content-Type");
            // Only the start is compared because parameters such as a boundary or charset may
            // follow.
            if (type.starts_with("application/x-www-form-urlencoded") ||
                type.starts_with("multipart/form-data")) {
                r.isForm = true;
                pending->post = MHD_create_post_processor(c, 64 * 1024, &OnFormField, pending);
                // Not a refusal: the body is still collected, and the handler gets the request
                // with `isForm` set and the reason in `formError`.
                if (!pending->post) r.formError = "the form's content type has no boundary";
            }
            return MHD_YES;
        }
        Request& r = pending->request;
        if (*size > 0) {
            // A chunked body that grows too large is dropped as it arrives (the request
            // deadline bounds how long) and refused at its end: the library takes no answer
            // in the middle of a body.
            pending->tooLarge = pending->tooLarge || r.body.size() + *size > g.options.maxBody;
            if (pending->tooLarge) {
                // Emptying the body makes its size small again, so the flag, not the size, has to
                // remember the excess. Setting `*size` to 0 tells the library that the piece was
                // consumed.
                r.body.clear();
                *size = 0;
                return MHD_YES;
            }
            r.body.append(data, *size);
            // Form bytes go both to the raw body and to the parser. After a first error the parser
            // gets no more, so the first reason stands.
            if (pending->post && r.formError.empty() &&
                MHD_post_process(pending->post, data, *size) != MHD_YES)
                r.formError = "the form could not be read";
            *size = 0;
            return MHD_YES;
        }
        if (pending->tooLarge)
            return g.Refuse(
                c, *pending, 413,
                "the upload is larger than " + std::to_string(g.options.maxBody) + " bytes");
        {
            // From here the sweeper leaves the connection alone, however long the handler takes.
            std::lock_guard lock(g.mutex);
            const auto it = g.connections.find(c);
            if (it != g.connections.end()) it->second.phase = Phase::Handling;
        }
        if (pending->post) {
            if (r.formError.empty() && MHD_destroy_post_processor(pending->post) != MHD_YES)
                r.formError = "the form ends before its last part";
            pending->post = nullptr;
        }
        // Runs on one of the library's polling threads without the mutex. Handlers can run at the
        // same time on different threads, and a slow one holds up the other connections of its
        // thread.
        const Reply reply = g.handler(r);
        return Send(c, reply);
    }

    /// Drops the connections that missed a deadline: no whole header section within
    /// `headerSeconds`, no whole request within `requestSeconds`.
    void Sweep() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            // No condition is needed: an early wake only costs another pass. A deadline is noticed
            // about 50 ms late at most, and the wait releases the mutex for the callbacks.
            changed.wait_for(lock, std::chrono::milliseconds(50));
            const Clock::time_point now = Clock::now();
            for (auto& [c, conn] : connections) {
                const Clock::duration waited = now - conn.since;
                if (conn.fd >= 0 &&
                    ((conn.phase == Phase::Waiting && waited > Seconds(options.headerSeconds)) ||
                     (conn.phase == Phase::Reading && waited > Seconds(options.requestSeconds)))) {
                    Drop(conn);
                    conn.fd = -1;
                }
            }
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
    // The threads use `impl_`, and destroying a std::thread that was not joined ends the process,
    // so all must have stopped before the members go.
    Stop();
}

int HttpGate::port() const {
    return impl_->port;
}

bool HttpGate::Start(std::string* error) {
    Impl& g = *impl_;
    std::string ignored;
    if (!error) error = &ignored;
    if (g.daemon) {
        *error = "the server is already running";
        return false;
    }
    if (!g.Bind(error)) return false;
    const unsigned threads = static_cast<unsigned>(std::max(1, g.options.threads));
    // The cap is kept here, where a newcomer takes the place of the longest-waiting connection;
    // the library's own limit, which it splits among its threads and enforces by refusing
    // newcomers, is set so that no thread reaches it first, counting the connections dropped
    // but not yet gone.
    const unsigned limit = 2 * (static_cast<unsigned>(g.options.maxConnections) + 1) * threads;
    // With the defaults `limit` is 2 * 4097 * 4 = 32776, or 8194 for each of the 4 threads. Poll
    // has no select-style bound on descriptor numbers, and the inter-thread channel lets Stop wake
    // the threads when it quiesces the daemon. The idle timeout takes whole seconds, so adding 0.5
    // rounds it, and the minimum of 1 avoids 0, which would mean no timeout. The memory limit
    // leaves 16 KiB beyond `maxHeader`.
    g.daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ITC | MHD_USE_ERROR_LOG, 0,
        nullptr, nullptr, &Impl::OnRequest, &g, MHD_OPTION_EXTERNAL_LOGGER, &Impl::OnLibraryMessage,
        &g, MHD_OPTION_LISTEN_SOCKET, g.listenFd, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, limit, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(std::max(1.0, g.options.idleSeconds + 0.5)),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, g.options.maxHeader + 16 * 1024,
        MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr, MHD_OPTION_NOTIFY_CONNECTION,
        &Impl::OnConnection, &g, MHD_OPTION_NOTIFY_COMPLETED, &Impl::OnCompleted, &g,
        MHD_OPTION_END);
    if (!g.daemon) {
        ::close(g.listenFd);
        // Bind looks for an address only while this is negative, so the reset lets a later Start
        // try again.
        g.listenFd = -1;
        *error = "cannot start serving on " + g.options.bind;
        return false;
    }
    g.stopping = false;
    // Started last, so a failed start leaves no thread to join.
    g.sweeper = std::thread([&g] { g.Sweep(); });
    return true;
}

void HttpGate::Stop() {
    Impl& g = *impl_;
    if (!g.daemon) return;
    // The daemon stops accepting but keeps serving its open connections, and hands the listening
    // socket back for us to close.
    const MHD_socket listening = MHD_quiesce_daemon(g.daemon);
    if (listening != MHD_INVALID_SOCKET) ::close(listening);
    g.listenFd = -1;
    {
        std::unique_lock lock(g.mutex);
        // Also ends the sweeper's loop, so from here `stopSeconds` alone bounds the requests still
        // in progress.
        g.stopping = true;
        g.changed.notify_all();
        // Connections that wait for a request go now; requests in progress may finish.
        for (auto& [c, conn] : g.connections)
            if (conn.phase == Impl::Phase::Waiting && conn.fd >= 0) {
                Impl::Drop(conn);
                conn.fd = -1;
            }
        // Waiting releases the mutex, which OnCompleted needs to lower the count; it returns as
        // soon as that reaches 0.
        g.changed.wait_for(lock, Impl::Seconds(g.options.stopSeconds),
                           [&g] { return g.inProgress == 0; });
    }
    // Must follow the block above: the sweeper has to take the mutex again before it can leave its
    // wait.
    g.sweeper.join();
    // Ends what is left and may still call OnCompleted and OnConnection, which lock the mutex, so
    // it must not be held here.
    MHD_stop_daemon(g.daemon);
    g.daemon = nullptr;
}

}  // namespace hr::adserver
