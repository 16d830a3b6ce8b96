#pragma once
// The ad mediation SDK: interstitial, rewarded and app-open ads loaded and shown by ad-unit id,
// banner and MREC views at one of nine anchors, and per-format events. Every event arrives on
// the main thread. MediationSdk::Get() is the runtime's SDK (the sandbox unless a test or a
// device build installed another with Runtime::SetService<MediationSdk>).
#include <memory>
#include <string>

#include "platform/core/EnumNames.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace hr {

class Runtime;

enum class MediationFormat { Banner, Interstitial, Rewarded, AppOpen, MRec };
constexpr int kMediationFormatCount = 5;

/// The format label the SDK reports in ad infos: "BANNER", "INTER", "REWARDED", "APPOPEN",
/// "MREC".
const char* MediationFormatLabel(MediationFormat format);

/// Why a load or a display failed. A newer SDK may report codes not listed here.
enum class MediationErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    InvalidAdUnitId = -5603,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    SdkNotInitialized = -5004,
};

/// The code's name ("NoFill"); a code outside the list reads "UnknownError(<number>)".
std::string MediationErrorCodeName(MediationErrorCode code);

struct MediationErrorInfo {
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::string message;
};

/// What the SDK tells about one ad with each of its events.
struct MediationAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  ///< the format label
    std::string networkName;
    std::string placement;  ///< as set for the ad; empty when none
    double revenue = 0;     ///< US dollars for this impression
    /// A text description for logs; carries no identifier.
    std::string ToString() const;
};

struct MediationReward {
    std::string label;
    int amount = 0;
};

/// The nine anchors of a banner or MREC view.
enum class AdViewPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

/// The SDK's configuration once initialised (nothing the game reads).
struct MediationSdkConfiguration {};

/// The events of one format; handlers get the ad-unit id first. Subscriptions stay until
/// unsubscribed.
struct MediationFormatEvents {
    using AdInfoEvent = Signal<const std::string&, const MediationAdInfo&>;
    AdInfoEvent OnAdLoadedEvent;
    Signal<const std::string&, const MediationErrorInfo&> OnAdLoadFailedEvent;
    Signal<const std::string&, const MediationErrorInfo&, const MediationAdInfo&>
        OnAdDisplayFailedEvent;
    AdInfoEvent OnAdDisplayedEvent;
    AdInfoEvent OnAdHiddenEvent;
    Signal<const std::string&, const MediationReward&, const MediationAdInfo&>
        OnAdReceivedRewardEvent;
    AdInfoEvent OnAdRevenuePaidEvent;
    AdInfoEvent OnAdClickedEvent;
};

class MediationSdk {
  public:
    virtual ~MediationSdk() = default;

    /// The current runtime's SDK; the sandbox is installed on first use when none was.
    static MediationSdk& Get();
    /// The default service of a runtime: the sandbox.
    static std::unique_ptr<MediationSdk> MakeDefault(Runtime& runtime);

    /// Raised once when the SDK is ready (after InitializeSdk).
    Signal<const MediationSdkConfiguration&> OnSdkInitializedEvent;
    /// Starts the SDK; OnSdkInitializedEvent follows when it is ready. Later calls do nothing.
    virtual void InitializeSdk() = 0;

    /// The handlers of one format.
    MediationFormatEvents& Events(MediationFormat format) {
        return events_[static_cast<int>(format)];
    }

    // --- full-screen formats: a loaded or load-failed event follows each load --------------
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool IsAppOpenAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowAppOpenAd(const std::string& adUnitId) = 0;

    // --- banner and MREC views: created views load (and refresh) by themselves ---------------
    virtual void CreateBanner(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;
    virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void ShowMRec(const std::string& adUnitId) = 0;
    virtual void HideMRec(const std::string& adUnitId) = 0;
    virtual void DestroyMRec(const std::string& adUnitId) = 0;

  private:
    MediationFormatEvents events_[kMediationFormatCount];
};

}  // namespace hr

template <>
struct hr::EnumNames<hr::MediationErrorCode> {
    using enum MediationErrorCode;
    static constexpr std::array values{
        Unspecified,          NoFill,           AdLoadFailed,
        AdDisplayFailed,      InvalidAdUnitId,  NetworkError,
        NetworkTimeout,       NoNetwork,        FullscreenAdAlreadyShowing,
        FullscreenAdNotReady, SdkNotInitialized};
    static constexpr std::array<std::string_view, values.size()> names{
        "Unspecified",          "NoFill",           "AdLoadFailed",
        "AdDisplayFailed",      "InvalidAdUnitId",  "NetworkError",
        "NetworkTimeout",       "NoNetwork",        "FullscreenAdAlreadyShowing",
        "FullscreenAdNotReady", "SdkNotInitialized"};
};

template <>
struct hr::EnumNames<hr::AdViewPosition> {
    static constexpr std::array<std::string_view, 9> names{
        "TopLeft",     "TopCenter",  "TopRight",     "Centered",   "CenterLeft",
        "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};
};
