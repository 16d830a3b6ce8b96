// Round trip of the game's configuration fetch: hr::HttpClient::Get against the in-process
// ad-configuration server on loopback (a fresh connection per fetch, as the game makes it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "adserver/AdConfigServer.h"
#include "platform/net/HttpClient.h"

namespace {

const char* const kUpload = R"({
  "bundleIdentifier": "com.tovrin.haulroute", "platform": "Google",
  "adShowMechanism": "Priority", "stopShowingAds": false, "appOpenAd": "Admob",
  "placements": [
    {"name": "Splash", "bannerAd": "Admob", "interstitialAdSequence": ["Admob", "LevelPlay"],
     "failOverInterstitialAd": "Admob", "rewardedVideoAdSequence": ["Admob"],
     "failOverRewardedAd": "Admob", "mrecAd": "Admob", "mrecAdPosition": "Bottom"},
    {"name": "MainMenu", "bannerAd": "Admob", "interstitialAdSequence": ["Admob"]},
    {"name": "Gameplay", "bannerAd": "None", "interstitialAdSequence": ["Admob", "Admob"]}
  ],
  "settings": {"showAppOpenAdAfterEveryInterstitial": false, "retryAfterFailingToLoadAd": true,
               "maxRetryCount": 3, "retryInterval": 2.0},
  "adIds": {"admobAppId": "app", "admobBannerId": "banner", "admobInterstitialId": "inter",
            "admobRewardedVideoId": "rewarded", "admobMrecId": "mrec", "admobAppOpenId": "open"}
})";

void BM_FetchRoundTrip(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "hrbench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    hr::adserver::AdConfigServerOptions options;
    options.port = 0;
    options.storeDir = dir + "/store";
    options.log = [](const std::string&) {};
    hr::adserver::AdConfigServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string base = server.BaseUrl();
    if (!hr::HttpClient::PostForm(base + "api/push-app-data.php", {{"data", kUpload}}, 5.0)
             .Success()) {
        state.SkipWithError("push failed");
        return;
    }
    const std::string url =
        base + "api/fetch-app-data.php?b_id=com.tovrin.haulroute&platform=Google";
    size_t bytes = 0;
    for (auto _ : state) {
        const hr::HttpResponse r = hr::HttpClient::Get(url, 4.0);
        if (!r.Success()) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        bytes += r.body.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    server.Stop();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FetchRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
