#pragma once
// A real cpp-httplib server on 127.0.0.1 at a free port, serving on its own thread while the
// object lives. Add routes through server() before Start().
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace hrtest {

class LoopbackHttpServer {
  public:
    LoopbackHttpServer() { port_ = server_.bind_to_any_port("127.0.0.1"); }
    ~LoopbackHttpServer() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    /// Starts serving; returns once the server accepts requests.
    void Start() {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int port() const { return port_; }
    /// "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace hrtest
