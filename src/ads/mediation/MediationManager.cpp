/*
 * Runs the mediated ad formats on top of the SDK's per-format events. StartUp waits, copies the ad
 * switch and initializes the SDK, whose ready event starts FormatRoutine; that binds the handlers
 * of the full-screen formats it allows and requests their first ads. From then on events drive the
 * cycle, a hidden ad requesting its successor. The show calls test readiness and turn to TovrinAds
 * when nothing is ready. They share canShowAppOpenAd with OnApplicationPause, which uses it to
 * tell a real return from the end of an ad. Subscriptions to format events are kept in bindings_
 * for later removal.
 */
#include "ads/mediation/MediationManager.h"

#include <algorithm>

#include "ads/service/TovrinAds.h"
#include "analytics/AttributionAnalytics.h"
#include "analytics/RevenueReportingManager.h"
#include "platform/core/Log.h"
#include "platform/sdk/CloudServices.h"
#include "platform/sdk/RevenueSdk.h"

namespace TovrinStudio {

namespace {

// The SDK starts this long after the manager (game seconds), once the ad service has had time
// to decide whether ads are switched off for the run.
constexpr double kStartDelaySeconds = 3;
// The full-screen formats are prepared this far apart (game seconds).
constexpr double kFormatSpacingSeconds = 1;
// Caps the wait between load attempts at 2^6 = 64 seconds.
constexpr std::int32_t kMaxBackOffExponent = 6;

// The class-wide events, one each per runtime.
struct RewardedVideoCompleted {
    hr::Signal<> signal;
};
// A type of its own because Service looks its object up by type: one shared struct would give both
// events the same signal.
struct ReturnedFromBackground {
    hr::Signal<> signal;
};

hr::MediationSdk& Sdk() {
    return hr::MediationSdk::Get();
}

std::string Setting(const char* key, const char* fallback) {
    return hr::Runtime::Get().settings().Get<std::string>(std::string("MediationManager.") + key,
                                                          fallback);
}

}  // namespace

// Settings are read through Runtime::Get(), so the runtime must exist before this component is
// made. The fields are used later, the ad unit ids at each SDK call and the revenue ids after the
// start delay, so a value assigned in between replaces the default.
MediationManager::MediationManager() {
    MediationSdkKey = Setting("MediationSdkKey", "");
    BannerAdUnitId = Setting("BannerAdUnitId", "");
    InterstitialAdUnitId = Setting("InterstitialAdUnitId", "");
    RewardedAdUnitId = Setting("RewardedAdUnitId", "");
    AppOpenAdUnitId = Setting("AppOpenAdUnitId", "ENTER_APP_OPEN_AD_UNIT_ID_HERE");
    MRecAdUnitId = Setting("MRecAdUnitId", "ENTER_MREC_AD_UNIT_ID_HERE");
    RevenueAppId = Setting("RevenueAppId", "");
    RevenueAppKey = Setting("RevenueAppKey", "");
    RevenueUserId = Setting("RevenueUserId", "");
    attributionPlatformName_ = Setting("attributionPlatformName", "");
}

hr::Signal<>& MediationManager::OnRewardedVideoCompleted() {
    return hr::Runtime::Get().Service<RewardedVideoCompleted>().signal;
}

hr::Signal<>& MediationManager::OnReturnedFromBackground() {
    return hr::Runtime::Get().Service<ReturnedFromBackground>().signal;
}

// Doubles the wait with each failure: attempt 1 gives 2 seconds, attempt 3 gives 8, and attempt 6
// and all later ones give 64. The clamp also keeps the shift in range, however long the run of
// failures; a negative attempt counts as 0 and gives 1 second.
double MediationManager::RetryDelaySeconds(std::int32_t attempt) {
    return static_cast<double>(1 << std::clamp(attempt, 0, kMaxBackOffExponent));
}

// --- start-up -------------------------------------------------------------------------------

void MediationManager::OnEnable() {
    // The return from a full-screen ad of the ad service brings no app-open ad either.
    serviceInterstitialShown_ =
        TovrinAds::OnInterstitialAdShown().Subscribe([this] { SkipNextAppOpenAdShowCall(); });
    serviceRewardedShown_ =
        TovrinAds::OnRewardedAdShown().Subscribe([this] { SkipNextAppOpenAdShowCall(); });
}

// Undoes OnEnable, so switching the component off and on leaves one subscription per signal. The
// SDK bindings are not touched here: they last until OnDestroy, and ad events are still handled
// while the component is disabled.
void MediationManager::OnDisable() {
    TovrinAds::OnInterstitialAdShown().Unsubscribe(serviceInterstitialShown_);
    TovrinAds::OnRewardedAdShown().Unsubscribe(serviceRewardedShown_);
}

void MediationManager::Start() {
    StartRoutine(StartUp());
}

hr::Routine MediationManager::StartUp() {
    co_await hr::WaitForSeconds(kStartDelaySeconds);
    // Read after the wait and not refreshed, so a later change of stopShowingAds does not reach
    // this manager. FormatRoutine depends on the value, which is why it is copied before the SDK
    // is initialized.
    removeAds = TovrinAds::Instance().stopShowingAds;
    hr::MediationSdk& sdk = Sdk();
    // Subscribed before InitializeSdk, so the ready event is not missed even if it is raised
    // during that call.
    sdkInitialized_ = sdk.OnSdkInitializedEvent.Subscribe(
        [this](const hr::MediationSdkConfiguration&) { OnSdkInitialized(); });
    sdk.InitializeSdk();
    RevenueReportingManager::initialize(RevenueAppId, RevenueAppKey);
}

void MediationManager::OnSdkInitialized() {
    hr::Log::Info("Mediation SDK initialized");
    // The formats need waits between them, so they get their own routine; attribution starts
    // without waiting for them.
    StartRoutine(FormatRoutine());
    if (AttributionAnalytics* attribution = AttributionAnalytics::Instance())
        attribution->InitializeAttribution();
}

hr::Routine MediationManager::FormatRoutine() {
    // Rewarded ads are the player's own choice and stay available with ads removed; the other
    // formats are then neither bound nor loaded. Otherwise app-open, interstitial and rewarded
    // follow at 0, 1 and 2 seconds of game time from the start of this routine.
    if (removeAds) {
        InitializeRewardedAds();
        co_return;
    }
    InitializeAppOpenAd();
    co_await hr::WaitForSeconds(kFormatSpacingSeconds);
    InitializeInterstitialAds();
    co_await hr::WaitForSeconds(kFormatSpacingSeconds);
    InitializeRewardedAds();
}

void MediationManager::OnDestroy() {
    // The stored closures are run before the list is cleared, since clearing alone would leave
    // handlers in the SDK that point at a destroyed object.
    for (Binding& b : bindings_)
        b.unsubscribe();
    bindings_.clear();
    // FindService may find no SDK, in which case there is nothing left to unsubscribe from.
    if (hr::MediationSdk* sdk = runtime().FindService<hr::MediationSdk>())
        sdk->OnSdkInitializedEvent.Unsubscribe(sdkInitialized_);
}

// Handlers capture this object; OnDestroy drops every one of them.
template <class Sig, class F>
void MediationManager::Bind(hr::MediationFormat format, Sig hr::MediationFormatEvents::*event,
                            F handler) {
    Sig& signal = Sdk().Events(format).*event;
    const hr::Subscription s = signal.Subscribe(std::move(handler));
    // The closure holds the SDK's signal by reference, so it has to run while the object that owns
    // the signal still exists. The format is stored beside it for UnbindFormat to select by.
    bindings_.push_back({format, [&signal, s] { signal.Unsubscribe(s); }});
}

void MediationManager::BindFormat(hr::MediationFormat format, const FormatHandlers& h) {
    using E = hr::MediationFormatEvents;
    using hr::MediationAdInfo;
    using hr::MediationErrorInfo;
    // The handlers copy `h`, because callers pass a temporary that is gone when the event arrives.
    // Its text pointers are copied as they are, so they must point to strings that live on, as
    // literals do.
    if (h.loaded)
        Bind(format, &E::OnAdLoadedEvent, [this, h](const std::string&, const MediationAdInfo&) {
            hr::Log::Info(h.loaded);
            // A successful load ends the run of failures, so the next failure starts again at 2
            // seconds.
            if (h.retryAttempt) this->*h.retryAttempt = 0;
        });
    if (h.loadFailed)
        Bind(format, &E::OnAdLoadFailedEvent,
             [this, h](const std::string&, const MediationErrorInfo& e) {
                 double delay = 0;
                 // The counter goes up before the delay is computed: the first failure waits 2
                 // seconds, the second 4. A format without a counter has its failure logged and is
                 // not retried here.
                 if (h.retryAttempt) delay = RetryDelaySeconds(++(this->*h.retryAttempt));
                 hr::Log::Error(h.loadFailed + hr::MediationErrorCodeName(e.code));
                 if (h.retryAttempt && h.load) Invoke([this, h] { (this->*h.load)(); }, delay);
             });
    if (h.displayFailed)
        Bind(format, &E::OnAdDisplayFailedEvent,
             [this, h](const std::string&, const MediationErrorInfo& e, const MediationAdInfo&) {
                 hr::Log::Error(h.displayFailed + hr::MediationErrorCodeName(e.code));
                 // A failed display requests a new ad at once; the growing delay applies to failed
                 // loads only.
                 if (h.load) (this->*h.load)();
             });
    // Hiding is the moment an ad is used up, so the next one is requested here to be ready for the
    // following show call.
    if (h.load)
        Bind(format, &E::OnAdHiddenEvent, [this, h](const std::string&, const MediationAdInfo&) {
            if (h.dismissed) hr::Log::Info(h.dismissed);
            (this->*h.load)();
        });
    Bind(format, &E::OnAdRevenuePaidEvent,
         [this, format](const std::string&, const MediationAdInfo& info) {
             OnRevenuePaid(format, info);
         });
    Bind(format, &E::OnAdClickedEvent,
         [this, format](const std::string&, const MediationAdInfo& info) {
             OnClicked(format, info);
         });
}

void MediationManager::UnbindFormat(hr::MediationFormat format) {
    // std::erase_if applies the predicate once to each element, so each matching closure runs
    // exactly once before its entry is removed. Without this step, creating a destroyed view again
    // would bind a second set of handlers and report its revenue and clicks twice.
    std::erase_if(bindings_, [format](Binding& b) {
        if (b.format != format) return false;
        b.unsubscribe();
        return true;
    });
}

// --- interstitial ---------------------------------------------------------------------------

void MediationManager::InitializeInterstitialAds() {
    BindFormat(hr::MediationFormat::Interstitial,
               {.loaded = "Interstitial Ad loaded",
                .loadFailed = "Interstitial failed to load with error code: ",
                .displayFailed = "Interstitial failed to display with error code: ",
                .dismissed = "Interstitial dismissed",
                .retryAttempt = &MediationManager::interstitialRetryAttempt,
                .load = &MediationManager::LoadInterstitial});
    // Requested after binding, so the outcome of the very first load already reaches the handlers.
    LoadInterstitial();
}

void MediationManager::LoadInterstitial() {
    Sdk().LoadInterstitial(InterstitialAdUnitId);
}

void MediationManager::ShowInterstitial() {
    if (removeAds) return;
    if (!Sdk().IsInterstitialReady(InterstitialAdUnitId)) {
        hr::Log::Info("Interstitial Ad not ready!");
        // The app-open flag is not changed on this path. If the service does show an ad, its
        // signal calls SkipNextAppOpenAdShowCall; if it shows none, the next resume is not
        // affected.
        TovrinAds::Instance().ShowInterstitial(PlacementName::Gameplay);
        return;
    }
    hr::Log::Info("Showing Interstital Ad...");
    Sdk().ShowInterstitial(InterstitialAdUnitId);
    // Closing the ad brings a resume; with the flag down, OnApplicationPause only raises it again
    // instead of showing an app-open ad.
    canShowAppOpenAd = false;
}

// --- rewarded -------------------------------------------------------------------------------

void MediationManager::InitializeRewardedAds() {
    using E = hr::MediationFormatEvents;
    constexpr hr::MediationFormat F = hr::MediationFormat::Rewarded;
    // A display that failed owes no reward.
    Bind(F, &E::OnAdDisplayFailedEvent,
         [this](const std::string&, const hr::MediationErrorInfo&, const hr::MediationAdInfo&) {
             rewardOwed_ = false;
             rewardedShowing_ = false;
         });
    // Only the showing flag falls here. rewardOwed_ stays as it is, so a reward reported after the
    // ad was dismissed is still paid.
    Bind(F, &E::OnAdHiddenEvent,
         [this](const std::string&, const hr::MediationAdInfo&) { rewardedShowing_ = false; });
    BindFormat(F, {.loaded = "Rewarded ad loaded",
                   .loadFailed = "Rewarded ad failed to load with error code: ",
                   .displayFailed = "Rewarded ad failed to display with error code: ",
                   .dismissed = "Rewarded ad dismissed",
                   .retryAttempt = &MediationManager::rewardedRetryAttempt,
                   .load = &MediationManager::LoadRewardedAd});
    Bind(F, &E::OnAdDisplayedEvent, [](const std::string&, const hr::MediationAdInfo&) {
        hr::Log::Info("Rewarded ad displayed");
    });
    Bind(F, &E::OnAdReceivedRewardEvent,
         [this](const std::string&, const hr::MediationReward&, const hr::MediationAdInfo&) {
             // The callback pays once per shown ad, even if the SDK reports the reward twice.
             if (rewardOwed_ && OnRewarded) {
                 rewardOwed_ = false;
                 // The local copy keeps the running function alive if OnRewarded is assigned a new
                 // callback meanwhile. Guard keeps a failing callback from stopping the steps
                 // below.
                 const std::function<void()> reward = OnRewarded;
                 runtime().Guard(this, "", reward);
             }
             rewardOwed_ = false;
             // Outside the test above, so the signal is raised for each reward report, including
             // one that finds no callback to pay.
             const hr::Signal<>& completed = OnRewardedVideoCompleted();
             if (!completed.Empty()) completed.Invoke();
             hr::Log::Info("Rewarded ad received reward");
         });
    LoadRewardedAd();
}

void MediationManager::LoadRewardedAd() {
    Sdk().LoadRewardedAd(RewardedAdUnitId);
}

bool MediationManager::IsRewardedVideoLoaded() {
    return Sdk().IsRewardedAdReady(RewardedAdUnitId);
}

void MediationManager::ShowRewardedAd(std::function<void()> OnComplete) {
    if (rewardedShowing_) {
        // A second press in the frame the video starts: the ad on screen pays its own caller.
        hr::Log::Info("Rewarded ad is showing already");
        return;
    }
    // Copied rather than moved, because the fallback below still needs the callback.
    OnRewarded = OnComplete;
    if (!Sdk().IsRewardedAdReady(RewardedAdUnitId)) {
        // The callback now belongs to the ad service. With nothing owed here, a late reward event
        // of an earlier mediated ad cannot run it as well.
        rewardOwed_ = false;
        hr::Log::Info("Rewarded Ad not ready");
        TovrinAds::Instance().ShowRewardedVideo(PlacementName::Gameplay, std::move(OnComplete));
        return;
    }
    // Both flags are set before the show call, so a display failure raised during that call clears
    // them and is not overwritten afterwards.
    rewardOwed_ = true;
    rewardedShowing_ = true;
    Sdk().ShowRewardedAd(RewardedAdUnitId);
    canShowAppOpenAd = false;
}

// --- app-open -------------------------------------------------------------------------------

void MediationManager::InitializeAppOpenAd() {
    // Only the reload is named, so the next ad is requested when one is hidden. Failed loads have
    // no handler in this format; ShowAppOpenAdIfReady requests a load whenever it finds no ad
    // ready.
    BindFormat(hr::MediationFormat::AppOpen, {.load = &MediationManager::LoadAppOpenAd});
    LoadAppOpenAd();
}

void MediationManager::LoadAppOpenAd() {
    Sdk().LoadAppOpenAd(AppOpenAdUnitId);
}

void MediationManager::ShowAppOpenAdIfReady() {
    // Returns without lowering canShowAppOpenAd, so with ads removed the resumes that follow can
    // still raise OnReturnedFromBackground.
    if (removeAds) return;
    if (Sdk().IsAppOpenAdReady(AppOpenAdUnitId)) {
        Sdk().ShowAppOpenAd(AppOpenAdUnitId);
    } else {
        TovrinAds::Instance().ShowAppOpenAd();
        // The service covers this return, while the new load is meant for a later one.
        LoadAppOpenAd();
    }
    canShowAppOpenAd = false;
}

void MediationManager::SkipNextAppOpenAdShowCall() {
    canShowAppOpenAd = false;
}

void MediationManager::OnApplicationPause(bool paused) {
    hr::Log::Info(std::string("Application Pause Status = ") + (paused ? "True" : "False"));
    if (paused) return;
    // The flag starts false, so the first resume only raises it. The second finds it up, raises
    // the signal and asks for an ad, which lowers it; the resume that follows raises it once more.
    if (canShowAppOpenAd) {
        const hr::Signal<>& returned = OnReturnedFromBackground();
        if (!returned.Empty()) returned.Invoke();
        // The app-open ad shown now (or asked of the ad service) is one of this manager's own
        // full-screen ads: the resume that follows it must not bring another.
        ShowAppOpenAdIfReady();
        return;
    }
    canShowAppOpenAd = true;
}

// --- banner and MREC ------------------------------------------------------------------------

void MediationManager::InitializeBannerAds() {
    // No reload or counter is given, so hiding the view requests nothing and a failed load is just
    // logged. Binding comes before CreateBanner so that events of the new view find their
    // handlers.
    BindFormat(
        hr::MediationFormat::Banner,
        {.loaded = "Banner ad loaded", .loadFailed = "Banner ad failed to load with error code: "});
    Sdk().CreateBanner(BannerAdUnitId, bannerPos);
    Sdk().SetBannerBackgroundColor(BannerAdUnitId, hr::Color{0, 0, 0, 1});
    bannerInitialized = true;
}

void MediationManager::InitializeMRecAds() {
    BindFormat(
        hr::MediationFormat::MRec,
        {.loaded = "MRec ad loaded", .loadFailed = "MRec ad failed to load with error code: "});
    Sdk().CreateMRec(MRecAdUnitId, mrecPosition);
    mrecInitialized = true;
}

void MediationManager::ShowBannerAd() {
    if (removeAds) return;
    if (bannerInitialized)
        Sdk().ShowBanner(BannerAdUnitId);
    else
        InitializeBannerAds();
    isBannerShowing = true;
}

void MediationManager::HideBannerAd() {
    if (!isBannerShowing) return;
    Sdk().HideBanner(BannerAdUnitId);
    // The view and its handlers are kept, so ShowBannerAd can bring it back without creating it
    // again.
    isBannerShowing = false;
}

void MediationManager::ToggleBannerVisibility() {
    if (isBannerShowing)
        Sdk().HideBanner(BannerAdUnitId);
    else
        Sdk().ShowBanner(BannerAdUnitId);
    isBannerShowing = !isBannerShowing;
}

void MediationManager::DestroyBannerAd() {
    if (!isBannerShowing) return;
    // With this flag down and the handlers dropped, the next ShowBannerAd creates and binds the
    // view from scratch.
    bannerInitialized = false;
    UnbindFormat(hr::MediationFormat::Banner);
    Sdk().DestroyBanner(BannerAdUnitId);
    isBannerShowing = false;
}

void MediationManager::ShowMrecAd() {
    if (removeAds) return;
    if (mrecInitialized)
        Sdk().ShowMRec(MRecAdUnitId);
    else
        InitializeMRecAds();
    isMRecShowing = true;
}

void MediationManager::HideMrecAd() {
    Sdk().HideMRec(MRecAdUnitId);
    isMRecShowing = false;
}

void MediationManager::ToggleMRecVisibility() {
    if (isMRecShowing)
        Sdk().HideMRec(MRecAdUnitId);
    else
        Sdk().ShowMRec(MRecAdUnitId);
    isMRecShowing = !isMRecShowing;
}

void MediationManager::DestroyMrecAd() {
    // Resets the same state as DestroyBannerAd, but without first testing whether the view is
    // showing.
    mrecInitialized = false;
    UnbindFormat(hr::MediationFormat::MRec);
    Sdk().DestroyMRec(MRecAdUnitId);
    isMRecShowing = false;
}

// --- revenue and clicks ---------------------------------------------------------------------

void MediationManager::OnRevenuePaid(hr::MediationFormat format,
                                     const hr::MediationAdInfo& adInfo) {
    // The switch only chooses the log line; the reports after it do not depend on it.
    switch (format) {
        case hr::MediationFormat::AppOpen:
            hr::Log::Info("AppOpen Ad revenue paid" + adInfo.ToString());
            break;
        case hr::MediationFormat::Interstitial:
            hr::Log::Info("Interstitial revenue paid" + adInfo.ToString());
            break;
        case hr::MediationFormat::Rewarded:
            hr::Log::Info("Rewarded ad revenue paid");
            break;
        case hr::MediationFormat::Banner:
            hr::Log::Info("Banner ad revenue paid" + adInfo.ToString());
            break;
        case hr::MediationFormat::MRec:
            hr::Log::Info("MRec ad revenue paid" + adInfo.ToString());
            break;
    }
    // Each receiver is told on its own: one that fails does not keep the others from hearing.
    if (AttributionAnalytics* attribution = AttributionAnalytics::Instance())
        runtime().Guard(this, "", [&] {
            // Only this receiver gets the revenue multiplied by 1000: a revenue of 0.002 arrives
            // as 2. The two reports below pass it on unscaled.
            attribution->TrackAdImpression("max", adInfo.networkName, adInfo.adFormat,
                                           adInfo.adUnitIdentifier, adInfo.placement,
                                           adInfo.revenue * 1000, "USD", true);
        });
    runtime().Guard(this, "", [&] {
        hr::RevenueReport report(attributionPlatformName_, RevenueUserId);
        report.adInfo = adInfo;
        hr::RevenueSdk::Get().TrackAdRevenue(report);
    });
    const bool fullScreen = format == hr::MediationFormat::AppOpen ||
                            format == hr::MediationFormat::Interstitial ||
                            format == hr::MediationFormat::Rewarded;
    // Banner and MREC impressions end here: they reach attribution and the revenue SDK but log no
    // ad_impression event.
    if (!fullScreen) return;
    runtime().Guard(this, "", [&] {
        hr::CloudServices::Get().LogEvent("ad_impression",
                                          {{"ad_platform", "AppLovin"},
                                           {"ad_source", adInfo.networkName},
                                           {"ad_unit_name", adInfo.adUnitIdentifier},
                                           {"ad_format", adInfo.adFormat},
                                           {"value", adInfo.revenue},
                                           {"currency", "USD"}});
    });
}

void MediationManager::OnClicked(hr::MediationFormat format, const hr::MediationAdInfo& adInfo) {
    // Stays null for app-open and interstitial, whose clicks are not logged but are still reported
    // to attribution.
    const char* line = nullptr;
    std::string adUnit = adInfo.adUnitIdentifier;
    switch (format) {
        case hr::MediationFormat::Rewarded:
            line = "Rewarded ad clicked";
            // Rewarded clicks are reported under their placement, the other formats under the ad
            // unit identifier.
            adUnit = adInfo.placement;
            break;
        case hr::MediationFormat::Banner:
            line = "Banner ad clicked";
            break;
        case hr::MediationFormat::MRec:
            line = "MRec ad clicked";
            break;
        default:
            break;
    }
    if (line) hr::Log::Info(line);
    if (AttributionAnalytics* attribution = AttributionAnalytics::Instance())
        attribution->TrackAdClick("max", adInfo.networkName, adInfo.adFormat, adUnit);
}

}  // namespace TovrinStudio
