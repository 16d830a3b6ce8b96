/*
 * Decides which ad network serves a request for a banner, MREC, interstitial, rewarded video or
 * app-open ad, and passes the request to that network's adapter. The constructor reads the
 * configuration from the settings; Start then lays the server's answer over it, creates the
 * adapters the result names, copies ids and options into them and initializes them one by one.
 * After that a show call goes from placement index to placement, to configured network, to
 * adapter, with each outcome logged. Banners and MRECs share one path and interstitials and
 * rewarded videos another, each driven by a small table of member pointers. An exception thrown
 * while an adapter initializes, loads or shows is logged and does not reach the game.
 */
#include "ads/service/TovrinAds.h"

#include <exception>

#include "ads/service/DirectAdsController.h"
#include "ads/service/ServerAnswer.h"
#include "ads/service/ServerCommunicator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

namespace TovrinStudio {

using hr::Log;

namespace {

// The class-wide events of the current runtime.
struct Events {
    hr::Signal<> interstitialShown;
    hr::Signal<> rewardedShown;
    hr::Signal<> rewardedComplete;
};

// The colour tags are part of the logged text, so a search for a line has to allow for them
// between the words, also around names passed through Blue.
const std::string kError = "<color=red><b>ERROR:</b></color> ";
const std::string kSuccess = "<color=green><b>SUCCESS:</b></color> ";
const std::string kWarning = "<color=yellow><b>WARNING:</b></color> ";

std::string Blue(const std::string& text) {
    return "<color=blue>" + text + "</color>";
}
std::string AtIndex(int i) {
    return " at scene index " + std::to_string(i);
}
std::string What(const std::exception& e) {
    return e.what();
}

// Runs `fn`; an exception is logged as `describe(text)` and goes no further.
template <class F, class D>
void Catching(F&& fn, D&& describe) {
    // The message is built only after a failure, because describe is called from the handlers.
    // Control then returns normally to the caller, so a loop over adapters goes on with the next
    // one.
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(describe(What(e)));
    } catch (...) {
        Log::Error(describe(std::string("unknown exception")));
    }
}

// The adapter that serves `network` of any format: the direct network's for Admob; no other
// network has an adapter yet.
template <class Network>
AdNetworkBase* FindAdapter(const TovrinAds& ads, Network network) {
    // None and networks without an adapter both give null, so callers cannot tell them apart and
    // treat both as missing. Admob gives null too until its adapter is in the list. The pointer
    // does not own the adapter; adNetworks does. A Network type must have an Admob member for this
    // to compile.
    return network == Network::Admob
               ? ads.FindAdnetworkFromNetworksList(typeid(DirectAdsController))
               : nullptr;
}

// What the banner and the MREC differ in when a placement's view is shown, hidden or destroyed.
template <class Network>
struct ViewFormat {
    // Member pointers let OnView read the right field and call the right lookup without knowing
    // the format. A further view format would need only another constant like kBanner.
    Network Placement::*network;
    AdNetworkBase* (TovrinAds::*find)(Network) const;
    const char* kind;  ///< "banner", "MREC"
};

const ViewFormat<BannerAdNetwork> kBanner{&Placement::bannerAd, &TovrinAds::FindBannerAdNetwork,
                                          "banner"};
const ViewFormat<MRECAdNetwork> kMrec{&Placement::mrecAd, &TovrinAds::FindMrecNetwork, "MREC"};

enum class ViewAction { Show, Hide, Destroy };

// Runs `act(adapter, placement)` on the view network of placement `p` (at index `i`, null when
// there is none) after the line that says so; a missing network gets its error line instead.
// An exception while showing is logged and goes no further.
template <class Network, class Act>
void OnView(const TovrinAds& ads, const Placement* p, int i, const ViewFormat<Network>& f,
            ViewAction action, Act act) {
    // PlacementAt has already logged the bad index, so nothing is added here.
    if (!p) return;
    const Placement copy = *p;  // the adapter may change the placements
    AdNetworkBase* a = (ads.*f.find)(copy.*f.network);
    // None has no adapter, so a placement whose bannerAd is None ends here too, with an error line
    // that names None as the network.
    if (!a) {
        Log::Error(kError + "Couldn't find " + f.kind + " ad network " +
                   Blue(EnumName(copy.*f.network)) + AtIndex(i));
        return;
    }
    const char* verb = action == ViewAction::Show   ? "Showing "
                       : action == ViewAction::Hide ? "Hiding "
                                                    : "Destroying ";
    Log::Info(kSuccess + verb + f.kind + " ad " + Blue(a->TypeName()) + AtIndex(i));
    // Only showing is guarded. An exception while hiding or destroying reaches whoever called
    // HideBanner, DestroyBanner, HideMREC or DestroyMREC.
    if (action != ViewAction::Show) return act(*a, copy);
    Catching([&] { act(*a, copy); },
             [&](const std::string& e) {
                 return kError + "Exception Occured during showing " + f.kind + " ad network " +
                        Blue(a->TypeName()) + ". Exeption: " + e;
             });
}

// `index`, after the error line of a lookup by name that found no placement when it is -1.
int FoundOrLogged(int index) {
    if (index < 0) Log::Error(kError + "Scene/Placeholder not found! <color=blue>");
    return index;
}

// What the interstitial and the rewarded video differ in on their way through a placement.
template <class Network>
struct FullScreenFormat {
    const std::vector<Network> Placement::*sequence;
    Network Placement::*failover;
    // There is one counter for each format, not for each placement, so all placements take turns
    // on the same counter.
    int TovrinAds::*roundRobinIndex;
    AdNetworkBase* (TovrinAds::*find)(Network) const;
    // Calls through these pointers still dispatch virtually, so naming the AdNetworkBase methods
    // in the constants below reaches the actual adapter's override.
    bool (AdNetworkBase::*loaded)();
    void (AdNetworkBase::*load)();
    const char* kind;     ///< in the lines of the walk: "interstitial", "rewarded video"
    const char* adapter;  ///< in the lines of an adapter's exception: "interstitial", "rewarded"
    const char* loading;  ///< "Loading <loading> Network: ..."
};

const FullScreenFormat<InterstitialAdNetwork> kInterstitial{
    &Placement::interstitialAdSequence,
    &Placement::failOverInterstitialAd,
    &TovrinAds::roundRobinInterstitialAdIndex,
    &TovrinAds::FindInterstitialAdNetwork,
    &AdNetworkBase::IsInterstitialLoaded,
    &AdNetworkBase::LoadInterstitial,
    "interstitial",
    "interstitial",
    "Interstitial"};

const FullScreenFormat<RewardedVideoAdNetwork> kRewardedVideo{
    &Placement::rewardedVideoAdSequence,
    &Placement::failOverRewardedAd,
    &TovrinAds::roundRobinRewardedVideoAdIndex,
    &TovrinAds::FindRewardedAdNetwork,
    &AdNetworkBase::IsRewardedVideoLoaded,
    &AdNetworkBase::LoadRewardedVideo,
    "rewarded video",
    "rewarded",
    "Rewarded"};

// Asks every adapter without a ready ad of the format to load one.
template <class Network>
void LoadFullScreen(const std::vector<std::unique_ptr<AdNetworkBase>>& adNetworks,
                    const FullScreenFormat<Network>& f) {
    // Goes over the adapters rather than the placements, so an adapter is asked even when no
    // placement uses it for this format. stopShowingAds is not looked at.
    for (const auto& network : adNetworks) {
        AdNetworkBase& a = *network;
        Catching(
            [&] {
                // The readiness check sits inside the guard because it is adapter code as well and
                // may throw.
                if ((a.*f.loaded)()) return;
                Log::Info(std::string("Loading ") + f.loading + " Network: " + a.TypeName());
                (a.*f.load)();
            },
            [&](const std::string& e) {
                return kError + "Exception Occured during loading " + f.adapter + " ad network " +
                       Blue(a.TypeName()) + ". Exeption: " + e;
            });
    }
}

// True when a network of the placement's sequence, or its failover network, is ready.
template <class Network>
bool FullScreenLoaded(const TovrinAds& ads, const Placement& p,
                      const FullScreenFormat<Network>& f) {
    // The show mechanism plays no part: one ready network anywhere in the sequence is enough, even
    // when the round-robin turn is on a different one.
    for (Network n : p.*f.sequence)
        if (AdNetworkBase* a = (ads.*f.find)(n); a && (a->*f.loaded)()) return true;
    AdNetworkBase* a = (ads.*f.find)(p.*f.failover);
    return a && (a->*f.loaded)();
}

// Walks placement `i`'s sequence by the show mechanism: by priority, the first ready network;
// by round robin, the network at the format's round-robin index (a counter left beyond this
// sequence by another placement starts again at 0), which moves on whether it was ready or
// not. Every network found missing or not ready is logged. When none of the sequence is ready,
// the failover network is shown if it is ready. `show(adapter, fromSequence)` asks the adapter
// and raises the format's event; an exception there is logged and ends the request.
template <class Network, class Show>
void ShowFullScreen(TovrinAds& ads, const Placement& p, int i, const FullScreenFormat<Network>& f,
                    Show show) {
    const std::string kind = f.kind;
    // Missing and not ready both come back as null and differ only in the log: an error for a
    // missing adapter, a warning for one without a ready ad.
    auto usable = [&](Network n) -> AdNetworkBase* {
        AdNetworkBase* a = (ads.*f.find)(n);
        if (!a) {
            Log::Error(kError + "Couldn't find " + kind + " ad network " + Blue(EnumName(n)) +
                       AtIndex(i));
            return nullptr;
        }
        if ((a->*f.loaded)()) return a;
        Log::Info(kWarning + "Couldn't load " + kind + " ad network " + Blue(a->TypeName()) +
                  AtIndex(i) + ". Trying for another network");
        return nullptr;
    };
    // Refers into the caller's copy of the placement, so the sequence stays valid if placements
    // changes during the walk.
    const std::vector<Network>& seq = p.*f.sequence;
    const int count = static_cast<int>(seq.size());
    AdNetworkBase* picked = nullptr;
    if (ads.adShowMechanism == AdShowMechanism::Priority) {
        // The walk stops at the first ready network, so later ones are neither asked nor logged.
        // If none is ready, picked holds the null of the last try, or its initial null for an
        // empty sequence.
        for (Network n : seq)
            if ((picked = usable(n))) break;
    } else if (ads.adShowMechanism == AdShowMechanism::RoundRobin && count > 0) {
        int& index = ads.*f.roundRobinIndex;
        // Suppose a placement with three networks uses index 1 and leaves the counter at 2. A
        // placement with two networks comes next: 2 is not below 2, so r is 0, seq[0] is tried and
        // the counter becomes 1. With a single network the counter stays at 0.
        const int r = index < 0 || index >= count ? 0 : index;
        // Stored before the network is tried, so one that is not ready cannot hold up the
        // rotation. Only one network of the sequence gets a try per request.
        index = r + 1 < count ? r + 1 : 0;
        picked = usable(seq[r]);
    }
    // Must be taken before picked is overwritten by the failover network; it selects the log
    // wording and tells show which reward callback applies.
    const bool fromSequence = picked != nullptr;
    if (!picked) {
        picked = (ads.*f.find)(p.*f.failover);
        // Unlike the sequence's networks, a failover that is missing or not ready ends the request
        // without a log line. This also covers a failover of None.
        if (!picked || !(picked->*f.loaded)()) return;
    }
    AdNetworkBase& a = *picked;
    Log::Info(kSuccess + (fromSequence ? "Showing " : "Showing failover ") + kind + " ad " +
              Blue(a.TypeName()) + AtIndex(i));
    Catching([&] { show(a, fromSequence); },
             [&](const std::string& e) {
                 return kError + "Exception Occured during showing " + f.adapter + " ad network " +
                        Blue(a.TypeName()) + ". Exeption: " + e;
             });
}

}  // namespace

TovrinAds::TovrinAds() {
    // The service is itself the configuration object, so the settings are written straight into
    // its fields. This happens before Start, which is why the server's answer wins over the
    // settings. Each value of the wrong kind gives one error line and the other keys are still
    // read.
    for (const std::string& problem :
         ReadAppDataJson(hr::Runtime::Get().settings().Section("TovrinAds"), *this))
        Log::Error(kError + "Setting TovrinAds." + problem + "; its default is kept");
}

TovrinAds::~TovrinAds() = default;

// The signals belong to the runtime's Events service and not to a TovrinAds object, so subscribing
// needs no instance of the service.
hr::Signal<>& TovrinAds::OnInterstitialAdShown() {
    return hr::Runtime::Get().Service<Events>().interstitialShown;
}
hr::Signal<>& TovrinAds::OnRewardedAdShown() {
    return hr::Runtime::Get().Service<Events>().rewardedShown;
}
hr::Signal<>& TovrinAds::OnRewardedVideoComplete() {
    return hr::Runtime::Get().Service<Events>().rewardedComplete;
}

// --- start-up ---------------------------------------------------------------------------------

void TovrinAds::OnEnable() {
    // Both subscriptions capture this, so their handles are kept for OnDisable to remove them.
    interstitialShownSkip_ =
        OnInterstitialAdShown().Subscribe([this] { SkipNextAppOpenAdShowCall(); });
    rewardedShownSkip_ = OnRewardedAdShown().Subscribe([this] { SkipNextAppOpenAdShowCall(); });
}

void TovrinAds::OnDisable() {
    // A disabled or destroyed service must not be called back by the events.
    OnInterstitialAdShown().Unsubscribe(interstitialShownSkip_);
    OnRewardedAdShown().Unsubscribe(rewardedShownSkip_);
    interstitialShownSkip_ = {};
    rewardedShownSkip_ = {};
}

void TovrinAds::Start() {
    // Without a network no adapter is created here, so rewarded videos, which do not check
    // stopShowingAds, find no network either. Nothing in Start tries again when the connection
    // returns.
    if (hr::Device::InternetReachability() == hr::NetworkReachability::NotReachable) {
        stopShowingAds = true;
        startupDone_ = true;
        return;
    }
    if (stopShowingAds) {
        startupDone_ = true;
        return;
    }
    // The order matters from here on. The server's answer can change networks, ids and options, so
    // it comes before the adapters are created from them. Ids, test mode and retry options are
    // copied into existing adapters, so that follows creation and precedes Init, which reads the
    // test mode. The fetch blocks the main thread for up to 4 seconds.
    LoadIdsFromServer();
    CacheAllAdNetworks();
    AssignIdsToEachNetwork();
    ApplySettingsToEachNetwork();
    StartRoutine(InitializeAdNetworks());
    // Checked after the fetch so that the server's answer counts. Interstitials then no longer
    // call SkipNextAppOpenAdShowCall, while rewarded videos still do.
    if (settings.showAppOpenAdAfterEveryInterstitial) {
        OnInterstitialAdShown().Unsubscribe(interstitialShownSkip_);
        interstitialShownSkip_ = {};
    }
    // Means that the steps above have run, not that the adapters are ready: InitializeAdNetworks
    // pauses between them and may still be under way.
    startupDone_ = true;
}

template <class Network>
void TovrinAds::CacheAdNetwork(Network network) {
    // Builds an adapter at each mention of the network and leaves it to
    // InsertAdNetworkToAdNetworksList to drop repeats. Three placements using Admob still end with
    // one adapter.
    if (network == Network::Admob)
        InsertAdNetworkToAdNetworksList(std::make_unique<DirectAdsController>());
}

void TovrinAds::CacheAllAdNetworks() {
    Log::Info("Trying to caching ad networks");
    // Visits every field of the configuration that can name a network. A new format needs its line
    // here, or a network named only there would get no adapter.
    CacheAdNetwork(appOpenAd);
    for (const Placement& p : placements) {
        CacheAdNetwork(p.bannerAd);
        for (InterstitialAdNetwork n : p.interstitialAdSequence)
            CacheAdNetwork(n);
        CacheAdNetwork(p.failOverInterstitialAd);
        for (RewardedVideoAdNetwork n : p.rewardedVideoAdSequence)
            CacheAdNetwork(n);
        CacheAdNetwork(p.failOverRewardedAd);
        CacheAdNetwork(p.mrecAd);
    }
}

void TovrinAds::InsertAdNetworkToAdNetworksList(std::unique_ptr<AdNetworkBase> network) {
    const AdNetworkBase& n = *network;
    // Compares the actual class of the adapter, since typeid on a polymorphic reference looks at
    // the object. A repeat is destroyed on return because the parameter owns it. The pointer must
    // not be null.
    if (FindAdnetworkFromNetworksList(typeid(n))) return;
    adNetworks.push_back(std::move(network));
}

void TovrinAds::AssignIdsToEachNetwork() {
    for (const auto& network : adNetworks) {
        auto* direct = dynamic_cast<DirectAdsController*>(network.get());
        // The cast also accepts subclasses; the typeid test then limits the ids to exactly this
        // class.
        if (!direct || typeid(*direct) != typeid(DirectAdsController)) continue;
        // These are copies, so a later change to adIds or useTestAds does not reach the adapter
        // until this method runs again. An absent id is copied as empty text.
        direct->bannerId = adIds.admobBannerId;
        direct->interstitialId = adIds.admobInterstitialId;
        direct->rewardedVideoId = adIds.admobRewardedVideoId;
        direct->appOpenAdId = adIds.admobAppOpenId;
        direct->mrecId = adIds.admobMrecId;
        direct->isTestMode = useTestAds;
    }
}

void TovrinAds::ApplySettingsToEachNetwork() {
    for (const auto& network : adNetworks) {
        // Every adapter gets the same retry rule, replacing the defaults declared in
        // AdNetworkBase.
        network->recheckAfterLoadFailed = settings.retryAfterFailingToLoadAd;
        network->maxRecheckCount = settings.maxRetryCount;
        network->recheckInterval = settings.retryInterval;
    }
}

hr::Routine TovrinAds::InitializeAdNetworks() {
    Log::Info("Initialization Start... ");
    // An index is used and the size read again on each pass because the coroutine is suspended
    // inside the loop, and an adapter added meanwhile would invalidate an iterator.
    for (size_t i = 0; i < adNetworks.size(); ++i) {
        AdNetworkBase& network = *adNetworks[i];
        Log::Info("Initializing Network: " + network.TypeName());
        Catching([&] { network.Init(); },
                 [&](const std::string& e) {
                     return kError + "Exception Occured during initializing ad " +
                            Blue(network.TypeName()) + ". Exeption: " + e;
                 });
        // Spaces the initializations out without blocking the main thread: a second adapter starts
        // about half a second after the first. The wait also follows a failed Init and the last
        // adapter.
        co_await hr::WaitForSeconds(0.5);
    }
}

// --- lookups ----------------------------------------------------------------------------------

AdNetworkBase* TovrinAds::FindAdnetworkFromNetworksList(const std::type_info& type) const {
    // Needs an exact class match, so looking for a base class does not find an adapter derived
    // from it. At most one can match as long as adapters are added through
    // InsertAdNetworkToAdNetworksList.
    for (const auto& network : adNetworks) {
        const AdNetworkBase& n = *network;
        if (typeid(n) == type) return network.get();
    }
    return nullptr;
}

AdNetworkBase* TovrinAds::FindAppOpenAdNetwork(AppOpenAdNetwork network) const {
    return FindAdapter(*this, network);
}
AdNetworkBase* TovrinAds::FindBannerAdNetwork(BannerAdNetwork network) const {
    return FindAdapter(*this, network);
}
AdNetworkBase* TovrinAds::FindInterstitialAdNetwork(InterstitialAdNetwork network) const {
    return FindAdapter(*this, network);
}
AdNetworkBase* TovrinAds::FindRewardedAdNetwork(RewardedVideoAdNetwork network) const {
    return FindAdapter(*this, network);
}
AdNetworkBase* TovrinAds::FindMrecNetwork(MRECAdNetwork network) const {
    return FindAdapter(*this, network);
}

int TovrinAds::PlacementIndex(PlacementName name) const {
    // If two placements share a name, the first one wins and the other can be reached only by its
    // index.
    for (size_t i = 0; i < placements.size(); ++i)
        if (placements[i].name == name) return static_cast<int>(i);
    return -1;
}

const Placement* TovrinAds::PlacementAt(int index, std::string_view operation) const {
    // The pointer leads into the vector and is valid only until placements changes, so the show
    // paths copy the placement before calling an adapter.
    if (index >= 0 && index < static_cast<int>(placements.size())) return &placements[index];
    Log::Error(kError + std::string(operation) + ": no placement at index " +
               std::to_string(index));
    return nullptr;
}

// --- banners and MRECs ------------------------------------------------------------------------

void TovrinAds::ShowBanner(int i) {
    if (stopShowingAds) return;
    OnView(*this, PlacementAt(i, "ShowBanner"), i, kBanner, ViewAction::Show,
           [i](AdNetworkBase& a, const Placement& p) {
               // The placement index doubles as the banner id. Hiding or destroying must use the
               // same index to reach this view, so reordering placements while banners are up
               // would break the link.
               a.ShowBanner(i, p.bannerAdSize, p.bannerAdPosition, p.allowBannerCollabsible);
           });
}

void TovrinAds::HideBanner(int i) {
    // Works while stopShowingAds is true as well, so a banner already on screen can still be taken
    // down.
    OnView(*this, PlacementAt(i, "HideBanner"), i, kBanner, ViewAction::Hide,
           [i](AdNetworkBase& a, const Placement&) { a.HideBanner(i); });
}

void TovrinAds::DestroyBanner(int i) {
    OnView(*this, PlacementAt(i, "DestroyBanner"), i, kBanner, ViewAction::Destroy,
           [i](AdNetworkBase& a, const Placement&) { a.DestroyBanner(i); });
}

void TovrinAds::ShowMREC(int i) {
    if (stopShowingAds) return;
    OnView(*this, PlacementAt(i, "ShowMREC"), i, kMrec, ViewAction::Show,
           [](AdNetworkBase& a, const Placement& p) { a.ShowMREC(p.mrecAdPosition); });
}

void TovrinAds::HideMREC(int i) {
    // The index only selects the network and appears in the log. MREC calls carry no id, so hiding
    // through any placement with the same network acts on the same view.
    OnView(*this, PlacementAt(i, "HideMREC"), i, kMrec, ViewAction::Hide,
           [](AdNetworkBase& a, const Placement&) { a.HideMREC(); });
}

void TovrinAds::DestroyMREC(int i) {
    OnView(*this, PlacementAt(i, "DestroyMREC"), i, kMrec, ViewAction::Destroy,
           [](AdNetworkBase& a, const Placement&) { a.DestroyMREC(); });
}

// In the overloads by name an unknown name does nothing and logs nothing, whereas a bad index gets
// an error line from PlacementAt. Only the IsInterstitialLoaded and IsRewardedVideoLoaded
// overloads report an unknown name.
void TovrinAds::ShowBanner(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) ShowBanner(i);
}
void TovrinAds::HideBanner(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) HideBanner(i);
}
void TovrinAds::DestroyBanner(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) DestroyBanner(i);
}
void TovrinAds::ShowMREC(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) ShowMREC(i);
}
void TovrinAds::HideMREC(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) HideMREC(i);
}
void TovrinAds::DestroyMREC(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) DestroyMREC(i);
}

// --- loading full-screen ads ------------------------------------------------------------------

void TovrinAds::LoadInterstitial() {
    LoadFullScreen(adNetworks, kInterstitial);
}

void TovrinAds::LoadRewardedVideo() {
    LoadFullScreen(adNetworks, kRewardedVideo);
}

// --- interstitials ----------------------------------------------------------------------------

void TovrinAds::ShowInterstitial(int i) {
    if (stopShowingAds) return;
    const Placement* found = PlacementAt(i, "ShowInterstitial");
    if (!found) return;
    const Placement p = *found;  // a subscriber may change the placements
    ShowFullScreen(*this, p, i, kInterstitial, [](AdNetworkBase& a, bool) {
        a.ShowInterstitial();
        // Raised as soon as the adapter's show call returns, not when the ad closes. If that call
        // throws, the event is not raised; an exception from a subscriber is logged as one during
        // showing.
        OnInterstitialAdShown().Invoke();
    });
}

void TovrinAds::ShowInterstitial(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) ShowInterstitial(i);
}

bool TovrinAds::IsInterstitialLoaded(int i) {
    // Does not consider stopShowingAds, so true tells that an ad is ready and not that
    // ShowInterstitial will show it.
    const Placement* p = PlacementAt(i, "IsInterstitialLoaded");
    return p && FullScreenLoaded(*this, *p, kInterstitial);
}

bool TovrinAds::IsInterstitialLoaded(PlacementName name) {
    const int i = FoundOrLogged(PlacementIndex(name));
    // For an unknown name the -1 stops here, so the log gets one error line and not a second one
    // from PlacementAt.
    return i >= 0 && IsInterstitialLoaded(i);
}

// --- rewarded videos --------------------------------------------------------------------------

void TovrinAds::ShowRewardedVideo(int i, std::function<void()> _onRewarded) {
    // There is no stopShowingAds check here, in line with that field's description: rewarded
    // videos stay available while the other formats are off.
    const Placement* found = PlacementAt(i, "ShowRewardedVideo");
    if (!found) return;
    // Copied because ShowFullScreen keeps references into it while adapters and event subscribers
    // run.
    const Placement p = *found;

    // The reward of a sequence network: the caller's callback, or else the subscribers of
    // OnRewardedVideoComplete at the time of this call that are still subscribed when the
    // reward arrives (one whose object has gone meanwhile has unsubscribed and is not called).
    std::function<void()> sequenceReward = _onRewarded;
    if (!sequenceReward && !OnRewardedVideoComplete().Empty())
        sequenceReward = [subscribers = OnRewardedVideoComplete().Subscriptions()] {
            OnRewardedVideoComplete().InvokeStillSubscribed(subscribers);
        };

    ShowFullScreen(*this, p, i, kRewardedVideo, [&](AdNetworkBase& a, bool fromSequence) {
        // A failover network gets only the caller's callback. Without one it receives an empty
        // function, and OnRewardedVideoComplete is not raised for that video.
        a.ShowRewardedVideo(fromSequence ? sequenceReward : _onRewarded);
        OnRewardedAdShown().Invoke();
    });
}

void TovrinAds::ShowRewardedVideo(PlacementName name, std::function<void()> _onRewarded) {
    if (const int i = PlacementIndex(name); i >= 0) ShowRewardedVideo(i, std::move(_onRewarded));
}

bool TovrinAds::IsRewardedVideoLoaded(int i) {
    const Placement* p = PlacementAt(i, "IsRewardedVideoLoaded");
    return p && FullScreenLoaded(*this, *p, kRewardedVideo);
}

bool TovrinAds::IsRewardedVideoLoaded(PlacementName name) {
    const int i = FoundOrLogged(PlacementIndex(name));
    return i >= 0 && IsRewardedVideoLoaded(i);
}

// --- app-open ad ------------------------------------------------------------------------------

void TovrinAds::ShowAppOpenAd() {
    if (stopShowingAds) return;
    // A single network is configured for the whole application, so there is no placement, sequence
    // or failover here. None ends in the error line below.
    AdNetworkBase* a = FindAppOpenAdNetwork(appOpenAd);
    if (!a) {
        Log::Error(kError + "Couldn't find app-open ad network " + Blue(EnumName(appOpenAd)));
        return;
    }
    if (!a->IsAppOpenAdLoaded()) {
        Log::Info(kWarning + "Couldn't load app-open ad network " + Blue(a->TypeName()) +
                  ". Trying for another network");
        return;
    }
    Log::Info(kSuccess + "Showing app-open ad " + Blue(a->TypeName()));
    Catching([&] { a->ShowAppOpenAd(); },
             [&](const std::string& e) {
                 return kError + "Exception Occured during showing app-open ad network " +
                        Blue(a->TypeName()) + ". Exeption: " + e;
             });
}

void TovrinAds::SkipNextAppOpenAdShowCall() {
    canShowAppOpenAd = false;
}

// --- the server -------------------------------------------------------------------------------

void TovrinAds::LoadIdsFromServer() {
    const std::string answer =
        ServerCommunicator::GetNetworkIdsJson(bundleIdentifier, EnumName(platform));
    // GetNetworkIdsJson has already logged the failure, and the configuration from the settings
    // stays in force.
    if (answer.empty()) return;
    // Writes directly into this object, key by key, with no rollback. If app_open_ad is bad, a new
    // ad_show_mechanism is kept while scenes and ids stay as the settings had them.
    const std::string problem = ApplyServerAnswer(answer, hr::Device::Version(), *this);
    if (!problem.empty())
        Log::Error(kError + "Couldn't apply the ad configuration from the server: " + problem +
                   ". The rest of the answer is skipped");
}

std::string TovrinAds::GenerateAppDataJson() const {
    // Indented by four spaces, with the keys in field order. The JSON library throws if a text
    // field is not valid UTF-8.
    return AppDataJson(*this).dump(4);
}

std::string TovrinAds::SyncApp(const std::string& pushToken) {
    Log::Info(GenerateAppDataJson());
    // Blocks the caller for up to 30 seconds and, unlike the ad calls, lets the std::runtime_error
    // of a failed upload through. The line logged before it holds the whole configuration but not
    // pushToken.
    return ServerCommunicator::SyncAppWithServer(GenerateAppDataJson(), pushToken);
}

}  // namespace TovrinStudio
