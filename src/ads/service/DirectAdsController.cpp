/*
 * Two load paths run over the SDK here: banner-like views, kept with their event hooks, and
 * full-screen ads, which share LoadFullScreen through a descriptor of member pointers. A show call
 * uses what is held and otherwise starts a load. Failures pass through CountFailure into timers_,
 * which a hook checks in the input phase of the frame. In test mode Init replaces the ad unit ids,
 * so a load started before it uses the earlier ones.
 */
#include "ads/service/DirectAdsController.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

namespace TovrinStudio {

namespace ma = hr::mobileads;
using D = DirectAdsController;
using hr::Log;

namespace {
ma::MobileAds& Sdk() {
    return ma::MobileAds::Get();
}
// Timer due times and the app-open expiry are both taken from this clock, the same one the frame
// hook reads, so they can be compared.
double Now() {
    return hr::Runtime::Get().clock().realTime;
}
// The network's public test ad unit of a format, a deployment setting.
std::string TestUnit(const char* key) {
    return hr::Runtime::Get().settings().Get<std::string>(std::string("DirectAdsController.") + key,
                                                          "");
}
}  // namespace

DirectAdsController::DirectAdsController() : runtime_(hr::Runtime::Get()) {
    hook_ = runtime_.AddHook(hr::FramePhase::Input, [this](double) {
        const double now = runtime_.clock().realTime;
        // Due timers are moved out of timers_ before any is posted, so an action that calls
        // Recheck adds to a list nobody is walking.
        std::vector<Timer> due;
        std::erase_if(timers_, [&](Timer& t) {
            // The tolerance absorbs rounding: a timer due at 15.0 still fires at 14.9999999999
            // instead of waiting one more frame.
            if (t.due > now + 1e-9) return false;
            due.push_back(std::move(t));
            return true;
        });
        // A posted action may run after this object is destroyed, hence the WhileAlive wrapper.
        for (Timer& t : due)
            runtime_.Post(WhileAlive(std::move(t.action)));
    });
}

DirectAdsController::~DirectAdsController() {
    // The hook's lambda holds a raw this, so it has to be removed before the object goes.
    runtime_.RemoveHook(hook_);
    for (auto& [id, view] : bannerViews)
        view->Destroy();
    if (mrecAdView) mrecAdView->Destroy();
    if (interstitial) interstitial->Destroy();
    if (appOpenAd) appOpenAd->Destroy();
    if (rewardBasedVideo) rewardBasedVideo->Destroy();
}

ma::AdPosition DirectAdsController::NetworkPosition(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return ma::AdPosition::Top;
        case AdPosition::TopLeft:
            return ma::AdPosition::TopLeft;
        case AdPosition::TopRight:
            return ma::AdPosition::TopRight;
        case AdPosition::Bottom:
            return ma::AdPosition::Bottom;
        case AdPosition::BottomLeft:
            return ma::AdPosition::BottomLeft;
        case AdPosition::BottomRight:
            return ma::AdPosition::BottomRight;
    }
    // Reached for a value that no case names, such as one cast from a number.
    return ma::AdPosition::Top;
}

// The adaptive size is computed from the screen width read at this call. LargeBanner gets the same
// medium rectangle that LoadAndShowMREC uses.
ma::AdSize DirectAdsController::NetworkSize(BannerAdSize size) {
    switch (size) {
        case BannerAdSize::StandardBanner:
            return ma::AdSize::Banner();
        case BannerAdSize::AdaptiveBanner:
            return ma::AdSize::AnchoredAdaptive(hr::Device::ScreenWidth());
        case BannerAdSize::LargeBanner:
            return ma::AdSize::MediumRectangle();
    }
    return ma::AdSize::Banner();
}

// With maxRecheckCount at 3, failures that find the counter at 0, 1 and 2 return true; the next
// finds 3 and is refused. The counter then stays at 3, so later failures are refused too until a
// load succeeds and sets it to 0.
bool DirectAdsController::CountFailure(int& counter) const {
    if (!recheckAfterLoadFailed || counter >= maxRecheckCount) return false;
    ++counter;
    return true;
}

// A negative recheckInterval counts as 0. Even then the action waits for the frame hook and does
// not run inside this call, so a load that fails at once cannot recurse.
void DirectAdsController::Recheck(std::function<void()> action) {
    timers_.push_back({Now() + std::max(0.0f, recheckInterval), std::move(action)});
}

// Serves failed loads and failed presentations alike, so both draw on the same counter of a
// format.
void DirectAdsController::RetryLoad(int& counter, void (DirectAdsController::*load)()) {
    if (CountFailure(counter)) Recheck([this, load] { (this->*load)(); });
}

void DirectAdsController::Init() {
    Log::Info("DirectAdsController Init() Called!");
    // The ids must be replaced before Initialize, because its callback starts the first loads and
    // these read them.
    if (isTestMode) {
        bannerId = TestUnit("testBannerId");
        interstitialId = TestUnit("testInterstitialId");
        rewardedVideoId = TestUnit("testRewardedVideoId");
        appOpenAdId = TestUnit("testAppOpenAdId");
        // The MREC is created as a banner view too, so it takes the banner test unit.
        mrecId = TestUnit("testBannerId");
    }
    Sdk().SetAppPauseOnFullScreenAd(true);
    // The handlers change counters, maps and held ads without a lock, so they depend on events
    // arriving on the main thread.
    Sdk().SetRaiseAdEventsOnMainThread(true);
    // App-open and interstitial ads are loaded ahead here. A rewarded video is first requested by
    // LoadRewardedVideo or by a show call that finds none ready.
    Sdk().Initialize(WhileAlive([this] {
        Log::Info("ADMOB INITIALIZATION SUCCESS...");
        LoadAppOpenAd();
        LoadInterstitial();
    }));
}

// --- banners ----------------------------------------------------------------------------------

void DirectAdsController::ShowBanner(int id, BannerAdSize size, AdPosition position,
                                     bool isCollabsible) {
    // These three members are shared by all banner ids: a later ShowBanner(id) for an id without a
    // view is created with the values last stored here. Unlike that overload, this one reloads
    // even when the id already has a view.
    bannerAdSize = NetworkSize(size);
    bannerAdPosition = NetworkPosition(position);
    allowBannerCollabsible = isCollabsible;
    LoadAndShowBanner(id);
}

void DirectAdsController::ShowBanner(int id) {
    if (auto it = bannerViews.find(id); it != bannerViews.end())
        it->second->Show();
    else
        LoadAndShowBanner(id);
}

ma::AdRequest DirectAdsController::BannerRequest() const {
    ma::AdRequest request;
    // The extra names the edge a collapsible banner belongs to, so it has to agree with the
    // position: TopLeft gives "top", BottomRight gives "bottom".
    if (!allowBannerCollabsible) return request;
    switch (bannerAdPosition) {
        case ma::AdPosition::Top:
        case ma::AdPosition::TopLeft:
        case ma::AdPosition::TopRight:
            request.extras["collapsible"] = "top";
            break;
        case ma::AdPosition::Bottom:
        case ma::AdPosition::BottomLeft:
        case ma::AdPosition::BottomRight:
            request.extras["collapsible"] = "bottom";
            break;
        // The centre touches neither edge, so the request goes out without the extra, as for an
        // ordinary banner.
        case ma::AdPosition::Center:
            break;
    }
    return request;
}

// Takes one id out of the three maps that share it as key; an unknown id does nothing.
// Unsubscribing before Destroy keeps the dropped view from reaching the handlers again.
void DirectAdsController::DetachBanner(int id) {
    auto it = bannerViews.find(id);
    if (it == bannerViews.end()) return;
    // This is a reference into bannerHooks_, so that entry may be erased only after its last use
    // below.
    const Hooks& h = bannerHooks_[id];
    it->second->OnBannerAdLoaded.Unsubscribe(h.a);
    it->second->OnBannerAdLoadFailed.Unsubscribe(h.b);
    it->second->Destroy();
    bannerViews.erase(it);
    bannerHooks_.erase(id);
    bannerRequests_.erase(id);
}

void DirectAdsController::LoadAndShowBanner(int id) {
    // The view held under this id goes first; overwriting the map entry alone would lose it
    // without a Destroy.
    DetachBanner(id);
    std::shared_ptr<ma::BannerView> view =
        Sdk().CreateBannerView(bannerId, bannerAdSize, bannerAdPosition);
    Hooks h;
    h.a = view->OnBannerAdLoaded.Subscribe(WhileAlive([this] {
        // One counter serves all banner ids, so a success of one id renews the retries of the
        // others.
        bannerRecheckCounter = 0;
        HandleBannerLoaded();
    }));
    // The view's own event holds the handler, so capturing a shared pointer there would form a
    // cycle and keep the view alive.
    std::weak_ptr<ma::BannerView> weak = view;
    h.b =
        view->OnBannerAdLoadFailed.Subscribe(WhileAlive([this, id, weak](const ma::AdError& error) {
            HandleBannerFailedToLoad(error);
            if (!CountFailure(bannerRecheckCounter)) return;
            // While the timer waits, the id may be destroyed or given a new view. Comparing with
            // the weak pointer limits the retry to the view that failed.
            Recheck([this, id, weak] {
                auto it = bannerViews.find(id);
                if (it != bannerViews.end() && it->second == weak.lock())
                    it->second->LoadAd(bannerRequests_[id]);
            });
        }));
    const ma::AdRequest request = BannerRequest();
    // The maps are filled before LoadAd, so a handler called during it finds its entries. Keeping
    // the request makes a retry send the same extras even if the shared banner settings have
    // changed since.
    bannerViews[id] = view;
    bannerHooks_[id] = h;
    bannerRequests_[id] = request;
    view->LoadAd(request);
}

void DirectAdsController::HideBanner(int id) {
    if (auto it = bannerViews.find(id); it != bannerViews.end()) it->second->Hide();
}

void DirectAdsController::DestroyBanner(int id) {
    DetachBanner(id);
}

void DirectAdsController::HandleBannerLoaded() {
    Log::Info("Banner Loaded event received.");
}

void DirectAdsController::HandleBannerFailedToLoad(const ma::AdError& error) {
    Log::Info("Banner Failed to load: " + error.ToString());
}

// --- full-screen formats ---------------------------------------------------------------------

void DirectAdsController::Unhook(ma::FullScreenAd& ad, FullScreenHooks& hooks) {
    // A format without an onOpened handler leaves opened at its default. Clearing the hooks
    // afterwards keeps one ad's subscriptions from being used on the next.
    ad.OnAdFullScreenContentClosed.Unsubscribe(hooks.closed);
    ad.OnAdFullScreenContentOpened.Unsubscribe(hooks.opened);
    ad.OnAdFullScreenContentFailed.Unsubscribe(hooks.failed);
    hooks = {};
}

// One body serves three formats: the member pointers in f select the ad, hooks, counter and id to
// work on. The held ad is unhooked at once. With destroyReplaced it is also destroyed before the
// request; otherwise it stays held until a new ad arrives.
template <class Ad>
void DirectAdsController::LoadFullScreen(const FullScreenFormat<Ad>& f) {
    if (std::shared_ptr<Ad>& held = this->*f.ad) {
        Unhook(*held, this->*f.hooks);
        if (f.destroyReplaced) {
            held->Destroy();
            held.reset();
        }
    }
    // f is captured by value, because the load may finish after the caller's temporary descriptor
    // is gone.
    auto loaded = [this, f](std::shared_ptr<Ad> ad, std::optional<ma::AdError> error) {
        if (error) {
            Log::Error(std::string(f.failedName) +
                       " failed to load an ad with error : " + error->ToString());
            RetryLoad(this->*f.recheckCounter, f.reload);
            return;
        }
        // With neither ad nor error nothing is retried: the counter rule is applied to reported
        // errors, and an ad already held stays as it was.
        if (!ad) {
            Log::Error(std::string("Unexpected error: ") + f.eventName +
                       " load event fired with null ad and null error.");
            return;
        }
        this->*f.recheckCounter = 0;
        std::shared_ptr<Ad>& held = this->*f.ad;
        // For formats without destroyReplaced this is also the ordinary case, since the earlier ad
        // was kept above.
        if (held) {  // a second load finished first
            Unhook(*held, this->*f.hooks);
            if (f.destroyReplaced) held->Destroy();
        }
        held = std::move(ad);
        // Has to follow the assignment to held: HandleAppOpenAdLoaded reads appOpenAd.
        if (f.onAdopted) (this->*f.onAdopted)();
        FullScreenHooks& hooks = this->*f.hooks;
        hooks.closed = held->OnAdFullScreenContentClosed.Subscribe(
            WhileAlive([this, on = f.onClosed] { (this->*on)(); }));
        if (f.onOpened)
            hooks.opened = held->OnAdFullScreenContentOpened.Subscribe(
                WhileAlive([this, on = f.onOpened] { (this->*on)(); }));
        // Reports a loaded ad that could not be presented. Its handlers also end in RetryLoad,
        // with the counter that this load has just set to 0.
        hooks.failed = held->OnAdFullScreenContentFailed.Subscribe(
            WhileAlive([this, on = f.onFailed](const ma::AdError& e) { (this->*on)(e); }));
    };
    (Sdk().*f.sdkLoad)(this->*f.adUnitId, ma::AdRequest{}, WhileAlive(std::move(loaded)));
}

// --- interstitial -----------------------------------------------------------------------------

void DirectAdsController::LoadInterstitial() {
    // The two null entries are onOpened and onAdopted; the final true destroys a replaced ad
    // before the new one is requested.
    LoadFullScreen<ma::InterstitialAd>(
        {&D::interstitial, &D::interstitialHooks_, &D::interRecheckCounter, &D::interstitialId,
         &ma::MobileAds::LoadInterstitialAd, &D::LoadInterstitial, &D::HandleInterstitialClosed,
         &D::HandleInterstitialFailedToLoad, nullptr, nullptr, "Interstitial ad", "Interstitial",
         true});
}

bool DirectAdsController::IsInterstitialLoaded() {
    return interstitial && interstitial->CanShowAd();
}

// With nothing ready, this call just starts a load; the ad that arrives is held for a later call
// and is not shown by itself.
void DirectAdsController::ShowInterstitial() {
    if (IsInterstitialLoaded())
        interstitial->Show();
    else
        LoadInterstitial();
}

void DirectAdsController::HandleInterstitialClosed() {
    Log::Info("Interstitial Closed event received.");
    // The shown ad is used up, so the next one is requested as soon as it closes.
    LoadInterstitial();
}

// Subscribed to the presentation failure of a held ad; an error from the load itself is handled
// inside LoadFullScreen.
void DirectAdsController::HandleInterstitialFailedToLoad(const ma::AdError& error) {
    Log::Info("Interstitial Failed to load: " + error.ToString());
    RetryLoad(interRecheckCounter, &D::LoadInterstitial);
}

// --- rewarded video ---------------------------------------------------------------------------

void DirectAdsController::LoadRewardedVideo() {
    // The final false means that a replaced rewarded ad is unhooked and released without a Destroy
    // call.
    LoadFullScreen<ma::RewardedAd>(
        {&D::rewardBasedVideo, &D::rewardedHooks_, &D::rewardedRecheckCounter, &D::rewardedVideoId,
         &ma::MobileAds::LoadRewardedAd, &D::LoadRewardedVideo, &D::HandleRewardBasedVideoClosed,
         &D::HandleRewardedVideoFailedToLoad, nullptr, nullptr, "Rewarded ad", "Rewarded", false});
}

bool DirectAdsController::IsRewardedVideoLoaded() {
    return rewardBasedVideo && rewardBasedVideo->CanShowAd();
}

void DirectAdsController::ShowRewardedVideo(std::function<void()> onVideoComplete) {
    // The callback is stored only when an ad is ready. Otherwise it is dropped and the call just
    // starts a load, so the caller has to pass it again.
    if (!IsRewardedVideoLoaded()) {
        LoadRewardedVideo();
        return;
    }
    OnRewarded = std::move(onVideoComplete);
    ShowRewardedVideo();
}

void DirectAdsController::ShowRewardedVideo() {
    if (!IsRewardedVideoLoaded()) {
        LoadRewardedVideo();
        return;
    }
    // OnRewarded is read when the reward arrives, not when Show is called, so it must be stored
    // beforehand.
    rewardBasedVideo->Show(WhileAlive([this] {
        if (OnRewarded) OnRewarded();
    }));
}

void DirectAdsController::HandleRewardBasedVideoClosed() {
    LoadRewardedVideo();
}

void DirectAdsController::HandleRewardedVideoFailedToLoad(const ma::AdError& error) {
    Log::Info("Rewarded Ad Failed to load: " + error.ToString());
    RetryLoad(rewardedRecheckCounter, &D::LoadRewardedVideo);
}

// --- app-open ad ------------------------------------------------------------------------------

void DirectAdsController::LoadAppOpenAd() {
    // The one format with both optional handlers: opening sets isShowingAppOpenAd and adoption
    // sets the expiry time.
    LoadFullScreen<ma::AppOpenAd>(
        {&D::appOpenAd, &D::appOpenHooks_, &D::appOpenRecheckCounter, &D::appOpenAdId,
         &ma::MobileAds::LoadAppOpenAd, &D::LoadAppOpenAd, &D::HandleOnAdFullScreenContentClosed,
         &D::HandleOnAdFullScreenContentFailed, &D::HandleOnAdFullScreenContentOpened,
         &D::HandleAppOpenAdLoaded, "App open ad", "App open ad", false});
}

void DirectAdsController::HandleAppOpenAdLoaded() {
    Log::Info("App open ad loaded with response : " + appOpenAd->GetResponseInfo());
    // The lifetime counts from the arrival of the ad: 4 hours are 14400 seconds, so an ad loaded
    // at 100 s may be shown before 14500 s.
    appOpenExpireTime = Now() + std::chrono::duration<double>(APP_OPEN_TIMEOUT).count();
}

// Does not look at the expiry time; ShowAppOpenAd checks that separately.
bool DirectAdsController::IsAppOpenAdLoaded() {
    return appOpenAd && appOpenAd->CanShowAd();
}

void DirectAdsController::ShowAppOpenAd() {
    if (isShowingAppOpenAd) {
        Log::Info("App Open Ad already showing...");
        return;
    }
    // An expired ad is treated like a missing one: the load below unhooks it, and it is replaced
    // when the new ad arrives.
    if (IsAppOpenAdLoaded() && Now() < appOpenExpireTime) {
        appOpenAd->Show();
        return;
    }
    Log::Info("App Open Ad is not available or expired! Attempting to load new ad.");
    LoadAppOpenAd();
}

void DirectAdsController::HandleOnAdFullScreenContentOpened() {
    Log::Info("Displayed app open ad");
    isShowingAppOpenAd = true;
}

void DirectAdsController::HandleOnAdFullScreenContentClosed() {
    Log::Info("App-Open ad closed.");
    // Dropped before the reload, so ShowAppOpenAd cannot pick up the used ad while the next is
    // loading.
    appOpenAd.reset();
    isShowingAppOpenAd = false;
    LoadAppOpenAd();
}

void DirectAdsController::HandleOnAdFullScreenContentFailed(const ma::AdError& error) {
    Log::Info("Failed to present the ad (reason: " + error.message + ")");
    // Releasing the ad now keeps it from being shown again while the retry waits.
    appOpenAd.reset();
    RetryLoad(appOpenRecheckCounter, &D::LoadAppOpenAd);
}

// --- MREC -------------------------------------------------------------------------------------

void DirectAdsController::ShowMREC(AdPosition position) {
    // The position is read when a view is created; a view already held is shown again as it is.
    mrecAdPosition = NetworkPosition(position);
    if (mrecAdView)
        mrecAdView->Show();
    else
        LoadAndShowMREC();
}

// Doing nothing without a view lets LoadAndShowMREC call this unconditionally. The old hooks may
// stay in mrecHooks_, since the next load overwrites them.
void DirectAdsController::DetachMrec() {
    if (!mrecAdView) return;
    mrecAdView->OnBannerAdLoaded.Unsubscribe(mrecHooks_.a);
    mrecAdView->OnBannerAdLoadFailed.Unsubscribe(mrecHooks_.b);
    mrecAdView->Destroy();
    mrecAdView.reset();
}

void DirectAdsController::LoadAndShowMREC() {
    DetachMrec();
    mrecAdView = Sdk().CreateBannerView(mrecId, ma::AdSize::MediumRectangle(), mrecAdPosition);
    std::weak_ptr<ma::BannerView> weak = mrecAdView;
    mrecHooks_.a = mrecAdView->OnBannerAdLoaded.Subscribe(WhileAlive([this] {
        mrecRecheckCounter = 0;
        HandleMrecLoaded();
    }));
    mrecHooks_.b = mrecAdView->OnBannerAdLoadFailed.Subscribe(
        WhileAlive([this, weak](const ma::AdError& error) {
            HandleMrecFailedToLoad(error);
            if (!CountFailure(mrecRecheckCounter)) return;
            Recheck([this, weak] {
                // The null test is needed besides the comparison: after DestroyMREC both sides can
                // be null and would compare equal.
                if (mrecAdView && mrecAdView == weak.lock()) mrecAdView->LoadAd(ma::AdRequest{});
            });
        }));
    mrecAdView->LoadAd(ma::AdRequest{});
    Log::Info("Showing MREC ad...");
}

void DirectAdsController::HideMREC() {
    if (!mrecAdView) return;
    mrecAdView->Hide();
    Log::Info("Hiding Large Banner ad...");
}

void DirectAdsController::DestroyMREC() {
    // Returning here also keeps the log line to calls that really destroyed a view.
    if (!mrecAdView) return;
    DetachMrec();
    Log::Info("Destroying Large Banner ad...");
}

void DirectAdsController::HandleMrecLoaded() {
    Log::Info("MREC Ad Loaded event received.");
}

void DirectAdsController::HandleMrecFailedToLoad(const ma::AdError& error) {
    Log::Info("MREC Ad Failed to load: " + error.ToString());
}

}  // namespace TovrinStudio
