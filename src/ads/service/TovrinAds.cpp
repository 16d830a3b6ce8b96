#include "ads/service/TovrinAds.h"

#include "platform/core/Runtime.h"

namespace TovrinStudio {

namespace {
struct Events {
    hr::Signal<> interstitialShown, rewardedShown, rewardedComplete;
};
}  // namespace

TovrinAds::TovrinAds() = default;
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
void TovrinAds::ShowBanner(int /*sceneIndex*/) {}
void TovrinAds::ShowBanner(PlacementName /*sceneName*/) {}
void TovrinAds::HideBanner(int /*sceneIndex*/) {}
void TovrinAds::HideBanner(PlacementName /*sceneName*/) {}
void TovrinAds::DestroyBanner(int /*sceneIndex*/) {}
void TovrinAds::DestroyBanner(PlacementName /*sceneName*/) {}
void TovrinAds::ShowMREC(int /*placementIndex*/) {}
void TovrinAds::ShowMREC(PlacementName /*placementName*/) {}
void TovrinAds::HideMREC(int /*placementIndex*/) {}
void TovrinAds::HideMREC(PlacementName /*placementName*/) {}
void TovrinAds::DestroyMREC(int /*placementIndex*/) {}
void TovrinAds::DestroyMREC(PlacementName /*placementName*/) {}
void TovrinAds::LoadInterstitial() {}
void TovrinAds::ShowInterstitial(int /*sceneIndex*/) {}
void TovrinAds::ShowInterstitial(PlacementName /*sceneName*/) {}
bool TovrinAds::IsInterstitialLoaded(int /*sceneIndex*/) {
    return false;
}
bool TovrinAds::IsInterstitialLoaded(PlacementName /*sceneName*/) {
    return false;
}
void TovrinAds::LoadRewardedVideo() {}
bool TovrinAds::IsRewardedVideoLoaded(int /*sceneIndex*/) {
    return false;
}
bool TovrinAds::IsRewardedVideoLoaded(PlacementName /*sceneName*/) {
    return false;
}
void TovrinAds::ShowAppOpenAd() {}
void TovrinAds::SkipNextAppOpenAdShowCall() {}
void TovrinAds::LoadIdsFromServer() {}
std::string TovrinAds::GenerateAppDataJson() const {
    return {};
}
std::string TovrinAds::SyncApp() {
    return {};
}
AdNetworkBase* TovrinAds::FindAppOpenAdNetwork(AppOpenAdNetwork /*network*/) const {
    return nullptr;
}
AdNetworkBase* TovrinAds::FindBannerAdNetwork(BannerAdNetwork /*network*/) const {
    return nullptr;
}
AdNetworkBase* TovrinAds::FindInterstitialAdNetwork(InterstitialAdNetwork /*network*/) const {
    return nullptr;
}
AdNetworkBase* TovrinAds::FindRewardedAdNetwork(RewardedVideoAdNetwork /*network*/) const {
    return nullptr;
}
AdNetworkBase* TovrinAds::FindMrecNetwork(MRECAdNetwork /*network*/) const {
    return nullptr;
}
AdNetworkBase* TovrinAds::FindAdnetworkFromNetworksList(const std::type_info& /*type*/) const {
    return nullptr;
}
void TovrinAds::CacheAllAdNetworks() {}
void TovrinAds::CacheAdNetwork(AppOpenAdNetwork /*network*/) {}
void TovrinAds::CacheAdNetwork(BannerAdNetwork /*network*/) {}
void TovrinAds::CacheAdNetwork(InterstitialAdNetwork /*network*/) {}
void TovrinAds::CacheAdNetwork(RewardedVideoAdNetwork /*network*/) {}
void TovrinAds::CacheAdNetwork(MRECAdNetwork /*network*/) {}
void TovrinAds::InsertAdNetworkToAdNetworksList(std::unique_ptr<AdNetworkBase> /*network*/) {}
void TovrinAds::AssignIdsToEachNetwork() {}
void TovrinAds::ApplySettingsToEachNetwork() {}
hr::Routine TovrinAds::InitializeAdNetworks() {
    co_return;
}
int TovrinAds::PlacementIndex(PlacementName /*name*/) const {
    return -1;
}
const Placement* TovrinAds::PlacementAt(int /*index*/, std::string_view /*operation*/) const {
    return nullptr;
}
void TovrinAds::OnEnable() {}
void TovrinAds::OnDisable() {}
void TovrinAds::Start() {}

}  // namespace TovrinStudio
