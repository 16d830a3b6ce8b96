#include "ads/service/ExtraBannerAd.h"

#include <array>

#include "ads/service/AdTypes.h"
#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace TovrinStudio {

namespace ma = hr::mobileads;

namespace {
// The network position named by a setting ("Bottom", "TopLeft", "Center"; case ignored).
std::optional<ma::AdPosition> PositionNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, ma::AdPosition>, 7> positions{{
        {"Top", ma::AdPosition::Top},
        {"Bottom", ma::AdPosition::Bottom},
        {"TopLeft", ma::AdPosition::TopLeft},
        {"TopRight", ma::AdPosition::TopRight},
        {"BottomLeft", ma::AdPosition::BottomLeft},
        {"BottomRight", ma::AdPosition::BottomRight},
        {"Center", ma::AdPosition::Center},
    }};
    for (const auto& [text, position] : positions)
        if (detail::EqualsIgnoreCase(name, text)) return position;
    return std::nullopt;
}
}  // namespace

ExtraBannerAd::ExtraBannerAd() {
    const hr::Settings& s = hr::Runtime::Get().settings();
    bannerId = s.Get<std::string>("ExtraBannerAd.bannerId", "");
    const nlohmann::json& position = s.At("ExtraBannerAd.adPosition");
    if (position.is_null()) return;
    if (auto p = position.is_string() ? PositionNamed(position.get<std::string>()) : std::nullopt)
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
    bannerView.reset();
    hr::Log::Info("Destroying Banner ad...");
}

}  // namespace TovrinStudio
