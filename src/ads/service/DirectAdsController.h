#pragma once
// The adapter of the direct mobile-ads network (configuration value Admob): loads and shows
// banners (one view per banner id), one MREC view, interstitials, rewarded videos and app-open
// ads through the mobile-ads SDK.
//
// Retries: when recheckAfterLoadFailed is set, a failed load or show of a format is tried
// again after recheckInterval seconds of real time, at most maxRecheckCount times in a row;
// the format's counter starts again at 0 once one of its loads succeeds.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/service/AdNetworkBase.h"
#include "platform/sdk/MobileAds.h"

namespace hr {
class Runtime;
}

namespace TovrinStudio {

class DirectAdsController : public AdNetworkBase {
  public:
    DirectAdsController();
    ~DirectAdsController() override;

    std::string bannerId, interstitialId, rewardedVideoId, appOpenAdId, mrecId;
    bool isTestMode = true;  ///< Init replaces every id by the network's test unit
    std::map<int, std::shared_ptr<hr::mobileads::BannerView>> bannerViews;
    std::shared_ptr<hr::mobileads::InterstitialAd> interstitial;
    std::shared_ptr<hr::mobileads::RewardedAd> rewardBasedVideo;
    hr::mobileads::AdSize bannerAdSize = hr::mobileads::AdSize::Banner();
    hr::mobileads::AdPosition bannerAdPosition = hr::mobileads::AdPosition::Top;
    bool allowBannerCollabsible = false;
    std::shared_ptr<hr::mobileads::AppOpenAd> appOpenAd;
    /// The loaded app-open ad is shown only before this moment (real seconds of the run).
    double appOpenExpireTime = 0;
    /// Lifetime of a loaded app-open ad.
    static constexpr std::chrono::hours APP_OPEN_TIMEOUT{4};
    bool isShowingAppOpenAd = false;
    std::shared_ptr<hr::mobileads::BannerView> mrecAdView;
    hr::mobileads::AdPosition mrecAdPosition = hr::mobileads::AdPosition::Top;
    int bannerRecheckCounter = 0, interRecheckCounter = 0, rewardedRecheckCounter = 0,
        appOpenRecheckCounter = 0, mrecRecheckCounter = 0;

    std::string TypeName() const override { return "TovrinStudio.DirectAdsController"; }

    void Init() override;
    void ShowBanner(int id) override;
    void ShowBanner(int id, BannerAdSize size, AdPosition position, bool isCollabsible) override;
    void HideBanner(int id) override;
    void DestroyBanner(int id) override;
    void LoadInterstitial() override;
    void ShowInterstitial() override;
    bool IsInterstitialLoaded() override;
    void LoadRewardedVideo() override;
    void ShowRewardedVideo() override;
    void ShowRewardedVideo(std::function<void()> onVideoComplete) override;
    bool IsRewardedVideoLoaded() override;
    bool IsAppOpenAdLoaded() override;
    void ShowAppOpenAd() override;
    void ShowMREC(AdPosition position) override;
    void HideMREC() override;
    void DestroyMREC() override;

    void LoadAndShowBanner(int id);
    void LoadAppOpenAd();
    void LoadAndShowMREC();

    /// The network's position for one of the service's positions.
    static hr::mobileads::AdPosition NetworkPosition(AdPosition position);
    /// The network's size for one of the service's banner sizes.
    static hr::mobileads::AdSize NetworkSize(BannerAdSize size);

  private:
    void HandleBannerLoaded();
    void HandleBannerFailedToLoad(const hr::mobileads::AdError& error);
    void HandleInterstitialFailedToLoad(const hr::mobileads::AdError& error);
    void HandleInterstitialClosed();
    void HandleRewardedVideoFailedToLoad(const hr::mobileads::AdError& error);
    void HandleRewardBasedVideoClosed();
    void HandleOnAdFullScreenContentFailed(const hr::mobileads::AdError& error);
    void HandleOnAdFullScreenContentClosed();
    void HandleOnAdFullScreenContentOpened();
    void HandleMrecFailedToLoad(const hr::mobileads::AdError& error);
    void HandleMrecLoaded();

    // Event subscriptions of one view (loaded, failed), so they can be detached.
    struct Hooks {
        hr::Subscription a, b;
    };
    void DetachBanner(int id);
    void DetachMrec();

    // Event subscriptions of one full-screen ad.
    struct FullScreenHooks {
        hr::Subscription closed, opened, failed;
    };
    // What the loads of the full-screen formats (interstitial, rewarded, app-open) differ in.
    template <class Ad>
    struct FullScreenFormat {
        std::shared_ptr<Ad> DirectAdsController::*ad;
        FullScreenHooks DirectAdsController::*hooks;
        int DirectAdsController::*recheckCounter;
        std::string DirectAdsController::*adUnitId;
        void (hr::mobileads::MobileAds::*sdkLoad)(const std::string&,
                                                  const hr::mobileads::AdRequest&,
                                                  hr::mobileads::LoadCallback<Ad>);
        void (DirectAdsController::*reload)();
        void (DirectAdsController::*onClosed)();
        void (DirectAdsController::*onFailed)(const hr::mobileads::AdError&);
        void (DirectAdsController::*onOpened)();   ///< null: not listened to
        void (DirectAdsController::*onAdopted)();  ///< after a loaded ad is held; may be null
        const char* failedName;  ///< "<failedName> failed to load an ad with error : ..."
        const char* eventName;   ///< "Unexpected error: <eventName> load event fired ..."
        bool destroyReplaced;    ///< a replaced ad is destroyed, not only unhooked
    };
    /// Drops the hooks of the ad held (and the ad, for destroyReplaced), asks the SDK for a
    /// new one and holds it with its hooks; a failure is tried again by the counter rule.
    template <class Ad>
    void LoadFullScreen(const FullScreenFormat<Ad>& format);
    static void Unhook(hr::mobileads::FullScreenAd& ad, FullScreenHooks& hooks);
    void HandleAppOpenAdLoaded();

    /// The counter rule: true (and one more on the counter) when a retry is due.
    bool CountFailure(int& counter) const;
    /// Runs `action` after recheckInterval seconds of real time, while this adapter lives.
    void Recheck(std::function<void()> action);
    /// A failed load of a full-screen format: `load` again later, when the counter rule allows.
    void RetryLoad(int& counter, void (DirectAdsController::*load)());
    /// Wraps a handler so that it does nothing once this adapter is gone.
    template <class F>
    auto WhileAlive(F f) {
        return [alive = std::weak_ptr<char>(alive_), f = std::move(f)](auto&&... args) mutable {
            if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }
    hr::mobileads::AdRequest BannerRequest() const;

    struct Timer {
        double due;
        std::function<void()> action;
    };

    hr::Runtime& runtime_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    int hook_ = 0;
    std::vector<Timer> timers_;
    std::map<int, Hooks> bannerHooks_;
    std::map<int, hr::mobileads::AdRequest> bannerRequests_;
    Hooks mrecHooks_;
    FullScreenHooks interstitialHooks_, rewardedHooks_, appOpenHooks_;
};

}  // namespace TovrinStudio
