#pragma once
// The ad-placement service: one persistent object that owns the per-application ad
// configuration, fetches the server's configuration at start-up, builds the registry of
// network adapters from it and answers every ad request of the game per placement.
//
// Every placement operation has a PlacementName overload (the first placement of that name)
// and an index overload (the position in `placements`). Call on the main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "ads/PersistentSingleton.h"
#include "ads/PlacementName.h"
#include "ads/service/AdConfiguration.h"
#include "ads/service/AdNetworkBase.h"
#include "platform/core/Event.h"

namespace TovrinStudio {

class TovrinAds : public PersistentSingleton<TovrinAds>, public AdConfiguration {
  public:
    /// The service's own version; not part of the upload.
    static constexpr std::string_view CURRENT_VERSION = "1.5.1";

    /// The configuration's defaults come from the settings section "TovrinAds".
    TovrinAds();
    ~TovrinAds() override;

    // --- run-time state -------------------------------------------------------------------
    /// The registry: at most one adapter per adapter type, in order of first registration.
    std::vector<std::unique_ptr<AdNetworkBase>> adNetworks;
    bool canShowAppOpenAd = false;
    /// Round-robin positions, each shared by all placements.
    int roundRobinInterstitialAdIndex = 0;
    int roundRobinRewardedVideoAdIndex = 0;

    // --- class-wide events (of the current runtime) ----------------------------------------
    /// Raised after an adapter was asked to show an interstitial by ShowInterstitial.
    static hr::Signal<>& OnInterstitialAdShown();
    /// Raised after an adapter was asked to show a rewarded video by ShowRewardedVideo.
    static hr::Signal<>& OnRewardedAdShown();
    /// Never raised by the service; its subscribers are the reward when a caller passes none.
    static hr::Signal<>& OnRewardedVideoComplete();

    // --- banners and MRECs -----------------------------------------------------------------
    void ShowBanner(int sceneIndex);
    void ShowBanner(PlacementName sceneName);
    void HideBanner(int sceneIndex);
    void HideBanner(PlacementName sceneName);
    void DestroyBanner(int sceneIndex);
    void DestroyBanner(PlacementName sceneName);
    void ShowMREC(int placementIndex);
    void ShowMREC(PlacementName placementName);
    void HideMREC(int placementIndex);
    void HideMREC(PlacementName placementName);
    void DestroyMREC(int placementIndex);
    void DestroyMREC(PlacementName placementName);

    // --- full-screen ads -------------------------------------------------------------------
    /// Asks every adapter without a ready interstitial to load one.
    void LoadInterstitial();
    void ShowInterstitial(int sceneIndex);
    void ShowInterstitial(PlacementName sceneName);
    bool IsInterstitialLoaded(int sceneIndex);
    bool IsInterstitialLoaded(PlacementName sceneName);
    /// Asks every adapter without a ready rewarded video to load one.
    void LoadRewardedVideo();
    /// Shown whatever stopShowingAds says. `_onRewarded` (may be empty) runs once the player
    /// earned the reward of the video this call showed, never otherwise.
    void ShowRewardedVideo(int sceneIndex, std::function<void()> _onRewarded);
    void ShowRewardedVideo(PlacementName sceneName, std::function<void()> _onRewarded);
    bool IsRewardedVideoLoaded(int sceneIndex);
    bool IsRewardedVideoLoaded(PlacementName sceneName);
    void ShowAppOpenAd();
    void SkipNextAppOpenAdShowCall();

    // --- the server ------------------------------------------------------------------------
    /// Fetches the server's configuration and applies it over the current one.
    void LoadIdsFromServer();
    /// The upload JSON of the current configuration.
    std::string GenerateAppDataJson() const;
    /// Uploads the current configuration; returns the server's answer. Throws
    /// std::runtime_error when the upload fails. A `pushToken` goes along as the upload's
    /// bearer token.
    std::string SyncApp(const std::string& pushToken = "");

    // --- lookups ---------------------------------------------------------------------------
    AdNetworkBase* FindAppOpenAdNetwork(AppOpenAdNetwork network) const;
    AdNetworkBase* FindBannerAdNetwork(BannerAdNetwork network) const;
    AdNetworkBase* FindInterstitialAdNetwork(InterstitialAdNetwork network) const;
    AdNetworkBase* FindRewardedAdNetwork(RewardedVideoAdNetwork network) const;
    AdNetworkBase* FindMrecNetwork(MRECAdNetwork network) const;
    /// The first adapter of exactly type `type`, or null.
    AdNetworkBase* FindAdnetworkFromNetworksList(const std::type_info& type) const;

    /// True once the start-up has run to its end (whether or not it built adapters).
    bool StartupDone() const { return startupDone_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void CacheAllAdNetworks();
    /// Registers the adapter that serves `network` (of any format), if it has one.
    template <class Network>
    void CacheAdNetwork(Network network);
    void InsertAdNetworkToAdNetworksList(std::unique_ptr<AdNetworkBase> network);
    void AssignIdsToEachNetwork();
    void ApplySettingsToEachNetwork();
    hr::Routine InitializeAdNetworks();

    /// The index of the first placement named `name`, or -1.
    int PlacementIndex(PlacementName name) const;
    /// placements[index], or null (after an error line) for an index out of range.
    const Placement* PlacementAt(int index, std::string_view operation) const;

    hr::Subscription interstitialShownSkip_;
    hr::Subscription rewardedShownSkip_;
    bool startupDone_ = false;
};

}  // namespace TovrinStudio
