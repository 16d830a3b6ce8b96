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
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(describe(What(e)));
    } catch (...) {
        Log::Error(describe(std::string("unknown exception")));
    }
}

// Walks a placement's full-screen sequence by the show mechanism: by priority, the first ready
// network; by round robin, the network at `roundRobinIndex` (a counter left beyond this
// sequence by another placement starts again at 0), which moves on whether it was ready or
// not. Every network found missing or not ready is logged. Null when none of the sequence is
// ready: the caller goes on with the failover network.
template <class Network, class Find, class Ready>
AdNetworkBase* PickFromSequence(const std::vector<Network>& seq, AdShowMechanism mechanism,
                                int& roundRobinIndex, int i, const std::string& kind, Find find,
                                Ready ready) {
    auto usable = [&](Network n) -> AdNetworkBase* {
        AdNetworkBase* a = find(n);
        if (!a) {
            Log::Error(kError + "Couldn't find " + kind + " ad network " + Blue(EnumName(n)) +
                       AtIndex(i));
            return nullptr;
        }
        if (ready(*a)) return a;
        Log::Info(kWarning + "Couldn't load " + kind + " ad network " + Blue(a->TypeName()) +
                  AtIndex(i) + ". Trying for another network");
        return nullptr;
    };
    const int count = static_cast<int>(seq.size());
    if (mechanism == AdShowMechanism::Priority) {
        for (Network n : seq)
            if (AdNetworkBase* a = usable(n)) return a;
    } else if (mechanism == AdShowMechanism::RoundRobin && count > 0) {
        int r = roundRobinIndex;
        if (r < 0 || r >= count) r = 0;
        roundRobinIndex = r + 1 < count ? r + 1 : 0;
        return usable(seq[r]);
    }
    return nullptr;
}

}  // namespace

TovrinAds::TovrinAds() {
    for (const std::string& problem :
         ReadAppDataJson(hr::Runtime::Get().settings().Section("TovrinAds"), *this))
        Log::Error(kError + "Setting TovrinAds." + problem + "; its default is kept");
}

TovrinAds::~TovrinAds() = default;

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
    if (hr::Device::InternetReachability() == hr::NetworkReachability::NotReachable) {
        stopShowingAds = true;
        startupDone_ = true;
        return;
    }
    if (stopShowingAds) {
        startupDone_ = true;
        return;
    }
    LoadIdsFromServer();
    CacheAllAdNetworks();
    AssignIdsToEachNetwork();
    ApplySettingsToEachNetwork();
    StartRoutine(InitializeAdNetworks());
    if (settings.showAppOpenAdAfterEveryInterstitial) {
        OnInterstitialAdShown().Unsubscribe(interstitialShownSkip_);
        interstitialShownSkip_ = {};
    }
    startupDone_ = true;
}

void TovrinAds::CacheAllAdNetworks() {
    Log::Info("Trying to caching ad networks");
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

void TovrinAds::CacheAdNetwork(AppOpenAdNetwork network) {
    if (network == AppOpenAdNetwork::Admob)
        InsertAdNetworkToAdNetworksList(std::make_unique<DirectAdsController>());
}
void TovrinAds::CacheAdNetwork(BannerAdNetwork network) {
    if (network == BannerAdNetwork::Admob)
        InsertAdNetworkToAdNetworksList(std::make_unique<DirectAdsController>());
}
void TovrinAds::CacheAdNetwork(InterstitialAdNetwork network) {
    if (network == InterstitialAdNetwork::Admob)
        InsertAdNetworkToAdNetworksList(std::make_unique<DirectAdsController>());
}
void TovrinAds::CacheAdNetwork(RewardedVideoAdNetwork network) {
    if (network == RewardedVideoAdNetwork::Admob)
        InsertAdNetworkToAdNetworksList(std::make_unique<DirectAdsController>());
}
void TovrinAds::CacheAdNetwork(MRECAdNetwork network) {
    if (network == MRECAdNetwork::Admob)
        InsertAdNetworkToAdNetworksList(std::make_unique<DirectAdsController>());
}

void TovrinAds::InsertAdNetworkToAdNetworksList(std::unique_ptr<AdNetworkBase> network) {
    const AdNetworkBase& n = *network;
    if (FindAdnetworkFromNetworksList(typeid(n))) return;
    adNetworks.push_back(std::move(network));
}

void TovrinAds::AssignIdsToEachNetwork() {
    for (const auto& network : adNetworks) {
        auto* direct = dynamic_cast<DirectAdsController*>(network.get());
        if (!direct || typeid(*network) != typeid(DirectAdsController)) continue;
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
        network->recheckAfterLoadFailed = settings.retryAfterFailingToLoadAd;
        network->maxRecheckCount = settings.maxRetryCount;
        network->recheckInterval = settings.retryInterval;
    }
}

hr::Routine TovrinAds::InitializeAdNetworks() {
    Log::Info("Initialization Start... ");
    for (size_t i = 0; i < adNetworks.size(); ++i) {
        AdNetworkBase& network = *adNetworks[i];
        Log::Info("Initializing Network: " + network.TypeName());
        Catching([&] { network.Init(); },
                 [&](const std::string& e) {
                     return kError + "Exception Occured during initializing ad " +
                            Blue(network.TypeName()) + ". Exeption: " + e;
                 });
        co_await hr::WaitForSeconds(0.5);
    }
}

// --- lookups ----------------------------------------------------------------------------------

AdNetworkBase* TovrinAds::FindAdnetworkFromNetworksList(const std::type_info& type) const {
    for (const auto& network : adNetworks) {
        const AdNetworkBase& n = *network;
        if (typeid(n) == type) return network.get();
    }
    return nullptr;
}

AdNetworkBase* TovrinAds::FindAppOpenAdNetwork(AppOpenAdNetwork network) const {
    return network == AppOpenAdNetwork::Admob
               ? FindAdnetworkFromNetworksList(typeid(DirectAdsController))
               : nullptr;
}
AdNetworkBase* TovrinAds::FindBannerAdNetwork(BannerAdNetwork network) const {
    return network == BannerAdNetwork::Admob
               ? FindAdnetworkFromNetworksList(typeid(DirectAdsController))
               : nullptr;
}
AdNetworkBase* TovrinAds::FindInterstitialAdNetwork(InterstitialAdNetwork network) const {
    return network == InterstitialAdNetwork::Admob
               ? FindAdnetworkFromNetworksList(typeid(DirectAdsController))
               : nullptr;
}
AdNetworkBase* TovrinAds::FindRewardedAdNetwork(RewardedVideoAdNetwork network) const {
    return network == RewardedVideoAdNetwork::Admob
               ? FindAdnetworkFromNetworksList(typeid(DirectAdsController))
               : nullptr;
}
AdNetworkBase* TovrinAds::FindMrecNetwork(MRECAdNetwork network) const {
    return network == MRECAdNetwork::Admob
               ? FindAdnetworkFromNetworksList(typeid(DirectAdsController))
               : nullptr;
}

int TovrinAds::PlacementIndex(PlacementName name) const {
    for (size_t i = 0; i < placements.size(); ++i)
        if (placements[i].name == name) return static_cast<int>(i);
    return -1;
}

const Placement* TovrinAds::PlacementAt(int index, std::string_view operation) const {
    if (index >= 0 && index < static_cast<int>(placements.size())) return &placements[index];
    Log::Error(kError + std::string(operation) + ": no placement at index " +
               std::to_string(index));
    return nullptr;
}

// --- banners and MRECs ------------------------------------------------------------------------

void TovrinAds::ShowBanner(int i) {
    if (stopShowingAds) return;
    const Placement* p = PlacementAt(i, "ShowBanner");
    if (!p) return;
    AdNetworkBase* a = FindBannerAdNetwork(p->bannerAd);
    if (!a) {
        Log::Error(kError + "Couldn't find banner ad network " + Blue(EnumName(p->bannerAd)) +
                   AtIndex(i));
        return;
    }
    Log::Info(kSuccess + "Showing banner ad " + Blue(a->TypeName()) + AtIndex(i));
    const Placement copy = *p;
    Catching(
        [&] {
            a->ShowBanner(i, copy.bannerAdSize, copy.bannerAdPosition, copy.allowBannerCollabsible);
        },
        [&](const std::string& e) {
            return kError + "Exception Occured during showing banner ad network " +
                   Blue(a->TypeName()) + ". Exeption: " + e;
        });
}

void TovrinAds::HideBanner(int i) {
    const Placement* p = PlacementAt(i, "HideBanner");
    if (!p) return;
    AdNetworkBase* a = FindBannerAdNetwork(p->bannerAd);
    if (!a) {
        Log::Error(kError + "Couldn't find banner ad network " + Blue(EnumName(p->bannerAd)) +
                   AtIndex(i));
        return;
    }
    Log::Info(kSuccess + "Hiding banner ad " + Blue(a->TypeName()) + AtIndex(i));
    a->HideBanner(i);
}

void TovrinAds::DestroyBanner(int i) {
    const Placement* p = PlacementAt(i, "DestroyBanner");
    if (!p) return;
    AdNetworkBase* a = FindBannerAdNetwork(p->bannerAd);
    if (!a) {
        Log::Error(kError + "Couldn't find banner ad network " + Blue(EnumName(p->bannerAd)) +
                   AtIndex(i));
        return;
    }
    Log::Info(kSuccess + "Destroying banner ad " + Blue(a->TypeName()) + AtIndex(i));
    a->DestroyBanner(i);
}

void TovrinAds::ShowMREC(int i) {
    if (stopShowingAds) return;
    const Placement* p = PlacementAt(i, "ShowMREC");
    if (!p) return;
    AdNetworkBase* a = FindMrecNetwork(p->mrecAd);
    if (!a) {
        Log::Error(kError + "Couldn't find MREC ad network " + Blue(EnumName(p->mrecAd)) +
                   AtIndex(i));
        return;
    }
    Log::Info(kSuccess + "Showing MREC ad " + Blue(a->TypeName()) + AtIndex(i));
    const AdPosition position = p->mrecAdPosition;
    Catching([&] { a->ShowMREC(position); },
             [&](const std::string& e) {
                 return kError + "Exception Occured during showing MREC ad network " +
                        Blue(a->TypeName()) + ". Exeption: " + e;
             });
}

void TovrinAds::HideMREC(int i) {
    const Placement* p = PlacementAt(i, "HideMREC");
    if (!p) return;
    AdNetworkBase* a = FindMrecNetwork(p->mrecAd);
    if (!a) {
        Log::Error(kError + "Couldn't find MREC ad network " + Blue(EnumName(p->mrecAd)) +
                   AtIndex(i));
        return;
    }
    Log::Info(kSuccess + "Hiding MREC ad " + Blue(a->TypeName()) + AtIndex(i));
    a->HideMREC();
}

void TovrinAds::DestroyMREC(int i) {
    const Placement* p = PlacementAt(i, "DestroyMREC");
    if (!p) return;
    AdNetworkBase* a = FindMrecNetwork(p->mrecAd);
    if (!a) {
        Log::Error(kError + "Couldn't find MREC ad network " + Blue(EnumName(p->mrecAd)) +
                   AtIndex(i));
        return;
    }
    Log::Info(kSuccess + "Destroying MREC ad " + Blue(a->TypeName()) + AtIndex(i));
    a->DestroyMREC();
}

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
    for (const auto& network : adNetworks) {
        AdNetworkBase& a = *network;
        Catching(
            [&] {
                if (a.IsInterstitialLoaded()) return;
                Log::Info("Loading Interstitial Network: " + a.TypeName());
                a.LoadInterstitial();
            },
            [&](const std::string& e) {
                return kError + "Exception Occured during loading interstitial ad network " +
                       Blue(a.TypeName()) + ". Exeption: " + e;
            });
    }
}

void TovrinAds::LoadRewardedVideo() {
    for (const auto& network : adNetworks) {
        AdNetworkBase& a = *network;
        Catching(
            [&] {
                if (a.IsRewardedVideoLoaded()) return;
                Log::Info("Loading Rewarded Network: " + a.TypeName());
                a.LoadRewardedVideo();
            },
            [&](const std::string& e) {
                return kError + "Exception Occured during loading rewarded ad network " +
                       Blue(a.TypeName()) + ". Exeption: " + e;
            });
    }
}

// --- interstitials ----------------------------------------------------------------------------

void TovrinAds::ShowInterstitial(int i) {
    if (stopShowingAds) return;
    const Placement* found = PlacementAt(i, "ShowInterstitial");
    if (!found) return;
    const Placement p = *found;  // a subscriber may change the placements

    // Shows through `a`; an exception (adapter or subscriber) is logged and ends the request.
    auto show = [&](AdNetworkBase& a, const std::string& success) {
        Log::Info(kSuccess + success + Blue(a.TypeName()) + AtIndex(i));
        Catching(
            [&] {
                a.ShowInterstitial();
                OnInterstitialAdShown().Invoke();
            },
            [&](const std::string& e) {
                return kError + "Exception Occured during showing interstitial ad network " +
                       Blue(a.TypeName()) + ". Exeption: " + e;
            });
    };

    if (AdNetworkBase* a = PickFromSequence(
            p.interstitialAdSequence, adShowMechanism, roundRobinInterstitialAdIndex, i,
            "interstitial",
            [this](InterstitialAdNetwork n) { return FindInterstitialAdNetwork(n); },
            [](AdNetworkBase& n) { return n.IsInterstitialLoaded(); })) {
        show(*a, "Showing interstitial ad ");
        return;
    }

    AdNetworkBase* a = FindInterstitialAdNetwork(p.failOverInterstitialAd);
    if (!a || !a->IsInterstitialLoaded()) return;
    show(*a, "Showing failover interstitial ad ");
}

void TovrinAds::ShowInterstitial(PlacementName name) {
    if (const int i = PlacementIndex(name); i >= 0) ShowInterstitial(i);
}

bool TovrinAds::IsInterstitialLoaded(int i) {
    const Placement* p = PlacementAt(i, "IsInterstitialLoaded");
    if (!p) return false;
    for (InterstitialAdNetwork n : p->interstitialAdSequence)
        if (AdNetworkBase* a = FindInterstitialAdNetwork(n); a && a->IsInterstitialLoaded())
            return true;
    AdNetworkBase* a = FindInterstitialAdNetwork(p->failOverInterstitialAd);
    return a && a->IsInterstitialLoaded();
}

bool TovrinAds::IsInterstitialLoaded(PlacementName name) {
    const int i = PlacementIndex(name);
    if (i < 0) {
        Log::Error(kError + "Scene/Placeholder not found! <color=blue>");
        return false;
    }
    return IsInterstitialLoaded(i);
}

// --- rewarded videos --------------------------------------------------------------------------

void TovrinAds::ShowRewardedVideo(int i, std::function<void()> _onRewarded) {
    const Placement* found = PlacementAt(i, "ShowRewardedVideo");
    if (!found) return;
    const Placement p = *found;

    // The reward of a sequence network: the caller's callback, or else the subscribers of
    // OnRewardedVideoComplete at the time of this call that are still subscribed when the
    // reward arrives (one whose object has gone meanwhile has unsubscribed and is not called).
    std::function<void()> sequenceReward = _onRewarded;
    if (!sequenceReward && !OnRewardedVideoComplete().Empty())
        sequenceReward = [subscribers = OnRewardedVideoComplete().Subscriptions()] {
            OnRewardedVideoComplete().InvokeStillSubscribed(subscribers);
        };

    auto show = [&](AdNetworkBase& a, const std::string& success, std::function<void()> reward) {
        Log::Info(kSuccess + success + Blue(a.TypeName()) + AtIndex(i));
        Catching(
            [&] {
                a.ShowRewardedVideo(std::move(reward));
                OnRewardedAdShown().Invoke();
            },
            [&](const std::string& e) {
                return kError + "Exception Occured during showing rewarded ad network " +
                       Blue(a.TypeName()) + ". Exeption: " + e;
            });
    };

    if (AdNetworkBase* a = PickFromSequence(
            p.rewardedVideoAdSequence, adShowMechanism, roundRobinRewardedVideoAdIndex, i,
            "rewarded video", [this](RewardedVideoAdNetwork n) { return FindRewardedAdNetwork(n); },
            [](AdNetworkBase& n) { return n.IsRewardedVideoLoaded(); })) {
        show(*a, "Showing rewarded video ad ", sequenceReward);
        return;
    }

    AdNetworkBase* a = FindRewardedAdNetwork(p.failOverRewardedAd);
    if (!a || !a->IsRewardedVideoLoaded()) return;
    show(*a, "Showing failover rewarded video ad ", _onRewarded);
}

void TovrinAds::ShowRewardedVideo(PlacementName name, std::function<void()> _onRewarded) {
    if (const int i = PlacementIndex(name); i >= 0) ShowRewardedVideo(i, std::move(_onRewarded));
}

bool TovrinAds::IsRewardedVideoLoaded(int i) {
    const Placement* p = PlacementAt(i, "IsRewardedVideoLoaded");
    if (!p) return false;
    for (RewardedVideoAdNetwork n : p->rewardedVideoAdSequence)
        if (AdNetworkBase* a = FindRewardedAdNetwork(n); a && a->IsRewardedVideoLoaded())
            return true;
    AdNetworkBase* a = FindRewardedAdNetwork(p->failOverRewardedAd);
    return a && a->IsRewardedVideoLoaded();
}

bool TovrinAds::IsRewardedVideoLoaded(PlacementName name) {
    const int i = PlacementIndex(name);
    if (i < 0) {
        Log::Error(kError + "Scene/Placeholder not found! <color=blue>");
        return false;
    }
    return IsRewardedVideoLoaded(i);
}

// --- app-open ad ------------------------------------------------------------------------------

void TovrinAds::ShowAppOpenAd() {
    if (stopShowingAds) return;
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
    if (answer.empty()) return;
    const std::string problem = ApplyServerAnswer(answer, hr::Device::Version(), *this);
    if (!problem.empty())
        Log::Error(kError + "Couldn't apply the ad configuration from the server: " + problem +
                   ". The rest of the answer is skipped");
}

std::string TovrinAds::GenerateAppDataJson() const {
    return AppDataJson(*this).dump(4);
}

std::string TovrinAds::SyncApp() {
    Log::Info(GenerateAppDataJson());
    return ServerCommunicator::SyncAppWithServer(GenerateAppDataJson());
}

}  // namespace TovrinStudio
