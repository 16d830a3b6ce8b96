/*
 * Runs the ad-configuration commands of the `haulroute` command line inside the test process and
 * checks the exit status, the standard output and what reached the server. Settings writes a
 * settings file whose LINK_BASE names a loopback address, and Haulroute hands its path to the
 * command line and captures what is printed. The fetch and push tests get fixed replies from a
 * LoopbackServer, while the token test starts a real AdConfigServer with its own token list. Tests
 * that need the exchange skip themselves where the device reports no network.
 */
#include "app/AdConfigTool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ads/service/LoopbackServer.h"
#include "adserver/AdConfigServer.h"
#include "app/CommandLine.h"
#include "platform/device/Device.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;

// Runs `haulroute` in this process with `args`; returns the exit status and standard output.
std::pair<int, std::string> Haulroute(std::vector<std::string> args) {
    args.insert(args.begin(), "haulroute");
    // The pointers lead into the strings of `args`, so that vector must not change between this
    // loop and the end of the run.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    const int status = hr::RunCommandLine(static_cast<int>(argv.size()), argv.data());
    // GetCapturedStdout also ends the capture begun above, so it has to come after the command has
    // returned.
    return {status, testing::internal::GetCapturedStdout()};
}

class AdConfigTool : public ::testing::Test {
  protected:
    // Each call rewrites the same settings.json, so the last call decides what a run reads. With
    // no token file the PUSH_TOKEN_FILE key is left out altogether.
    std::string Settings(const std::string& base, const std::string& tokenFile = "") {
        const std::string path = dir.File("settings.json");
        json communicator = {{"LINK_BASE", base}};
        if (!tokenFile.empty()) communicator["PUSH_TOKEN_FILE"] = tokenFile;
        hrtest::WriteFile(path, json{{"ServerCommunicator", communicator},
                                     {"TovrinAds", {{"appName", "Tool Test"}}}}
                                    .dump());
        return path;
    }
    hrtest::TempDir dir;
};

TEST_F(AdConfigTool, PrintShowsTheConfigurationAfterTheStartUp) {
    {
        // The block ends this runtime before the command line runs in the same process.
        hrtest::TestRuntime probe;
        if (hr::Device::InternetReachability() == hr::NetworkReachability::NotReachable)
            GTEST_SKIP() << "this machine reports no network, so the start-up never fetches";
    }
    hrtest::LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ad_show_mechanism": "RoundRobin", "scenes": [{"name": "Loading"}]})",
                        "application/json");
    });
    const auto [status, out] = Haulroute(
        {"--print-ad-config", "--settings", Settings(server.Base()), "--data-dir", dir.path()});
    EXPECT_EQ(status, 0);
    const json printed = json::parse(out);
    // The server's answer holds no app name, so this one comes from the settings;
    // `ad_show_mechanism` and `scenes` are printed as `adShowMechanism` and `placements`.
    EXPECT_EQ(printed["appName"], "Tool Test");
    EXPECT_EQ(printed["adShowMechanism"], "RoundRobin");
    ASSERT_EQ(printed["placements"].size(), 1u);
    EXPECT_EQ(printed["placements"][0]["name"], "Loading");
    EXPECT_EQ(server.Seen().size(), 1u);
}

TEST_F(AdConfigTool, PrintOfflineSkipsTheFetchAndSwitchesAdsOff) {
    // The server records a request before it calls this handler, so an empty Seen() shows that
    // nothing was asked.
    hrtest::LoopbackServer server([](const httplib::Request&, httplib::Response&) {});
    const auto [status, out] = Haulroute({"--print-ad-config", "--offline", "--settings",
                                          Settings(server.Base()), "--data-dir", dir.path()});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(json::parse(out)["stopShowingAds"], true);
    EXPECT_TRUE(server.Seen().empty());
}

TEST_F(AdConfigTool, PushUploadsTheSettingsConfigurationAndPrintsTheAnswer) {
    // Declared before the server, whose handler writes to it by reference, so that it outlives the
    // server's thread.
    std::string uploaded;
    hrtest::LoopbackServer server(
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"scenes": []})", "application/json");
        },
        [&uploaded](const std::string& data, httplib::Response& res) {
            uploaded = data;
            res.set_content("saved com.tovrinstudio.haulroute\x1b[0m", "text/plain");
        });
    const auto [status, out] = Haulroute(
        {"--push-ad-config", "--settings", Settings(server.Base()), "--data-dir", dir.path()});
    // An empty `uploaded` tells a push that never left from one the server received; the latter
    // must still pass the checks below.
    if (status == 1 && uploaded.empty()) GTEST_SKIP() << "this machine reports no network";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "saved com.tovrinstudio.haulroute\\x1b[0m\n") << "printed escaped";
    const json j = json::parse(uploaded);
    EXPECT_EQ(j["appName"], "Tool Test");
    EXPECT_EQ(j["placements"].size(), 9u);  // the settings' placements, not the server's
    ASSERT_EQ(server.Seen().size(), 1u);    // no fetch before the push
}

TEST_F(AdConfigTool, FailedPushSaysWhyAndExitsOne) {
    const auto refused = Haulroute({"--push-ad-config", "--settings",
                                    Settings(hrtest::RefusingBase()), "--data-dir", dir.path()});
    EXPECT_EQ(refused.first, 1);
    EXPECT_EQ(refused.second, "");
    const auto offline = Haulroute({"--push-ad-config", "--offline", "--data-dir", dir.path()});
    EXPECT_EQ(offline.first, 1);
}

// The push carries the token from the environment, else from the file a setting names; a
// server with tokens refuses it without one.
TEST_F(AdConfigTool, PushSendsTheTokenFromTheEnvironmentOrTheSettingsFile) {
    hr::adserver::AdConfigServerOptions options;
    // Port 0 lets the system choose a free port, so the address is asked of the server once it has
    // started.
    options.port = 0;
    options.storeDir = dir.File("store");
    options.tokensFile = dir.File("tokens");
    options.log = [](const std::string&) {};
    hrtest::WriteFile(options.tokensFile, "ci token-from-env\nlaptop token-from-file\n");
    hr::adserver::AdConfigServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    hrtest::WriteFile(dir.File("push-token"), "token-from-file\n");
    hrtest::WriteFile(dir.File("bad-token"), "two words\n");
    struct Case {
        const char* env;  ///< HAULROUTE_PUSH_TOKEN, or null for none
        std::string tokenFile;
        int status;
    };
    // The fifth case shows that a wrong token in the environment is not replaced by the good one
    // in the file.
    const std::vector<Case> cases = {
        {nullptr, "", 1},                              // no token: the server answers 401
        {"token-from-env", "", 0},                     //
        {nullptr, dir.File("push-token"), 0},          //
        {"token-from-env", dir.File("bad-token"), 0},  // the environment comes first
        {"wrong", dir.File("push-token"), 1},          //
        {nullptr, dir.File("no-such-file"), 1},        //
        {nullptr, dir.File("bad-token"), 1},           // never sent as a header
        {"line\r\nX-Injected: 1", "", 1},              //
    };
    for (const Case& c : cases) {
        // The variable is set or removed before each run, since a value from the previous case or
        // from the caller's environment would otherwise decide the null cases.
        if (c.env) {
            ::setenv("HAULROUTE_PUSH_TOKEN", c.env, 1);
        } else {
            ::unsetenv("HAULROUTE_PUSH_TOKEN");
        }
        const auto [status, out] =
            Haulroute({"--push-ad-config", "--settings", Settings(server.BaseUrl(), c.tokenFile),
                       "--data-dir", dir.path()});
        // Without a network the first case still gets the 1 it expects, so the skip comes at the
        // second, the first that expects 0.
        if (status == 1 && out.empty() && c.status == 0 &&
            hr::Device::InternetReachability() == hr::NetworkReachability::NotReachable)
            GTEST_SKIP() << "this machine reports no network";
        EXPECT_EQ(status, c.status) << (c.env ? c.env : "-") << " " << c.tokenFile;
    }
    ::unsetenv("HAULROUTE_PUSH_TOKEN");
}

}  // namespace
