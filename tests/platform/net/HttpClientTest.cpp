/*
 * Drives the HTTP client over real loopback sockets and checks what it reports about status, body,
 * time-outs, size limits, redirects and form encoding. Tests that need proper answers register
 * handlers on a local server, start it, send a request to its URL and compare the response. Tests
 * that need misbehaviour use a bare socket instead, which can refuse, stay silent or stop halfway
 * through an answer. Handlers run on the server's side and hand what they saw back through
 * captured locals, which the test reads once the request has returned.
 */
#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "support/LoopbackHttpServer.h"

namespace {

using hr::HttpClient;
using hr::HttpResponse;

// Seconds allowed to requests that should end long before; tests about the deadline itself pass a
// short value of their own.
constexpr double kTimeout = 5.0;

/// A TCP socket bound to 127.0.0.1 at a free port; listening when asked. The kernel completes
/// connections into the backlog, so a listening one "accepts" but never answers.
class RawSocket {
  public:
    // Failures are recorded with ADD_FAILURE because the fatal ASSERT macros return from the
    // enclosing function and cannot be used in a constructor.
    explicit RawSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel to pick a free port, so parallel runs do not collide; getsockname
        // below then reads back which one it chose.
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE();
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // The kernel fills in the port in network byte order, while Url() prints it as an ordinary
        // number.
        port_ = ntohs(addr.sin_port);
        if (listening && ::listen(fd_, 8) != 0) ADD_FAILURE();
    }
    ~RawSocket() { Close(); }
    // Resetting fd_ to -1 makes a second call harmless: the destructor would otherwise close the
    // same number again, which may by then belong to another descriptor.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // The socket stays owned by this object; callers may accept on the descriptor but must not
    // close it.
    int fd() const { return fd_; }
    // The path must bring its own leading slash, since it is appended directly after the port.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(HttpClient, GetAnswersTheBodyAndPassesTheQuery) {
    hrtest::LoopbackHttpServer srv;
    // Echoes both query parameters separately, so a query that was dropped, cut at the '&' or
    // merged into one value changes the body.
    srv.server().Get("/api/fetch", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(
            "b_id=" + req.get_param_value("b_id") + " platform=" + req.get_param_value("platform"),
            "text/plain");
    });
    srv.Start();

    const HttpResponse r =
        HttpClient::Get(srv.Url("/api/fetch?b_id=com.example.game&platform=Apple"), kTimeout);
    EXPECT_TRUE(r.transportOk);
    EXPECT_TRUE(r.Success());
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "b_id=com.example.game platform=Apple");
    EXPECT_EQ(r.error, "");
}

// One path to request and the response expected for it, after any redirect has been followed.
struct StatusCase {
    std::string path;
    long status;
    bool success;
    std::string body;
    std::string error;  ///< expected text in error ("" = no error)
};

class HttpClientStatus : public testing::TestWithParam<StatusCase> {};

// Transport and status are separate results: a 404 or 500 is still a complete exchange, so
// transportOk stays true while Success() is false and error names the status.
TEST_P(HttpClientStatus, ReportsTheServersStatus) {
    hrtest::LoopbackHttpServer srv;
    auto& s = srv.server();
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/plain");
    });
    s.Get("/nocontent", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    s.Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("redirect followed", "text/plain");
    });
    // The redirect carries a body of its own, to show that the text of the intermediate answer
    // does not end up in front of the final one.
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/target");
        res.set_content("moved", "text/plain");
    });
    s.Get("/boom", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("boom", "text/plain");
    });
    srv.Start();

    const StatusCase& c = GetParam();
    const HttpResponse r = HttpClient::Get(srv.Url(c.path), kTimeout);
    EXPECT_TRUE(r.transportOk);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Success(), c.success);
    EXPECT_EQ(r.body, c.body);
    // An empty expectation needs its own equality check, because find("") matches at position 0 of
    // any string and would let an unexpected error pass.
    if (c.error.empty()) {
        EXPECT_EQ(r.error, "");
    } else {
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// /missing has no handler, so the server itself produces the 404. The name generator drops the
// leading slash because test names may hold only letters, digits and underscores: "/empty" becomes
// "empty".
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientStatus,
    testing::Values(StatusCase{"/empty", 200, true, "", ""},
                    StatusCase{"/nocontent", 204, true, "", ""},
                    StatusCase{"/moved", 200, true, "redirect followed", ""},
                    StatusCase{"/boom", 500, false, "boom", "HTTP 500 Internal Server Error"},
                    StatusCase{"/missing", 404, false, "", "HTTP 404 Not Found"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.path.substr(1); });

// Keeping the port bound for the whole test stops another process from taking it and answering
// there.
TEST(HttpClient, RefusedConnectionFailsWithAReason) {
    RawSocket closed(false);  // bound but not listening: connections are refused
    const HttpResponse r = HttpClient::Get(closed.Url("/"), kTimeout);
    EXPECT_FALSE(r.transportOk);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.Success());
    EXPECT_NE(r.error.find("connection refused"), std::string::npos) << r.error;
}

TEST(HttpClient, ServerThatNeverAnswersEndsAtTheDeadline) {
    RawSocket silent(true);
    const double deadline = 0.3;
    // A steady clock is used because an adjustment of the wall clock during the wait would falsify
    // the measured time.
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse r = HttpClient::Get(silent.Url("/"), deadline);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.error, "timed out after 0.3 s");
    // Gave up at the deadline: not before it, and not at some later time-out of its own.
    EXPECT_GE(took, deadline);
    // Two seconds of slack allow for a busy machine, yet still catch a client that ignores the 0.3
    // s deadline and waits much longer.
    EXPECT_LT(took, deadline + 2.0);
}

TEST(HttpClient, AnswerCutOffByTheDeadlineGivesNoPartialBody) {
    RawSocket listener(true);
    // Plays a server that stalls mid-answer. It runs on its own thread because Get blocks the test
    // until the deadline.
    std::thread peer([&] {
        const int conn = ::accept(listener.fd(), nullptr, nullptr);
        if (conn < 0) return;
        char request[4096];
        (void)!::recv(conn, request, sizeof request, 0);
        // The header promises 100 bytes but only 12 follow, so the client has a valid status and a
        // partial body and keeps waiting for the other 88.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"hide_ads\":";
        (void)!::send(conn, head.data(), head.size(), MSG_NOSIGNAL);
        // Holding the connection open is what makes the deadline the cause of the failure; closing
        // it here would end the request early as a broken transfer. The loop ends when recv
        // returns 0 or an error.
        while (::recv(conn, request, sizeof request, 0) > 0) {
        }  // until the client hangs up
        ::close(conn);
    });
    const HttpResponse r = HttpClient::Get(listener.Url("/"), 0.3);
    // Get has returned and dropped its connection by now, which releases the peer's read loop. The
    // join must come before listener is destroyed, since the thread uses it by reference.
    peer.join();
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.body, "");
}

// A deadline of zero means no time at all, not an unlimited wait; with a silent server the latter
// would hang the test.
TEST(HttpClient, NoWaitAtAllWhenTheDeadlineIsZero) {
    RawSocket silent(true);
    const HttpResponse r = HttpClient::Get(silent.Url("/"), 0);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.transportOk);
}

// A path and whether its answer fits within the client's body limit.
struct SizeCase {
    std::string path;
    bool ok;
};

class HttpClientBodySize : public testing::TestWithParam<SizeCase> {};

TEST_P(HttpClientBodySize, AnswersAboveTheLimitFail) {
    hrtest::LoopbackHttpServer srv;
    auto& s = srv.server();
    // Exactly at the limit, which is still accepted; /over below adds a single byte to pin down
    // the boundary.
    s.Get("/limit", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(HttpClient::kMaxBody, 'a'), "text/plain");
    });
    s.Get("/over", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(HttpClient::kMaxBody + 1, 'a'), "text/plain");
    });
    // Chunked, so no length is announced up front: the limit must hold while reading.
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            const std::string chunk(64 * 1024, 'b');
            // The provider never marks the stream as done, so it ends when a write fails after the
            // client hangs up. With a limit of 4194304 bytes, 64 chunks of 65536 fill it exactly
            // and the 65th exceeds it.
            return sink.write(chunk.data(), chunk.size());  // endless
        });
    });
    srv.Start();

    const SizeCase& c = GetParam();
    const HttpResponse r = HttpClient::Get(srv.Url(c.path), kTimeout);
    EXPECT_EQ(r.transportOk, c.ok) << r.error;
    if (c.ok) {
        EXPECT_EQ(r.body.size(), HttpClient::kMaxBody);
    } else {
        // Shows that the size limit ended the transfer: an unlimited read of the endless stream
        // would have run into the deadline instead.
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.body, "");
        EXPECT_NE(r.error.find("answer larger than 4194304 bytes"), std::string::npos) << r.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClientBodySize,
                         testing::Values(SizeCase{"/limit", true}, SizeCase{"/over", false},
                                         SizeCase{"/chunked", false}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return info.param.path.substr(1);
                         });

// A URL that must fail before any exchange takes place, with a text its error must contain.
struct UrlCase {
    std::string url;
    std::string error;
};

class HttpClientBadUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(HttpClientBadUrl, FailsWithAReason) {
    const HttpResponse r = HttpClient::Get(GetParam().url, kTimeout);
    EXPECT_FALSE(r.transportOk);
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.error.find(GetParam().error), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClientBadUrl,
                         testing::Values(UrlCase{"file:///etc/hostname", "unsupported protocol"},
                                         UrlCase{"ftp://127.0.0.1/x", "unsupported protocol"},
                                         UrlCase{"gopher://127.0.0.1/x", "unsupported protocol"},
                                         UrlCase{"http://[::1/", "malformed address"},
                                         UrlCase{"", "malformed address"}),
                         [](const testing::TestParamInfo<UrlCase>& info) {
                             std::string name;
                             for (const char c : info.param.url)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name.empty() ? std::string("Empty") : name;
                         });

TEST(HttpClient, PostFormDeliversEveryFieldIntact) {
    hrtest::LoopbackHttpServer srv;
    std::string contentType;
    httplib::Params received;
    // Read through a content reader: httplib's own form parsing stops at 8 KiB.
    srv.server().Post("/api/push", [&](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& read) {
        std::string body;
        // Called once per piece as the body arrives, so pieces are appended; returning true asks
        // for the next one.
        read([&](const char* data, size_t n) {
            body.append(data, n);
            return true;
        });
        contentType = req.get_header_value("Content-Type");
        // Splits the body at '&' and '=' and undoes the percent encoding, so the comparison below
        // is against decoded values.
        httplib::detail::parse_query_text(body, received);
        res.set_content("stored", "text/plain");
    });
    srv.Start();

    // The values hold characters with a meaning in form data ('&', '=', '+', '%') besides line
    // breaks, UTF-8, an empty value and one of 1 MiB. The 'e' after \x9F is written as \x65
    // because a hex escape would otherwise swallow it as another digit.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"data", "{\"appName\": \"Haul & Route\",\n \"placements\": [1 + 2 = 3]}"},
        {"percent", "100% sure?#frag"},
        {"unicode", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93"},
        {"empty", ""},
        {"spaces and=signs", "a b\tc"},
        {"big", std::string(1024 * 1024, 'z')},
    };
    const HttpResponse r = HttpClient::PostForm(srv.Url("/api/push"), fields, kTimeout);
    ASSERT_TRUE(r.Success()) << r.error;
    EXPECT_EQ(r.body, "stored");
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    // An unescaped '&' would split a value into extra fields, which the lookups below would not
    // notice on their own.
    ASSERT_EQ(received.size(), fields.size());
    for (const auto& [name, value] : fields) {
        // Looked up by name because the parsed parameters are kept sorted by key, not in the order
        // sent.
        const auto it = received.find(name);
        ASSERT_NE(it, received.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
}

// Extra headers go along as given; one holding a line break is refused before anything is
// sent, and an Authorization header is not handed on to another server by a redirect.
TEST(HttpClient, PostFormHeadersGoToTheServerAskedOnly) {
    // Has to be running before /moved is requested, because that handler builds its redirect from
    // this server's address.
    hrtest::LoopbackHttpServer other;
    std::vector<std::string> otherSaw;
    other.server().Post("/push", [&](const httplib::Request& req, httplib::Response& res) {
        otherSaw.push_back(req.get_header_value("Authorization"));
        res.set_content("other", "text/plain");
    });
    other.Start();
    hrtest::LoopbackHttpServer srv;
    std::vector<std::string> saw;
    srv.server().Post("/push", [&](const httplib::Request& req, httplib::Response& res) {
        // Both headers go into one entry, so the length of saw counts requests and a missing
        // header shows as an empty half.
        saw.push_back(req.get_header_value("Authorization") + "|" +
                      req.get_header_value("X-Build"));
        res.set_content("stored", "text/plain");
    });
    srv.server().Post("/moved", [&](const httplib::Request&, httplib::Response& res) {
        // 307 tells the client to repeat the same method and body, which is needed to reach the
        // POST handler on the other server.
        res.set_redirect(other.Url("/push"), 307);
    });
    srv.Start();
    const std::vector<std::string> headers = {"Authorization: Bearer secret", "X-Build: 7"};
    EXPECT_EQ(HttpClient::PostForm(srv.Url("/push"), {{"a", "1"}}, kTimeout, headers).body,
              "stored");
    EXPECT_EQ(saw, std::vector<std::string>{"Bearer secret|7"});

    // Written out unchanged, this value would end the X-Build line and start a separate X-Admin
    // header.
    const HttpResponse injected = HttpClient::PostForm(srv.Url("/push"), {{"a", "1"}}, kTimeout,
                                                       {"X-Build: 7\r\nX-Admin: yes"});
    EXPECT_FALSE(injected.transportOk);
    EXPECT_EQ(saw.size(), 1u) << "nothing was sent";

    const HttpResponse moved =
        HttpClient::PostForm(srv.Url("/moved"), {{"a", "1"}}, kTimeout, headers);
    EXPECT_EQ(moved.body, "other");
    // One empty entry proves two things: the redirected request did arrive, and it came without
    // the Authorization header.
    EXPECT_EQ(otherSaw, std::vector<std::string>{""});
}

// /hop/N redirects to /hop/N-1 (status `code`); /hop/0 answers what it was sent.
TEST(HttpClient, RedirectsAreFollowedUpToFiveTimesForGetAndPost) {
    hrtest::LoopbackHttpServer srv;
    // Captures nothing and keeps no state, so one handler serves both methods; the count travels
    // in the path and the status in the query. /hop/2?code=301 leads to /hop/1?code=301, then
    // /hop/0?code=301, which echoes the method and body.
    auto hop = [](const httplib::Request& req, httplib::Response& res) {
        const int n = std::stoi(req.matches[1]);
        if (n == 0) {
            res.set_content(req.method + " " + req.body, "text/plain");
            return;
        }
        res.set_redirect("/hop/" + std::to_string(n - 1) + "?code=" + req.get_param_value("code"),
                         std::stoi(req.get_param_value("code")));
    };
    srv.server().Get(R"(/hop/(\d+))", hop);
    srv.server().Post(R"(/hop/(\d+))", hop);
    srv.Start();
    // Five hops succeed and six fail, for both methods. A POST stays a POST with its body after
    // 301, 302, 307 and 308, while 303 turns it into a GET without a body, hence "GET " with
    // nothing after the space.
    struct Case {
        bool post;
        int hops, code;
        const char* answer;  // null: the request fails
    } cases[] = {
        {false, 5, 302, "GET "},    {false, 6, 302, nullptr},   {false, 2, 301, "GET "},
        {true, 1, 301, "POST a=1"}, {true, 2, 302, "POST a=1"}, {true, 1, 307, "POST a=1"},
        {true, 1, 308, "POST a=1"}, {true, 1, 303, "GET "},     {true, 6, 307, nullptr},
    };
    for (const Case& c : cases) {
        const std::string url =
            srv.Url("/hop/" + std::to_string(c.hops) + "?code=" + std::to_string(c.code));
        const HttpResponse r = c.post ? HttpClient::PostForm(url, {{"a", "1"}}, kTimeout)
                                      : HttpClient::Get(url, kTimeout);
        const std::string what =
            (c.post ? "POST " : "GET ") + std::to_string(c.hops) + " x " + std::to_string(c.code);
        if (c.answer) {
            EXPECT_TRUE(r.Success()) << what << ": " << r.error;
            EXPECT_EQ(r.body, c.answer) << what;
        } else {
            EXPECT_FALSE(r.transportOk) << what;
            // rfind with start position 0 can match at the very beginning only, so this tests for
            // a prefix.
            EXPECT_EQ(r.error.rfind("more than 5 redirects", 0), 0u) << what << ": " << r.error;
        }
    }
}

// The protocol check must also cover redirect targets, not just the URL passed in; the empty body
// shows that no file content came back.
TEST(HttpClient, RedirectToAnotherProtocolIsRefused) {
    hrtest::LoopbackHttpServer srv;
    srv.server().Get("/away", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    srv.Start();
    const HttpResponse r = HttpClient::Get(srv.Url("/away"), kTimeout);
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("only http and https"), std::string::npos) << r.error;
}

TEST(HttpClient, EscapeKeepsUnreservedAndEncodesTheRest) {
    // A space becomes %20 rather than '+', and hex digits are upper case. Bytes are encoded one at
    // a time, so the two bytes of a UTF-8 letter give two escapes and the lone \xFF needs no valid
    // encoding. The row with a null byte passes its length, as the literal would otherwise end at
    // "a".
    const std::vector<std::pair<std::string, std::string>> table = {
        {"com.tovrin.haulroute", "com.tovrin.haulroute"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"", ""},
        {"a b", "a%20b"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"../x/y", "..%2Fx%2Fy"},
        {"100%", "100%25"},
        {"?#[]@!$'()*,;", "%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B"},
        {"\n\r", "%0A%0D"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xC3\xBC\xFF", "%C3%BC%FF"},
    };
    for (const auto& [in, out] : table)
        EXPECT_EQ(HttpClient::Escape(in), out) << in;
}

}  // namespace
