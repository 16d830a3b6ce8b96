#pragma once
// The game's main source of full-screen ads: it starts the mediation SDK three seconds after
// launch, keeps one interstitial, one rewarded and one app-open ad loaded (failed loads are
// retried after 2^min(6, n) seconds of game time), shows them when asked and falls back to
// TovrinAds whenever its own ad is not ready. Each return to the foreground shows an app-open
// ad, except right after a full-screen ad (its own, an app-open ad it showed or asked the ad
// service for, or one the ad service showed) or when told to skip. It also drives
// the mediated banner and MREC views and reports every paid impression and click.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ads/PersistentSingleton.h"
#include "platform/core/Event.h"
#include "platform/sdk/MediationSdk.h"

namespace TovrinStudio {

class MediationManager : public PersistentSingleton<MediationManager> {
  public:
    /// Reads the defaults of the settings fields from the "MediationManager" settings.
    MediationManager();

    // --- settings (defaults from the settings; a scene may set them) ------------------------
    std::string MediationSdkKey;  ///< never passed to the SDK, which has its own configuration
    std::string BannerAdUnitId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string AppOpenAdUnitId;
    std::string MRecAdUnitId;
    hr::AdViewPosition bannerPos = hr::AdViewPosition::BottomCenter;
    hr::AdViewPosition mrecPosition = hr::AdViewPosition::BottomLeft;
    std::string RevenueAppId;
    std::string RevenueAppKey;
    std::string RevenueUserId;

    // --- state -----------------------------------------------------------------------------
    /// The callback of the latest ShowRewardedAd call; replaced by the next call.
    std::function<void()> OnRewarded;
    bool isBannerShowing = false;
    bool isMRecShowing = false;
    std::int32_t interstitialRetryAttempt = 0;
    std::int32_t rewardedRetryAttempt = 0;
    /// Ads other than rewarded are suppressed; copied once from TovrinAds::stopShowingAds.
    bool removeAds = false;
    /// The next return to the foreground may show an app-open ad.
    bool canShowAppOpenAd = false;
    bool bannerInitialized = false;
    bool mrecInitialized = false;

    /// Raised after each reward of a mediated rewarded ad (class-wide, per runtime).
    static hr::Signal<>& OnRewardedVideoCompleted();
    /// Raised when the application comes back from the background (not from one of this
    /// manager's own full-screen ads), before the app-open ad of that return is asked for.
    static hr::Signal<>& OnReturnedFromBackground();

    // --- full-screen ads (called by the game) ----------------------------------------------
    /// Shows the mediated interstitial, or asks TovrinAds::ShowInterstitial(Gameplay).
    void ShowInterstitial();
    /// A mediated rewarded ad is ready; the fallback service is not consulted.
    bool IsRewardedVideoLoaded();
    /// Shows the mediated rewarded ad, or asks TovrinAds::ShowRewardedVideo(Gameplay, ...).
    /// `OnComplete` runs once, on the main thread, after the player earned the reward. While a
    /// mediated rewarded ad is up, a further call is ignored: one video, one reward, the first
    /// caller's.
    void ShowRewardedAd(std::function<void()> OnComplete);
    /// Shows an app-open ad now (the resume handler calls it).
    void ShowAppOpenAdIfReady();
    /// The next return to the foreground shows no app-open ad.
    void SkipNextAppOpenAdShowCall();

    // --- banner and MREC views (no game code calls these) ----------------------------------
    void ShowBannerAd();
    void HideBannerAd();
    void ToggleBannerVisibility();
    void DestroyBannerAd();
    void ShowMrecAd();
    void HideMrecAd();
    void ToggleMRecVisibility();
    void DestroyMrecAd();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

  private:
    hr::Routine StartUp();
    hr::Routine FormatRoutine();
    void OnSdkInitialized();

    void InitializeAppOpenAd();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadAppOpenAd();

    void OnRevenuePaid(hr::MediationFormat format, const hr::MediationAdInfo& adInfo);
    void OnClicked(hr::MediationFormat format, const hr::MediationAdInfo& adInfo);
    static double RetryDelaySeconds(std::int32_t attempt);

    // Subscriptions to the SDK's signals; dropped per view on destroy and all when this dies.
    struct Binding {
        hr::MediationFormat format;
        std::function<void()> unsubscribe;
    };
    template <class Sig, class F>
    void Bind(hr::MediationFormat format, Sig hr::MediationFormatEvents::*event, F handler);
    // What one format's usual handlers log and do; a null line is an event not listened to.
    struct FormatHandlers {
        const char* loaded = nullptr;         ///< logged when an ad has loaded
        const char* loadFailed = nullptr;     ///< logged with the error code of a failed load
        const char* displayFailed = nullptr;  ///< logged with the error code; then loads again
        const char* dismissed = nullptr;      ///< logged when the ad is hidden
        std::int32_t MediationManager::*retryAttempt = nullptr;  ///< failed loads in a row
        void (MediationManager::*load)() = nullptr;  ///< loads again: on hiding, after failures
    };
    /// Binds the format's revenue and click reports and the handlers `h` names.
    void BindFormat(hr::MediationFormat format, const FormatHandlers& h);
    void UnbindFormat(hr::MediationFormat format);

    std::vector<Binding> bindings_;
    hr::Subscription sdkInitialized_;
    // The ad service's full-screen shows (a fallback of ours or a direct request of the game).
    hr::Subscription serviceInterstitialShown_, serviceRewardedShown_;
    std::string attributionPlatformName_;
    bool rewardOwed_ = false;       // a mediated rewarded ad is showing and has not paid its reward
    bool rewardedShowing_ = false;  // from its show until it is dismissed or fails to display
};

}  // namespace TovrinStudio
