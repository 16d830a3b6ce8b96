#pragma once
// The per-application ad configuration: which network serves each format on each screen, in
// which order networks are tried, where banners and MRECs sit and the networks' identifiers.
// The upload JSON (GenerateAppDataJson) and the "TovrinAds" settings section share one shape.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/service/AdTypes.h"

namespace TovrinStudio {

/// One screen's ad layout.
struct Placement {
    PlacementName name = PlacementName::Splash;
    BannerAdNetwork bannerAd = BannerAdNetwork::None;
    BannerAdSize bannerAdSize = BannerAdSize::StandardBanner;
    AdPosition bannerAdPosition = AdPosition::Top;
    bool allowBannerCollabsible = false;  ///< only the settings set it, the server never does
    std::vector<InterstitialAdNetwork> interstitialAdSequence;
    InterstitialAdNetwork failOverInterstitialAd = InterstitialAdNetwork::None;
    std::vector<RewardedVideoAdNetwork> rewardedVideoAdSequence;
    RewardedVideoAdNetwork failOverRewardedAd = RewardedVideoAdNetwork::None;
    MRECAdNetwork mrecAd = MRECAdNetwork::None;
    AdPosition mrecAdPosition = AdPosition::Top;
    friend bool operator==(const Placement&, const Placement&) = default;
};

/// The identifiers the networks issued for this application; empty text: absent.
struct AdIds {
    std::string admobAppId;
    std::string admobAppOpenId;
    std::string admobBannerId;
    std::string admobInterstitialId;
    std::string admobRewardedVideoId;
    std::string admobMrecId;
    std::string levelPlayAppKey;
    std::string levelPlayBannerId;
    std::string levelPlayInterstitialId;
    std::string levelPlayRewardedVideoId;
    std::string levelPlayMrecId;
    std::string applovinSdkKey;
    std::string facebookAppId;
    std::string facebookBannerId;
    std::string facebookInterstitialId;
    std::string facebookRewardedVideoId;
    std::string facebookMrecId;
    std::string chartboostAppId;
    std::string chartboostAppSignature;
    friend bool operator==(const AdIds&, const AdIds&) = default;
};

/// Service-wide options; the last three are copied into every adapter.
struct Settings {
    bool showAppOpenAdAfterEveryInterstitial = false;
    bool retryAfterFailingToLoadAd = false;
    std::int32_t maxRetryCount = 0;
    float retryInterval = 0;  ///< seconds
    friend bool operator==(const Settings&, const Settings&) = default;
};

/// The configuration fields of the service, in upload order.
struct AdConfiguration {
    std::string appName;
    std::string bundleIdentifier;  ///< sent to the server as b_id
    std::string appleId;
    Platform platform = Platform::Google;
    AdShowMechanism adShowMechanism = AdShowMechanism::Priority;
    bool stopShowingAds = false;  ///< no banner, MREC, interstitial or app-open ad while true
    bool useTestAds = true;       ///< adapters load the networks' test ad units
    AppOpenAdNetwork appOpenAd = AppOpenAdNetwork::None;
    std::vector<Placement> placements;
    Settings settings;
    AdIds adIds;
};

/// The upload JSON object of `config`: field names as keys, in field order, enumerations as
/// member names.
nlohmann::ordered_json AppDataJson(const AdConfiguration& config);

/// Reads a configuration written in the upload shape (the "TovrinAds" settings section) over
/// `config`: keys that are present replace their field, absent keys leave it. A value of the
/// wrong kind leaves its field as it was and adds one line to the returned problems.
std::vector<std::string> ReadAppDataJson(const nlohmann::json& json, AdConfiguration& config);

}  // namespace TovrinStudio
