#include "adserver/AdConfigServer.h"

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "adserver/AdConfig.h"

namespace hr::adserver {
namespace {

constexpr const char* kFetchPath = "/api/fetch-app-data.php";
constexpr const char* kPushPath = "/api/push-app-data.php";
constexpr const char* kFetchPattern = R"(/api/fetch-app-data\.php)";
constexpr const char* kPushPattern = R"(/api/push-app-data\.php)";
constexpr const char* kVersionsPath = "/api/versions";
constexpr const char* kRollbackPath = "/api/rollback";

/// Outside text made safe for one log line: printable ASCII kept, everything else as \xNN,
/// cut at `limit` characters.
std::string Printable(std::string_view text, size_t limit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto b = static_cast<unsigned char>(c);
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

/// True when `length` is a decimal number above `limit`.
bool AnnouncesMoreThan(const std::string& length, size_t limit) {
    if (length.empty()) return false;
    size_t value = 0;
    for (const char c : length) {
        if (c < '0' || c > '9') return false;
        if (value > limit) return true;  // already over; stop before it could overflow
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return value > limit;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

/// True when every address `host` names is a loopback one (127.0.0.0/8, ::1).
bool IsLoopbackOnly(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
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
            loopback = false;
        }
    }
    ::freeaddrinfo(found);
    return loopback;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

/// The fields of a query or form-encoded text, decoded, in order, repeats kept.
Fields FormFields(std::string_view text) {
    Fields fields;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty()) continue;
        const size_t eq = piece.find('=');
        fields.emplace_back(
            httplib::detail::decode_url(std::string(piece.substr(0, eq)), true),
            eq == std::string_view::npos
                ? std::string()
                : httplib::detail::decode_url(std::string(piece.substr(eq + 1)), true));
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
    for (const auto& [name, count] : counts)
        if (count > 1) return "the form holds the field `" + Printable(name, 40) + "` twice";
    return "";
}

/// An HTTP request in memory: read from a buffer, the answer written to a string.
class MemoryStream final : public httplib::Stream {
  public:
    MemoryStream(std::string_view request, std::string ip, int port)
        : request_(request), ip_(std::move(ip)), port_(port) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, request_.size() - read_);
        std::copy_n(request_.data() + read_, n, ptr);
        read_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        answer_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = ip_;
        port = port_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    std::string& answer() { return answer_; }

  private:
    std::string_view request_;
    size_t read_ = 0;
    std::string answer_;
    std::string ip_;
    int port_;
};

/// Who sent a write, for its version in the history: the name of its token, the address it
/// came from, and the one a proxy in front says it forwarded the request for (a claim, so kept
/// apart from the address).
ConfigOrigin Origin(const std::string& writer, const std::string& peerIp,
                    const std::string& forwardedFor) {
    ConfigOrigin origin{writer, Printable(peerIp, 64)};
    if (!forwardedFor.empty()) origin.client += " for " + Printable(forwardedFor, 100);
    return origin;
}

/// The request as the endpoints see it, from httplib's.
Request FromHttplib(const httplib::Request& req) {
    Request request;
    request.method = req.method;
    request.path = req.path;
    const size_t q = req.target.find('?');
    if (q != std::string::npos) request.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers)
        request.headers.emplace_back(name, value);
    request.body = req.body;
    request.peerIp = req.remote_addr;
    return request;
}

}  // namespace

/// httplib's request parsing and routing over requests that the gate has read whole.
class Router : public httplib::Server {
  public:
    GateReply Answer(std::string_view request, const std::string& ip, int port) {
        MemoryStream stream(request, ip, port);
        bool closed = false;
        process_request(stream, false, closed, nullptr);
        return {std::move(stream.answer()), closed};
    }
};

std::string Request::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringCase(key, name)) return value;
    return "";
}

AdConfigServer::AdConfigServer(AdConfigServerOptions options)
    : options_(std::move(options)),
      router_(std::make_unique<Router>()),
      loopbackOnly_(IsLoopbackOnly(options_.bind)) {
    Route();
}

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
    refusal->headers.emplace_back("WWW-Authenticate", "Bearer");
    return std::nullopt;
}

bool AdConfigServer::ReloadTokens(std::string* error) {
    if (options_.tokensFile.empty()) return true;
    return tokens_.Load(options_.tokensFile, error);
}

std::string AdConfigServer::WriteRule() const {
    if (!options_.tokensFile.empty())
        return "uploads need one of the " + std::to_string(tokens_.size()) + " tokens in " +
               options_.tokensFile;
    if (loopbackOnly_) return "uploads are taken without a token while it listens on loopback";
    return "uploads are refused (403): it listens beyond loopback without a tokens file "
           "(--tokens)";
}

AdConfigServer::~AdConfigServer() {
    Stop();
}

std::string AdConfigServer::BaseUrl() const {
    const std::string host =
        options_.bind.find(':') != std::string::npos ? "[" + options_.bind + "]" : options_.bind;
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

void AdConfigServer::LogLine(const std::string& line) {
    std::lock_guard lock(logMutex_);
    if (options_.log) {
        options_.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

Reply AdConfigServer::Fetch(const std::string& bundleId, const std::string& platformText,
                            int bundleIdCount, int platformCount) {
    if (bundleIdCount != 1 || platformCount != 1)
        return {400, "the fetch needs exactly one b_id and one platform"};
    if (!IsValidBundleId(bundleId))
        return {400, "b_id must be 1 to 200 of A-Z a-z 0-9 . _ - starting with a letter or digit"};
    const std::string platform = CanonicalPlatform(platformText);
    if (platform.empty()) return {400, "platform must be Google or Apple"};

    if (!store_) return {500, "the store is not open"};
    const CurrentConfig current = store_->Current(platform, bundleId);
    if (current.status == CurrentConfig::Status::Missing)
        return {404, "no configuration stored for " + bundleId + " on " + platform};
    if (current.status == CurrentConfig::Status::Error)
        return {500, "cannot read the stored configuration: " + current.error};
    const CheckedUpload stored = CheckUpload(current.content);
    if (!stored.ok)
        return {500, "the stored configuration of " + bundleId + " on " + platform +
                         " is unreadable: " + stored.error};
    return {
        200,
        FetchAnswer(stored.record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json"};
}

Reply AdConfigServer::Push(const std::optional<std::string>& data, const std::string& formError,
                           const ConfigOrigin& origin) {
    if (!formError.empty()) return {400, formError};
    if (!data) return {400, "the upload needs the form field `data`"};
    const CheckedUpload upload = CheckUpload(*data);
    if (!upload.ok) return {400, "bad upload: " + upload.error + "; nothing was stored"};

    if (!store_) return {500, "the store is not open"};
    const std::string text =
        upload.record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const StoreWrite stored = store_->Push(upload.platform, upload.bundleId, text, origin);
    if (stored.status != StoreWrite::Status::Created &&
        stored.status != StoreWrite::Status::Unchanged)
        return {500, "cannot store the configuration: " + stored.error};
    if (stored.status == StoreWrite::Status::Unchanged)
        return {200, "the configuration of " + upload.bundleId + " on " + upload.platform +
                         " is version " + std::to_string(stored.version) + " already"};
    return {200, "stored the configuration of " + upload.bundleId + " on " + upload.platform +
                     " as version " + std::to_string(stored.version)};
}

void AdConfigServer::Route() {
    httplib::Server& s = *router_;
    s.set_payload_max_length(kMaxUpload);

    auto send = [](httplib::Response& res, const Reply& a) {
        res.status = a.status;
        res.set_content(a.body, a.contentType.c_str());
        for (const auto& [name, value] : a.headers)
            res.set_header(name, value);
    };
    // Before routing: other methods on the two endpoints, and an announced body over the
    // limit, which the connection has not read (so the connection is closed after).
    s.set_pre_routing_handler([send](const httplib::Request& req, httplib::Response& res) {
        const bool fetch = req.path == kFetchPath || req.path == kVersionsPath;
        const bool push = req.path == kPushPath || req.path == kRollbackPath;
        if ((fetch && req.method != "GET" && req.method != "HEAD") ||
            (push && req.method != "POST")) {
            send(res, {405, "method not allowed"});
            res.set_header("Allow", fetch ? "GET, HEAD" : "POST");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!AnnouncesMoreThan(req.get_header_value("Content-Length"), kMaxUpload))
            return httplib::Server::HandlerResponse::Unhandled;
        send(res, {413, "the upload is larger than " + std::to_string(kMaxUpload) + " bytes"});
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Get(kFetchPattern, [this, send](const httplib::Request& req, httplib::Response& res) {
        // The query is read here: httplib's own parameters merge identical repeats.
        const size_t q = req.target.find('?');
        const Fields fields =
            FormFields(q == std::string::npos ? "" : std::string_view(req.target).substr(q + 1));
        std::string bundleId;
        std::string platform;
        for (const auto& [name, value] : fields) {
            if (name == "b_id") bundleId = value;
            if (name == "platform") platform = value;
        }
        const std::map<std::string, int> counts = NameCounts(fields);
        auto count = [&](const char* name) {
            const auto it = counts.find(name);
            return it == counts.end() ? 0 : it->second;
        };
        send(res, Fetch(bundleId, platform, count("b_id"), count("platform")));
    });
    // The body is read here rather than by httplib, whose own form parsing stops at 8 KiB and
    // merges identical repeats.
    s.Post(kPushPattern, [this, send](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& read) {
        Request request;
        for (const auto& [name, value] : req.headers)
            request.headers.emplace_back(name, value);
        Reply refusal;
        const std::optional<std::string> writer = Writer(request, &refusal);
        if (!writer) {
            send(res, refusal);
            return;
        }
        std::optional<std::string> data;
        std::string formError;
        std::map<std::string, int> counts;
        bool complete = false;
        if (req.is_multipart_form_data()) {
            std::string field;
            std::string value;
            complete = read(
                [&](const httplib::MultipartFormData& part) {
                    if (field == "data") data = std::move(value);
                    field = part.name;
                    value.clear();
                    ++counts[field];
                    return true;
                },
                [&](const char* bytes, size_t n) {
                    if (field == "data") value.append(bytes, n);
                    return true;
                });
            if (field == "data") data = std::move(value);
        } else {
            std::string body;
            complete = read([&](const char* bytes, size_t n) {
                body.append(bytes, n);
                return true;
            });
            if (StartsWith(req.get_header_value("Content-Type"),
                           "application/x-www-form-urlencoded")) {
                const Fields fields = FormFields(body);
                counts = NameCounts(fields);
                for (const auto& [name, value] : fields)
                    if (name == "data") data = value;
            } else {
                formError =
                    "the upload must be a form (application/x-www-form-urlencoded or "
                    "multipart/form-data)";
            }
        }
        if (!complete) {
            send(res, {400, "the upload's body could not be read"});
            return;
        }
        if (formError.empty()) formError = RepeatedField(counts);
        send(res, Push(data, formError,
                       Origin(*writer, req.remote_addr, req.get_header_value("X-Forwarded-For"))));
    });
    s.Get(kVersionsPath, [this, send](const httplib::Request& req, httplib::Response& res) {
        send(res, Versions(FromHttplib(req)));
    });
    s.Post(kRollbackPath, [this, send](const httplib::Request& req, httplib::Response& res) {
        send(res, Rollback(FromHttplib(req)));
    });
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* text = res.status == 404   ? "not found"
                           : res.status == 413 ? "request too large"
                           : res.status == 414 ? "address too long"
                           : res.status < 500  ? "bad request"
                                               : "server error";
        res.set_content(text, "text/plain");
    });
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content("internal error", "text/plain");
        });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string line = Printable(req.method, 16) + " " + Printable(req.path, 256) + " " +
                           std::to_string(res.status);
        if (res.status >= 400 && !res.body.empty())
            line += " - " + Printable(res.body.substr(0, res.body.find('\n')), 300);
        LogLine(line);
    });
}

GateReply AdConfigServer::Answer(std::string_view request, const std::string& peerIp,
                                 int peerPort) {
    return router_->Answer(request, peerIp, peerPort);
}

bool AdConfigServer::OpenStore(std::string* error) {
    std::vector<std::string> notes;
    store_ = OpenConfigStore(options_.storeDir, &notes, error);
    for (const std::string& note : notes)
        LogLine("haulroute-adserver: " + note);
    return store_ != nullptr;
}

bool AdConfigServer::Start(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (gate_) return fail("the server is already running");
    if (options_.storeDir.empty()) return fail("no store directory given");
    std::string tokenError;
    if (!ReloadTokens(&tokenError)) return fail(tokenError);
    if (!OpenStore(error)) return false;

    HttpGateOptions gate;
    gate.bind = options_.bind;
    gate.port = options_.port;
    gate.maxBody = kMaxUpload;
    gate_ = std::make_unique<HttpGate>(
        gate,
        [this](std::string_view request, const std::string& ip, int port) {
            return Answer(request, ip, port);
        },
        [this](std::string_view method, std::string_view path, int status,
               const std::string& reason) {
            LogLine(Printable(method.empty() ? "-" : method, 16) + " " +
                    Printable(path.empty() ? "-" : path, 256) + " " + std::to_string(status) +
                    " - " + reason);
        });
    std::string why;
    if (!gate_->Start(&why)) {
        gate_.reset();
        return fail(why);
    }
    port_ = gate_->port();
    return true;
}

void AdConfigServer::Stop() {
    if (!gate_) return;
    gate_->Stop();
    gate_.reset();
}

// The history: the versions of an application, and the rollback to one of them. Both change
// or show what the store holds, so both need a writer's token.

namespace {

/// The application named by exactly one `b_id` and one `platform` field, or why not (with
/// `bundleId` and `platform` set when it is).
std::string AppOf(const Fields& fields, std::string* bundleId, std::string* platform) {
    const std::map<std::string, int> counts = NameCounts(fields);
    for (const char* name : {"b_id", "platform"}) {
        const auto it = counts.find(name);
        if (it == counts.end() || it->second != 1)
            return "the request needs exactly one b_id and one platform";
    }
    for (const auto& [name, value] : fields) {
        if (name == "b_id") *bundleId = value;
        if (name == "platform") *platform = CanonicalPlatform(value);
    }
    if (!IsValidBundleId(*bundleId))
        return "b_id must be 1 to 200 of A-Z a-z 0-9 . _ - starting with a letter or digit";
    if (platform->empty()) return "platform must be Google or Apple";
    return "";
}

}  // namespace

Reply AdConfigServer::Versions(const Request& request) {
    Reply refusal;
    if (!Writer(request, &refusal)) return refusal;
    std::string bundleId;
    std::string platform;
    const std::string bad = AppOf(FormFields(request.query), &bundleId, &platform);
    if (!bad.empty()) return {400, bad};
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

Reply AdConfigServer::Rollback(const Request& request) {
    Reply refusal;
    const std::optional<std::string> writer = Writer(request, &refusal);
    if (!writer) return refusal;
    if (!StartsWith(request.Header("Content-Type"), "application/x-www-form-urlencoded"))
        return {400, "the rollback must be a form (application/x-www-form-urlencoded)"};
    const Fields fields = FormFields(request.body);
    const std::map<std::string, int> counts = NameCounts(fields);
    if (const std::string repeated = RepeatedField(counts); !repeated.empty())
        return {400, repeated};
    std::string bundleId;
    std::string platform;
    const std::string bad = AppOf(fields, &bundleId, &platform);
    if (!bad.empty()) return {400, bad};
    std::string versionText;
    for (const auto& [name, value] : fields)
        if (name == "version") versionText = value;
    if (versionText.empty() || versionText.size() > 18 ||
        versionText.find_first_not_of("0123456789") != std::string::npos)
        return {400, "version must be a version number"};
    const int64_t number = std::stoll(versionText);
    if (!store_) return {500, "the store is not open"};
    const StoreWrite w =
        store_->Rollback(platform, bundleId, number,
                         Origin(*writer, request.peerIp, request.Header("X-Forwarded-For")));
    const std::string app = bundleId + " on " + platform;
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
        case StoreWrite::Status::Error:
            break;
    }
    return {500, "cannot roll back: " + w.error};
}

}  // namespace hr::adserver
