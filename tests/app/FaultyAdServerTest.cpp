// The game's start-up against ad-configuration servers that fail in every way a network can:
// each time it reaches the main menu, waits for the fetch no longer than its deadline, and
// writes one error line about the fetch.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/GameProcess.h"
#include "support/TestRuntime.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Writes all of `bytes` unless the client has gone; false when it has.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

/// Holds the connection for up to `seconds` until the client closes it or the server stops;
/// true when the client has gone.
bool WaitUntilGone(int fd, const std::atomic<bool>& stopping, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buf[256];
    while (!stopping && Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return true;
    }
    return false;
}

/// A loopback server that answers each connection with `behave(fd, stopping)`, for at most
/// ten seconds a connection.
class FaultyServer {
  public:
    using Behaviour = std::function<void(int fd, const std::atomic<bool>& stopping, int port)>;

    explicit FaultyServer(Behaviour behave) : behave_(std::move(behave)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 64);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] {
            while (!stopping_) {
                pollfd p{listen_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) continue;
                std::lock_guard lock(mutex_);
                if (connections_.empty()) firstAccept_ = Clock::now();
                connections_.emplace_back([this, fd] {
                    behave_(fd, stopping_, port_);
                    ::close(fd);
                    std::lock_guard done(mutex_);
                    lastClose_ = std::max(lastClose_, Clock::now());
                });
            }
        });
    }
    ~FaultyServer() {
        Stop();
        ::close(listen_);
    }
    int port() const { return port_; }

    /// Stops serving once every connection has ended and returns how long the server was
    /// busy: from the first connection to the last one's end (a behaviour that holds a
    /// connection ends when its client goes). This is the wait the client's deadline bounds,
    /// measured where the machine's load does not inflate it as it inflates a whole game run.
    double BusySeconds() {
        Stop();
        if (connections_.empty()) return 0;
        return std::chrono::duration<double>(lastClose_ - firstAccept_).count();
    }

  private:
    void Stop() {
        if (stopping_.exchange(true)) return;
        acceptor_.join();
        for (std::thread& t : connections_)
            t.join();
    }

    Behaviour behave_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    Clock::time_point firstAccept_;
    Clock::time_point lastClose_;
};

/// Reads the request's header section (or waits until the client goes).
void ReadRequest(int fd) {
    std::string in;
    char buf[4096];
    while (in.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        in.append(buf, static_cast<size_t>(n));
    }
}

FaultyServer::Behaviour Answer(std::string bytes) {
    return [bytes](int fd, const std::atomic<bool>&, int) {
        ReadRequest(fd);
        SendAll(fd, bytes);
    };
}

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

struct Fault {
    const char* name;
    FaultyServer::Behaviour behave;  ///< null: nothing listens on the port
};

std::vector<Fault> Faults() {
    static constexpr char kGarbage[] = "\x00\xff\x1b[2J garbage\r\n\r\n\x80\x9b";
    return {
        {"Refused", nullptr},
        {"Http500", Answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n"
                           "Connection: close\r\n\r\noops")},
        {"EmptyBody", Answer(Ok(""))},
        {"NoAnswer",
         [](int fd, const std::atomic<bool>& stopping, int) {
             ReadRequest(fd);
             WaitUntilGone(fd, stopping, 10);
         }},
        {"OneByteASecond",
         [](int fd, const std::atomic<bool>& stopping, int) {
             ReadRequest(fd);
             const std::string answer = Ok(R"({"ad_show_mechanism": "RoundRobin"})");
             for (size_t i = 0; i < answer.size() && !stopping; ++i) {
                 if (!SendAll(fd, answer.substr(i, 1)) || WaitUntilGone(fd, stopping, 1.0)) return;
             }
         }},
        {"GarbageBytes", Answer(std::string(kGarbage, sizeof kGarbage - 1))},
        {"FiftyMegabytes",
         [](int fd, const std::atomic<bool>& stopping, int) {
             ReadRequest(fd);
             const size_t total = 50u << 20;
             if (!SendAll(fd,
                          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: " +
                              std::to_string(total) + "\r\n\r\n[")) {
                 return;
             }
             const std::string chunk(1 << 16, ' ');
             for (size_t sent = 1; sent < total && !stopping; sent += chunk.size())
                 if (!SendAll(fd, chunk)) return;
         }},
        {"WrongValueTypes", Answer(Ok(R"({"ad_show_mechanism": "Priority", "scenes": 5})"))},
        {"RedirectLoop",
         [](int fd, const std::atomic<bool>&, int port) {
             ReadRequest(fd);
             SendAll(fd,
                     "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) +
                         "/api/fetch-app-data.php\r\nContent-Length: 0\r\n\r\n");
         }},
    };
}

/// The game run from its first launch to the main menu against the server on `port`: its
/// error lines and how long it took.
struct GameRun {
    int status = -1;
    std::vector<std::string> errors;
    std::string log;
    double seconds = 0;
};

GameRun RunGame(int port) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir.File("settings.json"),
                      R"({"ServerCommunicator": {"LINK_BASE": "http://127.0.0.1:)" +
                          std::to_string(port) + "/\"}}");
    hrtest::WriteFile(dir.File("run.hrs"),
                      "network on\nwait 0.2\nclick ConsentCanvas/ConsentDialog/AcceptBtn\n"
                      "wait 4.3\nad close\nframes 2\nexpect scene MainMenu\n");
    GameRun run;
    const auto start = Clock::now();
    hrtest::GameProcess game({"--headless", "--data-dir", dir.File("data"), "--settings",
                              dir.File("settings.json"), "--script", dir.File("run.hrs")},
                             dir.File("err"));
    run.status = game.Wait(30);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.log = hrtest::ReadFile(dir.File("err"));
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" ERROR ") != std::string::npos)
            run.errors.push_back(line.substr(line.find(" ERROR ")));
    return run;
}

class FaultyAdServer : public testing::TestWithParam<size_t> {};

TEST_P(FaultyAdServer, StartUpReachesTheMenuAfterOneErrorLine) {
    // The same run against a server that answers an empty configuration: the error lines
    // every run has.
    FaultyServer good(Answer(Ok("{}")));
    const GameRun reference = RunGame(good.port());
    ASSERT_EQ(reference.status, 0) << reference.log;

    const Fault fault = Faults()[GetParam()];
    std::unique_ptr<FaultyServer> server;
    int port = 0;
    if (fault.behave) {
        server = std::make_unique<FaultyServer>(fault.behave);
        port = server->port();
    } else {  // a port nothing listens on
        FaultyServer gone(Answer(""));
        port = gone.port();
    }
    const GameRun run = RunGame(port);
    EXPECT_EQ(run.status, 0) << run.log;
    // The fetch gives up after four seconds: the server sees the game go by then, give or take
    // the scheduler.
    if (server)
        EXPECT_LT(server->BusySeconds(), 4.0 + 0.5) << run.log;
    else  // a refused connection fails at once: the run takes as long as the reference
        EXPECT_LT(run.seconds, 4.0 + 1.5 + reference.seconds) << run.log;
    std::vector<std::string> extra = run.errors;
    for (const std::string& line : reference.errors) {
        const auto it = std::find(extra.begin(), extra.end(), line);
        if (it != extra.end()) extra.erase(it);
    }
    ASSERT_EQ(extra.size(), 1u) << run.log;
    EXPECT_TRUE(extra[0].find("json") != std::string::npos ||
                extra[0].find("answer") != std::string::npos)
        << extra[0];
    EXPECT_LT(extra[0].size(), 2100u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultyAdServer, testing::Range(size_t{0}, Faults().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::string(Faults()[info.param].name);
                         });

}  // namespace
