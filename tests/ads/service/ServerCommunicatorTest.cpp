/*
 * Runs the fetch and the push of ServerCommunicator over real HTTP on loopback and checks both
 * ends: what the server recorded, and what the caller and the log received. The two calls report
 * failure differently: a failed fetch returns an empty text and logs an error, a failed push
 * throws. Each test starts its server first, because the port is known only then, and passes the
 * address to Runtime before making the call.
 */
#include "ads/service/ServerCommunicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "ads/service/LoopbackServer.h"
#include "support/TestRuntime.h"

namespace TovrinStudio {
namespace {

using nlohmann::json;

// Hands the address over as the LINK_BASE setting. The tests keep the returned runtime in a local
// for as long as they make calls and read its log.
hrtest::TestRuntime Runtime(const std::string& base) {
    return hrtest::TestRuntime(json{{"ServerCommunicator", {{"LINK_BASE", base}}}});
}

TEST(ServerCommunicator, FetchReturnsAndLogsTheBodyAndEncodesTheQuery) {
    hrtest::LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"ad_show_mechanism\": \"RoundRobin\"}", "application/json");
    });
    auto t = Runtime(server.Base());
    EXPECT_EQ(ServerCommunicator::GetNetworkIdsJson("com.x&y z/ä", "Apple"),
              "{\"ad_show_mechanism\": \"RoundRobin\"}");
    EXPECT_TRUE(t.log().Contains("{\"ad_show_mechanism\": \"RoundRobin\"}"));
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
    const auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/api/fetch-app-data.php");
    // The raw target is checked as well as the decoded fields. An unencoded & would end b_id after
    // "com.x"; the space becomes %20, the slash %2F, and the ä its two UTF-8 bytes, %C3%A4.
    EXPECT_EQ(seen[0].target, "/api/fetch-app-data.php?b_id=com.x%26y%20z%2F%C3%A4&platform=Apple");
    EXPECT_EQ(seen[0].params.find("b_id")->second, "com.x&y z/ä");
    EXPECT_EQ(seen[0].params.find("platform")->second, "Apple");
}

TEST(ServerCommunicator, FailedFetchesAnswerNothingWithOneErrorLine) {
    struct Case {
        int status;
        const char* body;
        const char* reason;
    };
    // The 500 carries a body that would be a usable answer, and it is dropped because the status
    // decides. A 200 with no body counts as a failure too.
    const Case cases[] = {
        {500, "{\"hide_ads\": 1}", "500"},
        {404, "", "404"},
        {200, "", "The answer is empty"},
    };
    for (const Case& c : cases) {
        hrtest::LoopbackServer server([&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "text/plain");
        });
        auto t = Runtime(server.Base());
        EXPECT_EQ(ServerCommunicator::GetNetworkIdsJson("com.x", "Google"), "") << c.status;
        ASSERT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1) << c.status;
        EXPECT_TRUE(t.log().Contains("ERROR: Couldn't download the json. "));
        EXPECT_TRUE(t.log().Contains(c.reason)) << c.status;
        // The timeout line is kept for real timeouts, so the log tells a slow server from one that
        // answered badly.
        EXPECT_FALSE(t.log().Contains("TIME OUT"));
    }
}

TEST(ServerCommunicator, RefusedConnectionAnswersNothing) {
    auto t = Runtime(hrtest::RefusingBase());
    EXPECT_EQ(ServerCommunicator::GetNetworkIdsJson("com.x", "Google"), "");
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    EXPECT_TRUE(t.log().Contains("ERROR: Couldn't download the json. "));
}

TEST(ServerCommunicator, ServerThatNeverAnswersTimesOutAtTheDeadline) {
    // The kernel accepts the connection, so the time is spent waiting for an answer and not for
    // the connect.
    hrtest::SilentServer server;
    auto t = Runtime(server.Base());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ServerCommunicator::GetNetworkIdsJson("com.x", "Google"), "");
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A lower bound, to prove that the call waited for the deadline and didn't give up early; 0.1
    // seconds are allowed for timer differences.
    EXPECT_GE(waited, ServerCommunicator::SERVER_REQUEST_TIME_OUT - 0.1);
    EXPECT_TRUE(t.log().Contains("========== TIME OUT FETCHING JSON =========="));
    EXPECT_TRUE(t.log().Contains("ERROR: Couldn't download the json. "));
}

TEST(ServerCommunicator, BodyWithControlCharactersIsLoggedHarmlessly) {
    // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
    // so "31" would become part of it.
    const std::string body =
        "{\"a\":\"\x1b[2J\x9b"
        "31m\xff\"}\n{";
    hrtest::LoopbackServer server([&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "text/plain");
    });
    auto t = Runtime(server.Base());
    // The caller gets the bytes untouched. Only the log shows control and invalid bytes as \x
    // escapes, and it keeps the line break.
    EXPECT_EQ(ServerCommunicator::GetNetworkIdsJson("com.x", "Google"), body);
    EXPECT_TRUE(t.log().Contains("{\"a\":\"\\x1b[2J\\x9b31m\\xff\"}\n{"));
}

// A huge answer is returned whole but logged by its first 2 KB.
TEST(ServerCommunicator, HugeAnswerIsLoggedByItsStart) {
    // With 9 characters before the padding and 2 after it, the body is 4194215 bytes, just under 4
    // MiB.
    const std::string body = "{\"pad\": \"" + std::string((4 << 20) - 100, 'x') + "\"}";
    hrtest::LoopbackServer server([&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json");
    });
    auto t = Runtime(server.Base());
    EXPECT_EQ(ServerCommunicator::GetNetworkIdsJson("com.x", "Google").size(), body.size());
    size_t longest = 0;
    for (const hr::LogEntry& e : t.log().Entries())
        longest = std::max(longest, e.text.size());
    // Leaves a little room above 2 KB for the note that gives the full size.
    EXPECT_LE(longest, 2100u);
    EXPECT_TRUE(t.log().Contains("{\"pad\": \"xxx"));
    EXPECT_TRUE(t.log().Contains("(" + std::to_string(body.size()) + " bytes in all)"));
}

TEST(ServerCommunicator, PushSendsTheFormFieldDataAndReturnsTheAnswer) {
    std::string received;
    // The server needs a fetch handler in any case; this one is never called.
    hrtest::LoopbackServer server([](const httplib::Request&, httplib::Response&) {},
                                  [&received](const std::string& data, httplib::Response& res) {
                                      received = data;
                                      res.set_content("stored", "text/plain");
                                  });
    auto t = Runtime(server.Base());
    // Large enough that it is no small form, with the characters a form must encode.
    const std::string upload = "{\n    \"appName\": \"A&B = 100% + more\",\n    \"pad\": \"" +
                               std::string(20000, 'x') + "\"\n}";
    EXPECT_EQ(ServerCommunicator::SyncAppWithServer(upload), "stored");
    // An unencoded & would cut the field short and a bare + would arrive as a space, so equality
    // shows that the encoding survives the round trip.
    EXPECT_EQ(received, upload);
    EXPECT_TRUE(t.log().Contains("stored"));
    ASSERT_EQ(server.Seen().size(), 1u);
    EXPECT_EQ(server.Seen()[0].method, "POST");
}

TEST(ServerCommunicator, FailedPushReachesTheCaller) {
    hrtest::LoopbackServer server(
        [](const httplib::Request&, httplib::Response&) {},
        [](const std::string&, httplib::Response& res) { res.status = 403; });
    // An error status and a refused connection have to look the same to the caller: both end in a
    // std::runtime_error.
    for (const std::string& base : {server.Base(), hrtest::RefusingBase()}) {
        auto t = Runtime(base);
        EXPECT_THROW(ServerCommunicator::SyncAppWithServer("{}"), std::runtime_error) << base;
    }
}

TEST(ServerCommunicator, LinkBaseAlwaysEndsWithASlash) {
    auto t = Runtime("http://127.0.0.1:9/ads");
    EXPECT_EQ(ServerCommunicator::LINK_BASE(), "http://127.0.0.1:9/ads/");
    // Without an override the address comes from the default settings. It is read while the first
    // runtime still exists, so the later one must win.
    hrtest::TestRuntime shipped;
    EXPECT_EQ(ServerCommunicator::LINK_BASE(), "http://127.0.0.1:8787/");
}

}  // namespace
}  // namespace TovrinStudio
