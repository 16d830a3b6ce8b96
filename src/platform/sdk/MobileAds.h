#pragma once
// The mobile-ads SDK of the direct ad network: banner views, interstitial, rewarded and
// app-open ads. Every callback and event arrives on the main thread. Ads and views are shared
// with the SDK only weakly: once the owner drops its pointer nothing of it is called again.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/EnumNames.h"
#include "platform/core/Event.h"

namespace hr {
class Runtime;
}

namespace hr::mobileads {

/// A banner or MREC size in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    bool adaptive = false;  ///< an anchored adaptive banner (full width, height chosen by the SDK)
    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    /// The anchored adaptive banner for `width` in the current orientation.
    static AdSize AnchoredAdaptive(int width) { return {width, width >= 728 ? 90 : 50, true}; }
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

/// The network's own positions on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
/// "top", "bottom", "top-left", ...
const char* AdPositionText(AdPosition position);

}  // namespace hr::mobileads

template <>
struct hr::EnumNames<hr::mobileads::AdPosition> {
    static constexpr std::array<std::string_view, 7> names{
        "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
};

namespace hr::mobileads {

struct AdError {
    std::string message;
    const std::string& ToString() const { return message; }
};

/// A new request, with optional text extras ("collapsible" = "top").
struct AdRequest {
    std::map<std::string, std::string> extras;
};

/// A banner view: once loaded it shows itself at its position.
class BannerView {
  public:
    virtual ~BannerView() = default;
    Signal<> OnBannerAdLoaded;
    Signal<const AdError&> OnBannerAdLoadFailed;
    /// Fetches an ad and displays it.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Frees the view; it shows nothing more.
    virtual void Destroy() = 0;
};

/// The events every full-screen ad raises.
class FullScreenAd {
  public:
    virtual ~FullScreenAd() = default;
    Signal<> OnAdFullScreenContentOpened;
    Signal<> OnAdFullScreenContentClosed;
    Signal<const AdError&> OnAdFullScreenContentFailed;
    /// True when the ad can be shown now.
    virtual bool CanShowAd() const = 0;
    virtual void Destroy() = 0;
};

class InterstitialAd : public FullScreenAd {
  public:
    /// Covers the screen with the ad.
    virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
  public:
    /// Covers the screen with the ad; `onReward` runs when the user has earned the reward.
    virtual void Show(std::function<void()> onReward) = 0;
};

class AppOpenAd : public FullScreenAd {
  public:
    virtual void Show() = 0;
    /// A printable description of the served response.
    virtual std::string GetResponseInfo() const = 0;
};

/// Exactly one of ad and error is present (a misbehaving SDK may give neither).
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class MobileAds {
  public:
    virtual ~MobileAds() = default;

    /// The SDK of the current runtime (the sandbox unless one was installed).
    static MobileAds& Get();
    /// Installs the SDK of the current runtime (call before first use).
    static void Install(std::unique_ptr<MobileAds> sdk);
    /// The default SDK of a runtime: the sandbox.
    static std::unique_ptr<MobileAds> MakeDefault(Runtime& runtime);

    /// Option: raise ad events on the main thread.
    virtual void SetRaiseAdEventsOnMainThread(bool value) = 0;
    /// Option: pause the app while a full-screen ad shows (effective on the Apple platform).
    virtual void SetAppPauseOnFullScreenAd(bool value) = 0;
    /// Starts the SDK; `onComplete` runs once when it is ready.
    virtual void Initialize(std::function<void()> onComplete) = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    LoadCallback<InterstitialAd> onLoaded) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                                LoadCallback<RewardedAd> onLoaded) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                               LoadCallback<AppOpenAd> onLoaded) = 0;
};

}  // namespace hr::mobileads
