#pragma once
// A persistent banner of the direct ad network outside the placement system, driven by the
// game itself: shown on the splash and back on the main menu, destroyed when a level starts.
#include <memory>
#include <string>

#include "ads/PersistentSingleton.h"
#include "platform/sdk/MobileAds.h"

namespace TovrinStudio {

class ExtraBannerAd : public PersistentSingleton<ExtraBannerAd> {
  public:
    /// bannerId and adPosition come from the settings section "ExtraBannerAd".
    ExtraBannerAd();
    ~ExtraBannerAd() override;

    std::string bannerId;  ///< the ad-unit id
    hr::mobileads::AdPosition adPosition = hr::mobileads::AdPosition::Bottom;
    hr::mobileads::AdSize adSize = hr::mobileads::AdSize::Banner();
    std::shared_ptr<hr::mobileads::BannerView> bannerView;

    /// Re-shows the existing banner view, or loads a new one.
    void ShowBanner();
    /// Replaces the view by a freshly loaded one (nothing while TovrinAds.stopShowingAds).
    void LoadAndShowBanner();
    void HideBanner();
    void DestroyBanner();
};

}  // namespace TovrinStudio
