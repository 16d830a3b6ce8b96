// Who may write to the ad server's store: the tokens file, the bearer token on every write,
// and the rule for a server without tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "adserver/AdConfigServer.h"
#include "adserver/TokenBook.h"
#include "platform/net/HttpClient.h"
#include "support/TestRuntime.h"

namespace {

using hr::adserver::AdConfigServer;
using hr::adserver::AdConfigServerOptions;
using hr::adserver::Reply;
using hr::adserver::Request;
using hr::adserver::TokenBook;

constexpr const char* kSecret = "s3cr3t-0f-the-build-machine";

struct BookCase {
    const char* name;
    std::string file;
    bool loads;
    std::vector<std::pair<std::string, std::optional<std::string>>> lookups;
};

class TokenFile : public testing::TestWithParam<BookCase> {};

TEST_P(TokenFile, IsReadOrRefusedWithoutShowingATokenAndLookupsFindTheName) {
    const BookCase& c = GetParam();
    hrtest::TempDir dir;
    hrtest::WriteFile(dir.File("tokens"), c.file);
    TokenBook book;
    std::string error;
    EXPECT_EQ(book.Load(dir.File("tokens"), &error), c.loads) << error;
    if (!c.loads) {
        EXPECT_NE(error.find(dir.File("tokens") + " line "), std::string::npos) << error;
        EXPECT_EQ(error.find(kSecret), std::string::npos) << error;
        EXPECT_EQ(book.size(), 0u);
    }
    for (const auto& [token, name] : c.lookups)
        EXPECT_EQ(book.NameOf(token), name) << token;
}

const std::string kTwo = std::string("# the studio's build machines\n\nci ") + kSecret +
                         "\n  laptop\tother-token-1234 \r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenFile,
    testing::Values(
        BookCase{"TwoWithCommentsAndBlanks",
                 kTwo,
                 true,
                 {{kSecret, "ci"},
                  {"other-token-1234", "laptop"},
                  {"", std::nullopt},
                  {std::string(kSecret) + "x", std::nullopt},
                  {std::string(kSecret).substr(1), std::nullopt},
                  {"ci", std::nullopt}}},
        BookCase{"Empty", "", true, {{"", std::nullopt}, {kSecret, std::nullopt}}},
        BookCase{"OneWord", std::string(kSecret) + "\n", false, {}},
        BookCase{"ThreeWords", std::string("ci ") + kSecret + " more\n", false, {}},
        BookCase{"BadName", std::string("c/i ") + kSecret + "\n", false, {}},
        BookCase{"NameTwice", std::string("ci ") + kSecret + "\nci another-one\n", false, {}},
        BookCase{
            "TokenTwice", std::string("ci ") + kSecret + "\nlaptop " + kSecret + "\n", false, {}},
        BookCase{"ControlCharacter", std::string("ci ") + kSecret + "\x01\n", false, {}}),
    [](const testing::TestParamInfo<BookCase>& info) { return info.param.name; });

TEST(TokenFile, AFailedReloadKeepsTheEarlierTokens) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir.File("tokens"), std::string("ci ") + kSecret + "\n");
    TokenBook book;
    std::string error;
    ASSERT_TRUE(book.Load(dir.File("tokens"), &error)) << error;
    hrtest::WriteFile(dir.File("tokens"), "broken\n");
    EXPECT_FALSE(book.Load(dir.File("tokens"), &error));
    EXPECT_FALSE(book.Load(dir.File("missing"), &error));
    EXPECT_EQ(book.NameOf(kSecret), "ci");
}

TEST(TokenFile, SameSecretComparesWholeTexts) {
    using hr::adserver::SameSecret;
    EXPECT_TRUE(SameSecret("abc", "abc"));
    EXPECT_TRUE(SameSecret("", ""));
    for (const char* other : {"abd", "ab", "abcd", "", "xbc", "abcabc"})
        EXPECT_FALSE(SameSecret(other, "abc")) << other;
    EXPECT_FALSE(SameSecret("abc", ""));
}

struct WriterCase {
    const char* name;
    std::string bind;
    bool tokens;
    std::string authorization;  ///< "" sends none
    std::optional<std::string> writer;
    int status;  ///< of the refusal
};

class UploadWriter : public testing::TestWithParam<WriterCase> {};

TEST_P(UploadWriter, IsTheTokensNameOrARefusal) {
    const WriterCase& c = GetParam();
    hrtest::TempDir dir;
    AdConfigServerOptions options;
    options.bind = c.bind;
    options.storeDir = dir.File("store");
    if (c.tokens) {
        options.tokensFile = dir.File("tokens");
        hrtest::WriteFile(options.tokensFile, std::string("ci ") + kSecret + "\n");
    }
    AdConfigServer server(options);
    std::string error;
    ASSERT_TRUE(server.ReloadTokens(&error)) << error;
    Request request;
    request.method = "POST";
    if (!c.authorization.empty()) request.headers.emplace_back("authorization", c.authorization);
    Reply refusal;
    EXPECT_EQ(server.Writer(request, &refusal), c.writer);
    if (!c.writer) {
        EXPECT_EQ(refusal.status, c.status) << refusal.body;
        EXPECT_EQ(refusal.body.find(kSecret), std::string::npos);
    }
}

const std::string kBearer = std::string("Bearer ") + kSecret;

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadWriter,
    testing::Values(
        WriterCase{"TokenAccepted", "127.0.0.1", true, kBearer, "ci", 0},
        WriterCase{"SchemeInAnyCase", "0.0.0.0", true, std::string("bearer ") + kSecret, "ci", 0},
        WriterCase{"NoHeader", "127.0.0.1", true, "", std::nullopt, 401},
        WriterCase{"WrongToken", "0.0.0.0", true, "Bearer not-the-token", std::nullopt, 401},
        WriterCase{"TokenAlone", "127.0.0.1", true, kSecret, std::nullopt, 401},
        WriterCase{"BasicScheme", "127.0.0.1", true, std::string("Basic ") + kSecret, std::nullopt,
                   401},
        WriterCase{"EmptyBearer", "127.0.0.1", true, "Bearer ", std::nullopt, 401},
        // Without a tokens file: open on a developer's loopback, shut everywhere else.
        WriterCase{"LoopbackWithoutTokens", "127.0.0.1", false, "", "loopback", 0},
        WriterCase{"LoopbackSixWithoutTokens", "::1", false, "", "loopback", 0},
        WriterCase{"LocalhostWithoutTokens", "localhost", false, "", "loopback", 0},
        WriterCase{"EveryInterfaceWithoutTokens", "0.0.0.0", false, kBearer, std::nullopt, 403},
        WriterCase{"EverySixInterfaceWithoutTokens", "::", false, "", std::nullopt, 403}),
    [](const testing::TestParamInfo<WriterCase>& info) { return info.param.name; });

// Over the wire: the refusal, the accepted upload, a reload that swaps the token, and no
// trace of a token in the log or the store.
TEST(UploadTokens, PushesNeedTheCurrentTokenAndTheTokenIsNeverKept) {
    hrtest::TempDir dir;
    std::mutex mutex;
    std::vector<std::string> log;
    AdConfigServerOptions options;
    options.port = 0;
    options.storeDir = dir.File("store");
    options.tokensFile = dir.File("tokens");
    options.log = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        log.push_back(line);
    };
    hrtest::WriteFile(options.tokensFile, std::string("ci ") + kSecret + "\n");
    AdConfigServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    EXPECT_EQ(server.WriteRule(), "uploads need one of the 1 tokens in " + options.tokensFile);
    const std::string url = server.BaseUrl() + "api/push-app-data.php";
    const std::string upload = R"({"bundleIdentifier": "com.example.game", "platform": "Apple"})";
    auto push = [&](const std::string& token) {
        std::vector<std::string> headers;
        if (!token.empty()) headers.push_back("Authorization: Bearer " + token);
        return hr::HttpClient::PostForm(url, {{"data", upload}}, 5.0, headers).status;
    };
    EXPECT_EQ(push(""), 401);
    EXPECT_EQ(push("wrong"), 401);
    EXPECT_EQ(push(kSecret), 200);

    hrtest::WriteFile(options.tokensFile, "ci the-next-token-of-ci\n");
    ASSERT_TRUE(server.ReloadTokens(&error)) << error;
    EXPECT_EQ(push(kSecret), 401);
    EXPECT_EQ(push("the-next-token-of-ci"), 200);
    server.Stop();

    for (const std::string& line : log) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        EXPECT_EQ(line.find("the-next-token-of-ci"), std::string::npos) << line;
    }
    // The history names the token; no file of the store holds it.
    const hr::adserver::VersionList history = server.store()->Versions("Apple", "com.example.game");
    ASSERT_EQ(history.versions.size(), 1u);
    EXPECT_EQ(history.versions[0].tokenName, "ci");
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.File("store"))) {
        const std::string stored = hrtest::ReadFile(e.path().string());
        EXPECT_EQ(stored.find(kSecret), std::string::npos) << e.path();
        EXPECT_EQ(stored.find("the-next-token-of-ci"), std::string::npos) << e.path();
    }
}

}  // namespace
