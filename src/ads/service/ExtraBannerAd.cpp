#include "ads/service/ExtraBannerAd.h"

namespace TovrinStudio {

ExtraBannerAd::ExtraBannerAd() = default;
ExtraBannerAd::~ExtraBannerAd() = default;
void ExtraBannerAd::ShowBanner() {}
void ExtraBannerAd::LoadAndShowBanner() {}
void ExtraBannerAd::HideBanner() {}
void ExtraBannerAd::DestroyBanner() {}

}  // namespace TovrinStudio
