// The ad server's connection gate: framing of requests, and clients that are slow or silent.
#include "adserver/HttpGate.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "adserver/AdConfigServer.h"
#include "platform/net/HttpClient.h"
#include "support/LoopbackSocket.h"
#include "support/Soak.h"
#include "support/TestRuntime.h"

namespace {

const std::string kGet = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
// Left without the blank line that ends a header section, so that each case can add its own
// fields.
const std::string kPost = "POST / HTTP/1.1\r\nHost: x\r\n";

/// A connected loopback socket to `port`.
int Connect(int port) {
    return hrtest::ConnectLoopback(port);
}

/// What arrives on `fd` until the peer closes or `seconds` pass.
std::string ReadUntilClosed(int fd, double seconds) {
    std::string got;
    // The steady clock is not moved by changes to the system time, so the wait keeps its length.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in steps of 20 ms lets the loop notice its own deadline although the peer sends
        // nothing. A timeout and an interrupted poll are both simply tried again.
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // The marker lets a test tell a closed connection from one that is merely quiet. An error
        // such as a reset gives the same marker.
        if (n <= 0) return got + "<closed>";
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

/// A gate with short deadlines that answers every request with its size.
class GateTest : public testing::Test {
  protected:
    void SetUp() override {
        hr::adserver::HttpGateOptions options;
        options.headerSeconds = 0.3;
        options.requestSeconds = 0.6;
        options.idleSeconds = 0.3;
        options.maxBody = 100;
        gate_ = std::make_unique<hr::adserver::HttpGate>(
            options,
            [](const hr::adserver::Request& request) {
                // The request as it arrived: method, path, query, body.
                return hr::adserver::Reply(200, request.method + " " + request.path + " " +
                                                    request.query + " " + request.body);
            },
            [this](const hr::adserver::Request&, int status, const std::string&) {
                std::lock_guard lock(mutex_);
                if (status != 0) refusals_.push_back(status);
            });
        std::string error;
        ASSERT_TRUE(gate_->Start(&error)) << error;
    }

    std::mutex mutex_;
    std::vector<int> refusals_;
    // Declared last and so destroyed first: its refusal callback uses the mutex and the list
    // above, which must still exist while the gate shuts down.
    std::unique_ptr<hr::adserver::HttpGate> gate_;
};

TEST_F(GateTest, PipelinedRequestsAreAnsweredInOrderOnOneConnection) {
    const int fd = Connect(gate_->port());
    ASSERT_GE(fd, 0);
    const std::string two = kGet + kPost + "Content-Length: 2\r\n\r\nab";
    ASSERT_EQ(::send(fd, two.data(), two.size(), MSG_NOSIGNAL), static_cast<ssize_t>(two.size()));
    const std::string got = ReadUntilClosed(fd, 1.0);
    ::close(fd);
    const size_t first = got.find("\r\n\r\nGET /  ");
    const size_t second = got.find("\r\n\r\nPOST /  ab");
    EXPECT_NE(first, std::string::npos) << got;
    EXPECT_NE(second, std::string::npos) << got;
    EXPECT_LT(first, second) << got;
    // Then nothing more is sent and the idle connection is closed.
    EXPECT_TRUE(got.ends_with("<closed>")) << got;
}

struct WireCase {
    const char* name;
    std::string bytes;
    std::string answer;  ///< how the answer starts; "" for none before the connection closes
    std::string body;    ///< for a 200: the request as the handler saw it
};

class GateWire : public GateTest, public testing::WithParamInterface<WireCase> {};

// Where a request ends is decided once, the same way a proxy in front would decide it; what
// could be read two ways is refused and the connection closed, so no body runs as a request.
TEST_P(GateWire, FramesTheRequestOrRefusesIt) {
    const WireCase& c = GetParam();
    const int fd = Connect(gate_->port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.bytes.size()));
    const std::string got = ReadUntilClosed(fd, 1.5);
    ::close(fd);
    EXPECT_TRUE(got.ends_with("<closed>")) << got;
    if (c.answer.empty()) {
        EXPECT_EQ(got, "<closed>");
        return;
    }
    EXPECT_TRUE(got.starts_with(c.answer)) << got;
    // Nothing of the request ran as a second one.
    EXPECT_EQ(got.find("HTTP/1.1 200", 1), std::string::npos) << got;
    EXPECT_EQ(got.find("smuggled"), std::string::npos) << got;
    if (!c.body.empty()) {
        EXPECT_NE(got.find("\r\n\r\n" + c.body + "<closed>"), std::string::npos) << got;
    }
}

const std::string kSmuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";
const std::string kChunked = kPost + "Transfer-Encoding: chunked\r\n\r\n";
const std::string kClose = "Connection: close\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, GateWire,
    testing::Values(
        WireCase{"Get", "GET /a?b=c HTTP/1.1\r\nHost: x\r\n" + kClose + "\r\n", "HTTP/1.1 200 ",
                 "GET /a b=c "},
        WireCase{"HalfAHeader", "GET / HTTP/1.1\r\nHo", "", ""},
        WireCase{"BodyWhole", kPost + kClose + "Content-Length: 3\r\n\r\nabc", "HTTP/1.1 200 ",
                 "POST /  abc"},
        WireCase{"BodyShort", kPost + "content-length:  3\r\n\r\nab", "", ""},
        WireCase{"LengthWithTrailingSpace", kPost + "Content-Length: 3 \r\n\r\nab", "HTTP/1.1 400 ",
                 ""},
        WireCase{"BodyTooLarge", kPost + "Content-Length: 101\r\n\r\n", "HTTP/1.1 413 ", ""},
        WireCase{"HugeLength", kPost + "Content-Length: 99999999999999999999999\r\n\r\n",
                 "HTTP/1.1 4", ""},
        WireCase{"LengthNotANumber", kPost + "Content-Length: 3x\r\n\r\nabc", "HTTP/1.1 400 ", ""},
        WireCase{"TwoLengths", kPost + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
                 "HTTP/1.1 400 ", ""},
        WireCase{
            "LengthAndChunked",
            kPost + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
            "HTTP/1.1 400 ", ""},
        WireCase{"OtherEncoding", kPost + "Transfer-Encoding: gzip\r\n\r\nabc", "HTTP/1.1 400 ",
                 ""},
        WireCase{"Chunked",
                 kPost + kClose + "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n0\r\n\r\n",
                 "HTTP/1.1 200 ", "POST /  abc"},
        // A valid chunked push with a trailer field is taken.
        WireCase{"ChunkedTrailer",
                 kPost + kClose + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nT: v\r\n\r\n",
                 "HTTP/1.1 200 ", "POST /  a"},
        WireCase{"ChunkedShort", kChunked + "3\r\nab", "", ""},
        WireCase{"ChunkSizeNotHex", kChunked + "ZZZ\r\n", "HTTP/1.1 400 ", ""},
        WireCase{"ChunksTooLarge",
                 kChunked + "40\r\n" + std::string(64, 'a') + "\r\n40\r\n" + std::string(64, 'a') +
                     "\r\n0\r\n\r\n",
                 "HTTP/1.1 413 ", ""},
        WireCase{"HeaderTooLarge", "GET / HTTP/1.1\r\nX: " + std::string(100000, 'a') + "\r\n\r\n",
                 "HTTP/1.1 431 ", ""},
        // A space before the colon: the length is not ignored and its body never runs.
        WireCase{
            "SpaceBeforeColon",
            kPost + "Content-Length : " + std::to_string(kSmuggled.size()) + "\r\n\r\n" + kSmuggled,
            "HTTP/1.1 400 ", ""},
        WireCase{"TabBeforeColon", kPost + "Content-Length\t: 0\r\n\r\n", "HTTP/1.1 400 ", ""},
        // Folded (obs-fold) header lines, one of them hiding a length.
        WireCase{"FoldedLine", "GET / HTTP/1.1\r\nHost: x\r\nX-A: one\r\n two words\r\n\r\n",
                 "HTTP/1.1 400 ", ""},
        WireCase{"FoldedLength",
                 kPost + "X-A: 1\r\n Content-Length: " + std::to_string(kSmuggled.size()) +
                     "\r\n\r\n" + kSmuggled,
                 "HTTP/1.1 400 ", ""},
        // An escaped slash is not a slash to the router.
        WireCase{"EscapedSlashStays", "GET /a%2fb?x=%2F HTTP/1.1\r\nHost: x\r\n" + kClose + "\r\n",
                 "HTTP/1.1 200 ", "GET /a%2fb x=%2F "}),
    [](const testing::TestParamInfo<WireCase>& info) { return info.param.name; });

TEST_F(GateTest, TrickledOrSilentClientsAreDroppedAtTheirDeadline) {
    const int trickler = Connect(gate_->port());
    const int silent = Connect(gate_->port());
    ASSERT_GE(trickler, 0);
    ASSERT_GE(silent, 0);
    // One byte every 50 ms never ends the header section before its deadline.
    std::string got;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 40 && got.empty(); ++i) {
        (void)!::send(trickler, "G", 1, MSG_NOSIGNAL);
        got = ReadUntilClosed(trickler, 0.05);
    }
    got += ReadUntilClosed(trickler, 0.5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_TRUE(got.starts_with("<closed>")) << got;  // dropped, nothing answered
    // One that sends nothing waits in the kernel (a second for this gate's deadlines) and is
    // then dropped at the header deadline like any other.
    EXPECT_EQ(ReadUntilClosed(silent, 5.0), "<closed>");
    ::close(trickler);
    ::close(silent);
}

// A body too large to read is refused at once; the client, still sending it, reads the whole
// answer and then the end of the connection, not a reset that could swallow the answer.
TEST(Gate, AnAnswerThatEndsTheConnectionIsNotLostToAReset) {
    hr::adserver::HttpGate gate(
        {}, [](const hr::adserver::Request&) { return hr::adserver::Reply(200, "taken"); },
        nullptr);
    std::string error;
    ASSERT_TRUE(gate.Start(&error)) << error;
    const int fd = Connect(gate.port());
    ASSERT_GE(fd, 0);
    const std::string head = kPost + "Content-Length: 100000000\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(head.size()));
    std::thread sender([fd] {
        const std::string chunk(64 * 1024, 'x');
        for (int i = 0; i < 64; ++i)
            if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return;
    });
    std::string got;
    ssize_t last = 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (last > 0 && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        last = ::recv(fd, buf, sizeof buf, 0);
        if (last > 0) got.append(buf, static_cast<size_t>(last));
    }
    const int failure = last < 0 ? errno : 0;
    ::shutdown(fd, SHUT_RDWR);  // ends the sender's last send
    sender.join();
    ::close(fd);
    EXPECT_TRUE(got.starts_with("HTTP/1.1 413 ")) << got;
    EXPECT_TRUE(got.ends_with("the upload is larger than 1048576 bytes")) << got;
    EXPECT_EQ(last, 0) << std::strerror(failure);
}

TEST_F(GateTest, ExpectContinueGetsTheGoAheadBeforeTheBody) {
    const int fd = Connect(gate_->port());
    ASSERT_GE(fd, 0);
    const std::string head = kPost + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    (void)!::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    EXPECT_EQ(ReadUntilClosed(fd, 0.2), "HTTP/1.1 100 Continue\r\n\r\n");
    (void)!::send(fd, "ab", 2, MSG_NOSIGNAL);
    EXPECT_TRUE(ReadUntilClosed(fd, 0.2).ends_with("\r\n\r\nPOST /  ab"));
    ::close(fd);
}

// Many clients that send a header byte now and then hold no worker: the server still answers
// every normal fetch at once, also after it has dropped the first of them at their deadline
// and they have come back (the long form under `make soak` fetches for 25 s).
TEST(AdServerUnderAttack, SlowClientsDoNotShutOutAFetch) {
    hrtest::TempDir root;
    hr::adserver::AdConfigServerOptions options;
    options.port = 0;
    options.storeDir = root.File("store");
    options.log = [](const std::string&) {};
    hr::adserver::AdConfigServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;

    // One slow connection. A negative fd means that there is none at the moment and the next round
    // tries again.
    struct Slow {
        int fd = -1;
        size_t at = 0;  ///< bytes of the head sent on this connection
    };
    std::vector<Slow> slow(200);
    for (Slow& s : slow) {
        s.fd = Connect(server.port());
        ASSERT_GE(s.fd, 0);
    }
    std::atomic<bool> attacking{true};
    std::atomic<int> comebacks{0};
    std::thread attacker([&] {
        // Sent at one byte per 100 ms, these 61 bytes take about 6 s, longer than the server's
        // header deadline. Starting over at the end adds no blank line, so the bytes never make a
        // finished header section.
        const std::string head = "GET /api/fetch-app-data.php?b_id=x&platform=Google HTTP/1.1\r\n";
        while (attacking) {
            for (Slow& s : slow) {
                // A connection the server dropped comes back and starts over.
                if (s.fd < 0 || ::send(s.fd, &head[s.at % head.size()], 1, MSG_NOSIGNAL) != 1) {
                    if (s.fd >= 0) ::close(s.fd);
                    // A failed attempt leaves -1 here, which the condition above picks up in the
                    // next round.
                    s.fd = Connect(server.port());
                    s.at = 0;
                    ++comebacks;
                    continue;
                }
                ++s.at;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Gives the attacker time for its first rounds, so the slow connections are already busy when
    // the first fetch starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string url =
        server.BaseUrl() + "api/fetch-app-data.php?b_id=com.example.game&platform=Google";
    // Even the short run of 7 s goes past the five-second header deadline, so it includes the drop
    // and the return of the slow clients.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(hrtest::SoakScale() > 1 ? 25 : 7);
    int fetches = 0;
    while (std::chrono::steady_clock::now() < until) {
        const hr::HttpResponse r = hr::HttpClient::Get(url, 2.0);
        ++fetches;
        ASSERT_TRUE(r.transportOk) << "fetch " << fetches << ": " << r.error;
        // The store is empty, so 404 is the proper answer and shows that the request went all the
        // way through the server.
        ASSERT_EQ(r.status, 404);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    attacking = false;
    // The thread writes to `slow`, so it must have ended before the sockets are closed here.
    attacker.join();
    for (const Slow& s : slow)
        if (s.fd >= 0) ::close(s.fd);
    // The server dropped the attackers at its five-second header deadline while the fetches
    // went on.
    EXPECT_GE(comebacks, 200);
}

}  // namespace
