#pragma once
// The uniform contract of an ad-network adapter, through which TovrinAds asks any network for
// banners, MRECs, interstitials, rewarded videos and app-open ads. Adapters are plain objects
// owned by TovrinAds.
#include <cstdint>
#include <functional>
#include <string>

#include "ads/service/AdTypes.h"

namespace TovrinStudio {

class AdNetworkBase {
  public:
    AdNetworkBase() = default;
    virtual ~AdNetworkBase() = default;
    AdNetworkBase(const AdNetworkBase&) = delete;
    AdNetworkBase& operator=(const AdNetworkBase&) = delete;

    bool recheckAfterLoadFailed = false;  ///< from settings.retryAfterFailingToLoadAd
    std::int32_t maxRecheckCount = 3;     ///< from settings.maxRetryCount
    float recheckInterval = 1.0f;         ///< seconds; from settings.retryInterval
    /// The reward callback of the rewarded video being shown.
    std::function<void()> OnRewarded;

    /// The adapter's full type name, for log lines ("TovrinStudio.DirectAdsController").
    virtual std::string TypeName() const = 0;

    virtual void Init() = 0;
    virtual void ShowBanner(int id) = 0;
    virtual void ShowBanner(int id, BannerAdSize size, AdPosition position, bool isCollabsible) = 0;
    virtual void HideBanner(int id) = 0;
    virtual void DestroyBanner(int id) = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsInterstitialLoaded() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo() = 0;
    /// `onVideoComplete` (may be empty) runs once the user has earned the reward.
    virtual void ShowRewardedVideo(std::function<void()> onVideoComplete) = 0;
    virtual bool IsRewardedVideoLoaded() = 0;
    virtual bool IsAppOpenAdLoaded() = 0;
    virtual void ShowAppOpenAd() = 0;
    virtual void ShowMREC(AdPosition position) = 0;
    virtual void HideMREC() = 0;
    virtual void DestroyMREC() = 0;
    /// Logs "Recording ad impression for " + the type name.
    virtual void RecordImpression();
};

}  // namespace TovrinStudio
