/*
 * Start fills the card and, when shuffling, has DisplayAd repeat on a timer. Each run settles on
 * an index, checks it against the list and fills whichever widgets are set. The index stays in
 * adIndexToShow, which links the display to the button's later press.
 */
#include "ads/service/CrossPrromotionAdHandler.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"

namespace TovrinStudio {

void CrossPrromotionAdHandler::Start() {
    // Written as !(x > 0) so that a NaN interval is caught along with zero and negative ones.
    if (shuffleAds && !(shuffleIntervalInSec > 0)) {
        hr::Log::Error("CrossPrromotionAdHandler on " + gameObject().Path() +
                       ": shuffleIntervalInSec must be above 0; the card is shown once");
        DisplayAd();
        return;
    }
    DisplayAd();
    if (shuffleAds)
        InvokeRepeating([this] { DisplayAd(); }, shuffleIntervalInSec, shuffleIntervalInSec);
}

void CrossPrromotionAdHandler::DisplayAd() {
    if (ads.empty()) return;
    if (randomShow)
        adIndexToShow =
            std::uniform_int_distribution<int>(0, static_cast<int>(ads.size()) - 1)(random_);
    // A random draw stays within 0 to size - 1 (0, 1 or 2 for three ads), so this catches an index
    // set from outside.
    if (adIndexToShow < 0 || adIndexToShow >= static_cast<int>(ads.size())) {
        hr::Log::Error("CrossPrromotionAdHandler on " + gameObject().Path() + ": adIndexToShow " +
                       std::to_string(adIndexToShow) + " is not an entry of its " +
                       std::to_string(ads.size()) + " ads");
        return;
    }
    const CrossPromotionAd& ad = ads[adIndexToShow];
    if (hr::Text* text = appNameText.Get()) text->text = ad.appName;
    if (hr::Image* image = iconHolder.Get()) image->sprite = ad.icon;
    if (hr::Button* button = urlOpenerBtn.Get()) {
        // Without this, each redisplay would leave one more listener and a single press would open
        // the address several times.
        button->onClick.RemoveAllListeners();
        // The entry is read at the press, so the button opens what the card shows then.
        button->onClick.AddListener([self = hr::Handle<CrossPrromotionAdHandler>(this)] {
            CrossPrromotionAdHandler* h = self.Get();
            if (!h || h->adIndexToShow < 0 || h->adIndexToShow >= static_cast<int>(h->ads.size()))
                return;
            hr::Device::OpenURL(h->ads[h->adIndexToShow].url);
        });
    }
}

}  // namespace TovrinStudio
