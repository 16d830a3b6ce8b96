#include "ads/service/ServerCommunicator.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/HttpClient.h"

namespace TovrinStudio {

namespace {

constexpr const char* kDefaultLinkBase = "http://127.0.0.1:8787/";

// The server's text for the log: control characters other than line feed and tab are written
// as \xNN, so an answer cannot drive the terminal that shows the log.
std::string Printable(const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Reason(const hr::HttpResponse& r) {
    if (!r.error.empty()) return r.error;
    if (r.transportOk) return "HTTP " + std::to_string(r.status);
    return "no answer";
}

}  // namespace

std::string ServerCommunicator::LINK_BASE() {
    std::string base = hr::Runtime::Get().settings().Get<std::string>(
        "ServerCommunicator.LINK_BASE", kDefaultLinkBase);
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
        hr::Log::Error("ERROR: Couldn't download the json. " + Printable(Reason(r)));
        return "";
    }
    if (r.body.empty()) {
        hr::Log::Error("ERROR: Couldn't download the json. The answer is empty");
        return "";
    }
    hr::Log::Info(Printable(r.body));
    return r.body;
}

std::string ServerCommunicator::SyncAppWithServer(const std::string& appDataJson) {
    const hr::HttpResponse r = hr::HttpClient::PostForm(
        LINK_BASE() + "api/push-app-data.php", {{"data", appDataJson}}, SERVER_PUSH_TIME_OUT);
    if (!r.Success())
        throw std::runtime_error("the upload of the ad configuration failed: " + Reason(r));
    hr::Log::Info(Printable(r.body));
    return r.body;
}

}  // namespace TovrinStudio
