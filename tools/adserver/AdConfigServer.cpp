#include "adserver/AdConfigServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "adserver/AdConfig.h"
#include "platform/device/FileStore.h"

namespace hr::adserver {
namespace {

constexpr const char* kFetchPath = R"(/api/fetch-app-data\.php)";
constexpr const char* kPushPath = R"(/api/push-app-data\.php)";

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

}  // namespace

AdConfigServer::AdConfigServer(AdConfigServerOptions options) : options_(std::move(options)) {}

AdConfigServer::~AdConfigServer() {
    Stop();
}

std::string AdConfigServer::BaseUrl() const {
    const std::string host =
        options_.bind.find(':') != std::string::npos ? "[" + options_.bind + "]" : options_.bind;
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

std::string AdConfigServer::StorePath(const std::string& platform,
                                      const std::string& bundleId) const {
    // Both parts were checked: a Platform member name and a bundle id of a safe character set.
    return options_.storeDir + "/" + platform + "/" + bundleId + ".json";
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

AdConfigServer::Answer AdConfigServer::Fetch(const std::string& bundleId,
                                             const std::string& platformText, int bundleIdCount,
                                             int platformCount) {
    if (bundleIdCount != 1 || platformCount != 1)
        return {400, "the fetch needs exactly one b_id and one platform"};
    if (!IsValidBundleId(bundleId))
        return {400, "b_id must be 1 to 200 of A-Z a-z 0-9 . _ - starting with a letter or digit"};
    const std::string platform = CanonicalPlatform(platformText);
    if (platform.empty()) return {400, "platform must be Google or Apple"};

    FileRead file;
    {
        std::lock_guard lock(storeMutex_);
        file = FileStore::ReadText(StorePath(platform, bundleId));
    }
    if (file.status == FileRead::Status::Missing)
        return {404, "no configuration stored for " + bundleId + " on " + platform};
    if (file.status == FileRead::Status::Error)
        return {500, "cannot read the stored configuration: " + file.error};
    const CheckedUpload stored = CheckUpload(file.text);
    if (!stored.ok)
        return {500, "the stored configuration of " + bundleId + " on " + platform +
                         " is unreadable: " + stored.error};
    return {
        200,
        FetchAnswer(stored.record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json"};
}

AdConfigServer::Answer AdConfigServer::Push(const std::optional<std::string>& data,
                                            const std::string& formError) {
    if (!formError.empty()) return {400, formError};
    if (!data) return {400, "the upload needs the form field `data`"};
    const CheckedUpload upload = CheckUpload(*data);
    if (!upload.ok) return {400, "bad upload: " + upload.error + "; nothing was stored"};

    const std::string dir = options_.storeDir + "/" + upload.platform;
    const std::string text =
        upload.record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    {
        std::lock_guard lock(storeMutex_);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return {500, "cannot create " + dir + ": " + ec.message()};
        if (!FileStore::WriteAtomically(StorePath(upload.platform, upload.bundleId), text, &error))
            return {500, "cannot store the configuration: " + error};
    }
    return {200, "stored the configuration of " + upload.bundleId + " on " + upload.platform};
}

bool AdConfigServer::Start(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (thread_.joinable()) return fail("the server is already running");
    if (options_.storeDir.empty()) return fail("no store directory given");
    std::error_code ec;
    std::filesystem::create_directories(options_.storeDir, ec);
    if (ec || !std::filesystem::is_directory(options_.storeDir, ec))
        return fail("cannot use " + options_.storeDir + " as the store directory");

    server_ = std::make_unique<httplib::Server>();
    httplib::Server& s = *server_;
    // httplib's default socket options include SO_REUSEPORT, which would let a second server
    // share this port (and answer from another store); only SO_REUSEADDR is wanted.
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.set_payload_max_length(kMaxUpload);
    s.set_keep_alive_timeout(1);

    auto send = [](httplib::Response& res, const Answer& a) {
        res.status = a.status;
        res.set_content(a.body, a.contentType.c_str());
    };
    // An announced body over the limit is refused before it is read (httplib would read and
    // drop all of it first); the connection is closed since the body is still on it.
    s.set_pre_routing_handler([send](const httplib::Request& req, httplib::Response& res) {
        if (!AnnouncesMoreThan(req.get_header_value("Content-Length"), kMaxUpload))
            return httplib::Server::HandlerResponse::Unhandled;
        send(res, {413, "the upload is larger than " + std::to_string(kMaxUpload) + " bytes"});
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Get(kFetchPath, [this, send](const httplib::Request& req, httplib::Response& res) {
        send(res, Fetch(req.get_param_value("b_id"), req.get_param_value("platform"),
                        static_cast<int>(req.get_param_value_count("b_id")),
                        static_cast<int>(req.get_param_value_count("platform"))));
    });
    // The body is read here rather than by httplib, whose own form parsing stops at 8 KiB.
    s.Post(kPushPath, [this, send](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& read) {
        std::optional<std::string> data;
        std::string formError;
        int dataFields = 0;
        bool complete = false;
        if (req.is_multipart_form_data()) {
            std::string field;
            std::string value;
            complete = read(
                [&](const httplib::MultipartFormData& part) {
                    if (field == "data") data = std::move(value);
                    field = part.name;
                    value.clear();
                    if (field == "data") ++dataFields;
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
                httplib::Params fields;
                httplib::detail::parse_query_text(body, fields);
                dataFields = static_cast<int>(fields.count("data"));
                if (const auto it = fields.find("data"); it != fields.end()) data = it->second;
            } else {
                formError =
                    "the upload must be a form (application/x-www-form-urlencoded or "
                    "multipart/form-data)";
            }
        }
        if (!complete) {
            // httplib has marked a body over the limit (it reads and drops it first).
            const bool tooLarge = res.status == 413;
            send(res, {tooLarge ? 413 : 400, tooLarge ? "the upload is larger than " +
                                                            std::to_string(kMaxUpload) + " bytes"
                                                      : "the upload's body could not be read"});
            return;
        }
        if (dataFields > 1) formError = "the upload must hold one form field `data`";
        send(res, Push(data, formError));
    });
    auto wrongMethod = [send](const httplib::Request&, httplib::Response& res) {
        send(res, {405, "method not allowed"});
    };
    s.Post(kFetchPath, wrongMethod);
    s.Get(kPushPath, wrongMethod);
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

    if (options_.port == 0) {
        port_ = s.bind_to_any_port(options_.bind);
        if (port_ < 0) return fail("cannot listen on " + options_.bind);
    } else {
        if (!s.bind_to_port(options_.bind, options_.port))
            return fail("cannot listen on " + options_.bind + " port " +
                        std::to_string(options_.port));
        port_ = options_.port;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([&s, finished] {
        s.listen_after_bind();
        *finished = true;
    });
    while (!s.is_running() && !*finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void AdConfigServer::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

}  // namespace hr::adserver
