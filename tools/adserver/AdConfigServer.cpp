/*
 * Serves an application's ad configuration over HTTP from a versioned store, and takes the uploads
 * and rollbacks that change it. Start loads the tokens and opens the store before it hands the
 * HTTP gate a callback into Answer. Answer passes the request through Route to one handler, which
 * returns a Reply and notes the application and writer in an Outcome. Record then turns both into
 * metrics and one JSON log line, and also counts requests the gate refused itself. Uploads,
 * rollbacks and the history listing must first get a writer's name from Writer; metrics and log
 * lines each have their own mutex.
 */
#include "adserver/AdConfigServer.h"

#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "adserver/AdConfig.h"

namespace hr::adserver {
namespace {

// Route compares these constants as pointers after its table lookup, so the table has to hold the
// constants themselves and not equal literals.
constexpr const char* kFetchPath = "/api/fetch-app-data.php";
constexpr const char* kPushPath = "/api/push-app-data.php";
constexpr const char* kVersionsPath = "/api/versions";
constexpr const char* kRollbackPath = "/api/rollback";
constexpr const char* kHealthPath = "/healthz";
constexpr const char* kMetricsPath = "/metrics";

/// Outside text made safe for one log line: printable ASCII kept, everything else as \xNN,
/// cut at `limit` characters.
std::string Printable(std::string_view text, size_t limit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Checked before a character is added, so text of exactly `limit` characters gets no dots,
        // and an escape may run past the limit. With a limit of 4, "a", a newline and "b" give
        // a\x0A...: the escape brings the length to 5 and the "b" is dropped.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a \x in the result comes from this function and not
        // from the text.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, hence the cast to
               // unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

/// True when every address `host` names is a loopback one (127.0.0.0/8, ::1).
bool IsLoopbackOnly(const std::string& host) {
    addrinfo hints{};
    // Asks for IPv4 and IPv6 alike, since a name may stand for a loopback address in one family
    // and an outside one in the other.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that does not resolve counts as not loopback, which leaves uploads without a tokens
    // file refused.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool loopback = true;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            loopback = loopback && (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
        } else if (a->ai_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            loopback = loopback && IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
        } else {
            // An address of another family cannot be judged here, so it counts as reachable from
            // outside.
            loopback = false;
        }
    }
    ::freeaddrinfo(found);
    return loopback;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

/// How often each name occurs.
using Fields = std::vector<std::pair<std::string, std::string>>;

/// A query's `+` and `%XX` decoded (a `%` that starts no escape stays as it is).
std::string Decoded(std::string text) {
    // Plus signs go first: done after the unescaping, this would also turn a `+` sent as %2B into
    // a space.
    std::replace(text.begin(), text.end(), '+', ' ');
    // The unescaping works in place and returns the new length, which is never longer than the
    // text.
    text.resize(MHD_http_unescape(text.data()));
    return text;
}

/// The fields of a query, decoded, in order, repeats kept.
Fields QueryFields(std::string_view text) {
    Fields fields;
    while (!text.empty()) {
        // The text is split before it is decoded, so an & or = sent as %26 or %3D stays part of
        // its value. "a=1&&b=x=y&c" gives a with "1", b with "x=y" and c with an empty value; the
        // empty piece is skipped.
        const size_t amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty()) continue;
        const size_t eq = piece.find('=');
        fields.emplace_back(Decoded(std::string(piece.substr(0, eq))),
                            eq == std::string_view::npos
                                ? std::string()
                                : Decoded(std::string(piece.substr(eq + 1))));
    }
    return fields;
}

/// How often each name occurs.
std::map<std::string, int> NameCounts(const Fields& fields) {
    std::map<std::string, int> counts;
    for (const auto& f : fields)
        ++counts[f.first];
    return counts;
}

/// "" when no field name occurs twice, else why the form is refused.
std::string RepeatedField(const std::map<std::string, int>& counts) {
    // The map is ordered by name, so with several repeated fields the alphabetically first one is
    // reported.
    for (const auto& [name, count] : counts)
        if (count > 1) return "the form holds the field `" + Printable(name, 40) + "` twice";
    return "";
}

/// A strong entity tag for an answer body: the first 128 bits of its SHA-256, quoted.
std::string EntityTag(const std::string& body) {
    // 32 hex digits of four bits each make the 128 bits. The quotes belong to the tag, and
    // NoneMatchNames compares with them included.
    return "\"" + ContentHash(body).substr(0, 32) + "\"";
}

/// Whether an If-None-Match list (`*`, or tags separated by commas, weak ones marked `W/`)
/// names `tag`; the comparison is the weak one, as for every If-None-Match.
bool NoneMatchNames(std::string_view list, std::string_view tag) {
    while (!list.empty()) {
        // Splitting at each comma suits tags made by EntityTag, which hold only hex digits between
        // their quotes.
        const size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        // Dropping the mark is what makes the comparison weak: for the tag "ab" in quotes, both
        // the plain form and the one after W/ match.
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
    }
    return false;
}

/// Now as UTC with milliseconds: "2027-01-02T10:13:14.123Z".
std::string UtcNow() {
    return UtcTime(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count());
}

/// Who sent a write, for its version in the history: the name of its token, the address it
/// came from, and the one a proxy in front says it forwarded the request for (a claim, so kept
/// apart from the address).
ConfigOrigin Origin(const std::string& writer, const Request& request) {
    // Header text ends up in the stored history, so both parts are escaped and cut first. The
    // result reads "PEER for FORWARDED", or just the peer when the header is absent.
    ConfigOrigin origin{writer, Printable(request.peerIp, 64)};
    const std::string forwarded = request.Header("X-Forwarded-For");
    if (!forwarded.empty()) origin.client += " for " + Printable(forwarded, 100);
    return origin;
}

/// The endpoint a path names, as the metrics label it.
std::string Endpoint(std::string_view path) {
    if (path == kFetchPath) return "fetch";
    if (path == kPushPath) return "push";
    if (path == kVersionsPath) return "versions";
    if (path == kRollbackPath) return "rollback";
    if (path == kHealthPath) return "healthz";
    if (path == kMetricsPath) return "metrics";
    // Unknown paths share one label; otherwise each made-up path would add a counter to the
    // metrics.
    return "other";
}

}  // namespace

// `loopbackOnly_` is computed from `options_.bind`, so `options_` must be declared before it in
// the class: members are initialised in declaration order, whatever this list says. The host is
// resolved once, here, and not again for each request.
AdConfigServer::AdConfigServer(AdConfigServerOptions options)
    : options_(std::move(options)), loopbackOnly_(IsLoopbackOnly(options_.bind)) {}

// Returns the name under which a write is recorded, or nothing with `refusal` filled in. Without a
// tokens file the bind address decides: "loopback" is the name for everyone, or everyone gets 403.
// With a file a valid token is needed even on loopback.
std::optional<std::string> AdConfigServer::Writer(const Request& request, Reply* refusal) const {
    if (options_.tokensFile.empty()) {
        if (loopbackOnly_) return "loopback";
        *refusal = {403,
                    "uploads are off: the server listens beyond loopback and has no tokens "
                    "file (--tokens)"};
        return std::nullopt;
    }
    const std::string authorization = request.Header("Authorization");
    constexpr std::string_view kScheme = "Bearer ";
    // The strict size comparison sends a bare "Bearer " without a token to the message about the
    // missing header. The scheme name may be in any case, the token is passed on as sent.
    if (authorization.size() > kScheme.size() &&
        EqualsIgnoringCase(std::string_view(authorization).substr(0, kScheme.size()), kScheme)) {
        std::string_view token = std::string_view(authorization).substr(kScheme.size());
        while (!token.empty() && token.front() == ' ')
            token.remove_prefix(1);
        if (std::optional<std::string> name = tokens_.NameOf(token)) return name;
        *refusal = {401, "the upload token is not valid"};
    } else {
        *refusal = {401, "an upload needs the header `Authorization: Bearer TOKEN`"};
    }
    // Reached by the 401 answers only; HTTP requires them to name the scheme a client should use.
    refusal->headers.emplace_back("WWW-Authenticate", "Bearer");
    return std::nullopt;
}

// Without a tokens file there is nothing to load and that is a success. Start calls this before it
// opens the store or listens, so an unreadable file stops the start.
bool AdConfigServer::ReloadTokens(std::string* error) {
    if (options_.tokensFile.empty()) return true;
    return tokens_.Load(options_.tokensFile, error);
}

// Follows the same order of cases as Writer, so the two must be changed together or the text will
// describe a rule that is not applied.
std::string AdConfigServer::WriteRule() const {
    if (!options_.tokensFile.empty())
        return "uploads need one of the " + std::to_string(tokens_.size()) + " tokens in " +
               options_.tokensFile;
    if (loopbackOnly_) return "uploads are taken without a token while it listens on loopback";
    return "uploads are refused (403): it listens beyond loopback without a tokens file "
           "(--tokens)";
}

// The gate's callbacks hold `this`, so the gate has to go before the members they use are
// destroyed.
AdConfigServer::~AdConfigServer() {
    Stop();
}

std::string AdConfigServer::BaseUrl() const {
    // An IPv6 address has colons of its own and needs brackets in a URL: "::1" becomes "[::1]".
    // The port is the one Start took from the gate, so the address is complete only after a
    // successful start.
    const std::string host =
        options_.bind.find(':') != std::string::npos ? "[" + options_.bind + "]" : options_.bind;
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

void AdConfigServer::LogLine(const std::string& line) {
    // Keeps lines from concurrent requests whole. A log callback runs with the lock held, so it
    // must not log through this server again.
    std::lock_guard lock(logMutex_);
    if (options_.log) {
        options_.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

Reply AdConfigServer::Fetch(const Request& request, Outcome* outcome) {
    const Fields fields = QueryFields(request.query);
    const std::map<std::string, int> counts = NameCounts(fields);
    // The outcome is filled before any check so that the log line of a refused fetch still shows
    // what was asked for. With repeated names the last value is logged, and the count check below
    // refuses the request.
    for (const auto& [name, value] : fields) {
        if (name == "b_id") outcome->bundleId = value;
        if (name == "platform") outcome->platform = value;
    }
    auto count = [&](const char* name) {
        const auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    };
    if (count("b_id") != 1 || count("platform") != 1)
        return {400, "the fetch needs exactly one b_id and one platform"};
    const std::string& bundleId = outcome->bundleId;
    if (!IsValidBundleId(bundleId))
        return {400, "b_id must be 1 to 200 of A-Z a-z 0-9 . _ - starting with a letter or digit"};
    const std::string platform = CanonicalPlatform(outcome->platform);
    if (platform.empty()) return {400, "platform must be Google or Apple"};
    // From here on the log and the store see the exact spelling, "Google" even when the query said
    // "google".
    outcome->platform = platform;

    if (!store_) return {500, "the store is not open"};
    const CurrentConfig current = store_->Current(platform, bundleId);
    if (current.status == CurrentConfig::Status::Missing)
        return {404, "no configuration stored for " + bundleId + " on " + platform};
    if (current.status == CurrentConfig::Status::Error)
        return {500, "cannot read the stored configuration: " + current.error};
    // The stored text goes through the same check as an upload, which yields the record
    // FetchAnswer needs. Stored content that no longer passes gives a 500 with the reason instead
    // of a partial answer.
    const CheckedUpload stored = CheckUpload(current.content);
    if (!stored.ok)
        return {500, "the stored configuration of " + bundleId + " on " + platform +
                         " is unreadable: " + stored.error};
    Reply reply(
        200,
        FetchAnswer(stored.record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json");
    // The tag is the answer's own hash, so a push that changes the answer changes it at once
    // and every server of a fleet gives the same tag for the same answer.
    const std::string tag = EntityTag(reply.body);
    // Set before the tag is compared, so a 304 carries the same ETag and lifetime as the full
    // answer. A negative maximum age is sent as 0.
    reply.headers = {{"ETag", tag},
                     {"Cache-Control",
                      "public, max-age=" + std::to_string(std::max(0, options_.maxAgeSeconds))}};
    if (NoneMatchNames(request.Header("If-None-Match"), tag)) {
        reply.status = 304;
        reply.body.clear();
    }
    return reply;
}

// The checks shared by uploads and rollbacks; an empty result means go on. After it passes, the
// outcome names the writer and no form field occurs twice, which is why the callers can take a
// field without looking for a second one.
std::optional<Reply> AdConfigServer::RefuseWrite(const Request& request, const char* what,
                                                 Outcome* outcome) const {
    Reply refusal;
    // Comes before the form checks, so a sender without a valid token learns nothing about its
    // form.
    const std::optional<std::string> writer = Writer(request, &refusal);
    if (!writer) return refusal;
    // Set as soon as it is known, so that a form refused below is still logged under its writer.
    outcome->writer = *writer;
    if (!request.isForm)
        return Reply(400, std::string("the ") + what +
                              " must be a form (application/x-www-form-urlencoded or "
                              "multipart/form-data)");
    if (!request.formError.empty()) return Reply(400, request.formError);
    const std::string repeated = RepeatedField(NameCounts(request.form));
    if (!repeated.empty()) return Reply(400, repeated);
    return std::nullopt;
}

Reply AdConfigServer::Push(const Request& request, Outcome* outcome) {
    if (std::optional<Reply> refused = RefuseWrite(request, "upload", outcome)) return *refused;
    const auto data = std::find_if(request.form.begin(), request.form.end(),
                                   [](const auto& field) { return field.first == "data"; });
    if (data == request.form.end()) return {400, "the upload needs the form field `data`"};
    const CheckedUpload upload = CheckUpload(data->second);
    // Copied before the result is looked at, so the log line of a refused upload carries whatever
    // names the check returned.
    outcome->bundleId = upload.bundleId;
    outcome->platform = upload.platform;
    if (!upload.ok) return {400, "bad upload: " + upload.error + "; nothing was stored"};

    if (!store_) return {500, "the store is not open"};
    // Stores the checked record and not the text as sent, so unknown keys and spacing do not reach
    // the history. The replace handler puts a substitute character for invalid UTF-8, where the
    // default would throw.
    const std::string text =
        upload.record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const StoreWrite stored =
        store_->Push(upload.platform, upload.bundleId, text, Origin(outcome->writer, request));
    if (stored.status != StoreWrite::Status::Created &&
        stored.status != StoreWrite::Status::Unchanged)
        return {500, "cannot store the configuration: " + stored.error};
    // Repeating the current configuration is a success too, so a build may push the same data
    // again; the answer names the existing version.
    if (stored.status == StoreWrite::Status::Unchanged)
        return {200, "the configuration of " + upload.bundleId + " on " + upload.platform +
                         " is version " + std::to_string(stored.version) + " already"};
    return {200, "stored the configuration of " + upload.bundleId + " on " + upload.platform +
                     " as version " + std::to_string(stored.version)};
}

// Fills `error` when there is no store; otherwise both the result and the reason are the store's
// own.
bool AdConfigServer::Healthy(std::string* error) const {
    if (!store_) {
        *error = "the store is not open";
        return false;
    }
    return store_->Healthy(error);
}

Reply AdConfigServer::Route(const Request& request, Outcome* outcome) {
    // Within this function the struct hides the free function Endpoint, which gives the metrics
    // label.
    struct Endpoint {
        const char* path;
        const char* allow;
    };
    static constexpr Endpoint kEndpoints[] = {
        {kFetchPath, "GET, HEAD"}, {kPushPath, "POST"},        {kVersionsPath, "GET, HEAD"},
        {kRollbackPath, "POST"},   {kHealthPath, "GET, HEAD"}, {kMetricsPath, "GET, HEAD"}};
    const auto* endpoint = std::find_if(std::begin(kEndpoints), std::end(kEndpoints),
                                        [&](const Endpoint& e) { return request.path == e.path; });
    if (endpoint == std::end(kEndpoints)) return {404, "not found"};
    const bool read = request.method == "GET" || request.method == "HEAD";
    // An endpoint that allows POST takes nothing else; the others take GET and HEAD. A GET of the
    // push path therefore gets 405 with "Allow: POST", and an unknown path has already got 404.
    if (std::string_view(endpoint->allow) == "POST" ? request.method != "POST" : !read) {
        Reply reply(405, "method not allowed");
        reply.headers.emplace_back("Allow", endpoint->allow);
        return reply;
    }
    // Compares pointers, which works because `kEndpoints` was filled from these same constants.
    if (endpoint->path == kFetchPath) return Fetch(request, outcome);
    if (endpoint->path == kPushPath) return Push(request, outcome);
    if (endpoint->path == kVersionsPath) return Versions(request, outcome);
    if (endpoint->path == kRollbackPath) return Rollback(request, outcome);
    if (endpoint->path == kHealthPath) {
        std::string why;
        // 503 rather than 500 tells a health probe that the server runs but its store does not
        // answer. `Describe` is called only when there is a store.
        return Healthy(&why) ? Reply(200, "ok")
                             : Reply(503, "the store " + (store_ ? store_->Describe() : "") +
                                              " does not answer: " + why);
    }
    // The table lookup has passed and the five other paths are handled, so only the metrics path
    // is left.
    return {200, Metrics(), "text/plain; version=0.0.4; charset=utf-8"};
}

Reply AdConfigServer::Answer(const Request& request) {
    const auto start = std::chrono::steady_clock::now();
    // Lets Answer work without Start: the first request opens the store, and the others wait for
    // it. When opening fails and returns false, it is not tried again here, and the endpoints that
    // need the store answer with an error.
    std::call_once(storeOnce_, [this] {
        std::string ignored;  // the endpoints answer 500 while there is no store
        if (!store_) OpenStore(&ignored);
    });
    Outcome outcome;
    Reply reply;
    // An exception from a handler becomes a 500 that is counted and logged like any other reply.
    // The outcome keeps what the handler noted before it threw.
    try {
        reply = Route(request, &outcome);
    } catch (const std::exception& e) {
        reply = Reply(500, std::string("internal error: ") + e.what());
    }
    Record(request, reply, outcome, start);
    return reply;
}

void AdConfigServer::Record(const Request& request, const Reply& reply, const Outcome& outcome,
                            std::chrono::steady_clock::time_point start) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    {
        // The lock covers the counters only and is released before the log line is built and
        // written.
        std::lock_guard lock(metricsMutex_);
        ++requests_[{Endpoint(request.path), reply.status}];
        // The buckets are cumulative, as Prometheus expects: a request adds one to each bucket
        // whose bound it does not exceed. One of 0.03 s counts under a bound of 0.05 and under
        // 0.1, but not under 0.01.
        for (size_t i = 0; i < kLatencyBuckets.size(); ++i)
            if (seconds <= kLatencyBuckets[i]) ++latency_[i];
        ++latencyCount_;
        latencySum_ += seconds;
        // A failing health probe counts here too, since its 503 belongs to a known endpoint;
        // errors on unknown paths do not.
        if (reply.status >= 500 && Endpoint(request.path) != "other") ++storeErrors_;
        if (request.path == kPushPath && reply.status == 200) ++pushes_;
    }
    nlohmann::ordered_json line = {
        {"time", UtcNow()},
        {"client", request.peerIp.empty() ? "-" : request.peerIp},
        {"method", request.method.empty() ? "-" : Printable(request.method, 16)},
        {"path", request.path.empty() ? "-" : Printable(request.path, 256)},
        {"status", reply.status},
        {"b_id", Printable(outcome.bundleId, 200)},
        {"platform", Printable(outcome.platform, 16)},
        {"ms", std::round(seconds * 1e6) / 1e3}};
    if (!outcome.writer.empty()) line["writer"] = outcome.writer;
    if (reply.status >= 400 && !reply.body.empty())
        line["reason"] = Printable(reply.body.substr(0, reply.body.find('\n')), 300);
    // An indent of -1 keeps the JSON on one line, and non-ASCII characters are written as escapes.
    LogLine(line.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
}

std::string AdConfigServer::Metrics() const {
    // Held while the whole text is built, so the bucket, sum and count lines describe the same set
    // of requests.
    std::lock_guard lock(metricsMutex_);
    std::ostringstream out;
    out << "# HELP haulroute_adserver_requests_total Requests answered, by endpoint and status.\n"
           "# TYPE haulroute_adserver_requests_total counter\n";
    for (const auto& [key, count] : requests_)
        out << "haulroute_adserver_requests_total{endpoint=\"" << key.first << "\",status=\""
            << key.second << "\"} " << count << "\n";
    out << "# HELP haulroute_adserver_request_seconds Time from a whole request to its answer.\n"
           "# TYPE haulroute_adserver_request_seconds histogram\n";
    // Printed as they are, without adding them up, because Record already counts cumulatively. The
    // +Inf bucket equals the total count.
    for (size_t i = 0; i < kLatencyBuckets.size(); ++i)
        out << "haulroute_adserver_request_seconds_bucket{le=\"" << kLatencyBuckets[i] << "\"} "
            << latency_[i] << "\n";
    out << "haulroute_adserver_request_seconds_bucket{le=\"+Inf\"} " << latencyCount_ << "\n"
        << "haulroute_adserver_request_seconds_sum " << latencySum_ << "\n"
        << "haulroute_adserver_request_seconds_count " << latencyCount_ << "\n"
        << "# HELP haulroute_adserver_store_errors_total Answers of 500 and above.\n"
           "# TYPE haulroute_adserver_store_errors_total counter\n"
        << "haulroute_adserver_store_errors_total " << storeErrors_ << "\n"
        << "# HELP haulroute_adserver_pushes_total Uploads stored.\n"
           "# TYPE haulroute_adserver_pushes_total counter\n"
        << "haulroute_adserver_pushes_total " << pushes_ << "\n";
    return out.str();
}

bool AdConfigServer::OpenStore(std::string* error) {
    std::vector<std::string> notes;
    // The notes are logged even when opening fails, as they may tell what happened on the way.
    store_ = OpenConfigStore(options_.storeDir, &notes, error);
    for (const std::string& note : notes)
        LogLine("haulroute-adserver: " + note);
    return store_ != nullptr;
}

// Brings the server up in an order that matters: tokens and store first, the gate last, because
// requests may arrive as soon as it listens. After a failure there is no gate and Start may be
// called again; a store that was opened is kept and reused, also after Stop.
bool AdConfigServer::Start(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (gate_) return fail("the server is already running");
    if (options_.storeDir.empty()) return fail("no store directory given");
    std::string tokenError;
    if (!ReloadTokens(&tokenError)) return fail(tokenError);
    if (!store_ && !OpenStore(error)) return false;

    HttpGateOptions gate;
    gate.bind = options_.bind;
    gate.port = options_.port;
    gate.maxBody = kMaxUpload;
    gate.headerSeconds = options_.headerSeconds;
    gate.requestSeconds = options_.requestSeconds;
    gate.stopSeconds = options_.stopSeconds;
    gate.maxConnections = options_.maxConnections;
    gate_ = std::make_unique<HttpGate>(
        gate, [this](const Request& request) { return Answer(request); },
        [this](const Request& request, int status, const std::string& reason) {
            // Status 0 marks a message without an answer behind it, so it is logged as an event
            // and left out of the request metrics.
            if (status == 0) {
                // What the HTTP library reports: a request it refused itself, a limit it hit.
                LogLine(nlohmann::ordered_json{
                    {"time", UtcNow()}, {"event", "http"}, {"message", Printable(reason, 300)}}
                            .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
                return;
            }
            // The gate has already answered, so this reply serves only for counting and logging.
            // The start time is now, which makes the logged duration close to zero.
            Record(request, Reply(status, reason), Outcome{}, std::chrono::steady_clock::now());
        });
    std::string why;
    if (!gate_->Start(&why)) {
        // Start and Stop take a set `gate_` to mean a running server, so a gate that failed to
        // start must not stay.
        gate_.reset();
        return fail(why);
    }
    // Read back from the gate because a requested port of 0 lets the system choose one.
    port_ = gate_->port();
    return true;
}

void AdConfigServer::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (!gate_) return;
    gate_->Stop();
    gate_.reset();
}

// The history: the versions of an application, and the rollback to one of them. Both show or
// change what the store holds, so both need a writer's token.

namespace {

/// The application named by exactly one `b_id` and one `platform` field, or why not (with
/// `bundleId` and `platform` set when it is).
std::string AppOf(const Fields& fields, std::string* bundleId, std::string* platform) {
    const std::map<std::string, int> counts = NameCounts(fields);
    // Counting first means each of the two names occurs exactly once when the loop below assigns
    // them.
    for (const char* name : {"b_id", "platform"}) {
        const auto it = counts.find(name);
        if (it == counts.end() || it->second != 1)
            return "the request needs exactly one b_id and one platform";
    }
    for (const auto& [name, value] : fields) {
        if (name == "b_id") *bundleId = value;
        // An unknown platform becomes "" here and is logged that way, while the bundle id is kept
        // as sent even when it is refused below.
        if (name == "platform") *platform = CanonicalPlatform(value);
    }
    if (!IsValidBundleId(*bundleId))
        return "b_id must be 1 to 200 of A-Z a-z 0-9 . _ - starting with a letter or digit";
    if (platform->empty()) return "platform must be Google or Apple";
    return "";
}

}  // namespace

Reply AdConfigServer::Versions(const Request& request, Outcome* outcome) {
    Reply refusal;
    // Only the token part of the write checks applies: this is a read with its fields in the
    // query, so RefuseWrite, which insists on a form, does not fit.
    const std::optional<std::string> writer = Writer(request, &refusal);
    if (!writer) return refusal;
    outcome->writer = *writer;
    const std::string bad =
        AppOf(QueryFields(request.query), &outcome->bundleId, &outcome->platform);
    if (!bad.empty()) return {400, bad};
    const std::string& bundleId = outcome->bundleId;
    const std::string& platform = outcome->platform;
    if (!store_) return {500, "the store is not open"};
    const VersionList list = store_->Versions(platform, bundleId);
    if (!list.ok) return {500, "cannot read the history: " + list.error};
    if (list.versions.empty())
        return {404, "no configuration stored for " + bundleId + " on " + platform};
    OrderedJson versions = OrderedJson::array();
    for (const ConfigVersion& v : list.versions) {
        OrderedJson entry = {{"version", v.number},
                             {"time", UtcTime(v.createdMs)},
                             {"token_name", v.tokenName},
                             {"client", v.client},
                             {"content_hash", v.contentHash}};
        // The key is present only for versions made by a rollback, so readers must not expect it
        // in each entry.
        if (v.restoredFrom) entry["restored_from"] = *v.restoredFrom;
        versions.push_back(std::move(entry));
    }
    const OrderedJson answer = {{"b_id", bundleId},
                                {"platform", platform},
                                {"current", list.versions.back().number},
                                {"versions", std::move(versions)}};
    return {200, answer.dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
            "application/json"};
}

Reply AdConfigServer::Rollback(const Request& request, Outcome* outcome) {
    if (std::optional<Reply> refused = RefuseWrite(request, "rollback", outcome)) return *refused;
    const std::string bad = AppOf(request.form, &outcome->bundleId, &outcome->platform);
    if (!bad.empty()) return {400, bad};
    std::string versionText;
    for (const auto& [name, value] : request.form)
        if (name == "version") versionText = value;
    // At most 18 digits keep std::stoll in range: 999999999999999999 fits in 64 signed bits,
    // whereas some 19-digit numbers do not. The digit check also rules out signs and spaces, which
    // stoll would accept.
    if (versionText.empty() || versionText.size() > 18 ||
        versionText.find_first_not_of("0123456789") != std::string::npos)
        return {400, "version must be a version number"};
    if (!store_) return {500, "the store is not open"};
    const std::string app = outcome->bundleId + " on " + outcome->platform;
    // A rollback adds to the history instead of cutting it: going back to version 2 when 5 is the
    // latest gives a version 6 with the content of 2.
    const StoreWrite w =
        store_->Rollback(outcome->platform, outcome->bundleId, std::stoll(versionText),
                         Origin(outcome->writer, request));
    switch (w.status) {
        case StoreWrite::Status::Created:
            return {200, "restored version " + versionText + " of " + app + " as version " +
                             std::to_string(w.version)};
        case StoreWrite::Status::Unchanged:
            return {200, "version " + versionText + " of " + app +
                             " is the current configuration already (version " +
                             std::to_string(w.version) + ")"};
        case StoreWrite::Status::NoSuchVersion:
            return {404, app + " has no version " + versionText};
        // Leaves the switch for the 500 below, which also covers a status value that no case
        // names.
        case StoreWrite::Status::Error:
            break;
    }
    return {500, "cannot roll back: " + w.error};
}

}  // namespace hr::adserver
