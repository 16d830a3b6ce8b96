/*
 * Simulates a mobile ads SDK whose loaded ads are objects owned by the game. A load takes its
 * outcome from the settings and queues a call in timers_; a hook in the input phase moves due
 * calls to the runtime's main-thread queue, where the callbacks run. Full-screen ads go through
 * SandboxAdScreen and can be shown once, while banner views can be loaded repeatedly. The SDK
 * keeps only weak references to views, and pending calls do the same for ads and views, so the
 * game's shared pointers decide how long those live.
 */
#include "platform/sdk/sandbox/SandboxMobileAds.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"

namespace hr::mobileads {

namespace {

constexpr const char* kNetwork = "MobileAds";

// Used for the log and the dump, so both write sizes the same way.
std::string SizeText(const AdSize& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) +
           (s.adaptive ? " adaptive" : "");
}

// One full-screen ad of the sandbox. Its events reach the owner only while the owner still
// holds the ad.
template <class Base>
class SandboxFullScreen : public Base,
                          public std::enable_shared_from_this<SandboxFullScreen<Base>> {
  public:
    // Must be created through a shared pointer, since Present calls shared_from_this. The SDK is
    // held by plain reference and has to outlive the ad.
    SandboxFullScreen(SandboxMobileAds& sdk, SandboxAdKind kind, std::string unit)
        : sdk_(sdk), kind_(kind), unit_(std::move(unit)) {}

    bool CanShowAd() const override { return !shown_ && !destroyed_; }
    // Only prevents later shows. An ad already on screen still reports its close as long as the
    // owner holds it.
    void Destroy() override { destroyed_ = true; }

  protected:
    // The common path of the Show methods. A failure is reported later through Fail, while the
    // opened event is raised before this call returns.
    void Present(std::function<void()> onReward) {
        std::weak_ptr<SandboxFullScreen> weak = this->shared_from_this();
        if (!CanShowAd()) {
            Fail(weak,
                 destroyed_ ? "The ad has been destroyed." : "The ad has already been shown.");
            return;
        }
        SandboxAdCallbacks callbacks;
        // Handed over as it is, so unlike the close event the reward does not depend on the ad
        // still being held. It is null for formats that give none.
        callbacks.onReward = std::move(onReward);
        // A strong pointer here would keep the ad alive through its own callback.
        callbacks.onClosed = [weak] {
            if (auto self = weak.lock()) self->OnAdFullScreenContentClosed.Invoke();
        };
        if (!SandboxAdScreen::Get().Show(kind_, kNetwork, std::move(callbacks))) {
            Fail(weak, "Another full-screen ad is showing.");
            return;
        }
        // Set only once the screen has accepted the ad, so a refusal leaves it showable. It comes
        // before the opened event, so a handler already sees CanShowAd return false.
        shown_ = true;
        // The base is a template parameter, so its members are found only through this->.
        this->OnAdFullScreenContentOpened.Invoke();
    }
    const std::string& unit() const { return unit_; }

  private:
    // Delayed by way of the timer list, so the caller has returned from Show before it hears of
    // the failure. If it drops the ad in the meantime, nothing is raised.
    void Fail(std::weak_ptr<SandboxFullScreen> weak, std::string why) {
        sdk_.After(0, [weak, why] {
            if (auto self = weak.lock()) self->OnAdFullScreenContentFailed.Invoke(AdError{why});
        });
    }

    SandboxMobileAds& sdk_;
    SandboxAdKind kind_;
    std::string unit_;
    bool shown_ = false;
    bool destroyed_ = false;
};

class SandboxInterstitial : public SandboxFullScreen<InterstitialAd> {
  public:
    using SandboxFullScreen::SandboxFullScreen;
    void Show() override { Present(nullptr); }
};

class SandboxRewarded : public SandboxFullScreen<RewardedAd> {
  public:
    using SandboxFullScreen::SandboxFullScreen;
    void Show(std::function<void()> onReward) override { Present(std::move(onReward)); }
};

class SandboxAppOpen : public SandboxFullScreen<AppOpenAd> {
  public:
    using SandboxFullScreen::SandboxFullScreen;
    void Show() override { Present(nullptr); }
    std::string GetResponseInfo() const override {
        return "{ adapter: sandbox, adUnitId: " + unit() + " }";
    }
};

// Maps an ad interface to its screen kind at compile time for Load. The general template has no
// definition, so a type without a specialisation does not compile.
template <class Ad>
struct Kind;
template <>
struct Kind<InterstitialAd> {
    static constexpr SandboxAdKind value = SandboxAdKind::Interstitial;
};
template <>
struct Kind<RewardedAd> {
    static constexpr SandboxAdKind value = SandboxAdKind::Rewarded;
};
template <>
struct Kind<AppOpenAd> {
    static constexpr SandboxAdKind value = SandboxAdKind::AppOpen;
};

}  // namespace

// A banner or MREC view of the sandbox.
class SandboxMobileAds::View : public BannerView, public std::enable_shared_from_this<View> {
  public:
    View(SandboxMobileAds& sdk, std::string unit, AdSize size, AdPosition position) : sdk_(sdk) {
        state.adUnitId = std::move(unit);
        state.size = size;
        state.position = position;
    }

    // A new call replaces one still pending: only the latest generation reports. With outcomes
    // ["fail", "fill"], two quick calls use up both entries, but the view hears only of the fill.
    void LoadAd(const AdRequest& request) override {
        if (destroyed) return;
        state.extras = request.extras;
        ++state.loadRequests;
        const int generation = ++generation_;
        // The size alone decides the format, and this text is also the settings key that selects
        // the outcomes and delay.
        const std::string format = state.size == AdSize::MediumRectangle() ? "mrec" : "banner";
        std::weak_ptr<View> weak = shared_from_this();
        const bool fill = sdk_.NextOutcome(format);
        sdk_.After(sdk_.LoadSeconds(format), [weak, generation, fill, format] {
            auto self = weak.lock();
            // Three reasons to stay silent: the owner released the view, destroyed it, or asked
            // for another load.
            if (!self || self->destroyed || generation != self->generation_) return;
            const std::string what = "[sandbox] mobile ads: " + format + " view " +
                                     self->state.adUnitId + " " + SizeText(self->state.size) +
                                     " at " + AdPositionText(self->state.position);
            if (fill) {
                self->state.loaded = true;
                Log::Info(what + " loaded");
                self->OnBannerAdLoaded.Invoke();
            } else {
                Log::Info(what + " failed to load: No fill.");
                // state.loaded is left alone on a failure, so a view that was filled earlier still
                // counts as loaded.
                self->OnBannerAdLoadFailed.Invoke(AdError{"No fill."});
            }
        });
    }
    // Visibility is independent of loading; a hidden view still loads and raises its events.
    void Show() override { state.visible = true; }
    void Hide() override { state.visible = false; }
    void Destroy() override { destroyed = true; }

    SandboxBannerState state;
    bool destroyed = false;

  private:
    SandboxMobileAds& sdk_;
    int generation_ = 0;
};

// The hook captures this object and stays registered until the destructor removes it.
SandboxMobileAds::SandboxMobileAds(Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime.AddHook(FramePhase::Input, [this](double) {
        // Due calls go to the main-thread queue, which runs while the application is not
        // paused, as an SDK's events reach a game only once it runs again.
        const double now = runtime_.clock().realTime;
        // Due calls are taken out of timers_ first and posted after the loop, so posting cannot
        // disturb the iteration. They go out in the order they were added, not by due time: if
        // timers for 5.0 and 4.9 were added in that order, a frame at 5.2 posts the one for 5.0
        // first.
        std::vector<Timer> due;
        for (auto it = timers_.begin(); it != timers_.end();) {
            // The small margin lets a timer run in the frame that meets its due time even if
            // rounding leaves the clock a trace short.
            if (it->due <= now + 1e-9) {
                due.push_back(std::move(*it));
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
        for (Timer& t : due)
            runtime_.Post(std::move(t.call));
    });
}

SandboxMobileAds::~SandboxMobileAds() {
    runtime_.RemoveHook(hook_);
}

// Null when the active MobileAds is of another type, so callers must test the result.
SandboxMobileAds* SandboxMobileAds::Current() {
    return dynamic_cast<SandboxMobileAds*>(&MobileAds::Get());
}

// Even a delay of 0 does not run the call here: it waits for the input hook and then for the
// main-thread queue. Negative delays count as 0.
void SandboxMobileAds::After(double seconds, std::function<void()> call) {
    timers_.push_back({runtime_.clock().realTime + std::max(0.0, seconds), std::move(call)});
}

// Call once per load, as it moves the format's position in the script. With outcomes ["fill",
// "fail"], the first two loads follow the list and later ones use "fill", which is true when not
// set.
bool SandboxMobileAds::NextOutcome(const std::string& format) {
    const nlohmann::json& outcomes =
        runtime_.settings().At("sandbox.mobileAds." + format + ".outcomes");
    // A format seen for the first time starts at 0. Its ad units share the position, while
    // "banner" and "mrec" each have their own.
    size_t& next = outcomeIndex_[format];
    if (outcomes.is_array() && next < outcomes.size()) {
        const nlohmann::json& o = outcomes[next++];
        if (o == "fill") return true;
        if (o == "fail") return false;
        Log::Error("sandbox.mobileAds." + format + ".outcomes holds " + o.dump() +
                   ", which is neither \"fill\" nor \"fail\"; taken as \"fail\"");
        return false;
    }
    return runtime_.settings().Get("sandbox.mobileAds." + format + ".fill", true);
}

double SandboxMobileAds::LoadSeconds(const std::string& format) const {
    return runtime_.settings().Get("sandbox.mobileAds." + format + ".loadSeconds", 1.0);
}

void SandboxMobileAds::Initialize(std::function<void()> onComplete) {
    // Repeated calls are counted, and each still gets its own completion.
    ++initializeCalls_;
    After(0, [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
    });
}

std::shared_ptr<BannerView> SandboxMobileAds::CreateBannerView(const std::string& adUnitId,
                                                               AdSize size, AdPosition position) {
    auto view = std::make_shared<View>(*this, adUnitId, size, position);
    // Views released by their owners are removed only here, when another is created; other readers
    // have to skip expired entries themselves.
    std::erase_if(views_, [](const std::weak_ptr<View>& v) { return v.expired(); });
    views_.push_back(view);
    return view;
}

// Ad is the interface the game receives and Impl the class behind it. The outcome is drawn at the
// request, so overlapping loads follow the script in request order even if their delays differ.
template <class Ad, class Impl>
void SandboxMobileAds::Load(const std::string& format, const std::string& adUnitId,
                            LoadCallback<Ad> onLoaded) {
    requests_.push_back(format + " " + adUnitId);
    const bool fill = NextOutcome(format);
    After(LoadSeconds(format), [this, format, adUnitId, fill, onLoaded = std::move(onLoaded)] {
        if (fill) {
            Log::Info("[sandbox] mobile ads: " + format + " " + adUnitId + " loaded");
            // The ad is created only on delivery and the SDK keeps no reference, so it is gone
            // again unless the callback stores it. The callback gets either an ad or an error, not
            // both.
            onLoaded(std::make_shared<Impl>(*this, Kind<Ad>::value, adUnitId), std::nullopt);
        } else {
            Log::Info("[sandbox] mobile ads: " + format + " " + adUnitId + " failed: No fill.");
            onLoaded(nullptr, AdError{"No fill."});
        }
    });
}

void SandboxMobileAds::LoadInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                          LoadCallback<InterstitialAd> onLoaded) {
    Load<InterstitialAd, SandboxInterstitial>("interstitial", adUnitId, std::move(onLoaded));
}

void SandboxMobileAds::LoadRewardedAd(const std::string& adUnitId, const AdRequest&,
                                      LoadCallback<RewardedAd> onLoaded) {
    Load<RewardedAd, SandboxRewarded>("rewarded", adUnitId, std::move(onLoaded));
}

void SandboxMobileAds::LoadAppOpenAd(const std::string& adUnitId, const AdRequest&,
                                     LoadCallback<AppOpenAd> onLoaded) {
    Load<AppOpenAd, SandboxAppOpen>("appOpen", adUnitId, std::move(onLoaded));
}

// Returns copies of the states. A destroyed view may still be held by its owner, so the flag is
// tested as well as the pointer.
std::vector<SandboxBannerState> SandboxMobileAds::Banners() const {
    std::vector<SandboxBannerState> out;
    for (const auto& w : views_)
        if (auto v = w.lock(); v && !v->destroyed) out.push_back(v->state);
    return out;
}

nlohmann::json SandboxMobileAds::Dump() const {
    nlohmann::json banners = nlohmann::json::array();
    for (const SandboxBannerState& b : Banners())
        banners.push_back({{"adUnitId", b.adUnitId},
                           {"size", SizeText(b.size)},
                           {"position", AdPositionText(b.position)},
                           {"loaded", b.loaded},
                           {"visible", b.visible},
                           {"extras", b.extras}});
    // The request count covers full-screen loads that failed or are still pending, as Load records
    // them before the outcome is known.
    return {{"banners", banners}, {"fullScreenRequests", requests_.size()}};
}

}  // namespace hr::mobileads
