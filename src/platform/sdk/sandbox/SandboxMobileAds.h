#pragma once
// The sandbox of the mobile-ads SDK: banner and MREC views with their size, position,
// visibility and request extras; interstitial, rewarded and app-open loads that fill or fail
// after a delay; full-screen ads that cover the game through SandboxAdScreen. It never
// contacts a network.
//
// Settings, per format ("interstitial", "rewarded", "appOpen", "banner", "mrec"):
//   sandbox.mobileAds.<format>.fill         bool, the outcome once `outcomes` is used up
//   sandbox.mobileAds.<format>.loadSeconds  real seconds from a load request to its outcome
//   sandbox.mobileAds.<format>.outcomes     optional list of "fill" / "fail", played in order
// A banner view of the medium-rectangle size (300 x 250) loads as "mrec", any other as "banner".
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sdk/MobileAds.h"

namespace hr {
class Runtime;
}

namespace hr::mobileads {

/// What a banner view of the sandbox is, for tests and the automation dump.
struct SandboxBannerState {
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool loaded = false;                        ///< an ad arrived (the view shows it while visible)
    bool visible = true;                        ///< shown, not hidden
    int loadRequests = 0;                       ///< LoadAd calls so far
    std::map<std::string, std::string> extras;  ///< of the latest request
};

class SandboxMobileAds : public MobileAds {
  public:
    explicit SandboxMobileAds(Runtime& runtime);
    ~SandboxMobileAds() override;

    /// The sandbox of the current runtime, or null when another SDK is installed.
    static SandboxMobileAds* Current();

    void SetRaiseAdEventsOnMainThread(bool value) override { raiseOnMainThread_ = value; }
    void SetAppPauseOnFullScreenAd(bool value) override { pauseOnFullScreen_ = value; }
    void Initialize(std::function<void()> onComplete) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                            LoadCallback<InterstitialAd> onLoaded) override;
    void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                        LoadCallback<RewardedAd> onLoaded) override;
    void LoadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                       LoadCallback<AppOpenAd> onLoaded) override;

    // --- inspection ------------------------------------------------------------------------
    bool RaiseAdEventsOnMainThread() const { return raiseOnMainThread_; }
    bool AppPauseOnFullScreenAd() const { return pauseOnFullScreen_; }
    int InitializeCalls() const { return initializeCalls_; }
    /// The views not destroyed, oldest first.
    std::vector<SandboxBannerState> Banners() const;
    /// Every full-screen load request so far as "<format> <ad unit>", oldest first.
    const std::vector<std::string>& FullScreenRequests() const { return requests_; }
    /// The JSON the automation `dump` shows under "mobileAds".
    nlohmann::json Dump() const;

    // --- used by the sandbox's views and ads -----------------------------------------------
    /// True when the next load of `format` fills (plays `outcomes` first, then `fill`).
    bool NextOutcome(const std::string& format);
    double LoadSeconds(const std::string& format) const;
    /// Runs `call` on the main thread after `seconds` of real time.
    void After(double seconds, std::function<void()> call);
    Runtime& runtime() { return runtime_; }

    class View;

  private:
    template <class Ad, class Impl>
    void Load(const std::string& format, const std::string& adUnitId, LoadCallback<Ad> onLoaded);

    struct Timer {
        double due;
        std::function<void()> call;
    };

    Runtime& runtime_;
    int hook_ = 0;
    bool raiseOnMainThread_ = false;
    bool pauseOnFullScreen_ = false;
    int initializeCalls_ = 0;
    std::vector<Timer> timers_;
    std::map<std::string, size_t> outcomeIndex_;
    std::vector<std::weak_ptr<View>> views_;
    std::vector<std::string> requests_;
};

}  // namespace hr::mobileads
