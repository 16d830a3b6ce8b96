#pragma once
// Servers on 127.0.0.1 for the ad-configuration exchange: an HTTP server on its own thread
// that records what it was asked, a socket that accepts connections and never answers, and
// the address of a port where nothing listens.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hrtest {

/// What the server was asked.
struct SeenRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;  ///< query or form fields, decoded
    std::string target;                              ///< the path with its raw query
};

class LoopbackServer {
  public:
    /// Answers a push: the decoded form field `data` of the body.
    using PushHandler = std::function<void(const std::string& data, httplib::Response&)>;

    /// `fetch` answers GET api/fetch-app-data.php, `push` answers POST api/push-app-data.php.
    LoopbackServer(httplib::Server::Handler fetch, PushHandler push = nullptr) {
        auto record = [this](const httplib::Request& req,
                             std::multimap<std::string, std::string> params) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.path, std::move(params), req.target});
        };
        server_.Get("/api/fetch-app-data.php",
                    [record, fetch](const httplib::Request& req, httplib::Response& res) {
                        record(req, req.params);
                        fetch(req, res);
                    });
        // The form is read here: the library refuses form bodies above 8 KiB by itself.
        if (push)
            server_.Post("/api/push-app-data.php",
                         [record, push](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
                             std::string body;
                             reader([&body](const char* data, size_t length) {
                                 body.append(data, length);
                                 return true;
                             });
                             auto form = DecodeForm(body);
                             record(req, form);
                             const auto data = form.find("data");
                             push(data == form.end() ? "" : data->second, res);
                         });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::vector<SeenRequest> Seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    static std::string Decode(std::string_view text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+') {
                out += ' ';
            } else if (text[i] == '%' && i + 2 < text.size()) {
                out +=
                    static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }
    static std::multimap<std::string, std::string> DecodeForm(const std::string& body) {
        std::multimap<std::string, std::string> form;
        size_t start = 0;
        while (start <= body.size()) {
            size_t end = body.find('&', start);
            if (end == std::string::npos) end = body.size();
            const std::string_view field(body.data() + start, end - start);
            const size_t eq = field.find('=');
            if (!field.empty())
                form.emplace(Decode(field.substr(0, eq)),
                             eq == std::string_view::npos ? "" : Decode(field.substr(eq + 1)));
            start = end + 1;
        }
        return form;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SeenRequest> seen_;
};

/// A listening socket that the kernel completes connections on, and nobody ever answers.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

/// The address of a loopback port that refuses connections.
inline std::string RefusingBase() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);  // bound but never listening: the port is free and refuses
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
}

}  // namespace hrtest
