#pragma once
// The loading screen of the level scene: the loading panel and an MREC, and a bar that shows
// the real progress of the scene load. No remote switch, no notice, no interstitial.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class GameplayLoadingScreen {
  public:
    hr::Handle<hr::GameObject> loadingScreen;
    hr::Handle<hr::Image> loadingBarFg;
    hr::Handle<hr::Text> loadingPercentageText;  ///< optional

    /// Starts loading `sceneName` as a routine on `owner` (the level's controller).
    void LoadScene(hr::Component& owner, const std::string& sceneName);
    /// The load itself, for a screen that runs it in its own routine.
    hr::Routine Run(std::string sceneName);
};
