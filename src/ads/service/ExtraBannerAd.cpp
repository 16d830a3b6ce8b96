/*
 * Manages a single SDK banner view, created at the first show and then hidden and shown again
 * until it is destroyed. The ad unit and position are read at construction, and a load may swap in
 * the test unit. Load results are not listened to, so nothing is retried here.
 */
#include "ads/service/ExtraBannerAd.h"

#include "ads/service/AdTypes.h"
#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace TovrinStudio {

namespace ma = hr::mobileads;

ExtraBannerAd::ExtraBannerAd() {
    const hr::Settings& s = hr::Runtime::Get().settings();
    bannerId = s.Get<std::string>("ExtraBannerAd.bannerId", "");
    const nlohmann::json& position = s.At("ExtraBannerAd.adPosition");
    if (position.is_null()) return;
    // A value that is not text takes the same error path as an unknown name, leaving the member's
    // initial Bottom.
    if (auto p = position.is_string()
                     ? hr::ParseEnumName<ma::AdPosition>(position.get<std::string>())
                     : std::nullopt)
        adPosition = *p;
    else
        hr::Log::Error("Setting ExtraBannerAd.adPosition " + position.dump() +
                       " is no position (Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, "
                       "Center); Bottom is used");
}

ExtraBannerAd::~ExtraBannerAd() {
    if (bannerView) bannerView->Destroy();
}

void ExtraBannerAd::ShowBanner() {
    if (bannerView)
        bannerView->Show();
    else
        LoadAndShowBanner();
}

void ExtraBannerAd::LoadAndShowBanner() {
    TovrinAds& ads = TovrinAds::Instance();
    // Returns before the held view is touched, so a refused load leaves it in place.
    if (ads.stopShowingAds) return;
    if (ads.useTestAds)
        bannerId =
            hr::Runtime::Get().settings().Get<std::string>("DirectAdsController.testBannerId", "");
    if (bannerView) bannerView->Destroy();
    bannerView = ma::MobileAds::Get().CreateBannerView(bannerId, adSize, adPosition);
    bannerView->LoadAd(ma::AdRequest{});
    hr::Log::Info("Showing Banner ad...");
}

void ExtraBannerAd::HideBanner() {
    if (!bannerView) return;
    bannerView->Hide();
    hr::Log::Info("Hiding Banner ad...");
}

void ExtraBannerAd::DestroyBanner() {
    if (!bannerView) return;
    bannerView->Destroy();
    // Without the reset, ShowBanner would call Show on the destroyed view instead of loading a new
    // one.
    bannerView.reset();
    hr::Log::Info("Destroying Banner ad...");
}

}  // namespace TovrinStudio
