// The haulroute-adserver program itself: options, start-up line, serving, stopping on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "support/Soak.h"
#include "support/TestRuntime.h"

extern char** environ;

namespace {

/// The program running with `args`, its standard error on a pipe.
class Program {
  public:
    explicit Program(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all = {HR_ADSERVER_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        err_ = ::fdopen(fds[0], "r");
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (drain_.joinable()) drain_.join();
        if (err_) std::fclose(err_);
    }
    /// Reads and drops the rest of its standard error, so its log never fills the pipe.
    void DiscardOutput() {
        drain_ = std::thread([this] {
            while (!Line().empty()) {
            }
        });
    }
    /// The next line of its standard error ("" at the end).
    std::string Line() {
        char buf[4096];
        if (!err_ || !std::fgets(buf, sizeof buf, err_)) return "";
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    /// Waits for it to end; its exit status (-1 when killed by a signal).
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int sig) { ::kill(pid_, sig); }

  private:
    pid_t pid_ = -1;
    FILE* err_ = nullptr;
    std::thread drain_;
};

/// The base address from the program's start-up line ("" when it did not start).
std::string BaseUrl(Program& p) {
    const std::string first = p.Line();
    const std::string prefix = "haulroute-adserver: serving ";
    if (!first.starts_with(prefix)) return "";
    return first.substr(prefix.size(), first.find("/ with") + 1 - prefix.size());
}

// Any number of server processes may share one store: concurrent pushes of one application
// through two of them all succeed, and every fetch returns one of the uploads whole.
TEST(AdServerProgram, TwoServersOnOneStoreNeverTearAFileOrFailAPush) {
    hrtest::TempDir root;
    Program a({"--port", "0", "--store", root.File("store")});
    Program b({"--port", "0", "--store", root.File("store")});
    const std::vector<std::string> bases = {BaseUrl(a), BaseUrl(b)};
    ASSERT_FALSE(bases[0].empty());
    ASSERT_FALSE(bases[1].empty());
    a.DiscardOutput();
    b.DiscardOutput();

    // Two uploads of one application that differ all through, so a mix of them is seen.
    auto upload = [](const std::string& network, int n) {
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
    std::vector<nlohmann::json> answers;
    for (const std::string& u : uploads) {
        ASSERT_EQ(
            hr::HttpClient::PostForm(bases[1] + "api/push-app-data.php", {{"data", u}}, 5.0).status,
            200);
        answers.push_back(nlohmann::json::parse(
            hr::HttpClient::Get(
                bases[0] + "api/fetch-app-data.php?b_id=com.example.game&platform=Google", 5.0)
                .body));
    }

    const int rounds = 40 * hrtest::SoakScale();
    std::atomic<int> failedPushes{0};
    std::atomic<int> badFetches{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            const std::string& base = bases[static_cast<size_t>(t) % 2];
            for (int i = 0; i < rounds; ++i) {
                if (t < 4) {
                    const hr::HttpResponse r = hr::HttpClient::PostForm(
                        base + "api/push-app-data.php", {{"data", uploads[(t + i) % 2]}}, 5.0);
                    if (r.status != 200) ++failedPushes;
                } else {
                    const hr::HttpResponse r = hr::HttpClient::Get(
                        base + "api/fetch-app-data.php?b_id=com.example.game&platform=Google", 5.0);
                    const nlohmann::json got = nlohmann::json::parse(r.body, nullptr, false);
                    if (r.status != 200 || (got != answers[0] && got != answers[1])) ++badFetches;
                }
            }
        });
    }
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
    EXPECT_TRUE(first.ends_with("/ with the store in " + root.File("store"))) << first;
    const std::string base = first.substr(0, first.find("/ with")) + "/";
    const std::string url = base.substr(std::string("haulroute-adserver: serving ").size());

    const hr::HttpResponse r = hr::HttpClient::Get(
        url + "api/fetch-app-data.php?b_id=com.example.game&platform=Google", 5.0);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(p.Line(),
              "GET /api/fetch-app-data.php 404 - no configuration stored for com.example.game on "
              "Google");
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Line(), "haulroute-adserver: stopping (Terminated)");
    EXPECT_EQ(p.Wait(), 0);
}

struct OptionCase {
    std::vector<std::string> args;
    int exitCode;
};

class AdServerProgramOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(AdServerProgramOptions, ExitCodes) {
    Program p(GetParam().args);
    EXPECT_EQ(p.Wait(), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdServerProgramOptions,
                         testing::Values(OptionCase{{"--help"}, 0}, OptionCase{{"--bogus"}, 2},
                                         OptionCase{{"--port"}, 2},
                                         OptionCase{{"--port", "70000"}, 2},
                                         OptionCase{{"--port=-1"}, 2},
                                         OptionCase{{"--store", "/proc/no/such/place"}, 1}),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                             std::string name;
                             for (const std::string& a : info.param.args)
                                 for (const char c : a)
                                     if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace
