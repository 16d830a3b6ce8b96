// The cost of the ad configuration's start-up work: parsing and applying the server's answer
// for nine placements (expected well under 1 ms), and writing the upload JSON.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "ads/service/ServerAnswer.h"

namespace {

using namespace TovrinStudio;

// Builds one server answer as JSON text and uses it in both benchmarks, which run in opposite
// directions. The first turns the text into an AdConfiguration on every pass; the second does that
// once, before timing, and then measures turning the configuration back into text. The answer is
// made locally, so fetching it is not part of either figure.
std::string NinePlacementAnswer() {
    nlohmann::json scenes = nlohmann::json::array();
    // A braced list made up of pairs that each start with a string becomes a JSON object, while a
    // list of plain strings, such as the two sequences, becomes an array. Each pass therefore
    // appends one object, and only its name differs.
    for (const char* name : {"Splash", "MainMenu", "LevelSelection", "PlayerSelection", "Gameplay",
                             "Loading", "ExtraScene1", "ExtraScene2", "ExtraScene3"})
        scenes.push_back({{"name", name},
                          {"banner_ad", "Admob"},
                          {"banner_ad_size", "AdaptiveBanner"},
                          {"banner_ad_position", "Bottom"},
                          {"interstitial_sequence", {"Admob", "LevelPlay", "Applovin"}},
                          {"failover_interstitial", "Admob"},
                          {"rewarded_sequence", {"LevelPlay", "Admob"}},
                          {"failover_rewarded", "Admob"},
                          {"mrec_ad", "Admob"},
                          {"mrec_ad_position", "BottomLeft"}});
    nlohmann::json ids = {{"Admob",
                           {{"app_id", "ca-app-pub-1111111111111111~2222222222"},
                            {"ad_unit_banner", "ca-app-pub-1111111111111111/3333333333"},
                            {"ad_unit_interstitial", "ca-app-pub-1111111111111111/4444444444"},
                            {"ad_unit_rewarded", "ca-app-pub-1111111111111111/5555555555"},
                            {"ad_unit_mrec", "ca-app-pub-1111111111111111/6666666666"},
                            {"ad_unit_app_open", "ca-app-pub-1111111111111111/7777777777"}}},
                          {"LevelPlay", {{"app_id", "1a2b3c4d"}, {"ad_unit_banner", "lp-banner"}}},
                          {"Applovin", {{"sdk_key", std::string(86, 'k')}}}};
    return nlohmann::json{{"hide_ads", 0},
                          {"serving_affected_version", "1.5"},
                          {"ad_show_mechanism", "RoundRobin"},
                          {"app_open_ad", "Admob"},
                          {"app_open_after_inter_status", 1},
                          {"scenes", scenes},
                          {"ids", ids}}
        .dump();
}

void BM_ApplyNinePlacementAnswer(benchmark::State& state) {
    const std::string answer = NinePlacementAnswer();
    for (auto _ : state) {
        // A new configuration on each pass keeps one apply from starting on the values left by the
        // last; its construction and destruction are part of the measured time.
        AdConfiguration config;
        const std::string problem = ApplyServerAnswer(answer, "1.5", config);
        benchmark::DoNotOptimize(problem);
        benchmark::DoNotOptimize(config.placements.data());
    }
    // Counts the text once per pass: a 5,000-byte answer applied 200 times would report 1,000,000
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ApplyNinePlacementAnswer)->Unit(benchmark::kMicrosecond);

void BM_GenerateUploadJson(benchmark::State& state) {
    AdConfiguration config;
    ApplyServerAnswer(NinePlacementAnswer(), "1.5", config);
    for (auto _ : state) {
        // Each pass covers both building the JSON tree and printing it with an indent of four
        // spaces.
        std::string text = AppDataJson(config).dump(4);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GenerateUploadJson)->Unit(benchmark::kMicrosecond);

}  // namespace
