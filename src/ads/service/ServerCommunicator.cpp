#include "ads/service/ServerCommunicator.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/HttpClient.h"

namespace TovrinStudio {

namespace {

constexpr const char* kDefaultLinkBase = "http://127.0.0.1:8787/";

// Answers are logged up to this size: a whole configuration, never megabytes of it.
constexpr size_t kLoggedAnswerBytes = 2048;
// A refused upload's error carries this much of the server's answer (why it refused).
constexpr size_t kRefusalAnswerBytes = 500;

// The transport's own error text wins over the status: with no such text, a delivered answer of
// status 404 gives "HTTP 404".
std::string Reason(const hr::HttpResponse& r) {
    if (!r.error.empty()) return r.error;
    if (r.transportOk) return "HTTP " + std::to_string(r.status);
    return "no answer";
}

}  // namespace

std::string ServerCommunicator::LINK_BASE() {
    std::string base = hr::Runtime::Get().settings().Get<std::string>(
        "ServerCommunicator.LINK_BASE", kDefaultLinkBase);
    // Must come before the slash check, because back() on an empty string is undefined.
    if (base.empty()) base = kDefaultLinkBase;
    if (base.back() != '/') base += '/';
    return base;
}

std::string ServerCommunicator::GetNetworkIdsJson(const std::string& bundleId,
                                                  const std::string& platform) {
    const std::string url = LINK_BASE() +
                            "api/fetch-app-data.php?b_id=" + hr::HttpClient::Escape(bundleId) +
                            "&platform=" + hr::HttpClient::Escape(platform);
    const hr::HttpResponse r = hr::HttpClient::Get(url, SERVER_REQUEST_TIME_OUT);
    if (r.timedOut) hr::Log::Info("========== TIME OUT FETCHING JSON ==========");
    // An answer cut short by the deadline is no configuration: it counts as none.
    if (r.timedOut || !r.Success()) {
        hr::Log::Error("ERROR: Couldn't download the json. " + Reason(r));
        return "";
    }
    // An empty body would reach the caller looking just like a failure, so it is logged as one.
    if (r.body.empty()) {
        hr::Log::Error("ERROR: Couldn't download the json. The answer is empty");
        return "";
    }
    hr::Log::Info(hr::ClippedText(r.body, kLoggedAnswerBytes));
    return r.body;
}

std::string ServerCommunicator::SyncAppWithServer(const std::string& appDataJson,
                                                  const std::string& pushToken) {
    std::vector<std::string> headers;
    if (!pushToken.empty()) headers.push_back("Authorization: Bearer " + pushToken);
    const hr::HttpResponse r =
        hr::HttpClient::PostForm(LINK_BASE() + "api/push-app-data.php", {{"data", appDataJson}},
                                 SERVER_PUSH_TIME_OUT, headers);
    if (!r.Success()) {
        std::string error = "the upload of the ad configuration failed: " + Reason(r);
        // The error goes to standard error as well as to the log: escaped here.
        if (!r.body.empty())
            error += "; the server answered: " +
                     hr::PrintableText(hr::ClippedText(r.body, kRefusalAnswerBytes));
        throw std::runtime_error(error);
    }
    hr::Log::Info(hr::ClippedText(r.body, kLoggedAnswerBytes));
    return r.body;
}

}  // namespace TovrinStudio
