#pragma once
// A background slideshow: two images cross-fade from one picture to the next, in real time,
// for as long as the object is enabled. Disabling it stops the slideshow and kills every
// running tween (not only its own).
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class BackgroundChanger : public hr::Component {
  public:
    /// The image shown now.
    hr::Handle<hr::Image> currentImage;
    /// The image faded in next; the two swap roles after each change.
    hr::Handle<hr::Image> nextImage;
    std::vector<hr::Sprite> bgSprites;
    /// Seconds a picture stays before the next change starts.
    double changeDelay = 2;
    /// Seconds of each cross-fade.
    double fadeDuration = 0.8;

    int CurrentIndex() const { return currentIndex; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    hr::Routine Slideshow();

    int currentIndex = 0;
};
