#pragma once
// A cross-promotion card: shows one of the makers' other applications (name and icon) and
// opens its address when tapped, redisplaying a (random) entry periodically in game time.
#include <random>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Widgets.h"

namespace TovrinStudio {

/// One promoted application.
struct CrossPromotionAd {
    std::string appName;
    hr::Sprite icon;
    std::string url;
};

class CrossPrromotionAdHandler : public hr::Component {
  public:
    std::vector<CrossPromotionAd> ads;
    int adIndexToShow = 0;
    bool randomShow = true;  ///< draw a random entry at each display
    bool shuffleAds = true;  ///< redisplay every shuffleIntervalInSec
    float shuffleIntervalInSec = 3.0f;
    hr::Handle<hr::Text> appNameText;     ///< optional
    hr::Handle<hr::Image> iconHolder;     ///< optional
    hr::Handle<hr::Button> urlOpenerBtn;  ///< optional

    /// Puts ads[adIndexToShow] on the card (after drawing a new index when randomShow).
    void DisplayAd();

  protected:
    void Start() override;

  private:
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace TovrinStudio
