// The haulroute-adserver program itself: options, start-up line, serving, stopping on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "adserver/ConfigStore.h"
#include "platform/net/HttpClient.h"
#include "support/ChildProcess.h"
#include "support/LoopbackSocket.h"
#include "support/Soak.h"
#include "support/TestRuntime.h"

namespace {

/// The program running with `args`, its standard error on a pipe.
class Program : public hrtest::ChildProcess {
  public:
    explicit Program(const std::vector<std::string>& args) : ChildProcess(WithProgram(args)) {}

  private:
    // Static, because it runs to make the base class's argument before the object exists. The
    // executable's path goes first, so {"--port", "0"} becomes {HR_ADSERVER_EXE, "--port", "0"}.
    static std::vector<std::string> WithProgram(const std::vector<std::string>& args) {
        std::vector<std::string> all = {HR_ADSERVER_EXE};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
};

/// Whether the store in `dir` holds a configuration of `bundleId` on Apple.
bool HoldsApp(const std::string& dir, const std::string& bundleId) {
    std::string error;
    const auto store = hr::adserver::OpenConfigStore(dir, nullptr, &error);
    // An EXPECT, as ASSERT cannot be used in a function that returns a value. The test goes on
    // after a failed open, so the return below checks the store before using it.
    EXPECT_TRUE(store) << error;
    return store &&
           store->Current("Apple", bundleId).status == hr::adserver::CurrentConfig::Status::Found;
}

/// The base address from the program's start-up line ("" when it did not start).
std::string BaseUrl(Program& p) {
    // This takes the start-up line off the pipe, so call it once per program and before
    // DiscardOutput.
    const std::string first = p.Line();
    const std::string prefix = "haulroute-adserver: serving ";
    if (!first.starts_with(prefix)) return "";
    return first.substr(prefix.size(), first.find("/ with") + 1 - prefix.size());
}

// Any number of server processes may share one store: concurrent pushes of one application
// through two of them all succeed, and every fetch returns one of the uploads whole.
TEST(AdServerProgram, TwoServersOnOneStoreNeverTearAFileOrFailAPush) {
    hrtest::TempDir root;
    // Port 0 lets the system pick a free port, so two servers can run side by side; the start-up
    // line tells which port each one got.
    Program a({"--port", "0", "--store", root.File("store")});
    Program b({"--port", "0", "--store", root.File("store")});
    const std::vector<std::string> bases = {BaseUrl(a), BaseUrl(b)};
    ASSERT_FALSE(bases[0].empty());
    ASSERT_FALSE(bases[1].empty());
    // The start-up line has been read by now. The servers log their requests, and a pipe that
    // nobody empties would in the end block them.
    a.DiscardOutput();
    b.DiscardOutput();

    // Two uploads of one application that differ all through, so a mix of them is seen.
    auto upload = [](const std::string& network, int n) {
        // The number of placements and the network name both depend on the arguments: 300 entries
        // of Admob against 200 of LevelPlay. A body cut short or joined from both therefore equals
        // neither.
        nlohmann::json placements = nlohmann::json::array();
        for (int i = 0; i < n; ++i)
            placements.push_back({{"name", "MainMenu"}, {"interstitialAdSequence", {network}}});
        return nlohmann::json{{"bundleIdentifier", "com.example.game"},
                              {"platform", "Google"},
                              {"appOpenAd", network == "Admob" ? "Admob" : "None"},
                              {"placements", placements}}
            .dump();
    };
    const std::vector<std::string> uploads = {upload("Admob", 300), upload("LevelPlay", 200)};
    ASSERT_EQ(
        hr::HttpClient::PostForm(bases[0] + "api/push-app-data.php", {{"data", uploads[0]}}, 5.0)
            .status,
        200);
    // The reference is what the server answers to each upload, not the upload itself, as the two
    // need not be the same text. Comparing parsed JSON leaves spacing and key order out of it.
    std::vector<nlohmann::json> answers;
    for (const std::string& u : uploads) {
        ASSERT_EQ(
            hr::HttpClient::PostForm(bases[1] + "api/push-app-data.php", {{"data", u}}, 5.0).status,
            200);
        // Pushed through the second server and fetched through the first, so this also needs one
        // process to see what the other has just stored.
        answers.push_back(nlohmann::json::parse(
            hr::HttpClient::Get(
                bases[0] + "api/fetch-app-data.php?b_id=com.example.game&platform=Google", 5.0)
                .body));
    }

    const int rounds = 40 * hrtest::SoakScale();
    std::atomic<int> failedPushes{0};
    std::atomic<int> badFetches{0};
    std::vector<std::thread> clients;
    // Threads 0 to 3 push and 4 and 5 fetch. As t % 2 picks the server, each server has two
    // pushing clients and one fetching.
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            const std::string& base = bases[static_cast<size_t>(t) % 2];
            for (int i = 0; i < rounds; ++i) {
                if (t < 4) {
                    // The upload changes with each round, and the two servers start on different
                    // ones: in round 0 threads 0 and 2 send the first upload, threads 1 and 3 the
                    // second.
                    const hr::HttpResponse r = hr::HttpClient::PostForm(
                        base + "api/push-app-data.php", {{"data", uploads[(t + i) % 2]}}, 5.0);
                    if (r.status != 200) ++failedPushes;
                } else {
                    const hr::HttpResponse r = hr::HttpClient::Get(
                        base + "api/fetch-app-data.php?b_id=com.example.game&platform=Google", 5.0);
                    // With exceptions off, a broken body parses to a discarded value that equals
                    // neither answer. It is counted as a bad fetch instead of throwing out of the
                    // thread, which would end the whole test program.
                    const nlohmann::json got = nlohmann::json::parse(r.body, nullptr, false);
                    if (r.status != 200 || (got != answers[0] && got != answers[1])) ++badFetches;
                }
            }
        });
    }
    // The counters are final, and the store directory is at rest, once the clients have been
    // joined.
    for (std::thread& c : clients)
        c.join();
    EXPECT_EQ(failedPushes, 0);
    EXPECT_EQ(badFetches, 0);
    // The store is the database alone (its write-ahead log beside it): no temporary file.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.File("store")))
        EXPECT_TRUE(e.path().filename().string().starts_with("adconfig.sqlite3")) << e.path();
}

TEST(AdServerProgram, ServesUntilSigtermAndLogsEachRequest) {
    hrtest::TempDir root;
    Program p({"--port", "0", "--bind=127.0.0.1", "--store", root.File("store")});
    const std::string first = p.Line();
    const std::string prefix = "haulroute-adserver: serving http://127.0.0.1:";
    ASSERT_TRUE(first.starts_with(prefix)) << first;
    EXPECT_TRUE(first.ends_with("/ with the store in " + root.File("store") +
                                "; uploads are taken without a token while it listens on "
                                "loopback"))
        << first;
    // This still carries the text before the address, which the next line cuts off. The search
    // stops in front of the slash, hence the one added back.
    const std::string base = first.substr(0, first.find("/ with")) + "/";
    const std::string url = base.substr(std::string("haulroute-adserver: serving ").size());

    const hr::HttpResponse r = hr::HttpClient::Get(
        url + "api/fetch-app-data.php?b_id=com.example.game&platform=Google", 5.0);
    // The store is new, so there is no configuration to find. The request must be logged all the
    // same.
    EXPECT_EQ(r.status, 404);
    const nlohmann::json logged = nlohmann::json::parse(p.Line(), nullptr, false);
    EXPECT_EQ(logged["method"], "GET");
    EXPECT_EQ(logged["path"], "/api/fetch-app-data.php");
    EXPECT_EQ(logged["status"], 404);
    EXPECT_EQ(logged["b_id"], "com.example.game");
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Line(), "haulroute-adserver: stopping (Terminated)");
    // Zero means the program handled the signal and left by itself; a process killed by SIGTERM
    // would have no exit code of its own.
    EXPECT_EQ(p.Wait(), 0);
}

TEST(AdServerProgram, ReadsItsTokensAgainOnSighup) {
    hrtest::TempDir root;
    // Each line holds a name and then the token; clients send the second word.
    hrtest::WriteFile(root.File("tokens"), "ci first-token-of-ci\n");
    Program p({"--port", "0", "--store", root.File("store"), "--tokens", root.File("tokens")});
    const std::string first = p.Line();
    EXPECT_TRUE(first.ends_with("; uploads need one of the 1 tokens in " + root.File("tokens")))
        << first;
    const std::string prefix = "haulroute-adserver: serving ";
    ASSERT_TRUE(first.starts_with(prefix)) << first;
    const std::string url = first.substr(prefix.size(), first.find("/ with") + 1 - prefix.size()) +
                            "api/push-app-data.php";
    auto push = [&](const std::string& token) {
        return hr::HttpClient::PostForm(
                   url, {{"data", R"({"bundleIdentifier": "a", "platform": "Apple"})"}}, 5.0,
                   {"Authorization: Bearer " + token})
            .status;
    };
    EXPECT_EQ(push("first-token-of-ci"), 200);
    // Takes the log line of the push above, so that the next line read is the answer to SIGHUP.
    p.Line();
    hrtest::WriteFile(root.File("tokens"), "ci second-token-of-ci\nlaptop third-token\n");
    p.Signal(SIGHUP);
    // Reading this line also makes the test wait for the reload. A push sent straight after the
    // signal could still meet the old tokens.
    EXPECT_EQ(p.Line(),
              "haulroute-adserver: read the tokens again; uploads need one of the 2 "
              "tokens in " +
                  root.File("tokens"));
    // The new file replaces the old set instead of adding to it, so the first token stops working.
    EXPECT_EQ(push("first-token-of-ci"), 401);
    EXPECT_EQ(push("third-token"), 200);
    // A broken file leaves the tokens in force.
    hrtest::WriteFile(root.File("tokens"), "broken\n");
    p.Signal(SIGHUP);
    std::string line = p.Line();
    // An empty line ends the loop too, so it does not run on when the message fails to come.
    while (!line.empty() && !line.starts_with("haulroute-adserver: "))
        line = p.Line();  // the two pushes before
    EXPECT_TRUE(line.starts_with("haulroute-adserver: kept the earlier tokens: ")) << line;
    p.DiscardOutput();
    // This token came with the first reload, so its acceptance shows that the set from before the
    // broken file still holds.
    EXPECT_EQ(push("second-token-of-ci"), 200);
}

struct OptionCase {
    std::vector<std::string> args;
    int exitCode;
};

class AdServerProgramOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(AdServerProgramOptions, ExitCodes) {
    Program p(GetParam().args);
    // The cases must end by themselves, since nothing here stops the program.
    EXPECT_EQ(p.Wait(), GetParam().exitCode);
}

// Exit code 2 stands for options that cannot be used, such as a missing value or a port above
// 65535, and 1 for a good command line whose store cannot be opened. No directory can be made
// under /proc.
INSTANTIATE_TEST_SUITE_P(Cases, AdServerProgramOptions,
                         testing::Values(OptionCase{{"--help"}, 0}, OptionCase{{"-h"}, 0},
                                         OptionCase{{"--version"}, 0}, OptionCase{{"-V"}, 0},
                                         OptionCase{{"--max-age", "soon"}, 2},
                                         OptionCase{{"--config", "/no/such/file"}, 2},
                                         OptionCase{{"--bogus"}, 2}, OptionCase{{"--port"}, 2},
                                         OptionCase{{"--port", "70000"}, 2},
                                         OptionCase{{"--port=-1"}, 2},
                                         OptionCase{{"--store", "/proc/no/such/place"}, 1}),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                             // GoogleTest wants unique names without punctuation, so letters and
                             // digits are kept: {"--max-age", "soon"} becomes "maxagesoon". A new
                             // case must differ in these: {"--port", "1"} would clash with
                             // "--port=-1", as both give "port1".
                             std::string name;
                             for (const std::string& a : info.param.args)
                                 for (const char c : a)
                                     if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

/// A loopback socket connected to the port of a start-up line's URL, or -1.
int ConnectTo(const std::string& url) {
    // The last colon is the one before the port, not the one in "http:". The caller closes the
    // socket.
    return hrtest::ConnectLoopback(std::stoi(url.substr(url.rfind(':') + 1)));
}

// The options come from the command line, then the environment, then the config file.
TEST(AdServerProgram, OptionsComeFromTheCommandLineTheEnvironmentAndAConfigFile) {
    hrtest::TempDir root;
    hrtest::WriteFile(root.File("server.conf"),
                      "# the test's server\nport 0\nmax-age = 7\n"
                      "store " +
                          root.File("from-config") + "\n");
    ::setenv("HAULROUTE_ADSERVER_MAX_AGE", "5", 1);
    ::setenv("HAULROUTE_ADSERVER_CONFIG", root.File("server.conf").c_str(), 1);
    // The child takes its environment when it starts, so the variables are set before this line
    // and removed after it, which keeps them from programs started by later tests.
    Program p({"--store", root.File("from-command-line")});
    ::unsetenv("HAULROUTE_ADSERVER_MAX_AGE");
    ::unsetenv("HAULROUTE_ADSERVER_CONFIG");
    const std::string base = BaseUrl(p);
    ASSERT_FALSE(base.empty());
    p.DiscardOutput();
    ASSERT_EQ(hr::HttpClient::PostForm(
                  base + "api/push-app-data.php",
                  {{"data", R"({"bundleIdentifier": "a", "platform": "Apple"})"}}, 5.0)
                  .status,
              200);
    // The config file names another directory, so finding the application here shows that the
    // command line wins.
    EXPECT_TRUE(HoldsApp(root.File("from-command-line"), "a"));
    // This client gives access to the response headers. It takes scheme, host and port without a
    // path, so the closing slash is cut off.
    httplib::Client client(base.substr(0, base.size() - 1));
    const auto fetched = client.Get("/api/fetch-app-data.php?b_id=a&platform=Apple");
    ASSERT_TRUE(fetched);
    // The environment's 5 wins over the config file's 7.
    EXPECT_EQ(fetched->get_header_value("Cache-Control"), "public, max-age=5");
}

// SIGTERM: no new connections, the upload in progress is finished and stored, exit 0.
TEST(AdServerProgram, SigtermFinishesTheUploadInProgress) {
    hrtest::TempDir root;
    Program p({"--port", "0", "--store", root.File("store")});
    const std::string base = BaseUrl(p);
    ASSERT_FALSE(base.empty());
    p.DiscardOutput();
    const std::string body =
        "data=" + hr::HttpClient::Escape(R"({"bundleIdentifier": "a", "platform": "Apple"})");
    // Content-Length announces the whole body while the first send carries 10 bytes of it, so the
    // server has to keep waiting for the rest.
    const std::string head =
        "POST /api/push-app-data.php HTTP/1.1\r\nHost: x\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n";
    const int fd = ConnectTo(base.substr(0, base.size() - 1));
    ASSERT_GE(fd, 0);
    const std::string first = head + body.substr(0, 10);
    ASSERT_EQ(::send(fd, first.data(), first.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(first.size()));
    // Gives the server time to accept the connection and begin reading, so that the signal finds
    // an upload under way. The second pause gives it time to stop listening.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    p.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ConnectTo(base.substr(0, base.size() - 1)), -1) << "still taking connections";
    const std::string rest = body.substr(10);
    ASSERT_EQ(::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(rest.size()));
    std::string answer;
    char buf[4096];
    pollfd pfd{fd, POLLIN, 0};
    // Five seconds is the limit for each wait, not for the whole answer. The loop also ends when
    // the server closes the connection.
    while (::poll(&pfd, 1, 5000) > 0) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer;
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_TRUE(HoldsApp(root.File("store"), "a"));
}

/// Processor seconds the process has used so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or a ")", so counting
    // starts after the last one; + 2 steps over it and the space.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;  // state ... cmajflt
    double user = 0;
    double system = 0;
    fields >> user >> system;
    // The kernel counts in clock ticks: at 100 a second, 50 user and 25 system ticks make 0.75
    // seconds.
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Out of descriptors (1,024 at most, 1,100 clients that sent a byte and then nothing) the
// server neither spins nor stops answering: it waits for a connection to go, drops the idle
// ones at their deadline and answers the fetches that waited.
TEST(AdServerProgram, OutOfDescriptorsItWaitsAndThenAnswers) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to report anything";
#endif
    hrtest::TempDir root;
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    // The hard limit is what counts, because a process without privileges can raise its soft limit
    // no further.
    if (own.rlim_max < 1400) GTEST_SKIP() << "this test opens 1,100 sockets of its own";
    // Never lowers the soft limit: 1024 becomes 1400, while 4096 stays.
    const rlimit raised{std::max<rlim_t>(own.rlim_cur, 1400), own.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &raised);
    Program p({"--port", "0", "--store", root.File("store")});
    const rlimit limit{1024, 1024};
    // Set from outside on the running child, which may have inherited the raised limit. It comes
    // before the connections, so that they run into it.
    ASSERT_EQ(::prlimit(p.pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
    const std::string base = BaseUrl(p);
    ASSERT_FALSE(base.empty());
    p.DiscardOutput();
    std::vector<int> idle;
    for (int i = 0; i < 1100; ++i) {
        const int fd = ConnectTo(base.substr(0, base.size() - 1));
        // A byte of a request each, so the server takes every one it can.
        if (fd >= 0 && ::send(fd, "G", 1, MSG_NOSIGNAL) == 1) idle.push_back(fd);
    }
    // Measured after the connections are made, so the cost of accepting them is left out.
    const double before = CpuSeconds(p.pid());
    std::vector<std::thread> fetches;
    std::atomic<int> answered{0};
    for (int i = 0; i < 4; ++i)
        fetches.emplace_back([&] {
            // Adds 1 for a 404, the right answer from an empty store. The 12 seconds leave room
            // for the idle connections to reach their deadline.
            answered +=
                hr::HttpClient::Get(base + "api/fetch-app-data.php?b_id=a&platform=Apple", 12.0)
                    .status == 404;
        });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // A server spinning on one core would use about 2 seconds here, four times the 0.5 allowed
    // below.
    const double spent = CpuSeconds(p.pid()) - before;
    for (std::thread& t : fetches)
        t.join();
    // Closed after the fetches have ended, so it is the server, not this test, that must free the
    // descriptors they need.
    for (const int fd : idle)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &own);
    EXPECT_EQ(answered, 4);
    EXPECT_LT(spent, 0.5) << "processor seconds in two seconds at the descriptor limit";
}

}  // namespace
